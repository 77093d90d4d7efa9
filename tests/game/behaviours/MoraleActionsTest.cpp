// Rally, the return to formation after an obstacle and the force-march roll.

#include "game/behaviours/MoraleActions.h"

#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/LeaderOrders.h"
#include "tests/game/behaviours/TurnRig.h"

#include <gtest/gtest.h>

namespace
{

using turntest::SIDE_A;

using behaviours::NodeStatus;
namespace ev = scripting::events;
using turntest::loadDie;

// Ticks the rally, auto-reform and force-march nodes on units of a TurnRig and checks morale,
// mobility, blueprint and order afterwards. Rally and the force march start from an order in the
// unit's tree and remove it when done. The reform starts from a FormationChanged event instead:
// formationChanged() hands it to the node, and later ticks count down to the morph.
class MoraleActionsTest : public ::testing::Test
{
protected:
  MoraleActionsTest()
  {
    rig.side(SIDE_A);
    rig.turnEntity(1, SIDE_A);
  }
  // The returned reference is read again after the tick, so the action must change this component
  // in place.
  components::MoralePointsComponent& morale(uint32_t id, uint32_t current, uint32_t full)
  {
    auto& m = rig.rules.add<components::MoralePointsComponent>(id);
    m.current = current;
    m.full = full;
    return m;
  }
  // Calls the node's handler directly, without the event bus. An obstacle value of 1 starts the
  // countdown and 0 does not; before is the formation to go back to.
  void formationChanged(uint32_t unit, int32_t obstacle, components::NapoleonicFormation before)
  {
    const scripting::EventDataUII event(ev::FormationChanged, unit, obstacle, static_cast<int32_t>(before));
    reform.handleEvent(&event, rig.tree(unit), rig.context(), unit);
  }

  // Must stay ahead of reform, whose services refer to the rig.
  turntest::TurnRig rig;
  behaviours::AutoReformAction reform{
      0, behaviours::MorphServices{rig.blueprints, &rig.replay, &rig.spawner, *rig.rules.mod}};
};

TEST_F(MoraleActionsTest, RallyGivesAPointUpToFullAndMarksTheLeader)
{
  behaviours::RallyAction rally(0);
  struct Case
  {
    uint32_t current;
    uint32_t after;
  };
  // From 1 of 3 the unit goes to 2 and has used its rally. At 3 of 3 it gains nothing and keeps
  // its rally, yet the leader's is spent in both cases.
  for (const Case& c : {Case{1, 2}, Case{3, 3}})
  {
    const uint32_t unit = rig.unit(0, SIDE_A);
    const uint32_t leader = rig.unit(0, SIDE_A);
    auto& unitMorale = morale(unit, c.current, 3);
    auto& leaderMorale = morale(leader, 2, 2);
    rig.tree(unit).order = std::make_shared<orders::RallyOrder>(unit, leader);
    rig.takeRaised();
    EXPECT_EQ(rig.tick(rally, unit), NodeStatus::Succeeded);
    EXPECT_EQ(unitMorale.current, c.after);
    EXPECT_EQ(unitMorale.rallyUsed, c.current != c.after);
    EXPECT_TRUE(leaderMorale.rallyUsed);
    EXPECT_EQ(rig.tree(unit).order, nullptr);
    EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::Rally}));
  }
}

TEST_F(MoraleActionsTest, AutoReformMorphsBackOnTheFifthTickAfterAnObstacle)
{
  // The two blueprints name each other, so the way back from "mob" to "line" can be found. There
  // is no column among them, so the Column given by the first obstacle could not be reached.
  rig.blueprint("line", R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "mob", "mt": "Formation"},
                           "hp": {"c": 2, "f": 2}, "mp": {"c": 2, "f": 2})");
  rig.blueprint("mob", R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "line"},
                          "hp": {"c": 2, "f": 2}, "mp": {"c": 2, "f": 2})");
  const uint32_t unit = rig.unitOf("mob", 3, SIDE_A);
  EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Failed);

  // An ordered change starts nothing.
  formationChanged(unit, 0, components::NapoleonicFormation::Line);
  EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Failed);

  formationChanged(unit, 1, components::NapoleonicFormation::Column);
  EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Running);
  // A second obstacle restarts the countdown with the newer formation.
  formationChanged(unit, 1, components::NapoleonicFormation::Line);
  // The tick before the second obstacle no longer counts: four more ticks leave the mob as it is
  // and the fifth reforms it. Had the countdown run on, the change would have come at tick 4 of
  // this loop.
  for (int tick = 1; tick <= 4; ++tick)
  {
    SCOPED_TRACE(tick);
    EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Running);
    EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("mob"));
  }
  EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("line"));
  // The countdown is used up by the morph, so the node has nothing more to do.
  EXPECT_EQ(rig.tick(reform, unit), NodeStatus::Failed);
}

TEST_F(MoraleActionsTest, ForceMarchSucceedsOnRollsUpToTheMoralePoints)
{
  behaviours::ForceMarchRollAction node(0, rig.die);
  // With 3 morale points, rolls 1 to 3 succeed and 4 to 6 do not. The node reports success either
  // way, so the outcome must be read from forceMarched.
  for (int roll = 1; roll <= 6; ++roll)
  {
    SCOPED_TRACE(roll);
    const uint32_t unit = rig.unit(0, SIDE_A);
    morale(unit, 3, 3);
    // A second owner keeps the order alive after the tree has dropped it, so its roll can still be
    // read.
    auto order = std::make_shared<orders::ForceMarchRollOrder>(unit);
    rig.tree(unit).order = order;
    loadDie(rig.die, {{6, roll}});
    EXPECT_EQ(rig.tick(node, unit), NodeStatus::Succeeded);
    const auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
    EXPECT_EQ(mobility->forceMarched, roll <= 3);
    EXPECT_TRUE(mobility->forceMarchRolled);
    EXPECT_EQ(order->roll(), roll);
    EXPECT_EQ(rig.tree(unit).order, nullptr);
  }
  // Without morale points the roll fails and draws nothing from the die.
  const uint32_t unit = rig.unit(1, SIDE_A);
  rig.tree(unit).order = std::make_shared<orders::ForceMarchRollOrder>(unit);
  // Equal state before and after the tick proves that no number was drawn, which keeps later rolls
  // unchanged.
  const std::string before = rig.die.stateText();
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Succeeded);
  EXPECT_EQ(rig.die.stateText(), before);
  EXPECT_FALSE(rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->forceMarched);
  EXPECT_TRUE(rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->forceMarchRolled);
  // Without an order there is nothing to roll for.
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Failed);
}

} // namespace
