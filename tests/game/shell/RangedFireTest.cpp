// A volley in a sample battle run by the composition root: a line battalion ordered to fire at an
// enemy in range faces it, fires, its projectile flies and lands, and the enemy loses the strength
// that the seeded die gives, the same on every run.

#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;

// The French line battalion and the British one of the scenario.

using core::testing::bundleRoot;

struct Volley
{
  uint32_t strengthBefore = 0;
  uint32_t strengthAfter = 0;
  std::vector<scripting::EventDataFire> fires;
  std::vector<scripting::EventDataHit> hits;
  bool fired = false;
  std::string dieAfter;
};

class RangedFireTest : public ::testing::Test
{
protected:
  // Starts the crossing, brings the British line two hexes east of the French one in sight of the
  // French, and has the French line fire its musket at it with the die in the given state.
  Volley volley(const std::string& dieState)
  {
    Volley seen;
    EXPECT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
    core::GameRoot root(config, core::testing::withHeldComputerClock());
    EXPECT_TRUE(root.isBuilt());
    core::GameServices& game = root.game();
    EXPECT_TRUE(game.startScenario(bundleRoot() + core::testing::CROSSING));
    game.events.subscribeAll(
        [&seen](const scripting::EventData* event)
        {
          if (event->event == scripting::events::Fire)
          {
            seen.fires.push_back(static_cast<const scripting::EventDataFire&>(*event));
          }
          else if (event->event == scripting::events::Hit)
          {
            seen.hits.push_back(static_cast<const scripting::EventDataHit&>(*event));
          }
        });
    game.runFrames(1);

    const staticmodel::Hex* here = game.positions.hexOfEntity(FRENCH_LINE);
    EXPECT_NE(here, nullptr);
    const staticmodel::Hex* there = here->getNeighbour(1)->getNeighbour(1);
    auto* position = static_cast<components::PositionComponent*>(
        game.store.getComponent(BRITISH_LINE, components::Position));
    position->position = there->positionRef();
    game.positions.invalidateOccupancy();
    auto* side = static_cast<components::SideComponent*>(game.store.getComponent(0, components::Side));
    side->visibleHexes.assign(static_cast<std::size_t>(game.world()->hexCount()), true);

    orders::PossibleOrderList offers;
    orders::RangedAttackOrder::appendPossibleRangedAttacks(
        FRENCH_LINE, game.store, game.mod, *game.world(), offers, game.combatFactory, game.combatInfo,
        game.entityInfo, game.positions, game.replaySystem);
    std::shared_ptr<orders::Order> order;
    for (const auto& offer : offers)
    {
      const auto& attack = static_cast<const orders::RangedAttackOrder&>(*offer->order);
      if (attack.targetEntity() == BRITISH_LINE)
      {
        order = offer->order;
      }
    }
    EXPECT_NE(order, nullptr) << "the British line is offered as a target";
    if (order == nullptr)
    {
      return seen;
    }
    const auto* points = static_cast<const components::HitPointsComponent*>(
        game.store.getComponent(BRITISH_LINE, components::HitPoints));
    seen.strengthBefore = points->current;
    EXPECT_TRUE(game.die.restoreStateText(dieState));
    game.dispatcher.dispatch(order, 0, false);
    game.runFrames(240);
    const auto* weapons = static_cast<const components::RangedWeaponComponent*>(
        game.store.getComponent(FRENCH_LINE, components::RangedWeapon));
    seen.fired = weapons->links.at(0).fired;
    seen.strengthAfter = points->current;
    seen.dieAfter = game.die.stateText();
    const auto* counter = static_cast<const components::TurnCounterComponent*>(
        game.store.componentMap(components::TurnCounter).begin()->second.get());
    EXPECT_TRUE(counter->actingEntities.empty()) << "the action is over once the shot has landed";
    EXPECT_TRUE(game.store.componentMap(components::Projectile).empty());
    return seen;
  }

  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
};

TEST_F(RangedFireTest, AnOrderedVolleyFliesLandsAndCostsTheEnemyTheStrengthOfTheSeededDie)
{
  const Volley first = volley("1234567");
  EXPECT_TRUE(first.fired);
  ASSERT_FALSE(first.fires.empty());
  EXPECT_EQ(first.fires[0].defenderID, BRITISH_LINE);
  EXPECT_EQ(first.fires[0].weapon, "musket");
  ASSERT_EQ(first.hits.size(), 1u);
  EXPECT_EQ(first.hits[0].entityThatCausedHit, FRENCH_LINE);
  EXPECT_EQ(first.hits[0].hitEntity, BRITISH_LINE);
  EXPECT_EQ(first.hits[0].deltaStrength,
            static_cast<int32_t>(first.strengthAfter) - static_cast<int32_t>(first.strengthBefore));
  EXPECT_LT(first.strengthAfter, first.strengthBefore) << "this seed hits";

  // The same die gives the same volley.
  const Volley again = volley("1234567");
  EXPECT_EQ(again.strengthAfter, first.strengthAfter);
  EXPECT_EQ(again.dieAfter, first.dieAfter);
}

} // namespace
