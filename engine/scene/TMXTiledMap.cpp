/*
 * Turns a parsed TMX description into a node with one tile layer child per visible layer that has
 * tiles. Both factories parse first and hand the description to makeWith, which builds the map and
 * either defers its release or drops it whole. The build copies sizes and properties, shares the
 * object groups by reference, and picks for each layer the tileset it is made with.
 */
#include "engine/scene/TMXTiledMap.h"

#include "engine/runtime/PrintLog.h"
#include "engine/scene/TMXLayer.h"
#include "engine/scene/TMXXMLParser.h"

#include <algorithm>
#include <new>

namespace engine
{

namespace tmxmapdetail
{

// The last tileset whose first gid some tile of the layer reaches, or null.
TMXTilesetInfo* tilesetForLayer(const TMXMapInfo& mapInfo, const TMXLayerInfo& layerInfo)
{
  const Extent2F size = layerInfo.layerSize;
  // The negated comparisons also turn away NaN sizes, and the product is checked in double before
  // the casts below, so the cell count cannot overflow.
  if (!(size.width >= 1.0f) || !(size.height >= 1.0f) || layerInfo.tiles == nullptr ||
      static_cast<double>(size.width) * static_cast<double>(size.height) >
          static_cast<double>(TMXMapInfo::kMaxLayerCells))
  {
    return nullptr;
  }
  const auto cells = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  // Runs from the last tileset back. With first gids 1 and 101, a layer holding gids 5 and 130
  // gets the second tileset, since 130 reaches 101. The mask comes first because flip bits would
  // make a small gid look huge.
  for (auto tileset = mapInfo.tilesets.rbegin(); tileset != mapInfo.tilesets.rend(); ++tileset)
  {
    if (*tileset == nullptr)
    {
      continue;
    }
    for (std::size_t cell = 0; cell < cells; ++cell)
    {
      const std::uint32_t gid = layerInfo.tiles[cell];
      if (gid != 0 && (gid & kTMXFlippedMask) >= (*tileset)->firstGid)
      {
        return *tileset;
      }
    }
  }
  return nullptr;
}

} // namespace tmxmapdetail

TMXTiledMap::~TMXTiledMap()
{
  dropObjectGroups();
}

void TMXTiledMap::dropObjectGroups()
{
  for (TMXObjectGroup* group : objectGroups)
  {
    group->dropReference();
  }
  objectGroups.clear();
}

TMXTiledMap* TMXTiledMap::make(const std::string& tmxFile)
{
  return makeWith(TMXMapInfo::make(tmxFile), tmxFile);
}

TMXTiledMap* TMXTiledMap::makeFromText(const std::string& tmxText, const std::string& resourcePath)
{
  return makeWith(TMXMapInfo::makeFromText(tmxText, resourcePath), tmxText);
}

TMXTiledMap* TMXTiledMap::makeWith(TMXMapInfo* mapInfo, const std::string& source)
{
  auto* map = new (std::nothrow) TMXTiledMap();
  if (map == nullptr)
  {
    return nullptr;
  }
  // Set before the build, whose failure message reads it.
  map->tmxFile = source;
  map->assignContentExtent(Extent2F(0.0f, 0.0f));
  if (mapInfo == nullptr || !map->build(mapInfo))
  {
    map->dropReference();
    return nullptr;
  }
  map->deferRelease();
  return map;
}

bool TMXTiledMap::build(TMXMapInfo* mapInfo)
{
  if (mapInfo == nullptr)
  {
    return false;
  }
  mapSize = mapInfo->mapSize;
  tileSize = mapInfo->tileSize;
  mapOrientation = mapInfo->orientation;
  dropObjectGroups();
  for (TMXObjectGroup* group : mapInfo->objectGroups)
  {
    if (group != nullptr)
    {
      // This reference keeps the group alive independently of the description; dropObjectGroups
      // gives it back.
      group->addReference();
      objectGroups.push_back(group);
    }
  }
  properties = mapInfo->properties;
  tileProperties = mapInfo->tileProperties;

  std::int32_t index = 0;
  for (TMXLayerInfo* layerInfo : mapInfo->layers)
  {
    if (layerInfo == nullptr || !layerInfo->visible)
    {
      continue;
    }
    TMXTilesetInfo* const tileset = tmxmapdetail::tilesetForLayer(*mapInfo, *layerInfo);
    if (tileset != nullptr)
    {
      TMXLayer* const layer = TMXLayer::make(tileset, layerInfo, mapInfo);
      if (layer == nullptr)
      {
        // A map without one of its layers would show as if it were whole.
        printLog("TMXTiledMap: layer '%s' of %s cannot be made; the map is refused", layerInfo->name.c_str(),
                 tmxFile.size() < 256 ? tmxFile.c_str() : "the map text");
        return false;
      }
      // The layer now holds the tiles, so the description must no longer count them as its own.
      layerInfo->ownTiles = false;
      layer->prepareTiles();
      attachChildWithTag(layer, index, index);
      const Extent2F& own = readContentExtent();
      const Extent2F& added = layer->readContentExtent();
      assignContentExtent(Extent2F(std::max(own.width, added.width), std::max(own.height, added.height)));
    }
    // A visible layer without tiles still uses up a number, a hidden one does not: visible,
    // hidden, empty, visible gives tags 0 and 2 and a layerCount of 3.
    ++index;
  }
  layerCount = index;
  return true;
}

std::string TMXTiledMap::describe() const
{
  return "<TMXTiledMap | Tag = " + std::to_string(tag) + ", Layers = " + std::to_string(countChildren());
}

} // namespace engine
