// A unit of the sample mod with figures of its own, ordered across the sample map through the
// composition root: the foot battery of the ridge skirmish walks its path step by step, its two guns
// stay with it in their places, and the move ends in the events a player's interface waits for.

#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using core::testing::BATTERY;
using core::testing::FRENCH;
using core::testing::RIDGE;

// The battery layout: two guns side by side, 0.15 to the left and to the right of the unit.
constexpr float SLOT_X[2] = {-0.15f, 0.15f};
// One simulation step in units of simulated time.
constexpr float STEP = 1.0f / 6.0f;
// A unit at rest stands on its hex's centre.
constexpr float ARRIVAL = 1e-3f;

using core::testing::bundleRoot;

struct Point
{
  float x = 0.0f;
  float y = 0.0f;
};

float distance(Point a, Point b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

// One event of the move as the battery's observers see it.
struct Seen
{
  int32_t event;
  int32_t from = 0;
  int32_t to = 0;
};

class FormationMove : public core::testing::BundledRootTest
{
protected:
  template <typename T> T* part(uint32_t entity, components::ComponentType type)
  {
    return static_cast<T*>(game().store.getComponent(entity, type));
  }

  core::GameServices& game() { return root->game(); }

  Point positionOf(uint32_t entity)
  {
    const auto* position = part<components::PositionComponent>(entity, components::Position);
    return position != nullptr ? Point{position->position.x, position->position.y} : Point{NAN, NAN};
  }

  std::vector<uint32_t> figures()
  {
    std::vector<uint32_t> ids;
    if (const auto* links = part<components::ChildLinksComponent>(BATTERY, components::ChildLinks))
    {
      for (const components::ChildLink& link : links->links)
      {
        ids.push_back(link.entity);
      }
    }
    return ids;
  }

  // Where the gun of link i stands in formation: its layout offset turned with the unit's facing,
  // whose straight-ahead is the layout's forwards.
  Point slotOf(size_t link)
  {
    const Point unit = positionOf(BATTERY);
    const auto* facing = part<components::FacingComponent>(BATTERY, components::Facing);
    const float turn = std::atan2(facing->direction.y, facing->direction.x) - static_cast<float>(M_PI) / 2.0f;
    return {unit.x + SLOT_X[link] * std::cos(turn), unit.y + SLOT_X[link] * std::sin(turn)};
  }

  bool acting()
  {
    const auto& counters = game().store.componentMap(components::TurnCounter);
    return !static_cast<const components::TurnCounterComponent&>(*counters.begin()->second)
                .actingEntities.empty();
  }

  void expectInFormation(const char* when)
  {
    const std::vector<uint32_t> guns = figures();
    ASSERT_EQ(guns.size(), 2u) << when;
    for (size_t i = 0; i < guns.size(); ++i)
    {
      const Point gun = positionOf(guns[i]);
      const Point slot = slotOf(i);
      EXPECT_NEAR(gun.x, slot.x, 1e-3f) << when << ", gun " << i;
      EXPECT_NEAR(gun.y, slot.y, 1e-3f) << when << ", gun " << i;
      // A gun faces the way its unit faces.
      const auto* unitFacing = part<components::FacingComponent>(BATTERY, components::Facing);
      const auto* gunFacing = part<components::FacingComponent>(guns[i], components::Facing);
      ASSERT_NE(gunFacing, nullptr) << when;
      EXPECT_NEAR(gunFacing->direction.x, unitFacing->direction.x, 1e-3f) << when << ", gun " << i;
      EXPECT_NEAR(gunFacing->direction.y, unitFacing->direction.y, 1e-3f) << when << ", gun " << i;
    }
  }

  // One simulation step a frame, so that a frame's walk can be measured against one step's pace.
  bool normalSpeed = [this]
  {
    config.setInt("game-speed", 1);
    return true;
  }();
  std::unique_ptr<core::GameRoot> root =
      std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock());
};

TEST_F(FormationMove, TheBatteryCrossesTheRidgeWithItsGunsInFormationAndTheEventsInOrder)
{
  ASSERT_TRUE(searched);
  ASSERT_TRUE(root->isBuilt());
  ASSERT_EQ(game().speed.gameSpeed(), 1);
  ASSERT_FALSE(game().speed.fastMode());
  ASSERT_TRUE(game().startScenario(bundleRoot() + RIDGE));
  const staticmodel::World* world = game().world();
  ASSERT_NE(world, nullptr);

  // Starting the scenario gives the battery its two guns, each a figure of its layout linked back to
  // it; they walk out from the unit's position to their places.
  const std::vector<uint32_t> guns = figures();
  ASSERT_EQ(guns.size(), 2u);
  for (uint32_t gun : guns)
  {
    ASSERT_TRUE(game().store.entityExists(gun));
    const auto* parent = part<components::ParentLinkComponent>(gun, components::ParentLink);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->parent, BATTERY);
    EXPECT_EQ(game().store.getComponent(gun, components::Allegiance), nullptr) << "a figure is no unit";
  }
  EXPECT_NE(guns[0], guns[1]);
  game().runFrames(40);
  expectInFormation("after the start");

  // The French see the whole field, so that every hex the battery can reach is offered.
  auto* side = part<components::SideComponent>(FRENCH, components::Side);
  side->visibleHexes.assign(side->visibleHexes.size(), true);

  // The player picks the battery and the farthest hex it is offered a move to.
  orders::PossibleOrders* list = game().players.possibleOrdersOf(FRENCH);
  ASSERT_NE(list, nullptr);
  list->selectEntity(BATTERY);
  const staticmodel::Hex* start = game().positions.hexOfEntity(BATTERY);
  ASSERT_NE(start, nullptr);
  std::shared_ptr<orders::Order> chosen;
  int32_t farthest = 0;
  for (const auto& entry : list->orders())
  {
    if (entry->order->type() != orders::Move)
    {
      continue;
    }
    const auto& move = static_cast<const orders::MoveOrder&>(*entry->order);
    const int32_t away = start->distanceTo(world->hexAt(move.destinationHex()));
    if (away > farthest)
    {
      farthest = away;
      chosen = entry->order;
    }
  }
  ASSERT_NE(chosen, nullptr) << "the battery is offered a move";
  ASSERT_GE(farthest, 2) << "a move across more than one hex side";
  const int32_t destination = static_cast<const orders::MoveOrder&>(*chosen).destinationHex();
  const staticmodel::Hex* target = world->hexAt(destination);
  ASSERT_NE(target, nullptr);

  std::vector<Seen> seen;
  game().events.subscribeAll(
      [&](const scripting::EventData* event)
      {
        namespace ev = scripting::events;
        if (event->event == ev::ChangeHexes)
        {
          const auto& change = static_cast<const scripting::EventDataUII&>(*event);
          if (change.arg0 == BATTERY)
          {
            seen.push_back({ev::ChangeHexes, change.arg1, change.arg2});
          }
        }
        else if (event->event == ev::EntityWillMove)
        {
          if (static_cast<const scripting::EventDataUU&>(*event).arg0 == BATTERY)
          {
            seen.push_back({ev::EntityWillMove});
          }
        }
        else if (event->event == ev::MoveCompleted || event->event == ev::ActionCompleted)
        {
          seen.push_back({event->event});
        }
      });
  list->issueOrder(chosen);

  // Frame by frame until the move is over: the guns keep up with the unit, a bounded walk each step.
  const float pace = 1.5f * STEP * part<components::MoveComponent>(BATTERY, components::Move)->maxSpeed;
  ASSERT_GT(pace, 0.0f);
  Point unitBefore = positionOf(BATTERY);
  std::vector<Point> gunsBefore = {positionOf(guns[0]), positionOf(guns[1])};
  float unitTravelled = 0.0f;
  std::vector<float> gunTravelled(2, 0.0f);
  float farthestFromUnit = 0.0f;
  bool completed = false;
  for (int frame = 0; frame < 3000 && !completed; ++frame)
  {
    game().runFrames(1);
    const Point unit = positionOf(BATTERY);
    unitTravelled += distance(unitBefore, unit);
    unitBefore = unit;
    for (size_t i = 0; i < guns.size(); ++i)
    {
      const Point gun = positionOf(guns[i]);
      const float moved = distance(gunsBefore[i], gun);
      ASSERT_LE(moved, pace + 1e-4f) << "gun " << i << " jumped in frame " << frame;
      gunTravelled[i] += moved;
      gunsBefore[i] = gun;
      farthestFromUnit = std::max(farthestFromUnit, distance(gun, unit));
    }
    completed = !seen.empty() && seen.back().event == scripting::events::ActionCompleted;
  }
  ASSERT_TRUE(completed) << "the move ends";

  // The unit stands at its hex's centre; each gun walked about as far as the unit and never
  // strayed far from it.
  const Point centre{target->positionRef().x, target->positionRef().y};
  EXPECT_EQ(game().positions.hexIndexOfEntity(BATTERY), destination);
  EXPECT_LT(distance(positionOf(BATTERY), centre), ARRIVAL);
  EXPECT_GT(unitTravelled, 1.5f) << "the battery crossed at least one hex";
  for (size_t i = 0; i < guns.size(); ++i)
  {
    EXPECT_GT(gunTravelled[i], 0.8f * unitTravelled) << "gun " << i << " went along";
  }
  EXPECT_LT(farthestFromUnit, 0.5f) << "the guns stay with their unit";
  EXPECT_FALSE(acting()) << "nothing is left acting";

  // The events: the move announced, the first hex entered from nowhere, a chain of hex changes
  // that ends in the destination, then the move and the action completed.
  namespace ev = scripting::events;
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].event, ev::EntityWillMove);
  ASSERT_EQ(seen[1].event, ev::ChangeHexes);
  EXPECT_EQ(seen[1].from, -1);
  EXPECT_EQ(seen[1].to, start->getIndex());
  size_t at = 2;
  int32_t hex = start->getIndex();
  int32_t crossings = 0;
  for (; at < seen.size() && seen[at].event == ev::ChangeHexes; ++at, ++crossings)
  {
    EXPECT_EQ(seen[at].from, hex) << "hex change " << at;
    EXPECT_EQ(world->hexAt(seen[at].from)->distanceTo(world->hexAt(seen[at].to)), 1)
        << "hex change " << at << " goes to a neighbour";
    hex = seen[at].to;
  }
  EXPECT_EQ(hex, destination);
  EXPECT_GE(crossings, farthest);
  // The unit reports its move complete on every tick it rests at the end until its tree moves on;
  // the action is completed once, last.
  ASSERT_GE(seen.size(), at + 2);
  for (; at + 1 < seen.size(); ++at)
  {
    EXPECT_EQ(seen[at].event, ev::MoveCompleted) << "event " << at;
  }
  EXPECT_EQ(seen.back().event, ev::ActionCompleted);

  // Standing still, the guns settle into their places around the unit at its new facing.
  game().runFrames(40);
  expectInFormation("after the move");
  EXPECT_EQ(game().positions.hexIndexOfEntity(BATTERY), destination);
}

} // namespace
