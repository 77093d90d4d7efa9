// The battle screen's map markers on the ridge skirmish, in the screen's frame loop: the facing view's
// three ways of turning a unit, the path arrows of a planned move, the selection ring, the
// loss-expectation markers of a selected unit's attacks and the off-screen arrow towards the units
// that still have to act, with pictures of each.

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/LossExpectationMarkers.h"
#include "game/gameui/MapSpriteButton.h"
#include "game/gameui/OffScreenUnitArrow.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/SelectionRing.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/HexHighlight.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/UnitInfoController.h"
#include "game/wincontrollers/UnitRoster.h"
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;

constexpr uint32_t kHussars = 11;
constexpr float kMarkerPi = 3.14159265f;

class MapMarkers : public BattleScreenRig
{
protected:
  void SetUp() override
  {
    BattleScreenRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    startRidge();
    // The battery's guns walk out to their places first.
    frames_(40);
    ASSERT_NE(screen.possibleOrders(), nullptr);
  }

  const staticmodel::World& world() { return *game().world(); }
  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }
  engine::Vector2F scenePointOf(int32_t hex)
  {
    const engine::Vector2F centre = world().hexAt(hex)->getPosition();
    return engine::Vector2F(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
  }
  // A finished touch (or click) on the hex's centre, as the input handler reports it.
  void tapHex(int32_t hex, bool fromMouse = false)
  {
    const engine::Vector2F p = scenePointOf(hex);
    screen.tapMap(false, fromMouse, p.x, p.y);
  }
  void tapAt(const engine::Vector2F& scenePoint) { screen.tapMap(false, false, scenePoint.x, scenePoint.y); }
  engine::Vector2F facingOf(uint32_t unit)
  {
    return static_cast<const components::FacingComponent*>(
               game().store.getComponent(unit, components::Facing))
        ->direction;
  }
  void assignFacing(uint32_t unit, const engine::Vector2F& direction)
  {
    static_cast<components::FacingComponent*>(game().store.getComponent(unit, components::Facing))
        ->direction = direction;
  }
  std::shared_ptr<orders::Order> orderOf(uint32_t unit)
  {
    const auto* tree = static_cast<const components::BehaviourTreeComponent*>(
        game().store.getComponent(unit, components::BehaviourTree));
    return tree != nullptr ? tree->order : nullptr;
  }
  // The facing the unit's tree was ordered, in radians; NaN when its order is not a Face order.
  float orderedFacing(uint32_t unit)
  {
    const std::shared_ptr<orders::Order> order = orderOf(unit);
    return order != nullptr && order->type() == orders::Face
               ? static_cast<const orders::FaceOrder&>(*order).facing()
               : std::nanf("");
  }
  engine::SpriteFrame* frameNamed(const std::string& name)
  {
    return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
  }
  // The game scene (the map under the overlay) as a picture, whatever window is in front.
  void mapPicture(const std::string& name)
  {
    testsupport::Frame shot = drawAt(*gameScene, 0.0f, 0.0f, engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f));
    testsupport::writePicture(name, shot.pixels, shot.width, shot.height);
  }
  static float angleOf(const engine::Vector2F& v) { return std::atan2(v.y, v.x); }
  static float wrapped(float angle) { return std::remainder(angle, 2.0f * kMarkerPi); }
};

// ---------------------------------------------------------------------------------------------
// Facing view.

TEST_F(MapMarkers, TheMapTurnButtonsStandBesideTheUnitAndTurnItOneFacingEachWay)
{
  const staticmodel::Mod& mod = game().mod;
  // A battle window without turn buttons of its own.
  screen.facingView()->unbindWindowButtons();
  assignFacing(FRENCH_LINE, gamerules::vectorFromFacing(1));
  tapHex(hexOf(FRENCH_LINE));
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), FRENCH_LINE);
  ASSERT_TRUE(screen.possibleOrders()->canChangeFacing());
  gameui::FacingView& view = *screen.facingView();
  ASSERT_NE(view.leftButton(), nullptr);
  ASSERT_NE(view.rightButton(), nullptr);
  ASSERT_NE(view.leftButton()->sprite(), nullptr) << "the button art is on the sheet";
  EXPECT_TRUE(view.leftButton()->sprite()->readVisibility());
  EXPECT_TRUE(view.rightButton()->sprite()->readVisibility());
  // The anticlockwise button stands at the clockwise offset, and the other way round.
  const engine::Vector3F p = static_cast<const components::PositionComponent*>(
                                 game().store.getComponent(FRENCH_LINE, components::Position))
                                 ->position;
  const engine::Vector2F left = view.leftButton()->sprite()->readPosition();
  EXPECT_EQ(left.x, std::nearbyint((p.x + mod.clockwiseButtonOffset().x) * mod.hexSize().width));
  EXPECT_EQ(left.y, std::nearbyint((p.y + mod.clockwiseButtonOffset().y + mod.hexSideAngleSine() * p.z) *
                                   mod.hexSize().height));
  const engine::Vector2F right = view.rightButton()->sprite()->readPosition();
  EXPECT_EQ(right.x, std::nearbyint((p.x + mod.anticlockwiseButtonOffset().x) * mod.hexSize().width));
  frames_(1);
  mapPicture("map-markers-turn-buttons");

  // A pointer over the right button presses it; moving off releases it.
  screen.hoverMap(right);
  EXPECT_TRUE(view.rightButton()->isPressed());
  EXPECT_TRUE(view.rightButton()->sprite()->isShowingFrame(
      frameNamed("core-ingame-4444/button-facing-right-pressed.png")));
  screen.hoverMap(engine::Vector2F(right.x + 200.0f, right.y));
  EXPECT_FALSE(view.rightButton()->isPressed());
  EXPECT_TRUE(
      view.rightButton()->sprite()->isShowingFrame(frameNamed("core-ingame-4444/button-facing-right.png")));

  // Right turns clockwise: facing 1 (0 degrees) becomes -60 degrees.
  tapAt(right);
  EXPECT_NEAR(orderedFacing(FRENCH_LINE), -kMarkerPi / 3.0f, 1e-5f);
  frames_(90);
  EXPECT_NEAR(wrapped(angleOf(facingOf(FRENCH_LINE))), -kMarkerPi / 3.0f, 1e-3f);

  // Left turns back anticlockwise (a tap on the hex again would pick the general who shares it).
  screen.selectEntity(FRENCH_LINE, false, false);
  ASSERT_TRUE(screen.possibleOrders()->canChangeFacing());
  tapAt(view.leftButton()->sprite()->readPosition());
  EXPECT_NEAR(orderedFacing(FRENCH_LINE), 0.0f, 1e-5f);
  frames_(90);
  EXPECT_NEAR(wrapped(angleOf(facingOf(FRENCH_LINE))), 0.0f, 1e-3f);
}

TEST_F(MapMarkers, FaceSnappingTurnsOneFacingAndNothingForAUnitThatMayNotTurn)
{
  screen.facingView()->unbindWindowButtons();
  const struct
  {
    const char* text;
    float expected;
  } cases[] = {{"faceSnapping(60.0)", -kMarkerPi / 3.0f}, {"faceSnapping(-60.0)", kMarkerPi / 3.0f}};
  for (const auto& c : cases)
  {
    assignFacing(FRENCH_LINE, engine::Vector2F(1.0f, 0.0f));
    screen.selectEntity(FRENCH_LINE, false, false);
    ASSERT_TRUE(game().commands.runText(c.text)) << c.text;
    EXPECT_NEAR(orderedFacing(FRENCH_LINE), c.expected, 1e-5f) << c.text;
    frames_(90);
  }
  // An enemy selected: the listed side may not turn it; nothing is ordered and no buttons show.
  screen.selectEntity(BRITISH_LINE, false, false);
  ASSERT_FALSE(screen.possibleOrders()->canChangeFacing());
  ASSERT_TRUE(game().commands.runText("faceSnapping(60.0)"));
  EXPECT_EQ(orderOf(BRITISH_LINE), nullptr);
  EXPECT_FALSE(screen.facingView()->leftButton()->sprite()->readVisibility());
  // A turn of no degrees has no step to snap to: nothing is ordered.
  screen.selectEntity(FRENCH_LINE, false, false);
  const std::shared_ptr<orders::Order> before = orderOf(FRENCH_LINE);
  ASSERT_TRUE(game().commands.runText("faceSnapping(0.0)"));
  EXPECT_EQ(orderOf(FRENCH_LINE), before);
}

// Backspace's "cancel" puts a running facing drag away and marks the unit's orders again; a unit that
// starts to act loses its arrow and turn buttons at once.
TEST_F(MapMarkers, CancelEndsAFacingDragAndAStartedActionTakesTheTurnControlsAway)
{
  gameui::FacingView& view = *screen.facingView();
  // A click on the unit selects it and starts the drag.
  tapHex(hexOf(kHussars), true);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), kHussars);
  ASSERT_TRUE(view.isDragging());
  ASSERT_NE(view.facingArrow(), nullptr);
  ASSERT_TRUE(view.facingArrow()->readVisibility());
  ASSERT_TRUE(game().commands.runText("cancel();"));
  EXPECT_FALSE(view.isDragging());
  EXPECT_FALSE(view.facingArrow()->readVisibility());
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), kHussars) << "the unit stays chosen";
  EXPECT_FALSE(screen.targetOrders().empty()) << "its orders are marked again";
  EXPECT_EQ(orderOf(kHussars), nullptr) << "nothing was ordered";

  ASSERT_NE(view.rightButton(), nullptr);
  ASSERT_TRUE(view.rightButton()->sprite()->readVisibility());
  tapHex(hexOf(kHussars), true);
  ASSERT_TRUE(view.facingArrow()->readVisibility());
  game().events.raise(scripting::EventData(scripting::events::ActionStarted));
  EXPECT_FALSE(view.facingArrow()->readVisibility());
  EXPECT_FALSE(view.rightButton()->sprite()->readVisibility());
  EXPECT_FALSE(view.leftButton()->sprite()->readVisibility());
}

// The forces commands open the unit-information window on the listed side's first own unit, or on its
// first enemy unit.
TEST_F(MapMarkers, TheForcesCommandsShowTheFirstOwnOrEnemyUnit)
{
  const struct
  {
    const char* command;
    bool own;
  } cases[] = {{"showFriendlyForces();", true}, {"showEnemyForces();", false}};
  for (const auto& c : cases)
  {
    game().windows.closeWindow("unit-info");
    ASSERT_TRUE(game().commands.runText(c.command)) << c.command;
    ASSERT_TRUE(game().windows.isWindowOpen("unit-info")) << c.command;
    auto* info =
        dynamic_cast<wincontrollers::UnitInfoController*>(game().windows.findController("unit-info"));
    ASSERT_NE(info, nullptr);
    const wincontrollers::UnitRoster roster(screen.possibleOrders()->side(), game().store);
    const uint32_t expected = c.own ? roster.firstOwnUnit() : roster.firstOtherUnit();
    ASSERT_NE(expected, wincontrollers::UnitRoster::kNone);
    EXPECT_EQ(info->shownEntity(), expected) << c.command;
    EXPECT_EQ(logic::sideOf(game().store, expected) == screen.possibleOrders()->side(), c.own) << c.command;
  }
}

TEST_F(MapMarkers, AFacingDragFollowsThePointerSnappedToAFacingAndItsReleaseIssuesTheTurn)
{
  const int32_t here = hexOf(FRENCH_LINE);
  // A click on the unit starts the drag (the mouse's way of choosing the facing).
  tapHex(here, true);
  gameui::FacingView& view = *screen.facingView();
  ASSERT_TRUE(view.isDragging());
  ASSERT_NE(view.facingArrow(), nullptr);
  EXPECT_TRUE(view.facingArrow()->readVisibility());

  // The pointer two hexes away in a direction the unit does not face: the preview shows that
  // facing's arcs.
  const staticmodel::Hex* start = world().hexAt(here);
  const int32_t facingNow = gamerules::facingFromVector(facingOf(FRENCH_LINE));
  const staticmodel::Hex* aim = nullptr;
  for (const int32_t d : {3, 4, 2, 5, 1, 0})
  {
    const staticmodel::Hex* one = start->getNeighbour(d);
    if (aim == nullptr && d != facingNow && one != nullptr && one->getNeighbour(d) != nullptr)
    {
      aim = one->getNeighbour(d);
    }
  }
  ASSERT_NE(aim, nullptr);
  const engine::Vector2F aimPoint = scenePointOf(aim->getIndex());
  // Slightly off the line: the arrow snaps to the nearest facing.
  screen.hoverMap(engine::Vector2F(aimPoint.x + 3.0f, aimPoint.y + 2.0f));
  frames_(1);
  EXPECT_FALSE(screen.hexHighlight()->marks().shown(gameui::MaskSprites::Plain).empty() &&
               screen.hexHighlight()->marks().shown(gameui::MaskSprites::HeightClipped).empty())
      << "the facing's arcs are marked";
  mapPicture("map-markers-facing-drag");

  // A release on the unit's own position gives nothing and keeps the drag.
  const engine::Vector3F p = static_cast<const components::PositionComponent*>(
                                 game().store.getComponent(FRENCH_LINE, components::Position))
                                 ->position;
  screen.tapMap(false, false, p.x * game().mod.hexSize().width, p.y * game().mod.hexSize().height);
  EXPECT_TRUE(view.isDragging());
  EXPECT_NE(orderOf(FRENCH_LINE) != nullptr ? orderOf(FRENCH_LINE)->type() : -1, orders::Face);

  screen.tapMap(false, false, aimPoint.x + 3.0f, aimPoint.y + 2.0f);
  EXPECT_FALSE(view.isDragging());
  EXPECT_FALSE(view.facingArrow()->readVisibility());
  const engine::Vector3F from = static_cast<const components::PositionComponent*>(
                                    game().store.getComponent(FRENCH_LINE, components::Position))
                                    ->position;
  const engine::Vector2F towards((aimPoint.x + 3.0f) / game().mod.hexSize().width - from.x,
                                 (aimPoint.y + 2.0f) / game().mod.hexSize().height - from.y);
  const engine::Vector2F expected = gamerules::vectorFromFacing(gamerules::facingFromVector(towards));
  EXPECT_NEAR(orderedFacing(FRENCH_LINE), angleOf(expected), 1e-5f);
  frames_(90);
  EXPECT_NEAR(facingOf(FRENCH_LINE).x, expected.x, 1e-3f);
  EXPECT_NEAR(facingOf(FRENCH_LINE).y, expected.y, 1e-3f);
}

// The battle window has no turn buttons of its own (fixed ones stood mid-map, over hexes and units, and
// turned nothing): the buttons beside the selected unit turn it.
TEST_F(MapMarkers, TheBattleWindowLeavesTheTurningToTheButtonsBesideTheUnit)
{
  engine::Node* root = overlayRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(menuui::findNamedButton(root, "turnClockwiseButton"), nullptr);
  EXPECT_EQ(menuui::findNamedButton(root, "turnAnticlockwiseButton"), nullptr);

  gameui::FacingView& view = *screen.facingView();
  assignFacing(kHussars, engine::Vector2F(1.0f, 0.0f));
  screen.selectEntity(kHussars, false, false);
  ASSERT_TRUE(screen.possibleOrders()->canChangeFacing());
  ASSERT_NE(view.rightButton(), nullptr) << "the buttons beside the unit are made";
  ASSERT_NE(view.rightButton()->sprite(), nullptr);
  EXPECT_TRUE(view.rightButton()->sprite()->readVisibility());
  EXPECT_TRUE(view.leftButton()->sprite()->readVisibility());
  frames_(1);
  mapPicture("map-markers-turn-buttons-beside-the-unit");
  tapAt(view.rightButton()->sprite()->readPosition());
  EXPECT_NEAR(orderedFacing(kHussars), -kMarkerPi / 3.0f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Map sprite buttons.

TEST_F(MapMarkers, AMapButtonTakesTapsOnItsBoxEdgesIncludedAndOnlyWhileShown)
{
  int runs = 0;
  game().commands.registerCommand(
      "markerTestTap", [&runs] { ++runs; }, "", this);
  engine::Node* parent = engine::Node::make();
  parent->addReference();
  {
    gameui::MapSpriteButton button(*parent, "markerTestTap()", "core-ingame-4444/button-facing-left.png",
                                   "core-ingame-4444/button-facing-left-pressed.png", *frames,
                                   game().commands);
    ASSERT_NE(button.sprite(), nullptr);
    button.setPosition(engine::Vector2F(100.0f, 50.0f));
    const engine::Extent2F size = button.sprite()->readContentExtent();
    const float halfWidth = size.width * 0.5f;
    const float halfHeight = size.height * 0.5f;
    EXPECT_TRUE(button.tap(engine::Vector2F(100.0f + halfWidth, 50.0f - halfHeight)));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button.tap(engine::Vector2F(100.0f + halfWidth + 0.5f, 50.0f)));
    EXPECT_EQ(runs, 1);
    // Into the box once, within it, out again.
    engine::SpriteFrame* normal = frameNamed("core-ingame-4444/button-facing-left.png");
    engine::SpriteFrame* pressed = frameNamed("core-ingame-4444/button-facing-left-pressed.png");
    button.hover(engine::Vector2F(100.0f, 50.0f));
    EXPECT_TRUE(button.sprite()->isShowingFrame(pressed));
    button.hover(engine::Vector2F(101.0f, 51.0f));
    EXPECT_TRUE(button.isPressed());
    button.hover(engine::Vector2F(300.0f, 50.0f));
    EXPECT_TRUE(button.sprite()->isShowingFrame(normal));
    EXPECT_FALSE(button.isPressed());
    button.setVisible(false);
    EXPECT_FALSE(button.tap(engine::Vector2F(100.0f, 50.0f)));
    EXPECT_EQ(runs, 1);
  }
  {
    // Without its frame the button has no sprite: no tap, and showing or moving it does nothing.
    testsupport::LogLines log;
    gameui::MapSpriteButton missing(*parent, "markerTestTap()", "core-ingame-4444/no-such-button.png",
                                    "core-ingame-4444/no-such-button.png", *frames, game().commands);
    EXPECT_EQ(missing.sprite(), nullptr);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Missing frame: core-ingame-4444/no-such-button.png"});
    missing.setVisible(true);
    missing.setPosition(engine::Vector2F(0.0f, 0.0f));
    missing.hover(engine::Vector2F(0.0f, 0.0f));
    EXPECT_FALSE(missing.tap(engine::Vector2F(0.0f, 0.0f)));
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(parent->readChildren().empty()) << "the buttons took their sprites with them";
  parent->dropReference();
  game().commands.removeOwner(this);
}

// ---------------------------------------------------------------------------------------------
// Path arrows.

// The hex in the direction from the given one; fails the test when off the map.
const staticmodel::Hex* step(const staticmodel::Hex* from, int32_t direction)
{
  const staticmodel::Hex* next = from != nullptr ? from->getNeighbour(direction) : nullptr;
  EXPECT_NE(next, nullptr);
  return next;
}

TEST_F(MapMarkers, PathPiecesFollowHowThePathBendsAtEachHex)
{
  gameui::PathArrow& arrow = *screen.pathArrow();
  // A hex with all six neighbours, and three more hexes in direction 1.
  const staticmodel::Hex* centre = nullptr;
  for (int32_t i = 0; i < world().hexCount() && centre == nullptr; ++i)
  {
    const staticmodel::Hex* h = world().hexAt(i);
    bool inside = true;
    for (int32_t d = 0; d < 6; ++d)
    {
      inside = inside && h->getNeighbour(d) != nullptr;
    }
    const staticmodel::Hex* along = h;
    for (int32_t n = 0; n < 3 && along != nullptr; ++n)
    {
      along = along->getNeighbour(1);
    }
    centre = inside && along != nullptr ? h : nullptr;
  }
  ASSERT_NE(centre, nullptr);
  // Middle pieces: in from side b, out through side c, by k = (b - c) mod 6.
  const struct
  {
    int32_t b;
    int32_t c;
    const char* body;
    float angle;
  } middles[] = {
      {0, 3, "core-ingame-alpha/arrow0.png", 0.0f},
      {1, 3, "core-ingame-alpha/arrow1.png", kMarkerPi / 3.0f},                           // k = 4
      {1, 5, "core-ingame-alpha/arrow1.png", kMarkerPi / 3.0f + 4.0f * kMarkerPi / 3.0f}, // k = 2
      {2, 1, "core-ingame-alpha/arrow2.png", 2.0f * kMarkerPi / 3.0f - kMarkerPi / 3.0f}, // k = 1
      {2, 3, "core-ingame-alpha/arrow2.png", 2.0f * kMarkerPi / 3.0f},                    // k = 5
  };
  for (const auto& m : middles)
  {
    const staticmodel::Hex* prev = step(centre, m.b);
    const staticmodel::Hex* next = step(centre, m.c);
    arrow.show({prev, centre, next}, {});
    ASSERT_EQ(arrow.pieces().size(), 2u) << m.body;
    EXPECT_TRUE(arrow.pieces()[0].body->isShowingFrame(frameNamed("core-ingame-alpha/arrow3.png")));
    const gameui::PathArrow::Piece& middle = arrow.pieces()[1];
    ASSERT_NE(middle.body, nullptr);
    EXPECT_TRUE(middle.body->isShowingFrame(frameNamed(m.body))) << m.b << " to " << m.c;
    EXPECT_NEAR(middle.angle, m.angle, 1e-5f) << m.b << " to " << m.c;
    EXPECT_EQ(middle.outline->readParent(), pathArrowLayer);
    EXPECT_EQ(middle.body->readParent(), pathArrowTopLayer);
  }
  // A path that doubles back leaves that hex without sprites.
  arrow.show({step(centre, 0), centre, step(centre, 0)}, {});
  ASSERT_EQ(arrow.pieces().size(), 2u);
  EXPECT_EQ(arrow.pieces()[1].body, nullptr);

  // Two hexes: a start piece, and an arrowhead only towards a target.
  const staticmodel::Hex* next = step(centre, 1);
  arrow.show({centre, next}, {});
  EXPECT_EQ(arrow.pieces().size(), 1u);
  arrow.show({centre, next}, {step(next, 1)});
  ASSERT_EQ(arrow.pieces().size(), 2u);
  EXPECT_TRUE(arrow.pieces()[1].body->isShowingFrame(frameNamed("core-ingame-alpha/arrow4.png")));
  EXPECT_NEAR(arrow.pieces()[1].angle, kMarkerPi / 3.0f + kMarkerPi, 1e-5f);
  // A target two hexes away is aimed at by the centre-to-centre direction.
  const staticmodel::Hex* far = step(step(next, 1), 1);
  arrow.show({centre, next}, {far});
  ASSERT_EQ(arrow.pieces().size(), 2u);
  EXPECT_EQ(arrow.pieces()[1].angle, arrow.pieces()[1].angle);
  EXPECT_NEAR(arrow.pieces()[1].angle,
              static_cast<float>(next->directionTo(far)) * kMarkerPi / 3.0f + kMarkerPi, 1e-5f);
  // One hex, and no hexes: nothing.
  arrow.show({centre}, {step(centre, 2)});
  EXPECT_TRUE(arrow.pieces().empty());
  arrow.show({}, {});
  EXPECT_TRUE(arrow.pieces().empty());
  EXPECT_TRUE(pathArrowTopLayer->readChildren().empty()) << "the last pieces were taken off";
}

TEST_F(MapMarkers, HoveringOverAMoveDestinationDrawsThePathSearchsRouteBendingAtEveryStep)
{
  tapHex(hexOf(kHussars));
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), kHussars);
  // The move destination whose route bends most.
  int32_t best = -1;
  std::vector<int32_t> bestRoute;
  int32_t bestBends = -1;
  for (const auto& [hex, entry] : screen.targetOrders())
  {
    if (entry->order->type() != orders::Move)
    {
      continue;
    }
    screen.hoverMap(scenePointOf(hex));
    const auto& pieces = screen.pathArrow()->pieces();
    int32_t bends = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i)
    {
      bends += pieces[i].body != nullptr &&
                       !pieces[i].body->isShowingFrame(frameNamed("core-ingame-alpha/arrow0.png"))
                   ? 1
                   : 0;
    }
    if (bends > bestBends)
    {
      bestBends = bends;
      best = hex;
    }
  }
  ASSERT_GE(best, 0) << "the hussars may move";
  ASSERT_GE(bestBends, 1) << "some route bends";

  // The same route as the path search gives, one piece per hex but the last.
  screen.hoverMap(scenePointOf(best));
  gamerules::EnemyDistanceMap distances(game().store, world(), 0);
  const auto search = orders::MoveOrder::makeMoveSearch(kHussars, game().store, world(), game().entityInfo,
                                                        game().moveInfo, game().mod, distances);
  ASSERT_NE(search, nullptr);
  search->allowance = game().moveInfo.movementAllowance(kHussars);
  search->fog = true;
  const auto paths =
      search->reachablePaths(std::make_shared<gamerules::StandardHexPath>(hexOf(kHussars), search), world());
  const std::vector<int32_t> route = paths.at(best)->hexSequence();
  const auto& pieces = screen.pathArrow()->pieces();
  ASSERT_EQ(pieces.size(), route.size() - 1);
  const engine::Vector2F first = world().hexAt(route.front())->getPosition();
  EXPECT_EQ(pieces.front().position.x, first.x);
  EXPECT_EQ(pieces.front().position.y, first.y);
  for (std::size_t i = 1; i < pieces.size(); ++i)
  {
    const staticmodel::Hex* cur = world().hexAt(route[i]);
    const int32_t b = cur->directionOfNeighbour(world().hexAt(route[i - 1]));
    const int32_t c = cur->directionOfNeighbour(world().hexAt(route[i + 1]));
    const int32_t k = ((b - c) % 6 + 6) % 6;
    const char* body = k == 3               ? "core-ingame-alpha/arrow0.png"
                       : (k == 2 || k == 4) ? "core-ingame-alpha/arrow1.png"
                                            : "core-ingame-alpha/arrow2.png";
    EXPECT_EQ(pieces[i].position.x, cur->getPosition().x) << "step " << i;
    EXPECT_TRUE(pieces[i].body->isShowingFrame(frameNamed(body))) << "step " << i << " k " << k;
  }
  frames_(1);
  mapPicture("map-markers-move-path");

  // Off any destination, and with the selection gone, the arrow goes.
  screen.hoverMap(scenePointOf(hexOf(BRITISH_LINE)));
  EXPECT_TRUE(screen.pathArrow()->pieces().empty());
  screen.hoverMap(scenePointOf(best));
  EXPECT_FALSE(screen.pathArrow()->pieces().empty());
  screen.clearSelection(0xFFFFFFFF);
  EXPECT_TRUE(screen.pathArrow()->pieces().empty());
}

// ---------------------------------------------------------------------------------------------
// Selection ring.

TEST_F(MapMarkers, TheRingTurnsUnderTheSelectedUnitBlueForOwnRedForOthers)
{
  gameui::SelectionRing& ring = *screen.selectionRing();
  screen.selectEntity(FRENCH_LINE, false, false);
  frames_(1);
  ASSERT_NE(ring.ring(), nullptr);
  EXPECT_TRUE(ring.ring()->readVisibility());
  const engine::ByteRGB own = ring.ring()->readColour();
  EXPECT_EQ(std::vector<int>({own.r, own.g, own.b}), std::vector<int>({0, 0, 255}));
  const engine::Vector3F p = static_cast<const components::PositionComponent*>(
                                 game().store.getComponent(FRENCH_LINE, components::Position))
                                 ->position;
  EXPECT_EQ(ring.ring()->readPosition().x, std::nearbyint(p.x * game().mod.hexSize().width));
  mapPicture("map-markers-selection-ring");

  screen.selectEntity(BRITISH_LINE, false, false);
  frames_(1);
  const engine::ByteRGB other = ring.ring()->readColour();
  EXPECT_EQ(std::vector<int>({other.r, other.g, other.b}), std::vector<int>({255, 0, 0}));

  screen.clearSelection(0xFFFFFFFF);
  EXPECT_FALSE(ring.ring()->readVisibility());
  EXPECT_EQ(ring.entity(), gameui::SelectionRing::kNoEntity);
  // After the selection goes, the pulse starts bright again.
  EXPECT_EQ(screen.pulse().value, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Loss-expectation markers.

TEST_F(MapMarkers, EveryEnemyTheSelectedUnitCanShootShowsItsEstimatedLosses)
{
  // The sample mod shows meters: a full meter is 10 expected losses.
  ASSERT_FALSE(game().mod.targetHighlightPercentage());
  // The British line brought within the battery's reach.
  auto* position = static_cast<components::PositionComponent*>(
      game().store.getComponent(BRITISH_LINE, components::Position));
  const engine::Vector2F reach = world().hexAt(8)->getPosition();
  position->position = engine::Vector3F(reach.x, reach.y, position->position.z);
  game().positions.invalidateOccupancy();
  frames_(2);
  std::map<uint32_t, const orders::PossibleRangedAttack*> targets;
  uint32_t shooter = 0;
  for (uint32_t unit : {BATTERY, FRENCH_LINE, kHussars})
  {
    screen.selectEntity(unit, false, false);
    targets.clear();
    for (const auto& [hex, entry] : screen.targetOrders())
    {
      if (entry->order->type() == orders::RangedAttack)
      {
        const auto& order = static_cast<const orders::RangedAttackOrder&>(*entry->order);
        targets.emplace(order.targetEntity(), dynamic_cast<const orders::PossibleRangedAttack*>(entry.get()));
      }
    }
    shooter = unit;
    if (!targets.empty())
    {
      break;
    }
  }
  ASSERT_FALSE(targets.empty()) << "some French unit can shoot";
  engine::SpriteFrame* loss = frameNamed("core-ingame-4444/loss-expectation.png");
  ASSERT_NE(loss, nullptr);
  // One meter per target that can be hurt, as wide as its estimate; an icon for each other target;
  // each over its target's hex.
  const auto& meters = screen.lossMarkers()->meters();
  const auto& icons = screen.lossMarkers()->cannotDamageIcons();
  std::size_t meter = 0;
  std::size_t icon = 0;
  for (const auto& [target, entry] : targets)
  {
    const engine::Vector2F centre = game().positions.hexOfEntity(target)->getPosition();
    const float expectedX =
        std::nearbyint(game().mod.hexSize().width * (centre.x + game().mod.lossExpectationMeterOffset().x));
    if (entry->expectedResult > 1.1920929e-7f)
    {
      ASSERT_LT(meter, meters.size());
      const engine::Sprite& bar = *meters[meter++];
      EXPECT_TRUE(bar.readVisibility());
      const float shown = entry->expectedResult / 10.0f * loss->rect.size.width;
      EXPECT_NEAR(bar.readRect().size.width, shown, 1e-4f) << "target " << target;
      EXPECT_NEAR(bar.readPosition().x,
                  expectedX -
                      (loss->rect.size.height + frames->scale() * (loss->rect.size.width - shown) / 2.0f),
                  1e-3f);
    }
    else
    {
      ASSERT_LT(icon, icons.size());
      EXPECT_TRUE(icons[icon++]->readVisibility());
    }
  }
  for (std::size_t n = meter; n < meters.size(); ++n)
  {
    EXPECT_FALSE(meters[n]->readVisibility());
  }
  EXPECT_GT(meter + icon, 0u) << shooter;
  frames_(1);
  mapPicture("map-markers-loss-meters");

  // Gone with the selection.
  screen.clearSelection(0xFFFFFFFF);
  for (const engine::Sprite* bar : meters)
  {
    EXPECT_FALSE(bar->readVisibility());
  }
}

TEST_F(MapMarkers, ChargeAndMeleeShowBothSidesMetersAndAnEvadingTargetItsIcon)
{
  gameui::LossExpectationMarkers& markers = *screen.lossMarkers();
  const int32_t attackHex = hexOf(BRITISH_LINE);
  gameui::LossExpectationMarkers::TargetOrders orders;
  orders.emplace(BRITISH_LINE,
                 std::make_shared<orders::PossibleCharge>(
                     std::make_shared<orders::ChargeOrder>(kHussars, attackHex, attackHex, BRITISH_LINE),
                     2.5f, 5.0f, true));
  orders.emplace(BATTERY + 100,
                 std::make_shared<orders::PossibleMelee>(
                     std::make_shared<orders::MeleeOrder>(kHussars, BATTERY + 100), 1.0f, 1.0f));
  markers.show(orders);
  // The melee's target does not exist: skipped.
  ASSERT_EQ(markers.meters().size(), 2u);
  ASSERT_EQ(markers.willEvadeIcons().size(), 1u);
  EXPECT_TRUE(markers.willEvadeIcons()[0]->readVisibility());
  engine::SpriteFrame* loss = frameNamed("core-ingame-4444/loss-expectation.png");
  ASSERT_NE(loss, nullptr);
  // A full meter is 10: 2.5 shows a quarter of the frame, the attacker's 5 half of its own.
  EXPECT_NEAR(markers.meters()[0]->readRect().size.width, loss->rect.size.width * 0.25f, 1e-4f);
  EXPECT_NEAR(markers.meters()[1]->readRect().size.width,
              frameNamed("core-ingame-4444/loss-expectation-attacker.png")->rect.size.width * 0.5f, 1e-4f);
  // The defender's meter stands one meter height above the attacker's.
  EXPECT_NEAR(markers.meters()[0]->readPosition().y - markers.meters()[1]->readPosition().y,
              loss->rect.size.height * frames->scale(), 1e-4f);
  frames_(1);
  mapPicture("map-markers-charge-meters");

  // A melee alone: two meters, no icon; the earlier icon is hidden, not dropped.
  orders.clear();
  orders.emplace(BRITISH_LINE, std::make_shared<orders::PossibleMelee>(
                                   std::make_shared<orders::MeleeOrder>(kHussars, BRITISH_LINE), 3.0f, 1.0f));
  markers.show(orders);
  EXPECT_TRUE(markers.meters()[0]->readVisibility());
  EXPECT_TRUE(markers.meters()[1]->readVisibility());
  EXPECT_FALSE(markers.willEvadeIcons()[0]->readVisibility());
  markers.show({});
  EXPECT_FALSE(markers.meters()[0]->readVisibility());
  EXPECT_EQ(markers.meters().size(), 2u) << "kept for reuse";
}

// ---------------------------------------------------------------------------------------------
// Off-screen arrow.

TEST_F(MapMarkers, TheOffScreenArrowPointsAtTheFreshUnitsOnlyWhileNoneIsInView)
{
  gameui::OffScreenUnitArrow& arrow = *screen.offScreenArrow();
  ASSERT_NE(arrow.arrow(), nullptr);
  const uint32_t cameraEntity = game().camera.localCameraEntity();
  ASSERT_NE(cameraEntity, state::NO_ENTITY);
  auto* centre = static_cast<components::PositionComponent*>(
      game().store.getComponent(cameraEntity, components::Position));
  ASSERT_NE(centre, nullptr);
  const engine::Vector3F unit = static_cast<const components::PositionComponent*>(
                                    game().store.getComponent(kHussars, components::Position))
                                    ->position;

  // The view on the French: hidden.
  centre->position = unit;
  arrow.update();
  EXPECT_FALSE(arrow.isShown());
  EXPECT_FALSE(arrow.arrow()->readVisibility());

  // The view far to the east of every unit: the arrow shows on the view's west side pointing west.
  centre->position = engine::Vector3F(unit.x + 400.0f, unit.y, 0.0f);
  arrow.update();
  EXPECT_TRUE(arrow.isShown());
  EXPECT_TRUE(arrow.arrow()->readVisibility());
  EXPECT_GT(std::fabs(arrow.direction()), kMarkerPi / 2.0f) << "it points west";
  EXPECT_LT(arrow.arrow()->readPosition().x, (unit.x + 400.0f) * game().mod.hexSize().width);

  // The view far to the north: it points south.
  centre->position = engine::Vector3F(unit.x, unit.y + 400.0f, 0.0f);
  arrow.update();
  EXPECT_TRUE(arrow.isShown());
  EXPECT_NEAR(arrow.direction(), -kMarkerPi / 2.0f, 0.2f);

  // Another side's turn: hidden.
  auto& counter = static_cast<components::TurnCounterComponent&>(
      *game().store.componentMap(components::TurnCounter).begin()->second);
  const uint32_t phasing = counter.phasingSide;
  counter.phasingSide = phasing + 1;
  arrow.update();
  EXPECT_FALSE(arrow.isShown());
  counter.phasingSide = phasing;
  // Without a world (the game closed): hidden.
  arrow.clearWorld();
  arrow.update();
  EXPECT_FALSE(arrow.arrow()->readVisibility());
}

// The arrow stands where the player sees it: on the map between the top and bottom bars, clear of the
// event log and the terrain panel at the window's left edge, whichever way it points.
TEST_F(MapMarkers, TheOffScreenArrowStandsOnTheMapClearOfTheBarsAndPanels)
{
  gameui::OffScreenUnitArrow& arrow = *screen.offScreenArrow();
  ASSERT_NE(arrow.arrow(), nullptr);
  const uint32_t cameraEntity = game().camera.localCameraEntity();
  auto* centre = static_cast<components::PositionComponent*>(
      game().store.getComponent(cameraEntity, components::Position));
  ASSERT_NE(centre, nullptr);
  const engine::Vector3F unit = static_cast<const components::PositionComponent*>(
                                    game().store.getComponent(kHussars, components::Position))
                                    ->position;
  engine::Node* root = overlayRoot();
  ASSERT_NE(root, nullptr);
  // A shown control's box in window points.
  const auto box = [&](const char* name)
  {
    const engine::Node* node = menuui::findTextByName(root, name);
    EXPECT_NE(node, nullptr) << name;
    const engine::Extent2F extent = node->readContentExtent();
    const engine::Vector2F a = node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
    const engine::Vector2F b = node->mapLocalToWorld(engine::Vector2F(extent.width, extent.height));
    return std::array<float, 4>{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  const std::array<float, 4> top = box("topBar");
  const std::array<float, 4> bottom = box("bottomBar");
  const std::array<float, 4> log = box("panelEventLog");
  const engine::Vector2F view = game().camera.viewSizeInMap(engine::Extent2F(kWidth, kHeight));
  const engine::Extent2F hex = game().mod.hexSize();
  struct Case
  {
    const char* where;
    float dx;
    float dy;
  };
  // The view far from the units: they lie to the west, south, east and north of it.
  for (const Case& c : {Case{"east", 400.0f, 0.0f}, Case{"north", 0.0f, 400.0f}, Case{"west", -400.0f, 0.0f},
                        Case{"south", 0.0f, -400.0f}, Case{"north-east", 300.0f, 300.0f}})
  {
    centre->position = engine::Vector3F(unit.x + c.dx, unit.y + c.dy, 0.0f);
    arrow.update();
    ASSERT_TRUE(arrow.isShown()) << c.where;
    // The arrow's place in the window: the view's middle is the camera's centre.
    const engine::Vector2F at = arrow.arrow()->readPosition();
    const float x = kWidth / 2.0f + (at.x / hex.width - centre->position.x) * kWidth / view.x;
    const float y = kHeight / 2.0f + (at.y / hex.height - centre->position.y) * kHeight / view.y;
    EXPECT_GT(x, log[2]) << c.where << ": under the event log";
    EXPECT_LT(x, kWidth) << c.where;
    EXPECT_GT(y, bottom[3]) << c.where << ": under the bottom bar";
    EXPECT_LT(y, top[1]) << c.where << ": under the top bar";
  }
}

// ---------------------------------------------------------------------------------------------
// Bad input.

TEST_F(MapMarkers, EntitiesThatAreGoneOrOffTheMapDrawNothingAndBreakNothing)
{
  const uint32_t gone = 987654;
  ASSERT_FALSE(game().store.entityExists(gone));
  // The facing view: a drag of a unit that is not there places no arrow and gives no order.
  gameui::FacingView& view = *screen.facingView();
  view.setDragEntity(gone);
  EXPECT_TRUE(view.isDragging());
  view.touchMoved(engine::Vector2F(3.0f, 3.0f));
  EXPECT_TRUE(view.touchEnded(engine::Vector2F(3.0f, 3.0f)));
  view.setDragEntity(gameui::FacingView::kNoEntity);
  // The ring: marks nothing.
  screen.selectEntity(gone, false, false);
  frames_(1);
  if (screen.selectionRing()->ring() != nullptr)
  {
    EXPECT_FALSE(screen.selectionRing()->ring()->readVisibility());
  }
  // Loss markers: an attack on an entity without a position is skipped.
  gameui::LossExpectationMarkers::TargetOrders orders;
  orders.emplace(gone, std::make_shared<orders::PossibleMelee>(
                           std::make_shared<orders::MeleeOrder>(kHussars, gone), 3.0f, 1.0f));
  screen.lossMarkers()->show(orders);
  for (const engine::Sprite* meter : screen.lossMarkers()->meters())
  {
    EXPECT_FALSE(meter->readVisibility());
  }
  // Path arrows: null hexes are passed over.
  screen.pathArrow()->show({nullptr, world().hexAt(0), nullptr}, {nullptr});
  frames_(2);
  // A hover off the map shows no path.
  screen.hoverMap(engine::Vector2F(-5000.0f, -5000.0f));
  EXPECT_TRUE(screen.pathArrow()->pieces().empty());
}

} // namespace
} // namespace gameuitest
