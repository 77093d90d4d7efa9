// Units come to rest on their hexes' centres: a move ordered by a player and the computer player's
// whole turn leave every unit that stands on the map still and on the centre of its hex, whatever the
// unit (a wagon with its riders, foot, horse, a general) and whatever ground it crossed (a climb onto
// raised ground, a road).

#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
namespace unitsatrest
{

using core::testing::bundleRoot;
using core::testing::CROSSING;
using core::testing::FRENCH;
using core::testing::RIDGE;

// How far from its hex's centre a unit at rest may stand: the centre itself, up to float rounding.
constexpr float CENTRE = 1e-3f;
constexpr float AT_REST = 1.1920929e-7f;
// A generous cap of simulated steps for one move, and for the computer's whole turn.
constexpr int MOVE_FRAMES = 3000;
constexpr int TURN_FRAMES = 40000;
// The computer's clock follows the simulated time: one step is a sixtieth of a second.
constexpr int64_t MILLISECONDS_PER_FRAME = 17;

class UnitsAtRest : public core::testing::BundledRootTest
{
protected:
  // The scenario started on a root of its own, the computer playing the sides given on a clock that
  // follows the simulation, and run until play begins.
  void start(const std::string& path, std::set<uint32_t> computerSides)
  {
    ASSERT_TRUE(searched);
    core::GameRootOptions options;
    options.computerPlayerClock = [this] { return now; };
    root = std::make_unique<core::GameRoot>(config, std::move(options));
    ASSERT_TRUE(root->isBuilt());
    state::StartSetup setup;
    setup.aiSides = std::move(computerSides);
    ASSERT_TRUE(game().startScenario(bundleRoot() + path, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    run(60);
    ASSERT_EQ(counter().state, 1u);
  }

  core::GameServices& game() { return root->game(); }
  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game().store.componentMap(components::TurnCounter).begin()->second.get());
  }
  void run(int frames)
  {
    for (int frame = 0; frame < frames; ++frame)
    {
      game().runFrames(1);
      now += MILLISECONDS_PER_FRAME;
    }
  }
  // Runs until nothing acts (the move is over), within the cap.
  void runUntilStill()
  {
    for (int frame = 0; frame < MOVE_FRAMES && !counter().actingEntities.empty(); ++frame)
    {
      run(1);
    }
    ASSERT_TRUE(counter().actingEntities.empty()) << "still acting after " << MOVE_FRAMES << " steps";
  }

  // The unit sent by the side's player to the hex, as the battle screen sends it (the move offered to
  // the selected unit), and the move played out.
  void send(uint32_t unit, int32_t hex)
  {
    orders::PossibleOrders* list = game().players.possibleOrdersOf(FRENCH);
    ASSERT_NE(list, nullptr);
    list->selectEntity(unit);
    std::shared_ptr<orders::Order> chosen;
    for (const auto& entry : list->orders())
    {
      if (entry->order->type() == orders::Move &&
          static_cast<const orders::MoveOrder&>(*entry->order).destinationHex() == hex)
      {
        chosen = entry->order;
      }
    }
    std::string offered;
    for (const auto& entry : list->orders())
    {
      offered += " " + std::to_string(entry->order->type());
      if (entry->order->type() == orders::Move)
        offered +=
            ":" + std::to_string(static_cast<const orders::MoveOrder&>(*entry->order).destinationHex());
    }
    ASSERT_NE(chosen, nullptr) << "unit " << unit << " is offered the move to hex " << hex << offered;
    list->issueOrder(chosen);
    run(2);
    ASSERT_NO_FATAL_FAILURE(runUntilStill());
  }

  // Puts a unit on the hex's centre, as if it had marched there, and lets its riders follow.
  void place(uint32_t unit, int32_t hex)
  {
    auto* position =
        static_cast<components::PositionComponent*>(game().store.getComponent(unit, components::Position));
    ASSERT_NE(position, nullptr) << "unit " << unit;
    const engine::Vector2F centre = game().world()->gridGeometry().hexCentre(hex);
    position->position.x = centre.x;
    position->position.y = centre.y;
    game().positions.invalidateOccupancy();
    run(2);
    ASSERT_EQ(game().positions.hexIndexOfEntity(unit), hex);
  }

  // Each unit on the map that is not carried by another and is not still, or does not stand on its
  // hex's centre: empty when every one does.
  std::string unitsOffCentre()
  {
    std::ostringstream found;
    for (const auto& [entity, component] : game().store.componentMap(components::Mobility))
    {
      (void)component;
      if (game().store.getComponent(entity, components::ParentLink) != nullptr)
      {
        continue;
      }
      const auto* position = static_cast<const components::PositionComponent*>(
          game().store.getComponent(entity, components::Position));
      const int32_t hex = game().positions.hexIndexOfEntity(entity);
      if (position == nullptr || hex < 0)
      {
        continue;
      }
      const engine::Vector2F centre = game().world()->gridGeometry().hexCentre(hex);
      const float off = std::hypot(position->position.x - centre.x, position->position.y - centre.y);
      if (off > CENTRE)
      {
        found << " unit " << entity << " at (" << position->position.x << ", " << position->position.y
              << "), " << off << " from hex " << hex << "'s centre;";
      }
      if (const auto* move = static_cast<const components::MoveComponent*>(
              game().store.getComponent(entity, components::Move)))
      {
        const engine::Vector3F& v = move->velocity;
        const engine::Vector3F& a = move->acceleration;
        if (std::hypot(v.x, v.y, v.z) > AT_REST || std::hypot(a.x, a.y, a.z) > AT_REST)
        {
          found << " unit " << entity << " still moves;";
        }
      }
    }
    return found.str();
  }

  int64_t now = 0;
  std::unique_ptr<core::GameRoot> root;
};

// A French unit sent by its player, and the hex it is sent to.
struct PlayerMove
{
  const char* name;
  const std::string& scenario;
  uint32_t unit;
  int32_t hex;
  // The hex the unit is put on first (-1: where the scenario has it).
  int32_t from = -1;
};

const PlayerMove PLAYER_MOVES[] = {
    {"the Ridge's wagon with its riders, one hex east onto the raised ground", RIDGE, 14, 8},
    {"the Ridge's line battalion, two hexes east", RIDGE, 10, 2},
    {"the Ridge's hussars onto the raised ground", RIDGE, 11, 20},
    {"the Crossing's wagon with its riders, three hexes east", CROSSING, 14, 63},
    {"the Crossing's wagon with its riders, down onto the road", CROSSING, 14, 142},
    {"the Crossing's wagon with its riders, along the road", CROSSING, 14, 146, 142},
};

TEST_F(UnitsAtRest, AUnitSentByItsPlayerComesToRestOnTheCentreOfTheHexItWasSentTo)
{
  for (const PlayerMove& move : PLAYER_MOVES)
  {
    SCOPED_TRACE(move.name);
    ASSERT_NO_FATAL_FAILURE(start(move.scenario, {}));
    if (move.from >= 0)
    {
      ASSERT_NO_FATAL_FAILURE(place(move.unit, move.from));
    }
    ASSERT_NO_FATAL_FAILURE(send(move.unit, move.hex));
    EXPECT_EQ(game().positions.hexIndexOfEntity(move.unit), move.hex);
    EXPECT_EQ(unitsOffCentre(), "");
  }
}

// The computer's first turn of each battle, played after the person ends the French turn without a
// move: once it has handed the turn back, every unit it moved stands on its hex's centre.
TEST_F(UnitsAtRest, TheComputersWholeTurnLeavesEveryUnitOnItsHexCentre)
{
  for (const std::string* scenario : {&RIDGE, &CROSSING})
  {
    SCOPED_TRACE(*scenario);
    ASSERT_NO_FATAL_FAILURE(start(*scenario, {1}));
    ASSERT_EQ(counter().phasingSide, FRENCH);
    game().dispatcher.dispatch(std::make_shared<orders::EndTurnOrder>(
                                   game().store.componentMap(components::TurnCounter).begin()->first),
                               FRENCH, false);
    for (int frame = 0; frame < TURN_FRAMES && counter().phasingSide == FRENCH; ++frame)
    {
      run(1);
    }
    ASSERT_NE(counter().phasingSide, FRENCH) << "the computer's turn began";
    for (int frame = 0; frame < TURN_FRAMES && counter().phasingSide != FRENCH; ++frame)
    {
      run(1);
    }
    ASSERT_EQ(counter().phasingSide, FRENCH) << "the computer handed the turn back";
    ASSERT_NO_FATAL_FAILURE(runUntilStill());
    EXPECT_EQ(unitsOffCentre(), "");
  }
}

} // namespace unitsatrest
} // namespace
