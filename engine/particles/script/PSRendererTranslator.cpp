#include "engine/particles/script/PSRendererTranslator.h"

#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"

namespace engine
{

std::string PSRendererTranslator::textureFolderOf(const std::string& scriptPath)
{
  const std::size_t fileCut = scriptPath.rfind('/');
  if (fileCut == std::string::npos)
    return "textures/";
  const std::string folder = scriptPath.substr(0, fileCut);
  const std::size_t folderCut = folder.rfind('/');
  if (folderCut == std::string::npos)
    return "textures/";
  return folder.substr(0, folderCut + 1) + "textures/";
}

void PSRendererTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  render = nullptr;
  auto* technique =
      object->parent != nullptr ? static_cast<PSParticleSystem3D*>(object->parent->context) : nullptr;
  if (technique != nullptr)
  {
    const PSMaterial* material = PSMaterialStore::shared()->findMaterial(technique->readMaterialName());
    const std::string texturePath =
        material != nullptr ? textureFolderOf(object->sourceFile) + material->textureFileName : std::string();
    if (object->name == "Billboard")
    {
      PSParticle3DQuadRender* billboard = PSParticle3DQuadRender::make(texturePath);
      render = billboard;
      if (billboard != nullptr)
      {
        for (auto& child : object->children)
          if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
            translateBillboardProperty(compiler, *billboard, *property);
      }
    }
    if (render != nullptr && material != nullptr)
    {
      render->assignDepthTest(material->depthCheck);
      render->assignDepthWrite(material->depthWrite);
      render->assignBlendFactors(material->blend);
      render->typeName = object->name;
    }
    if (render != nullptr)
      technique->assignRenderer(render);
  }
  object->context = render;
}

void PSRendererTranslator::translateBillboardProperty(PSScriptCompiler* compiler,
                                                      PSParticle3DQuadRender& billboard,
                                                      PSPropertyAbstractNode& property)
{
  const std::string& name = property.name;
  const PSAbstractNode* first = property.values.empty() ? nullptr : property.values.front().get();
  const auto check = [&](PSValueCheck kind) { return checkPropertyValues(compiler, &property, name, kind); };
  // The position of the word in the list, or -1.
  const auto wordIndex = [&](std::initializer_list<const char*> words)
  {
    std::string word;
    if (!check(PSValueCheck::String) || !readStringValue(first, word))
      return -1;
    int index = 0;
    for (const char* listed : words)
    {
      if (word == listed)
        return index;
      ++index;
    }
    return -1;
  };
  Vector3F vector;
  std::uint32_t count = 0;

  if (name == "billboard_type")
  {
    const int type = wordIndex({"point", "oriented_common", "oriented_self", "oriented_shape",
                                "perpendicular_common", "perpendicular_self"});
    if (type >= 0)
      billboard.assignBillboardType(type);
  }
  else if (name == "billboard_origin")
  {
    const int origin = wordIndex({"top_left", "top_center", "top_right", "center_left", "center",
                                  "center_right", "bottom_left", "bottom_center", "bottom_right"});
    if (origin >= 0)
      billboard.billboardOrigin = origin;
  }
  else if (name == "common_direction" || name == "common_up_vector")
  {
    if (!check(PSValueCheck::Vector3) ||
        !readVector3Values(property.values.begin(), property.values.end(), vector, 3))
      return;
    (name == "common_direction" ? billboard.commonDirection : billboard.commonUpVector) = vector;
  }
  else if (name == "texture_coords_rows" || name == "texture_coords_columns")
  {
    if (!check(PSValueCheck::UInt) || !readUIntValue(first, count))
      return;
    const auto n = static_cast<std::uint16_t>(count & 0xFFFFu);
    if (name == "texture_coords_rows")
      billboard.assignTextureRows(n);
    else
      billboard.assignTextureColumns(n);
  }
  else if (name == "billboard_rotation_type")
  {
    const int type = wordIndex({"texcoord", "vertex"});
    if (type >= 0)
      billboard.rotationType = type;
  }
}

} // namespace engine
