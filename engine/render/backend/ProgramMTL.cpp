/*
 * Answers questions about a program's uniforms, attributes and stages by asking its two shader
 * modules, which it keeps referenced for its lifetime. A uniform lookup queries both stages and
 * merges the answers into one place, which ProgramState later uses to choose the block or texture
 * table to write. Attribute lookups go to the vertex module alone.
 */
#include "engine/render/backend/ProgramMTL.h"

#include "engine/render/backend/ShaderModuleMTL.h"
#include "platform/metal/MetalDevice.h"

namespace engine::backend
{
namespace
{

// A negative location means that the stage lacks the name. Locations 16 and -1 give Vertex; -1 and
// -1 leave Fragment, and ProgramState then ignores the place because its fragment offset is
// negative.
UniformPlace placeOf(std::int32_t vertexLocation, std::int32_t fragmentLocation)
{
  ShaderStage stage = ShaderStage::Fragment;
  if (vertexLocation >= 0 && fragmentLocation >= 0)
    stage = ShaderStage::VertexAndFragment;
  else if (vertexLocation >= 0)
    stage = ShaderStage::Vertex;
  return UniformPlace{vertexLocation, fragmentLocation, stage};
}

} // namespace

ProgramMTL::ProgramMTL(const std::string& vertexText, const std::string& fragmentText,
                       ShaderModuleMTL* vertex, ShaderModuleMTL* fragment,
                       std::shared_ptr<platform::metal::LinkedProgram> linked)
    : Program(vertexText, fragmentText), vertexModule(vertex), fragmentModule(fragment),
      linkedProgram(std::move(linked))
{
  // Both pointers are used unchecked, so neither module may be null.
  vertexModule->addReference();
  fragmentModule->addReference();
}

ProgramMTL::~ProgramMTL()
{
  vertexModule->dropReference();
  fragmentModule->dropReference();
}

UniformPlace ProgramMTL::locateUniform(const std::string& name) const
{
  return placeOf(vertexModule->locateUniform(name), fragmentModule->locateUniform(name));
}

UniformPlace ProgramMTL::locateStandardUniform(StandardUniform code) const
{
  return placeOf(vertexModule->locateStandardUniform(code), fragmentModule->locateStandardUniform(code));
}

std::int32_t ProgramMTL::locateAttribute(const std::string& name) const
{
  return vertexModule->locateAttribute(name);
}

std::int32_t ProgramMTL::locateStandardAttribute(StandardAttribute code) const
{
  return vertexModule->locateStandardAttribute(code);
}

std::int32_t ProgramMTL::readMaxVertexLocation() const
{
  return vertexModule->readMaxLocation();
}

std::int32_t ProgramMTL::readMaxFragmentLocation() const
{
  return fragmentModule->readMaxLocation();
}

std::unordered_map<std::string, AttributeSlot> ProgramMTL::readActiveAttributes() const
{
  return vertexModule->readAttributes();
}

// Each stage has a block of its own, so the combined stage has no single size and gets 0.
std::size_t ProgramMTL::readUniformBufferSize(ShaderStage stage) const
{
  if (stage == ShaderStage::Vertex)
    return vertexModule->readUniformBlockSize();
  if (stage == ShaderStage::Fragment)
    return fragmentModule->readUniformBlockSize();
  return 0;
}

// Any stage but Vertex reads the fragment module. The method is not const because the module may
// add a record for an unknown location.
const UniformLayout& ProgramMTL::readUniformLayout(ShaderStage stage, std::int32_t location)
{
  return (stage == ShaderStage::Vertex ? vertexModule : fragmentModule)->readUniformLayout(location);
}

// Returns a copy of the module's map, which lists textures as well as block uniforms.
std::unordered_map<std::string, UniformLayout> ProgramMTL::readAllUniformLayouts(ShaderStage stage) const
{
  return (stage == ShaderStage::Vertex ? vertexModule : fragmentModule)->readUniformsByName();
}

ShaderModule* ProgramMTL::readVertexShader() const
{
  return vertexModule;
}

ShaderModule* ProgramMTL::readFragmentShader() const
{
  return fragmentModule;
}

} // namespace engine::backend
