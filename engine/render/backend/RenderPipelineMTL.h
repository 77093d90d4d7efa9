// The render pipeline over the graphics layer: each combination of program, vertex layout, blending
// and attachment formats is keyed by a 32-bit hash and built once.
#pragma once

#include "engine/render/backend/RenderPipeline.h"

#include <memory>
#include <unordered_map>

namespace platform::metal
{
class RenderPipelineState;
}

namespace engine::backend
{

class RenderPipelineMTL : public RenderPipeline
{
public:
  void prepareFor(const PipelineSetup& pipelineSetup, const PassSetup& passSetup) override;

  // The state chosen by the latest prepareFor; null when it could not be built.
  const std::shared_ptr<platform::metal::RenderPipelineState>& readCurrentState() const { return current; }
  std::size_t readCachedStateCount() const { return cache.size(); }
  std::uint32_t readLastKey() const { return lastKey; }

  // The key of a pipeline setup and pass setup (XXH32 over a 192-byte record).
  static std::uint32_t keyOf(const PipelineSetup& pipelineSetup, const PassSetup& passSetup);

private:
  std::shared_ptr<platform::metal::RenderPipelineState> current;
  std::unordered_map<std::uint32_t, std::shared_ptr<platform::metal::RenderPipelineState>> cache;
  std::uint32_t lastKey = 0;
};

} // namespace engine::backend
