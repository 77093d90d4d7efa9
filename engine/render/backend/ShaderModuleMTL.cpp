/*
 * Compiles one shader stage and indexes its reflection, so that uniforms, textures and attributes
 * can be looked up by name, by standard code or by block offset. The constructor compiles the text
 * and, on success, runs parse, which fills the tables; later lookups only read them, except
 * readUniformLayout, which may add a record. A module that failed to compile still answers: its
 * locations are -1 and its block size is 0.
 */
#include "engine/render/backend/ShaderModuleMTL.h"

#include "engine/render/backend/LogLine.h"
#include "platform/metal/MetalDevice.h"

namespace engine::backend
{

namespace mtl = platform::metal;

ShaderModuleMTL::ShaderModuleMTL(ShaderStage stageValue, const std::string& text) : ShaderModule(stageValue)
{
  // Filled before compiling, because a failed compile returns early and these arrays have no
  // initial values of their own.
  standardUniforms.fill(-1);
  standardAttributes.fill(-1);
  // Any stage but Vertex is compiled as a fragment shader.
  const mtl::CompiledShader compiled = mtl::compileShader(
      stageValue == ShaderStage::Vertex ? mtl::ShaderKind::Vertex : mtl::ShaderKind::Fragment, text);
  if (!compiled.function)
  {
    logLine("Can not compile metal shader: %s", compiled.log.c_str());
    logLine("%s", compiled.glText.c_str());
    return;
  }
  function = compiled.function;
  parse(*function);
}

ShaderModuleMTL::~ShaderModuleMTL() = default;

void ShaderModuleMTL::parse(const mtl::Function& compiled)
{
  for (const mtl::ReflectedVariable& input : compiled.inputs)
    attributes[input.name] = AttributeSlot{input.name, input.location, 0, 0};

  uniformBlockSize = compiled.uniformBlockSize;
  const std::size_t count = compiled.uniforms.size();
  for (std::size_t i = 0; i < count; ++i)
  {
    const mtl::ReflectedVariable& uniform = compiled.uniforms[i];
    // A uniform's size is the gap to the next one, so the list must run in ascending offsets.
    // Offsets 0, 64 and 80 in a 96-byte block give sizes 64, 16 and 16; padding counts towards the
    // uniform before it.
    const std::int64_t next =
        i + 1 < count ? compiled.uniforms[i + 1].location : static_cast<std::int64_t>(uniformBlockSize);
    UniformLayout layout;
    layout.count = uniform.arraySize < 2 ? 1 : uniform.arraySize;
    layout.location = uniform.location;
    layout.basicType = static_cast<UniformBasicType>(uniform.basicType);
    layout.isArray = true;
    layout.byteSize = static_cast<std::uint32_t>(next - uniform.location);
    layout.bufferOffset = static_cast<std::uint32_t>(uniform.location);
    layout.isMatrix = uniform.matrixSize > 1;
    // ProgramState reads this flag to decide whether to spread packed three-component values over
    // four.
    layout.needsWidening = uniform.vectorSize == 3;
    uniformsByName[uniform.name] = layout;
    uniformsByLocation[uniform.location] = layout;
    if (maxLocation < uniform.location)
      maxLocation = uniform.location + 1;
  }
  for (const mtl::ReflectedVariable& texture : compiled.textures)
  {
    UniformLayout layout;
    layout.count = texture.arraySize;
    layout.location = texture.location;
    layout.isArray = texture.arraySize > 0;
    // Textures are entered by name only. Their location is an index, so in the table by location
    // texture 0 would clash with a uniform at byte offset 0.
    uniformsByName[texture.name] = layout;
  }

  const struct
  {
    const char* name;
    StandardUniform code;
  } standardNames[] = {
      {"u_MVPMatrix", StandardUniform::MvpMatrix},      {"u_textColor", StandardUniform::TextColour},
      {"u_effectColor", StandardUniform::EffectColour}, {"u_effectType", StandardUniform::EffectType},
      {"u_texture", StandardUniform::Texture},          {"u_texture1", StandardUniform::Texture1}};
  // Must follow the loops above, because the lookups read the tables those loops fill. A name the
  // shader lacks gets -1.
  for (const auto& entry : standardNames)
    standardUniforms[static_cast<std::size_t>(entry.code)] = locateUniform(entry.name);
  standardAttributes[static_cast<std::size_t>(StandardAttribute::Position)] = locateAttribute("a_position");
  standardAttributes[static_cast<std::size_t>(StandardAttribute::Colour)] = locateAttribute("a_color");
  standardAttributes[static_cast<std::size_t>(StandardAttribute::TexCoord)] = locateAttribute("a_texCoord");
}

std::int32_t ShaderModuleMTL::locateUniform(const std::string& name) const
{
  const auto found = uniformsByName.find(name);
  return found == uniformsByName.end() ? -1 : found->second.location;
}

std::int32_t ShaderModuleMTL::locateStandardUniform(StandardUniform code) const
{
  const auto index = static_cast<std::size_t>(code);
  return index < standardUniforms.size() ? standardUniforms[index] : -1;
}

std::int32_t ShaderModuleMTL::locateAttribute(const std::string& name) const
{
  const auto found = attributes.find(name);
  return found == attributes.end() ? -1 : found->second.location;
}

std::int32_t ShaderModuleMTL::locateStandardAttribute(StandardAttribute code) const
{
  const auto index = static_cast<std::size_t>(code);
  return index < standardAttributes.size() ? standardAttributes[index] : -1;
}

const UniformLayout& ShaderModuleMTL::readUniformLayout(std::int32_t location)
{
  const auto found = uniformsByLocation.find(location);
  if (found != uniformsByLocation.end())
    return found->second;
  // The returned reference stays valid when more records are added, because an unordered_map does
  // not move its elements.
  return uniformsByLocation
      .emplace(location, UniformLayout{0, -1, UniformBasicType::Float, false, 0, 0, false, false})
      .first->second;
}

} // namespace engine::backend
