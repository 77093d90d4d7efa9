// What the query objects learn from the order layer: how far a unit has acted this turn (the ranged
// listing decides whether a unit that moved may still fire), a space unit's zone-of-control mode from
// the orders its tree carries out, and the force march of the move a unit holds.

#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using logic::UnitActionState;
using orderstest::OrdersRig;

// Sets up a small battle and then puts questions to entityInfo and moveInfo, which work out their
// answers from the components, the order trees and the replay at the time of the call. The tests
// therefore change one piece of state and ask again. Side 1 is phasing and sees every hex, and the
// musket reaches 2 hexes.
class UnitTurnStateTest : public ::testing::Test
{
protected:
  UnitTurnStateTest()
  {
    rig.map(8, 4);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.5]}])");
  }
  uint32_t soldier(int32_t hex, uint32_t side,
                   std::vector<int32_t> types = {orders::Move, orders::RangedAttack})
  {
    const uint32_t id = rig.unit(hex, side, types);
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    return id;
  }
  // Marks the unit as moved without carrying out a move, so it keeps its hex.
  void move(uint32_t id)
  {
    rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movedThisTurn =
        components::MovedThisTurn::Normal;
  }
  UnitActionState stateOf(uint32_t id) const { return rig.entityInfo.actionState(id); }

  OrdersRig rig;
  const staticmodel::RangedWeaponSpec* musket = nullptr;
};

TEST_F(UnitTurnStateTest, ActionStates)
{
  const uint32_t idle = soldier(rig.rules.at(1, 1), 1);
  rig.arm(idle, musket);
  EXPECT_EQ(stateOf(idle), UnitActionState::NotActed);
  // The mark on the tree is enough: the unit has neither moved nor fired and still counts as
  // finished.
  rig.tree(idle).doneForTurn = true;
  EXPECT_EQ(stateOf(idle), UnitActionState::Finished) << "done for the turn without having acted";

  const uint32_t walker = soldier(rig.rules.at(1, 2), 1);
  move(walker);
  EXPECT_EQ(stateOf(walker), UnitActionState::CanStillAct) << "moved, carries no weapon";

  // A unit that moved is judged by what it could still shoot. The state changes as soon as an
  // enemy stands next to it, with nothing altered on the shooter itself.
  const uint32_t shooter = soldier(rig.rules.at(4, 1), 1);
  rig.arm(shooter, musket);
  move(shooter);
  EXPECT_EQ(stateOf(shooter), UnitActionState::Finished) << "moved, nobody in range";
  const uint32_t enemy = soldier(rig.rules.at(5, 1), 2);
  EXPECT_EQ(stateOf(shooter), UnitActionState::CanStillAct) << "moved, an enemy in range";
  // Adds a second weapon that has already fired; the first, entry 0, is still loaded until the
  // line that sets links[0].
  rig.arm(shooter, musket).fired = true;
  EXPECT_EQ(stateOf(shooter), UnitActionState::CanStillAct) << "fired one of two, the other has a target";
  rig.rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon)->links[0].fired = true;
  EXPECT_EQ(stateOf(shooter), UnitActionState::Finished) << "fired everything";
  (void)enemy;

  const uint32_t morpher = soldier(rig.rules.at(1, 3), 1);
  rig.rules.add<components::MorphableComponent>(morpher);
  // The two queries differ on purpose: a turn counts for hasActedThisTurn but leaves the action
  // state at NotActed. A morph, recorded below, changes the state as well.
  rig.replay.setLastFacedEntity(morpher);
  EXPECT_EQ(stateOf(morpher), UnitActionState::NotActed) << "turning to face is no action here";
  EXPECT_TRUE(rig.entityInfo.hasActedThisTurn(morpher));
  rig.replay.snapshotBeforeMorph(morpher);
  EXPECT_EQ(stateOf(morpher), UnitActionState::CanStillAct) << "morphed";
}

TEST_F(UnitTurnStateTest, AnArmouredSpaceUnitHoldsZonesOnlyWhenItsTreeCharges)
{
  rapidjson::Document document;
  document.Parse("{}");
  // The weapon components store a pointer to this object, so it has to stay alive until both
  // queries are done.
  const staticmodel::CloseWeaponSpec claws(document, "claws", "", "");
  const uint32_t walker = rig.unit(rig.rules.at(2, 2), 1, {orders::Move});
  const uint32_t charger = rig.unit(rig.rules.at(3, 2), 1, {orders::Move, orders::Charge});
  for (const uint32_t id : {walker, charger})
  {
    rig.rules.add<components::SpaceDefenceComponent>(id).armoured = true;
    rig.rules.add<components::CloseWeaponComponent>(id).spec = &claws;
  }
  // Both units are armoured and carry the same close weapon. The Charge order in the tree is all
  // that separates mode 0 from mode 2.
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(walker), 0);
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(charger), 2);
}

TEST_F(UnitTurnStateTest, AForceMarchingMoveAddsOneToTheAllowanceOnce)
{
  const uint32_t unit = soldier(rig.rules.at(2, 2), 1);
  auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
  // A base speed of 2 makes the bonus easy to read: 2 for a plain move, 3 with a force march.
  mobility->speed = 2.0f;
  EXPECT_EQ(rig.moveInfo.movementAllowance(unit), 2.0f);
  rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, 5, false, 1);
  EXPECT_EQ(rig.moveInfo.movementAllowance(unit), 2.0f) << "a plain move";
  // The third argument turns the move into a force march. The order only has to be held by the
  // tree, not carried out, for the allowance to rise.
  rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, 5, true, 2);
  EXPECT_EQ(rig.moveInfo.movementAllowance(unit), 3.0f) << "a force march";
  // Now both the unit's own mark and its order call for the bonus. The result stays at 3 and does
  // not become 4, so the two sources are not added up.
  mobility->forceMarched = true;
  EXPECT_EQ(rig.moveInfo.movementAllowance(unit), 3.0f) << "force-marched and ordered to force march";
}

} // namespace
