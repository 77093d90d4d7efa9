// What a side sees after a move into the fog turns into a charge at an enemy found there, played through
// the composition root on the ridge with two units placed for it: the French hussars on the hill before
// the high ground, the British line (with its general) beyond the high ground, out of the French sight.
// The hussars are sent into the fog past the line; on the way they find it, charge it from the high
// ground's top hex and fall back. The French then see what they saw at the turn's start and what the
// hussars saw from the hex they charged from, no more: from that hill most of the little field is in
// sight, yet the hex behind the woods stays hidden. The next turn's start takes back what no French unit
// sees from where it stands.

#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/shell/PlacedRidge.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside the other root checks and their names.
namespace foundchargefog
{

using core::testing::bundleRoot;
using core::testing::FRENCH;

constexpr uint32_t HUSSARS = 11;
constexpr uint32_t BRITISH_LINE = 20;
constexpr uint32_t BRITISH_GENERAL = 23;
constexpr uint32_t BRITISH_BATTERY = 22;
constexpr int32_t COLUMNS = battletest::RIDGE_COLUMNS;
// The ridge's hexes the check uses: the hill the hussars start on; the high ground's top beside it, from
// which they charge; the hex the line holds beyond it; the hex they are sent to, in the fog past the
// line; the hex behind the woods that no French unit sees from there.
constexpr int32_t HILL = 8;
constexpr int32_t HIGH_GROUND = 9;
constexpr int32_t LINE_HEX = 10;
constexpr int32_t SENT_TO = 16;
constexpr int32_t BEHIND_THE_WOODS = 18;
// A hex of the high ground off the hussars' way.
constexpr int32_t RIDGE_KEPT = 21;
// The rule die's state, so that the melee goes the same way every run.
constexpr const char* DIE_STATE = "12345";

// The ridge in a folder of its own with the hussars and the British line (and its general) on the hexes
// given; the path of its state file.
std::string ridgeWith(const testsupport::TempFolder& folder, int32_t hussars, int32_t line)
{
  // The battery keeps the ridge for the Allies away from the hussars' way, so that the French turn's
  // end does not win the battle before the next turn starts.
  return battletest::placedRidge(
      folder, "ridge-" + std::to_string(hussars),
      {{HUSSARS, hussars}, {BRITISH_LINE, line}, {BRITISH_GENERAL, line}, {BRITISH_BATTERY, RIDGE_KEPT}});
}

std::vector<bool> frenchSight(core::GameServices& game)
{
  return static_cast<const components::SideComponent*>(game.store.getComponent(FRENCH, components::Side))
      ->visibleHexes;
}

std::vector<bool> unite(const std::vector<bool>& a, const std::vector<bool>& b)
{
  std::vector<bool> both(a.size(), false);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
  {
    both[i] = a[i] || b[i];
  }
  return both;
}

// The hexes of a set, in rows of the map, "1" for a seen hex.
std::string shown(const std::vector<bool>& sight)
{
  std::string rows;
  for (std::size_t i = 0; i < sight.size(); ++i)
  {
    rows += sight[i] ? '1' : '.';
    rows += i % COLUMNS == COLUMNS - 1 ? " " : "";
  }
  return rows;
}

class FoundChargeFog : public core::testing::BundledRootTest
{
protected:
  testsupport::TempFolder scenarios{"found-charge"};

  // What the French see at the start of the first turn with the hussars and the line on those hexes.
  std::vector<bool> sightAtStart(int32_t hussars)
  {
    core::GameRoot root(config, core::testing::withHeldComputerClock());
    EXPECT_TRUE(root.game().startScenario(ridgeWith(scenarios, hussars, LINE_HEX)));
    root.game().runFrames(2);
    return frenchSight(root.game());
  }
};

TEST_F(FoundChargeFog, TheSideSeesWhatTheChargerSawOnItsWayAndNoMoreUntilTheNextTurn)
{
  const std::vector<bool> fromHighGround = sightAtStart(HIGH_GROUND);

  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  ASSERT_TRUE(game.startScenario(ridgeWith(scenarios, HILL, LINE_HEX)));
  game.runFrames(2);
  game.die.restoreStateText(DIE_STATE);
  const std::vector<bool> atStart = frenchSight(game);
  ASSERT_FALSE(atStart[LINE_HEX]) << shown(atStart);
  ASSERT_FALSE(atStart[SENT_TO]) << shown(atStart);

  std::vector<int32_t> entered;
  std::vector<bool> atNextTurn;
  game.events.subscribeAll(
      [&](const scripting::EventData* event)
      {
        if (event->event == scripting::events::ChangeHexes)
        {
          const auto& change = static_cast<const scripting::EventDataUII&>(*event);
          if (change.arg0 == HUSSARS)
          {
            entered.push_back(change.arg2);
          }
        }
        else if (event->event == scripting::events::StartTurn && atNextTurn.empty())
        {
          atNextTurn = frenchSight(game);
        }
      });

  orders::PossibleOrders* list = game.players.possibleOrdersOf(FRENCH);
  list->selectEntity(HUSSARS);
  std::shared_ptr<orders::Order> move;
  for (const auto& entry : list->orders())
  {
    if (entry->order->type() == orders::Move &&
        static_cast<const orders::MoveOrder&>(*entry->order).destinationHex() == SENT_TO)
    {
      move = entry->order;
    }
  }
  ASSERT_NE(move, nullptr) << "the hussars are offered no move into the fog";
  list->issueOrder(move);
  const auto& counter = static_cast<const components::TurnCounterComponent&>(
      *game.store.componentMap(components::TurnCounter).begin()->second);
  game.runFrames(10);
  for (int frame = 0; frame < 2000 && !counter.actingEntities.empty(); ++frame)
  {
    game.runFrames(1);
  }
  ASSERT_TRUE(counter.actingEntities.empty());

  // The move became a charge at the line found in the fog, made from the high ground, and the hussars
  // fell back to their hill.
  const std::vector<std::string> told = log.at(LOG_LEVEL_INFO);
  EXPECT_NE(std::find(told.begin(), told.end(),
                      "Active entity " + std::to_string(HUSSARS) +
                          ": Found charge target in Fog of War: " + std::to_string(BRITISH_LINE)),
            told.end());
  EXPECT_EQ(std::set<int32_t>(entered.begin(), entered.end()), (std::set<int32_t>{HIGH_GROUND, HILL}));
  const staticmodel::Hex* now = game.positions.hexOfEntity(HUSSARS);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->getIndex(), HILL);

  const std::vector<bool> afterCharge = frenchSight(game);
  EXPECT_EQ(shown(afterCharge), shown(unite(atStart, fromHighGround)));
  EXPECT_TRUE(afterCharge[LINE_HEX]);
  EXPECT_FALSE(afterCharge[BEHIND_THE_WOODS]) << "the whole field was shown";

  // The next turn's start shows the French what their units see from where they stand: the hussars
  // are back where they started.
  game.dispatcher.dispatch(
      std::make_shared<orders::EndTurnOrder>(game.store.componentMap(components::TurnCounter).begin()->first),
      FRENCH, false);
  for (int frame = 0; frame < 200 && atNextTurn.empty(); ++frame)
  {
    game.runFrames(1);
  }
  ASSERT_FALSE(atNextTurn.empty());
  EXPECT_EQ(shown(atNextTurn), shown(atStart));
}

} // namespace foundchargefog
