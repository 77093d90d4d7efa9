#include "game/gamerules/SpaceCombat.h"

#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/EraModSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using gamerules::AttackSector;
using gamerules::RerollTable;
using gamerules::SaveType;
using gamerules::SpaceCombat;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SpaceRerolls, TablesKeepLowFacesAndGiveTheChanceToHit)
{
  const RerollTable& none = RerollTable::forLowestFaces(0);
  for (int32_t face = 1; face <= 6; ++face)
  {
    EXPECT_FLOAT_EQ(none.chanceOfFace(face), 1.0f / 6.0f);
  }
  // Skill 4 needs 3: 4/6; re-rolling 1s: 4/6 + 1/6 x 4/6 = 7/9.
  EXPECT_FLOAT_EQ(none.chanceAtLeast(3), 4.0f / 6.0f);
  EXPECT_FLOAT_EQ(RerollTable::forLowestFaces(1).chanceAtLeast(3), 7.0f / 9.0f);
  // Need 7: a 6 and then a 5 or 6; need 8: two 6s; beyond: never.
  EXPECT_FLOAT_EQ(none.chanceAtLeast(7), 1.0f / 6.0f * 2.0f / 6.0f);
  EXPECT_FLOAT_EQ(none.chanceAtLeast(8), 1.0f / 36.0f);
  EXPECT_FLOAT_EQ(none.chanceAtLeast(9), 0.0f);
  EXPECT_FLOAT_EQ(none.chanceAtLeast(-3), 1.0f);

  // Re-rolling 1 to 3: a 2 is kept against a second 1, a 3 against a second 1 or 2. A final 2 comes
  // from 1-2, 2-1 and 2-2; a final 3 from 1-3, 2-3, 3-1, 3-2 and 3-3.
  const RerollTable& low = RerollTable::forLowestFaces(3);
  EXPECT_FLOAT_EQ(low.chanceOfFace(1), 1.0f / 36.0f);
  EXPECT_FLOAT_EQ(low.chanceOfFace(2), 3.0f / 36.0f);
  EXPECT_FLOAT_EQ(low.chanceOfFace(3), 5.0f / 36.0f);
  EXPECT_FLOAT_EQ(low.chanceOfFace(4), 1.0f / 6.0f + 3.0f / 36.0f);
  // The same set asked twice is the same table.
  EXPECT_EQ(&low, &RerollTable::forFaces({true, true, true, false, false, false}));

  // A 4 in the set takes the second roll whatever it is.
  const RerollTable& fours = RerollTable::forFaces({false, false, false, true, false, false});
  EXPECT_FLOAT_EQ(fours.chanceOfFace(1), 1.0f / 6.0f + 1.0f / 36.0f);
  EXPECT_FLOAT_EQ(fours.chanceOfFace(4), 1.0f / 36.0f);

  struct Roll
  {
    const RerollTable* table;
    std::vector<int> faces;
    int32_t final;
    int32_t first;
  };
  const Roll rolls[] = {
      {&low, {2, 1}, 2, 2},
      {&low, {2, 5}, 5, 2},
      {&low, {6}, 6, 0},
      {&fours, {4, 1}, 1, 4},
  };
  for (const Roll& r : rolls)
  {
    gamerules::Die die = combattest::dieRollingD6(r.faces);
    const auto [final, first] = gamerules::rollD6WithRerolls(*r.table, die);
    EXPECT_EQ(final, r.final);
    EXPECT_EQ(first, r.first);
  }
}

class SpaceCombatTest : public combattest::CombatWorld
{
protected:
  explicit SpaceCombatTest(const std::string& extraSet = "")
      : CombatWorld("Space", eratest::eraSetMembers("space") + extraSet)
  {
    eratest::writeEraData(rules.bundle, "space");
    makeMap(8, 3);
  }

  const staticmodel::RangedWeaponSpec* gun(const std::string& name)
  {
    const staticmodel::RangedWeaponSpec* spec = specs.rangedWeaponSpec(name);
    EXPECT_NE(spec, nullptr) << name;
    return spec;
  }

  // A unit of models with one weapon at the ballistic skill; side 0.
  uint32_t shooter(int32_t hex, uint32_t models, int32_t skill, const staticmodel::RangedWeaponSpec* weapon,
                   int32_t rerolled = 0)
  {
    const uint32_t id = place(hex, 0);
    add<components::HitPointsComponent>(id).current = models;
    add<components::SpaceDefenceComponent>(id).toughness = 4;
    arm(id, weapon).rangefinder = rerolled;
    rules.get<components::RangedWeaponComponent>(id, components::RangedWeapon)->ballisticSkill = skill;
    return id;
  }

  uint32_t troops(int32_t hex, uint32_t models, int32_t toughness, float armourSave, uint32_t side = 1)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = models;
    auto& defence = add<components::SpaceDefenceComponent>(id);
    defence.toughness = toughness;
    defence.frontArmour = armourSave;
    return id;
  }

  // A vehicle facing east with its front, side and rear armour.
  uint32_t vehicle(int32_t hex, uint32_t hitPoints, float front, float flank, float rear, uint32_t side = 1)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = hitPoints;
    auto& defence = add<components::SpaceDefenceComponent>(id);
    defence.armoured = true;
    defence.usesHitPoints = true;
    defence.frontArmour = front;
    defence.sideArmour = flank;
    defence.rearArmour = rear;
    add<components::FacingComponent>(id).direction = {1.0f, 0.0f};
    return id;
  }

  SpaceCombat estimate(uint32_t attacker, uint32_t defender, int32_t index = 0)
  {
    return SpaceCombat(attacker, attacker, defender, index, *world, store, combatInfo, positions, *mod);
  }

  bool resolve(uint32_t attacker, uint32_t defender, gamerules::Die& die)
  {
    victims.clear();
    return gamerules::resolveSpaceAttack(attacker, attacker, defender, 0, *world, store,
                                         positions.positionOf(defender), combatInfo, positions, sector,
                                         indirect, allMissed, events, false, victims, isAISide, *mod, die);
  }

  uint32_t strengthOf(uint32_t id)
  {
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }
  std::vector<components::BuffType> buffsOf(uint32_t id)
  {
    std::vector<components::BuffType> types;
    if (const auto* buffs = rules.get<components::BuffComponent>(id, components::Buff))
    {
      for (const components::BuffEntry& entry : buffs->buffs())
      {
        types.push_back(entry.buffType);
      }
    }
    return types;
  }

  staticmodel::WeaponSpecManager specs;
  std::set<uint32_t> aiSides;
  gamerules::ComputerSideTest isAISide = [this](uint32_t side) { return aiSides.contains(side); };
  std::vector<uint32_t> victims;
  AttackSector sector = AttackSector::Rear;
  bool indirect = true;
  bool allMissed = false;
};

TEST(SpaceEraMod, WeaponsCarryTheirSpaceFigures)
{
  staticmodel::testing::ModBundle bundle;
  eratest::writeEraData(bundle, "space");
  staticmodel::WeaponSpecManager specs;
  const staticmodel::RangedWeaponSpec* cannon = specs.rangedWeaponSpec("battle-cannon");
  ASSERT_NE(cannon, nullptr);
  EXPECT_TRUE(cannon->isOrdnance());
  EXPECT_EQ(cannon->blast(), staticmodel::RangedWeaponSpec::Blast::Large);
  EXPECT_TRUE(specs.rangedWeaponSpec("assault-cannon")->isRending());
  EXPECT_EQ(specs.rangedWeaponSpec("bolt-rifle")->rateOfFire(), 2);
  EXPECT_TRUE(specs.closeWeaponSpec("power-fist")->hasUserStrength());
}

TEST_F(SpaceCombatTest, SkillModifiersAndTheCapSetTheChanceToHit)
{
  // Bolt rifles: strength 4 against toughness 4 wounds on 2+ (0 is raised to 2).
  struct Case
  {
    int32_t skill;
    int32_t rerolled;
    float toHit;
  };
  const Case cases[] = {
      {4, 0, 4.0f / 6.0f},   {4, 1, 7.0f / 9.0f}, {0, 0, 1.0f / 6.0f * 2.0f / 6.0f},
      {-1, 0, 1.0f / 36.0f}, {-2, 0, 0.0f},       {7, 0, 5.0f / 6.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.skill);
    store.clear();
    const uint32_t defender = troops(at(3, 1), 5, 4, 0.0f);
    const uint32_t attacker = shooter(at(1, 1), 1, c.skill, gun("bolt-rifle"), c.rerolled);
    const SpaceCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.modifiedBallisticSkill(), std::min(c.skill, 5));
    EXPECT_FLOAT_EQ(combat.toHitChance(), c.toHit);
    EXPECT_EQ(combat.rollToWound(), 2);
    EXPECT_EQ(combat.shots(), 2);
    // No save at all: the save roll is 7.
    EXPECT_EQ(combat.saveRoll(), 7);
    EXPECT_EQ(combat.saveType(), SaveType::Armour);
    EXPECT_FLOAT_EQ(combat.chancePerShot(), 5.0f / 6.0f * c.toHit);
    EXPECT_FLOAT_EQ(combat.result(), 2.0f * 5.0f / 6.0f * c.toHit);
    EXPECT_NEAR(combat.chanceOfNoEffect(), std::pow(1.0f - 5.0f / 6.0f * c.toHit, 2.0f), 1e-6);
  }

  // Quality, a target gone to ground and long range each move the skill by one, the cap applies last.
  store.clear();
  const uint32_t far = troops(at(6, 1), 5, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 1, 4, gun("bolt-rifle"));
  const SpaceCombat longShot = estimate(attacker, far);
  EXPECT_EQ(longShot.range(), 5);
  EXPECT_EQ(longShot.rangeModifier(), -1);
  EXPECT_EQ(longShot.modifiedBallisticSkill(), 3);
  add<components::QualityComponent>(attacker).quality = components::TroopQuality::Elite;
  add<components::BuffComponent>(far).addBuff(components::BuffType::GoneToGround, 0);
  const SpaceCombat modified = estimate(attacker, far);
  EXPECT_EQ(modified.qualityModifier(), 1);
  EXPECT_EQ(modified.buffModifier(), -1);
  EXPECT_EQ(modified.modifiedBallisticSkill(), 3);
  rules.get<components::QualityComponent>(attacker, components::Quality)->quality =
      components::TroopQuality::Raw;
  EXPECT_EQ(estimate(attacker, far).qualityModifier(), -1);
}

TEST_F(SpaceCombatTest, ToughnessSetsTheWoundRoll)
{
  struct Case
  {
    int32_t toughness;
    const char* weapon;
    int32_t woundRoll;
  };
  // The bolt rifle has strength 4, the assault cannon 6 and rends.
  const Case cases[] = {
      {3, "bolt-rifle", 2},  {6, "bolt-rifle", 2},  {7, "bolt-rifle", 3},      {10, "bolt-rifle", 6},
      {11, "bolt-rifle", 6}, {12, "bolt-rifle", 7}, {14, "assault-cannon", 6}, {13, "assault-cannon", 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.toughness << " " << c.weapon);
    store.clear();
    const uint32_t defender = troops(at(3, 1), 1, c.toughness, 0.0f);
    const uint32_t attacker = shooter(at(1, 1), 1, 4, gun(c.weapon));
    EXPECT_EQ(estimate(attacker, defender).rollToWound(), c.woundRoll);
  }
}

TEST_F(SpaceCombatTest, TheBestSaveOfArmourCoverAndInvulnerableCounts)
{
  struct Case
  {
    float armourSave;
    int32_t piercing;
    int32_t invulnerable;
    components::TerrainCover cover;
    bool armourApplies;
    SaveType type;
    int32_t roll;
  };
  using Cover = components::TerrainCover;
  const Case cases[] = {
      {3.0f, 3, 0, Cover::None, false, SaveType::Armour, 7},
      {3.0f, 4, 0, Cover::None, true, SaveType::Armour, 3},
      {3.0f, 0, 0, Cover::None, true, SaveType::Armour, 3},
      // A worse armour save gives way to cover; an invulnerable save equal to cover loses to it.
      {6.0f, 0, 0, Cover::Full, true, SaveType::Cover, 4},
      {6.0f, 0, 5, Cover::Partial, true, SaveType::Cover, 5},
      {6.0f, 0, 4, Cover::Partial, true, SaveType::Invulnerable, 4},
      // A save of 1 saves on 2.
      {1.0f, 0, 0, Cover::None, true, SaveType::Armour, 2},
      // Rounded to the nearest: 2.6 is a 3+ save.
      {2.6f, 0, 0, Cover::None, true, SaveType::Armour, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.armourSave << " ap " << c.piercing << " is " << c.invulnerable);
    store.clear();
    const staticmodel::RangedWeaponSpec* spec = weapon("piercer-" + std::to_string(weapons.size()),
                                                       R"([{"byrange": [4, 4, 4], "guaranteedhitrange": 0}])",
                                                       "\"armourpiercing\": " + std::to_string(c.piercing));
    const uint32_t defender = troops(at(3, 1), 1, 4, c.armourSave);
    rules.get<components::SpaceDefenceComponent>(defender, components::SpaceDefence)->invulnerableSave =
        c.invulnerable;
    if (c.cover != Cover::None)
    {
      add<components::CoverComponent>(rules.entityInHex(at(3, 1))).softCover = c.cover;
    }
    const uint32_t attacker = shooter(at(1, 1), 1, 4, spec);
    const SpaceCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.armourSavesApply(), c.armourApplies);
    EXPECT_EQ(combat.saveType(), c.type);
    EXPECT_EQ(combat.saveRoll(), c.roll);
    EXPECT_FLOAT_EQ(combat.chancePerShot(),
                    5.0f / 6.0f * 4.0f / 6.0f * static_cast<float>(c.roll - 1) / 6.0f);
  }
}

TEST_F(SpaceCombatTest, VehiclesAreHitOnTheArmourOfTheSideFacingTheAttacker)
{
  // The vehicle at (3, 1) faces east; its diagonal neighbours lie just outside the front arc.
  struct Case
  {
    int32_t column;
    int32_t row;
    AttackSector sector;
    int32_t armour;
  };
  const Case cases[] = {
      {4, 1, AttackSector::Front, 12}, {6, 0, AttackSector::Front, 12}, {3, 0, AttackSector::Flank, 11},
      {2, 2, AttackSector::Flank, 11}, {2, 1, AttackSector::Rear, 10},  {0, 1, AttackSector::Rear, 10},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
    store.clear();
    const uint32_t defender = vehicle(at(3, 1), 3, 12.9f, 11.0f, 10.0f);
    const uint32_t attacker = shooter(at(c.column, c.row), 1, 4, gun("las-cannon"));
    const SpaceCombat combat = estimate(attacker, defender);
    EXPECT_TRUE(combat.isArmouredTarget());
    EXPECT_EQ(combat.attackSector(), c.sector);
    EXPECT_EQ(combat.armour(), c.armour);
  }
  // A vehicle whose flanks are no weaker than its front is hit on the front.
  store.clear();
  const uint32_t even = vehicle(at(3, 1), 3, 10.0f, 10.0f, 5.0f);
  EXPECT_EQ(estimate(shooter(at(2, 1), 1, 4, gun("las-cannon")), even).attackSector(), AttackSector::Front);
}

TEST_F(SpaceCombatTest, PenetrationChanceByWeaponKind)
{
  struct Case
  {
    const char* extra;
    int32_t strength;
    float armour;
    float chance;
  };
  const Case cases[] = {
      {"\"primary\": false", 9, 10.0f, 1.0f},
      {"\"primary\": false", 9, 12.0f, 4.0f / 6.0f},
      {"\"primary\": false", 9, 16.0f, 0.0f},
      {"\"ordnance\": true", 8, 12.0f, 0.75f},
      {"\"primary\": true", 8, 15.0f, 0.0f},
      {"\"rending\": true", 6, 11.0f, 2.0f * 0.16666667f},
      {"\"rending\": true", 6, 13.0f, 3.0f * 0.055555556f},
      {"\"rending\": true", 6, 15.0f, 0.055555556f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.extra << " S" << c.strength << " A" << c.armour);
    store.clear();
    const std::string strength = std::to_string(c.strength);
    const staticmodel::RangedWeaponSpec* spec =
        weapon("kind-" + std::to_string(weapons.size()),
               "[{\"byrangevsarmoured\": [" + strength + ", " + strength + "], \"guaranteedhitrange\": 0}]",
               c.extra);
    const uint32_t defender = vehicle(at(3, 1), 3, c.armour, c.armour, c.armour);
    const uint32_t attacker = shooter(at(4, 1), 1, 4, spec);
    const SpaceCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.strength(), c.strength);
    EXPECT_FLOAT_EQ(combat.penetrationChance(), c.chance);
    // No cover and no invulnerable save: the save roll 7 lets every hit through.
    EXPECT_EQ(combat.saveType(), SaveType::Cover);
    EXPECT_FLOAT_EQ(combat.chancePerShot(), 4.0f / 6.0f * c.chance);
  }
}

TEST_F(SpaceCombatTest, ShotsFollowModelsRateOfFireBlastAndMoving)
{
  const uint32_t squad = troops(at(3, 1), 4, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 3, 4, gun("bolt-rifle"));
  EXPECT_EQ(estimate(attacker, squad).shots(), 6);
  // A single model fires once per rate of fire.
  rules.get<components::SpaceDefenceComponent>(attacker, components::SpaceDefence)->usesHitPoints = true;
  EXPECT_EQ(estimate(attacker, squad).shots(), 2);

  // A blast rolls once per model of the target.
  const uint32_t tank = shooter(at(1, 0), 1, 4, gun("battle-cannon"));
  EXPECT_EQ(estimate(tank, squad).shots(), 4);

  // Having moved: the post-move rate, rounded up; the rest are lost, and no hit is guaranteed.
  rules.get<components::RangedWeaponComponent>(tank, components::RangedWeapon)
      ->links.front()
      .moveAndShootMultiplier = 0.3f;
  add<components::MobilityComponent>(tank).movedThisTurn = components::MovedThisTurn::Normal;
  const SpaceCombat moved = estimate(tank, squad);
  EXPECT_EQ(moved.shots(), 2);
  EXPECT_EQ(moved.shotsLostToMoving(), 2);

  // With no shots nothing is expected and nothing can have an effect.
  rules.get<components::HitPointsComponent>(attacker, components::HitPoints)->current = 0;
  rules.get<components::SpaceDefenceComponent>(attacker, components::SpaceDefence)->usesHitPoints = false;
  const SpaceCombat none = estimate(attacker, squad);
  EXPECT_EQ(none.shots(), 0);
  EXPECT_FLOAT_EQ(none.result(), 0.0f);
  EXPECT_FLOAT_EQ(none.chanceOfNoEffect(), 1.0f);
}

TEST_F(SpaceCombatTest, TroopsAreWoundedThenSaved)
{
  // Skill 4 (need 3), strength 4 against toughness 4 (wound on 2+), armour save 4+ against AP 5.
  const uint32_t defender = troops(at(3, 1), 5, 4, 4.0f);
  const uint32_t attacker = shooter(at(1, 1), 2, 4, gun("bolt-rifle"));
  // Four shots: 3 hits (3, 6, 2 miss, 5); wounds 1 fail, 2, 4; saves 4 saved, 3 failed.
  gamerules::Die die = combattest::dieRollingD6({3, 6, 2, 5, 1, 2, 4, 4, 3});
  EXPECT_FALSE(resolve(attacker, defender, die));
  EXPECT_EQ(strengthOf(defender), 4u);
  EXPECT_FALSE(allMissed);
  EXPECT_FALSE(indirect);
  EXPECT_EQ(sector, AttackSector::Front);
  EXPECT_THAT(victims, IsEmpty());
}

TEST_F(SpaceCombatTest, OnlyACasualComputerSideIsHitEasier)
{
  // Need 4: a 3 hits only with the bonus; the wound roll of 6 always wounds; no save.
  struct Case
  {
    bool computer;
    components::AIDifficulty difficulty;
    uint32_t strengthLeft;
  };
  const Case cases[] = {
      {false, components::AIDifficulty::Casual, 3},
      {true, components::AIDifficulty::Casual, 2},
      {true, components::AIDifficulty::Standard, 3},
      {true, components::AIDifficulty::Hard, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.difficulty));
    store.clear();
    aiSides.clear();
    const uint32_t side = store.createEntity();
    add<components::SideComponent>(side).aiDifficulty = static_cast<uint32_t>(c.difficulty);
    if (c.computer)
    {
      aiSides.insert(side);
    }
    const uint32_t defender = troops(at(3, 1), 3, 4, 0.0f, side);
    const uint32_t attacker = shooter(at(1, 1), 1, 3, gun("las-cannon"));
    gamerules::Die die = combattest::dieRollingD6({3, 6});
    resolve(attacker, defender, die);
    EXPECT_EQ(strengthOf(defender), c.strengthLeft);
    EXPECT_EQ(allMissed, c.strengthLeft == 3);
  }
}

TEST_F(SpaceCombatTest, NeedsOfSevenAndEightRollTwice)
{
  struct Case
  {
    int32_t skill;
    std::vector<int> faces;
    uint32_t left;
  };
  const Case cases[] = {
      {0, {6, 5, 6}, 2}, {0, {6, 4}, 3}, {0, {5}, 3}, {-1, {6, 6, 6}, 2}, {-1, {6, 5}, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.skill);
    store.clear();
    const uint32_t defender = troops(at(3, 1), 3, 4, 0.0f);
    const uint32_t attacker = shooter(at(1, 1), 1, c.skill, gun("las-cannon"));
    gamerules::Die die = combattest::dieRollingD6(c.faces);
    resolve(attacker, defender, die);
    EXPECT_EQ(strengthOf(defender), c.left);
  }
}

TEST_F(SpaceCombatTest, AGuaranteedHitTakesOneEvenWhenEveryShotMisses)
{
  const staticmodel::RangedWeaponSpec* sure =
      weapon("sure-shot", R"([{"byrange": [4, 4, 4], "guaranteedhitrange": 3}])");
  const uint32_t defender = troops(at(3, 1), 3, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 1, 1, sure);
  ASSERT_TRUE(estimate(attacker, defender).isGuaranteed());
  gamerules::Die die = combattest::dieRollingD6({1});
  resolve(attacker, defender, die);
  EXPECT_EQ(strengthOf(defender), 2u);
  EXPECT_FALSE(allMissed);
}

TEST_F(SpaceCombatTest, VehicleDamageBecomesBuffs)
{
  // Las cannon: strength 9, AP 2 (+1 on damage); skill 5 hits on 2+. The vehicle's front armour 10.
  using B = components::BuffType;
  struct Case
  {
    const char* what;
    std::vector<int> faces;
    bool superHeavy;
    bool alreadyImmobilised;
    uint32_t left;
    std::vector<B> buffs;
  };
  const Case cases[] = {
      {"glancing", {6, 1}, false, false, 2, {}},
      {"no effect", {1}, false, false, 3, {}},
      {"shaken only", {6, 2, 2}, false, false, 2, {}},
      {"stunned", {6, 2, 3}, false, false, 2, {B::CrewStunned}},
      {"weapon destroyed", {6, 2, 4}, false, false, 2, {B::WeaponDestroyed}},
      {"immobilised", {6, 2, 5}, false, false, 2, {B::Immobilised}},
      {"immobilised again", {6, 2, 5}, false, true, 1, {B::Immobilised}},
      {"exploded", {6, 2, 6}, false, false, 0, {}},
      {"super-heavy shrugs off", {6, 2, 5}, true, false, 2, {}},
      {"super-heavy explodes", {6, 2, 6, 2}, true, false, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    store.clear();
    const uint32_t defender = vehicle(at(3, 1), 3, 10.0f, 10.0f, 10.0f);
    arm(defender, gun("bolt-rifle"));
    add<components::MobilityComponent>(defender);
    rules.get<components::SpaceDefenceComponent>(defender, components::SpaceDefence)->superHeavy =
        c.superHeavy;
    if (c.alreadyImmobilised)
    {
      add<components::BuffComponent>(defender).addBuff(B::Immobilised, 0);
    }
    const uint32_t attacker = shooter(at(4, 1), 1, 5, gun("las-cannon"));
    eventLog.hits.clear();
    gamerules::Die die = combattest::dieRollingD6(c.faces);
    std::vector<int32_t> added;
    events.subscribeUUI(scripting::events::BuffAdded, this,
                        [&](uint32_t entity, uint32_t by, int32_t buff)
                        {
                          EXPECT_EQ(entity, defender);
                          EXPECT_EQ(by, attacker);
                          added.push_back(buff);
                        });
    const bool destroyed = resolve(attacker, defender, die);
    events.unsubscribe(scripting::events::BuffAdded, this);
    EXPECT_EQ(destroyed, c.left == 0);
    EXPECT_EQ(strengthOf(defender), c.left);
    if (!c.alreadyImmobilised)
    {
      EXPECT_EQ(buffsOf(defender), c.buffs);
      EXPECT_EQ(added.size(), c.buffs.size());
    }
    else
    {
      EXPECT_THAT(added, IsEmpty());
    }
  }
}

TEST_F(SpaceCombatTest, ALostWeaponFallsOnTheVehicleOrAPermanentChild)
{
  const uint32_t defender = vehicle(at(3, 1), 3, 10.0f, 10.0f, 10.0f);
  const uint32_t turret = store.createEntity();
  arm(turret, gun("bolt-rifle"));
  const uint32_t passenger = store.createEntity();
  arm(passenger, gun("bolt-rifle"));
  auto& links = add<components::ChildLinksComponent>(defender);
  links.links.push_back({turret, -1, {0.0f, 1.0f}, true});
  links.links.push_back({passenger, -1, {0.0f, 1.0f}, false});
  const uint32_t attacker = shooter(at(4, 1), 1, 5, gun("las-cannon"));
  // The defender has no weapon of its own: the turret is the only candidate.
  gamerules::Die die = combattest::dieRollingD6({6, 2, 4});
  resolve(attacker, defender, die);
  EXPECT_THAT(buffsOf(turret), ElementsAre(components::BuffType::WeaponDestroyed));
  EXPECT_THAT(buffsOf(passenger), IsEmpty());
  EXPECT_THAT(buffsOf(defender), IsEmpty());
}

TEST_F(SpaceCombatTest, ALargeBlastSpreadsToNearbyEnemiesOnASeededDie)
{
  // A shell that can never hit by the dice but always takes one within 6 hexes: the only draws are
  // the blast's fractions.
  const staticmodel::RangedWeaponSpec* shell =
      weapon("shell", R"([{"byrange": [8, 8, 8, 8, 8, 8], "guaranteedhitrange": 6}])", R"("blast": "Large")");
  const uint32_t defender = troops(at(3, 1), 3, 4, 0.0f);
  const uint32_t first = troops(at(2, 1), 3, 4, 0.0f);
  const uint32_t second = troops(at(4, 1), 3, 4, 0.0f);
  const uint32_t friendly = troops(at(3, 0), 3, 4, 0.0f, 0);
  const uint32_t beyond = troops(at(1, 1), 3, 4, 0.0f);
  const uint32_t attacker = shooter(at(6, 2), 1, -3, shell);
  gamerules::Die die = combattest::dieWhere([](gamerules::Die& d)
                                            { return d.nextFraction() < 0.33 && d.nextFraction() >= 0.33; });
  gamerules::Die twoDraws = die;
  twoDraws.nextFraction();
  twoDraws.nextFraction();
  eventLog.hits.clear();
  resolve(attacker, defender, die);
  EXPECT_EQ(die.stateText(), twoDraws.stateText());
  EXPECT_THAT(victims, ElementsAre(first));
  EXPECT_EQ(strengthOf(defender), 2u);
  EXPECT_EQ(strengthOf(first), 2u);
  EXPECT_EQ(strengthOf(second), 3u);
  EXPECT_EQ(strengthOf(friendly), 3u);
  EXPECT_EQ(strengthOf(beyond), 3u);
  ASSERT_EQ(eventLog.hits.size(), 1u);
  const scripting::EventDataHit& hit = eventLog.hits[0];
  EXPECT_EQ(hit.entityThatCausedHit, attacker);
  EXPECT_EQ(hit.hitEntity, first);
  EXPECT_EQ(hit.weaponSpec, "shell");
  EXPECT_EQ(hit.type, 0);
  EXPECT_EQ(hit.primaryHitEvent, 1u);
  EXPECT_EQ(hit.deltaStrength, -1);
  EXPECT_FLOAT_EQ(hit.hitx, positions.positionOf(first).x);
}

TEST_F(SpaceCombatTest, TheFireGroupListsTheOtherWeaponsThatMayStillFire)
{
  const uint32_t defender = troops(at(4, 1), 5, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 2, 4, gun("bolt-rifle"));
  arm(attacker, gun("las-cannon"));
  arm(attacker, gun("battle-cannon"), 1);
  arm(attacker, gun("assault-cannon")).fired = true;
  const uint32_t sponson = store.createEntity();
  arm(sponson, gun("assault-cannon"));
  const uint32_t wrecked = store.createEntity();
  arm(wrecked, gun("las-cannon"));
  add<components::BuffComponent>(wrecked).addBuff(components::BuffType::WeaponDestroyed, 0);
  auto& links = add<components::ChildLinksComponent>(attacker);
  links.links.push_back({sponson, -1, {0.0f, 1.0f}, true});
  links.links.push_back({wrecked, -1, {0.0f, 1.0f}, true});

  const SpaceCombat bolts = estimate(attacker, defender);
  std::vector<std::unique_ptr<SpaceCombat>> group;
  bolts.collectFireGroupCombats(group, store, *world, combatInfo, positions, *mod);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0]->firingEntity(), attacker);
  EXPECT_EQ(group[0]->weaponIndex(), 1);
  EXPECT_EQ(group[0]->weapon(), gun("las-cannon"));
  EXPECT_EQ(group[1]->firingEntity(), sponson);
  EXPECT_EQ(group[1]->weaponIndex(), 0);
  EXPECT_EQ(group[1]->defender(), defender);
}

TEST_F(SpaceCombatTest, MissingPartsGiveNoAttack)
{
  const uint32_t defender = troops(at(3, 1), 3, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 1, 4, gun("bolt-rifle"));
  testsupport::LogLines log;
  const SpaceCombat badIndex = estimate(attacker, defender, 3);
  EXPECT_FLOAT_EQ(badIndex.result(), 0.0f);
  EXPECT_FLOAT_EQ(badIndex.chanceOfNoEffect(), 1.0f);
  const uint32_t unarmed = troops(at(1, 0), 2, 4, 0.0f, 0);
  const SpaceCombat none(attacker, unarmed, defender, 0, *world, store, combatInfo, positions, *mod);
  EXPECT_EQ(none.weapon(), nullptr);
  const uint32_t bare = place(at(5, 1), 1);
  add<components::HitPointsComponent>(bare).current = 2;
  EXPECT_FLOAT_EQ(estimate(attacker, bare).result(), 0.0f);
  const std::string a = std::to_string(attacker);
  EXPECT_THAT(log.warnings(),
              ElementsAre("Entity " + a + "/" + a + " lacks ranged weapon spec at index 3",
                          "Entity " + a + " (inner " + std::to_string(unarmed) +
                              ") lacks ranged weapon component in combat",
                          "Entity " + std::to_string(bare) + " lacks necessary components for defence"));

  // Resolving against such a defender writes nothing and draws nothing.
  gamerules::Die die;
  const gamerules::Die before = die;
  EXPECT_FALSE(resolve(attacker, bare, die));
  EXPECT_EQ(strengthOf(bare), 2u);
  EXPECT_TRUE(allMissed);
  EXPECT_EQ(die.stateText(), before.stateText());
}

TEST_F(SpaceCombatTest, TheEstimateDispatcherUsesTheSpaceModel)
{
  const uint32_t defender = troops(at(2, 1), 5, 4, 0.0f);
  const uint32_t attacker = shooter(at(1, 1), 1, 4, gun("bolt-rifle"));
  gamerules::CombatFactory factory(*mod, store, entityInfo, positions, combatInfo);
  float chance = 0.0f;
  const float perShot = 5.0f / 6.0f * 4.0f / 6.0f;
  EXPECT_FLOAT_EQ(static_cast<float>(factory.estimateRangedAttack(attacker, attacker, defender, *world,
                                                                  gun("bolt-rifle"), 0, chance, replay)),
                  2.0f * perShot);
  EXPECT_FLOAT_EQ(chance, (1.0f - perShot) * (1.0f - perShot));
  // From a hex beyond the long-range cut-off the skill drops to 3.
  EXPECT_FLOAT_EQ(static_cast<float>(factory.estimateRangedAttackForAI(
                      attacker, attacker, defender, world->hexAt(at(7, 1)), *world, gun("bolt-rifle"), 0, 0,
                      nullptr, nullptr, nullptr, chance, replay)),
                  2.0f * 5.0f / 6.0f * 3.0f / 6.0f);
}

class SuppressingSpaceCombatTest : public SpaceCombatTest
{
protected:
  SuppressingSpaceCombatTest() : SpaceCombatTest(R"(,"usesSuppressed": true)") {}
};

TEST_F(SuppressingSpaceCombatTest, GlancingHitsOnlySuppress)
{
  ASSERT_TRUE(mod->usesSuppressed());
  struct Case
  {
    std::vector<int> faces;
    uint32_t left;
    bool suppressed;
  };
  // Las cannon against armour 10: a 1 glances, a 2 penetrates; damage rolls get +1.
  const Case cases[] = {
      {{6, 1, 2}, 3, true},
      {{6, 1, 1}, 3, false},
      {{6, 2, 2}, 3, true},
      {{6, 2, 3}, 2, false},
  };
  for (const Case& c : cases)
  {
    store.clear();
    const uint32_t defender = vehicle(at(3, 1), 3, 10.0f, 10.0f, 10.0f);
    const uint32_t attacker = shooter(at(4, 1), 1, 5, gun("las-cannon"));
    gamerules::Die die = combattest::dieRollingD6(c.faces);
    resolve(attacker, defender, die);
    EXPECT_EQ(strengthOf(defender), c.left);
    EXPECT_EQ(buffsOf(defender).size(), c.suppressed ? 1u : 0u);
  }
}

} // namespace
