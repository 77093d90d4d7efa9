// A vertex and a fragment shader that draw together: where their uniforms and attributes live.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine::backend
{

class Program : public Ref
{
public:
  Program(std::string vertexText, std::string fragmentText)
      : vertexSource(std::move(vertexText)), fragmentSource(std::move(fragmentText))
  {
  }

  virtual UniformPlace locateUniform(const std::string& name) const = 0;
  virtual UniformPlace locateStandardUniform(StandardUniform code) const = 0;
  // -1 when the vertex stage has no such input.
  virtual std::int32_t locateAttribute(const std::string& name) const = 0;
  virtual std::int32_t locateStandardAttribute(StandardAttribute code) const = 0;
  virtual std::int32_t readMaxVertexLocation() const = 0;
  virtual std::int32_t readMaxFragmentLocation() const = 0;
  virtual std::unordered_map<std::string, AttributeSlot> readActiveAttributes() const = 0;
  // Bytes of the stage's uniform block; 0 for stages other than Vertex and Fragment.
  virtual std::size_t readUniformBufferSize(ShaderStage stage) const = 0;
  virtual const UniformLayout& readUniformLayout(ShaderStage stage, std::int32_t location) = 0;

  void assignProgramType(ProgramType type) { programType = type; }
  ProgramType readProgramType() const { return programType; }
  const std::string& readVertexSource() const { return vertexSource; }
  const std::string& readFragmentSource() const { return fragmentSource; }

protected:
  std::string vertexSource;
  std::string fragmentSource;
  ProgramType programType = ProgramType::Custom;
};

} // namespace engine::backend
