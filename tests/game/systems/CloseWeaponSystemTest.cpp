/*
 * Runs the close combat system against a small rule set and checks the strength it takes, the
 * events it raises and the entities it destroys. A test builds entities, pushes pairs of ids into
 * the attack or contact queue and runs one step; the rig records Hit, PreFire and EntityDestroyed
 * events in the order they are raised, and the assertions read those records and the entity store.
 * Dice come from the shared die, so a test that depends on rolls sets it before the step. Two
 * further fixtures load other rule sets, one for Napoleonic troops and one with action points.
 */
#include "game/systems/CloseWeaponSystem.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/TroopList.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Destruction = std::pair<uint32_t, uint32_t>; // destroyed entity, destroyer

// Shared by the fixtures below so that a rule set can be chosen at construction. The system is
// built from members of TurnRig, which exist by then because a base class is constructed before
// the members of the derived class.
class CloseWeaponRig : public turntest::TurnRig
{
public:
  explicit CloseWeaponRig(const std::string& modSet = "") : TurnRig(modSet)
  {
    // The event handler is subscribed only after the scenario load, so nothing raised during the
    // load enters the records.
    closeWeapons.scenarioLoaded(*rules.world);
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == scripting::events::Hit)
          {
            // The event is copied, so the record can be read after the raise has returned. The
            // event id decides which type the cast may use.
            hits.push_back(static_cast<const scripting::EventDataHit&>(*event));
          }
          else if (event->event == scripting::events::PreFire)
          {
            preFires.push_back(static_cast<const scripting::EventDataUUSII&>(*event));
          }
          else if (event->event == scripting::events::EntityDestroyed)
          {
            const auto& data = static_cast<const scripting::EventDataUU&>(*event);
            // Kept as (destroyed, destroyer), the order the comparisons with Destruction pairs
            // rely on.
            destroyed.emplace_back(data.arg0, data.arg1);
          }
        });
  }

  // Parses the JSON into a weapon spec and keeps it alive in specs. Components hold the returned
  // raw pointer, which stays valid as more specs are added because the vector moves the unique_ptr
  // and not the spec itself.
  const staticmodel::CloseWeaponSpec* spec(const std::string& name, const std::string& json)
  {
    rapidjson::Document document;
    document.Parse(json.c_str());
    specs.push_back(std::make_unique<staticmodel::CloseWeaponSpec>(document, name, "", name));
    return specs.back().get();
  }
  const staticmodel::CloseWeaponSpec* sword() { return spec("sword", R"({"strength": 4})"); }
  const staticmodel::CloseWeaponSpec* mines() { return spec("mines", R"({"minefield": 1})"); }

  // An entity of the side in the hex with the given strength (no HitPoints when negative) and weapon.
  uint32_t entity(int32_t hex, uint32_t side, int32_t strength,
                  const staticmodel::CloseWeaponSpec* weapon = nullptr)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    // Zero still adds the component: a strength of 0 gives a unit with no points left, while -1
    // gives an entity such as a minefield that has no hit points at all.
    if (strength >= 0)
    {
      rules.add<components::HitPointsComponent>(id).current = static_cast<uint32_t>(strength);
    }
    if (weapon != nullptr)
    {
      rules.add<components::CloseWeaponComponent>(id).spec = weapon;
    }
    return id;
  }
  // Only for a living entity with hit points, as the component is dereferenced unchecked. Tests in
  // which the victim falls ask entityExists instead.
  uint32_t strengthOf(uint32_t id) const
  {
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }
  // Queues a contact without resolving it; nothing happens until step(). The order of the two ids
  // matters: the first is the acting side, the second the one touched. A failed push is a fatal
  // failure but leaves only this helper, so the calling test runs on.
  void contact(uint32_t first, uint32_t second)
  {
    ASSERT_TRUE(system.contactRequests().push({first, second, nullptr}));
  }
  void step() { closeWeapons.update(false, systems::STEP_LENGTH); }

  systems::CloseWeaponSystem closeWeapons{rules.store,     system,     events,  *rules.mod, combatInfo,
                                          rules.positions, entityInfo, players, replay,     die};
  std::vector<std::unique_ptr<staticmodel::CloseWeaponSpec>> specs;
  // The records grow for the whole test. A test that loops over cases has to clear hits itself
  // before it counts them.
  std::vector<scripting::EventDataHit> hits;
  std::vector<scripting::EventDataUUSII> preFires;
  std::vector<Destruction> destroyed;
};

class CloseWeaponSystemTest : public ::testing::Test, public CloseWeaponRig
{
};

// Of five requests only the first has both an armed attacker and a target with hit points. The
// others fail on one condition apiece: a minefield as attacker, no weapon, a target without hit
// points, and an id that does not exist.
TEST_F(CloseWeaponSystemTest, CloseAttackRequestsAnnounceArmedAttacksOnlyAndEmptyTheQueue)
{
  const uint32_t swordsman = entity(0, 0, 4, sword());
  const uint32_t target = entity(1, 1, 4);
  const uint32_t minefield = entity(2, 0, -1, mines());
  const uint32_t unarmed = entity(3, 0, 4);
  const uint32_t noHitPoints = entity(4, 1, -1);
  // Taken by reference, so that the count read after the step is the one of the system's own
  // queue.
  auto& queue = system.closeAttackRequests();
  queue.push({swordsman, target, nullptr});
  queue.push({minefield, target, nullptr});
  queue.push({unarmed, target, nullptr});
  queue.push({swordsman, noHitPoints, nullptr});
  queue.push({9999, target, nullptr}); // destroyed since the request was made

  step();

  ASSERT_EQ(preFires.size(), 1u);
  EXPECT_EQ(preFires[0].arg0, swordsman);
  EXPECT_EQ(preFires[0].arg1, target);
  EXPECT_EQ(preFires[0].arg2, "sword");
  EXPECT_EQ(preFires[0].arg3, 0);
  EXPECT_EQ(preFires[0].arg4, 1);
  // Rejected requests are removed along with the announced one; otherwise they would come up again
  // in the next step.
  EXPECT_EQ(queue.count, 0u);
  EXPECT_TRUE(hits.empty()) << "an announcement resolves no combat";
  EXPECT_EQ(strengthOf(target), 4u);
}

// A strength of 4 means four dice. The rolls 5, 1, 6, 4 contain two of five or more, so the victim
// goes from 4 to 2 and the hit reports -2.
TEST_F(CloseWeaponSystemTest, MinefieldRollsOneDiePerModelAndLosesAPointPerFiveOrSix)
{
  const uint32_t minefield = entity(0, 0, -1, mines());
  const uint32_t victim = entity(1, 1, 4);
  die = combattest::dieRollingD6({5, 1, 6, 4, 6});
  contact(minefield, victim);

  step();

  EXPECT_EQ(strengthOf(victim), 2u) << "four rolls 5, 1, 6, 4: two points";
  // The fifth prepared roll is a marker. Had the system rolled only three dice, the next one here
  // would be the 4.
  EXPECT_EQ(die.rollD6(), 6) << "exactly four dice were rolled";
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].entityThatCausedHit, minefield);
  EXPECT_EQ(hits[0].hitEntity, victim);
  EXPECT_EQ(hits[0].weaponSpec, "mines");
  EXPECT_EQ(hits[0].type, 2);
  EXPECT_EQ(hits[0].primaryHitEvent, 1u);
  EXPECT_EQ(hits[0].deltaStrength, -2);
  // The hit is placed where the minefield lies, not where the victim stands.
  const auto& at = rules.get<components::PositionComponent>(minefield, components::Position)->position;
  EXPECT_EQ(hits[0].hitx, at.x);
  EXPECT_EQ(hits[0].hity, at.y);
  EXPECT_TRUE(destroyed.empty());
}

// With usesHitPoints set, the strength counts the points of one vehicle and not a number of
// models. Strength 3 therefore brings one die instead of three, and its 6 takes one point: 3 - 1 =
// 2.
TEST_F(CloseWeaponSystemTest, MinefieldGivesAVehicleCountingHitPointsASingleRoll)
{
  const uint32_t minefield = entity(0, 0, -1, mines());
  const uint32_t vehicle = entity(1, 1, 3);
  rules.add<components::SpaceDefenceComponent>(vehicle).usesHitPoints = true;
  die = combattest::dieRollingD6({6, 6});
  contact(minefield, vehicle);

  step();

  EXPECT_EQ(strengthOf(vehicle), 2u);
  EXPECT_EQ(die.rollD6(), 6) << "only one die was rolled";
}

// The minefield belongs to side 0. A victim of side 0 leaves it as it was, while one of side 1
// makes it lose its whole Allegiance component and asks for its image to be refreshed. The die is
// left alone because the losses play no part here.
TEST_F(CloseWeaponSystemTest, MinefieldLosesItsAllegianceOnlyToAnEnemyTouch)
{
  struct Case
  {
    uint32_t victimSide;
    bool keepsAllegiance;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}})
  {
    const uint32_t minefield = entity(0, 0, -1, mines());
    auto& draw = rules.add<components::StaticDrawComponent>(minefield);
    // Cleared first, so that a true value after the step can only have been set by the system.
    draw.refresh = false;
    const uint32_t victim = entity(1, c.victimSide, 2);
    contact(minefield, victim);

    step();

    EXPECT_EQ(rules.store.getComponent(minefield, components::Allegiance) != nullptr, c.keepsAllegiance)
        << "victim side " << c.victimSide;
    EXPECT_EQ(rules.get<components::StaticDrawComponent>(minefield, components::StaticDraw)->refresh,
              !c.keepsAllegiance);
  }
}

// Two models roll 6 and 5, which takes both points: 2 - 2 = 0. The victim leaves the store within
// the same step, so its loss can be read only from the hit event, and the minefield is named as
// its destroyer.
TEST_F(CloseWeaponSystemTest, MinefieldDestroysAUnitItTakesToZeroAndNeverGoesBelowZero)
{
  const uint32_t minefield = entity(0, 0, -1, mines());
  const uint32_t victim = entity(1, 1, 2);
  die = combattest::dieRollingD6({6, 5});
  contact(minefield, victim);

  step();

  EXPECT_FALSE(rules.store.entityExists(victim));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].deltaStrength, -2);
  EXPECT_EQ(destroyed, (std::vector<Destruction>{{victim, minefield}}));
  EXPECT_TRUE(rules.store.entityExists(minefield));
}

TEST_F(CloseWeaponSystemTest, BothContactUnitsFallInOneStepEachDestroyedByTheOther)
{
  // Single models with many sure-wounding attacks each, and a die under which both blows land.
  const uint32_t attacker = entity(0, 0, 1, sword());
  const uint32_t defender = entity(1, 1, 1, sword());
  for (const uint32_t id : {attacker, defender})
  {
    rules.add<components::SpaceDefenceComponent>(id).toughness = 1;
    // Raised after entity() has added the weapon component, because the number of attacks is held
    // by the component and not by the shared sword spec.
    rules.get<components::CloseWeaponComponent>(id, components::CloseWeapon)->attacks = 5;
  }
  die.restoreStateText("7");
  contact(attacker, defender);

  step();

  // Two hits show that the defender strikes back although the attacker's blow is enough to destroy
  // it. Removal waits until both blows are counted.
  ASSERT_EQ(hits.size(), 2u);
  // Five attacks could wound more than once, but the reported loss stops at the single point the
  // unit has.
  EXPECT_EQ(hits[0].deltaStrength, -1);
  EXPECT_EQ(hits[1].deltaStrength, -1);
  EXPECT_FALSE(rules.store.entityExists(attacker));
  EXPECT_FALSE(rules.store.entityExists(defender));
  // The defender is removed first, yet it is still named as the destroyer of the attacker.
  EXPECT_EQ(destroyed, (std::vector<Destruction>{{defender, attacker}, {attacker, defender}}));
}

// Contacts are handled in the order they were pushed. The first rolls one die for one model, and
// its 6 takes the victim from 1 to 0; the two that follow name an id which is gone by then and
// must leave no trace.
TEST_F(CloseWeaponSystemTest, ContactsNamingEntitiesDestroyedEarlierInTheStepAreSkipped)
{
  const uint32_t minefield = entity(0, 0, -1, mines());
  const uint32_t victim = entity(1, 1, 1);
  const uint32_t other = entity(2, 1, 3, sword());
  rules.add<components::SpaceDefenceComponent>(other);
  die = combattest::dieRollingD6({6});
  contact(minefield, victim); // destroys the victim
  contact(victim, other);     // the victim acts after its destruction
  contact(minefield, victim); // the victim is touched again

  step();

  EXPECT_FALSE(rules.store.entityExists(victim));
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(strengthOf(other), 3u);
  // Skipped contacts are taken off the queue too.
  EXPECT_EQ(system.contactRequests().count, 0u);
}

// The defender's defence component picks the model; a tank-era defender takes no result.
TEST_F(CloseWeaponSystemTest, ContactIsResolvedByTheDefendersEraModel)
{
  enum class Defence
  {
    Space,
    Ancient,
    Tank,
    None
  };
  struct Case
  {
    Defence defence;
    bool resolved;
  };
  for (const Case& c : {Case{Defence::Space, true}, Case{Defence::Ancient, true}, Case{Defence::Tank, false},
                        Case{Defence::None, false}})
  {
    // Without this the two hits of the Space case would be counted again in the Ancient case.
    hits.clear();
    const uint32_t attacker = entity(0, 0, 3, sword());
    const uint32_t defender = entity(1, 1, 3, sword());
    switch (c.defence)
    {
    case Defence::Space:
      rules.add<components::SpaceDefenceComponent>(attacker);
      rules.add<components::SpaceDefenceComponent>(defender);
      break;
    case Defence::Ancient:
      rules.add<components::AncientDefenceComponent>(attacker);
      rules.add<components::AncientDefenceComponent>(defender);
      break;
    // Only the defender gets a component here, since it is the defender's that selects the model.
    case Defence::Tank:
      rules.add<components::TankDefenceComponent>(defender);
      break;
    case Defence::None:
      break;
    }
    contact(attacker, defender);

    step();

    SCOPED_TRACE(static_cast<int>(c.defence));
    if (!c.resolved)
    {
      EXPECT_TRUE(hits.empty());
      continue;
    }
    // One hit for the attacker's blow, with type 2, then one for the reply, with type 1. The dice
    // are not fixed, so the test reads who struck whom and leaves the losses unchecked.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entityThatCausedHit, attacker);
    EXPECT_EQ(hits[0].hitEntity, defender);
    EXPECT_EQ(hits[0].type, 2);
    EXPECT_EQ(hits[1].entityThatCausedHit, defender);
    EXPECT_EQ(hits[1].type, 1);
  }
}

// The defender has a sword but does not strike either: without a weapon on the attacking side the
// contact brings no exchange at all. The reverse, an armed attacker against an unarmed defender,
// is fought, as the charge test below shows.
TEST_F(CloseWeaponSystemTest, SpaceDefenderIsNotFoughtByAnAttackerWithoutAWeapon)
{
  const uint32_t attacker = entity(0, 0, 3);
  const uint32_t defender = entity(1, 1, 3, sword());
  rules.add<components::SpaceDefenceComponent>(attacker);
  rules.add<components::SpaceDefenceComponent>(defender);
  contact(attacker, defender);

  step();

  EXPECT_TRUE(hits.empty());
}

// Calls closeAttack directly, with no queue or step in between. Neither unit has a defence
// component, so the loss of the GoneToGround buff does not depend on an era's combat model being
// applied.
TEST_F(CloseWeaponSystemTest, CloseAttackTakesTheAttackerOutOfCover)
{
  const uint32_t attacker = entity(0, 0, 3, sword());
  const uint32_t defender = entity(1, 1, 3);
  rules.add<components::BuffComponent>(attacker).addBuff(components::BuffType::GoneToGround, 1);

  closeWeapons.closeAttack(attacker, defender,
                           rules.get<components::CloseWeaponComponent>(attacker, components::CloseWeapon),
                           false);

  EXPECT_FALSE(rules.get<components::BuffComponent>(attacker, components::Buff)
                   ->hasBuff(components::BuffType::GoneToGround));
}

// A moved attacker charges: in the space model a charge adds one attack per model.
TEST_F(CloseWeaponSystemTest, AnAttackerThatMovedThisTurnCharges)
{
  struct Case
  {
    components::MovedThisTurn moved;
    int32_t defenderDelta;
  };
  for (const Case& c : {Case{components::MovedThisTurn::No, -1}, Case{components::MovedThisTurn::Charge, -2}})
  {
    hits.clear();
    // The defender has no weapon, so only the attacker's dice are rolled, and every one is a six.
    const uint32_t attacker = entity(0, 0, 1, sword());
    // Ten points leave room for the second wound. With a strength of 1 the loss would stop at -1
    // in both cases and the charge could not be seen.
    const uint32_t defender = entity(1, 1, 10);
    rules.add<components::SpaceDefenceComponent>(attacker);
    rules.add<components::SpaceDefenceComponent>(defender).toughness = 1;
    rules.add<components::MobilityComponent>(attacker).movedThisTurn = c.moved;
    die = combattest::dieRollingD6({6, 6, 6, 6});
    contact(attacker, defender);

    step();

    // Guards the access to hits[0], which is the attacker's blow because that one is reported
    // first.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].deltaStrength, c.defenderDelta) << static_cast<int>(c.moved);
  }
}

// The same rig under a Napoleonic rule set. The text handed to the rig holds JSON members without
// enclosing braces, and it defines the Infantry troop type that infantry() gives its units.
class NapoleonicCloseWeaponTest : public ::testing::Test, public CloseWeaponRig
{
protected:
  NapoleonicCloseWeaponTest()
      : CloseWeaponRig(R"("era": "Napoleonic",
          "napoleonictroops": {
            "Infantry": {"description": "Infantry", "abbr": "Inf", "modifiers": [0, 1, 2, 0, 2, -1, -1, -1, 0]}})")
  {
  }

  // Four models with swords, in line. The facing is a number, which vectorFromFacing turns into
  // the direction vector the component stores.
  uint32_t infantry(int32_t hex, uint32_t side, int32_t facing)
  {
    const uint32_t id = entity(hex, side, 4, sword());
    auto& defence = rules.add<components::NapoleonicDefenceComponent>(id);
    defence.formation = components::NapoleonicFormation::Line;
    defence.troopType = staticmodel::NapoleonicTroopType::Infantry;
    rules.add<components::FacingComponent>(id).direction = gamerules::vectorFromFacing(facing);
    return id;
  }
};

// The reports follow the same pattern as in the other eras: the attacker's blow first, carrying
// the name of its weapon, then the defender's reply with type 1.
TEST_F(NapoleonicCloseWeaponTest, ContactWithANapoleonicDefenderIsAMeleeWithTheAttackersWeapon)
{
  const uint32_t attacker = infantry(rules.at(2, 2), 0, 1);
  const uint32_t defender = infantry(rules.at(3, 2), 1, 1);
  contact(attacker, defender);

  step();

  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].entityThatCausedHit, attacker);
  EXPECT_EQ(hits[0].hitEntity, defender);
  EXPECT_EQ(hits[0].weaponSpec, "sword");
  EXPECT_EQ(hits[1].entityThatCausedHit, defender);
  EXPECT_EQ(hits[1].type, 1);
}

// The same rig with action points switched on, which changes both what minefields do and what
// destroys a unit.
class ActionPointCloseWeaponTest : public ::testing::Test, public CloseWeaponRig
{
protected:
  ActionPointCloseWeaponTest() : CloseWeaponRig(R"("actionPoints": true)") {}
};

// Three contacts, one destruction. The walker touches a minefield and keeps its 3 points; the
// broken unit also has 3 points but falls because its morale is 0; the last has no morale
// component and stays. No unit has a defence component, so no hit is raised, and the broken unit
// falls without one.
TEST_F(ActionPointCloseWeaponTest, MinefieldsDoNothingAndLossesAreJudgedByMorale)
{
  const uint32_t minefield = entity(0, 0, -1, mines());
  const uint32_t walker = entity(1, 1, 3);
  rules.add<components::MoralePointsComponent>(walker).current = 2;
  const uint32_t broken = entity(2, 1, 3);
  rules.add<components::MoralePointsComponent>(broken).current = 0;
  const uint32_t attacker = entity(3, 0, 3, sword());
  // Strength 0 is not negative, so this unit does have a HitPoints component, with nothing left in
  // it.
  const uint32_t noMorale = entity(4, 1, 0);
  contact(minefield, walker);
  contact(attacker, broken);
  contact(attacker, noMorale);

  step();

  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(strengthOf(walker), 3u);
  EXPECT_TRUE(rules.store.entityExists(walker));
  EXPECT_EQ(destroyed, (std::vector<Destruction>{{broken, attacker}}));
  EXPECT_TRUE(rules.store.entityExists(noMorale)) << "strength 0 alone destroys nothing under action points";
}

} // namespace
