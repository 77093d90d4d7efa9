// Materials of the script-driven particle systems: the texture and render settings a technique
// names, read from ".material" files and kept by name in one process-wide cache.
#pragma once

#include "engine/foundation/Vector4F.h"
#include "engine/particles/script/PSScriptTranslator.h"
#include "engine/render/BlendFactors.h"
#include "engine/runtime/memory/Ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace engine
{

class PSMaterial : public Ref
{
public:
  static constexpr std::int32_t addressRepeat = 0;
  static constexpr std::int32_t addressMirror = 1;
  static constexpr std::int32_t addressClamp = 2;

  PSMaterial() = default;

  std::string fileName;
  std::string name;
  bool lighting = true;
  Vector4F ambientColour{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4F diffuseColour{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4F specularColour{0.0f, 0.0f, 0.0f, 0.0f};
  Vector4F emissiveColour{0.0f, 0.0f, 0.0f, 0.0f};
  float shininess = 0.0f;
  BlendFactors blend;
  bool depthCheck = true;
  bool depthWrite = true;
  std::string textureFileName;
  std::int32_t textureAddressMode = addressClamp;
};

class PSMaterialStore
{
public:
  // How many folders the walk of a material folder keeps open at once.
  static constexpr int maxOpenFolders = 500;

  PSMaterialStore() = default;
  PSMaterialStore(const PSMaterialStore&) = delete;
  PSMaterialStore& operator=(const PSMaterialStore&) = delete;
  // Releases every material in list order.
  ~PSMaterialStore();

  // The process-wide cache, made empty on first use and destroyed at program exit.
  static PSMaterialStore* shared();

  // The first material of that exact name, or null.
  PSMaterial* findMaterial(const std::string& name) const;
  // Retains and appends the material unless one of the same name is held already.
  void addMaterial(PSMaterial* material);

  // Compiles the file and, the first time that path is compiled, translates its materials into this
  // cache. False when the file gives no statement.
  bool loadMaterialsFromFile(const std::string& path);
  // Loads every file whose extension is ".material" (any case) under the folder, subfolders
  // included. Always false, whatever it loads.
  bool loadMaterialsFromFolder(const std::string& folder);
  // One entry of the folder walk; always 0 so the walk goes on.
  static int visitFolderEntry(const char* path, const struct stat* status, int kind);

  std::size_t readMaterialCount() const { return materials.size(); }

private:
  std::vector<PSMaterial*> materials;
};

// The words of the material language, compared as exact text.
class PSMaterialKeywords
{
public:
  static constexpr std::size_t count = 27;
  static std::string_view at(std::size_t slot);
  static bool matches(std::string_view text, std::size_t slot) { return text == at(slot); }

  static constexpr std::size_t technique = 0;
  static constexpr std::size_t pass = 1;
  static constexpr std::size_t lighting = 2;
  static constexpr std::size_t ambient = 3;
  static constexpr std::size_t diffuse = 4;
  static constexpr std::size_t specular = 5;
  static constexpr std::size_t emissive = 6;
  static constexpr std::size_t sceneBlend = 7;
  static constexpr std::size_t depthCheck = 8;
  static constexpr std::size_t depthWrite = 9;
  static constexpr std::size_t textureUnit = 10;
  static constexpr std::size_t texture = 11;
  static constexpr std::size_t texAddressMode = 12;
  static constexpr std::size_t on = 13;
  static constexpr std::size_t off = 14;
  static constexpr std::size_t add = 15;
  static constexpr std::size_t alphaBlend = 16;
  static constexpr std::size_t colourBlend = 17;
  static constexpr std::size_t modulate = 18;
  static constexpr std::size_t replace = 19;
  static constexpr std::size_t srcColour = 20;
  static constexpr std::size_t one = 21;
  static constexpr std::size_t zero = 22;
  static constexpr std::size_t destColour = 23;
  static constexpr std::size_t repeat = 24;
  static constexpr std::size_t clamp = 25;
  static constexpr std::size_t mirror = 26;
};

// Makes a material from each object handed to it and adds it to the bound cache (the process-wide
// one until another is bound).
class PSMaterialTranslator : public PSScriptTranslator
{
public:
  void bindMaterialStore(PSMaterialStore* store) { materialStore = store; }
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  PSMaterial* readLastMaterial() const { return lastMaterial; }

private:
  PSMaterial* lastMaterial = nullptr;
  PSMaterialStore* materialStore = nullptr;
};

// Passes the material down to the "pass" objects of a material's technique.
class PSMaterialTechniqueTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

// Reads colours, blending and depth settings of one pass into the material.
class PSMaterialPassTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

private:
  void readSpecular(const PSPropertyAbstractNode& property, PSMaterial& material) const;
  void readSceneBlend(const PSPropertyAbstractNode& property, PSMaterial& material) const;
  bool readOnOff(PSScriptCompiler* compiler, const PSPropertyAbstractNode& property, bool& flag) const;
};

// Reads the texture file and its address mode into the material.
class PSMaterialTextureUnitTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;
};

} // namespace engine
