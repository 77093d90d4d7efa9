/*
 * Loads material scripts into PSMaterial objects and keeps them in a store by name. A file is
 * compiled to nodes, and PSMaterialTranslator makes one material per material object and registers
 * it. The technique, pass and texture unit translators then work downwards, finding the material
 * through the context pointer that each level copies from its parent before it visits its
 * children. Techniques and passes do not become objects of their own: their settings land in the
 * same material, so a later one overwrites an earlier one.
 */
#include "engine/particles/script/PSMaterial.h"

#include "engine/foundation/FileUtils.h"
#include "engine/particles/script/PSScriptCompiler.h"
#include "engine/particles/script/PSTranslateManager.h"

#include <algorithm>
#include <cctype>
#include <ftw.h>
#include <new>

namespace engine
{

namespace
{

// Indexed by the slots of PSMaterialKeywords, so a word's place here has to equal its slot number.
// A missing word would still compile and leave the last entry empty, with the words after the gap
// shifted by one.
constexpr std::string_view materialWords[PSMaterialKeywords::count] = {
    "technique",        "pass",        "lighting",    "ambient",     "diffuse",      "specular",
    "emissive",         "scene_blend", "depth_check", "depth_write", "texture_unit", "texture",
    "tex_address_mode", "on",          "off",         "add",         "alpha_blend",  "colour_blend",
    "modulate",         "replace",     "src_colour",  "one",         "zero",         "dest_colour",
    "repeat",           "clamp",       "mirror"};

using MK = PSMaterialKeywords;

// The store a folder walk adds to; the walk's callback cannot carry it.
thread_local PSMaterialStore* walkingStore = nullptr;

// The result includes the dot: "fx/Smoke.MATERIAL" gives ".material". A path without a dot gives
// an empty string on the fallback route, which is used when there is no shared FileUtils.
std::string lowerExtensionOf(const std::string& path)
{
  if (FileUtils* files = FileUtils::shared())
    return files->readLowerExtension(path);
  const std::size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
  // Going through unsigned char is required: std::tolower has undefined behaviour for negative
  // values, which bytes above 127 can be when char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The cast is unchecked, so it may be used only on nodes whose context was set by the material
// translators or is null.
PSMaterial* materialOf(PSAbstractNode* node)
{
  return node != nullptr ? static_cast<PSMaterial*>(node->context) : nullptr;
}

// Child objects of one keyword go to a temporary translator of the given type.
template <typename Translator>
void translateChildObjects(PSScriptCompiler* compiler, PSObjectAbstractNode& object, std::size_t keyword)
{
  for (auto& child : object.children)
  {
    const PSObjectAbstractNode* childObject = asObjectNode(child.get());
    if (childObject != nullptr && MK::matches(childObject->keyword, keyword))
    {
      // A fresh translator for each child, so nothing carries over from one sibling to the next.
      Translator translator;
      translator.translateNode(compiler, child.get());
    }
  }
}

} // namespace

std::string_view PSMaterialKeywords::at(std::size_t slot)
{
  // A slot past the end gives an empty view instead of reading outside the table.
  return slot < count ? materialWords[slot] : std::string_view();
}

PSMaterialStore::~PSMaterialStore()
{
  // Gives back the one reference addMaterial took for each entry; a material that others still
  // hold lives on.
  for (PSMaterial* material : materials)
    material->dropReference();
}

PSMaterialStore* PSMaterialStore::shared()
{
  // Created on first use, with initialisation that C++ makes safe across threads, and destroyed at
  // program exit, when the stored references are dropped.
  static const std::unique_ptr<PSMaterialStore> instance = std::make_unique<PSMaterialStore>();
  return instance.get();
}

PSMaterial* PSMaterialStore::findMaterial(const std::string& name) const
{
  // A linear search with an exact, case-sensitive comparison of names.
  for (PSMaterial* material : materials)
  {
    if (material->name == name)
      return material;
  }
  return nullptr;
}

void PSMaterialStore::addMaterial(PSMaterial* material)
{
  // The first material of a name wins: a second one is ignored and gets no reference from the
  // store.
  if (material == nullptr || findMaterial(material->name) != nullptr)
    return;
  // The store's own reference, which keeps the material alive after the pool has released the one
  // from its creation.
  material->addReference();
  materials.push_back(material);
}

bool PSMaterialStore::loadMaterialsFromFile(const std::string& path)
{
  bool firstTime = false;
  PSAbstractNodeList* nodes = PSScriptCompiler::shared()->compileFile(path, firstTime);
  if (nodes == nullptr || nodes->empty())
    return false;
  // Nodes are translated only when the compiler reports this as the first time for the path. A
  // repeated load finds the compiled nodes, skips translation and still returns true.
  if (firstTime)
    PSTranslateManager::shared()->translateMaterials(this, *nodes);
  return true;
}

bool PSMaterialStore::loadMaterialsFromFolder(const std::string& folder)
{
  // The previous store is remembered and put back afterwards, so a walk started during another
  // walk on the same thread does not redirect the outer one.
  PSMaterialStore* const outer = walkingStore;
  walkingStore = this;
  ::ftw(folder.c_str(), &PSMaterialStore::visitFolderEntry, maxOpenFolders);
  walkingStore = outer;
  return false;
}

int PSMaterialStore::visitFolderEntry(const char* path, const struct stat*, int kind)
{
  // Zero tells ftw to go on and any other value would end the walk, so entries that are not
  // regular files are skipped this way.
  if (kind != FTW_F || path == nullptr)
    return 0;
  const std::string entry(path);
  if (lowerExtensionOf(entry) != ".material")
    return 0;
  // The shared store stands in when no walk has set one on this thread.
  PSMaterialStore* store = walkingStore != nullptr ? walkingStore : shared();
  // The result is dropped on purpose of the walk: a file that gives no materials does not keep the
  // remaining files from loading.
  store->loadMaterialsFromFile(entry);
  return 0;
}

void PSMaterialTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  // With std::nothrow a failed allocation gives null, so the object is skipped and its context
  // stays as it was.
  auto* material = new (std::nothrow) PSMaterial();
  if (material == nullptr)
    return;
  lastMaterial = material;
  material->fileName = object->sourceFile;
  material->name = object->name;
  // The pool pays the creation reference; a material whose name is taken is still read, then goes
  // when the pool drains.
  material->deferRelease();
  PSMaterialStore* store = materialStore != nullptr ? materialStore : PSMaterialStore::shared();
  store->addMaterial(material);
  // This has to be set before the children are translated, since they reach the material through
  // it. It points to the new material even if the store refused the name, so a duplicate does not
  // alter the one already stored.
  object->context = material;
  translateChildObjects<PSMaterialTechniqueTranslator>(compiler, *object, MK::technique);
}

void PSMaterialTechniqueTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  // Passes the material one level down; the pass translator in turn copies it from this node.
  if (object->parent != nullptr)
    object->context = object->parent->context;
  translateChildObjects<PSMaterialPassTranslator>(compiler, *object, MK::pass);
}

void PSMaterialPassTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  // The context is needed twice: for the properties read below, and for the texture units, which
  // look it up on this pass node.
  if (object->parent != nullptr)
    object->context = object->parent->context;
  PSMaterial* material = materialOf(object);
  if (material == nullptr)
    return;
  translateChildObjects<PSMaterialTextureUnitTranslator>(compiler, *object, MK::textureUnit);

  for (auto& child : object->children)
  {
    const PSPropertyAbstractNode* property = asPropertyNode(child.get());
    if (property == nullptr)
      continue;
    const std::string& name = property->name;
    if (MK::matches(name, MK::lighting))
    {
      readOnOff(compiler, *property, material->lighting);
    }
    else if (MK::matches(name, MK::ambient) || MK::matches(name, MK::diffuse) ||
             MK::matches(name, MK::emissive))
    {
      Vector4F& colour = MK::matches(name, MK::ambient)   ? material->ambientColour
                         : MK::matches(name, MK::diffuse) ? material->diffuseColour
                                                          : material->emissiveColour;
      // Works on a copy, so a colour that fails after some components have been read leaves the
      // material's colour whole.
      Vector4F read = colour;
      if (checkPropertyValues(compiler, property, name, PSValueCheck::Vector4) &&
          readVector4Values(property->values.begin(), property->values.end(), read, 4))
        colour = read;
    }
    else if (MK::matches(name, MK::specular))
    {
      readSpecular(*property, *material);
    }
    else if (MK::matches(name, MK::sceneBlend))
    {
      readSceneBlend(*property, *material);
    }
    else if (MK::matches(name, MK::depthCheck))
    {
      readOnOff(compiler, *property, material->depthCheck);
    }
    else if (MK::matches(name, MK::depthWrite))
    {
      readOnOff(compiler, *property, material->depthWrite);
    }
  }
}

// Returns false and leaves the flag alone for anything but the two words on and off, so the
// material keeps its earlier setting.
bool PSMaterialPassTranslator::readOnOff(PSScriptCompiler* compiler, const PSPropertyAbstractNode& property,
                                         bool& flag) const
{
  std::string word;
  if (!checkPropertyValues(compiler, &property, property.name, PSValueCheck::String) ||
      !readStringValue(property.values.front().get(), word))
    return false;
  if (MK::matches(word, MK::on))
    flag = true;
  else if (MK::matches(word, MK::off))
    flag = false;
  else
    return false;
  return true;
}

void PSMaterialPassTranslator::readSpecular(const PSPropertyAbstractNode& property,
                                            PSMaterial& material) const
{
  // Starts from zero instead of the material's present values, so components that are missing or
  // do not read end up as 0.
  Vector4F colour(0.0f, 0.0f, 0.0f, 0.0f);
  float shininess = 0.0f;
  // Maps value positions to targets: four colour components, then shininess. "specular 1 0.5 0.25
  // 1 32" gives the colour (1, 0.5, 0.25, 1) and shininess 32; with the last number left out,
  // shininess is 0.
  float* const slots[] = {&colour.x, &colour.y, &colour.z, &colour.w, &shininess};
  std::size_t index = 0;
  for (const auto& value : property.values)
  {
    float number = 0.0f;
    if (index < std::size(slots) && readFloatValue(value.get(), number))
      *slots[index] = number;
    // Advances for unreadable values too, so a bad value does not shift the later ones into the
    // wrong slot. Values after the fifth are ignored.
    ++index;
  }
  material.specularColour = colour;
  material.shininess = shininess;
}

// The first word either names a preset that sets both factors or, for src_colour and dest_colour,
// sets the source alone. A second word then replaces the destination: "dest_colour zero" gives
// DestinationColour and Zero, the same pair as "modulate".
void PSMaterialPassTranslator::readSceneBlend(const PSPropertyAbstractNode& property,
                                              PSMaterial& material) const
{
  using backend::BlendFactor;
  std::string first;
  if (property.values.empty() || !readStringValue(property.values.front().get(), first))
    return;
  // A reference into the material, so factors not assigned below keep their earlier values.
  BlendFactors& blend = material.blend;
  if (MK::matches(first, MK::add))
    blend = {BlendFactor::One, BlendFactor::One};
  else if (MK::matches(first, MK::alphaBlend))
    blend = {BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
  else if (MK::matches(first, MK::colourBlend))
    blend = {BlendFactor::SourceColour, BlendFactor::OneMinusSourceColour};
  else if (MK::matches(first, MK::modulate))
    blend = {BlendFactor::DestinationColour, BlendFactor::Zero};
  else if (MK::matches(first, MK::replace))
    blend = {BlendFactor::One, BlendFactor::Zero};
  else if (MK::matches(first, MK::srcColour))
    blend.source = BlendFactor::SourceColour;
  else if (MK::matches(first, MK::destColour))
    blend.source = BlendFactor::DestinationColour;

  std::string second;
  // With one word, or more than two, the destination stays as the first word left it.
  if (property.values.size() != 2 || !readStringValue(property.values[1].get(), second))
    return;
  if (MK::matches(second, MK::one))
    blend.destination = BlendFactor::One;
  else if (MK::matches(second, MK::zero))
    blend.destination = BlendFactor::Zero;
  else if (MK::matches(second, MK::srcColour))
    blend.destination = BlendFactor::SourceColour;
  else if (MK::matches(second, MK::destColour))
    blend.destination = BlendFactor::DestinationColour;
}

void PSMaterialTextureUnitTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr || object->parent == nullptr)
    return;
  // Taken from the parent pass, not from this node, whose own context is never set here. The pass
  // therefore has to copy its context before it visits its texture units.
  PSMaterial* material = materialOf(object->parent);
  if (material == nullptr)
    return;
  for (auto& child : object->children)
  {
    const PSPropertyAbstractNode* property = asPropertyNode(child.get());
    if (property == nullptr)
      continue;
    if (MK::matches(property->name, MK::texture))
    {
      std::string file;
      // The check for values comes first because front() on an empty list is undefined. With
      // several texture units the last readable file name stays.
      if (checkHasValues(compiler, property) && readStringValue(property->values.front().get(), file))
        material->textureFileName = file;
    }
    else if (MK::matches(property->name, MK::texAddressMode))
    {
      std::string word;
      if (!checkPropertyValues(compiler, property, property->name, PSValueCheck::String) ||
          !readStringValue(property->values.front().get(), word))
        continue;
      // Other words match none of the three and leave the address mode unchanged.
      if (MK::matches(word, MK::repeat))
        material->textureAddressMode = PSMaterial::addressRepeat;
      else if (MK::matches(word, MK::mirror))
        material->textureAddressMode = PSMaterial::addressMirror;
      else if (MK::matches(word, MK::clamp))
        material->textureAddressMode = PSMaterial::addressClamp;
    }
  }
}

} // namespace engine
