/*
 * Turns a map into sprites on two layers and packs them, with the frame names used per hex, into a
 * WorldRepresentation. A build picks the art substitution set, works out which open hexes join,
 * places each hex's tile, side terrain and overlay row by row, and then adds stream edges, trees
 * and static items, which need the earlier passes done. The working state lives in a Build object
 * passed from step to step, while the side-terrain drawers stay in the builder for later builds.
 * Random choices come from the one generator in Build, so adding, removing or moving a draw
 * changes the choices after it.
 */
#include "game/art/WorldRepresentationBuilder.h"

#include "engine/foundation/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/HexSideTerrainPieces.h"
#include "game/art/TerrainEdges.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/info/ArtInfo.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/MapDrawingOrder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/utils/Paths.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace staticview
{
namespace
{

using z2d::utils::InternedString;

constexpr float kPi = 3.14159265358979323846f;

// An empty name becomes null, which is how the finished representation says that a hex has no such
// frame.
const InternedString* internedOrNull(const std::string& name)
{
  return name.empty() ? nullptr : InternedString::internString(name);
}

// At the map's edge the hex's own elevation stands in for the missing neighbour, so the edge does
// not count as a slope.
int32_t elevationTowards(const staticmodel::Hex& hex, int32_t direction)
{
  const staticmodel::Hex* neighbour = hex.getNeighbour(direction);
  return neighbour != nullptr ? neighbour->getElevation() : hex.getElevation();
}

bool isWoods(int32_t secondary)
{
  return secondary == static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::LightWoods) ||
         secondary == static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::DenseWoods);
}

// The trees placed so far, bucketed by cells as wide as the spacing, so that the spacing test looks at
// the nine cells around a candidate rather than every tree of the map.
class TreeBuckets
{
public:
  // Two points closer than the spacing lie at most one cell apart on each axis, so nine cells are
  // enough. With a spacing of 0.3, x = 0.95 falls in cell 3 and cells 2 to 4 cover 0.6 to 1.5.
  // This holds only if add was called with the same spacing. A tree at exactly the spacing is
  // accepted.
  bool farFromAll(const engine::Vector2F& p, float spacing) const
  {
    const int64_t cx = cellOf(p.x, spacing);
    const int64_t cy = cellOf(p.y, spacing);
    for (int64_t dx = -1; dx <= 1; ++dx)
    {
      for (int64_t dy = -1; dy <= 1; ++dy)
      {
        const auto found = cells_.find(key(cx + dx, cy + dy));
        if (found == cells_.end())
        {
          continue;
        }
        for (const engine::Vector2F& q : found->second)
        {
          const float ddx = p.x - q.x;
          const float ddy = p.y - q.y;
          if (std::sqrt(ddx * ddx + ddy * ddy) < spacing)
          {
            return false;
          }
        }
      }
    }
    return true;
  }
  void add(const engine::Vector2F& p, float spacing)
  {
    cells_[key(cellOf(p.x, spacing), cellOf(p.y, spacing))].push_back(p);
  }

private:
  // Rounds down rather than towards zero: with a spacing of 0.3, -0.1 belongs to cell -1. A plain
  // cast would put it in cell 0 and make that cell twice as wide as the others.
  static int64_t cellOf(float v, float spacing) { return static_cast<int64_t>(std::floor(v / spacing)); }
  // Two cells that happened to share a key would merely share a bucket. The distance test still
  // decides, so the result stays right and only some extra trees are looked at.
  static int64_t key(int64_t x, int64_t y) { return x * 1000003 + y; }

  std::unordered_map<int64_t, std::vector<engine::Vector2F>> cells_;
};

} // namespace

// The working state of one build, dropped when the build returns. It refers to the world and the
// substitution set without owning them, and its sprite lists hold plain pointers that the
// WorldRepresentation takes references on at the end.
struct WorldRepresentationBuilder::Build
{
  Build(const staticmodel::World& w, const art::ArtSubstitutionSet* s, uint32_t seed, const LayerScale& l,
        float hill)
      : world(w), set(s), random(seed), scale(l), hillHeight(hill)
  {
  }

  std::string substitute(const std::string& name) const
  {
    // Without a substitution set names pass through unchanged, so callers need no null test of
    // their own.
    return set != nullptr ? set->substitute(name) : name;
  }

  const staticmodel::World& world;
  const art::ArtSubstitutionSet* set;
  ArtRandom random;
  LayerScale scale;
  float hillHeight;
  // Six entries per hex, at hex index * 6 + direction; non-zero means that the open-ground tile
  // joins on that side. Hex 10, direction 2 is entry 62.
  std::vector<uint8_t> joinTable;

  std::vector<engine::Node*> baseSprites;
  std::vector<engine::Node*> overlaySprites;
  std::vector<AnimatedItem> items;
  WorldRepresentation::NameList baseNames;
  WorldRepresentation::NameList overlayNames;
  WorldRepresentation::NameList itemNames;
  WorldRepresentation::ItemTable lightLayouts;
  WorldRepresentation::ItemTable denseLayouts;
  const InternedString* defaultName = nullptr;
  bool defaultNameSet = false;

  // Sprites held back by placeOverlay64 until the tiles of the whole map are attached. They are
  // listed in overlaySprites as well, unlike those in streamList, which join it only at the end of
  // the build.
  std::vector<engine::Sprite*> overlay64;
  std::vector<engine::Sprite*> streamList;
  // Sprites of the edge drawers before they join the overlay sprites.
  std::vector<engine::Sprite*> edgePieces;
  std::string overlayName;
  TreeBuckets trees;
};

WorldRepresentationBuilder::WorldRepresentationBuilder(const staticmodel::Mod& mod,
                                                       engine::Node& terrainLayer,
                                                       engine::Node& sideTerrainLayer,
                                                       const art::Frames& frames, const art::ArtInfo& artInfo,
                                                       art::FrameAnimationManager& animations, bool hdMode,
                                                       uint32_t seed)
    : mod_(mod), terrainLayer_(terrainLayer), sideTerrainLayer_(sideTerrainLayer), frames_(frames),
      artInfo_(artInfo), animations_(animations), hdMode_(hdMode), seed_(seed)
{
}

WorldRepresentationBuilder::~WorldRepresentationBuilder() = default;

// Prefers the set named after the map's base terrain and falls back to the default one. The result
// can still be null, so users of the set test for that.
const art::ArtSubstitutionSet*
WorldRepresentationBuilder::chooseSubstitutionSet(const staticmodel::World& world) const
{
  if (world.baseTerrain() != nullptr)
  {
    if (const art::ArtSubstitutionSet* named = artInfo_.substitutionSet(world.baseTerrain()->str()))
    {
      return named;
    }
  }
  return artInfo_.defaultSubstitutionSet();
}

// Adds the sheets that a build of this world draws its frames from, using the same substitution
// set as the build. A set named "openbeach" gives
// "core-ingame-5551-openbeach/core-ingame-5551-openbeach.plist"; if that sheet comes in two HD
// parts, the file names end in 0.plist and 1.plist instead. The common 4444 sheet is added in
// either case, because tile lookups fall back to it.
void WorldRepresentationBuilder::collectSpriteSheets(std::set<std::string>& sheets,
                                                     const staticmodel::World& world) const
{
  const art::ArtSubstitutionSet* set = chooseSubstitutionSet(world);
  const std::string setName = set != nullptr && set->name() != nullptr ? set->name()->str() : std::string();
  for (const char* prefix : {"core-ingame-5551-", "core-ingame-4444-"})
  {
    const std::string p = prefix + setName;
    std::vector<std::string> parts;
    if (hdMode_)
    {
      z2d::utils::findSpriteSheetParts(p, parts);
      engine::FileUtils* files = engine::FileUtils::shared();
      if (!parts.empty() && files != nullptr)
      {
        // The probe below expects the file to be absent, so the notice about missing files is
        // turned off around it and then put back to whatever it was before.
        const bool notices = files->readMissingFileNotice();
        files->assignMissingFileNotice(false);
        const std::string single = "hd/" + p + "/" + p + ".plist";
        if (files->isFileExist(single))
        {
          logger_log(LOG_LEVEL_WARNING,
                     "Obsolete non-multipack file exists: '%s'. (Recommendation: delete this file, and any "
                     "corresponding png file, then re-run the art converter.)",
                     single.c_str());
        }
        files->assignMissingFileNotice(notices);
      }
    }
    // Reached without HD mode, and also in HD mode when the sheet has no parts: both use the
    // single sheet.
    if (parts.empty())
    {
      sheets.insert(p + "/" + p + ".plist");
      continue;
    }
    // Only the number of parts matters here; the names are rebuilt with numbers from 0.
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
      sheets.insert(p + "/" + p + std::to_string(i) + ".plist");
    }
  }
  sheets.insert("core-ingame-4444/core-ingame-4444.plist");
}

// Creates the drawers on the first build and keeps them for later ones; a non-empty vector marks
// the work as done. Each terrain type gets at most the one drawer that matches its draw mode.
// placeSideTerrain switches on the same mode and uses that pointer without a null test, so a new
// edge mode needs a case in both places.
void WorldRepresentationBuilder::prepareDrawers()
{
  if (!drawers_.empty())
  {
    return;
  }
  drawers_.resize(staticmodel::kHexSideTerrainTypeCount);
  for (int32_t t = 0; t < static_cast<int32_t>(staticmodel::kHexSideTerrainTypeCount); ++t)
  {
    const staticmodel::HexSideTerrainSpec* definition = mod_.hexSideTerrains().spec(t);
    if (definition == nullptr)
    {
      continue;
    }
    Drawers& entry = drawers_[static_cast<std::size_t>(t)];
    switch (definition->drawMode())
    {
    case staticmodel::HexSideTerrainDrawMode::EdgeNonJoining:
      entry.nonJoining = std::make_unique<EdgeNonJoiningDrawer>(*definition, mod_, frames_);
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeJoiningNonDirected:
      entry.joiningNonDirected = std::make_unique<art::HexSideTerrainPieces>(*definition, mod_, frames_);
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeJoiningDirected:
      entry.joiningDirected = std::make_unique<art::DirectedHexSideTerrainPieces>(*definition, mod_, frames_);
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeStream:
      entry.stream = std::make_unique<EdgeStreamDrawer>(*definition, mod_, frames_);
      break;
    default:
      break;
    }
  }
}

// Decides what counts as open ground for joining and overlays. Off the map counts as open, so
// tiles at the border run on past it. In beach mode the beach takes the part of open ground,
// except under dense woods. beachMode_ has to be set for the current world before this is called.
bool WorldRepresentationBuilder::isOpenGround(const staticmodel::Hex* hex) const
{
  if (hex == nullptr)
  {
    return true;
  }
  if (beachMode_)
  {
    return hex->getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Beach) &&
           hex->getSecondaryTerrainId() !=
               static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::DenseWoods);
  }
  return hex->getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Open);
}

// Builds the name from the terrain and a mask of the neighbours that share it: fields of variant 1
// with mask 63 give "fields-b63.png". In beach mode an Open hex is shown as "fields-a" unless its
// secondary terrain fills the whole hex, and its mask then compares the main terrain, since that
// is what the picture now stands for.
std::string WorldRepresentationBuilder::secondaryTileName(const staticmodel::Hex& hex) const
{
  const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
  std::string name = secondary != nullptr ? secondary->name() : std::string("none");
  int32_t mask = hex.sameSecondaryTerrainMask();
  if (name == "fields")
  {
    name = hex.getSecondaryTerrainVariant() == 1 ? "fields-b" : "fields-a";
  }
  const bool wholeHex =
      secondary != nullptr && secondary->tilesMode() == staticmodel::TerrainTilesMode::WholeHex;
  if (beachMode_ && !wholeHex &&
      hex.getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Open))
  {
    name = "fields-a";
    mask = hex.sameTerrainMask();
  }
  return name + zeroPadded(mask, 2) + ".png";
}

// Open ground takes its mask from the join table, so the borders broken at random show up in the
// tile; other terrain joins each neighbour of its own kind. The table must therefore be complete
// before the first hex is placed.
std::string WorldRepresentationBuilder::baseTileName(const Build& build, const staticmodel::Hex& hex) const
{
  const int32_t openType = static_cast<int32_t>(beachMode_ ? staticmodel::HexTerrainType::Beach
                                                           : staticmodel::HexTerrainType::Open);
  int32_t mask = 0;
  if (hex.getTerrainId() == openType)
  {
    for (int32_t d = 0; d < 6; ++d)
    {
      if (build.joinTable[static_cast<std::size_t>(hex.getIndex() * 6 + d)] != 0)
      {
        mask += staticmodel::Hex::directionBit(d);
      }
    }
  }
  else
  {
    mask = hex.sameTerrainMask();
  }
  int32_t tileType = hex.getTerrainId();
  // In beach mode the beach uses the tile name of Open; the picture differs through the
  // substitution set, not through the name made here.
  if (beachMode_ && tileType == static_cast<int32_t>(staticmodel::HexTerrainType::Beach))
  {
    tileType = static_cast<int32_t>(staticmodel::HexTerrainType::Open);
  }
  const staticmodel::HexTerrainSpec* spec = mod_.hexTerrains().spec(tileType);
  return (spec != nullptr ? spec->tileName() : std::string()) + zeroPadded(mask, 2) + ".png";
}

// Runs the passes in an order they depend on: beach mode before the join table, the table before
// the tiles, the vertices of all hexes before the stream edges. The result takes over the sprite
// and name lists by move, while the tree layouts are copied.
std::unique_ptr<WorldRepresentation>
WorldRepresentationBuilder::buildWorldRepresentation(const staticmodel::World& world)
{
  Build build(world, chooseSubstitutionSet(world), seed_, LayerScale::of(mod_), mod_.hillHeight());
  prepareDrawers();
  // The drawers outlive a build, so codes recorded for the previous map have to go before this one
  // records its own.
  for (Drawers& entry : drawers_)
  {
    if (entry.stream != nullptr)
    {
      entry.stream->clearVertexCodes();
    }
  }
  beachMode_ =
      build.set != nullptr && build.set->name() != nullptr && build.set->name()->str() == "openbeach";

  // Open ground joins its neighbours, except for a quarter of the borders, broken at random on both sides
  // so that open fields do not look like one tiled carpet.
  const int32_t count = world.hexCount();
  build.joinTable.assign(static_cast<std::size_t>(count) * 6, 0);
  for (int32_t i = 0; i < count; ++i)
  {
    for (int32_t d = 0; d < 6; ++d)
    {
      // Depends on the neighbour alone, so it is filled for hexes of any terrain; baseTileName
      // reads it just for those with open ground's terrain type.
      build.joinTable[static_cast<std::size_t>(i * 6 + d)] =
          isOpenGround(world.hexAt(i)->getNeighbour(d)) ? 1 : 0;
    }
  }
  for (int32_t i = 0; i < count; ++i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    if (!isOpenGround(hex))
    {
      continue;
    }
    for (int32_t d = 0; d < 6; ++d)
    {
      // A side that is already broken takes no draw. Otherwise the draw breaks it when its two
      // lowest bits are both 0, one value in four. A side between two open hexes that survives the
      // draw from one of them is drawn for again from the other.
      if (build.joinTable[static_cast<std::size_t>(i * 6 + d)] == 0 || (build.random.next() & 3) != 0)
      {
        continue;
      }
      build.joinTable[static_cast<std::size_t>(i * 6 + d)] = 0;
      if (const staticmodel::Hex* neighbour = hex->getNeighbour(d))
      {
        // The neighbour sees the same side from the opposite direction: 4 becomes (4 + 3) % 6 = 1.
        // Clearing just one of the two entries would leave one tile joined to a neighbour that
        // ends at the border.
        build.joinTable[static_cast<std::size_t>(neighbour->getIndex() * 6 + (d + 3) % 6)] = 0;
      }
    }
  }

  // These four lists are indexed by hex, so they get their full size now and null stays where a
  // hex has nothing to show.
  build.baseSprites.assign(static_cast<std::size_t>(count), nullptr);
  build.baseNames.assign(static_cast<std::size_t>(count), nullptr);
  build.overlayNames.assign(static_cast<std::size_t>(count), nullptr);
  build.itemNames.assign(static_cast<std::size_t>(count), nullptr);
  for (int32_t row = 0; row < world.rowCount(); ++row)
  {
    for (int32_t column = 0; column < world.columnCount(); ++column)
    {
      placeHex(build, *world.hexAt(column + row * world.columnCount()));
    }
  }

  // A separate pass, because a stream edge depends on the codes at its vertices and those are
  // complete only after each hex has been through placeHex.
  for (Drawers& entry : drawers_)
  {
    if (entry.stream != nullptr)
    {
      entry.stream->drawEdges(world, build.streamList, build.scale);
    }
  }
  // Attached after the tiles of the whole map although the depth is the same 0, so no tile placed
  // later comes after them among the layer's children.
  for (engine::Sprite* sprite : build.overlay64)
  {
    terrainLayer_.attachChildAtDepth(sprite, 0);
  }
  for (engine::Sprite* sprite : build.streamList)
  {
    terrainLayer_.attachChildAtDepth(sprite, 0);
    // Streams are recorded here for later removal. The overlay64 sprites above were recorded when
    // they were made, and adding them here would list them twice.
    build.overlaySprites.push_back(sprite);
  }

  placeTrees(build);
  placeStaticItems(build);

  terrainLayer_.assignGlobalDepth(-10.0f);
  terrainLayer_.assignPositionZ(-10.0f);

  // Base sprites may contain nulls, for blocked hexes and missing frames; the representation skips
  // those when it takes and drops references.
  return std::make_unique<WorldRepresentation>(std::move(build.baseSprites), std::move(build.overlaySprites),
                                               std::move(build.items), std::move(build.baseNames),
                                               std::move(build.overlayNames), std::move(build.itemNames),
                                               build.lightLayouts, build.denseLayouts, build.defaultName);
}

namespace
{

// The height a hex's tile is drawn at: its ground, one level down where it slopes to a lower neighbour.
float tileHeightOf(const staticmodel::Hex& hex, float hillHeight)
{
  // With a hill height of 10, a hex at elevation 2 is drawn at 20, or at 10 if it has a lower
  // neighbour. Side pieces have to allow for this level, as placeOverlay64 does.
  const float h = hillHeight * static_cast<float>(hex.getElevation());
  return hex.hasLowerNeighbour() ? h - hillHeight : h;
}

// A raised tile's side, as the shade of the tile's own ground.
const engine::ByteRGB kRaisedTileSide(150, 150, 150);

} // namespace

void WorldRepresentationBuilder::placeRaisedTileSides(Build& build, const staticmodel::Hex& hex, float h,
                                                      engine::SpriteFrame* frame)
{
  // A tile drawn higher than a neighbour's leaves the band between the two heights empty, where the map's
  // dark background would show through. Copies of the tile, shaded as the raised ground's side, fill it
  // from the lowest neighbour's height up; drawn under every tile, they show only in that band.
  float lowest = h;
  // Directions that leave the map are skipped, so a raised hex gets no sides on account of the
  // map's edge.
  for (int32_t d = 0; d < 6; ++d)
  {
    if (const staticmodel::Hex* neighbour = hex.getNeighbour(d))
    {
      lowest = std::min(lowest, tileHeightOf(*neighbour, build.hillHeight));
    }
  }
  // The hill height must be positive for the loop below to end, since each round lowers the level
  // by it.
  if (frame == nullptr || build.hillHeight <= 0.0f || lowest >= h)
  {
    return;
  }
  const engine::Vector2F centre = staticmodel::World::hexCentre(hex.getColumn(), hex.getRow());
  // With a hill height of 10, a tile at 30 and the lowest neighbour at 10, copies go at 20 and 10,
  // and the next level, 0, fails the test against 5. The half step of tolerance keeps the last
  // copy when rounding puts the level slightly under the lowest height, and the max below then
  // lifts it back.
  for (float level = h - build.hillHeight; level > lowest - 0.5f * build.hillHeight;
       level -= build.hillHeight)
  {
    engine::Sprite* side = frames_.spriteFromFrame(frame);
    if (side == nullptr)
    {
      return;
    }
    const engine::Vector2F at = layerPosition(build.scale, centre.x, centre.y, std::max(level, lowest));
    side->assignPositionXY(at.x, at.y);
    side->assignColour(kRaisedTileSide);
    terrainLayer_.attachChildAtDepth(side, kRaisedTileSideDepth);
    // Listed with the overlays so that the copies leave the scene together with the rest of the
    // map.
    build.overlaySprites.push_back(side);
  }
}

// Places the hex's own tile, then its side terrain, then the overlay of its secondary terrain, and
// records the frame names by hex index. A blocked hex gets no tile and keeps null in the base
// lists, but still goes through the later steps.
void WorldRepresentationBuilder::placeHex(Build& build, const staticmodel::Hex& hex)
{
  const int32_t index = hex.getIndex();
  const engine::Vector2F centre = staticmodel::World::hexCentre(hex.getColumn(), hex.getRow());
  const float h = tileHeightOf(hex, build.hillHeight);
  const engine::Vector2F tilePosition = layerPosition(build.scale, centre.x, centre.y, h);

  if (hex.getTerrainId() != static_cast<int32_t>(staticmodel::HexTerrainType::Blocked))
  {
    const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
    const bool wholeHex =
        secondary != nullptr && secondary->tilesMode() == staticmodel::TerrainTilesMode::WholeHex;
    const int32_t notLower = hex.notLowerNeighbourMask();
    std::string name;
    // The mask is 63 when none of the six neighbours is lower. Any slope takes precedence over the
    // ground's own picture: a mask of 62 gives "hills62.png" whatever the terrain.
    if (notLower != 63)
    {
      name = "hills" + zeroPadded(notLower, 2) + ".png";
    }
    else if ((isOpenGround(&hex) && wholeHex) ||
             (beachMode_ && hex.getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Open)))
    {
      name = secondaryTileName(hex);
    }
    else
    {
      name = baseTileName(build, hex);
    }

    engine::Sprite* sprite = nullptr;
    std::string tried;
    // The chain below stops at the first name that yields a sprite: 4444 before 5551, and in each
    // the substituted name before the plain one. Only the last attempt goes through createSprite.
    // tried keeps the latest name, so when all four fail the plain 5551 name is still recorded for
    // the hex while its sprite is null.
    const auto attempt = [&](const std::string& frameName, bool logMissing)
    {
      tried = frameName;
      sprite = logMissing ? frames_.createSprite(frameName) : frames_.findSprite(frameName);
      return sprite != nullptr;
    };
    (void)(attempt(build.substitute("core-ingame-4444/" + name), false) ||
           attempt("core-ingame-4444/" + name, false) ||
           attempt(build.substitute("core-ingame-5551/" + name), false) ||
           attempt("core-ingame-5551/" + name, true));
    if (sprite != nullptr)
    {
      sprite->assignPositionXY(tilePosition.x, tilePosition.y);
      terrainLayer_.attachChildAtDepth(sprite, 0);
      placeRaisedTileSides(build, hex, h, sprite->readFrame());
    }
    build.baseSprites[static_cast<std::size_t>(index)] = sprite;
    build.baseNames[static_cast<std::size_t>(index)] = internedOrNull(tried);
    // The first hex that is not blocked supplies a default, and each Open hex replaces it. The
    // default therefore ends as the name of the last Open hex in row order, or stays that of the
    // first hex if there is no Open one.
    if (!build.defaultNameSet ||
        hex.getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Open))
    {
      build.defaultName = internedOrNull(tried);
      build.defaultNameSet = true;
    }
  }

  // Cleared for each hex, because placeOverlay64 writes to it only when it finds a frame and the
  // previous hex's name would otherwise remain.
  build.overlayName.clear();
  placeSideTerrain(build, hex, tilePosition);

  const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
  if (isOpenGround(&hex) && secondary != nullptr &&
      secondary->tilesMode() == staticmodel::TerrainTilesMode::Overlay)
  {
    const std::string name = secondaryTileName(hex);
    engine::Sprite* sprite = nullptr;
    std::string found;
    for (const std::string& candidate : {build.substitute("core-ingame-4444/" + name),
                                         "core-ingame-4444/" + name, "core-ingame-5551-green/" + name})
    {
      sprite = frames_.findSprite(candidate);
      if (sprite != nullptr)
      {
        found = candidate;
        break;
      }
    }
    if (sprite != nullptr)
    {
      sprite->assignPositionXY(tilePosition.x, tilePosition.y);
      terrainLayer_.attachChildAtDepth(sprite, 0);
      build.overlaySprites.push_back(sprite);
    }
    // Replaces a name left by the side terrain, so the secondary overlay is what gets recorded. If
    // no candidate was found the name is empty and is stored as null.
    build.overlayName = found;
  }
  build.overlayNames[static_cast<std::size_t>(index)] = internedOrNull(build.overlayName);
}

// Goes through the side terrains in the order of their type numbers and hands each to the drawer
// for its mode. Edge drawers put their sprites in edgePieces, which is moved on to overlaySprites
// after each type; streams go to streamList instead and wait for the edge pass.
void WorldRepresentationBuilder::placeSideTerrain(Build& build, const staticmodel::Hex& hex,
                                                  const engine::Vector2F& tilePosition)
{
  const gamerules::HexGrid& grid = build.world.gridGeometry();
  const staticmodel::HeightField& heights = build.world.elevationModel();
  for (int32_t t = 0; t < static_cast<int32_t>(staticmodel::kHexSideTerrainTypeCount); ++t)
  {
    const staticmodel::HexSideTerrainSpec* definition = mod_.hexSideTerrains().spec(t);
    if (definition == nullptr)
    {
      continue;
    }
    const Drawers& entry = drawers_[static_cast<std::size_t>(t)];
    engine::Node& layer = definition->isLowLayer() ? terrainLayer_ : sideTerrainLayer_;
    build.edgePieces.clear();
    switch (definition->drawMode())
    {
    case staticmodel::HexSideTerrainDrawMode::Overlay64:
      if (const int32_t mask = hex.sideTerrainMask(t); mask != 0)
      {
        placeOverlay64(build, hex, *definition, mask, tilePosition);
      }
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeNonJoining:
      // Sides 0 to 2 are enough: side 3, 4 or 5 is side 0, 1 or 2 of the neighbour across it, and
      // going through all six would draw a shared side twice.
      for (int32_t s = 0; s < 3; ++s)
      {
        if (hex.hasSideTerrain(s, t))
        {
          entry.nonJoining->drawSide(grid, s, hex.getIndex(), build.edgePieces, layer, frames_, heights,
                                     build.scale.width, build.scale.height, build.random);
        }
      }
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeJoiningNonDirected:
      for (int32_t s = 0; s < 3; ++s)
      {
        if (hex.hasSideTerrain(s, t))
        {
          entry.joiningNonDirected->placeBorderSprite(grid, s, hex.getIndex(), build.edgePieces, layer,
                                                      frames_, build.world, build.scale.width,
                                                      build.scale.height);
        }
      }
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeJoiningDirected:
      entry.joiningDirected->placeCornerSprites(grid, hex.getIndex(), build.edgePieces, layer, build.world,
                                                frames_, build.scale.width, build.scale.height);
      break;
    case staticmodel::HexSideTerrainDrawMode::EdgeStream:
      entry.stream->drawVertices(hex, grid, heights, build.streamList, build.scale);
      break;
    default:
      break;
    }
    build.overlaySprites.insert(build.overlaySprites.end(), build.edgePieces.begin(), build.edgePieces.end());
  }
}

// Places one picture that shows all the hex's sides with this terrain at once, chosen by the mask.
// A missing picture is passed over and leaves overlayName as it was. If several types have one,
// the name of the last is kept. The sprite is not attached here but queued in overlay64.
void WorldRepresentationBuilder::placeOverlay64(Build& build, const staticmodel::Hex& hex,
                                                const staticmodel::HexSideTerrainSpec& definition,
                                                int32_t mask, const engine::Vector2F& tilePosition)
{
  const std::string name = definition.name() + zeroPadded(mask, 2) + ".png";
  std::string found = build.substitute("core-ingame-4444/" + name);
  engine::Sprite* sprite = frames_.findSprite(found);
  if (sprite == nullptr)
  {
    found = "core-ingame-4444/" + name;
    sprite = frames_.findSprite(found);
  }
  if (sprite == nullptr)
  {
    return;
  }
  build.overlayName = found;

  // One elevation level in layer units.
  const float rise = build.scale.sideSine * build.hillHeight * build.scale.height;
  const float tileWidth = mod_.tileSize().width;
  const float tileHeight = mod_.tileSize().height;
  // Multiplies the vertical scales set below, which replace the sprite's own; a piece that is not
  // stretched keeps the scale it was created with.
  const float f = tileHeight > 100.0f ? 2.0f : 1.0f;
  const int32_t e = hex.getElevation();
  const auto ed = [&hex](int32_t d) { return elevationTowards(hex, d); };
  engine::Vector2F position = tilePosition;
  // Pieces along a slope lean or stretch with the ground under them.
  if (mask == 1 || mask == 8 || mask == 9)
  {
    // Masks 1 and 8 are single sides three directions apart and 9 is both together, likewise 18 =
    // 2 + 16 and 36 = 4 + 32; other masks are not bent. The piece follows the slope only towards
    // the lower of the two compared neighbours, and only if that one is below this hex. Equal
    // neighbours, as on a ridge, leave it straight. Half a rise puts it midway, since tilePosition
    // is already a level down on a slope.
    if (ed(4) < ed(1) && ed(4) < e)
    {
      sprite->assignSkewY(std::tan(rise / tileWidth) * 180.0f / kPi);
      position.y += 0.5f * rise;
    }
    else if (ed(1) < ed(4) && ed(1) < e)
    {
      sprite->assignSkewY(std::tan(-rise / tileWidth) * 180.0f / kPi);
      position.y += 0.5f * rise;
    }
  }
  else if (mask == 2 || mask == 16 || mask == 18)
  {
    if (ed(2) < ed(5) && ed(2) < e)
    {
      // With a rise of 20 and a tile height of 80, a piece sloping this way is stretched to 20 /
      // 80 + 1 = 1.25 and raised by 10. Sloping the other way it is shortened to 1 - 0.8 * 20 / 80
      // = 0.8 and raised by 8. Both are multiplied by f.
      sprite->assignScaleY(f * (rise / tileHeight + 1.0f));
      position.y += 0.5f * rise;
    }
    else if (ed(5) < ed(2) && ed(5) < e)
    {
      sprite->assignScaleY(f * (-0.8f * rise / tileHeight + 1.0f));
      position.y += 0.4f * rise;
    }
  }
  else if (mask == 4 || mask == 32 || mask == 36)
  {
    if (ed(0) < ed(3) && ed(0) < e)
    {
      sprite->assignScaleY(f * (-0.8f * rise / tileHeight + 1.0f));
      position.y += 0.4f * rise;
    }
    else if (ed(3) < ed(0) && ed(3) < e)
    {
      sprite->assignScaleY(f * (rise / tileHeight + 1.0f));
      position.y += 0.5f * rise;
    }
  }
  // An unchanged y means that no slope case applied. The tile was lowered a level for its lower
  // neighbour, so a piece none of whose sides leads to lower ground is lifted back to the hex's
  // real height; one that does lead down stays with the tile.
  if (position.y == tilePosition.y && hex.hasLowerNeighbour())
  {
    bool leadsLower = false;
    for (int32_t d = 0; d < 6; ++d)
    {
      const staticmodel::Hex* neighbour = hex.getNeighbour(d);
      leadsLower = leadsLower || (hex.hasSideTerrain(d, static_cast<int32_t>(definition.type())) &&
                                  neighbour != nullptr && neighbour->getElevation() < e);
    }
    if (!leadsLower)
    {
      position.y += rise;
    }
  }
  sprite->assignPositionXY(position.x, position.y);
  build.overlaySprites.push_back(sprite);
  build.overlay64.push_back(sprite);
}

// Scatters trees over the woods hexes, keeping them apart across hex borders and away from the
// edges of the wood. It also records, for each variant of light and dense woods, the layout of the
// first hex that has it.
void WorldRepresentationBuilder::placeTrees(Build& build)
{
  const staticmodel::World& world = build.world;
  engine::SpriteFrameCache& cache = frames_.frameCache();
  // Each group's frames with their (substituted) names, up to the first missing number.
  struct TreeFrame
  {
    engine::SpriteFrame* frame;
    const InternedString* name;
  };
  const auto group = [&](const std::string& stem)
  {
    std::vector<TreeFrame> frames;
    for (int32_t k = 0;; ++k)
    {
      // Numbering must have no gaps: with 0, 1 and 3 present, only 0 and 1 are used. The
      // substituted name is kept because the recorded layouts refer to frames by name.
      const std::string name = build.substitute(stem + std::to_string(k) + ".png");
      engine::SpriteFrame* frame = cache.resolveFrameNamed(name);
      if (frame == nullptr)
      {
        return frames;
      }
      frames.push_back(TreeFrame{frame, InternedString::internString(name)});
    }
  };
  std::vector<TreeFrame> groupA = group("core-ingame-4444/tree-a");
  const std::vector<TreeFrame> groupB = group("core-ingame-4444/tree-b");
  // Dense woods draw from the first group and light woods from the second, or from the first if
  // the second is empty. Without lettered frames the plain "tree" group fills in. If that is empty
  // too no trees are placed, with one warning if the map has woods at all.
  if (groupA.empty())
  {
    groupA = group("core-ingame-4444/tree");
  }
  if (groupA.empty())
  {
    for (int32_t i = 0; i < world.hexCount(); ++i)
    {
      if (isWoods(world.hexAt(i)->getSecondaryTerrainId()))
      {
        logger_log(LOG_LEVEL_WARNING, "This scenario has trees, but there are no tree frames.");
        break;
      }
    }
    return;
  }

  const gamerules::HexGrid& grid = world.gridGeometry();
  const float layerHeight = build.scale.height;
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const staticmodel::Hex& hex = *world.hexAt(i);
    const int32_t secondary = hex.getSecondaryTerrainId();
    if (!isWoods(secondary))
    {
      continue;
    }
    const bool dense = secondary == static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::DenseWoods);
    const int32_t variant = hex.getSecondaryTerrainVariant();
    // A hex without a secondary terrain spec gets 3 trees.
    const int32_t n =
        hex.getSecondaryTerrain() != nullptr ? hex.getSecondaryTerrain()->treeCount(variant) : 3;
    const std::vector<TreeFrame>& frames = dense || groupB.empty() ? groupA : groupB;
    WorldRepresentation::ItemTable& layouts = dense ? build.denseLayouts : build.lightLayouts;
    const uint32_t key = static_cast<uint32_t>(variant);
    std::unique_ptr<TreeLayout> recording;
    // Set for the first hex of a variant only; later hexes of the same variant get trees of their
    // own but leave the recorded layout as it is.
    if (layouts.find(key) == layouts.end())
    {
      recording = std::make_unique<TreeLayout>();
    }
    const engine::Vector2F c = hex.getPosition();
    const int32_t behindOwnUnits = localDepthOf(c.y + staticmodel::kStaticObjectsBehindUnitsOfTheirHex,
                                                world.elevationModel().heightAt(c.x, c.y), layerHeight);
    const auto sameWoods = [&](int32_t d)
    {
      const staticmodel::Hex* neighbour = hex.getNeighbour(d);
      return neighbour != nullptr && neighbour->getSecondaryTerrainId() == secondary;
    };
    const auto lineDistance = [&](const engine::Vector2F& p, int32_t a, int32_t b)
    { return gamerules::distanceToLine(grid.hexCorner(i, a), grid.hexCorner(i, b), p); };
    const auto acceptable = [&](const engine::Vector2F& p)
    {
      // The spacing counts trees of neighbouring hexes as well, because the buckets span the whole
      // map.
      if (!build.trees.farFromAll(p, kTreeSpacing) || grid.hexIndexAtPosition(p) != i)
      {
        return false;
      }
      const engine::Vector2F v(p.x - c.x, p.y - c.y);
      const int32_t s = gamerules::facingFromVector(v);
      const int32_t k = gamerules::facingNearestVector(v);
      // The point lies towards side s, which runs from corner s to s + 1. If the same woods do not
      // continue there, or the map ends, the margin to that side decides alone. Otherwise the next
      // nearest side is tested: for s = 0 that is side 5, between corners 5 and 0, when k is 0,
      // and side 1, between corners 1 and 2, when it is not. Sides shared with the same woods need
      // no margin, so trees run on across them.
      if (!sameWoods(s))
      {
        return lineDistance(p, s, (s + 1) % 6) >= kTreeEdgeMargin;
      }
      if (k == s)
      {
        return sameWoods((s + 5) % 6) || lineDistance(p, (s + 5) % 6, s) >= kTreeEdgeMargin;
      }
      return sameWoods((s + 1) % 6) || lineDistance(p, (s + 1) % 6, (s + 2) % 6) >= kTreeEdgeMargin;
    };
    for (int32_t tree = 0; tree < n; ++tree)
    {
      engine::Vector2F p;
      bool placed = false;
      for (int32_t attempt = 0; attempt < kTreeCandidates && !placed; ++attempt)
      {
        // A remainder of 0 gives an offset of -0.59 and one of 119 gives 0.60 map units. The
        // resulting square can reach outside the hex, which is why acceptable checks the hex index
        // too.
        const float dx = static_cast<float>(build.random.next() % 120 - 59) * 0.01f;
        const float dy = static_cast<float>(build.random.next() % 120 - 59) * 0.01f;
        p = engine::Vector2F(c.x + dx, c.y + dy);
        placed = acceptable(p);
      }
      if (!placed)
      {
        // Not finding a place does not drop the tree: p still holds the last candidate and is used
        // as it is, so the hex keeps its number of trees.
        logger_log(LOG_LEVEL_WARNING, "Cannot place tree.");
      }
      build.trees.add(p, kTreeSpacing);
      // The remainder is well defined because frames is never empty here: the first group was
      // checked above, and the second is chosen only when it has frames.
      const TreeFrame& chosen = frames[static_cast<std::size_t>(build.random.next()) % frames.size()];
      engine::SpriteFrame* frame = chosen.frame;
      engine::Sprite* sprite = frames_.spriteFromFrame(frame);
      if (sprite == nullptr)
      {
        continue;
      }
      const float h = world.elevationModel().heightAt(p.x, p.y);
      // Trees are drawn by their foot, as units are by theirs, but never in front of the units of their
      // own hex (which stand at its centre): a unit in the woods stands over its trees, while units
      // further up the map still go behind them.
      attachAtDepth(*sprite, nudged(layerPosition(build.scale, p.x, p.y, h), *frame), sideTerrainLayer_,
                    std::min(localDepthOf(p.y, h, layerHeight), behindOwnUnits));
      build.overlaySprites.push_back(sprite);
      // Trees whose sprite could not be made have been skipped by now, so names and offsets stay
      // paired, though the layout may hold fewer than n.
      if (recording != nullptr)
      {
        recording->frames.push_back(chosen.name);
        recording->offsets.emplace_back(p.x - c.x, p.y - c.y);
      }
    }
    if (recording != nullptr)
    {
      // Stored even when it is empty, so a variant with no trees is not recorded again at the next
      // hex.
      layouts.emplace(key, std::move(recording));
    }
  }
}

// Places up to three levels per item: the base on the terrain layer at depth 0, the middle and top
// on the side-terrain layer at the depth of the item's foot. Still levels join overlaySprites, and
// animated ones go to the list that advanceAnimations steps through. A level that cannot be made
// is skipped without affecting the others.
void WorldRepresentationBuilder::placeStaticItems(Build& build)
{
  const staticmodel::World& world = build.world;
  engine::SpriteFrameCache& cache = frames_.frameCache();
  for (int32_t i = 0; i < world.staticItemCount(); ++i)
  {
    const staticmodel::StaticItem& item = world.staticItemAt(i);
    const staticmodel::StaticItemSpec* spec = item.spec();
    if (spec == nullptr)
    {
      continue;
    }
    const engine::Vector3F& at = item.position();
    const float h = world.elevationModel().heightAt(at.x, at.y);
    const engine::Vector2F position = layerPosition(build.scale, at.x, at.y, h);
    // The levels that share the units' layer are drawn by the item's foot, as units are by theirs, but
    // behind the units of the item's own hex: a windmill's sails or a roof never hide the counter of a
    // unit standing there, while units further up the map still go behind the item.
    const float foot = at.z > 1.1920929e-7f ? at.z : h;
    // The foot is the item's own z when that is above zero, otherwise the ground height. A larger
    // y gives a smaller depth: at a layer height of 100, an item one map unit further up is 100
    // lower and so behind. The sprite's position still uses the ground height.
    const int32_t unitsLayerDepth = static_cast<int32_t>(
        (at.y - foot + staticmodel::kStaticObjectsBehindUnitsOfTheirHex) * -build.scale.height);
    struct Level
    {
      const std::string& tile;
      bool animated;
      int32_t delay;
      engine::Node& layer;
    };
    const Level levels[3] = {
        {spec->baseTileQualifiedName(), spec->isBaseAnimated(), spec->baseAnimationDelay(), terrainLayer_},
        {spec->midTileQualifiedName(), spec->isMidAnimated(), spec->midAnimationDelay(), sideTerrainLayer_},
        {spec->topTileQualifiedName(), spec->isTopAnimated(), spec->topAnimationDelay(), sideTerrainLayer_},
    };
    for (int32_t level = 0; level < 3; ++level)
    {
      const Level& l = levels[level];
      // An empty name means that the item does not use this level, so there is nothing to warn
      // about.
      if (l.tile.empty())
      {
        continue;
      }
      if (l.animated)
      {
        // Looked up by the tile name as it stands; the substitution set and the ".png" ending
        // apply only to still tiles.
        const art::FrameAnimation* animation = animations_.frameSet(l.tile);
        if (animation == nullptr)
        {
          logger_log(LOG_LEVEL_WARNING, "Static item '%s: missing L%d animation '%s'", spec->name().c_str(),
                     static_cast<int>(level), l.tile.c_str());
          continue;
        }
        engine::SpriteFrame* first = animation->frameAt(0);
        if (first == nullptr)
        {
          continue;
        }
        engine::Sprite* sprite = engine::Sprite::makeFromFrame(first);
        if (sprite == nullptr)
        {
          continue;
        }
        frames_.applyScale(*sprite);
        attachAtDepth(*sprite, nudged(position, *first), l.layer, level == 0 ? 0 : unitsLayerDepth);
        // Starting at a random point of the animation keeps equal items from moving in step. The
        // delay is divided by 30, so 60 becomes a pause of 2, in the unit of the animation's
        // duration. The sprite is left out of overlaySprites because the representation holds and
        // removes the animated items through their own list.
        build.items.push_back(AnimatedItem{sprite, animation,
                                           animation->getDuration() * build.random.fraction(),
                                           static_cast<float>(l.delay) / 30.0f});
        continue;
      }
      const std::string frameName = build.substitute(l.tile + ".png");
      engine::SpriteFrame* frame = cache.lookupFrameNamed(frameName);
      if (frame == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "Static item '%s: missing L%d tile '%s'", spec->name().c_str(),
                   static_cast<int>(level), frameName.c_str());
        continue;
      }
      engine::Sprite* sprite = frames_.spriteFromFrame(frame);
      if (sprite == nullptr)
      {
        continue;
      }
      attachAtDepth(*sprite, nudged(position, *frame), l.layer, level == 0 ? 0 : unitsLayerDepth);
      build.overlaySprites.push_back(sprite);
      if (spec->secondaryHexTerrainType() != staticmodel::SecondaryHexTerrainType::None)
      {
        // Records the tile that stands for the hex's secondary terrain. A later level or a later
        // item in the same hex overwrites the name, so with both a base and a top tile the top one
        // remains. An item whose point lies in no hex records nothing.
        if (const staticmodel::Hex* hex = world.hexAtPoint(at.x, at.y))
        {
          build.itemNames[static_cast<std::size_t>(hex->getIndex())] =
              InternedString::internString(frameName);
        }
      }
    }
  }
}

} // namespace staticview
