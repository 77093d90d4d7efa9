// The node that shows a TMX map: it keeps the map's sizes, object groups and properties and holds one
// tile layer child per visible layer of the description.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Value.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class TMXMapInfo;
class TMXObjectGroup;

class TMXTiledMap : public Node
{
public:
  TMXTiledMap() = default;
  ~TMXTiledMap() override;
  TMXTiledMap(const TMXTiledMap&) = delete;
  TMXTiledMap& operator=(const TMXTiledMap&) = delete;

  // Null (with a log line) when the map cannot be read or one of its visible layers cannot be made;
  // otherwise owed to the release pool.
  static TMXTiledMap* make(const std::string& tmxFile);
  static TMXTiledMap* makeFromText(const std::string& tmxText, const std::string& resourcePath);
  // False when a visible layer that has tiles cannot be made: the map is then not fit to show.
  bool build(TMXMapInfo* mapInfo);

  std::string describe() const override;

  const Extent2F& readMapSize() const { return mapSize; }
  const Extent2F& readTileSize() const { return tileSize; }
  std::int32_t readMapOrientation() const { return mapOrientation; }
  const std::vector<TMXObjectGroup*>& readObjectGroups() const { return objectGroups; }
  const ValueStringMap& readProperties() const { return properties; }
  const std::unordered_map<std::int32_t, Value>& readTileProperties() const { return tileProperties; }
  const std::string& readTmxFile() const { return tmxFile; }
  std::int32_t readLayerCount() const { return layerCount; }

private:
  static TMXTiledMap* makeWith(TMXMapInfo* mapInfo, const std::string& source);
  void dropObjectGroups();

  Extent2F mapSize;
  Extent2F tileSize;
  std::int32_t mapOrientation = 0;
  std::vector<TMXObjectGroup*> objectGroups;
  ValueStringMap properties;
  std::unordered_map<std::int32_t, Value> tileProperties;
  std::string tmxFile;
  std::int32_t layerCount = 0;
};

} // namespace engine
