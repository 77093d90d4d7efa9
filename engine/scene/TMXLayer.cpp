/*
 * Turns one layer of a tile map into batched quads. prepare checks the layer's gids against the
 * tilesets and images that serve them, takes over the tile array and copies the map's geometry;
 * prepareTiles then walks the cells and adds a quad for each tile. Tiles of the layer's own
 * tileset go into this batch, those of other tilesets into one extra batch per tileset, and
 * drawing interleaves the batches by first gid. atlasIndexArray runs parallel to this batch's own
 * quads, so that detachChild can find the cell a quad came from.
 */
#include "engine/scene/TMXLayer.h"

#include "engine/render/RenderCommands.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXXMLParser.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace engine
{

namespace tmxlayerdetail
{

// A layer side from the description: a whole, non-negative number of cells.
bool isCellCount(float value)
{
  // A side of 2.5 fails because its floor is 2. NaN and infinity fail the first test, and the
  // upper bound lets later code cast the side to an integer.
  return std::isfinite(value) && value >= 0.0f && value == std::floor(value) &&
         value <= static_cast<float>(TMXMapInfo::kMaxLayerCells);
}

} // namespace tmxlayerdetail

TMXLayer::~TMXLayer()
{
  if (reusedTile != nullptr)
  {
    // The template points at this batch's atlas; it must not outlive it still attached.
    reusedTile->assignBatchNode(nullptr);
    reusedTile->dropReference();
    reusedTile = nullptr;
  }
  if (tileset != nullptr)
  {
    tileset->dropReference();
    tileset = nullptr;
  }
  dropExtraTilesets();
}

// Shared by the destructor and by prepare, which starts its lists afresh. An extra tileset is held
// twice, once by its entry and once by mapTilesets, so both loops drop a reference.
void TMXLayer::dropExtraTilesets()
{
  for (ExtraTileset& extra : extraTilesets)
  {
    if (extra.reusedTile != nullptr)
    {
      // The template lets go of the batch before the batch's own reference is dropped below.
      extra.reusedTile->assignBatchNode(nullptr);
      extra.reusedTile->dropReference();
    }
    if (extra.batch != nullptr)
      extra.batch->dropReference();
    extra.tileset->dropReference();
  }
  extraTilesets.clear();
  for (TMXTilesetInfo* each : mapTilesets)
    each->dropReference();
  mapTilesets.clear();
}

TMXLayer* TMXLayer::make(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
  auto* layer = new (std::nothrow) TMXLayer();
  if (layer == nullptr)
  {
    return nullptr;
  }
  if (!layer->prepare(tilesetInfo, layerInfo, mapInfo))
  {
    layer->dropReference();
    return nullptr;
  }
  layer->deferRelease();
  return layer;
}

// Everything that can fail comes before the tile array is moved out of layerInfo, so a refused
// layer leaves the description its tiles. After success the description has none, and a second
// layer of non-zero size made from it would be refused.
bool TMXLayer::prepare(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
  if (tilesetInfo == nullptr || layerInfo == nullptr || mapInfo == nullptr)
  {
    return false;
  }
  const Extent2F size = layerInfo->layerSize;
  // The sides are checked one by one first, so that the casts and the 64-bit product after them
  // are well defined.
  if (!tmxlayerdetail::isCellCount(size.width) || !tmxlayerdetail::isCellCount(size.height) ||
      static_cast<std::int64_t>(size.width) * static_cast<std::int64_t>(size.height) >
          TMXMapInfo::kMaxLayerCells ||
      (size.width * size.height > 0.0f && layerInfo->tiles == nullptr))
  {
    printLog("TMXLayer: layer '%s' has no tiles for its size %g x %g", layerInfo->name.c_str(),
             static_cast<double>(size.width), static_cast<double>(size.height));
    return false;
  }
  Director* const director = Director::singleton();
  // Without a Director there is no cache and so no texture, and the method returns below. Past
  // that point director can be used without a test.
  TextureCache* const cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* const texture = cache != nullptr ? cache->textureForFile(tilesetInfo->sourceImage) : nullptr;
  if (texture == nullptr)
  {
    printLog("TMXLayer: layer '%s' cannot load its tileset image '%s'", layerInfo->name.c_str(),
             tilesetInfo->sourceImage.c_str());
    return false;
  }

  // The map's tilesets by first gid, so that each gid finds the one that serves it.
  dropExtraTilesets();
  // The layer's own tileset is left out here and added once after the loop, so it is present even
  // if the map does not list it.
  for (TMXTilesetInfo* each : mapInfo->tilesets)
  {
    if (each != nullptr && each != tilesetInfo)
    {
      each->addReference();
      mapTilesets.push_back(each);
    }
  }
  tilesetInfo->addReference();
  mapTilesets.push_back(tilesetInfo);
  // The order is what tilesetOfGid searches by. The sort is stable and the layer's own tileset was
  // added last, so among equal first gids it stays last and is the one the search picks.
  std::stable_sort(mapTilesets.begin(), mapTilesets.end(),
                   [](const TMXTilesetInfo* a, const TMXTilesetInfo* b)
                   { return a->firstGid < b->firstGid; });

  // The description is outside data: every tile this layer will draw must be one of the tileset
  // that serves its gid and lie inside that tileset's image.
  const auto cells = static_cast<std::int64_t>(size.width) * static_cast<std::int64_t>(size.height);
  // Each tileset's image size is known once its texture is loaded: the same size the layer gives
  // the tileset when it builds its tiles.
  std::unordered_set<const TMXTilesetInfo*> loaded;
  for (std::int64_t cell = 0; cell < cells; ++cell)
  {
    const std::uint32_t gid = layerInfo->tiles[static_cast<std::size_t>(cell)];
    TMXTilesetInfo* const owner = gid != 0 ? tilesetOfGid(gid) : nullptr;
    // Empty cells, and gids below every first gid, have no owner. They are accepted here and draw
    // nothing later.
    if (owner == nullptr)
    {
      continue;
    }
    if (loaded.find(owner) == loaded.end())
    {
      Texture2D* const image = owner == tilesetInfo ? texture : cache->textureForFile(owner->sourceImage);
      if (image == nullptr)
      {
        printLog("TMXLayer: layer '%s' cannot load its tileset image '%s'", layerInfo->name.c_str(),
                 owner->sourceImage.c_str());
        return false;
      }
      // The bounds test below compares with this size, so it has to be set before the owner's
      // first tile is tested.
      owner->imageSize = image->sizeInPixels();
      loaded.insert(owner);
    }
    // The flip flags share the gid's bits with the tile number and must be masked off before
    // numbers are compared.
    const std::uint32_t number = gid & kTMXFlippedMask;
    const Box2F rect = owner->rectForGid(gid);
    const Extent2F& imageSize = owner->imageSize;
    // A tile count of 0 leaves only the image bounds to decide. With first gid 101 and count 50,
    // gid 150 gives 49 and passes, while 151 gives 50 and is refused. The subtraction cannot wrap,
    // because an owner's first gid is never above the number.
    const bool counted = owner->tileCount == 0 || number - owner->firstGid < owner->tileCount;
    if (!counted || rect.origin.x < 0.0f || rect.origin.y < 0.0f ||
        rect.origin.x + rect.size.width > imageSize.width ||
        rect.origin.y + rect.size.height > imageSize.height)
    {
      printLog("TMXLayer: layer '%s' uses gid %u, which is not a tile of the %g x %g image '%s'",
               layerInfo->name.c_str(), number, static_cast<double>(imageSize.width),
               static_cast<double>(imageSize.height), owner->sourceImage.c_str());
      return false;
    }
  }

  // Needs the sorted mapTilesets, and reads the tiles while layerInfo still owns them.
  if (!prepareExtraTilesets(tilesetInfo, layerInfo->tiles.get(), cells))
  {
    return false;
  }

  // Room for about a third of the cells to start with: a 10 x 10 layer asks for 36 quads. The
  // added 1 keeps the request above zero for an empty layer.
  const auto capacity = static_cast<std::int64_t>(size.width * size.height * 0.35f + 1.0f);
  if (!prepareWithTexture(texture, capacity))
  {
    return false;
  }
  layerName = layerInfo->name;
  layerSize = size;
  tiles = std::move(layerInfo->tiles);
  opacity = layerInfo->opacity;
  properties = layerInfo->properties;
  contentScale = director->readContentScale();
  // Written as a negation so that NaN is replaced as well as zero and negative scales.
  if (!(contentScale > 0.0f))
  {
    contentScale = 1.0f;
  }
  // The new reference is taken before the old one is dropped, so preparing again with the same
  // tileset cannot free it in between.
  tilesetInfo->addReference();
  if (tileset != nullptr)
  {
    tileset->dropReference();
  }
  tileset = tilesetInfo;
  mapTileSize = mapInfo->tileSize;
  layerOrientation = mapInfo->orientation;
  staggerAxis = mapInfo->staggerAxis;
  staggerIndex = mapInfo->staggerIndex;
  hexSideLength = mapInfo->hexSideLength;

  // layerOffset reads the tile size, orientation and stagger fields, so they must be assigned
  // first. Its result is in pixels and is divided by the content scale.
  const Vector2F offset = layerOffset(layerInfo->offset);
  assignPosition(Vector2F(offset.x / contentScale, offset.y / contentScale));
  atlasIndexArray.clear();
  atlasIndexArray.reserve(static_cast<std::size_t>(cells));

  const float tw = mapTileSize.width;
  const float th = mapTileSize.height;
  const auto hs = static_cast<float>(hexSideLength);
  Extent2F content(size.width * tw, size.height * th);
  if (layerOrientation == TMXMapInfo::Hexagonal)
  {
    const auto width = static_cast<std::int64_t>(size.width);
    const auto height = static_cast<std::int64_t>(size.height);
    if (staggerAxis == TMXMapInfo::StaggerAxisY)
    {
      // The extra half column makes room for the shifted rows. The height counts rows in
      // overlapping pairs: 5 rows with tile height 28 and side length 14 take 42 x 2 + 28 = 112.
      content = Extent2F((size.width + 0.5f) * tw,
                         (th + hs) * static_cast<float>(height / 2) + th * static_cast<float>(height % 2));
    }
    else
    {
      content = Extent2F((tw + hs) * static_cast<float>(width / 2) + tw * static_cast<float>(width % 2),
                         (size.height + 0.5f) * th);
    }
  }
  assignContentExtent(Extent2F(content.width / contentScale, content.height / contentScale));
  // Defaults that applyLayerProperties may replace when the tiles are built.
  useAutomaticVertexZ = false;
  vertexZValue = 0;
  return true;
}

std::int64_t TMXLayer::cellCount() const
{
  return static_cast<std::int64_t>(layerSize.width) * static_cast<std::int64_t>(layerSize.height);
}

// Turns a value from atlasIndexArray back into an index into tiles. Only hexagonal layers
// staggered along x need work, since for the others appendTileForGid records the cell index
// itself.
std::int64_t TMXLayer::cellOfAtlasEntry(std::int32_t entry) const
{
  const auto width = static_cast<std::int64_t>(layerSize.width);
  if (layerOrientation != TMXMapInfo::Hexagonal || staggerAxis != TMXMapInfo::StaggerAxisX || width <= 0 ||
      entry < 0)
  {
    return entry;
  }
  // Staggered columns record their drawing order, one parity of columns first: undo it.
  const std::int64_t row = entry / width;
  const std::int64_t place = entry % width;
  std::int64_t column = 0;
  // In a layer 5 wide the odd index draws columns 0, 2, 4, 1, 3. Entry 8 is row 1, place 3, which
  // is column 1 and so cell 6. The even index draws 1, 3, 0, 2, 4.
  if (staggerIndex == TMXMapInfo::StaggerIndexOdd)
  {
    const std::int64_t evenColumns = (width + 1) / 2;
    column = place < evenColumns ? 2 * place : 2 * (place - evenColumns) + 1;
  }
  else
  {
    const std::int64_t oddColumns = width / 2;
    column = place < oddColumns ? 2 * place + 1 : 2 * (place - oddColumns);
  }
  return row * width + column;
}

// Finds the last tileset whose first gid is not above the number: with first gids 1, 101 and 201,
// gid 150 belongs to 101. Returns null below the lowest first gid. The list must be sorted, as
// prepare leaves it.
TMXTilesetInfo* TMXLayer::tilesetOfGid(std::uint32_t gid) const
{
  const std::uint32_t number = gid & kTMXFlippedMask;
  const auto after = std::upper_bound(mapTilesets.begin(), mapTilesets.end(), number,
                                      [](std::uint32_t value, const TMXTilesetInfo* each)
                                      { return value < each->firstGid; });
  return after == mapTilesets.begin() ? nullptr : *(after - 1);
}

// Counts the tiles each foreign tileset has in this layer and makes a batch only for tilesets in
// use. On failure the entries already added stay until dropExtraTilesets runs, which the
// destructor does.
bool TMXLayer::prepareExtraTilesets(TMXTilesetInfo* own, const std::uint32_t* cellGids, std::int64_t cells)
{
  std::unordered_map<TMXTilesetInfo*, std::int64_t> counts;
  for (std::int64_t cell = 0; cell < cells; ++cell)
  {
    const std::uint32_t gid = cellGids[static_cast<std::size_t>(cell)];
    TMXTilesetInfo* const owner = gid != 0 ? tilesetOfGid(gid) : nullptr;
    if (owner != nullptr && owner != own)
    {
      ++counts[owner];
    }
  }
  Director* const director = Director::singleton();
  TextureCache* const cache = director != nullptr ? director->readTextureCache() : nullptr;
  // In first-gid order, which is the order they are drawn in.
  for (TMXTilesetInfo* each : mapTilesets)
  {
    const auto count = counts.find(each);
    if (count == counts.end())
    {
      continue;
    }
    Texture2D* const image = cache != nullptr ? cache->textureForFile(each->sourceImage) : nullptr;
    SpriteBatchNode* const batch =
        image != nullptr ? SpriteBatchNode::makeWithTexture(image, count->second + 1) : nullptr;
    if (batch == nullptr)
    {
      printLog("TMXLayer: no batch for the tiles of tileset '%s'", each->name.c_str());
      return false;
    }
    // The layer owns the batch and the tileset through these two references; dropExtraTilesets
    // gives them back.
    batch->addReference();
    each->addReference();
    extraTilesets.push_back(ExtraTileset{each, batch, nullptr});
  }
  return true;
}

// The pointers carry no reference and are good only while the layer keeps its extra batches.
std::vector<SpriteBatchNode*> TMXLayer::readExtraBatches() const
{
  std::vector<SpriteBatchNode*> batches;
  for (const ExtraTileset& extra : extraTilesets)
  {
    batches.push_back(extra.batch);
  }
  return batches;
}

// Meant to run once after a successful prepare: tiles are appended behind whatever the batches
// already hold, so a second run would add them all again.
void TMXLayer::prepareTiles()
{
  Texture2D* const texture = readTexture();
  if (texture == nullptr || tileset == nullptr || tiles == nullptr)
  {
    return;
  }
  tileset->imageSize = texture->sizeInPixels();
  texture->useNearestFiltering();
  for (ExtraTileset& extra : extraTilesets)
  {
    if (Texture2D* const image = extra.batch->readTexture())
    {
      extra.tileset->imageSize = image->sizeInPixels();
      image->useNearestFiltering();
    }
  }
  // Has to come before the first tile, because placeTileSprite reads the depth settings it makes.
  applyLayerProperties();

  const auto width = static_cast<std::int64_t>(layerSize.width);
  const auto height = static_cast<std::int64_t>(layerSize.height);
  const bool staggeredColumns =
      layerOrientation == TMXMapInfo::Hexagonal && staggerAxis == TMXMapInfo::StaggerAxisX;
  const float half = layerSize.width / 2.0f;
  for (std::int64_t y = 0; y < height; ++y)
  {
    for (std::int64_t x = 0; x < width; ++x)
    {
      std::int64_t column = x;
      if (staggeredColumns)
      {
        // One parity of columns first, so that the overlapping hexagons draw in a stable order.
        if (staggerIndex == TMXMapInfo::StaggerIndexEven)
        {
          // For width 5, half is 2.5 and cut to 2, so x from 0 to 4 visits columns 1, 3, 0, 2, 4.
          column =
              x < static_cast<std::int64_t>(half) ? 2 * x + 1 : (x - static_cast<std::int64_t>(half)) * 2;
        }
        else
        {
          // For width 5 the first three x values give columns 0, 2, 4 and the last two give 1 and
          // 3.
          column = static_cast<float>(x) >= half ? (x - static_cast<std::int64_t>(std::ceil(half))) * 2 + 1
                                                 : 2 * x;
        }
      }
      // The index is the plain row-by-row one, since only the visiting order changes and not the
      // layout of tiles.
      const std::int64_t index = y * width + column;
      if (column < 0 || column >= width || index >= cellCount())
      {
        continue;
      }
      const std::uint32_t gid = tiles[static_cast<std::size_t>(index)];
      if (gid != 0)
      {
        appendTileForGid(gid, Vector2F(static_cast<float>(column), static_cast<float>(y)));
      }
    }
  }
}

// A number in the property gives every tile one fixed depth. The word automatic derives the depth
// from the cell instead and turns on alpha testing for this batch and the extra ones. Without the
// property the depth stays 0.
void TMXLayer::applyLayerProperties()
{
  const auto vertexZ = properties.find("engine_vertexz");
  if (vertexZ == properties.end())
  {
    return;
  }
  if (vertexZ->second.stringValue() != "automatic")
  {
    vertexZValue = vertexZ->second.intValue();
    return;
  }
  useAutomaticVertexZ = true;
  const auto alphaFunc = properties.find("engine_alpha_func");
  const float alpha = alphaFunc != properties.end() ? alphaFunc->second.floatValue() : 0.0f;
  useAlphaTest(this, alpha);
  for (ExtraTileset& extra : extraTilesets)
  {
    useAlphaTest(extra.batch, alpha);
  }
}

void TMXLayer::useAlphaTest(SpriteBatchNode* batch, float alpha)
{
  backend::ProgramState* const state = batch->readProgramState();
  if (state == nullptr || state->readProgram() == nullptr)
  {
    return;
  }
  // Depth-tested tiles must not let their transparent texels hide what lies behind them.
  const std::string vertexSource = state->readProgram()->readVertexSource();
  batch->assignShaderSources(vertexSource.c_str(), backend::shaders::alphaTestFragment);
  // The state is read again because new shader sources were assigned since the first read; the
  // uniform must be looked up in the state now in use.
  if (backend::ProgramState* const alphaState = batch->readProgramState())
  {
    const backend::UniformPlace place = alphaState->locateUniform("u_alpha_value");
    if (place.isLocated())
    {
      alphaState->storeUniformValue(place, &alpha, sizeof alpha);
    }
  }
}

// Adds one quad at the end of the batch that serves the gid. The sprite returned is a template
// shared by all tiles of that tileset, so the next call overwrites it. Null means that no tile was
// recorded.
Sprite* TMXLayer::appendTileForGid(std::uint32_t gid, const Vector2F& cell)
{
  if (gid == 0 || tileset == nullptr)
  {
    return nullptr;
  }
  // A gid of another tileset of the map is that tileset's tile, never one of this tileset's image.
  TMXTilesetInfo* const owner = tilesetOfGid(gid);
  if (owner != tileset)
  {
    for (ExtraTileset& extra : extraTilesets)
    {
      if (extra.tileset == owner)
      {
        return appendExtraTile(extra, gid, cell);
      }
    }
    return nullptr;
  }
  // The tileset measures in texture pixels, while sprites take content-scaled units.
  Box2F rect = tileset->rectForGid(gid);
  rect = Box2F(rect.origin.x / contentScale, rect.origin.y / contentScale, rect.size.width / contentScale,
               rect.size.height / contentScale);

  // The drawing order of the cell, counted row by row: cell (3, 2) in a layer 10 wide gives 23.
  float z = cell.x + cell.y * layerSize.width;
  if (layerOrientation == TMXMapInfo::Hexagonal && staggerAxis == TMXMapInfo::StaggerAxisX)
  {
    float extra = 0.0f;
    const bool oddColumn = static_cast<std::int64_t>(cell.x) % 2 == 1;
    if (oddColumn && staggerIndex == TMXMapInfo::StaggerIndexOdd)
    {
      extra = std::ceil(layerSize.width / 2.0f);
    }
    else if (!oddColumn && staggerIndex == TMXMapInfo::StaggerIndexEven)
    {
      extra = std::floor(layerSize.width / 2.0f);
    }
    // Matches the column order of prepareTiles. In a layer 5 wide with the odd index, cell (1, 1)
    // gives 0.5 + 5 + 3 = 8.5, stored as 8, which cellOfAtlasEntry reads back as column 1 of row
    // 1.
    z = cell.x / 2.0f + cell.y * layerSize.width + extra;
  }

  if (reusedTile != nullptr)
  {
    reusedTile->assignBatchNode(nullptr);
    reusedTile->assignTextureRectFull(rect, false, rect.size);
    reusedTile->assignBatchNode(this);
  }
  else
  {
    reusedTile = Sprite::makeFromTextureRect(readTexture(), rect, false);
    if (reusedTile == nullptr)
    {
      return nullptr;
    }
    reusedTile->assignBatchNode(this);
    // Keeps the template for later tiles; the destructor drops this reference.
    reusedTile->addReference();
  }
  placeTileSprite(reusedTile, cell, gid);
  // One entry exists for each quad added so far, so the size is the place just behind the last
  // quad.
  const auto index = static_cast<std::int64_t>(atlasIndexArray.size());
  // Remembered so that the count afterwards shows whether the insertion really added a quad.
  const std::uint64_t before = readTextureAtlas() != nullptr ? readTextureAtlas()->quadCount() : 0;
  insertSpriteQuad(reusedTile, index);
  // Only a quad that reached the atlas gets its cell recorded: the two arrays stay in step.
  if (readTextureAtlas() == nullptr || readTextureAtlas()->quadCount() != before + 1)
  {
    return nullptr;
  }
  atlasIndexArray.insert(atlasIndexArray.begin() + index, static_cast<std::int32_t>(z));
  return reusedTile;
}

// Does for a foreign tileset what appendTileForGid does for the layer's own, with that tileset's
// template and batch. No cell is recorded, because atlasIndexArray describes only the quads of
// this batch.
Sprite* TMXLayer::appendExtraTile(ExtraTileset& extra, std::uint32_t gid, const Vector2F& cell)
{
  Box2F rect = extra.tileset->rectForGid(gid);
  rect = Box2F(rect.origin.x / contentScale, rect.origin.y / contentScale, rect.size.width / contentScale,
               rect.size.height / contentScale);
  if (extra.reusedTile != nullptr)
  {
    extra.reusedTile->assignBatchNode(nullptr);
    extra.reusedTile->assignTextureRectFull(rect, false, rect.size);
    extra.reusedTile->assignBatchNode(extra.batch);
  }
  else
  {
    extra.reusedTile = Sprite::makeFromTextureRect(extra.batch->readTexture(), rect, false);
    if (extra.reusedTile == nullptr)
    {
      return nullptr;
    }
    extra.reusedTile->assignBatchNode(extra.batch);
    extra.reusedTile->addReference();
  }
  // Set only around the placement, so that hexCellPosition uses this tileset's tile offset. It
  // must be null again before a tile of the layer's own tileset is placed.
  placingTileset = extra.tileset;
  placeTileSprite(extra.reusedTile, cell, gid);
  placingTileset = nullptr;
  TextureAtlas* const atlas = extra.batch->readTextureAtlas();
  extra.batch->insertSpriteQuad(extra.reusedTile, static_cast<std::int64_t>(atlas->quadCount()));
  return extra.reusedTile;
}

// With the layer's own first gid at 101 and extras at 1 and 201, the order is 1, the layer, 201.
// This relies on extraTilesets being in first-gid order, as prepareExtraTilesets builds it.
void TMXLayer::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  // Tilesets draw in the order of their first gids, the layer's own among them.
  std::size_t next = 0;
  // Both calls advance the same counter, so the second goes on where the first stopped and no
  // batch is drawn twice.
  const auto drawExtrasBelow = [&](std::uint32_t limit)
  {
    for (; next < extraTilesets.size() && extraTilesets[next].tileset->firstGid < limit; ++next)
    {
      SpriteBatchNode* const batch = extraTilesets[next].batch;
      // Passed on at each draw, so a changed depth of the layer reaches the extra batches too.
      batch->assignGlobalDepth(globalDepth);
      batch->emitDrawCommands(renderer, modelView, flags);
    }
  };
  // Without a tileset the limit is 0, which no first gid is below, so all extras draw after the
  // layer.
  drawExtrasBelow(tileset != nullptr ? tileset->firstGid : 0);
  SpriteBatchNode::emitDrawCommands(renderer, modelView, flags);
  drawExtrasBelow(0xFFFFFFFFu);
}

// The template still carries the previous tile's state, so anchor, mirroring and rotation are
// reset before the flags of this gid are applied.
void TMXLayer::placeTileSprite(Sprite* sprite, const Vector2F& cell, std::uint32_t gid)
{
  if (sprite == nullptr)
  {
    return;
  }
  sprite->assignPosition(cellPosition(cell));
  if (useAutomaticVertexZ)
  {
    // Depths are negative and rise towards the viewer's end of the map. With 10 rows, row 0 gets
    // -10 and row 9 gets -1; in a 10 x 10 isometric layer, cell (0, 0) gets -20 and (9, 9) gets
    // -2.
    const float depth = layerOrientation == TMXMapInfo::Isometric
                            ? -(std::trunc(layerSize.width + layerSize.height) - (cell.x + cell.y))
                            : -(layerSize.height - cell.y);
    sprite->assignPositionZ(std::trunc(depth));
  }
  else
  {
    sprite->assignPositionZ(static_cast<float>(vertexZValue));
  }
  sprite->assignAnchor(Vector2F(0.0f, 0.0f));
  sprite->assignOpacity(opacity);
  sprite->assignMirroredX(false);
  sprite->assignMirroredY(false);
  sprite->assignRotation(0.0f);

  const bool horizontal = (gid & kTMXTileHorizontalFlag) != 0;
  const bool vertical = (gid & kTMXTileVerticalFlag) != 0;
  if ((gid & kTMXTileDiagonalFlag) != 0)
  {
    // A diagonal flip is a quarter turn about the tile's centre, mirrored where the flags ask.
    const Extent2F& extent = sprite->readContentExtent();
    sprite->assignAnchor(Vector2F(0.5f, 0.5f));
    const Vector2F corner = sprite->readPosition();
    // The anchor is now the centre, so the position moves from the corner to the centre of the
    // turned tile, whose sides have swapped. A 64 x 32 tile moves by (16, 32).
    sprite->assignPosition(Vector2F(corner.x + extent.height / 2.0f, corner.y + extent.width / 2.0f));
    if (horizontal && !vertical)
    {
      sprite->assignRotation(90.0f);
    }
    else if (vertical && !horizontal)
    {
      sprite->assignRotation(270.0f);
    }
    else if (horizontal && vertical)
    {
      sprite->assignRotation(90.0f);
      sprite->assignMirroredX(true);
    }
    else
    {
      // The diagonal flag alone is a reflection, which a turn cannot give by itself, hence the
      // mirroring as well.
      sprite->assignRotation(270.0f);
      sprite->assignMirroredX(true);
    }
    // The horizontal and vertical flags are already used up in the choice above, so the plain
    // mirroring below must not be applied on top.
    return;
  }
  sprite->assignMirroredX(horizontal);
  sprite->assignMirroredY(vertical);
}

// Map rows count downwards and node positions upwards, so y is taken from the layer's height. In
// an orthogonal layer 10 rows high with 32 x 32 tiles, cell (2, 0) lies at (64, 288) before the
// content scale is divided out. An unknown orientation leaves the default position.
Vector2F TMXLayer::cellPosition(const Vector2F& cell) const
{
  const float x = cell.x;
  const float y = cell.y;
  const float w = layerSize.width;
  const float h = layerSize.height;
  const float tw = mapTileSize.width;
  const float th = mapTileSize.height;
  Vector2F at;
  switch (layerOrientation)
  {
  case TMXMapInfo::Orthogonal:
    at = Vector2F(tw * x, th * (h - y - 1.0f));
    break;
  case TMXMapInfo::Isometric:
    // One step in x moves half a tile right and down, one step in y half a tile left and down. The
    // constants place the lowest cell of the map at height 0.
    at = Vector2F(tw / 2.0f * (w + x - y - 1.0f), th / 2.0f * (2.0f * h - x - y - 2.0f));
    break;
  case TMXMapInfo::Staggered:
    // Odd rows move right by half a tile, and rows lie half a tile height apart so that they
    // interlock.
    at = Vector2F(tw * x + (static_cast<std::int64_t>(y) % 2 == 1 ? tw / 2.0f : 0.0f),
                  th * (h - y - 1.0f) / 2.0f);
    break;
  case TMXMapInfo::Hexagonal:
    at = hexCellPosition(cell);
    break;
  default:
    break;
  }
  return Vector2F(at.x / contentScale, at.y / contentScale);
}

// The result is in pixels; cellPosition divides by the content scale.
Vector2F TMXLayer::hexCellPosition(const Vector2F& cell) const
{
  const float x = cell.x;
  const float y = cell.y;
  const float h = layerSize.height;
  const float tw = mapTileSize.width;
  const float th = mapTileSize.height;
  const auto hs = static_cast<float>(hexSideLength);
  // While an extra tile is placed, its own tileset supplies the offset; otherwise it is the
  // layer's tileset.
  const TMXTilesetInfo* const placed = placingTileset != nullptr ? placingTileset : tileset;
  const Vector2F offset = placed != nullptr ? placed->tileOffset : Vector2F();
  const bool evenIndex = staggerIndex == TMXMapInfo::StaggerIndexEven;
  if (staggerAxis == TMXMapInfo::StaggerAxisY)
  {
    // Neighbouring rows overlap by the slanted part of the hexagon: height 28 and side length 14
    // give a step of 21.
    const float rowStep = th - (th - hs) / 2.0f;
    float shift = 0.0f;
    if (static_cast<std::int64_t>(y) % 2 == 1)
    {
      // The stagger index decides only which way the odd rows move; even rows stay in place.
      shift = evenIndex ? -tw / 2.0f : tw / 2.0f;
    }
    return Vector2F(offset.x + x * tw + shift, (h - y - 1.0f) * rowStep - offset.y);
  }
  if (staggerAxis == TMXMapInfo::StaggerAxisX)
  {
    const float columnStep = tw - (tw - hs) / 2.0f;
    float shift = 0.0f;
    if (static_cast<std::int64_t>(x) % 2 == 1)
    {
      shift = evenIndex ? th / 2.0f : -th / 2.0f;
    }
    return Vector2F(offset.x + x * columnStep, shift + th * (h - y - 1.0f) - offset.y);
  }
  return Vector2F();
}

// Turns an offset counted in tiles into pixels. Its y is negated because the map counts downwards,
// and an unknown orientation gives no offset.
Vector2F TMXLayer::layerOffset(const Vector2F& offsetInTiles) const
{
  const float ox = offsetInTiles.x;
  const float oy = offsetInTiles.y;
  const float tw = mapTileSize.width;
  const float th = mapTileSize.height;
  const auto hs = static_cast<float>(hexSideLength);
  switch (layerOrientation)
  {
  case TMXMapInfo::Orthogonal:
    return Vector2F(ox * tw, -oy * th);
  case TMXMapInfo::Isometric:
    return Vector2F(tw / 2.0f * (ox - oy), th / 2.0f * (-ox - oy));
  case TMXMapInfo::Staggered:
    // The absolute value makes negative odd offsets count as odd: -3 % 2 would be -1 and miss the
    // comparison.
    return Vector2F((static_cast<std::int64_t>(std::fabs(oy)) % 2 == 1 ? tw / 2.0f : 0.0f) + ox * tw,
                    -oy * th / 2.0f);
  case TMXMapInfo::Hexagonal:
    if (staggerAxis == TMXMapInfo::StaggerAxisX)
    {
      return Vector2F(ox * (tw - (tw - hs) / 2.0f),
                      (staggerIndex == TMXMapInfo::StaggerIndexOdd ? std::trunc(th / 2.0f) : 0.0f) - oy * th);
    }
    if (staggerAxis == TMXMapInfo::StaggerAxisY)
    {
      return Vector2F((staggerIndex == TMXMapInfo::StaggerIndexEven ? std::trunc(tw / 2.0f) : 0.0f) + ox * tw,
                      -oy * (th - (tw - hs) / 2.0f));
    }
    return Vector2F();
  default:
    return Vector2F();
  }
}

std::string TMXLayer::describe() const
{
  return "<TMXLayer | tag = " + std::to_string(tag) +
         ", size = " + std::to_string(static_cast<std::int32_t>(mapTileSize.width)) + "," +
         std::to_string(static_cast<std::int32_t>(mapTileSize.height)) + ">";
}

// Ignores the child without a log line, unlike the overload that takes a name.
void TMXLayer::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  static_cast<void>(child);
  static_cast<void>(depth);
  static_cast<void>(childTag);
}

void TMXLayer::attachChildWithName(Node* child, std::int32_t depth, const std::string& childName)
{
  // A batched child would take an atlas place that belongs to a tile.
  static_cast<void>(depth);
  static_cast<void>(childName);
  if (child != nullptr)
  {
    printLog("TMXLayer: %s takes no children; %s was not attached", describe().c_str(),
             child->describe().c_str());
  }
}

// Removing a tile's sprite also empties its cell. This applies only to sprites of this batch whose
// atlas index has a recorded cell; any other non-null child goes straight to the base class.
void TMXLayer::detachChild(Node* child, bool cleanup)
{
  if (child == nullptr)
  {
    return;
  }
  auto* const sprite = dynamic_cast<Sprite*>(child);
  if (sprite != nullptr && sprite->readBatchNode() == this && sprite->readAtlasIndex() >= 0 &&
      static_cast<std::size_t>(sprite->readAtlasIndex()) < atlasIndexArray.size())
  {
    const auto atlasIndex = static_cast<std::size_t>(sprite->readAtlasIndex());
    // Read before the erase below, which moves the later entries down by one.
    const std::int64_t cell = cellOfAtlasEntry(atlasIndexArray[atlasIndex]);
    if (tiles != nullptr && cell >= 0 && cell < cellCount())
    {
      tiles[static_cast<std::size_t>(cell)] = 0;
    }
    atlasIndexArray.erase(atlasIndexArray.begin() + static_cast<std::ptrdiff_t>(atlasIndex));
    // The quad goes with its cell, or every later quad would answer for the wrong cell.
    if (readTextureAtlas() != nullptr && atlasIndex < readTextureAtlas()->quadCount())
    {
      readTextureAtlas()->removeQuad(atlasIndex);
    }
    sprite->assignBatchNode(nullptr);
  }
  SpriteBatchNode::detachChild(child, cleanup);
}

} // namespace engine
