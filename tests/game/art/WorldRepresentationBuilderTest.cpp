// The terrain build of small maps: which tile each hex takes (hills, secondary terrain, joined open
// ground, beach mode) and where it is looked up, the default tile, Overlay64 pieces leaning and
// stretching on slopes, side terrain on blocked hexes, trees spaced and recorded per variant, static items
// level by level, and the sprite sheets a map needs.
#include "game/art/WorldRepresentationBuilder.h"
#include "game/art/WorldRepresentation.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/MapDrawingOrder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "tests/game/art/TerrainArtRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace terraintest
{
namespace
{

using staticview::WorldRepresentation;

constexpr int32_t kOpen = 0;
constexpr int32_t kBeach = 1;
constexpr int32_t kWater = 2;
constexpr int32_t kBlocked = 4;
constexpr int32_t kLightWoods = 1;
constexpr int32_t kDenseWoods = 2;
constexpr int32_t kMarsh = 3;
constexpr int32_t kFields = 7;

class WorldBuild : public TerrainArtRig
{
protected:
  staticview::WorldRepresentationBuilder& builder(bool hdMode = false)
  {
    if (!artInfo.has_value())
    {
      writeArtInfo();
    }
    animations.emplace(*artInfo);
    animations->assignFrameCache(&cache());
    builder_.emplace(*mod, *terrainLayer, *sideLayer, *frames, *artInfo, *animations, hdMode, 11);
    return *builder_;
  }
  std::unique_ptr<WorldRepresentation> build(const staticmodel::World& world)
  {
    if (!builder_.has_value())
    {
      builder();
    }
    return builder_->buildWorldRepresentation(world);
  }
  static std::string nameOf(const z2d::utils::InternedString* name)
  {
    return name != nullptr ? name->str() : "-";
  }
  void TearDown() override
  {
    builder_.reset();
    animations.reset();
    TerrainArtRig::TearDown();
  }

  std::optional<art::FrameAnimationManager> animations;
  std::optional<staticview::WorldRepresentationBuilder> builder_;
};

struct TileCase
{
  const char* what;
  std::vector<RigHex> hexes; // of a 3 x 3 map; the centre hex 4 is judged
  const char* baseTerrain;
  const char* tile; // the last frame name tried
};

TEST_F(WorldBuild, EachHexTakesTheFirstTileNameThatApplies)
{
  const RigHex water{kWater};
  const std::vector<RigHex> waters(9, water);
  const auto with = [](std::vector<RigHex> hexes, const RigHex& centre)
  {
    hexes[4] = centre;
    return hexes;
  };
  std::vector<RigHex> plateau(9, RigHex{kWater, 0, 1});
  std::vector<RigHex> marshes(9, RigHex{kOpen, kMarsh});
  const TileCase cases[] = {
      // Lower neighbours make a hill edge: all but neighbour 4 (weight 1) are at least as high.
      {"hill", with(plateau, RigHex{kWater, 0, 1}), "", "core-ingame-5551/water63.png"},
      {"hill edge",
       [&]
       {
         auto h = plateau;
         h[3].elevation = 0;
         return h;
       }(),
       "", "core-ingame-5551/hills62.png"},
      {"marsh on open ground", with(waters, RigHex{kOpen, kMarsh}), "", "core-ingame-5551/marsh00.png"},
      {"marsh among marsh", marshes, "", "core-ingame-5551/marsh63.png"},
      {"fields variant 1", with(waters, RigHex{kOpen, kFields, 0, {}, 1}), "",
       "core-ingame-5551/fields-b00.png"},
      {"fields variant 2", with(waters, RigHex{kOpen, kFields, 0, {}, 2}), "",
       "core-ingame-5551/fields-a00.png"},
      {"marsh on water is not open ground", with(waters, RigHex{kWater, kMarsh}), "",
       "core-ingame-5551/water63.png"},
      {"beach mode: open ground is fields", with(waters, RigHex{kOpen}), "openbeach",
       "core-ingame-5551/fields-a00.png"},
      {"beach mode: beach uses the open tile", with(waters, RigHex{kBeach}), "openbeach",
       "core-ingame-5551/open00.png"},
      {"beach mode: dense woods on the beach keep to the beach", with(waters, RigHex{kBeach, kDenseWoods}),
       "openbeach", "core-ingame-5551/open00.png"},
      {"plain beach", with(waters, RigHex{kBeach}), "", "core-ingame-5551/beach00.png"},
  };
  writeArtInfo(R"({"summer": {}, "openbeach": {}})");
  for (const TileCase& c : cases)
  {
    const staticmodel::World& world = makeMap(3, 3, c.hexes, {}, c.baseTerrain);
    builder();
    testsupport::LogLines log;
    const auto representation = build(world);
    EXPECT_EQ(nameOf(representation->firstFrameName(4)), c.tile) << c.what;
    EXPECT_TRUE(log.warned(std::string("Missing frame: ") + c.tile)) << c.what;
    EXPECT_EQ(builder_->beachMode(), std::string(c.baseTerrain) == "openbeach") << c.what;
  }
}

TEST_F(WorldBuild, OpenGroundJoinsOnlyOpenNeighboursAndBreaksAQuarterOfTheJoinsOnBothSides)
{
  // Open hexes on a 12 x 12 map: each tile's mask holds only joins to open ground (or the map edge),
  // and a join is broken on both of its sides or on neither.
  std::vector<RigHex> hexes(144);
  for (std::size_t i = 0; i < hexes.size(); i += 5)
  {
    hexes[i].terrain = kWater;
  }
  const staticmodel::World& world = makeMap(12, 12, hexes);
  const auto representation = build(world);
  const auto maskOf = [&](int32_t i)
  {
    const std::string name = nameOf(representation->firstFrameName(i));
    EXPECT_EQ(name.rfind("core-ingame-5551/open", 0), 0u) << name;
    return std::stoi(name.substr(21, 2));
  };
  int joins = 0;
  int broken = 0;
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    if (hex->getTerrainId() != kOpen)
    {
      continue;
    }
    for (int32_t d = 0; d < 6; ++d)
    {
      const staticmodel::Hex* n = hex->getNeighbour(d);
      const bool joined = (maskOf(i) & staticmodel::Hex::directionBit(d)) != 0;
      if (n != nullptr && n->getTerrainId() != kOpen)
      {
        EXPECT_FALSE(joined);
        continue;
      }
      ++joins;
      broken += joined ? 0 : 1;
      if (n != nullptr)
      {
        EXPECT_EQ(joined, (maskOf(n->getIndex()) & staticmodel::Hex::directionBit((d + 3) % 6)) != 0);
      }
    }
  }
  // Each side of a join has its own quarter chance, so about 7 in 16 open borders are broken.
  EXPECT_GT(broken, joins / 5);
  EXPECT_LT(broken, joins * 2 / 3);
}

TEST_F(WorldBuild, TilesAreLookedUpSubstitutedFirstInTheSmallSheetThenTheLarge)
{
  writeArtInfo(R"({"summer": {"core-ingame-4444/water63.png": "core-ingame-4444/lake63.png",
                              "core-ingame-5551/cliff63.png": "core-ingame-5551/rock63.png"}})");
  loadFrames("tiles", std::vector<std::pair<std::string, engine::Extent2F>>{
                          {"core-ingame-4444/lake63.png", {48, 32}},
                          {"core-ingame-4444/water63.png", {48, 32}},
                          {"core-ingame-4444/beach63.png", {48, 32}},
                          {"core-ingame-5551/rock63.png", {48, 32}},
                          {"core-ingame-5551/cliff63.png", {48, 32}},
                          {"core-ingame-5551/blocked63.png", {48, 32}}});
  const char* expected[] = {"core-ingame-4444/lake63.png", "core-ingame-4444/beach63.png",
                            "core-ingame-5551/rock63.png", "core-ingame-5551/blocked63.png"};
  for (int32_t type : {kWater, kBeach, 3, kBlocked})
  {
    std::vector<RigHex> hexes(9, RigHex{type});
    hexes[0].terrain = type == kBlocked ? kBlocked : type;
    const staticmodel::World& world = makeMap(3, 3, hexes);
    builder();
    const auto representation = build(world);
    if (type == kBlocked)
    {
      EXPECT_EQ(representation->firstFrameName(4), nullptr);
      EXPECT_EQ(representation->hexSprite(4), nullptr);
      continue;
    }
    const std::string want = expected[type == 3 ? 2 : (type == kBeach ? 1 : 0)];
    EXPECT_EQ(nameOf(representation->firstFrameName(4)), want);
    ASSERT_NE(representation->hexSprite(4), nullptr);
    EXPECT_EQ(static_cast<engine::Sprite*>(representation->hexSprite(4))->readFrame(), frame(want));
    const engine::Vector2F c = staticmodel::World::hexCentre(1, 1);
    EXPECT_EQ(representation->hexSprite(4)->readPositionX(), std::rint(mod->hexSize().width * c.x));
    EXPECT_EQ(representation->hexSprite(4)->readParent(), terrainLayer);
  }
  EXPECT_EQ(terrainLayer->readGlobalDepth(), -10.0f);
  EXPECT_EQ(terrainLayer->readPositionZ(), -10.0f);
}

TEST_F(WorldBuild, TheDefaultTileIsTheLastOpenHexsElseTheFirstTiledHex)
{
  std::vector<RigHex> noOpen(4, RigHex{kWater});
  noOpen[0].terrain = kBlocked;
  noOpen[2].terrain = kBeach;
  EXPECT_EQ(nameOf(build(makeMap(2, 2, noOpen))->defaultFrameName()), "core-ingame-5551/water63.png");

  EXPECT_EQ(build(makeMap(2, 2, std::vector<RigHex>(4, RigHex{kBlocked})))->defaultFrameName(), nullptr);

  std::vector<RigHex> someOpen(4, RigHex{kWater});
  someOpen[1] = RigHex{kOpen, kMarsh};
  someOpen[2] = RigHex{kOpen, kFields, 0, {}, 1};
  const auto representation = build(makeMap(2, 2, someOpen));
  EXPECT_EQ(nameOf(representation->defaultFrameName()).rfind("core-ingame-5551/fields-b", 0), 0u);
  EXPECT_EQ(representation->defaultFrameName(), representation->firstFrameName(2));
}

TEST_F(WorldBuild, ABlockedHexHasNoTileButKeepsItsSideTerrainAndOverlay)
{
  std::vector<std::string> fence;
  for (int slot = 0; slot < 48; ++slot)
  {
    char name[64];
    std::snprintf(name, sizeof name, "core-ingame-4444/fence-%02d.png", slot);
    fence.push_back(name);
  }
  loadFrames("fence", fence);
  std::vector<std::string> woodsFrames;
  for (int mask = 0; mask < 64; ++mask)
  {
    char name[64];
    std::snprintf(name, sizeof name, "core-ingame-5551-green/lightwoods%02d.png", mask);
    woodsFrames.push_back(name);
  }
  loadFrames("woods", woodsFrames);
  std::vector<RigHex> hexes(9, RigHex{kWater});
  hexes[4] = RigHex{kBlocked, 0, 0, {{1, kFence}}};
  const auto fenced = build(makeMap(3, 3, hexes));
  EXPECT_EQ(fenced->hexSprite(4), nullptr);
  EXPECT_EQ(fenced->firstFrameName(4), nullptr);
  EXPECT_EQ(countShowing(*sideLayer, frame("core-ingame-4444/fence-16.png")), 1);

  // Woods overlays need open ground: a blocked hex never is, its open neighbour is.
  hexes[4] = RigHex{kBlocked, kLightWoods};
  hexes[5] = RigHex{kOpen, kLightWoods};
  const auto woods = build(makeMap(3, 3, hexes));
  EXPECT_EQ(woods->secondFrameName(4), nullptr);
  EXPECT_EQ(nameOf(woods->secondFrameName(5)).rfind("core-ingame-5551-green/lightwoods", 0), 0u);
}

struct SlopeCase
{
  const char* what;
  std::vector<int32_t> roadSides;
  int32_t lowDirection; // the neighbour one level lower, -1 for none
  float skewY;          // in units of tan(R / TW) x 180 / pi
  float scaleY;         // 0: untouched
  float lift;           // in units of R
};

TEST_F(WorldBuild, Overlay64PiecesLeanAndStretchWithTheSlopeUnderThem)
{
  std::vector<std::string> roads;
  for (int mask = 0; mask < 64; ++mask)
  {
    char name[48];
    std::snprintf(name, sizeof name, "core-ingame-4444/road%02d.png", mask);
    roads.push_back(name);
  }
  loadFrames("road", roads, engine::Extent2F(48, 32));
  const float tw = mod->tileSize().width;
  const float th = mod->tileSize().height;
  const float rise = mod->hexSideAngleSine() * mod->hillHeight() * mod->hexSize().height;
  const SlopeCase cases[] = {
      {"west-east, low west", {1, 4}, 4, 1, 0, 0.5f},
      {"west-east, low east", {1, 4}, 1, -1, 0, 0.5f},
      {"only east side, low west", {1}, 4, 1, 0, 0.5f},
      {"north-west to south-east, low south-east", {5, 2}, 2, 0, rise / th + 1, 0.5f},
      {"north-west to south-east, low north-west", {5, 2}, 5, 0, -0.8f * rise / th + 1, 0.4f},
      {"north-east to south-west, low north-east", {0, 3}, 0, 0, -0.8f * rise / th + 1, 0.4f},
      {"north-east to south-west, low south-west", {0, 3}, 3, 0, rise / th + 1, 0.5f},
      {"slope across the road lifts by a level", {0, 3}, 1, 0, 0, 1.0f},
      {"a road leading down stays", {0, 1}, 1, 0, 0, 0.0f},
      {"flat", {0, 3}, -1, 0, 0, 0.0f},
  };
  const gamerules::HexGrid grid(3, 3);
  for (const SlopeCase& c : cases)
  {
    std::vector<RigHex> hexes(9, RigHex{kWater, 0, 1});
    if (c.lowDirection >= 0)
    {
      hexes[static_cast<std::size_t>(grid.neighbourIndex(4, c.lowDirection))].elevation = 0;
    }
    for (int32_t side : c.roadSides)
    {
      hexes[4].sides.emplace_back(side, kRoad);
    }
    const staticmodel::World& world = makeMap(3, 3, hexes);
    const auto representation = build(world);
    int32_t mask = 0;
    for (int32_t side : c.roadSides)
    {
      mask += staticmodel::Hex::directionBit(side);
    }
    char name[48];
    std::snprintf(name, sizeof name, "core-ingame-4444/road%02d.png", mask);
    EXPECT_EQ(nameOf(representation->secondFrameName(4)), name) << c.what;
    engine::Sprite* piece = nullptr;
    for (engine::Node* node : representation->otherNodes())
    {
      if (static_cast<engine::Sprite*>(node)->readFrame() == frame(name))
      {
        piece = static_cast<engine::Sprite*>(node);
      }
    }
    ASSERT_NE(piece, nullptr) << c.what;
    EXPECT_EQ(piece->readParent(), terrainLayer);
    EXPECT_NEAR(piece->readSkewY(), c.skewY * std::tan(rise / tw) * 180.0f / 3.14159265f, 1e-3) << c.what;
    EXPECT_NEAR(piece->readScaleY(), c.scaleY == 0 ? 1.0f : c.scaleY, 1e-5) << c.what;
    // The tile stands one level lower when a neighbour is lower.
    const engine::Vector2F centre = staticmodel::World::hexCentre(1, 1);
    const float h = mod->hillHeight() * (c.lowDirection >= 0 ? 0.0f : 1.0f);
    const float tileY = std::rint(mod->hexSize().height * (centre.y + mod->hexSideAngleSine() * h));
    EXPECT_NEAR(piece->readPositionY(), tileY + c.lift * rise, 1e-3) << c.what;
  }
}

TEST_F(WorldBuild, TreesKeepTheirDistanceAndEachVariantRecordsItsFirstLayout)
{
  loadFrames("trees",
             {"core-ingame-4444/tree-a0.png", "core-ingame-4444/tree-a1.png", "core-ingame-4444/tree-a2.png",
              "core-ingame-4444/tree-b0.png"},
             engine::Extent2F(9, 14));
  // Light woods variants 0 (2 trees), 1 (4 trees) and 7 (outside the list: 3 trees); dense woods 3 trees.
  std::vector<RigHex> hexes(64);
  for (std::size_t i = 0; i < hexes.size(); ++i)
  {
    const int32_t pick = static_cast<int32_t>(i % 4);
    hexes[i] = pick == 3 ? RigHex{kOpen, kDenseWoods, 0, {}, 0}
                         : RigHex{kOpen, kLightWoods, 0, {}, pick == 2 ? 7 : pick};
  }
  const staticmodel::World& world = makeMap(8, 8, hexes);
  testsupport::LogLines log;
  const auto representation = build(world);

  std::vector<engine::Vector2F> trees;
  for (engine::Node* node : sideLayer->readChildren())
  {
    trees.emplace_back(node->readPositionX() / mod->hexSize().width,
                       node->readPositionY() / mod->hexSize().height);
  }
  EXPECT_EQ(trees.size(), 16u * (2 + 4 + 3 + 3));
  // This map leaves room for every tree, so none is forced closer.
  EXPECT_FALSE(log.warned("Cannot place tree."));
  {
    // Positions are rounded to whole layer units, so allow a unit's worth.
    for (std::size_t a = 0; a < trees.size(); ++a)
    {
      for (std::size_t b = a + 1; b < trees.size(); ++b)
      {
        EXPECT_GE(std::hypot(trees[a].x - trees[b].x, trees[a].y - trees[b].y), 0.325f - 1.5f / 32.0f);
      }
    }
  }
  const struct
  {
    const staticview::TreeLayout* layout;
    std::size_t count;
    const char* group;
  } layouts[] = {
      {representation->firstItemEntry(0), 2, "core-ingame-4444/tree-b"},
      {representation->firstItemEntry(1), 4, "core-ingame-4444/tree-b"},
      {representation->firstItemEntry(7), 3, "core-ingame-4444/tree-b"},
      {representation->secondItemEntry(0), 3, "core-ingame-4444/tree-a"},
  };
  for (const auto& expected : layouts)
  {
    ASSERT_NE(expected.layout, nullptr);
    ASSERT_EQ(expected.layout->frames.size(), expected.count);
    ASSERT_EQ(expected.layout->offsets.size(), expected.count);
    for (std::size_t k = 0; k < expected.count; ++k)
    {
      EXPECT_EQ(expected.layout->frames[k]->str().rfind(expected.group, 0), 0u);
      EXPECT_LE(std::fabs(expected.layout->offsets[k].x), 0.6f);
      EXPECT_LE(std::fabs(expected.layout->offsets[k].y), 0.6f);
    }
  }
  EXPECT_EQ(representation->secondItemEntry(1), nullptr);
  // The layout of light woods variant 0 is the first such hex's (hex 0): its first tree's offset.
  const engine::Vector2F first = trees.front();
  const engine::Vector2F centre = world.hexAt(0)->getPosition();
  EXPECT_NEAR(first.x - centre.x, representation->firstItemEntry(0)->offsets[0].x, 0.05f);
}

TEST_F(WorldBuild, OneMapDrawsItsTreesTheSameEveryBuild)
{
  loadFrames("trees",
             std::vector<std::string>{"core-ingame-4444/tree-a0.png", "core-ingame-4444/tree-a1.png"});
  const staticmodel::World& world = makeMap(4, 4, std::vector<RigHex>(16, RigHex{kOpen, kDenseWoods}));
  const auto positions = [&]
  {
    std::vector<std::pair<float, float>> at;
    for (engine::Node* node : sideLayer->readChildren())
    {
      at.emplace_back(node->readPositionX(), node->readPositionY());
    }
    return at;
  };
  auto first = build(world);
  const auto before = positions();
  first.reset();
  ASSERT_EQ(sideLayer->countChildren(), 0);
  auto second = build(world);
  EXPECT_EQ(positions(), before);
  EXPECT_EQ(before.size(), 16u * 3);
}

// A unit stands at its hex's centre and is drawn by its foot there. Every tree of a wooded hex is drawn
// behind the units of that hex, wherever in the hex it stands (the trees nearer the bottom of the hex
// too), and still in front of the units a row further up the map.
TEST_F(WorldBuild, TreesStandBehindTheUnitsOfTheirHexAndBeforeThoseARowFurtherUp)
{
  loadFrames("trees", {"core-ingame-4444/tree-a0.png", "core-ingame-4444/tree-b0.png"},
             engine::Extent2F(9, 14));
  // Wooded hexes apart from each other, so that their trees keep clear of their edges: light woods of
  // four trees and dense woods, two of each.
  std::vector<RigHex> hexes(25);
  hexes[6] = RigHex{kOpen, kLightWoods, 0, {}, 1};
  hexes[8] = RigHex{kOpen, kDenseWoods};
  hexes[16] = RigHex{kOpen, kLightWoods, 0, {}, 1};
  hexes[18] = RigHex{kOpen, kDenseWoods};
  const staticmodel::World& world = makeMap(5, 5, hexes);
  const auto representation = build(world);
  const float w = mod->hexSize().width;
  const float h = mod->hexSize().height;
  int trees = 0;
  int nearTheBottom = 0;
  for (engine::Node* node : sideLayer->readChildren())
  {
    const auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite == nullptr || (sprite->readFrame() != frame("core-ingame-4444/tree-a0.png") &&
                              sprite->readFrame() != frame("core-ingame-4444/tree-b0.png")))
    {
      continue;
    }
    // The tree's hex: of the wooded ones, the one whose centre the layer draws nearest to the tree (the
    // layer draws raised ground higher up).
    const engine::Vector2F at(node->readPositionX() / w, node->readPositionY() / h);
    const auto drawnCentre = [&](int32_t index)
    {
      const engine::Vector2F c = world.hexAt(index)->getPosition();
      return engine::Vector2F(c.x, c.y + mod->hexSideAngleSine() * world.elevationModel().heightAt(c.x, c.y));
    };
    const auto distance = [&](int32_t index)
    { return std::hypot(drawnCentre(index).x - at.x, drawnCentre(index).y - at.y); };
    int32_t nearest = -1;
    for (const int32_t index : {6, 8, 16, 18})
    {
      nearest = nearest < 0 || distance(index) < distance(nearest) ? index : nearest;
    }
    const staticmodel::Hex* hex = world.hexAt(nearest);
    ASSERT_LT(distance(nearest), 0.7f) << "a tree outside the woods at " << at.x << ", " << at.y;
    ++trees;
    const engine::Vector2F c = hex->getPosition();
    const float z = world.elevationModel().heightAt(c.x, c.y);
    nearTheBottom += at.y < drawnCentre(nearest).y ? 1 : 0;
    // A unit's depth, as the units' drawing gives it: its foot's row, up the map being further back.
    const auto unitDepth = [&](float row) { return static_cast<int32_t>((row - z) * -h); };
    EXPECT_LT(node->readLocalDepth(), unitDepth(c.y))
        << "a tree of hex " << hex->getIndex() << " at " << at.y;
    EXPECT_GT(node->readLocalDepth(), unitDepth(c.y + 1.0f)) << "a tree of hex " << hex->getIndex();
  }
  EXPECT_EQ(trees, 2 * (4 + 3));
  EXPECT_GT(nearTheBottom, 0) << "no tree stands below its hex's centre: the case is not shown";
}

TEST_F(WorldBuild, WoodsWithoutTreeFramesWarnOnce)
{
  testsupport::LogLines log;
  build(makeMap(3, 3, std::vector<RigHex>(9, RigHex{kOpen, kLightWoods})));
  EXPECT_EQ(sideLayer->countChildren(), 0);
  int warnings = 0;
  for (const std::string& line : log.warnings())
  {
    warnings += line == "This scenario has trees, but there are no tree frames." ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(WorldBuild, StaticItemsStackTheirLevelsWithTheMiddleDepthFromTheItemsFoot)
{
  loadFrames("items",
             {{"church-base.png", {40, 30}}, {"church-walls.png", {31, 40}}, {"church-roof.png", {30, 21}}});
  const staticmodel::StaticItemSpec church(false, false, false, 0, 0, 0, "church", "church-roof",
                                           "church-walls", "church-base",
                                           staticmodel::SecondaryHexTerrainType::Rocks);
  const staticmodel::StaticItemSpec tower(false, false, false, 0, 0, 0, "tower", "", "church-walls", "",
                                          staticmodel::SecondaryHexTerrainType::None);
  const engine::Vector2F c = staticmodel::World::hexCentre(1, 1);
  const staticmodel::World& world = makeMap(3, 3, std::vector<RigHex>(9, RigHex{kWater}),
                                            {staticmodel::StaticItem(&church, c.x, c.y, 0.0f),
                                             staticmodel::StaticItem(&tower, c.x, c.y - 0.5f, 0.3f)});
  const auto representation = build(world);
  const float h = mod->hexSize().height;
  std::vector<engine::SpriteFrame*> order;
  for (engine::Node* node : representation->otherNodes())
  {
    order.push_back(static_cast<engine::Sprite*>(node)->readFrame());
  }
  EXPECT_EQ(order, (std::vector<engine::SpriteFrame*>{frame("church-base.png"), frame("church-walls.png"),
                                                      frame("church-roof.png"), frame("church-walls.png")}));
  const auto* base = static_cast<engine::Sprite*>(representation->otherNodes()[0]);
  const auto* walls = static_cast<engine::Sprite*>(representation->otherNodes()[1]);
  const auto* roof = static_cast<engine::Sprite*>(representation->otherNodes()[2]);
  const auto* towerWalls = static_cast<engine::Sprite*>(representation->otherNodes()[3]);
  EXPECT_EQ(base->readParent(), terrainLayer);
  EXPECT_EQ(walls->readParent(), sideLayer);
  EXPECT_EQ(roof->readParent(), sideLayer);
  EXPECT_EQ(base->readLocalDepth(), 0);
  // Flat ground: the foot is the ground height 0 for an item at z 0, and z itself above it. The levels
  // in the units' layer go behind the units of the item's hex.
  constexpr float back = staticmodel::kStaticObjectsBehindUnitsOfTheirHex;
  EXPECT_EQ(walls->readLocalDepth(), static_cast<int32_t>((c.y - 0.0f + back) * -h));
  EXPECT_EQ(roof->readLocalDepth(), walls->readLocalDepth());
  EXPECT_EQ(towerWalls->readLocalDepth(), static_cast<int32_t>((c.y - 0.5f - 0.3f + back) * -h));
  EXPECT_GT(towerWalls->readLocalDepth(), walls->readLocalDepth());
  // A unit on the church's hex (at its centre, drawn at its foot's depth) is drawn over the walls and
  // the roof; one a row further up the map is drawn behind them.
  EXPECT_LT(roof->readLocalDepth(), static_cast<int32_t>(c.y * -h));
  EXPECT_GT(roof->readLocalDepth(), static_cast<int32_t>((c.y + 1.0f) * -h));
  // Odd sizes sit on pixel centres.
  EXPECT_EQ(walls->readPositionX(), std::rint(mod->hexSize().width * c.x) + 0.5f);
  EXPECT_EQ(roof->readPositionY(), std::rint(h * c.y) + 0.5f);
  // The item gives its hex a static tile.
  EXPECT_EQ(nameOf(representation->thirdFrameName(4)), "church-roof.png");
  EXPECT_EQ(representation->thirdFrameName(3), nullptr);
}

// A tile drawn higher than a neighbour's leaves a band below it that no tile covers: there the map's
// background showed through as a black gap. Each such hex gets its tile again, shaded as the raised
// ground's side, at its lowest neighbour's height and under every tile, and no other hex gets one.
TEST_F(WorldBuild, ARaisedTileHasItsSideFilledDownToItsLowestNeighbour)
{
  std::vector<std::string> names;
  char name[48];
  for (int mask = 0; mask < 64; ++mask)
  {
    std::snprintf(name, sizeof name, "core-ingame-5551/water%02d.png", mask);
    names.emplace_back(name);
    std::snprintf(name, sizeof name, "core-ingame-5551/hills%02d.png", mask);
    names.emplace_back(name);
  }
  loadFrames("tiles", names, engine::Extent2F(48, 32));
  // A ridge two levels high in the middle of a 5 x 5 map, one level around it, the rim flat.
  std::vector<RigHex> hexes(25, RigHex{kWater});
  for (int32_t i : {6, 7, 8, 11, 13, 16, 17, 18})
  {
    hexes[static_cast<std::size_t>(i)].elevation = 1;
  }
  hexes[12].elevation = 2;
  const staticmodel::World& world = makeMap(5, 5, hexes);
  const auto representation = build(world);
  std::vector<std::pair<float, float>> sides;
  for (engine::Node* node : terrainLayer->readChildren())
  {
    if (node->readLocalDepth() == staticview::WorldRepresentationBuilder::kRaisedTileSideDepth)
    {
      sides.emplace_back(node->readPositionX(), node->readPositionY());
      EXPECT_EQ(node->readColour().r, node->readColour().g);
      EXPECT_LT(node->readColour().r, 255);
    }
  }
  // A tile's lift above flat ground, from where it is drawn and where its hex's centre lies.
  const float h = mod->hexSize().height;
  const auto liftOf = [&](int32_t i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    const engine::Vector2F centre = staticmodel::World::hexCentre(hex->getColumn(), hex->getRow());
    return representation->hexSprite(i)->readPositionY() - std::rint(h * centre.y);
  };
  std::vector<std::pair<float, float>> expected;
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const engine::Node* tile = representation->hexSprite(i);
    ASSERT_NE(tile, nullptr) << i;
    float lowest = liftOf(i);
    for (int32_t d = 0; d < 6; ++d)
    {
      if (const staticmodel::Hex* neighbour = world.hexAt(i)->getNeighbour(d))
      {
        lowest = std::min(lowest, liftOf(neighbour->getIndex()));
      }
    }
    if (lowest < liftOf(i) - 0.5f)
    {
      expected.emplace_back(tile->readPositionX(), tile->readPositionY() - liftOf(i) + lowest);
    }
  }
  ASSERT_FALSE(expected.empty()) << "the ridge raises its top above its neighbours";
  std::sort(sides.begin(), sides.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(sides.size(), expected.size());
  for (std::size_t i = 0; i < sides.size(); ++i)
  {
    EXPECT_EQ(sides[i].first, expected[i].first) << i;
    EXPECT_NEAR(sides[i].second, expected[i].second, 1.0f) << i;
  }
  // Under every tile: the sides are drawn first.
  for (const engine::Node* node : terrainLayer->readChildren())
  {
    EXPECT_GE(node->readLocalDepth(), staticview::WorldRepresentationBuilder::kRaisedTileSideDepth);
  }
}

TEST_F(WorldBuild, StaticItemLevelsWithoutArtAreSkippedWithAWarning)
{
  writeArtInfo(R"({"summer": {}})", R"({"windmill-sails": 6})");
  std::vector<std::pair<std::string, engine::Extent2F>> sails;
  for (int k = 0; k < 6; ++k)
  {
    char name[40];
    std::snprintf(name, sizeof name, "windmill-sails%04d.png", k);
    sails.emplace_back(name, engine::Extent2F(20, 20));
  }
  loadFramesAt("windmill-sails/windmill-sails.plist", sails);
  const staticmodel::StaticItemSpec windmill(true, false, true, 15, 0, 0, "windmill", "windmill-sails",
                                             "windmill-body", "windmill-fan",
                                             staticmodel::SecondaryHexTerrainType::None);
  const engine::Vector2F c = staticmodel::World::hexCentre(0, 0);
  testsupport::LogLines log;
  const auto representation = build(makeMap(2, 2, std::vector<RigHex>(4, RigHex{kWater}),
                                            {staticmodel::StaticItem(&windmill, c.x, c.y, 0)}));
  EXPECT_TRUE(log.warned("Static item 'windmill: missing L0 animation 'windmill-fan'"));
  EXPECT_TRUE(log.warned("Static item 'windmill: missing L1 tile 'windmill-body.png'"));
  ASSERT_EQ(representation->animatedItems().size(), 1u);
  const staticview::AnimatedItem& item = representation->animatedItems()[0];
  EXPECT_EQ(item.sprite->readParent(), sideLayer);
  EXPECT_FLOAT_EQ(item.pause, 0.5f);
  EXPECT_GE(item.elapsed, 0.0f);
  EXPECT_LT(item.elapsed, item.animation->getDuration());
  EXPECT_EQ(item.sprite->readFrame(), frame("windmill-sails0000.png"));
  // The turning sails share the units' layer: a unit on the windmill's hex is drawn over them.
  EXPECT_LT(item.sprite->readLocalDepth(), static_cast<int32_t>(c.y * -mod->hexSize().height));
}

TEST_F(WorldBuild, TheSheetListNamesTheSetsSheetsThenTheCommonOne)
{
  writeArtInfo(R"({"summer": {}, "winter": {}})");
  struct
  {
    const char* baseTerrain;
    const char* set;
  } cases[] = {{"winter", "winter"}, {"open", "summer"}, {"", "summer"}};
  for (const auto& c : cases)
  {
    std::set<std::string> sheets;
    builder().collectSpriteSheets(sheets, makeMap(2, 2, {}, {}, c.baseTerrain));
    const std::string set = c.set;
    EXPECT_EQ(sheets,
              (std::set<std::string>{"core-ingame-5551-" + set + "/core-ingame-5551-" + set + ".plist",
                                     "core-ingame-4444-" + set + "/core-ingame-4444-" + set + ".plist",
                                     "core-ingame-4444/core-ingame-4444.plist"}))
        << c.baseTerrain;
  }
}

TEST_F(WorldBuild, HighDefinitionSheetsComeInPartsAndAnOldSingleSheetIsReported)
{
  writeArtInfo(R"({"winter": {}})");
  for (const char* part : {"core-ingame-5551-winter/core-ingame-5551-winter0.plist",
                           "core-ingame-5551-winter/core-ingame-5551-winter1.plist",
                           "hd/core-ingame-5551-winter/core-ingame-5551-winter.plist"})
  {
    modBundle->write(part, "<plist/>");
  }
  std::set<std::string> sheets;
  testsupport::LogLines log;
  builder(true).collectSpriteSheets(sheets, makeMap(2, 2));
  EXPECT_EQ(sheets, (std::set<std::string>{"core-ingame-5551-winter/core-ingame-5551-winter0.plist",
                                           "core-ingame-5551-winter/core-ingame-5551-winter1.plist",
                                           "core-ingame-4444-winter/core-ingame-4444-winter.plist",
                                           "core-ingame-4444/core-ingame-4444.plist"}));
  EXPECT_TRUE(log.warned(
      "Obsolete non-multipack file exists: 'hd/core-ingame-5551-winter/core-ingame-5551-winter.plist'"));
}

} // namespace
} // namespace terraintest

namespace terraintest
{
namespace
{

TEST_F(WorldBuild, ASecondMapReusesTheSideTerrainDrawersMadeForTheFirst)
{
  testsupport::LogLines log;
  build(makeMap(2, 2));
  const auto noVariations = [&]
  {
    int n = 0;
    for (const std::string& line : log.warnings())
    {
      n += line == "No variations for EdgeNonJoining terrain hedge" ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(noVariations(), 1);
  // Variations loaded after the first build are not counted: the drawer is kept.
  loadFrames("hedge", std::vector<std::string>{"core-ingame-4444/hedge-a-0.png"});
  std::vector<RigHex> hedged(4);
  hedged[0].sides = {{0, kHedge}};
  const auto second = build(makeMap(2, 2, hedged));
  EXPECT_EQ(noVariations(), 1);
  EXPECT_EQ(countShowing(*sideLayer, frame("core-ingame-4444/hedge-a-0.png")), 0);
}

} // namespace
} // namespace terraintest
