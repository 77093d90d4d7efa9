// The pipeline object the renderer prepares before every draw for the draw's program, vertex layout,
// blending and the open pass's attachments.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

namespace engine::backend
{

class RenderPipeline : public Ref
{
public:
  virtual void prepareFor(const PipelineSetup& pipelineSetup, const PassSetup& passSetup) = 0;
};

} // namespace engine::backend
