// Hex-side terrains drawn along sides: random variations of the non-joining kind, and streams joined
// along sides through the vertex codes where their edges meet.
#include "game/art/TerrainEdges.h"
#include "game/art/MapPlacement.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Mod.h"
#include "tests/game/art/TerrainArtRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace terraintest
{
namespace
{

// The name parts of the stream's frame lists; each list has one frame for each of six directions.
const char* const kStreamLists[] = {"-c2-", "-c3-", "-e1-", "-e2-", "-t2-"};

class TerrainEdges : public TerrainArtRig
{
protected:
  // Loads the full set of 30 frames, such as "core-ingame-4444/edgestream-t2-1.png".
  void loadStreamFrames()
  {
    std::vector<std::string> names;
    for (const char* list : kStreamLists)
    {
      for (int k = 0; k < 6; ++k)
      {
        names.push_back(std::string("core-ingame-4444/edgestream") + list + std::to_string(k) + ".png");
      }
    }
    loadFrames("edgestream", names);
  }
  // "list direction" of every stream piece, e.g. "-t2-1".
  std::multiset<std::string> streamPieces(const staticmodel::World& world)
  {
    // The drawer is made here, after the test has loaded its frames, and is new for each call, so
    // nothing carries over from another map.
    staticview::EdgeStreamDrawer drawer(*mod->hexSideTerrains().spec(kRiver), *mod, *frames);
    std::vector<engine::Sprite*> list;
    const staticview::LayerScale scale = staticview::LayerScale::of(*mod);
    // Vertices are drawn hex by hex, then the edges once for the whole map. Both passes use the
    // same drawer and fill the same list.
    for (int32_t i = 0; i < world.hexCount(); ++i)
    {
      drawer.drawVertices(*world.hexAt(i), world.gridGeometry(), world.elevationModel(), list, scale);
    }
    drawer.drawEdges(world, list, scale);
    std::multiset<std::string> pieces;
    for (engine::Sprite* sprite : list)
    {
      for (const char* name : kStreamLists)
      {
        for (int k = 0; k < 6; ++k)
        {
          // Sprites carry no name, so each is recognised by comparing its frame with the cached
          // one.
          if (sprite->readFrame() ==
              frame(std::string("core-ingame-4444/edgestream") + name + std::to_string(k) + ".png"))
          {
            pieces.insert(std::string(name) + std::to_string(k));
          }
        }
      }
    }
    // A sprite showing some other frame would add no piece and leave the list longer than the set.
    EXPECT_EQ(pieces.size(), list.size());
    return pieces;
  }
  // The centre hex 4 of a 3 x 3 map with the river on the given sides, and each border's other side
  // on the neighbour.
  const staticmodel::World& riverMap(const std::vector<std::pair<int32_t, int32_t>>& borders)
  {
    // The world does not exist yet, so a grid of the same size answers the neighbour questions.
    const gamerules::HexGrid grid(3, 3);
    std::vector<RigHex> hexes(9);
    for (const auto& [neighbour, side] : borders)
    {
      // A negative first number means hex 4 itself, otherwise it is a direction from hex 4. So
      // {-1, 1} is side 1 of hex 4, and {0, 2} is side 2 of its neighbour in direction 0.
      const int32_t hex = neighbour < 0 ? 4 : grid.neighbourIndex(4, neighbour);
      hexes[static_cast<std::size_t>(hex)].sides.emplace_back(side, kRiver);
      const int32_t across = grid.neighbourIndex(hex, side);
      if (across >= 0)
      {
        // Opposite sides are three apart: side 1 faces side 4, and side 5 faces side 2. A side on
        // the map's rim has no neighbour to flag.
        hexes[static_cast<std::size_t>(across)].sides.emplace_back((side + 3) % 6, kRiver);
      }
    }
    return makeMap(3, 3, hexes);
  }
};

TEST_F(TerrainEdges, ALoneStreamEdgeGetsTwoEndsAndOneEdgePiece)
{
  writeArtInfo();
  loadStreamFrames();
  const std::multiset<std::string> pieces = streamPieces(riverMap({{-1, 1}}));
  // Both hexes flag this border, yet it is drawn once. The two ends point opposite ways, 1 and 4.
  EXPECT_EQ(pieces, (std::multiset<std::string>{"-t2-1", "-t2-4", "-e2-1"}));
}

TEST_F(TerrainEdges, AJunctionOfThreeEdgesIsDrawnOnce)
{
  writeArtInfo();
  loadStreamFrames();
  // Hex 4's sides 0 and 1 and the border between its neighbours 0 and 1 meet at hex 4's corner 1.
  const std::multiset<std::string> pieces = streamPieces(riverMap({{-1, 0}, {-1, 1}, {0, 2}}));
  EXPECT_EQ(pieces.count("-c3-1"), 1u);
  // Pieces are counted by kind, whatever their direction. Three edges have six ends; three of them
  // meet in the junction, which leaves three free.
  std::size_t junctions = 0;
  std::size_t ends = 0;
  std::size_t edges = 0;
  for (const std::string& piece : pieces)
  {
    junctions += piece.rfind("-c3-", 0) == 0 ? 1 : 0;
    ends += piece.rfind("-t2-", 0) == 0 ? 1 : 0;
    // The prefix "-e" takes in both edge lists, "-e1-" and "-e2-".
    edges += piece.rfind("-e", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(junctions, 1u);
  EXPECT_EQ(ends, 3u);
  EXPECT_EQ(edges, 3u);
}

TEST_F(TerrainEdges, AShortFrameListLeavesTheMissingDirectionsBare)
{
  writeArtInfo();
  // Only directions 0 and 1 of each list.
  std::vector<std::string> names;
  for (const char* list : kStreamLists)
  {
    for (int k = 0; k < 2; ++k)
    {
      names.push_back(std::string("core-ingame-4444/edgestream") + list + std::to_string(k) + ".png");
    }
  }
  loadFrames("edgestream", names);
  testsupport::LogLines log;
  // The same lone edge as above would also need "-t2-4", which is not loaded, so that end is left
  // out.
  EXPECT_EQ(streamPieces(riverMap({{-1, 1}})), (std::multiset<std::string>{"-t2-1", "-e2-1"}));
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(TerrainEdges, NonJoiningSidesPickAVariationFromTheCountForEveryLetter)
{
  writeArtInfo();
  std::vector<std::string> names;
  for (const char* letter : {"a", "b", "c"})
  {
    for (int v = 0; v < 4; ++v)
    {
      // Three letters with four variations each, twelve frames so far.
      names.push_back(std::string("core-ingame-4444/farmwall-") + letter + "-" + std::to_string(v) + ".png");
    }
  }
  // Only the count of "-a-" frames matters; a fifth "-b-" frame is never drawn.
  names.push_back("core-ingame-4444/farmwall-b-4.png");
  loadFrames("farmwall", names, engine::Extent2F(21, 10));
  // The variations are counted when the drawer is made, so the frames must be loaded first.
  staticview::EdgeNonJoiningDrawer drawer(*mod->hexSideTerrains().spec(kFarmWall), *mod, *frames);
  ASSERT_EQ(drawer.variationCount(), 4);

  const staticmodel::World& world = makeMap(3, 3);
  // A fixed seed keeps the picks the same from run to run.
  staticview::ArtRandom random(5);
  std::map<engine::SpriteFrame*, std::string> known;
  for (const std::string& name : names)
  {
    known[frame(name)] = name;
  }
  std::set<std::string> seen;
  for (int draw = 0; draw < 60; ++draw)
  {
    // Sides 0, 1 and 2 take the letters a, b and c, with 20 draws each.
    const int32_t side = draw % 3;
    std::vector<engine::Sprite*> overlay;
    drawer.drawSide(world.gridGeometry(), side, 4, overlay, *sideLayer, *frames, world.elevationModel(), 40,
                    30, random);
    ASSERT_EQ(overlay.size(), 1u);
    const std::string& name = known[overlay[0]->readFrame()];
    // The first 27 characters are the name up to and including its letter.
    EXPECT_EQ(name.substr(0, 27), std::string("core-ingame-4444/farmwall-") + "abc"[side]) << name;
    // The last five characters hold the variation, such as "3.png".
    seen.insert(name.substr(name.size() - 5));
    // The side's midpoint, x nudged for the odd width.
    const engine::Vector2F m = world.gridGeometry().hexEdgeMidpoint(side, 4);
    EXPECT_FLOAT_EQ(overlay[0]->readPositionX(), std::rint(40 * m.x) + 0.5f);
    // The row scale of 30 is negated, so a side further up the map gets a lower depth. The cast
    // drops the fraction.
    EXPECT_EQ(overlay[0]->readLocalDepth(), static_cast<int32_t>(m.y * -30));
  }
  // All four variations turn up within the 60 draws, and "4.png" never does, though the b frames
  // have one.
  EXPECT_EQ(seen, (std::set<std::string>{"0.png", "1.png", "2.png", "3.png"}));
}

TEST_F(TerrainEdges, NonJoiningTerrainWithoutVariationsWarnsAndDrawsNothing)
{
  writeArtInfo();
  // Listening starts before the drawer is made, because the warning comes from its constructor.
  testsupport::LogLines log;
  staticview::EdgeNonJoiningDrawer drawer(*mod->hexSideTerrains().spec(kHedge), *mod, *frames);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"No variations for EdgeNonJoining terrain hedge"});
  const staticmodel::World& world = makeMap(3, 3);
  staticview::ArtRandom random;
  std::vector<engine::Sprite*> overlay;
  // With a count of zero, drawing must simply add nothing.
  drawer.drawSide(world.gridGeometry(), 0, 4, overlay, *sideLayer, *frames, world.elevationModel(), 40, 30,
                  random);
  EXPECT_TRUE(overlay.empty());
}

TEST_F(TerrainEdges, GreenVariationsComeFirstAndAMissingLetterStaysSilentlyBare)
{
  writeArtInfo();
  // Both folders hold one frame, so the count of 1 does not tell which was chosen; the frame
  // checked at the end does.
  loadFrames("green", {"core-ingame-4444-green/hedge-a-0.png"});
  loadFrames("plain", {"core-ingame-4444/hedge-a-0.png"});
  staticview::EdgeNonJoiningDrawer drawer(*mod->hexSideTerrains().spec(kHedge), *mod, *frames);
  ASSERT_EQ(drawer.variationCount(), 1);
  const staticmodel::World& world = makeMap(3, 3);
  staticview::ArtRandom random;
  std::vector<engine::Sprite*> overlay;
  testsupport::LogLines log;
  // The sprites of all three sides gather in one list. Only side 0, letter a, has a frame, so one
  // sprite is expected.
  for (int32_t side = 0; side < 3; ++side)
  {
    drawer.drawSide(world.gridGeometry(), side, 4, overlay, *sideLayer, *frames, world.elevationModel(), 40,
                    30, random);
  }
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0]->readFrame(), frame("core-ingame-4444-green/hedge-a-0.png"));
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
} // namespace terraintest
