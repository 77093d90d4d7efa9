// A program over two shader modules of the graphics layer: locations and layouts come from their
// reflection.
#pragma once

#include "engine/render/backend/Program.h"

#include <memory>

namespace platform::metal
{
class LinkedProgram;
}

namespace engine::backend
{

class ShaderModuleMTL;

class ProgramMTL : public Program
{
public:
  // Takes a reference on each module.
  ProgramMTL(const std::string& vertexText, const std::string& fragmentText, ShaderModuleMTL* vertex,
             ShaderModuleMTL* fragment, std::shared_ptr<platform::metal::LinkedProgram> linked);
  ~ProgramMTL() override;

  UniformPlace locateUniform(const std::string& name) const override;
  UniformPlace locateStandardUniform(StandardUniform code) const override;
  std::int32_t locateAttribute(const std::string& name) const override;
  std::int32_t locateStandardAttribute(StandardAttribute code) const override;
  std::int32_t readMaxVertexLocation() const override;
  std::int32_t readMaxFragmentLocation() const override;
  std::unordered_map<std::string, AttributeSlot> readActiveAttributes() const override;
  std::size_t readUniformBufferSize(ShaderStage stage) const override;
  const UniformLayout& readUniformLayout(ShaderStage stage, std::int32_t location) override;
  std::unordered_map<std::string, UniformLayout> readAllUniformLayouts(ShaderStage stage) const override;
  ShaderModule* readVertexShader() const override;
  ShaderModule* readFragmentShader() const override;

private:
  ShaderModuleMTL* vertexModule;
  ShaderModuleMTL* fragmentModule;
  // Keeps the pair's GL link alive for the pipelines made from this program.
  std::shared_ptr<platform::metal::LinkedProgram> linkedProgram;
};

} // namespace engine::backend
