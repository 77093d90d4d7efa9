// The description of a TMX tile map (orientation, sizes, tilesets, tile layers with their global
// tile ids, object groups and properties), filled element by element by the engine's streaming XML
// reader. Tile maps build their nodes from it.
#pragma once

#include "engine/device/SAXParser.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

// The flip bits of a global tile id and the mask of its tile number.
constexpr std::uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr std::uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr std::uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr std::uint32_t kTMXFlippedMask = 0x1FFFFFFFu;

class TMXLayerInfo : public Ref
{
public:
  ~TMXLayerInfo() override;

  ValueStringMap properties;
  std::string name;
  Extent2F layerSize;
  // Row by row from the top, layerSize width x height gids; null until the layer's data.
  std::unique_ptr<std::uint32_t[]> tiles;
  bool visible = true;
  std::uint8_t opacity = 255;
  // While false the array belongs to a tile layer node that took it over.
  bool ownTiles = true;
  Vector2F offset;
};

class TMXTilesetInfo : public Ref
{
public:
  // The pixel rectangle of a tile in the tileset image (flip bits ignored).
  Box2F rectForGid(std::uint32_t gid) const;

  std::string name;
  std::uint32_t firstGid = 0;
  Extent2F tileSize;
  std::int32_t spacing = 0;
  std::int32_t margin = 0;
  Vector2F tileOffset;
  std::string sourceImage;
  Extent2F imageSize;
  std::string originSourceImage;
  // The "tilecount" the tileset declares, 0 when it declares none: bounds the gids it serves.
  std::uint32_t tileCount = 0;
};

class TMXObjectGroup : public Ref
{
public:
  std::string groupName;
  Vector2F positionOffset;
  ValueStringMap properties;
  ValueList objects;
};

class TMXMapInfo : public Ref, public SAXDelegator
{
public:
  enum Orientation : std::int32_t
  {
    Orthogonal = 0,
    Hexagonal = 1,
    Isometric = 2,
    Staggered = 3,
  };
  // The values of staggerAxis and staggerIndex.
  enum StaggerAxis : std::int32_t
  {
    StaggerAxisX = 0,
    StaggerAxisY = 1,
  };
  enum StaggerIndex : std::int32_t
  {
    StaggerIndexOdd = 0,
    StaggerIndexEven = 1,
  };
  enum ParentElement : std::int32_t
  {
    ParentNone = 0,
    ParentMap = 1,
    ParentLayer = 2,
    ParentObjectGroup = 3,
    ParentObject = 4,
    ParentTile = 5,
  };
  enum DataEncoding : std::int32_t
  {
    EncodingNone = 1,
    EncodingBase64 = 2,
    EncodingGzip = 4,
    EncodingZlib = 8,
    EncodingCsv = 16,
  };

  // The most cells one layer may hold: a larger size in a file is refused rather than allocated.
  static constexpr std::int64_t kMaxLayerCells = 16 * 1024 * 1024;

  // Reads the file; null (with a log line) when it cannot be read, does not parse or is refused.
  static TMXMapInfo* make(const std::string& tmxFile);
  // Reads the text, resolving external files against the resource folder; null likewise.
  static TMXMapInfo* makeFromText(const std::string& tmxText, const std::string& resourcePath);

  ~TMXMapInfo() override;

  bool prepare(const std::string& fileName, const std::string& resourcePath);
  bool parseFile(const std::string& path);
  bool parseText(const std::string& text);

  void onElementStart(const std::string& element, const char** attributes);
  void onElementEnd(const std::string& element);
  void onText(const char* text, std::size_t length);

  // Whether the reader refused something in the document; a refused description is never handed out.
  bool isRefused() const { return refused; }

  std::int32_t orientation = Orthogonal;
  std::int32_t staggerAxis = StaggerAxisY;
  std::int32_t staggerIndex = StaggerIndexEven;
  std::int32_t hexSideLength = 0;
  Extent2F mapSize;
  Extent2F tileSize;
  std::vector<TMXLayerInfo*> layers;
  std::vector<TMXTilesetInfo*> tilesets;
  std::vector<TMXObjectGroup*> objectGroups;
  std::int32_t parentElement = ParentNone;
  std::uint32_t parentGid = 0;
  std::int32_t layerAttribs = EncodingNone;
  bool storingCharacters = false;
  ValueStringMap properties;
  std::int32_t xmlTileIndex = 0;
  std::string tmxFileName;
  std::string resources;
  std::string currentString;
  // A property whose value is the element's text (multi-line values) waits for its end tag.
  bool propertyTextPending = false;
  std::string pendingPropertyKey;
  std::unordered_map<std::int32_t, Value> tileProperties;
  std::int32_t currentFirstGid = -1;
  bool recordFirstGid = true;
  std::string externalTilesetFilename;

private:
  using Attributes = std::unordered_map<std::string, std::string>;

  void onStartElement(void* context, const char* name, const char** attributes) override;
  void onEndElement(void* context, const char* name) override;
  void onText(void* context, const char* text, std::size_t length) override;

  void startMap(const Attributes& attributes);
  void startTileset(const Attributes& attributes);
  void startTile(const Attributes& attributes);
  void startLayer(const Attributes& attributes);
  void startObjectGroup(const Attributes& attributes);
  void startImage(const Attributes& attributes);
  void startData(const Attributes& attributes);
  void startObject(const Attributes& attributes);
  void startProperty(const Attributes& attributes);
  void storeProperty(const std::string& key, const Value& value);
  void startPoints(const Attributes& attributes, const char* key);
  void endData();
  void endLayer();
  bool storeDecodedTiles(const unsigned char* bytes, std::size_t length);
  // The directory of the map file, or the resource folder, in front of a name the map refers to.
  std::string pathBesideMap(const std::string& name) const;
  // Every gid of every layer lies in one of the tilesets.
  void checkGids();
  void refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool refused = false;
  // How deep external tileset files are being read: a tileset file may not name another.
  std::int32_t externalDepth = 0;
  // The XML tile elements of the current layer's data, and whether that data element is open.
  std::int64_t xmlTileCount = 0;
  bool insideData = false;
};

} // namespace engine
