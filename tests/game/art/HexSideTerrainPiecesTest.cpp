// Border pieces of the joining hex-side terrains: which of the 48 pieces a border takes from the
// borders meeting its ends, the one-step fallback, where a piece lands; and the directed terrains'
// corner pieces, their two frame folders and the corner patterns of a hex.
#include "game/art/HexSideTerrainPieces.h"
#include "engine/runtime/memory/Ref.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Mod.h"
#include "tests/game/art/TerrainArtRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace terraintest
{
namespace
{

// Slots are padded to two digits: slot 9 gives core-ingame-4444/fence-09.png.
std::string fencePiece(int32_t slot)
{
  char text[64];
  std::snprintf(text, sizeof text, "core-ingame-4444/fence-%02d.png", slot);
  return text;
}

class BorderPieces : public TerrainArtRig
{
protected:
  // Fence pieces for every slot but the missing ones.
  void loadFencePieces(const std::set<int32_t>& missing = {},
                       engine::Extent2F size = engine::Extent2F(24, 24))
  {
    // Leaving slots out of the sheet is how a test makes the lookup of a piece miss; with nothing
    // left out, all of 0 to 47 are there.
    std::vector<std::string> names;
    for (int32_t slot = 0; slot < 48; ++slot)
    {
      if (missing.count(slot) == 0)
      {
        names.push_back(fencePiece(slot));
      }
    }
    loadFrames("fence", names, size);
  }
  // Both accessors dereference the lookup directly, so the rig's mod must define the fence and the
  // wall terrain.
  const staticmodel::HexSideTerrainSpec& fence() { return *mod->hexSideTerrains().spec(kFence); }
  const staticmodel::HexSideTerrainSpec& wall() { return *mod->hexSideTerrains().spec(kWall); }

  // Receives the sprites of a placement. Tests that place more than once clear it in between, so
  // that its size speaks for the last call.
  std::vector<engine::Sprite*> placed;
};

// The hex itself (-1) or its neighbour in a direction, and one of that hex's sides.
struct Border
{
  int32_t neighbour;
  int32_t side;
};

// A 3 x 3 map whose centre hex 4 has the fence on the given borders.
struct IndexCase
{
  int32_t side;
  std::vector<Border> fences;
  // Expected piece: 16 times the side, plus 1, 2, 4 and 8 for the joining borders. Side 1 with all
  // four joined gives 16 + 15 = 31.
  int32_t index;
};

// Builds the nine hexes with borders of one terrain type. hexes() returns a reference into the
// object, so when it is called on a temporary the list must be used up within the same statement,
// as the makeMap calls do.
class CentreHexMap
{
public:
  explicit CentreHexMap(int32_t type) : type_(type), hexes_(9) {}
  CentreHexMap& with(const std::vector<Border>& borders)
  {
    const gamerules::HexGrid grid(3, 3);
    for (const Border& border : borders)
    {
      // The centre of a 3 x 3 grid has a neighbour in all six directions, so the index stays
      // within the nine hexes.
      const int32_t hex = border.neighbour < 0 ? 4 : grid.neighbourIndex(4, border.neighbour);
      // The border is recorded on the named hex alone, with that hex's own side number; nothing is
      // mirrored to the hex across it.
      hexes_[static_cast<std::size_t>(hex)].sides.emplace_back(border.side, type_);
    }
    return *this;
  }
  const std::vector<RigHex>& hexes() const { return hexes_; }

private:
  int32_t type_;
  std::vector<RigHex> hexes_;
};

TEST_F(BorderPieces, TheBordersMeetingBothEndsChooseThePiece)
{
  writeArtInfo();
  loadFencePieces();
  // The first five cases add one joining border at a time to side 0, which isolates the parts 1,
  // 2, 4 and 8. Side 2 does the same from its base of 32, so 33 is 32 + 1 and 40 is 32 + 8.
  const IndexCase cases[] = {
      {0, {{-1, 0}}, 0},
      {0, {{-1, 0}, {5, 1}}, 1},
      {0, {{-1, 0}, {5, 2}}, 2},
      {0, {{-1, 0}, {0, 2}}, 4},
      {0, {{-1, 0}, {-1, 1}}, 8},
      {1, {{-1, 1}}, 16},
      {1, {{-1, 1}, {0, 2}, {-1, 0}, {2, 0}, {-1, 2}}, 31},
      {2, {{-1, 2}, {-1, 1}}, 33},
      {2, {{-1, 2}, {2, 0}}, 34},
      {2, {{-1, 2}, {3, 1}}, 36},
      {2, {{-1, 2}, {-1, 3}}, 40},
  };
  for (const IndexCase& c : cases)
  {
    const staticmodel::World& world = makeMap(3, 3, CentreHexMap(kFence).with(c.fences).hexes());
    art::HexSideTerrainPieces pieces(fence(), *mod, *frames);
    EXPECT_EQ(pieces.pieceIndex(4, c.side, world), c.index)
        << "side " << c.side << ", case index " << c.index;
  }
  const staticmodel::World& world = makeMap(3, 3);
  // Hex 9 is one past the last hex, 8. The answer is 0 and not 16, the value of a lone border on
  // side 1, so the index is rejected before the side counts.
  EXPECT_EQ(art::HexSideTerrainPieces(fence(), *mod, *frames).pieceIndex(9, 1, world), 0);
}

TEST_F(BorderPieces, AMissingPieceFallsBackOnceAndNoFurther)
{
  writeArtInfo();
  // A lone fence on side 1 takes slot 16; without it, slot 17. Slot 9's fallback is 8, whose own
  // fallback 10 is never tried.
  loadFencePieces({16, 9, 8});
  std::vector<RigHex> lone(9);
  lone[4].sides = {{1, kFence}};
  const staticmodel::World& loneMap = makeMap(3, 3, lone);
  art::HexSideTerrainPieces pieces(fence(), *mod, *frames);
  // Three missing pieces out of 48 do not switch the terrain off; the empty result further down
  // therefore comes from the failed fallback.
  ASSERT_TRUE(pieces.enabled());
  pieces.placeBorderSprite(loneMap.gridGeometry(), 1, 4, placed, *sideLayer, *frames, loneMap, 10, 10);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->readFrame(), frame(fencePiece(17)));

  const staticmodel::World& joinedMap =
      makeMap(3, 3, CentreHexMap(kFence).with({{-1, 0}, {-1, 1}, {5, 1}}).hexes());
  // Side 0 has base 0, the hex's own side 1 adds 8 and side 1 of neighbour 5 adds 1, which makes
  // 9, a slot left out above.
  ASSERT_EQ(pieces.pieceIndex(4, 0, joinedMap), 9);
  // Drops the sprite of the lone fence, which would hide that nothing was placed this time.
  placed.clear();
  pieces.placeBorderSprite(joinedMap.gridGeometry(), 0, 4, placed, *sideLayer, *frames, joinedMap, 10, 10);
  EXPECT_TRUE(placed.empty());
}

TEST_F(BorderPieces, TwoPiecesAreTooFewToDrawAnyBorder)
{
  writeArtInfo();
  // These are the very slot a lone fence on side 1 takes and its fallback. The piece could be
  // found, so the empty result comes from the number of pieces loaded.
  loadFrames("fence", {fencePiece(16), fencePiece(17)});
  std::vector<RigHex> lone(9);
  lone[4].sides = {{1, kFence}};
  const staticmodel::World& world = makeMap(3, 3, lone);
  art::HexSideTerrainPieces pieces(fence(), *mod, *frames);
  EXPECT_FALSE(pieces.enabled());
  pieces.placeBorderSprite(world.gridGeometry(), 1, 4, placed, *sideLayer, *frames, world, 10, 10);
  EXPECT_TRUE(placed.empty());
  // Checks the layer as well as the list, so a sprite attached but not reported would be noticed.
  EXPECT_EQ(sideLayer->countChildren(), 0);
}

TEST_F(BorderPieces, APieceSitsOnTheRaisedMidpointWithOddSidesOnPixelCentres)
{
  writeArtInfo();
  // One odd and one even side: the width 33 must bring the half-pixel shift in x, the height 20
  // must bring none in y.
  loadFencePieces({}, engine::Extent2F(33, 20));
  std::vector<RigHex> hexes(9);
  for (RigHex& hex : hexes)
  {
    // All hexes are raised alike, so the ground under the border's midpoint lies above zero
    // whichever hexes the height model blends there.
    hex.elevation = 2;
  }
  hexes[4].sides = {{1, kFence}};
  const staticmodel::World& world = makeMap(3, 3, hexes);
  art::HexSideTerrainPieces pieces(fence(), *mod, *frames);
  // The two scales differ, so a mix-up of the axes would show in the position.
  const float sx = 40.0f;
  const float sy = 30.0f;
  pieces.placeBorderSprite(world.gridGeometry(), 1, 4, placed, *sideLayer, *frames, world, sx, sy);
  ASSERT_EQ(placed.size(), 1u);
  const engine::Vector2F m = world.gridGeometry().hexEdgeMidpoint(1, 4);
  const float g = world.elevationModel().heightAt(m.x, m.y);
  ASSERT_GT(g, 0.0f);
  // A scaled midpoint of 49.2 rounds to 49 and becomes 49.5; a sprite 33 wide centred there spans
  // 33 to 66, whole pixels on both edges.
  EXPECT_FLOAT_EQ(placed[0]->readPositionX(), std::rint(sx * m.x) + 0.5f);
  EXPECT_FLOAT_EQ(placed[0]->readPositionY(), std::rint(sy * (m.y + g * mod->hexSideAngleSine())));
  // The height is taken off y in full here, without the sine used for the position, and the cast
  // cuts toward zero. With y 2, height 0.5 and scale 30 the depth is 1.5 * -30 = -45.
  EXPECT_EQ(placed[0]->readLocalDepth(), static_cast<int32_t>((m.y - g) * -sy));
  EXPECT_EQ(placed[0]->readParent(), sideLayer);
}

// Patterns are padded to three digits: 6 gives defensivewall006.png in the folder.
std::string wallPiece(const std::string& folder, int32_t pattern)
{
  char text[64];
  std::snprintf(text, sizeof text, "%s/defensivewall%03d.png", folder.c_str(), pattern);
  return text;
}

TEST_F(BorderPieces, DirectedPiecesComeFromEitherFolderGreenFirst)
{
  writeArtInfo();
  std::vector<std::string> plain;
  for (int32_t pattern : art::DirectedHexSideTerrainPieces::kPatterns)
  {
    plain.push_back(wallPiece("core-ingame-4444", pattern));
  }
  loadFrames("wall", plain);
  // Pattern 88 now exists in both folders, which is what puts the preference to the test.
  loadFrames("wall-green", {wallPiece("core-ingame-4444-green", 88)});
  // Must exist before the pieces are made, because the constructor looks up the frames and logs
  // what it misses.
  testsupport::LogLines log;
  art::DirectedHexSideTerrainPieces pieces(wall(), *mod, *frames);
  EXPECT_TRUE(log.warnings().empty());
  for (int32_t pattern : art::DirectedHexSideTerrainPieces::kPatterns)
  {
    const std::string folder = pattern == 88 ? "core-ingame-4444-green" : "core-ingame-4444";
    EXPECT_EQ(pieces.piece(pattern), frame(wallPiece(folder, pattern))) << pattern;
  }
  // A number without a loaded piece answers null rather than a neighbouring piece.
  EXPECT_EQ(pieces.piece(3), nullptr);
}

TEST_F(BorderPieces, ADirectedTerrainWithoutArtWarnsPerPatternAndDrawsNothing)
{
  writeArtInfo();
  testsupport::LogLines log;
  art::DirectedHexSideTerrainPieces pieces(wall(), *mod, *frames);
  ASSERT_EQ(log.warnings().size(), 24u);
  EXPECT_EQ(log.warnings().front(), "Missing EdgeJoiningDirected frame defensivewall001.png");
  std::vector<RigHex> hexes(9);
  // Sides 0 and 5 meet at the top corner and 2 and 3 at the bottom one, so with art loaded this
  // hex would have something to draw.
  hexes[4].sides = {{0, kWall}, {5, kWall}, {2, kWall}, {3, kWall}};
  const staticmodel::World& world = makeMap(3, 3, hexes);
  pieces.placeCornerSprites(world.gridGeometry(), 4, placed, *sideLayer, world, *frames, 10, 10);
  EXPECT_TRUE(placed.empty());
}

// The terrain builder keeps its pieces from one map to the next, past the free pass between battles
// that drops every frame nothing but the cache holds: the pieces hold their frames, which stay in the
// cache and still draw.
TEST_F(BorderPieces, PiecesHoldTheirFramesThroughAPassThatDropsUnsharedFrames)
{
  writeArtInfo();
  loadFencePieces();
  std::vector<std::string> walls;
  for (int32_t pattern : art::DirectedHexSideTerrainPieces::kPatterns)
  {
    walls.push_back(wallPiece("core-ingame-4444", pattern));
  }
  loadFrames("wall", walls);
  const art::HexSideTerrainPieces borders(fence(), *mod, *frames);
  const art::DirectedHexSideTerrainPieces corners(wall(), *mod, *frames);
  // Plain pointers without a reference: the test itself must not be what keeps the frames alive
  // through the pass. They serve later to tell the same objects from reloaded ones.
  engine::SpriteFrame* piece16 = frame(fencePiece(16));
  engine::SpriteFrame* corner6 = frame(wallPiece("core-ingame-4444", 6));
  ASSERT_NE(piece16, nullptr);
  ASSERT_NE(corner6, nullptr);

  // As at the end of a displayed frame: the frames' own deferred releases are paid first.
  engine::DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  cache().dropUnsharedFrames();
  EXPECT_EQ(frame(fencePiece(16)), piece16);
  EXPECT_EQ(frame(wallPiece("core-ingame-4444", 6)), corner6);
  std::vector<RigHex> lone(9);
  lone[4].sides = {{1, kFence}};
  const staticmodel::World& world = makeMap(3, 3, lone);
  borders.placeBorderSprite(world.gridGeometry(), 1, 4, placed, *sideLayer, *frames, world, 10, 10);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->readFrame(), piece16);
  EXPECT_EQ(placed[0]->readTexture(), piece16->readTexture());
  // Asked of the pieces themselves, so it shows that the held pointer, and not just the cache
  // entry, is still the same.
  EXPECT_EQ(corners.piece(6), corner6);
}

TEST_F(BorderPieces, CornerPatternsTellWhichBordersMeetThere)
{
  writeArtInfo();
  std::vector<std::string> names;
  for (int32_t pattern : art::DirectedHexSideTerrainPieces::kPatterns)
  {
    names.push_back(wallPiece("core-ingame-4444", pattern));
  }
  loadFrames("wall", names, engine::Extent2F(33, 20));
  art::DirectedHexSideTerrainPieces pieces(wall(), *mod, *frames);

  std::vector<RigHex> top(9);
  top[4].sides = {{0, kWall}, {5, kWall}};
  const staticmodel::World& topMap = makeMap(3, 3, top);
  // The hex's own sides 0 and 5 add 24 to the 64 that the top corner already has without them, as
  // the second map shows.
  EXPECT_EQ(pieces.topPattern(4, topMap), 88);
  EXPECT_EQ(pieces.bottomPattern(4, topMap), 0);
  pieces.placeCornerSprites(topMap.gridGeometry(), 4, placed, *sideLayer, topMap, *frames, 40, 30);
  // A single sprite: the bottom pattern 0 draws nothing.
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->readFrame(), frame(wallPiece("core-ingame-4444", 88)));
  const engine::Vector2F corner = topMap.gridGeometry().hexCorner(4, 0);
  EXPECT_FLOAT_EQ(placed[0]->readPositionX(), std::rint(40 * corner.x) + 0.5f);
  // The hexes keep their default elevation here, so the expected y has no height term.
  EXPECT_FLOAT_EQ(placed[0]->readPositionY(), std::rint(30 * corner.y));

  std::vector<RigHex> bottom(9);
  bottom[4].sides = {{2, kWall}, {3, kWall}};
  const staticmodel::World& bottomMap = makeMap(3, 3, bottom);
  // 64 on its own is not drawn: the one sprite placed below is the bottom piece, 33.
  EXPECT_EQ(pieces.topPattern(4, bottomMap), 64);
  EXPECT_EQ(pieces.bottomPattern(4, bottomMap), 33);
  placed.clear();
  pieces.placeCornerSprites(bottomMap.gridGeometry(), 4, placed, *sideLayer, bottomMap, *frames, 40, 30);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->readFrame(), frame(wallPiece("core-ingame-4444", 33)));

  // The neighbours' borders count too.
  const staticmodel::World& aroundMap =
      makeMap(3, 3, CentreHexMap(kWall).with({{5, 1}, {5, 2}, {0, 4}, {2, 5}, {3, 0}}).hexes());
  // The hex has no border of its own here. The neighbours' borders alone give 99 at the top and 18
  // at the bottom, whereas its own sides 2 and 3 gave 33: which hex carries a border changes the
  // pattern.
  EXPECT_EQ(pieces.topPattern(4, aroundMap), 64 + 1 + 2 + 32);
  EXPECT_EQ(pieces.bottomPattern(4, aroundMap), 2 + 16);

  // An empty map places nothing.
  const staticmodel::World& bare = makeMap(3, 3);
  placed.clear();
  pieces.placeCornerSprites(bare.gridGeometry(), 4, placed, *sideLayer, bare, *frames, 40, 30);
  EXPECT_TRUE(placed.empty());
}

} // namespace
} // namespace terraintest
