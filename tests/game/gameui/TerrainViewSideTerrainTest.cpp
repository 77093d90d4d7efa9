// The terrain panel's side-terrain section for walls, whose pieces join at the hex corners: which
// corner pieces a hex shows for which bordering walls, the pieces drawn on the river crossing's wall
// when the player taps it, and the scenery that cannot be selected described in the panel in place of
// the terrain. Hexes off the map and maps without side terrain draw no pieces.
#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/CoverComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/gameui/TerrainView.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <fmt/format.h>

namespace gameuitest
{
namespace
{

constexpr int32_t kWallType = 1; // DefensiveWall, drawn as joined corner pieces in the sample mod

class TerrainPanelSides : public BattleScreenRig
{
protected:
  engine::Node* control(const std::string& name) { return menuui::findTextByName(overlayRoot(), name); }
  std::string textOf(const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(control(name));
    return text != nullptr ? text->currentText() : "<missing " + name + ">";
  }
  bool shown(const std::string& name)
  {
    engine::Node* node = control(name);
    return node != nullptr && node->readVisibility();
  }
  // A finished tap on the hex's centre in map coordinates, as the input handler hands it on, then a
  // frame.
  void tapHex(int32_t index)
  {
    const engine::Extent2F size = game().mod.hexSize();
    const engine::Vector2F centre = game().world()->hexAt(index)->getPosition();
    screen.tapMap(false, true, centre.x * size.width, centre.y * size.height);
    frames_(1);
  }
  void startCrossing()
  {
    startBattle(core::testing::CROSSING);
    for (const char* window : {"objectives", "scenario-briefing"})
    {
      if (game().windows.isWindowOpen(window))
      {
        clickControl(window, "continueButton");
        frames_(2);
      }
    }
  }
  std::vector<engine::ui::ImageView*> shownEdgeImages()
  {
    std::vector<engine::ui::ImageView*> out;
    for (engine::ui::ImageView* image : screen.terrainView()->edgeImages())
    {
      if (image->readVisibility())
      {
        out.push_back(image);
      }
    }
    return out;
  }

  // A 3 x 3 map of the sample mod whose hexes carry the wall on the given (hex, side) borders.
  const staticmodel::World& wallMap(const std::vector<std::pair<int32_t, int32_t>>& walls)
  {
    auto grid = std::make_unique<gamerules::HexGrid>(3, 3);
    staticmodel::World::HexList hexes;
    const staticmodel::Mod& mod = game().mod;
    for (int32_t i = 0; i < 9; ++i)
    {
      std::vector<std::pair<int32_t, int32_t>> sides;
      for (const auto& [hex, side] : walls)
      {
        if (hex == i)
        {
          sides.emplace_back(side, kWallType);
        }
      }
      hexes.push_back(std::make_unique<staticmodel::Hex>(
          mod.hexTerrains().spec(0), mod.secondaryHexTerrains().spec(0), 0, 0, 12,
          staticmodel::testing::sideText(12, sides), grid->hexCentre(i), i, i % 3, i / 3));
    }
    worlds.push_back(std::make_unique<staticmodel::World>(
        std::move(grid), std::move(hexes), std::vector<staticmodel::StaticItem>{}, mod, "test.json",
        staticmodel::World::AreaMap{}, nullptr, true, staticmodel::World::DeploymentMap{}, false,
        staticmodel::World::DeploymentFlagMap{}));
    return *worlds.back();
  }

  std::vector<std::unique_ptr<staticmodel::World>> worlds;
  std::vector<std::unique_ptr<components::Blueprint>> blueprints;
};

// Where a piece should be: one of the centre hex's own six corners.
struct Piece
{
  int32_t pattern;
  int32_t corner;
};

struct JunctionCase
{
  const char* what;
  std::vector<std::pair<int32_t, int32_t>> walls; // (hex, side); hex 4 is the centre
  std::vector<Piece> pieces;
};

TEST_F(TerrainPanelSides, EachCornerOfTheHexTakesThePieceOfTheWallsMeetingThere)
{
  startRidge();
  // Walls are named by the centre's sides (side k faces neighbour k) and by its neighbours' sides.
  const gamerules::HexGrid grid(3, 3);
  const int32_t n0 = grid.neighbourIndex(4, 0);
  const std::vector<JunctionCase> cases = {
      {"no wall", {}, {}},
      // The top corner joins sides 0 and 5; the walls' far ends are the neighbours' corners.
      {"a bend over the top", {{4, 0}, {4, 5}}, {{88, 0}, {16, 1}, {2, 5}}},
      {"a bend under the bottom", {{4, 2}, {4, 3}}, {{33, 3}, {96, 2}, {68, 4}}},
      // Walled all round: a piece at each of the six corners, first the hex's own two.
      {"every side",
       {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}},
       {{88, 0}, {33, 3}, {24, 1}, {97, 2}, {70, 4}, {6, 5}}},
      // A neighbour's wall away from the hex is not pictured and leaves the hex all its corners.
      {"walled round beside a walled neighbour",
       {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {n0, 0}, {n0, 5}},
       {{88, 0}, {33, 3}, {24, 1}, {97, 2}, {70, 4}, {6, 5}}},
      // One border marked from both hexes makes patterns that have no piece: nothing is drawn.
      {"one border marked twice", {{4, 0}, {n0, 3}}, {}},
  };
  for (const JunctionCase& c : cases)
  {
    const staticmodel::World& world = wallMap(c.walls);
    const std::vector<gameui::SideTerrainJunction> got = gameui::sideTerrainJunctions(world, 4, kWallType);
    ASSERT_EQ(got.size(), c.pieces.size()) << c.what;
    const engine::Vector2F centre = world.hexAt(4)->getPosition();
    for (std::size_t i = 0; i < got.size(); ++i)
    {
      EXPECT_EQ(got[i].pattern, c.pieces[i].pattern) << c.what << " piece " << i;
      const engine::Vector2F corner = world.gridGeometry().hexCorner(4, c.pieces[i].corner);
      EXPECT_NEAR(got[i].point.x, corner.x - centre.x, 1e-4) << c.what << " piece " << i;
      EXPECT_NEAR(got[i].point.y, corner.y - centre.y, 1e-4) << c.what << " piece " << i;
    }
  }
  // Hexes that are not on the map have no pieces.
  const staticmodel::World& walled = wallMap({{4, 0}, {4, 5}});
  EXPECT_TRUE(gameui::sideTerrainJunctions(walled, -1, kWallType).empty());
  EXPECT_TRUE(gameui::sideTerrainJunctions(walled, 9, kWallType).empty());
}

TEST_F(TerrainPanelSides, TappingTheCrossingsWallOpensTheSideSection)
{
  startCrossing();
  core::GameServices& g = game();
  const staticmodel::World& world = *g.world();
  gameui::TerrainView* view = screen.terrainView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->edgeImages().size(), gameui::TerrainView::kEdgeImages);
  // The churchyard wall: 162 carries it on side 1 and nothing else. Its neighbour 163 marks the same
  // border again (side 4) and walls its side 3; marked from both hexes, the border's corners have
  // patterns without pieces (12 and 69), as on the map.
  const int32_t wallHex = 162;
  ASSERT_TRUE(world.hexAt(wallHex)->hasSideTerrain(1, kWallType));
  tapHex(wallHex);
  EXPECT_TRUE(shown("sideTerrainScrollView"));
  EXPECT_EQ(textOf("textSideTerrainType"), "Defensive Wall");
  EXPECT_EQ(textOf("textSideTerrainMovement"), "Stops on Crossing");
  EXPECT_EQ(textOf("textSideTerrainCover"), "Full");
  EXPECT_TRUE(gameui::sideTerrainJunctions(world, wallHex, kWallType).empty());
  EXPECT_TRUE(shownEdgeImages().empty());
  // The church's hex: its road comes first, drawn on the tile rather than in edge pieces.
  tapHex(163);
  EXPECT_EQ(textOf("textSideTerrainType"), "Road");
  EXPECT_EQ(textOf("textSideTerrainMovement"), "Road");
  EXPECT_TRUE(shownEdgeImages().empty());
  picture("terrain-view-crossing-road");

  // A hex without side terrain closes the section; so does a hex off the map.
  tapHex(wallHex);
  int32_t bare = 0;
  const auto hasSides = [&](int32_t i)
  {
    for (int32_t t = 0; t < 12; ++t)
    {
      if (world.hexAt(i)->hasSideTerrainOnAnySide(t))
      {
        return true;
      }
    }
    return false;
  };
  while (hasSides(bare))
  {
    ++bare;
  }
  view->showHex(bare);
  EXPECT_FALSE(shown("sideTerrainScrollView"));
  view->showHex(wallHex);
  EXPECT_TRUE(shown("sideTerrainScrollView"));
  view->showHex(-1);
  EXPECT_FALSE(shown("sideTerrainScrollView"));
  EXPECT_FALSE(shown("textSideTerrainType"));
  view->showHex(world.hexCount() + 5);
  EXPECT_FALSE(shown("sideTerrainScrollView"));
}

TEST_F(TerrainPanelSides, TheBattlePanelDrawsTheCornerPiecesOfAWalledHex)
{
  startCrossing();
  core::GameServices& g = game();
  gameui::TerrainView* view = screen.terrainView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(g.session.worldRepresentation(), nullptr);
  // The battle's panel and art, bound to a small map with walls of its own (the crossing's tiles
  // picture it).
  const std::vector<std::pair<std::vector<std::pair<int32_t, int32_t>>, std::vector<int32_t>>> walls = {
      {{{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}, {88, 33, 24, 97, 70, 6}},
      {{{4, 0}, {4, 5}}, {88, 16, 2}},
  };
  for (const auto& [sides, patterns] : walls)
  {
    const staticmodel::World& world = wallMap(sides);
    view->attachToWindow(&world, g.session.worldRepresentation(), overlayRoot(), &g.store, &g.positions);
    view->showHex(4);
    frames_(1);
    EXPECT_TRUE(shown("sideTerrainScrollView"));
    EXPECT_EQ(textOf("textSideTerrainType"), "Defensive Wall");
    const std::vector<gameui::SideTerrainJunction> expected =
        gameui::sideTerrainJunctions(world, 4, kWallType);
    ASSERT_EQ(expected.size(), patterns.size());
    const std::vector<engine::ui::ImageView*> pieces = shownEdgeImages();
    ASSERT_EQ(pieces.size(), patterns.size());
    auto* side = dynamic_cast<engine::ui::ImageView*>(control("imageSideTerrain"));
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->readVisibility());
    const engine::Extent2F sideSize = side->readContentExtent();
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
      EXPECT_EQ(pieces[i]->imageName(), fmt::format("core-ingame-4444/defensivewall{:03d}.png", patterns[i]));
      EXPECT_NEAR(pieces[i]->readPositionX(),
                  side->readPositionX() + expected[i].point.x * sideSize.width / 1.1547005f, 1e-3);
      EXPECT_NEAR(pieces[i]->readPositionY(),
                  side->readPositionY() + expected[i].point.y * sideSize.height / 1.3333334f, 1e-3);
    }
    // Drawn: each piece's middle changes colour when the pieces are taken away.
    testsupport::Frame with = picture(fmt::format("terrain-view-wall-corners-{}", patterns.size()));
    std::vector<engine::Vector2F> middles;
    for (engine::ui::ImageView* piece : pieces)
    {
      const engine::Extent2F size = piece->readContentExtent();
      middles.push_back(piece->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2)));
      piece->assignVisibility(false);
    }
    testsupport::Frame without = picture("terrain-view-wall-corners-hidden");
    for (const engine::Vector2F& m : middles)
    {
      // The picture's rows run from the top.
      const auto x = static_cast<int32_t>(m.x);
      const auto y = with.height - 1 - static_cast<int32_t>(m.y);
      ASSERT_TRUE(x >= 0 && x < with.width && y >= 0 && y < with.height) << m.x << ", " << m.y;
      EXPECT_NE(std::vector<unsigned char>(with.at(x, y), with.at(x, y) + 3),
                std::vector<unsigned char>(without.at(x, y), without.at(x, y) + 3))
          << "no piece drawn at " << m.x << ", " << m.y;
    }
  }
  // A hex beside the walls but on a map without them: no pieces.
  const staticmodel::World& bare = wallMap({});
  view->attachToWindow(&bare, g.session.worldRepresentation(), overlayRoot(), &g.store, &g.positions);
  view->showHex(4);
  EXPECT_FALSE(shown("sideTerrainScrollView"));
  EXPECT_TRUE(shownEdgeImages().empty());
}

// Scenery a scenario places as an entity: drawn, giving cover and stopping a move.
uint32_t placeScenery(core::GameServices& g, int32_t hexIndex, const components::Blueprint& blueprint,
                      bool selectable)
{
  state::EntityManager& store = g.store;
  const uint32_t id = store.createEntity();
  auto position = std::make_unique<components::PositionComponent>();
  position->position = g.world()->hexAt(hexIndex)->positionRef();
  store.addComponent(std::move(position), id);
  auto draw = std::make_unique<components::StaticDrawComponent>();
  draw->base = z2d::utils::InternedString::internString("farmhouse-yard.png");
  draw->top = z2d::utils::InternedString::internString("farmhouse-roof.png");
  store.addComponent(std::move(draw), id);
  auto cover = std::make_unique<components::CoverComponent>();
  cover->softCover = components::TerrainCover::Full;
  store.addComponent(std::move(cover), id);
  auto obstruction = std::make_unique<components::ObstructionComponent>();
  obstruction->endsMovement = components::TerrainEndsMovement::OnEnter;
  store.addComponent(std::move(obstruction), id);
  if (selectable)
  {
    store.addComponent(std::make_unique<components::SelectableComponent>(), id);
  }
  store.setBlueprint(id, &blueprint);
  g.positions.invalidateOccupancy();
  return id;
}

TEST_F(TerrainPanelSides, SceneryThatCannotBeSelectedIsDescribedInsteadOfTheTerrain)
{
  startCrossing();
  core::GameServices& g = game();
  gameui::TerrainView* view = screen.terrainView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(engine::SpriteFrameCache::singleton()->lookupFrameNamed("farmhouse-yard.png"), nullptr);
  // Three open hexes without units or side terrain.
  std::vector<int32_t> free;
  for (int32_t i = 0; i < g.world()->hexCount() && free.size() < 3; ++i)
  {
    const staticmodel::Hex* hex = g.world()->hexAt(i);
    bool sides = false;
    for (int32_t t = 0; t < 12; ++t)
    {
      sides = sides || hex->hasSideTerrainOnAnySide(t);
    }
    std::vector<uint32_t> there;
    g.positions.entitiesInHex(i, components::componentBit(components::Position), there);
    if (!sides && there.empty() && hex->getTerrain()->type() == staticmodel::HexTerrainType::Open &&
        hex->getSecondaryTerrainId() == 0)
    {
      free.push_back(i);
    }
  }
  ASSERT_EQ(free.size(), 3u);
  view->showHex(free[1]);
  const std::string terrainType = textOf("textTerrainType");

  // The blueprints outlive the game, which is closed after the test.
  blueprints.push_back(std::make_unique<components::Blueprint>(
      components::Blueprint::ComponentMap{}, nullptr, components::Blueprint::ChildMap{}, "farmhouse", 1));
  blueprints.push_back(std::make_unique<components::Blueprint>(
      components::Blueprint::ComponentMap{}, nullptr, components::Blueprint::ChildMap{}, "haystack", 1));
  const components::Blueprint& farmhouse = *blueprints[0];
  placeScenery(g, free[0], farmhouse, false);
  placeScenery(g, free[1], farmhouse, true);       // selectable: a unit's business, not the terrain's
  placeScenery(g, free[2], *blueprints[1], false); // no name for the panel
  frames_(1);

  tapHex(free[0]);
  EXPECT_EQ(textOf("textTerrainType"), "Farmhouse");
  EXPECT_EQ(textOf("textTerrainCover"), "Full");
  EXPECT_EQ(textOf("textTerrainMovement"), "Stops On Enter");
  auto* art = dynamic_cast<engine::ui::ImageView*>(control("imageTerrainNonSelectableEntity"));
  auto* art2 = dynamic_cast<engine::ui::ImageView*>(control("imageTerrainNonSelectableEntity2"));
  ASSERT_NE(art, nullptr);
  ASSERT_NE(art2, nullptr);
  EXPECT_TRUE(art->readVisibility());
  EXPECT_EQ(art->imageName(), "farmhouse-yard.png");
  EXPECT_TRUE(art2->readVisibility());
  EXPECT_EQ(art2->imageName(), "farmhouse-roof.png") << "without a middle layer the top one";
  picture("terrain-view-scenery");

  for (int32_t other : {free[1], free[2]})
  {
    view->showHex(other);
    EXPECT_EQ(textOf("textTerrainType"), terrainType) << other;
    EXPECT_FALSE(art->readVisibility()) << other;
    EXPECT_FALSE(art2->readVisibility()) << other;
    EXPECT_FALSE(shown("textTerrainMovement")) << other;
  }
  view->showHex(-1);
  EXPECT_FALSE(art->readVisibility());
  EXPECT_FALSE(shown("textTerrainType"));
}

TEST_F(TerrainPanelSides, AMapWithoutSideTerrainNeverOpensTheSection)
{
  startRidge();
  gameui::TerrainView* view = screen.terrainView();
  ASSERT_NE(view, nullptr);
  for (int32_t i = -1; i <= game().world()->hexCount(); ++i)
  {
    view->showHex(i);
    EXPECT_FALSE(shown("sideTerrainScrollView")) << i;
    EXPECT_TRUE(shownEdgeImages().empty()) << i;
  }
}

} // namespace
} // namespace gameuitest
