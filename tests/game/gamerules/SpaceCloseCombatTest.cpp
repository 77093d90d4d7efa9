#include "game/gamerules/SpaceCloseCombat.h"

#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/EraModSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace
{

using gamerules::SpaceCloseCombat;
using ::testing::IsEmpty;

TEST(SpaceEraMod, BuildsWithoutWarning)
{
  EXPECT_THAT(eratest::eraBuildComplaints("space", staticmodel::Era::Space), IsEmpty());
  staticmodel::testing::ModBundle bundle;
  const std::unique_ptr<staticmodel::Mod> mod = bundle.buildMinimalWith(eratest::eraModText("space"));
  EXPECT_EQ(mod->longRangeCutoff(), 4);
  EXPECT_FALSE(mod->usesSuppressed());
}

class SpaceCloseCombatTest : public combattest::CombatWorld
{
protected:
  SpaceCloseCombatTest() : CombatWorld("Space", eratest::eraSetMembers("space"))
  {
    eratest::writeEraData(rules.bundle, "space");
    makeMap(6, 3);
    chainSword = specs.closeWeaponSpec("chain-sword");
    powerFist = specs.closeWeaponSpec("power-fist");
  }

  // A unit of models on the side with a close weapon of the given skill and attacks per model.
  uint32_t squad(int32_t hex, uint32_t side, uint32_t models, int32_t skill, int32_t attacks = 1,
                 int32_t toughness = 4)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = models;
    add<components::SpaceDefenceComponent>(id).toughness = toughness;
    auto& weapon = add<components::CloseWeaponComponent>(id);
    weapon.spec = chainSword;
    weapon.weaponSkill = skill;
    weapon.attacks = attacks;
    return id;
  }

  uint32_t vehicle(int32_t hex, uint32_t side, uint32_t hitPoints, float rearArmour)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = hitPoints;
    auto& defence = add<components::SpaceDefenceComponent>(id);
    defence.armoured = true;
    defence.usesHitPoints = true;
    defence.rearArmour = rearArmour;
    return id;
  }

  components::CloseWeaponComponent& weaponOf(uint32_t id)
  {
    return *rules.get<components::CloseWeaponComponent>(id, components::CloseWeapon);
  }
  uint32_t strengthOf(uint32_t id)
  {
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }

  // A side entity (its id is the side number), played by the computer at that difficulty when
  // computer is set.
  uint32_t makeSide(bool computer, components::AIDifficulty difficulty)
  {
    const uint32_t side = store.createEntity();
    add<components::SideComponent>(side).aiDifficulty = static_cast<uint32_t>(difficulty);
    if (computer)
    {
      aiSides.insert(side);
    }
    return side;
  }

  std::set<uint32_t> aiSides;
  gamerules::ComputerSideTest isAISide = [this](uint32_t side) { return aiSides.contains(side); };
  staticmodel::WeaponSpecManager specs;
  const staticmodel::CloseWeaponSpec* chainSword = nullptr;
  const staticmodel::CloseWeaponSpec* powerFist = nullptr;
};

TEST_F(SpaceCloseCombatTest, WeaponSkillsSetTheHitNumber)
{
  struct Case
  {
    int32_t striker;
    int32_t target;
    int32_t hitNumber;
  };
  // 4 is not more than twice 2.
  const Case cases[] = {{4, 4, 4}, {5, 4, 3}, {2, 5, 5}, {2, 4, 4}};
  const uint32_t attacker = squad(at(1, 1), 0, 1, 0);
  const uint32_t defender = squad(at(2, 1), 1, 1, 0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.striker << " against " << c.target);
    weaponOf(attacker).weaponSkill = c.striker;
    weaponOf(defender).weaponSkill = c.target;
    const SpaceCloseCombat combat(attacker, defender, chainSword, false, store);
    EXPECT_EQ(combat.attackerBlock().hitNumber, c.hitNumber);
    EXPECT_EQ(combat.attackerBlock().strikerWeaponSkill, c.striker);
    EXPECT_EQ(combat.attackerBlock().targetWeaponSkill, c.target);
  }
  // A unit without a close weapon fights with skill 1.
  store.removeComponent(defender, components::CloseWeapon);
  weaponOf(attacker).weaponSkill = 2;
  EXPECT_EQ(SpaceCloseCombat(attacker, defender, chainSword, false, store).attackerBlock().hitNumber, 3);
}

TEST_F(SpaceCloseCombatTest, StrengthAgainstToughnessSetsTheWoundNumber)
{
  // The chain sword's strength is 4; skills 4 against 4 hit on 4+ (h = 1/2).
  struct Case
  {
    int32_t toughness;
    int32_t woundNumber;
    float lossChance;
  };
  const Case cases[] = {
      {4, 2, 0.5f * 5.0f / 6.0f},
      {10, 6, 0.5f / 6.0f},
      {11, 6, 0.5f / 6.0f},
      {12, 7, 0.0f},
  };
  const uint32_t attacker = squad(at(1, 1), 0, 3, 4);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.toughness);
    const uint32_t defender = squad(at(2, 1), 1, 2, 4, 1, c.toughness);
    const SpaceCloseCombat combat(attacker, defender, chainSword, false, store);
    const SpaceCloseCombat::AttackBlock& block = combat.attackerBlock();
    EXPECT_EQ(block.weaponStrength, 4);
    EXPECT_EQ(block.targetToughness, c.toughness);
    EXPECT_EQ(block.woundNumber, c.woundNumber);
    EXPECT_FLOAT_EQ(block.lossChance, c.lossChance);
    // Three attacks, but never more than the target's two models.
    EXPECT_FLOAT_EQ(combat.expectedDefenderLosses(), std::min(3.0f * c.lossChance, 2.0f));
    store.destroyEntity(defender, systems::RemovalReason::Retired);
  }
}

TEST_F(SpaceCloseCombatTest, StrengthAgainstArmourGlancesOrPenetrates)
{
  // A power fist strikes with the model's own strength 3.
  const uint32_t attacker = squad(at(1, 1), 0, 1, 4);
  weaponOf(attacker).spec = powerFist;
  weaponOf(attacker).strength = 3;
  struct Case
  {
    float armour;
    float lossChance;
    std::vector<int> faces;
    int32_t loss;
  };
  // The vehicle has no close weapon (skill 1): skill 4 hits on 3+, h = 4/6.
  const float h = 4.0f / 6.0f;
  const Case cases[] = {
      // Every hit penetrates and counts double.
      {3.0f, 2.0f * h, {4, 1}, 2},
      // A 2 glances, 3 or more penetrates.
      {5.0f, h * 0.16666667f + 2.0f * h * 4.0f / 6.0f, {4, 2}, 1},
      {5.0f, h * 0.16666667f + 2.0f * h * 4.0f / 6.0f, {4, 1}, 0},
      // Only a 6 glances.
      {9.0f, h * 0.16666667f, {6, 6}, 1},
      {9.9f, h * 0.16666667f, {6, 5}, 0},
      // Out of reach.
      {10.0f, 0.0f, {4, 6}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.armour);
    const uint32_t defender = vehicle(at(2, 1), 1, 5, c.armour);
    const SpaceCloseCombat combat(attacker, defender, powerFist, false, store);
    const SpaceCloseCombat::AttackBlock& block = combat.attackerBlock();
    EXPECT_TRUE(block.targetArmoured);
    EXPECT_EQ(block.weaponStrength, 3);
    EXPECT_EQ(block.targetArmour, static_cast<int32_t>(c.armour));
    EXPECT_FLOAT_EQ(block.lossChance, c.lossChance);
    gamerules::Die die = combattest::dieRollingD6(c.faces);
    EXPECT_EQ(SpaceCloseCombat::rollArmourAttack(block, store, isAISide, die), c.loss);
    store.destroyEntity(defender, systems::RemovalReason::Retired);
  }
}

TEST_F(SpaceCloseCombatTest, ModelsMakeTheAttacksAndAChargeAddsOneEach)
{
  const uint32_t attacker = squad(at(1, 1), 0, 5, 4, 2);
  const uint32_t defender = squad(at(2, 1), 1, 5, 4, 1);
  const SpaceCloseCombat charge(attacker, defender, chainSword, true, store);
  EXPECT_TRUE(charge.isCharge());
  EXPECT_EQ(charge.attackerBlock().attacks, 10);
  EXPECT_EQ(charge.attackerBlock().chargeAttacks, 5);
  EXPECT_EQ(charge.attackerBlock().totalAttacks, 15);
  EXPECT_EQ(charge.defenderBlock().totalAttacks, 5);
  EXPECT_EQ(charge.defenderBlock().chargeAttacks, 0);
  EXPECT_EQ(charge.attackerId(), attacker);
  EXPECT_EQ(charge.defenderId(), defender);

  // A single model whose strength counts hit points: its own attacks, and one more in a charge.
  rules.get<components::SpaceDefenceComponent>(attacker, components::SpaceDefence)->usesHitPoints = true;
  const SpaceCloseCombat hero(attacker, defender, chainSword, true, store);
  EXPECT_EQ(hero.attackerBlock().totalAttacks, 3);
  EXPECT_EQ(SpaceCloseCombat(attacker, defender, chainSword, false, store).attackerBlock().totalAttacks, 2);

  // The interface's own answers say nothing in this model.
  EXPECT_EQ(charge.attackerAttacks(), 0);
  EXPECT_EQ(charge.attackerHitNumber(), 0);
  EXPECT_FLOAT_EQ(charge.attackerHitChance(), 0.0f);
  EXPECT_THAT(charge.attackerModifiers(), IsEmpty());
}

TEST_F(SpaceCloseCombatTest, LossesNeverExceedTheTargetsStrength)
{
  // Two penetrating hits would take 4 from a vehicle of 1 hit point.
  const uint32_t attacker = squad(at(1, 1), 0, 2, 4);
  const uint32_t defender = vehicle(at(2, 1), 1, 1, 3.0f);
  const SpaceCloseCombat combat(attacker, defender, chainSword, false, store);
  EXPECT_FLOAT_EQ(combat.expectedDefenderLosses(), 1.0f);
  gamerules::Die die = combattest::dieRollingD6({6, 6, 6, 6});
  EXPECT_EQ(SpaceCloseCombat::rollArmourAttack(combat.attackerBlock(), store, isAISide, die), 1);
}

TEST_F(SpaceCloseCombatTest, AComputerSideBelowHardGetsHitEasier)
{
  // Skills 4 against 4 hit on 4+; toughness 4 against strength 4 wounds on 2+. The first face 3
  // hits only with the bonus; the wound roll never gets it: a 1 stays a failure.
  struct Case
  {
    bool computer;
    components::AIDifficulty difficulty;
    int32_t loss;
  };
  const Case cases[] = {
      {false, components::AIDifficulty::Casual, 0},
      {true, components::AIDifficulty::Casual, 1},
      {true, components::AIDifficulty::Standard, 1},
      {true, components::AIDifficulty::Hard, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.difficulty));
    store.clear();
    aiSides.clear();
    const uint32_t side = makeSide(c.computer, c.difficulty);
    const uint32_t attacker = squad(at(1, 1), 0, 1, 4);
    const uint32_t defender = squad(at(2, 1), side, 1, 4);
    const SpaceCloseCombat combat(attacker, defender, chainSword, false, store);
    gamerules::Die die = combattest::dieRollingD6({3, 2});
    EXPECT_EQ(SpaceCloseCombat::rollToughnessAttack(combat.attackerBlock(), store, isAISide, die), c.loss);
    gamerules::Die noWound = combattest::dieRollingD6({6, 1});
    EXPECT_EQ(SpaceCloseCombat::rollToughnessAttack(combat.attackerBlock(), store, isAISide, noWound), 0);
  }
}

TEST_F(SpaceCloseCombatTest, BothSidesStrikeAndTheBlowsAreReported)
{
  // Attacker: 2 models of skill 5 (hit on 3+, wound on 2+); defender: 2 models of skill 4 striking
  // back on 4+ (5 is not more than twice 4).
  const uint32_t attacker = squad(at(1, 1), 0, 2, 5);
  const uint32_t defender = squad(at(2, 1), 1, 2, 4);
  // Attacker's block first: hits 3, 1 (one hit), wound 2 (one wound); then the defender's block:
  // hits 4, 6 (two hits), wounds 1, 5 (one wound).
  gamerules::Die die = combattest::dieRollingD6({3, 1, 2, 4, 6, 1, 5});
  SpaceCloseCombat::resolve(attacker, defender, chainSword, false, store, positions, true, events, isAISide,
                            die);
  EXPECT_EQ(strengthOf(defender), 1u);
  EXPECT_EQ(strengthOf(attacker), 1u);

  ASSERT_EQ(eventLog.hits.size(), 2u);
  const scripting::EventDataHit& blow = eventLog.hits[0];
  const scripting::EventDataHit& back = eventLog.hits[1];
  EXPECT_EQ(blow.entityThatCausedHit, attacker);
  EXPECT_EQ(blow.hitEntity, defender);
  EXPECT_EQ(blow.weaponSpec, "chain-sword");
  EXPECT_EQ(blow.type, 2);
  EXPECT_EQ(blow.flankAttack, 1u);
  EXPECT_EQ(blow.deltaStrength, -1);
  EXPECT_EQ(back.entityThatCausedHit, defender);
  EXPECT_EQ(back.hitEntity, attacker);
  EXPECT_EQ(back.weaponSpec, "");
  EXPECT_EQ(back.type, 1);
  EXPECT_EQ(back.flankAttack, 0u);
  EXPECT_EQ(back.deltaStrength, -1);
  EXPECT_TRUE(eventLog.closeCombats.empty());
  // A quarter of the way from each unit towards the other.
  const engine::Vector3F a = positions.positionOf(attacker);
  const engine::Vector3F d = positions.positionOf(defender);
  EXPECT_FLOAT_EQ(blow.hitx, d.x + (a.x - d.x) * 0.25f);
  EXPECT_FLOAT_EQ(blow.hity, d.y + (a.y - d.y) * 0.25f);
  EXPECT_FLOAT_EQ(back.hitx, a.x + (d.x - a.x) * 0.25f);
  EXPECT_FLOAT_EQ(back.hity, a.y + (d.y - a.y) * 0.25f);
}

TEST_F(SpaceCloseCombatTest, MissingPartsLeaveABlockEmpty)
{
  const uint32_t attacker = squad(at(1, 1), 0, 3, 4);
  const uint32_t defender = squad(at(2, 1), 1, 3, 4);
  // A defender without a close weapon does not strike back.
  weaponOf(defender).spec = nullptr;
  testsupport::LogLines log;
  const SpaceCloseCombat unarmed(attacker, defender, chainSword, false, store);
  EXPECT_THAT(log.warnings(), ::testing::ElementsAre("Non-phasing entity " + std::to_string(defender) +
                                                     " lacks a close combat weapon."));
  EXPECT_EQ(unarmed.defenderBlock().weapon, nullptr);
  EXPECT_EQ(unarmed.defenderBlock().totalAttacks, 0);
  EXPECT_FLOAT_EQ(unarmed.expectedAttackerLosses(), 0.0f);
  EXPECT_GT(unarmed.expectedDefenderLosses(), 0.0f);
  gamerules::Die die;
  EXPECT_EQ(SpaceCloseCombat::rollToughnessAttack(unarmed.defenderBlock(), store, isAISide, die), 0);

  // A unit without a SpaceDefence leaves both blocks empty.
  store.removeComponent(defender, components::SpaceDefence);
  const SpaceCloseCombat none(attacker, defender, chainSword, false, store);
  EXPECT_EQ(none.attackerBlock().weapon, nullptr);
  EXPECT_EQ(none.attackerBlock().totalAttacks, 0);
  EXPECT_EQ(none.attackerId(), attacker);
  EXPECT_EQ(none.defenderId(), defender);

  // Resolving it takes nothing, draws nothing, and still reports both blows as nothing.
  const gamerules::Die before = die;
  SpaceCloseCombat::resolve(attacker, defender, chainSword, false, store, positions, false, events, isAISide,
                            die);
  EXPECT_EQ(die.stateText(), before.stateText());
  EXPECT_EQ(strengthOf(defender), 3u);
  EXPECT_EQ(strengthOf(attacker), 3u);
  ASSERT_EQ(eventLog.hits.size(), 2u);
  EXPECT_EQ(eventLog.hits[0].deltaStrength, 0);

  // A target without strength is never written to.
  const uint32_t ghost = place(at(3, 1), 1);
  add<components::SpaceDefenceComponent>(ghost);
  SpaceCloseCombat::resolve(attacker, ghost, chainSword, false, store, positions, false, events, isAISide,
                            die);
  EXPECT_FALSE(store.hasAllComponents(ghost, components::componentBit(components::HitPoints)));
}

} // namespace
