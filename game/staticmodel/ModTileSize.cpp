// The map's screen geometry: the size of one terrain tile, found in the default tileset's sprite
// sheet, and the hex sizes and side angle that follow from it.
#include "game/staticmodel/Mod.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextParsing.h"
#include "engine/foundation/Value.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/ModReading.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

#include <cmath>

namespace staticmodel
{

using namespace modreading;

namespace
{

constexpr float DEFAULT_TILE_WIDTH = 48.0f;
constexpr float DEFAULT_TILE_ROW_HEIGHT = 32.0f;
// Column centres lie 2/sqrt(3) map units apart.
constexpr float COLUMN_SPACING = 1.1547005f;
// Tiles overlap their neighbours in the next row by a quarter of their height.
constexpr float ROW_HEIGHT_SHARE = 0.75f;
constexpr float HALF_PI = 1.5707964f;

const engine::Value* findValue(const engine::ValueStringMap& map, const std::string& key)
{
  auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

const engine::ValueStringMap* asMap(const engine::Value* value)
{
  return value != nullptr && value->readKind() == engine::Value::Kind::StringMap ? &value->stringMapRef()
                                                                                 : nullptr;
}

} // namespace

bool Mod::readTileSize(const rapidjson::Value& root)
{
  // A value that is not a string counts as absent.
  const rapidjson::Value* named = findMember(root, "defaultTerrainTileset");
  const std::string tileset = named != nullptr && named->IsString() ? named->GetString() : "green";
  const std::string sheet = "core-ingame-5551-" + tileset;
  if (!requirePlainName("defaultTerrainTileset", sheet))
  {
    return false;
  }

  tileSize_ = engine::Extent2F(DEFAULT_TILE_WIDTH, DEFAULT_TILE_ROW_HEIGHT);
  std::vector<std::string> candidates;
  if (hdMode_)
  {
    z2d::utils::findSpriteSheetParts(sheet, candidates);
  }
  if (candidates.empty())
  {
    candidates.push_back(sheet + "/" + sheet + ".plist");
  }
  const std::string frameName = sheet + "/open01.png";

  engine::FileUtils* files = engine::FileUtils::shared();
  for (const std::string& candidate : candidates)
  {
    const std::string fullPath = files != nullptr ? files->resolveFullPath(candidate) : std::string();
    if (fullPath.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Mod: cannot find %s", candidate.c_str());
      continue;
    }
    const engine::ValueStringMap sheetMap = files->readValueMapFromFile(fullPath);
    const engine::ValueStringMap* frames = asMap(findValue(sheetMap, "frames"));
    const engine::Value* frame = frames != nullptr ? findValue(*frames, frameName) : nullptr;
    if (frame == nullptr)
    {
      continue;
    }
    const engine::ValueStringMap* entry = asMap(frame);
    const engine::Value* sourceSize = entry != nullptr ? findValue(*entry, "spriteSourceSize") : nullptr;
    const engine::Value* rectangle = entry != nullptr ? findValue(*entry, "frame") : nullptr;
    engine::Extent2F size;
    if (sourceSize != nullptr)
    {
      size = engine::parseSizeText(sourceSize->stringValue());
    }
    else if (rectangle != nullptr)
    {
      size = engine::parseRectText(rectangle->stringValue()).size;
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Did not find keys 'spriteSourceSize' or 'frame' in '%s'",
                 candidate.c_str());
      return true;
    }
    // A malformed size text reads as zero; a zero or negative tile would make every hex of the map
    // collapse onto one point, and a tile taller than its hex is wide has no hex-side angle (the
    // cosine would be above 1), so the default size is kept instead.
    if (!(size.width > 0.0f && size.height > 0.0f && std::isfinite(size.width) &&
          std::isfinite(size.height) && size.height * ROW_HEIGHT_SHARE < size.width / COLUMN_SPACING))
    {
      logger_log(LOG_LEVEL_WARNING, "Tile %s in '%s' has no usable size", frameName.c_str(),
                 candidate.c_str());
      return true;
    }
    tileSize_ = engine::Extent2F(size.width, size.height * ROW_HEIGHT_SHARE);
    return true;
  }
  logger_log(LOG_LEVEL_WARNING, "Did not find a tile called %s", frameName.c_str());
  return true;
}

void Mod::computeHexGeometry()
{
  hexSize_ = engine::Extent2F(tileSize_.width / COLUMN_SPACING, tileSize_.height);
  hexSideAngle_ = std::acos(hexSize_.height / hexSize_.width);
  hexSideAngleSine_ = std::cos(HALF_PI - hexSideAngle_);
}

} // namespace staticmodel
