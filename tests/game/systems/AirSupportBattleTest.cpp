// Air support played through the systems on the small air mod of tests/fixtures/air: a bomber ordered
// at an enemy unit flies at it under its tree, releases its bombs (the fire request the ranged weapon
// system carries out), draws the fire of an anti-aircraft gun on its way, and leaves the map; an
// aircraft immobilised in the air falls and is gone.

#include "game/components/AllegianceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/gamerules/EventReport.h"
#include "game/logic/CombatInfo.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/systems/AntiAircraftSystem.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/EraModSupport.h"
#include "tests/game/systems/MotionRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace ev = scripting::events;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t ATTACKER = 0;
constexpr uint32_t DEFENDER = 1;

TEST(AirMod, BuildsWithoutComplaint)
{
  EXPECT_THAT(eratest::eraBuildComplaints("air", staticmodel::Era::WW2), IsEmpty());
}

class AirSupportBattle : public ::testing::Test
{
protected:
  AirSupportBattle()
  {
    eratest::writeEraData(rig.rules.bundle, "air");
    combatInfo.setEntityInfo(rig.entityInfo);
    combatInfo.setWorld(rig.rules.world.get());
    rig.entityInfo.setWorld(rig.rules.world.get());
    rig.turnCounter->phasingSide = ATTACKER;
    rig.turnCounter->state = 1;
    rig.events.subscribeReports([this](const gamerules::EventReport& report)
                                { reports.insert(reports.end(), report.lines.begin(), report.lines.end()); });
    rig.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == ev::Fire)
          {
            fired.push_back(static_cast<const scripting::EventDataFire&>(*event).attackerID);
          }
          else if (event->event == ev::ActionCompleted)
          {
            ++completions;
          }
        });
  }

  // An aircraft of the attacking side 1.2 above the hex, facing east, running the ground-attack tree.
  uint32_t aircraft(int32_t hex)
  {
    const uint32_t id = rig.unit(hex, gamerules::MovementAbilityType::Air, 1.0f, 2.0f, "walker", 1.2f);
    rig.facing(id) = {1.0f, 0.0f};
    rig.rules.add<components::AllegianceComponent>(id).side = ATTACKER;
    rig.rules.add<components::HitPointsComponent>(id).current = 4;
    rig.rules.add<components::TankDefenceComponent>(id);
    const behaviours::BehaviourTree* tree = rig.library.tree("ground-attack");
    EXPECT_NE(tree, nullptr);
    rig.rules.add<components::BehaviourTreeComponent>(id).tree = tree;
    return id;
  }
  uint32_t defender(int32_t hex)
  {
    const uint32_t id = rig.rules.entityInHex(hex);
    rig.rules.add<components::AllegianceComponent>(id).side = DEFENDER;
    rig.rules.add<components::HitPointsComponent>(id).current = 4;
    return id;
  }
  uint32_t flakGun(int32_t hex)
  {
    const uint32_t id = defender(hex);
    components::WeaponLink link;
    link.spec = rig.weapons.rangedWeaponSpec("flak-88");
    EXPECT_NE(link.spec, nullptr);
    rig.rules.add<components::RangedWeaponComponent>(id).links.push_back(link);
    rig.giveModel(id, "walker");
    return id;
  }
  void start()
  {
    rig.load();
    antiAircraft.scenarioLoaded(*rig.rules.world);
  }
  components::BehaviourTreeComponent& tree(uint32_t id)
  {
    return *rig.rules.get<components::BehaviourTreeComponent>(id, components::BehaviourTree);
  }
  bool offTheMapBox(uint32_t id)
  {
    const gamerules::HexGrid& grid = rig.rules.world->gridGeometry();
    const engine::Vector3F& p = rig.position(id);
    const float margin = p.z + 2.0f;
    return p.x >= grid.upperCorner().x + margin || p.x <= grid.lowerCorner().x - margin ||
           p.y >= grid.upperCorner().y + margin || p.y <= grid.lowerCorner().y - margin;
  }

  motiontest::MotionRig rig{7, 14, 7};
  logic::CombatInfo combatInfo{rig.rules.store, rig.blueprints, *rig.rules.mod, rig.rules.positions};
  // Set by each test to the roll the gun makes.
  gamerules::Die gunDie;
  // Not registered with the rig's system manager, which outlives it: it acts on events only.
  systems::AntiAircraftSystem antiAircraft{rig.events,          rig.rules.store, rig.entityInfo,
                                           rig.rules.positions, combatInfo,      gunDie};
  std::vector<std::string> reports;
  std::vector<uint32_t> fired;
  int completions = 0;
};

TEST_F(AirSupportBattle, ABomberReleasesOverItsTargetDrawsFlakOnTheWayAndLeavesTheMap)
{
  gunDie = combattest::dieWhere([](gamerules::Die& die) { return die.next() % 100u == 60u; });
  const uint32_t bomber = aircraft(rig.rules.at(0, 3));
  const uint32_t target = defender(rig.rules.at(9, 3));
  const uint32_t gun = flakGun(rig.rules.at(5, 4));
  const staticmodel::RangedWeaponSpec* bomb = rig.weapons.rangedWeaponSpec("bomb-250kg");
  ASSERT_NE(bomb, nullptr);
  tree(bomber).order = std::make_shared<orders::RangedAttackOrder>(bomber, bomber, target, 0, *bomb);
  start();

  const systems::RequestQueue<systems::FireRequest>& fires = rig.trees.fireRequests();
  float releasedAt = -1.0f;
  int steps = 0;
  for (; steps < 600 && completions == 0; ++steps)
  {
    rig.step();
    if (releasedAt < 0.0f && fires.count > 0)
    {
      releasedAt = rig.position(bomber).x;
    }
  }

  // The bombs went once, at the target, with the order's weapon, short of the target by about the
  // distance they travel while falling.
  ASSERT_EQ(fires.count, 1u);
  EXPECT_EQ(fires.entries[0].shooter, bomber);
  EXPECT_EQ(fires.entries[0].targetEntity, target);
  EXPECT_EQ(fires.entries[0].weapon, bomb);
  const float targetX = rig.position(target).x;
  EXPECT_LT(releasedAt, targetX);
  EXPECT_GT(releasedAt, targetX - 1.0f);
  EXPECT_EQ(tree(bomber).order, nullptr);

  // The gun fired once as the bomber passed within two hexes, and missed.
  EXPECT_THAT(fired, ElementsAre(gun));
  EXPECT_THAT(reports, ElementsAre(std::to_string(gun) + " misses " + std::to_string(bomber) + " with 88mm"));

  // The run ended off the map, heading away, and the action completed.
  EXPECT_LT(steps, 600);
  EXPECT_TRUE(offTheMapBox(bomber));
  EXPECT_GT(rig.motion(bomber).velocity.x, 0.0f);
  EXPECT_TRUE(rig.turnCounter->actingEntities.empty());
}

TEST_F(AirSupportBattle, ABomberShotDownOnTheWayNeverReleases)
{
  gunDie = combattest::dieWhere([](gamerules::Die& die) { return die.next() % 100u == 10u; });
  const uint32_t bomber = aircraft(rig.rules.at(0, 3));
  const uint32_t target = defender(rig.rules.at(9, 3));
  flakGun(rig.rules.at(5, 4));
  tree(bomber).order = std::make_shared<orders::RangedAttackOrder>(
      bomber, bomber, target, 0, *rig.weapons.rangedWeaponSpec("bomb-250kg"));
  start();
  for (int steps = 0; steps < 600 && completions == 0; ++steps)
  {
    rig.step();
  }
  EXPECT_FALSE(rig.rules.store.entityExists(bomber));
  EXPECT_EQ(rig.trees.fireRequests().count, 0u);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(rig.turnCounter->actingEntities.empty());
}

TEST_F(AirSupportBattle, AnAircraftImmobilisedInTheAirFallsAndTheFallEndsTheAction)
{
  const uint32_t plane = aircraft(rig.rules.at(4, 3));
  start();
  rig.rules.add<components::BuffComponent>(plane).addBuff(components::BuffType::Immobilised, 1);
  rig.events.raise(scripting::EventDataUUI(ev::BuffAdded, plane, 0xFFFFFFFF, 0));
  EXPECT_EQ(rig.turnCounter->crashingEntities.count(plane), 1u);

  float lowest = rig.position(plane).z;
  int steps = 0;
  for (; steps < 600 && rig.rules.store.entityExists(plane); ++steps)
  {
    lowest = rig.position(plane).z;
    rig.step();
  }
  EXPECT_LT(steps, 600);
  EXPECT_LT(lowest, 0.2f);
  EXPECT_FALSE(rig.rules.store.entityExists(plane));
  EXPECT_THAT(rig.turnCounter->crashingEntities, IsEmpty());
  rig.step();
  EXPECT_EQ(completions, 1);
}

} // namespace
