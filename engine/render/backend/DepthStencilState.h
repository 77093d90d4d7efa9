// An immutable depth and stencil configuration made from a setup.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

namespace engine::backend
{

class DepthStencilState : public Ref
{
public:
  explicit DepthStencilState(const DepthStencilSetup& setupValue) : setup(setupValue) {}

  const DepthStencilSetup& readSetup() const { return setup; }

protected:
  DepthStencilSetup setup;
};

} // namespace engine::backend
