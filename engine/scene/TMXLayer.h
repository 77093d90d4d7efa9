// One tile layer of a TMX map: a sprite batch that keeps every non-empty cell of the layer as one quad
// of its tileset's texture, placed by the map orientation, flipped by the gid's flip bits and drawn in
// one command. Cells whose gids belong to other tilesets of the map are quads of one extra batch per
// such tileset, drawn with the layer in the order of the tilesets' first gids.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/Vector2F.h"
#include "engine/scene/SpriteBatchNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXLayer : public SpriteBatchNode
{
public:
  TMXLayer() = default;
  ~TMXLayer() override;
  TMXLayer(const TMXLayer&) = delete;
  TMXLayer& operator=(const TMXLayer&) = delete;

  // Null (with a log line) when the layer cannot be prepared; otherwise owed to the release pool.
  // On success the layer has taken the layer description's tiles.
  static TMXLayer* make(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  bool prepare(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
  // Turns every non-empty cell into a quad of the atlas; runs once, after the layer is made.
  void prepareTiles();
  void applyLayerProperties();
  // Appends the quad of the gid at the cell; null when the gid is empty or not of this tileset.
  Sprite* appendTileForGid(std::uint32_t gid, const Vector2F& cell);
  void placeTileSprite(Sprite* sprite, const Vector2F& cell, std::uint32_t gid);
  Vector2F cellPosition(const Vector2F& cell) const;
  Vector2F hexCellPosition(const Vector2F& cell) const;
  Vector2F layerOffset(const Vector2F& offsetInTiles) const;

  std::string describe() const override;
  // Tiles are quads of the atlas, not child nodes: a layer takes no children.
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& childName) override;
  // A tile sprite of this layer gives up its cell (gid 0) and its quad.
  void detachChild(Node* child, bool cleanup) override;
  // Draws the extra tilesets' batches around the layer's own quads.
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;

  const std::string& readLayerName() const { return layerName; }
  std::uint8_t readLayerOpacity() const { return opacity; }
  std::int32_t readVertexZValue() const { return vertexZValue; }
  bool usesAutomaticVertexZ() const { return useAutomaticVertexZ; }
  Sprite* readReusedTile() const { return reusedTile; }
  const std::vector<std::int32_t>& readAtlasIndexArray() const { return atlasIndexArray; }
  float readContentScale() const { return contentScale; }
  const Extent2F& readLayerSize() const { return layerSize; }
  const Extent2F& readMapTileSize() const { return mapTileSize; }
  // Row by row from the top, layer width x height gids (null before preparation).
  const std::uint32_t* readTiles() const { return tiles.get(); }
  TMXTilesetInfo* readTileset() const { return tileset; }
  std::int32_t readLayerOrientation() const { return layerOrientation; }
  std::int32_t readStaggerAxis() const { return staggerAxis; }
  std::int32_t readStaggerIndex() const { return staggerIndex; }
  std::int32_t readHexSideLength() const { return hexSideLength; }
  const ValueStringMap& readProperties() const { return properties; }
  // The batches of the tiles of tilesets other than the layer's own, by first gid.
  std::vector<SpriteBatchNode*> readExtraBatches() const;

private:
  // The tiles of one further tileset of the map that this layer uses.
  struct ExtraTileset
  {
    TMXTilesetInfo* tileset = nullptr;
    SpriteBatchNode* batch = nullptr;
    Sprite* reusedTile = nullptr;
  };

  // The map's tileset that serves the gid: the one with the highest first gid not above its number.
  TMXTilesetInfo* tilesetOfGid(std::uint32_t gid) const;
  bool prepareExtraTilesets(TMXTilesetInfo* own, const std::uint32_t* cellGids, std::int64_t cells);
  Sprite* appendExtraTile(ExtraTileset& extra, std::uint32_t gid, const Vector2F& cell);
  void useAlphaTest(SpriteBatchNode* batch, float alpha);
  void dropExtraTilesets();
  std::int64_t cellCount() const;
  // The cell (x + y x width) of an atlasIndexArray entry, which in layers of staggered hexagon
  // columns is the drawing order rather than the cell.
  std::int64_t cellOfAtlasEntry(std::int32_t entry) const;

  std::string layerName;
  std::uint8_t opacity = 255;
  std::int32_t vertexZValue = 0;
  bool useAutomaticVertexZ = false;
  Sprite* reusedTile = nullptr;
  std::vector<std::int32_t> atlasIndexArray;
  float contentScale = 1.0f;
  Extent2F layerSize;
  Extent2F mapTileSize;
  std::unique_ptr<std::uint32_t[]> tiles;
  TMXTilesetInfo* tileset = nullptr;
  // Every tileset of the map (references held), to tell which one serves a gid.
  std::vector<TMXTilesetInfo*> mapTilesets;
  std::vector<ExtraTileset> extraTilesets;
  // The tileset whose tile is being placed: its tile offset shifts hexagonal cells.
  const TMXTilesetInfo* placingTileset = nullptr;
  std::int32_t layerOrientation = 0;
  std::int32_t staggerAxis = 1;  // y
  std::int32_t staggerIndex = 1; // even
  std::int32_t hexSideLength = 0;
  ValueStringMap properties;
};

} // namespace engine
