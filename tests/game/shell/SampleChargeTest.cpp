// A cavalry charge in a sample battle, played through the composition root: the hussars are offered
// a charge on the enemy line, ride along its path, strike, and the melee is fought with the rule die,
// so that the same seed fights it out the same way.

#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH;
using core::testing::RIDGE;

constexpr uint32_t HUSSARS = 11;

using core::testing::bundleRoot;

// What one played charge came to.
struct ChargeOutcome
{
  bool offered = false;
  int32_t destination = -1;
  int32_t combats = 0;
  int32_t attackerLosses = -1;
  int32_t defenderLosses = -1;
  uint32_t hussarsBefore = 0;
  uint32_t lineBefore = 0;
  std::optional<uint32_t> hussarsAfter;
  std::optional<uint32_t> lineAfter;
  int32_t distanceAtImpact = -1;
  // The hussars' close weapon was marked as used when the blow was fought.
  bool hussarsFought = false;
  bool orderCarriedOut = false;
  // The rule die was drawn from between the order and the end of the combat.
  bool dieDrawn = false;
};

class SampleCharge : public core::testing::BundledRootTest
{
protected:
  static std::optional<uint32_t> strength(core::GameServices& game, uint32_t unit)
  {
    const auto* hitPoints = static_cast<const components::HitPointsComponent*>(
        game.store.getComponent(unit, components::HitPoints));
    return hitPoints == nullptr ? std::nullopt : std::optional<uint32_t>(hitPoints->current);
  }

  // Starts the ridge skirmish, lets the French hussars charge the British line and runs until the
  // blow has been fought.
  ChargeOutcome playCharge(const std::string& dieState)
  {
    ChargeOutcome outcome;
    core::GameRoot root(config, core::testing::withHeldComputerClock());
    EXPECT_TRUE(root.isBuilt());
    if (!root.isBuilt())
    {
      return outcome;
    }
    core::GameServices& game = root.game();
    EXPECT_TRUE(game.startScenario(bundleRoot() + RIDGE));
    game.runFrames(2);
    const auto& counters = game.store.componentMap(components::TurnCounter);
    EXPECT_EQ(static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).phasingSide,
              FRENCH);
    // The side's sight is not computed by any system yet: the French see the whole field.
    auto* side = static_cast<components::SideComponent*>(game.store.getComponent(FRENCH, components::Side));
    side->visibleHexes.assign(side->visibleHexes.size(), true);
    game.die.restoreStateText(dieState);

    game.events.subscribeAll(
        [&](const scripting::EventData* event)
        {
          if (event->event == scripting::events::CloseCombat)
          {
            const auto& combat = static_cast<const scripting::EventDataCloseCombat&>(*event);
            EXPECT_EQ(combat.attackerID, HUSSARS);
            EXPECT_EQ(combat.defenderID, BRITISH_LINE);
            ++outcome.combats;
            const auto* weapon = static_cast<const components::CloseWeaponComponent*>(
                game.store.getComponent(HUSSARS, components::CloseWeapon));
            outcome.hussarsFought = weapon != nullptr && weapon->attackedThisTurn;
            outcome.attackerLosses = combat.retreat;
            outcome.defenderLosses = combat.hits;
            const staticmodel::Hex* here = game.positions.hexOfEntity(HUSSARS);
            const staticmodel::Hex* there = game.positions.hexOfEntity(BRITISH_LINE);
            outcome.distanceAtImpact = here != nullptr && there != nullptr ? here->distanceTo(there) : -1;
          }
        });

    orders::PossibleOrders* list = game.players.possibleOrdersOf(FRENCH);
    list->selectEntity(HUSSARS);
    std::shared_ptr<orders::Order> chosen;
    for (const auto& entry : list->orders())
    {
      if (entry->order->type() == orders::Charge &&
          static_cast<const orders::ChargeOrder&>(*entry->order).targetEntity() == BRITISH_LINE)
      {
        chosen = entry->order;
        break;
      }
    }
    outcome.offered = chosen != nullptr;
    if (chosen == nullptr)
    {
      return outcome;
    }
    outcome.destination = static_cast<const orders::ChargeOrder&>(*chosen).destinationHex();
    outcome.hussarsBefore = strength(game, HUSSARS).value_or(0);
    outcome.lineBefore = strength(game, BRITISH_LINE).value_or(0);
    const std::string dieBefore = game.die.stateText();
    list->issueOrder(chosen);

    for (int frame = 0; frame < 6000 && outcome.combats == 0; ++frame)
    {
      game.runFrames(1);
    }
    outcome.dieDrawn = game.die.stateText() != dieBefore;
    game.runFrames(5);
    outcome.hussarsAfter = strength(game, HUSSARS);
    outcome.lineAfter = strength(game, BRITISH_LINE);
    const auto* tree = static_cast<const components::BehaviourTreeComponent*>(
        game.store.getComponent(HUSSARS, components::BehaviourTree));
    outcome.orderCarriedOut = tree == nullptr || tree->order == nullptr;
    return outcome;
  }
};

TEST_F(SampleCharge, TheHussarsReachTheLineAndTheMeleeIsFoughtWithTheSeededDie)
{
  ASSERT_TRUE(searched);
  const ChargeOutcome first = playCharge("20261214");
  ASSERT_TRUE(first.offered) << "the hussars are offered a charge on the line";
  ASSERT_EQ(first.combats, 1) << "the charge ends in exactly one close combat";
  EXPECT_EQ(first.distanceAtImpact, 1) << "the hussars strike from the hex next to the line";
  EXPECT_TRUE(first.hussarsFought);
  EXPECT_TRUE(first.orderCarriedOut);
  EXPECT_TRUE(first.dieDrawn);
  EXPECT_GT(first.attackerLosses + first.defenderLosses, 0) << "someone is hurt in the melee";
  // The losses the combat reported are the ones applied (a unit brought to nothing is removed).
  const auto after = [](uint32_t before, int32_t losses) -> std::optional<uint32_t>
  {
    const int32_t left = static_cast<int32_t>(before) - losses;
    return left >= 1 ? std::optional<uint32_t>(static_cast<uint32_t>(left)) : std::nullopt;
  };
  EXPECT_EQ(first.hussarsAfter, after(first.hussarsBefore, first.attackerLosses));
  EXPECT_EQ(first.lineAfter, after(first.lineBefore, first.defenderLosses));

  // The same die state fights the same melee.
  const ChargeOutcome again = playCharge("20261214");
  EXPECT_EQ(again.destination, first.destination);
  EXPECT_EQ(again.attackerLosses, first.attackerLosses);
  EXPECT_EQ(again.defenderLosses, first.defenderLosses);
}

} // namespace
