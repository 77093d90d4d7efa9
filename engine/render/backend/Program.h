// A vertex and a fragment shader that draw together: where their uniforms and attributes live.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine::backend
{

class ShaderModule;

class Program : public Ref
{
public:
  // The shared built-in program of the type (the program cache is made on first use), or null for a
  // type without one. No reference is taken for the caller.
  static Program* standardProgram(ProgramType type);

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
  // The stage's table from uniform name to layout (Fragment for any non-zero stage code).
  virtual std::unordered_map<std::string, UniformLayout> readAllUniformLayouts(ShaderStage stage) const = 0;
  virtual ShaderModule* readVertexShader() const = 0;
  virtual ShaderModule* readFragmentShader() const = 0;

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
