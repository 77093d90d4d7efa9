// The process-wide table through which labels obtain font atlases: every request for the same font
// with the same glyph-changing settings shares one atlas and its pages.
#pragma once

#include "engine/foundation/Box2F.h"

#include <string>

namespace engine
{

class FontAtlas;
class Texture2D;
struct TrueTypeConfig;

class FontAtlasRegistry
{
public:
  FontAtlasRegistry() = delete;

  // Each returns the registered atlas of the request's key, or makes the font and registers its
  // atlas; the caller does not own the result. Null when the font cannot be made.
  static FontAtlas* atlasForTrueType(const TrueTypeConfig& config);
  static FontAtlas* atlasForBitmapFont(const std::string& file);
  // The image rectangle in pixels; the key holds only its origin.
  static FontAtlas* atlasForBitmapFontAt(const std::string& file, const Box2F& imageRect, bool rotated);
  // A bitmap font whose sheet is the named frame of the sprite-frame cache.
  static FontAtlas* atlasForBitmapFontFrame(const std::string& file, const std::string& frameName);
  static FontAtlas* atlasForCharMapPlist(const std::string& plistFile);
  static FontAtlas* atlasForCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);
  static FontAtlas* atlasForCharMapFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                        int firstChar);

  // Drops one reference of a registered atlas, unregistering it when nobody else holds it; false
  // for null or an atlas the registry does not know.
  static bool releaseAtlas(FontAtlas* atlas);
  // Drops the registry's reference to every atlas; atlases others still hold are reset so their
  // labels render again.
  static void purgeAll();

  // The registered atlas of a key, or null.
  static FontAtlas* findAtlas(const std::string& key);
  static std::string trueTypeKey(const TrueTypeConfig& config);
};

} // namespace engine
