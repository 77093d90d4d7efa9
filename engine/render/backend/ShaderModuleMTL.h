// A shader stage compiled by the graphics layer, with the reflection its programs, program states
// and pipelines read: uniform offsets in the stage's block, texture indices and input locations.
#pragma once

#include "engine/render/backend/ShaderModule.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform::metal
{
class Function;
}

namespace engine::backend
{

class ShaderModuleMTL : public ShaderModule
{
public:
  // Compiles and reflects the text; a failure is logged with the compiler's log and leaves the
  // module without a function.
  ShaderModuleMTL(ShaderStage stage, const std::string& text);
  ~ShaderModuleMTL() override;

  // A byte offset for a block uniform, a texture index for a texture; -1 when absent.
  std::int32_t locateUniform(const std::string& name) const;
  std::int32_t locateStandardUniform(StandardUniform code) const;
  std::int32_t locateAttribute(const std::string& name) const;
  std::int32_t locateStandardAttribute(StandardAttribute code) const;
  // A location the module lacks is added as a default record (count 0, location -1).
  const UniformLayout& readUniformLayout(std::int32_t location);

  const std::unordered_map<std::string, UniformLayout>& readUniformsByName() const { return uniformsByName; }
  const std::unordered_map<std::string, AttributeSlot>& readAttributes() const { return attributes; }
  std::uint64_t readUniformBlockSize() const { return uniformBlockSize; }
  std::int32_t readMaxLocation() const { return maxLocation; }
  const std::shared_ptr<platform::metal::Function>& readFunction() const { return function; }

private:
  void parse(const platform::metal::Function& compiled);

  std::shared_ptr<platform::metal::Function> function;
  std::unordered_map<std::string, UniformLayout> uniformsByName;
  std::unordered_map<std::int32_t, UniformLayout> uniformsByLocation;
  std::unordered_map<std::string, AttributeSlot> attributes;
  std::int32_t maxLocation = -1;
  std::array<std::int32_t, standardUniformCount> standardUniforms;
  std::array<std::int32_t, standardAttributeCount> standardAttributes;
  std::uint64_t uniformBlockSize = 0;
};

} // namespace engine::backend
