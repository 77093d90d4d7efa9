/*
 * Ticks the facing nodes one at a time on hand-placed units and checks the returned status, the
 * requests queued and whether the unit's order survives. The nodes do not turn anything
 * themselves: they queue a turn or facing request, and the test plays the part of the movement
 * system by setting the heading and clearing the queue. FacingRig holds the shared weapons, queues
 * and target-facing node, while AttackerTree adds a small behaviour tree for the node that reacts
 * to hits. Because the queues last for a whole test, they must be cleared before a later request
 * can be checked on its own.
 */
#include "game/behaviours/FacingActions.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/PrioritySelector.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using behaviours::NodeStatus;
using ::testing::ElementsAre;

constexpr float kPi = 3.14159265f;

class FacingRig : public turntest::TurnRig
{
public:
  FacingRig() : TurnRig("")
  {
    // Both weapon files have to be in the bundle before anything asks for them by name: the musket
    // a few lines below, the bomb later when a hit event names it.
    rules.bundle.write("data/weapons/musket.json",
                       R"({"projectile": "ball", "attacks": [{"formation": 0, "byrange": [1, 1]}]})");
    rules.bundle.write(
        "data/weapons/bomb.json",
        R"({"projectile": "ball", "airbomb": true, "attacks": [{"formation": 0, "byrange": [1]}]})");
    musket = weapons.rangedWeaponSpec("musket");
  }

  // Stores the angle, in radians, as a unit vector: kPi / 2 becomes roughly (0, 1). The entity
  // must already have a FacingComponent, as the lookup is not checked.
  void heading(uint32_t id, float angle)
  {
    rules.get<components::FacingComponent>(id, components::Facing)->direction = {std::cos(angle),
                                                                                 std::sin(angle)};
  }
  // The direction of the only turn request queued, checked to be for the entity.
  engine::Vector2F turnedTo(uint32_t id)
  {
    auto& turns = system.turnRequests();
    EXPECT_EQ(turns.count, 1u);
    // A failed EXPECT does not stop the test, so an empty queue has to return here before
    // entries[0] is read.
    if (turns.count == 0)
    {
      return {};
    }
    EXPECT_EQ(turns.entries[0].entity, id);
    EXPECT_FLOAT_EQ(turns.entries[0].turnRateFactor, 1.0f);
    return {turns.entries[0].directionX, turns.entries[0].directionY};
  }

  // Filled in by the constructor's body, once the weapon file has been written.
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  behaviours::FaceTargetAction faceTarget{3, &replay};
};

// Deriving from the rig lets the tests call unit(), tick() and the other helpers without a prefix.
class FacingActionsTest : public ::testing::Test, public FacingRig
{
};

TEST_F(FacingActionsTest, FacingAnAngleSucceedsWhenReachedAndKeepsOnlyAHexAttack)
{
  // The new variable already hides the member function of the same name within its own
  // initialiser, hence the explicit this.
  const uint32_t unit = this->unit(rules.at(2, 2), 1);
  heading(unit, 0.0f);
  treeOf(unit).order = std::make_shared<orders::FaceOrder>(unit, 0.0f);
  EXPECT_EQ(tick(faceTarget, unit), NodeStatus::Succeeded);
  EXPECT_EQ(treeOf(unit).order, nullptr) << "a Face order is done";
  EXPECT_EQ(system.turnRequests().count, 0u);

  // A quarter turn from heading 0, so the node asks for the direction (0, 1) and stays Running. It
  // can only succeed at a later tick, after the heading has been brought round.
  treeOf(unit).order = std::make_shared<orders::FaceOrder>(unit, kPi / 2.0f);
  EXPECT_EQ(tick(faceTarget, unit), NodeStatus::Running);
  const engine::Vector2F to = turnedTo(unit);
  EXPECT_NEAR(to.x, 0.0f, 1e-6);
  EXPECT_NEAR(to.y, 1.0f, 1e-6);
  EXPECT_EQ(replay.lastFacedEntity(), unit);
  system.turnRequests().clear();
  heading(unit, kPi / 2.0f);
  EXPECT_EQ(tick(faceTarget, unit), NodeStatus::Succeeded);

  // A hex attack straight along the heading: faced at once, and the order stays for the shot.
  const int32_t ahead = rules.at(4, 2);
  const engine::Vector2F from = rules.world->gridGeometry().hexCentre(rules.at(2, 2));
  const engine::Vector2F at = rules.world->gridGeometry().hexCentre(ahead);
  // Points the unit along the line between the two hex centres, so there is nothing left to turn.
  heading(unit, std::atan2(at.y - from.y, at.x - from.x));
  treeOf(unit).order = std::make_shared<orders::AttackHexOrder>(unit, ahead, *musket);
  EXPECT_EQ(tick(faceTarget, unit), NodeStatus::Succeeded);
  // Unlike a Face order, which is finished once the angle is reached, this one has to outlive the
  // node because the attack node that follows still needs it.
  EXPECT_NE(treeOf(unit).order, nullptr);
  EXPECT_EQ(count(scripting::events::AttackOrdered), 1);
}

TEST_F(FacingActionsTest, FacingATargetTurnsTheBroadsideOrNotAtAllForWeaponsThatNeedNoFacing)
{
  const uint32_t ship = unit(rules.at(1, 2), 1);
  heading(ship, kPi);
  const uint32_t enemy = unit(rules.at(4, 2), 2);
  // The local name hides the rig's own weapons, from which the musket was loaded.
  auto& weapons = rules.add<components::RangedWeaponComponent>(ship);
  weapons.links.emplace_back().spec = musket;
  // The offset is added to the bearing of the target. For a target at bearing 0 the ship would be
  // asked to head for kPi / 2, or (0, 1), and so present its side.
  weapons.links.back().sfo = kPi / 2.0f;
  treeOf(ship).order = std::make_shared<orders::RangedAttackOrder>(ship, ship, enemy, 0, *musket);

  EXPECT_EQ(tick(faceTarget, ship), NodeStatus::Running);
  const engine::Vector3F a = rules.positions.positionOf(ship);
  const engine::Vector3F b = rules.positions.positionOf(enemy);
  const float bearing = std::atan2(b.y - a.y, b.x - a.x);
  const engine::Vector2F to = turnedTo(ship);
  EXPECT_NEAR(to.x, std::cos(bearing + kPi / 2.0f), 1e-5);
  EXPECT_NEAR(to.y, std::sin(bearing + kPi / 2.0f), 1e-5);
  EXPECT_EQ(count(scripting::events::AttackOrdered), 1);

  system.turnRequests().clear();
  // Drops whatever the first tick stored for the tree, so that the second one begins the order
  // anew.
  treeOf(ship).actionData.clear();
  // Takes precedence over the offset still set on the link: the heading is as wrong as before, yet
  // no turn is requested.
  weapons.links.back().shootsWithoutFacing = true;
  EXPECT_EQ(tick(faceTarget, ship), NodeStatus::Succeeded);
  EXPECT_EQ(system.turnRequests().count, 0u);
  EXPECT_NE(treeOf(ship).order, nullptr) << "the attack node still fires";
}

TEST_F(FacingActionsTest, TargetWithoutPositionFailsAndRemovesTheOrder)
{
  const uint32_t unit = this->unit(rules.at(1, 2), 1);
  // The test creates no entity 9999, so there is no position to aim at. Failing has to remove the
  // order as well, or the unit would keep trying to face a target it cannot find.
  treeOf(unit).order = std::make_shared<orders::RangedAttackOrder>(unit, unit, 9999, 0, *musket);
  testsupport::LogLines log;
  EXPECT_EQ(tick(faceTarget, unit), NodeStatus::Failed);
  EXPECT_EQ(treeOf(unit).order, nullptr);
  EXPECT_THAT(log.warnings(), ElementsAre("FaceTargetAction: Target 9999 lacks position component"));
}

// A tree of one priority selector over a FaceAttacker node and, when asked, a HaveOrder for Face.
struct AttackerTree
{
  AttackerTree(FacingRig& rig, bool acceptsFaceOrders)
  {
    std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes;
    nodes.push_back(std::make_unique<behaviours::PrioritySelector>(0));
    auto node = std::make_unique<behaviours::FaceAttackerAction>(1, rig.weapons, rig.rules.store,
                                                                 &rig.combatInfo, rig.events);
    // Keeps a plain pointer before ownership moves into the vector. Moving the unique_ptr leaves
    // the node where it is, so the pointer stays good for as long as the tree owns it.
    action = node.get();
    nodes[0]->addChild(node.get());
    nodes.push_back(std::move(node));
    // A tree that accepts Face orders marks a unit which the player turns, and the FaceAttacker
    // node then leaves it alone.
    if (acceptsFaceOrders)
    {
      nodes.push_back(std::make_unique<behaviours::HaveOrderCondition>(2, orders::Face));
      nodes[0]->addChild(nodes.back().get());
    }
    // Has to be read before the vector is moved. Function arguments are evaluated in no fixed
    // order, so nodes[0] written in the call itself could reach into a vector already emptied.
    behaviours::BehaviourNode* root = nodes[0].get();
    tree = std::make_unique<behaviours::BehaviourTree>(std::move(nodes), root, nullptr, "faces");
  }
  behaviours::FaceAttackerAction* action = nullptr;
  std::unique_ptr<behaviours::BehaviourTree> tree;
};

TEST_F(FacingActionsTest, DirectHitsTurnTheUnitTowardItsAttackerButBombsAndIndirectFireDoNot)
{
  // Units refer to these trees by raw pointer, so both are created once and outlast all the cases.
  AttackerTree turns(*this, false);
  AttackerTree ordered(*this, true);
  const uint32_t attacker = unit(rules.at(4, 2), 2);
  struct Case
  {
    const char* what;
    const char* weapon;
    uint32_t indirect;
    bool acceptsFaceOrders;
    bool turnsToward;
  };
  // Each later case changes one thing from the first: the weapon, the indirect flag, or whether
  // the unit's tree takes Face orders.
  for (const Case& c :
       {Case{"a musket hit", "musket", 0, false, true}, Case{"an air bomb", "bomb", 0, false, false},
        Case{"indirect fire", "musket", 1, false, false},
        Case{"a unit the player turns", "musket", 0, true, false}})
  {
    const uint32_t hit = unit(rules.at(1, 2), 1);
    // Facing west, away from the attacker, so that a unit which ought to react really has to turn.
    heading(hit, kPi);
    rules.add<components::NapoleonicDefenceComponent>(hit);
    treeOf(hit).tree = c.acceptsFaceOrders ? ordered.tree.get() : turns.tree.get();
    const behaviours::FaceAttackerAction& action = c.acceptsFaceOrders ? *ordered.action : *turns.action;
    system.turnRequests().clear();
    const engine::Vector3F at = rules.positions.positionOf(attacker);
    // The hit must be raised before the tick, because the node learns of it through the event and
    // not from anything on the unit.
    events.raise(scripting::EventDataHit(attacker, hit, c.weapon, 0, 0, c.indirect, at.x, at.y, at.z, 1, -1));

    const NodeStatus status = tick(action, hit);
    EXPECT_EQ(status, c.turnsToward ? NodeStatus::Running : NodeStatus::NotApplicable) << c.what;
    if (c.turnsToward)
    {
      const engine::Vector2F to = turnedTo(hit);
      EXPECT_GT(to.x, 0.99f) << "toward the attacker to the east";
    }
    rules.store.destroyEntity(hit, systems::RemovalReason::Removed);
  }
}

TEST_F(FacingActionsTest, AFloatingUnitFacesTheShore)
{
  // Water everywhere but the land columns 5 and 6.
  std::vector<staticmodel::testing::HexValues> hexes(8 * 6);
  for (int32_t row = 0; row < 6; ++row)
  {
    // Hexes are stored row by row, so column 3 of row 2 is entry 3 + 2 * 8 = 19. Entries left
    // untouched keep their default terrain and serve as land.
    for (int32_t column = 0; column < 5; ++column)
    {
      hexes[static_cast<std::size_t>(column + row * 8)].terrain = 2;
    }
  }
  remakeWorld(8, 6, hexes, {});
  const behaviours::FaceShoreAction shore(4);
  // Column 4 is water too, so the boat does not touch the land and the shore has to be found at a
  // distance.
  const uint32_t boat = unit(rules.at(3, 2), 1);
  rules.add<components::ChildLinksComponent>(boat);
  const int32_t east = gamerules::facingFromVector({1.0f, 0.0f});
  // Converting the vector to a hex facing and back gives the exact direction of that facing, which
  // is what the node measures against and asks for.
  const engine::Vector2F landward = gamerules::vectorFromFacing(east);
  const float exact = std::atan2(landward.y, landward.x);

  heading(boat, exact + 0.005f);
  EXPECT_EQ(tick(shore, boat), NodeStatus::Succeeded) << "within 0.01 rad of the hex facing";
  EXPECT_EQ(system.turnRequests().count, 0u);

  // 0.2 rad is beyond the tolerance, so a turn is requested, and to the exact facing rather than
  // just inside the tolerance.
  heading(boat, exact + 0.2f);
  EXPECT_EQ(tick(shore, boat), NodeStatus::Running);
  const engine::Vector2F to = turnedTo(boat);
  EXPECT_NEAR(to.x, landward.x, 1e-6);
  EXPECT_NEAR(to.y, landward.y, 1e-6);

  system.turnRequests().clear();
  // On land there is no shore to turn to: the node succeeds at once, whatever the heading.
  const uint32_t ashore = unit(rules.at(6, 2), 1);
  rules.add<components::ChildLinksComponent>(ashore);
  EXPECT_EQ(tick(shore, ashore), NodeStatus::Succeeded);
  EXPECT_EQ(system.turnRequests().count, 0u);
}

TEST_F(FacingActionsTest, AimingATurretWithoutOneLogsOnceRemovesTheOrderAndEnds)
{
  const behaviours::AimTurretAction aim(5);
  const uint32_t tank = unit(rules.at(1, 2), 1);
  heading(tank, 0.0f);
  auto& links = rules.add<components::ChildLinksComponent>(tank);
  const uint32_t enemy = unit(rules.at(1, 4), 2);
  treeOf(tank).order = std::make_shared<orders::RangedAttackOrder>(tank, tank, enemy, 0, *musket);
  {
    testsupport::LogLines log;
    EXPECT_EQ(tick(aim, tank), NodeStatus::Failed);
    EXPECT_EQ(treeOf(tank).order, nullptr);
    EXPECT_THAT(log.warnings(), ElementsAre("AimTurretAction: " + std::to_string(tank) +
                                            " lacks a turret with the required weapon"));
    // Turrets are aimed through a separate queue from the one used for turning whole units, and a
    // failed aim must leave it empty.
    EXPECT_EQ(system.facingRequests().count, 0u);
  }

  // With a turret carrying the weapon in slot 1, facing along the hull.
  const uint32_t turret = rules.entityInHex(rules.at(1, 2));
  rules.add<components::FacingComponent>(turret).direction = {1.0f, 0.0f};
  rules.add<components::RangedWeaponComponent>(turret).links.emplace_back().spec = musket;
  // An empty link fills slot 0, so the turret sits in slot 1 and the check on member below can
  // tell the right index from a default 0.
  links.links.push_back(components::ChildLink{});
  links.links.push_back(components::ChildLink{turret, -1, {0.0f, 1.0f}, true});
  // The failed tick removed the earlier order. This one names the turret as the firing entity
  // instead of the tank.
  treeOf(tank).order = std::make_shared<orders::RangedAttackOrder>(tank, turret, enemy, 0, *musket);
  EXPECT_EQ(tick(aim, tank), NodeStatus::Running);
  auto& requests = system.facingRequests();
  ASSERT_EQ(requests.count, 1u);
  // The request goes to the tank and picks out the turret by its slot, not by the turret's own
  // entity id.
  EXPECT_EQ(requests.entries[0].entity, tank);
  EXPECT_EQ(requests.entries[0].member, 1);
  // The target lies straight down (-y) from a hull facing +x: relative to the hull's forward at
  // +90 degrees, the turret points to 0 degrees.
  const engine::Vector3F from = rules.positions.positionOf(turret);
  const engine::Vector3F to = rules.positions.positionOf(enemy);
  const float r = std::atan2(to.y - from.y, to.x - from.x) + kPi / 2.0f;
  EXPECT_NEAR(requests.entries[0].directionX, std::cos(r), 1e-5);
  EXPECT_NEAR(requests.entries[0].directionY, std::sin(r), 1e-5);
}

} // namespace
