// One compiled shader stage, made once per distinct text by the shader cache.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>

namespace engine::backend
{

class ShaderModule : public Ref
{
public:
  explicit ShaderModule(ShaderStage stageValue) : stage(stageValue) {}

  ShaderStage readStage() const { return stage; }
  std::uint64_t readHash() const { return hash; }
  void assignHash(std::uint64_t value) { hash = value; }

protected:
  ShaderStage stage;
  std::uint64_t hash = 0;
};

} // namespace engine::backend
