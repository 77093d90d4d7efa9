// A depth-stencil state over the graphics layer; none when its setup tests and writes nothing.
#pragma once

#include "engine/render/backend/DepthStencilState.h"

#include <memory>

namespace platform::metal
{
class DepthStencilState;
}

namespace engine::backend
{

class DepthStencilStateMTL : public DepthStencilState
{
public:
  explicit DepthStencilStateMTL(const DepthStencilSetup& setup);
  ~DepthStencilStateMTL() override;

  const platform::metal::DepthStencilState* metalState() const { return state.get(); }

private:
  std::unique_ptr<platform::metal::DepthStencilState> state;
};

} // namespace engine::backend
