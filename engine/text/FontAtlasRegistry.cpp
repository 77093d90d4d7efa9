/*
 * Turns a font request into a text key, looks the key up in one process-wide map and makes the
 * font and its atlas only on a miss. Each public request method spells out its settings as a key
 * and hands obtainAtlas a function that makes the matching font. The map owns one reference per
 * atlas: releaseAtlas drops a reference for a caller and unregisters the atlas when it was the
 * last one, and purgeAll gives all of them up. The map has no lock, so calls must not overlap
 * between threads.
 */
#include "engine/text/FontAtlasRegistry.h"

#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/FontFNT.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/TrueTypeConfig.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_map>

namespace engine
{

namespace
{

std::unordered_map<std::string, FontAtlas*>& registeredAtlases()
{
  static std::unordered_map<std::string, FontAtlas*> atlases = []
  {
    std::unordered_map<std::string, FontAtlas*> map;
    map.max_load_factor(1.0f);
    return map;
  }();
  return atlases;
}

// Formats only the short leading part of a key. The buffer cuts longer text, so file and frame
// names are appended to the result as strings.
[[gnu::format(printf, 1, 2)]] std::string registryPrefix(const char* format, ...)
{
  char buffer[255];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

std::string registryAlias(const std::string& name)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr ? files->readAliasTarget(name) : name;
}

// The font is made only when the key is unknown. A failure is not recorded, so the next request
// with that key tries again. The map stores the atlas without adding a reference.
template <typename MakeFont> FontAtlas* obtainAtlas(const std::string& key, MakeFont makeFont)
{
  auto& atlases = registeredAtlases();
  const auto found = atlases.find(key);
  if (found != atlases.end())
    return found->second;
  Font* font = makeFont();
  if (font == nullptr)
    return nullptr;
  FontAtlas* atlas = font->makeFontAtlas();
  if (atlas == nullptr)
    return nullptr;
  atlases[key] = atlas;
  return atlas;
}

} // namespace

std::string FontAtlasRegistry::trueTypeKey(const TrueTypeConfig& config)
{
  // An outline turns distance fields off, so such a request shares the key of a plain one. At 24
  // points without an outline the key starts with "24.00 0 ", or "df 24.00 0 " for a distance
  // field. The glyph preset is left out because it only decides which characters are rendered in
  // advance.
  const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
  const std::string prefix =
      distanceField ? registryPrefix("df %.2f %d ", static_cast<double>(config.fontSize), config.outlineSize)
                    : registryPrefix("%.2f %d ", static_cast<double>(config.fontSize), config.outlineSize);
  return prefix + registryAlias(config.fontFilePath);
}

FontAtlas* FontAtlasRegistry::atlasForTrueType(const TrueTypeConfig& config)
{
  // Must match the condition in trueTypeKey, or the key would describe another kind of glyph than
  // the atlas holds.
  const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
  return obtainAtlas(trueTypeKey(config),
                     [&]() -> Font*
                     {
                       return FontFreeType::make(registryAlias(config.fontFilePath), config.fontSize,
                                                 config.glyphs, config.customGlyphs, distanceField,
                                                 config.outlineSize);
                     });
}

FontAtlas* FontAtlasRegistry::atlasForBitmapFont(const std::string& file)
{
  return atlasForBitmapFontAt(file, Box2F(), false);
}

FontAtlas* FontAtlasRegistry::atlasForBitmapFontAt(const std::string& file, const Box2F& imageRect,
                                                   bool rotated)
{
  const std::string name = registryAlias(file);
  const std::string key = registryPrefix("%.2f %.2f ", static_cast<double>(imageRect.origin.x),
                                         static_cast<double>(imageRect.origin.y)) +
                          name;
  return obtainAtlas(key, [&]() -> Font* { return FontFNT::make(name, imageRect, rotated); });
}

FontAtlas* FontAtlasRegistry::atlasForBitmapFontFrame(const std::string& file, const std::string& frameName)
{
  const std::string name = registryAlias(file);
  return obtainAtlas(frameName + " " + name,
                     [&]() -> Font* { return FontFNT::makeFromFrame(name, frameName); });
}

FontAtlas* FontAtlasRegistry::atlasForCharMapPlist(const std::string& plistFile)
{
  return obtainAtlas(plistFile, [&]() -> Font* { return FontCharMap::makeFromPlist(plistFile); });
}

FontAtlas* FontAtlasRegistry::atlasForCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                                     int firstChar)
{
  // Tested before the key is built, because the key reads the texture's GPU handle.
  if (texture == nullptr)
    return nullptr;
  const std::string key = registryPrefix("name:%p_%d_%d_%d", static_cast<const void*>(texture->gpuTexture()),
                                         itemWidth, itemHeight, firstChar);
  return obtainAtlas(key,
                     [&]() -> Font*
                     { return FontCharMap::makeFromTexture(texture, itemWidth, itemHeight, firstChar); });
}

FontAtlas* FontAtlasRegistry::atlasForCharMapFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                                  int firstChar)
{
  const std::string key = registryPrefix("%d %d %d ", itemWidth, itemHeight, firstChar) + imageFile;
  return obtainAtlas(
      key, [&]() -> Font* { return FontCharMap::makeFromFile(imageFile, itemWidth, itemHeight, firstChar); });
}

FontAtlas* FontAtlasRegistry::findAtlas(const std::string& key)
{
  const auto found = registeredAtlases().find(key);
  return found == registeredAtlases().end() ? nullptr : found->second;
}

bool FontAtlasRegistry::releaseAtlas(FontAtlas* atlas)
{
  if (atlas == nullptr)
    return false;
  auto& atlases = registeredAtlases();
  for (auto entry = atlases.begin(); entry != atlases.end(); ++entry)
  {
    if (entry->second != atlas)
      continue;
    // At a count of 1 the drop below destroys the atlas, so its entry goes first and no dangling
    // pointer stays in the map. At 2 the atlas stays registered with one reference left.
    if (atlas->readReferenceCount() == 1)
      atlases.erase(entry);
    atlas->dropReference();
    return true;
  }
  return false;
}

void FontAtlasRegistry::purgeAll()
{
  // The reset events reach labels while the loop runs, and a label may ask for atlases again.
  const auto copy = registeredAtlases();
  for (const auto& [key, atlas] : copy)
  {
    // Read before the drop, since at 1 the drop destroys the atlas and it must not be touched
    // afterwards.
    const std::uint32_t count = atlas->readReferenceCount();
    atlas->dropReference();
    if (count != 1)
      atlas->purgePageTextures();
  }
  registeredAtlases().clear();
}

} // namespace engine
