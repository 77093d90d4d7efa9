// The close attack that carries out a melee or the arrival of a charge, the support fire or square
// of a unit about to be charged, and the retargeting of a charge whose target got away.

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/CloseAttackAction.h"
#include "game/behaviours/ImpactSupportShootingAction.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModelSpec.h"
#include "tests/game/behaviours/TurnRig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::NodeStatus;
using turntest::loadDie;
namespace ev = scripting::events;

std::string napoleonicSet()
{
  return R"("era": "Napoleonic",
    "napoleonictroops": {
      "Infantry": {"description": "Infantry", "abbr": "Inf", "modifiers": [0, 1, 2, 0, 2, -1, -1, -1, 0]},
      "LightCavalry": {"description": "Hussars", "abbr": "Hus", "modifiers": [0, 2, 2, 0, 2, -1, -1, -1, 0]}})";
}

class CloseCombatActions : public ::testing::Test
{
protected:
  CloseCombatActions() : rig(napoleonicSet())
  {
    rig.side(SIDE_A);
    rig.side(SIDE_B);
    rig.turnEntity(1, SIDE_A);
    rig.moveInfo.setWorld(rig.rules.world.get());
    rapidjson::Document document;
    document.Parse(R"({"strength": 2})");
    sabre = std::make_unique<staticmodel::CloseWeaponSpec>(document, "sabre", "", "sabre");
  }

  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }
  uint32_t soldier(int32_t hex, uint32_t side, int32_t strength = 6)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::HitPointsComponent>(id).current = static_cast<uint32_t>(strength);
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    rig.rules.add<components::CloseWeaponComponent>(id).spec = sabre.get();
    return id;
  }
  behaviours::CloseAttackActionData& attackRecord(uint32_t id)
  {
    return static_cast<behaviours::CloseAttackActionData&>(
        *rig.treeOf(id).actionData.at(behaviours::CloseAttack));
  }
  bool attacked(uint32_t id)
  {
    return rig.rules.get<components::CloseWeaponComponent>(id, components::CloseWeapon)->attackedThisTurn;
  }

  turntest::TurnRig rig;
  std::unique_ptr<staticmodel::CloseWeaponSpec> sabre;
  behaviours::CloseAttackAction closeAttack{1};
};

TEST_F(CloseCombatActions, WithoutModelsTheBlowIsQueuedOnTheSecondTickAndTheThirdSucceeds)
{
  const uint32_t attacker = soldier(at(2, 2), SIDE_A);
  const uint32_t target = soldier(at(2, 3), SIDE_B);
  rig.tree(attacker).order = std::make_shared<orders::MeleeOrder>(attacker, target);
  auto& announcements = rig.context().closeAttackRequests;
  auto& blows = rig.context().contactRequests;

  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  ASSERT_EQ(announcements.count, 1u);
  EXPECT_EQ(announcements.begin()->attacker, attacker);
  EXPECT_EQ(announcements.begin()->target, target);
  EXPECT_EQ(announcements.begin()->weapon, sabre.get());
  EXPECT_EQ(blows.count, 0u);
  EXPECT_FALSE(attacked(attacker));

  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  ASSERT_EQ(blows.count, 1u);
  EXPECT_EQ(blows.begin()->entity, attacker);
  EXPECT_EQ(blows.begin()->touched, target);
  EXPECT_EQ(blows.begin()->weapon, sabre.get());
  EXPECT_EQ(rig.tree(attacker).order, nullptr);
  EXPECT_TRUE(attacked(attacker));

  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Succeeded);
  EXPECT_EQ(announcements.count, 1u);
  EXPECT_EQ(blows.count, 1u);
  // Idle again: with no order there is nothing to strike.
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Failed);
}

TEST_F(CloseCombatActions, TheStrikeWaitsForTheMeleeAnimationsStrikeFrameTimesTen)
{
  rig.rules.bundle.write("data/artinfo.json", R"({"animations": {
      "horse_melee-0/": 12, "foot_melee-0/": 12}, "substitutions": {}})");
  rig.rules.bundle.write("data/models/horse.json", R"({"basetexturename": "horse", "melee-attack-time": 6,
      "actions": {"Melee": "melee"}})");
  rig.rules.bundle.write("data/models/foot.json",
                         R"({"basetexturename": "foot", "actions": {"Melee": "melee"}})");
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager specs(artInfo);
  art::FrameAnimationManager frameSets(artInfo);
  art::ModelResourceManager resources(frameSets, artInfo);
  art::ModelResource* horse = resources.getResource(specs.modelSpec("horse"));
  art::ModelResource* foot = resources.getResource(specs.modelSpec("foot"));
  const float duration = horse->actionFrames(staticmodel::ModelSpec::Melee)->getDuration();
  ASSERT_GT(duration, 0.0f);

  struct Case
  {
    const char* what;
    art::ModelResource* own;
    art::ModelResource* child;
    float timer;
  } cases[] = {
      {"strike on frame 6 of 12", horse, nullptr, 6.0f / 12.0f * duration * 10.0f},
      {"no strike frame: the whole animation", foot, nullptr, duration * 10.0f},
      {"the longest of the unit and its children", horse, foot, duration * 10.0f},
      {"no models", nullptr, nullptr, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const uint32_t attacker = soldier(at(2, 2), SIDE_A);
    if (c.own != nullptr)
    {
      rig.rules.add<components::ModelDrawComponent>(attacker).modelResource = c.own;
    }
    if (c.child != nullptr)
    {
      const uint32_t rider = rig.rules.entityInHex(at(2, 2));
      rig.rules.add<components::ModelDrawComponent>(rider).modelResource = c.child;
      components::ChildLink link;
      link.entity = rider;
      rig.rules.add<components::ChildLinksComponent>(attacker).links.push_back(link);
    }
    EXPECT_FLOAT_EQ(behaviours::CloseAttackAction::strikeTime(rig.rules.store, attacker), c.timer);
  }

  // The timer runs down by the step; the blow leaves in the step where it falls below zero.
  const uint32_t attacker = soldier(at(2, 2), SIDE_A);
  rig.rules.add<components::ModelDrawComponent>(attacker).modelResource = horse;
  const uint32_t target = soldier(at(2, 3), SIDE_B);
  rig.tree(attacker).order = std::make_shared<orders::MeleeOrder>(attacker, target);
  ASSERT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  const int steps = static_cast<int>(std::floor(attackRecord(attacker).timer / systems::STEP_LENGTH));
  for (int i = 0; i < steps; ++i)
  {
    ASSERT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
    ASSERT_EQ(rig.context().contactRequests.count, 0u) << "step " << i;
  }
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  EXPECT_EQ(rig.context().contactRequests.count, 1u);
}

TEST_F(CloseCombatActions, ATargetOutOfReachMovingOrGoneIsNotStruckAndTheOrderIsDropped)
{
  const uint32_t attacker = soldier(at(2, 2), SIDE_A);
  const uint32_t target = soldier(at(2, 3), SIDE_B);
  const auto charge = std::make_shared<orders::ChargeOrder>(attacker, at(2, 2), at(2, 3), target);
  rig.tree(attacker).order = charge;
  ASSERT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);

  // Two hexes away while the attacker wound up.
  rig.place(target, at(2, 4));
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Failed);
  EXPECT_EQ(rig.tree(attacker).order, nullptr);
  EXPECT_EQ(rig.context().contactRequests.count, 0u);
  EXPECT_FALSE(attacked(attacker));

  // Both covering their neighbours, the two may fight at three hexes but not four.
  rig.rules.add<components::ObstructionComponent>(attacker).neighbourMask = 63;
  rig.rules.add<components::ObstructionComponent>(target).neighbourMask = 63;
  rig.place(target, at(2, 5));
  rig.tree(attacker).order = charge;
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  rig.place(target, at(5, 5));
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Failed);

  // A target that is still following a path is never struck.
  rig.place(target, at(2, 3));
  rig.tree(attacker).order = charge;
  behaviours::pathMoveRecordOf(rig.tree(target)).assignPath({at(2, 3), at(3, 3)});
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Failed);
  EXPECT_EQ(rig.tree(attacker).order, nullptr);

  // A target destroyed while the attacker wound up: no blow names it.
  behaviours::pathMoveRecordOf(rig.tree(target)).path.reset();
  rig.tree(attacker).order = charge;
  ASSERT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  rig.rules.store.destroyEntity(target, systems::RemovalReason::Destroyed);
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Failed);
  EXPECT_EQ(rig.context().contactRequests.count, 0u);
  EXPECT_EQ(rig.tree(attacker).order, nullptr);
}

TEST_F(CloseCombatActions, FullQueuesMakeTheAttackWaitAndTryAgain)
{
  const uint32_t attacker = soldier(at(2, 2), SIDE_A);
  const uint32_t target = soldier(at(2, 3), SIDE_B);
  rig.tree(attacker).order = std::make_shared<orders::MeleeOrder>(attacker, target);
  auto& announcements = rig.context().closeAttackRequests;
  auto& blows = rig.context().contactRequests;
  while (!announcements.full())
  {
    announcements.push({});
  }
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  EXPECT_LT(attackRecord(attacker).timer, 0.0f) << "the attack has not started";
  announcements.clear();
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  EXPECT_EQ(announcements.count, 1u);

  while (!blows.full())
  {
    blows.push({});
  }
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  EXPECT_NE(rig.tree(attacker).order, nullptr) << "the blow is still to come";
  EXPECT_FALSE(attacked(attacker));
  blows.clear();
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Running);
  ASSERT_EQ(blows.count, 1u);
  EXPECT_EQ(blows.begin()->touched, target);
  EXPECT_EQ(rig.tick(closeAttack, attacker), NodeStatus::Succeeded);
}

// A line of muskets in (3, 3) facing the hex (2, 3) that hussars charge into.
class SupportFire : public CloseCombatActions
{
protected:
  SupportFire()
  {
    rig.blueprint("line",
                  R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "square", "mt": "Formation"},
                             "hp": {"c": 6, "f": 6}, "mp": {"c": 3, "f": 3})");
    rig.blueprint("square",
                  R"("ndef": {"tt": "Infantry", "f": "Square"}, "ma": {"b": "line", "mt": "Formation"},
                               "hp": {"c": 6, "f": 6}, "mp": {"c": 3, "f": 3})");
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.5]}])");
    line = rig.unit(at(3, 3), SIDE_A);
    rig.rules.add<components::NapoleonicDefenceComponent>(line);
    rig.arm(line, musket);
    hussars = rig.unit(at(0, 3), SIDE_B);
    rig.rules.add<components::NapoleonicDefenceComponent>(hussars).formation =
        components::NapoleonicFormation::Cavalry;
    rig.rules.add<components::MoveComponent>(hussars).maxSpeed = 0.5f;
    rig.tree(hussars).order = std::make_shared<orders::ChargeOrder>(hussars, at(2, 3), at(3, 3), line);
    faceImpact(line);
  }
  engine::Vector2F centre(int32_t hex) const { return rig.rules.world->gridGeometry().hexCentre(hex); }
  void faceImpact(uint32_t id)
  {
    const engine::Vector2F from = centre(rig.rules.positions.hexIndexOfEntity(id));
    const engine::Vector2F to = centre(at(2, 3));
    rig.rules.get<components::FacingComponent>(id, components::Facing)->direction =
        engine::Vector2F(to.x - from.x, to.y - from.y).unitCopy();
  }
  // Puts the charger the distance from the impact hex's centre.
  void chargerAt(float distance)
  {
    const engine::Vector2F impact = centre(at(2, 3));
    rig.rules.get<components::PositionComponent>(hussars, components::Position)->position = {
        impact.x - distance, impact.y, 0.0f};
    rig.rules.positions.invalidateOccupancy();
  }
  void warn(uint32_t unit)
  {
    const scripting::EventDataUU warning(ev::CollisionWarning, hussars, unit);
    support.handleEvent(&warning, rig.treeOf(unit), rig.context(), unit);
  }
  behaviours::ImpactSupportShootingActionData* record(uint32_t id)
  {
    const auto found = rig.treeOf(id).actionData.find(behaviours::ImpactSupportShooting);
    return found == rig.treeOf(id).actionData.end()
               ? nullptr
               : static_cast<behaviours::ImpactSupportShootingActionData*>(found->second.get());
  }

  const staticmodel::RangedWeaponSpec* musket = nullptr;
  uint32_t line = 0;
  uint32_t hussars = 0;
  behaviours::ImpactSupportShootingAction support{
      2,      *rig.rules.mod, rig.rules.mod->leadershipModifiers(), rig.blueprints, &rig.replay, &rig.spawner,
      rig.die};
};

TEST_F(SupportFire, TheTestRunsWithinTheTriggerRangeOfTheChargersSpeed)
{
  struct Case
  {
    float speed;
    float distance;
    bool tested;
  } cases[] = {
      {0.3f, 0.75f, true}, {0.3f, 0.85f, false}, {0.5f, 0.95f, true}, {0.5f, 1.05f, false},
      {0.6f, 1.15f, true}, {0.6f, 1.25f, false}, {0.8f, 1.35f, true}, {0.8f, 1.45f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.speed << " at " << c.distance);
    rig.rules.get<components::MoveComponent>(hussars, components::Move)->maxSpeed = c.speed;
    chargerAt(c.distance);
    warn(line);
    loadDie(rig.die, {{6, 1}, {6, 1}}); // a double 1 always fails: the charge is awaited no further
    rig.takeRaised();
    EXPECT_EQ(rig.tick(support, line), NodeStatus::Running);
    EXPECT_EQ(rig.count(ev::LeadershipTest), c.tested ? 1 : 0);
    EXPECT_EQ(record(line)->charger, c.tested ? -1 : static_cast<int32_t>(hussars));
    rig.context().turnRequests.clear();
  }
}

TEST_F(SupportFire, APassedTestFiresOneShotAtTheChargerJustBeforeTheImpact)
{
  chargerAt(0.5f);
  warn(line);
  loadDie(rig.die, {{6, 6}, {6, 6}});
  rig.takeRaised();
  EXPECT_EQ(rig.tick(support, line), NodeStatus::Running);
  EXPECT_EQ(rig.count(ev::PreFire), 1);
  EXPECT_GE(record(line)->shotTimer, 0.0f);
  ASSERT_EQ(rig.context().turnRequests.count, 1u);
  EXPECT_EQ(rig.context().turnRequests.begin()->turnRateFactor, 1.0f);
  rig.context().turnRequests.clear();

  // Pending: the node fails and queues nothing until the shot leaves.
  EXPECT_EQ(rig.tick(support, line), NodeStatus::Failed);
  ASSERT_EQ(rig.context().fireRequests.count, 1u);
  const systems::FireRequest& shot = *rig.context().fireRequests.begin();
  EXPECT_EQ(shot.shooter, line);
  EXPECT_EQ(shot.firingEntity, line);
  EXPECT_EQ(shot.weaponIndex, 0);
  EXPECT_EQ(shot.targetEntity, hussars);
  EXPECT_EQ(shot.targetHex, -1);
  EXPECT_EQ(shot.weapon, musket);
  EXPECT_EQ(record(line)->charger, -1);
  EXPECT_EQ(rig.context().turnRequests.count, 0u);
  EXPECT_EQ(rig.tick(support, line), NodeStatus::Failed);
  EXPECT_EQ(rig.context().fireRequests.count, 1u);
}

TEST_F(SupportFire, AUnitNotYetFacingTheImpactTurnsFasterForAFastCharger)
{
  rig.rules.get<components::FacingComponent>(line, components::Facing)->direction =
      engine::Vector2F(0.0f, 1.0f);
  for (const auto& [speed, factor] : std::vector<std::pair<float, float>>{{0.5f, 2.0f}, {0.8f, 16.0f}})
  {
    rig.rules.get<components::MoveComponent>(hussars, components::Move)->maxSpeed = speed;
    chargerAt(0.3f);
    warn(line);
    rig.takeRaised();
    EXPECT_EQ(rig.tick(support, line), NodeStatus::Running);
    EXPECT_EQ(rig.count(ev::LeadershipTest), 0) << "no test before the unit faces the impact";
    ASSERT_EQ(rig.context().turnRequests.count, 1u);
    EXPECT_EQ(rig.context().turnRequests.begin()->turnRateFactor, factor);
    rig.context().turnRequests.clear();
  }
}

TEST_F(SupportFire, AUnitThatFiredOrIsNotTheChargesTargetDoesNotReact)
{
  rig.rules.get<components::RangedWeaponComponent>(line, components::RangedWeapon)->links.front().fired =
      true;
  warn(line);
  EXPECT_EQ(record(line), nullptr);
  EXPECT_EQ(rig.tick(support, line), NodeStatus::Failed);
  EXPECT_EQ(rig.context().turnRequests.count, 0u);

  const uint32_t other = rig.unit(at(4, 4), SIDE_A);
  rig.arm(other, musket);
  warn(other);
  EXPECT_EQ(record(other), nullptr);
}

TEST_F(SupportFire, InfantryChargedByCavalryFormsSquareWithoutTurning)
{
  const uint32_t infantry = rig.unitOf("line", at(3, 3), SIDE_A);
  rig.arm(infantry, musket);
  rig.rules.get<components::FacingComponent>(infantry, components::Facing)->direction =
      engine::Vector2F(1.0f, 0.0f);
  rig.tree(hussars).order = std::make_shared<orders::ChargeOrder>(hussars, at(2, 3), at(3, 3), infantry);
  rig.rules.get<components::MoveComponent>(hussars, components::Move)->maxSpeed = 0.8f;
  warn(infantry);
  ASSERT_NE(record(infantry), nullptr);
  EXPECT_TRUE(record(infantry)->formSquare);

  chargerAt(2.0f);
  EXPECT_EQ(rig.tick(support, infantry), NodeStatus::Running);
  EXPECT_EQ(rig.context().turnRequests.count, 0u) << "a square needs no turning";

  chargerAt(1.3f);
  loadDie(rig.die, {{6, 6}, {6, 6}});
  EXPECT_EQ(rig.tick(support, infantry), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.store.blueprintOf(infantry), rig.find("square"));
  EXPECT_EQ(rig.context().turnRequests.count, 0u);
  EXPECT_EQ(record(infantry)->charger, -1);
}

// Hussars in (1, 1) charging along (1, 1) - (1, 2) at the enemy that stood in (1, 3).
class ChargeRetarget : public CloseCombatActions
{
protected:
  ChargeRetarget()
  {
    hussars = soldier(at(1, 1), SIDE_A);
    target = soldier(at(1, 3), SIDE_B);
    order = std::make_shared<orders::ChargeOrder>(hussars, at(1, 2), at(1, 3), target);
    rig.tree(hussars).order = order;
    behaviours::pathMoveRecordOf(rig.tree(hussars)).assignPath({at(1, 1), at(1, 2)});
  }
  void retarget()
  {
    orders::ChargeOrder::retargetEvadedCharge(rig.tree(hussars), rig.context(), hussars,
                                              behaviours::pathMoveRecordOf(rig.tree(hussars)),
                                              *rig.rules.mod);
  }
  const orders::ChargeOrder& current()
  {
    return static_cast<const orders::ChargeOrder&>(*rig.tree(hussars).order);
  }

  uint32_t hussars = 0;
  uint32_t target = 0;
  std::shared_ptr<orders::ChargeOrder> order;
};

TEST_F(ChargeRetarget, ATargetThatStaysIsChargedUnchanged)
{
  soldier(at(2, 2), SIDE_B);
  retarget();
  EXPECT_EQ(rig.tree(hussars).order, order);
}

TEST_F(ChargeRetarget, AnEvadedTargetGivesWayToTheEnemyWithTheLargestExpectedLosses)
{
  const uint32_t weak = soldier(at(0, 2), SIDE_B, 1);
  const uint32_t strong = soldier(at(2, 2), SIDE_B, 6);
  soldier(at(2, 1), SIDE_A); // a friend next to the destination
  rig.place(target, at(4, 5));
  retarget();
  ASSERT_NE(rig.tree(hussars).order, order);
  EXPECT_TRUE(current().equals(orders::ChargeOrder(hussars, at(1, 2), at(2, 2), strong)));
  EXPECT_NE(behaviours::pathMoveRecordOf(rig.tree(hussars)).curve, nullptr);
  (void)weak;
}

TEST_F(ChargeRetarget, MovingOrAttachedEnemiesAreNotTakenAndWithoutAnyTheChargeGoesOn)
{
  const uint32_t walker = soldier(at(2, 2), SIDE_B);
  behaviours::pathMoveRecordOf(rig.tree(walker)).assignPath({at(2, 2), at(3, 2)});
  const uint32_t attached = soldier(at(0, 2), SIDE_B);
  rig.rules.add<components::ParentLinkComponent>(attached).parent = walker;
  // The target is on its way: it counts as gone even before it leaves its hex.
  behaviours::pathMoveRecordOf(rig.tree(target)).assignPath({at(1, 3), at(1, 4)});
  retarget();
  EXPECT_EQ(rig.tree(hussars).order, order);
}

// A leader who left his unit, or was freed when fire destroyed it, keeps a link to nobody: he stands in
// his own hex and is taken as any enemy is.
TEST_F(ChargeRetarget, AnEnemyLinkedToNobodyIsTaken)
{
  const uint32_t freed = soldier(at(0, 2), SIDE_B);
  rig.rules.add<components::ParentLinkComponent>(freed).parent = state::NO_ENTITY;
  rig.place(target, at(4, 5));
  retarget();
  ASSERT_NE(rig.tree(hussars).order, order);
  EXPECT_TRUE(current().equals(orders::ChargeOrder(hussars, at(1, 2), at(0, 2), freed)));
}

TEST_F(ChargeRetarget, ADestroyedTargetCountsAsGone)
{
  const uint32_t other = soldier(at(0, 2), SIDE_B);
  rig.rules.store.destroyEntity(target, systems::RemovalReason::Destroyed);
  retarget();
  EXPECT_TRUE(current().equals(orders::ChargeOrder(hussars, at(1, 2), at(0, 2), other)));
}

// The enemy that takes the evaded target's place stands straight ahead of the path: a curve rebuilt
// towards it ends at the destination's centre. A charger still closing in at speed cannot stop there
// and would coast on into that enemy's hex; it keeps the curve it was following.
struct ChargerSpeed
{
  const char* what;
  // The distance the charger could still stop within at its speed.
  float stoppingDistance;
  bool keepsCurve;
};

class ChargeRetargetAtSpeed : public ChargeRetarget, public ::testing::WithParamInterface<ChargerSpeed>
{
};

TEST_P(ChargeRetargetAtSpeed, KeepsItsCurveWhenTooFastToStopWhereTheRebuiltOneEnds)
{
  const ChargerSpeed& c = GetParam();
  const staticmodel::World& world = *rig.rules.world;
  const staticmodel::Hex* from = world.hexAt(at(1, 1));
  const staticmodel::Hex* destination = world.hexAt(at(1, 2));
  const staticmodel::Hex* ahead = destination->getNeighbour(from->directionOfNeighbour(destination));
  ASSERT_NE(ahead, nullptr);
  const engine::Vector2F start = from->getPosition();
  const engine::Vector2F end = destination->getPosition();
  const engine::Vector2F heading = engine::Vector2F(end.x - start.x, end.y - start.y).unitCopy();
  constexpr float ACCELERATION = 27.0f;
  constexpr float SHORT_OF_END = 0.3f;

  const uint32_t other = soldier(ahead->getIndex(), SIDE_B);
  rig.place(target, at(4, 5));
  auto& move = rig.rules.add<components::MoveComponent>(hussars);
  move.maxAcceleration = ACCELERATION;
  const float speed = std::sqrt(2.0f * ACCELERATION * c.stoppingDistance);
  move.velocity = {heading.x * speed, heading.y * speed, 0.0f};
  rig.rules.get<components::PositionComponent>(hussars, components::Position)->position = {
      end.x - heading.x * SHORT_OF_END, end.y - heading.y * SHORT_OF_END, 0.0f};
  rig.rules.positions.invalidateOccupancy();
  behaviours::PathMoveActionData& record = behaviours::pathMoveRecordOf(rig.tree(hussars));
  record.curve = std::make_unique<behaviours::Path>(*record.path, at(1, 3), world);
  const behaviours::Path* followed = record.curve.get();

  retarget();
  EXPECT_TRUE(current().equals(orders::ChargeOrder(hussars, at(1, 2), ahead->getIndex(), other)))
      << "the charge turns on the enemy ahead either way";
  ASSERT_NE(record.curve, nullptr);
  EXPECT_EQ(record.curve.get() == followed, c.keepsCurve);
  const engine::Vector2F stop = record.curve->endPoint();
  EXPECT_EQ(world.hexAtPosition(stop.x, stop.y, 0.0f), destination)
      << "the curve ends in the destination hex";
}

INSTANTIATE_TEST_SUITE_P(Speeds, ChargeRetargetAtSpeed,
                         ::testing::Values(ChargerSpeed{"at rest", 0.0f, false},
                                           ChargerSpeed{"slow enough to stop at the centre", 0.2f, false},
                                           ChargerSpeed{"closing in on an end 0.6 away", 0.55f, true}));

TEST_F(ChargeRetarget, TheMoveRetargetsOnceTheChargerIsNearTheEndOfItsPath)
{
  const uint32_t other = soldier(at(2, 2), SIDE_B);
  rig.rules.add<components::MoveComponent>(hussars).maxAcceleration = 0.3f;
  rig.place(target, at(4, 5));
  behaviours::PathMoveAction move(3, false, *rig.rules.mod, rig.blueprints, &rig.replay, &rig.spawner);
  const engine::Vector2F start = rig.rules.world->gridGeometry().hexCentre(at(1, 1));
  const engine::Vector2F end = rig.rules.world->gridGeometry().hexCentre(at(1, 2));
  const auto placeShortOfEnd = [&](float distance)
  {
    const engine::Vector2F d = engine::Vector2F(end.x - start.x, end.y - start.y).unitCopy();
    rig.rules.get<components::PositionComponent>(hussars, components::Position)->position = {
        end.x - d.x * distance, end.y - d.y * distance, 0.0f};
    rig.rules.positions.invalidateOccupancy();
  };
  placeShortOfEnd(0.9f);
  rig.tick(move, hussars);
  EXPECT_EQ(rig.tree(hussars).order, order) << "still too far from the end";
  placeShortOfEnd(0.5f);
  rig.tick(move, hussars);
  EXPECT_TRUE(current().equals(orders::ChargeOrder(hussars, at(1, 2), at(2, 2), other)));
}

} // namespace
