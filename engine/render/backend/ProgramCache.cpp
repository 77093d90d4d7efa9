/*
 * Keeps two process-wide tables, one of shader modules found by a hash of their text and one of
 * built-in programs found by type. The first request for a built-in program creates the
 * ProgramCache, which has the installed device build the whole set; later requests are plain
 * lookups. Each table holds one reference to each of its entries, and lookups add none for the
 * caller. The device must be installed before the first use, since without one the cache is made
 * with no programs and is not filled again until dropSingleton.
 */
#include "engine/render/backend/ProgramCache.h"

#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ShaderModule.h"

#include <cstdio>
#include <functional>
#include <new>
#include <unordered_map>

namespace engine::backend
{
namespace
{

std::unordered_map<std::uint64_t, ShaderModule*>& shaderTable()
{
  // Never destroyed: holders may release into it while the process exits.
  static auto* table = new std::unordered_map<std::uint64_t, ShaderModule*>;
  return *table;
}

std::unordered_map<std::int32_t, Program*>& programTable()
{
  // Never destroyed: holders may release into it while the process exits.
  static auto* table = new std::unordered_map<std::int32_t, Program*>;
  return *table;
}

// Returns the pointer by reference, so that singleton and dropSingleton change the same slot.
ProgramCache*& cacheSlot()
{
  static ProgramCache* cache = nullptr;
  return cache;
}

struct LightCounts
{
  int directional = 1;
  int point = 1;
  int spot = 1;
};

LightCounts& lightCounts()
{
  static LightCounts counts;
  return counts;
}

std::string lightPrefix()
{
  // The fixed text is about 100 characters and a 32-bit int prints as at most 11, so three counts
  // fit without being cut off. Counts of 2, 1, 1 define MAX_DIRECTIONAL_LIGHT_NUM as 2 and the
  // other two as 1.
  char text[256];
  const LightCounts& counts = lightCounts();
  std::snprintf(text, sizeof text,
                "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                "MAX_SPOT_LIGHT_NUM %d \n",
                counts.directional, counts.point, counts.spot);
  return text;
}

const char* const normalMappingPrefix = "\n#define USE_NORMAL_MAPPING 1 \n";

} // namespace

// Builds the built-in programs in their fixed order into the process-wide table.
void fillProgramTable();

ShaderModule* ShaderCache::makeModule(ShaderStage stage, const std::string& text)
{
  const std::uint64_t key = std::hash<std::string>{}(text);
  auto& table = shaderTable();
  const auto found = table.find(key);
  if (found != table.end())
    return found->second;
  Device* device = Device::singleton();
  ShaderModule* module = device ? device->makeShaderModule(stage, text) : nullptr;
  // A failure is not stored, so the next request for the same text tries the device again.
  if (!module)
    return nullptr;
  module->assignHash(key);
  table.emplace(key, module);
  return module;
}

ShaderModule* ShaderCache::makeVertexModule(const std::string& text)
{
  return makeModule(ShaderStage::Vertex, text);
}

ShaderModule* ShaderCache::makeFragmentModule(const std::string& text)
{
  return makeModule(ShaderStage::Fragment, text);
}

// Gives up the table's references; a module that is also referenced elsewhere outlives the call.
// The entries are released before the clear, which would otherwise lose the pointers.
void ShaderCache::dropAll()
{
  auto& table = shaderTable();
  for (auto& entry : table)
    entry.second->dropReference();
  table.clear();
}

ProgramCache* ProgramCache::singleton()
{
  ProgramCache*& cache = cacheSlot();
  if (!cache)
  {
    // The slot is filled before prepare runs, so a call to singleton during the build would get
    // this cache instead of starting another one.
    cache = new (std::nothrow) ProgramCache;
    if (!cache)
    {
      // The table is filled all the same; standardProgram reads it directly.
      fillProgramTable();
      return nullptr;
    }
    cache->prepare();
  }
  return cache;
}

void ProgramCache::dropSingleton()
{
  ProgramCache*& cache = cacheSlot();
  if (!cache)
    return;
  ProgramCache* dropping = cache;
  // The slot is emptied before the release, so code run by the destructor no longer finds the
  // dying cache.
  cache = nullptr;
  dropping->dropReference();
}

void ProgramCache::assignMaxLightCounts(int directional, int point, int spot)
{
  lightCounts() = LightCounts{directional, point, spot};
}

ProgramCache::~ProgramCache()
{
  // The programs live in the process-wide table and not in the object, so destroying the cache has
  // to empty it; otherwise the next build would find the old entries and keep them.
  auto& table = programTable();
  for (auto& entry : table)
    entry.second->dropReference();
  table.clear();
}

Program* ProgramCache::findStandardProgram(ProgramType type) const
{
  const auto& table = programTable();
  const auto found = table.find(static_cast<std::int32_t>(type));
  // The pointer is borrowed and null for a type that was not built. A caller that keeps it beyond
  // dropSingleton needs its own reference.
  return found == table.end() ? nullptr : found->second;
}

namespace
{

// Makes one program and hands its reference to the table. Without a device, or when the program is
// refused, the type stays absent and lookups for it give null, while the rest of the set is still
// built.
void build(ProgramType type, const std::string& vertexText, const std::string& fragmentText)
{
  Device* device = Device::singleton();
  if (!device)
    return;
  Program* program = device->makeProgram(vertexText, fragmentText);
  if (!program)
    return;
  program->assignProgramType(type);
  // When the type is already present, emplace leaves the old program in place and the new one is
  // released. This happens when the table is filled again after a failed allocation of the cache.
  if (!programTable().emplace(static_cast<std::int32_t>(type), program).second)
    program->dropReference();
}

} // namespace

void fillProgramTable()
{
  namespace s = shaders;
  // The light counts are read once per fill, so the lit programs of one build agree on them. The
  // defines go in front of the shader text because the preprocessor must see them before their
  // use.
  const std::string lights = lightPrefix();
  const std::string mapped = lights + normalMappingPrefix;
  build(ProgramType::PositionTextureColour, s::textureColourVertex, s::textureColourFragment);
  build(ProgramType::AlphaCompanion, s::textureColourVertex, s::alphaCompanionFragment);
  build(ProgramType::LabelDistanceField, s::textureColourVertex, s::distanceFieldFragment);
  build(ProgramType::LabelNormal, s::textureColourVertex, s::labelFragment);
  build(ProgramType::LabelOutline, s::textureColourVertex, s::labelEffectFragment);
  build(ProgramType::LabelDistanceFieldGlow, s::textureColourVertex, s::distanceFieldGlowFragment);
  build(ProgramType::SoftShape, s::softShapeVertex, s::discFragment);
  build(ProgramType::SizedPoints, s::sizedPointVertex, s::varyingColourFragment);
  build(ProgramType::PositionColour, s::colourVertex, s::varyingColourFragment);
  build(ProgramType::PositionOnly, s::positionVertex, s::varyingColourFragment);
  build(ProgramType::RadialGradient, s::positionVertex, s::radialGradientFragment);
  build(ProgramType::PositionTexture, s::textureVertex, s::textureFragment);
  build(ProgramType::PositionTextureColourAlphaTest, s::textureColourVertex, s::alphaTestFragment);
  build(ProgramType::PositionUniformColour, s::uniformColourVertex, s::varyingColourFragmentCopy);
  build(ProgramType::AlphaCompanionGray, s::textureColourVertex, s::alphaCompanionGrayFragment);
  build(ProgramType::GrayScale, s::textureColourVertex, s::grayFragment);
  build(ProgramType::LineColour3D, s::line3DVertex, s::varyingColourFragment);
  build(ProgramType::CameraClear, s::clearVertex, s::clearFragment);
  build(ProgramType::Skybox, s::skyboxVertex, s::skyboxFragment);
  build(ProgramType::SkinTexture3D, s::skinVertex, s::textureUniformColourFragment);
  build(ProgramType::SkinNormalTexture3D, lights + s::skinLitVertex, lights + s::litTextureFragment);
  build(ProgramType::NormalTexture3D, lights + s::litVertex, lights + s::litTextureFragment);
  build(ProgramType::Texture3D, s::texture3DVertex, s::textureUniformColourFragment);
  build(ProgramType::UniformColour3D, s::texture3DVertex, s::uniformColourFragment);
  build(ProgramType::Normal3D, lights + s::litVertex, lights + s::litColourFragment);
  // These use the same lit sources as the programs above; the extra define makes the texts differ,
  // so they get modules of their own.
  build(ProgramType::NormalMapTexture3D, mapped + s::litVertex, mapped + s::litTextureFragment);
  build(ProgramType::SkinNormalMapTexture3D, mapped + s::skinLitVertex, mapped + s::litTextureFragment);
  build(ProgramType::ParticleTexture3D, s::particleVertex, s::particleTextureFragment);
  build(ProgramType::ParticleColour3D, s::particleVertex, s::particleColourFragment);
}

bool ProgramCache::prepare()
{
  fillProgramTable();
  return true;
}

Program* Program::standardProgram(ProgramType type)
{
  if (ProgramCache* cache = ProgramCache::singleton())
    return cache->findStandardProgram(type);
  // Reached when the cache object could not be allocated; singleton has filled the table even
  // then.
  const auto& table = programTable();
  const auto found = table.find(static_cast<std::int32_t>(type));
  return found == table.end() ? nullptr : found->second;
}

} // namespace engine::backend
