// The battle screen played by the mouse: scripted clicks arrive through the platform layer, the input
// handler turns them into map taps on the real screen, and the frames run as the program's (the input
// handler's step advances the simulation and the screen). A click on an own unit selects it, a click
// on a marked hex gives the order, and clicks that offer nothing give none.

#include "engine/device/GLViewImpl.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/gameui/AreaOutline.h"
#include "game/gameui/InputHandler.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "platform/uikit/TouchInput.h"
#include "tests/game/gameui/SelectionRig.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace gameuitest
{
namespace
{

class BattleClicksTest : public SelectionRig
{
protected:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;

  void SetUp() override
  {
    SelectionRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(kWidth, kHeight));
    view->assignDesignResolution(kWidth, kHeight, engine::ResolutionPolicy::Stretch);
    director->assignView(view);
    platform::uikit::takeTouchReports();

    // The program's battle layer, which is the map root: the map (here the screen's hex marks) drawn by
    // the map camera.
    core::GameServices& g = game();
    scene = engine::Scene::make();
    scene->addReference();
    battleLayer = engine::Layer::make();
    battleLayer->addReference();
    scene->attachChild(battleLayer);
    battleLayer->attachChild(layer);
    mapCamera = engine::Camera::makeOrthographic(kWidth, kHeight, -1024.0f, 1024.0f);
    mapCamera->addReference();
    mapCamera->assignCameraFlag(gameui::InputHandler::MAP_CAMERA_MASK);
    scene->attachChild(mapCamera);
    input.emplace(*battleLayer, screen, g.windows, g.speed, g.session, *mapCamera, *battleLayer,
                  g.achievements, config, g.mod, false);
    g.camera.setInputHandler(&*input);
    director->stackScene(scene);
    frames(1);
    g.camera.applyCameras();
    frames(1);
    ASSERT_TRUE(input->isTouchInputActive());
  }

  void TearDown() override
  {
    if (root != nullptr && root->isBuilt())
    {
      game().camera.setInputHandler(nullptr);
    }
    input.reset();
    if (layer != nullptr && layer->readParent() != nullptr)
    {
      layer->detachFromParent();
    }
    for (engine::Ref* made : std::initializer_list<engine::Ref*>{mapCamera, battleLayer, scene})
    {
      if (made != nullptr)
      {
        made->dropReference();
      }
    }
    SelectionRig::TearDown();
  }

  // Frames of the loop as the program runs them: input, then the input handler's step (the simulation
  // and the screen), then drawing.
  void frames(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      director->runFrameWithStep(1.0f / 60.0f);
    }
  }
  // A press and a release at a scene point (y up), each on its own frame.
  void clickAt(engine::Vector2F scenePoint)
  {
    const float hostY = static_cast<float>(kHeight) - scenePoint.y;
    platform::uikit::pushScriptedTouch({1, scenePoint.x, hostY, platform::uikit::TouchPhase::Began});
    frames(1);
    platform::uikit::pushScriptedTouch({1, scenePoint.x, hostY, platform::uikit::TouchPhase::Ended});
    frames(1);
  }
  // Where the hex's centre shows in the window now; the view first moves there when it is off screen.
  engine::Vector2F viewPointOf(int32_t hex)
  {
    const engine::Vector2F centre = world().hexAt(hex)->getPosition();
    engine::Vector2F point(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
    input->mapToView(point);
    if (point.x < 0 || point.y < 0 || point.x >= kWidth || point.y >= kHeight)
    {
      game().camera.startPan(static_cast<int32_t>(game().players.localSide()), centre);
      frames(90);
      point = engine::Vector2F(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
      input->mapToView(point);
    }
    return point;
  }
  void clickHex(int32_t hex) { clickAt(viewPointOf(hex)); }

  // The first hex next to the unit that a possible move of its own reaches.
  int32_t adjacentDestination(uint32_t unit)
  {
    const staticmodel::Hex* start = world().hexAt(hexOf(unit));
    for (const auto& [hex, entry] : screen.targetOrders())
    {
      if (entry->order->type() == orders::Move && start->distanceTo(world().hexAt(hex)) == 1)
      {
        return hex;
      }
    }
    return -1;
  }

  engine::Scene* scene = nullptr;
  engine::Layer* battleLayer = nullptr;
  engine::Camera* mapCamera = nullptr;
  std::optional<gameui::InputHandler> input;
};

TEST_F(BattleClicksTest, AClickSelectsAUnitAndAClickOnAMarkedHexMovesItThere)
{
  clickHex(hexOf(HUSSARS));
  ASSERT_EQ(selection(), HUSSARS);
  EXPECT_FALSE(screen.targetOrders().empty());
  EXPECT_TRUE(orderedUnits().empty());
  // Every hex the hussars may move to is marked, in a move colour (white or light green).
  std::set<int32_t> moveHexes;
  for (const auto& [hex, entry] : screen.targetOrders())
  {
    if (entry->order->type() == orders::Move)
    {
      moveHexes.insert(hex);
    }
  }
  EXPECT_FALSE(moveHexes.empty());
  EXPECT_EQ(markedHexes(), moveHexes);
  for (const auto& [hex, colour] : marks())
  {
    const bool white = colour.r == 255 && colour.g == 255 && colour.b == 255;
    const bool lightGreen = colour.r == 191 && colour.g == 255 && colour.b == 191;
    EXPECT_TRUE(white || lightGreen) << "hex " << hex;
  }

  // The hussars' marks over the map's ground, drawn through the map camera at the view's zoom.
  frames(20);
  const testsupport::Frame frame = drawAt(*scene, 0.0f, 0.0f, engine::Color4F(0.42f, 0.62f, 0.30f, 1));
  testsupport::writePicture("battle-clicks-hussars-selected", frame.pixels, frame.width, frame.height);
  int white = 0;
  for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
  {
    white += frame.pixels[i] > 200 && frame.pixels[i + 1] > 200 && frame.pixels[i + 2] > 180 ? 1 : 0;
  }
  EXPECT_GT(white, 200) << "the move marks are drawn in the window";

  const int32_t destination = adjacentDestination(HUSSARS);
  ASSERT_GE(destination, 0);
  clickHex(destination);
  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: Move"});
  ASSERT_NE(orderOf(HUSSARS), nullptr);
  EXPECT_EQ(static_cast<const orders::MoveOrder&>(*orderOf(HUSSARS)).destinationHex(), destination);
  // The frames of the program walk the unit there.
  for (int i = 0; i < 600 && hexOf(HUSSARS) != destination; ++i)
  {
    frames(1);
  }
  EXPECT_EQ(hexOf(HUSSARS), destination);
}

TEST_F(BattleClicksTest, AClickOnAnEnemyInRangeGivesTheRangedAttack)
{
  standOn(BRITISH_LINE, 8);
  frames(2);
  clickHex(hexOf(BATTERY));
  ASSERT_EQ(selection(), BATTERY);
  const int32_t enemy = hexOf(BRITISH_LINE);
  // The enemy's hex is marked red.
  bool red = false;
  for (const auto& [hex, colour] : marks())
  {
    red = red || (hex == enemy && colour.r == 255 && colour.g == 0 && colour.b == 0);
  }
  EXPECT_TRUE(red);
  const auto target = screen.targetOrders().find(enemy);
  ASSERT_NE(target, screen.targetOrders().end());
  ASSERT_EQ(target->second->order->type(), orders::RangedAttack);

  clickHex(enemy);

  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: RangedAttack"});
  ASSERT_NE(orderOf(BATTERY), nullptr);
  EXPECT_EQ(static_cast<const orders::RangedAttackOrder&>(*orderOf(BATTERY)).targetEntity(), BRITISH_LINE);
}

TEST_F(BattleClicksTest, ClicksThatOfferNoOrderGiveNone)
{
  struct Case
  {
    const char* what;
    std::function<void()> before;
    std::function<void()> click;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"an empty hex with nothing selected", [] {}, [&] { clickHex(hexOf(BATTERY) + 2); }},
      {"an enemy in sight out of the battery's reach",
       [&]
       {
         standOn(BRITISH_LINE, 24);
         frames(2);
         clickHex(hexOf(BATTERY));
       },
       [&] { clickHex(24); }},
      {"a marked hex in the enemy's turn",
       [&]
       {
         clickHex(hexOf(HUSSARS));
         counter().phasingSide = 1;
       },
       [&] { clickHex(adjacentDestination(HUSSARS)); }},
      {"points outside the window", [&] { clickHex(hexOf(HUSSARS)); },
       [&]
       {
         clickAt(engine::Vector2F(-40.0f, -40.0f));
         clickAt(engine::Vector2F(kWidth + 500.0f, kHeight + 500.0f));
         clickAt(engine::Vector2F(nan, nan));
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.before();
    c.click();
    frames(2);
    EXPECT_TRUE(orderedUnits().empty());
    EXPECT_TRUE(dispatched().empty());
    counter().phasingSide = FRENCH;
    screen.clearSelection(NO_UNIT);
  }
}

// Area outline: the layer point of each shown piece back to its hex, and the piece's frame.
struct OutlinePiece
{
  int32_t hex;
  const engine::SpriteFrame* frame;
  engine::ByteRGB colour;
  bool height;
};

std::vector<OutlinePiece> outlinePieces(const gameui::AreaOutline& outline, const staticmodel::World& world,
                                        const staticmodel::Mod& mod)
{
  std::vector<OutlinePiece> found;
  for (const auto kind : {gameui::MaskSprites::Plain, gameui::MaskSprites::HeightClipped})
  {
    for (engine::Sprite* sprite : outline.pieces().shown(kind))
    {
      int32_t at = -1;
      for (int32_t i = 0; i < world.hexCount() && at < 0; ++i)
      {
        const staticmodel::Hex* hex = world.hexAt(i);
        const bool foot = hex->hasLowerNeighbour();
        const float lift =
            mod.hillHeight() * static_cast<float>(hex->getElevation()) - (foot ? mod.hillHeight() : 0.0f);
        const engine::Vector2F p =
            gameui::mapPointToLayer(hex->getPosition(), lift, mod.hexSize(), mod.hexSideAngleSine());
        at = p.x == sprite->readPositionX() && p.y == sprite->readPositionY() ? i : -1;
      }
      found.push_back(
          {at, sprite->readFrame(), sprite->readColour(), kind == gameui::MaskSprites::HeightClipped});
    }
  }
  return found;
}

TEST_F(BattleClicksTest, AClickOnTheBatteryOutlinesItsReachAndAClickElsewhereClearsIt)
{
  const staticmodel::Mod& mod = game().mod;
  clickHex(hexOf(BATTERY));
  ASSERT_EQ(selection(), BATTERY);
  ASSERT_NE(screen.areaOutline(), nullptr);

  // The outlined hexes are the guns' reach as the ranged rules give it.
  std::set<int32_t> reach;
  orders::RangedAttackOrder::reachHexesOfAllWeapons(BATTERY, game().store, world(), game().combatInfo,
                                                    game().positions, reach, mod);
  ASSERT_FALSE(reach.empty());
  EXPECT_EQ(screen.outlinedHexes(), reach);

  // One piece on every hex of the reach that is not surrounded by it, in the outline colour, framed by
  // the hex's set mask, and drawn with the height program exactly at the foot of a slope.
  std::map<int32_t, int32_t> border;
  for (int32_t hex : reach)
  {
    const int32_t mask = gameui::AreaOutline::setMask(*world().hexAt(hex), reach);
    if (mask < 63)
    {
      border[hex] = mask;
    }
  }
  const std::vector<OutlinePiece> pieces = outlinePieces(*screen.areaOutline(), world(), mod);
  ASSERT_EQ(pieces.size(), border.size());
  engine::SpriteFrameCache& cache = *engine::SpriteFrameCache::singleton();
  int32_t heightPieces = 0;
  for (const OutlinePiece& piece : pieces)
  {
    ASSERT_TRUE(border.contains(piece.hex)) << piece.hex;
    EXPECT_EQ(piece.frame, cache.lookupFrameNamed(gameui::AreaOutline::frameName(border[piece.hex])))
        << "hex " << piece.hex;
    EXPECT_EQ(piece.colour.r, mod.areaOutlineColour().r);
    EXPECT_EQ(piece.colour.g, mod.areaOutlineColour().g);
    EXPECT_EQ(piece.colour.b, mod.areaOutlineColour().b);
    EXPECT_EQ(piece.height, world().hexAt(piece.hex)->hasLowerNeighbour()) << "hex " << piece.hex;
    heightPieces += piece.height ? 1 : 0;
  }
  EXPECT_GT(heightPieces, 0) << "the ridge's slopes carry height pieces";

  // The outline over the map, in the window: orange pixels where the border runs.
  frames(10);
  const testsupport::Frame frame = drawAt(*scene, 0.0f, 0.0f, engine::Color4F(0.42f, 0.62f, 0.30f, 1));
  testsupport::writePicture("battle-clicks-battery-outline", frame.pixels, frame.width, frame.height);
  int orange = 0;
  for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
  {
    orange += frame.pixels[i] > 200 && frame.pixels[i + 1] > 90 && frame.pixels[i + 1] < 170 &&
                      frame.pixels[i + 2] < 60
                  ? 1
                  : 0;
  }
  EXPECT_GT(orange, 100) << "the outline is drawn in the window";

  // A click on a hex that offers nothing clears the selection and the outline; the pieces are kept.
  int32_t far = -1;
  for (int32_t i = 0; i < world().hexCount() && far < 0; ++i)
  {
    std::vector<uint32_t> standing;
    game().positions.entitiesInHex(i, components::componentBit(components::Allegiance), standing);
    far = !reach.contains(i) && !screen.targetOrders().contains(i) && standing.empty() ? i : -1;
  }
  ASSERT_GE(far, 0);
  clickHex(far);
  EXPECT_LT(selection(), 0);
  EXPECT_TRUE(screen.outlinedHexes().empty());
  EXPECT_TRUE(outlinePieces(*screen.areaOutline(), world(), mod).empty());
  EXPECT_EQ(screen.areaOutline()->pieces().free(gameui::MaskSprites::Plain).size() +
                screen.areaOutline()->pieces().free(gameui::MaskSprites::HeightClipped).size(),
            pieces.size());
}

// The outline's pieces by set mask: a lone hex, two neighbours, a hex ringed by its six neighbours.
TEST_F(BattleClicksTest, TheOutlinePiecesFollowTheSetMask)
{
  gameui::AreaOutline& outline = *screen.areaOutline();
  const staticmodel::Mod& mod = game().mod;
  // An inner hex whose six neighbours exist.
  const staticmodel::Hex* centre = nullptr;
  for (int32_t i = 0; i < world().hexCount() && centre == nullptr; ++i)
  {
    const staticmodel::Hex* hex = world().hexAt(i);
    bool inner = true;
    for (int32_t d = 0; d < 6; ++d)
    {
      inner = inner && hex->getNeighbour(d) != nullptr;
    }
    centre = inner ? hex : nullptr;
  }
  ASSERT_NE(centre, nullptr);
  const int32_t a = centre->getIndex();
  const int32_t b = centre->getNeighbour(1)->getIndex();
  std::set<int32_t> ring{a};
  for (int32_t d = 0; d < 6; ++d)
  {
    ring.insert(centre->getNeighbour(d)->getIndex());
  }
  const struct
  {
    std::set<int32_t> hexes;
    std::map<int32_t, int32_t> masks; // hex to the mask of its piece
    std::size_t pieces;
  } cases[] = {
      {{a}, {{a, 0}}, 1},
      // B lies in direction 1 of A: A sees it with weight 8, B sees A in direction 4, weight 1.
      {{a, b}, {{a, 8}, {b, 1}}, 2},
      // The ringed centre has mask 63 and no piece.
      {ring, {}, 6},
      {{}, {}, 0},
      // Hexes off the map are passed over.
      {{-1, world().hexCount(), a}, {{a, 0}}, 1},
  };
  for (const auto& c : cases)
  {
    outline.show(c.hexes);
    const std::vector<OutlinePiece> pieces = outlinePieces(outline, world(), mod);
    EXPECT_EQ(pieces.size(), c.pieces);
    for (const OutlinePiece& piece : pieces)
    {
      EXPECT_NE(piece.hex, c.hexes.size() == 7 ? a : -1) << "the ringed centre has no piece";
      const auto expected = c.masks.find(piece.hex);
      if (expected != c.masks.end())
      {
        EXPECT_EQ(gameui::AreaOutline::setMask(*world().hexAt(piece.hex), c.hexes), expected->second);
        EXPECT_EQ(piece.frame, engine::SpriteFrameCache::singleton()->lookupFrameNamed(
                                   gameui::AreaOutline::frameName(expected->second)));
      }
    }
  }
  EXPECT_EQ(gameui::AreaOutline::frameName(0), "core-ingame-alpha/outline00.png");
  EXPECT_EQ(gameui::AreaOutline::frameName(62), "core-ingame-alpha/outline62.png");

  // Without a world the outline draws nothing; a later world draws again.
  outline.clearWorld();
  outline.show({a});
  EXPECT_TRUE(outlinePieces(outline, world(), mod).empty());
  outline.setWorld(&world());
  outline.show({a});
  EXPECT_EQ(outlinePieces(outline, world(), mod).size(), 1u);
}

} // namespace
} // namespace gameuitest
