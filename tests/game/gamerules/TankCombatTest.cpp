#include "game/gamerules/TankCombat.h"

#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/EraFactory.h"
#include "game/staticmodel/ModifierTables.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/EraModSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace
{

using gamerules::TankCombat;
using staticmodel::TankModifierType;
using ::testing::IsEmpty;

TEST(TankEraMod, BuildsWithoutWarningAndCarriesItsTables)
{
  EXPECT_THAT(eratest::eraBuildComplaints("tank", staticmodel::Era::WW2), IsEmpty());

  staticmodel::testing::ModBundle bundle;
  const std::unique_ptr<staticmodel::Mod> mod = bundle.buildMinimalWith(eratest::eraModText("tank"));
  const staticmodel::TankModifierTable& table = mod->tankModifiers();
  EXPECT_FLOAT_EQ(table.entry(static_cast<int32_t>(TankModifierType::Veteran)).amount(), 0.25f);
  EXPECT_EQ(table.entry(static_cast<int32_t>(TankModifierType::FullCover)).description(), "full cover");
  // An index past the table reads the first entry.
  EXPECT_EQ(&table.entry(7), &table.entry(0));
}

class TankCombatTest : public combattest::CombatWorld
{
protected:
  TankCombatTest() : CombatWorld("WW2", eratest::eraSetMembers("tank"))
  {
    eratest::writeEraData(rules.bundle, "tank");
    makeMap(8, 3);
  }

  const staticmodel::RangedWeaponSpec& gun(const std::string& name)
  {
    const staticmodel::RangedWeaponSpec* spec = specs.rangedWeaponSpec(name);
    EXPECT_NE(spec, nullptr) << name;
    return *spec;
  }

  // A unit of the given strength on the side, carrying the weapon as its first entry.
  uint32_t shooter(int32_t hex, uint32_t strength, const std::string& weaponName = "at-gun-75mm")
  {
    const uint32_t id = place(hex, 0);
    add<components::HitPointsComponent>(id).current = strength;
    arm(id, &gun(weaponName));
    return id;
  }

  // A defender with a TankDefence, facing east.
  uint32_t target(int32_t hex, float front, float flank, bool armoured = true, uint32_t strength = 10)
  {
    const uint32_t id = place(hex, 1);
    add<components::HitPointsComponent>(id).current = strength;
    auto& defence = add<components::TankDefenceComponent>(id);
    defence.armoured = armoured;
    defence.frontArmour = front;
    defence.flankArmour = flank;
    add<components::FacingComponent>(id).direction = {1.0f, 0.0f};
    return id;
  }

  TankCombat combat(uint32_t attacker, uint32_t defender, const std::string& weaponName = "at-gun-75mm")
  {
    return TankCombat(attacker, defender, gun(weaponName), *world, store, mod->tankModifiers(), combatInfo,
                      positions);
  }

  bool resolve(uint32_t attacker, uint32_t defender, gamerules::Die& die,
               const std::string& weaponName = "at-gun-75mm")
  {
    int32_t flank = -1;
    bool indirect = true;
    const bool destroyed =
        gamerules::resolveTankAttack(attacker, defender, gun(weaponName), *world, store, mod->tankModifiers(),
                                     combatInfo, positions, die, flank, indirect);
    lastFlank = flank;
    lastIndirect = indirect;
    return destroyed;
  }

  uint32_t strengthOf(uint32_t id)
  {
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }

  void disableSmoothing()
  {
    add<components::TurnCounterComponent>(store.createEntity()).disableLossSmoothing = true;
  }

  staticmodel::WeaponSpecManager specs;
  int32_t lastFlank = -1;
  bool lastIndirect = false;
};

TEST_F(TankCombatTest, LossPerShotFollowsTheRatioOfAttackToArmour)
{
  // The gun's armoured table gives 3, 1.5 and 0.45 at ranges 1 to 3; two thirds of those against
  // armour 1 are the ratios 2, 1 and 0.3.
  struct Case
  {
    int32_t range;
    float attackValue;
    float ratio;
    float lossPerShot;
  };
  const Case cases[] = {
      {1, 3.0f, 2.0f, 0.85f},
      {2, 1.5f, 1.0f, 0.5155f},
      // 0.748 - 0.2325 / 0.3 is below zero: the floor of 0.05 holds.
      {3, 0.45f, 0.3f, 0.05f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.range);
    store.clear();
    const uint32_t attacker = shooter(at(1, 1), 1);
    const uint32_t defender = target(at(1 + c.range, 1), 1.0f, 1.0f);
    const TankCombat estimate = combat(attacker, defender);
    EXPECT_EQ(estimate.range(), c.range);
    EXPECT_TRUE(estimate.isArmouredTarget());
    EXPECT_FLOAT_EQ(estimate.attackValue(), c.attackValue);
    EXPECT_FLOAT_EQ(estimate.modifiedAttack(), c.ratio);
    EXPECT_FLOAT_EQ(estimate.modifiedArmour(), 1.0f);
    EXPECT_FLOAT_EQ(estimate.ratio(), c.ratio);
    EXPECT_FLOAT_EQ(estimate.lossPerShot(), c.lossPerShot);
    EXPECT_EQ(estimate.shots(), 1);
    EXPECT_FLOAT_EQ(estimate.result(), c.lossPerShot);
  }
}

TEST_F(TankCombatTest, NoArmourDividesByOneAndMakesEveryShotCount)
{
  // Against a soft target the gun's effect is 0.75, two thirds of it 0.5: with armour 0 the divisor
  // is 1, p = 0.748 - 0.2325 / 0.5 = 0.283 is raised to 1; an elite crew's 4.5 x 2/3 = 3 gives
  // p = 0.35 x 3 + 0.15 = 1.2, which stays.
  const uint32_t soft = target(at(0, 1), 0.0f, 0.0f, false);
  const uint32_t armoured = target(at(2, 1), 0.0f, 0.0f, true);
  const uint32_t attacker = shooter(at(1, 1), 4);
  const TankCombat plain = combat(attacker, soft);
  EXPECT_FLOAT_EQ(plain.ratio(), 0.5f);
  EXPECT_FLOAT_EQ(plain.lossPerShot(), 1.0f);
  EXPECT_FLOAT_EQ(plain.result(), 4.0f);

  add<components::QualityComponent>(attacker).quality = components::TroopQuality::Elite;
  const TankCombat elite = combat(attacker, armoured);
  EXPECT_FLOAT_EQ(elite.modifiedAttack(), 3.0f);
  EXPECT_FLOAT_EQ(elite.ratio(), 3.0f);
  EXPECT_FLOAT_EQ(elite.lossPerShot(), 1.2f);
}

TEST_F(TankCombatTest, QualityMovesTheAttackAndCoverTheArmour)
{
  const uint32_t defender = target(at(2, 1), 2.0f, 2.0f);
  const uint32_t attacker = shooter(at(1, 1), 1);
  auto& quality = add<components::QualityComponent>(attacker);
  struct Case
  {
    components::TroopQuality quality;
    const char* modifier;
    float amount;
  };
  const Case cases[] = {
      {components::TroopQuality::Levy, "levy", -0.5f},
      {components::TroopQuality::Raw, "raw", -0.25f},
      {components::TroopQuality::Average, nullptr, 0.0f},
      {components::TroopQuality::Veteran, "veteran", 0.25f},
      {components::TroopQuality::Elite, "elite", 0.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.amount);
    quality.quality = c.quality;
    const TankCombat estimate = combat(attacker, defender);
    if (c.modifier == nullptr)
    {
      EXPECT_THAT(estimate.attackModifiers(), IsEmpty());
    }
    else
    {
      ASSERT_EQ(estimate.attackModifiers().size(), 1u);
      EXPECT_EQ(estimate.attackModifiers()[0]->description(), c.modifier);
    }
    EXPECT_FLOAT_EQ(estimate.modifiedAttack(),
                    static_cast<float>(static_cast<double>(3.0f + c.amount * 3.0f) * 0.6666667));
  }

  // Open ground gives no cover; a Cover entity with hard cover 2 in the hex gives an armoured
  // defender full cover: armour 2 + 1 x 2.
  quality.quality = components::TroopQuality::Average;
  EXPECT_THAT(combat(attacker, defender).defenceModifiers(), IsEmpty());
  const uint32_t ruins = rules.entityInHex(at(2, 1));
  auto& cover = add<components::CoverComponent>(ruins);
  cover.hardCover = components::TerrainCover::Full;
  const TankCombat covered = combat(attacker, defender);
  ASSERT_EQ(covered.defenceModifiers().size(), 1u);
  EXPECT_EQ(covered.defenceModifiers()[0]->description(), "full cover");
  EXPECT_FLOAT_EQ(covered.armour(), 2.0f);
  EXPECT_FLOAT_EQ(covered.modifiedArmour(), 4.0f);
  // The same entity's soft cover counts for a soft target, its hard cover does not.
  rules.get<components::TankDefenceComponent>(defender, components::TankDefence)->armoured = false;
  EXPECT_THAT(combat(attacker, defender).defenceModifiers(), IsEmpty());
  cover.softCover = components::TerrainCover::Partial;
  const TankCombat soft = combat(attacker, defender);
  ASSERT_EQ(soft.defenceModifiers().size(), 1u);
  EXPECT_EQ(soft.defenceModifiers()[0]->description(), "partial cover");
  EXPECT_FLOAT_EQ(soft.modifiedArmour(), 3.0f);
}

TEST_F(TankCombatTest, WoodsCoverSoftTargetsByTheirSoftCover)
{
  // The test woods give soft cover only: a soft target in them is covered, an armoured one is not.
  makeMap(8, 3, {{0, 1, 0, ""}, {0, 1, 0, ""}, {0, 1, 0, ""}, {0, 1, 0, ""}});
  const uint32_t attacker = shooter(at(0, 1), 1);
  const uint32_t soft = target(at(2, 0), 1.0f, 1.0f, false);
  const uint32_t armoured = target(at(3, 0), 1.0f, 1.0f, true);
  const TankCombat onSoft = combat(attacker, soft);
  ASSERT_EQ(onSoft.defenceModifiers().size(), 1u);
  EXPECT_EQ(onSoft.defenceModifiers()[0]->description(), "partial cover");
  EXPECT_THAT(combat(attacker, armoured).defenceModifiers(), IsEmpty());
}

TEST_F(TankCombatTest, FlankArmourOnlyAfterARangedHitFromOutsideTheFrontArc)
{
  struct Case
  {
    bool tookRangedFire;
    int32_t attackerColumn;
    int32_t flank;
    float armour;
  };
  const Case cases[] = {
      // From behind (the defender faces east, the gun stands west of it) once hit before.
      {true, 2, 1, 1.0f},
      // Not hit yet: the front armour counts wherever the shot comes from.
      {false, 2, 0, 3.0f},
      // From the front arc.
      {true, 6, 0, 3.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attackerColumn);
    store.clear();
    const uint32_t defender = target(at(4, 1), 3.0f, 1.0f);
    rules.get<components::TankDefenceComponent>(defender, components::TankDefence)->tookRangedFire =
        c.tookRangedFire;
    const uint32_t attacker = shooter(at(c.attackerColumn, 1), 1);
    const TankCombat estimate = combat(attacker, defender);
    EXPECT_EQ(estimate.flank(), c.flank);
    EXPECT_FLOAT_EQ(estimate.armour(), c.armour);

    gamerules::Die die;
    resolve(attacker, defender, die);
    EXPECT_EQ(lastFlank, c.flank);
    EXPECT_FALSE(lastIndirect);
  }
  // A defender whose flank is no weaker than its front has no flank to hit.
  store.clear();
  const uint32_t even = target(at(4, 1), 2.0f, 2.0f);
  rules.get<components::TankDefenceComponent>(even, components::TankDefence)->tookRangedFire = true;
  EXPECT_EQ(combat(shooter(at(2, 1), 1), even).flank(), 0);
}

TEST_F(TankCombatTest, IndirectFireAtAHiddenTargetHalvesTheShotsAndSkipsTheFlank)
{
  // A sight blocker between the howitzer and its target; the target was hit before and is shot at
  // from behind, which the hidden line of sight rules out as a flank shot.
  const uint32_t blocker = rules.entityInHex(at(3, 1));
  auto& sight = add<components::SightBlockComponent>(blocker);
  sight.blocksSight = true;
  const uint32_t defender = target(at(5, 1), 3.0f, 1.0f, false);
  rules.get<components::TankDefenceComponent>(defender, components::TankDefence)->tookRangedFire = true;
  const uint32_t attacker = shooter(at(1, 1), 5, "howitzer-105mm");
  const TankCombat hidden = combat(attacker, defender, "howitzer-105mm");
  EXPECT_TRUE(hidden.isIndirect());
  EXPECT_EQ(hidden.shots(), 3);
  EXPECT_EQ(hidden.flank(), 0);

  gamerules::Die die;
  resolve(attacker, defender, die, "howitzer-105mm");
  EXPECT_TRUE(lastIndirect);
  EXPECT_EQ(lastFlank, 0);

  // With the blocker gone it fires every shot, and the flank counts.
  sight.blocksSight = false;
  const TankCombat seen = combat(attacker, defender, "howitzer-105mm");
  EXPECT_FALSE(seen.isIndirect());
  EXPECT_EQ(seen.shots(), 5);
  EXPECT_EQ(seen.flank(), 1);

  // A direct-fire gun never counts as indirect, blocker or not.
  sight.blocksSight = true;
  const uint32_t gunner = shooter(at(1, 0), 5);
  EXPECT_FALSE(combat(gunner, defender).isIndirect());
}

TEST_F(TankCombatTest, FireFromOffTheMapIsIndirectAtTheWeaponsReach)
{
  const uint32_t defender = target(at(4, 1), 1.0f, 1.0f);
  const uint32_t attacker = shooter(-1, 3);
  const TankCombat estimate = combat(attacker, defender);
  EXPECT_TRUE(estimate.isIndirect());
  EXPECT_EQ(estimate.shots(), 2);
  // The gun's reach is 4 hexes, capped at 3: the armoured effect at range 3 is 0.45.
  EXPECT_EQ(estimate.range(), 3);
  EXPECT_FLOAT_EQ(estimate.attackValue(), 0.45f);

  // An air bomb always hits at range 1.
  const uint32_t bomber = shooter(-1, 1, "bomb-250kg");
  const TankCombat bomb = combat(bomber, defender, "bomb-250kg");
  EXPECT_EQ(bomb.range(), 1);
  EXPECT_FLOAT_EQ(bomb.attackValue(), 3.0f);
}

TEST_F(TankCombatTest, GuaranteedHitsNeedAnUnmovedAttacker)
{
  // The machine gun has no effect at range 1 but a guaranteed hit within 2 hexes.
  const uint32_t defender = target(at(2, 1), 1.0f, 1.0f, false);
  const uint32_t attacker = shooter(at(1, 1), 5, "mg-42");
  const TankCombat still = combat(attacker, defender, "mg-42");
  EXPECT_FLOAT_EQ(still.attackValue(), 0.0f);
  EXPECT_FLOAT_EQ(still.lossPerShot(), 0.0f);
  EXPECT_FLOAT_EQ(still.ratio(), -1.0f);
  EXPECT_TRUE(still.isGuaranteed());
  EXPECT_FLOAT_EQ(still.result(), 1.0f);

  // With smoothing every die takes exactly one strength point.
  for (uint32_t state : {1u, 77u, 123456u, 2000000000u})
  {
    SCOPED_TRACE(state);
    rules.get<components::HitPointsComponent>(defender, components::HitPoints)->current = 10;
    gamerules::Die die;
    die.restoreStateText(std::to_string(state));
    EXPECT_FALSE(resolve(attacker, defender, die, "mg-42"));
    EXPECT_EQ(strengthOf(defender), 9u);
  }

  // Having moved, with a post-move rate of 0.5: half the shots, rounded up, and no guarantee.
  auto& link =
      rules.get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)->links.front();
  link.moveAndShootMultiplier = 0.5f;
  add<components::MobilityComponent>(attacker).movedThisTurn = components::MovedThisTurn::Normal;
  const TankCombat moved = combat(attacker, defender, "mg-42");
  EXPECT_FLOAT_EQ(moved.fireRateFactor(), 0.5f);
  EXPECT_EQ(moved.shots(), 3);
  EXPECT_FALSE(moved.isGuaranteed());
  EXPECT_FLOAT_EQ(moved.result(), 0.0f);
}

TEST_F(TankCombatTest, GuaranteedHitWithoutSmoothingHasNoMinimum)
{
  disableSmoothing();
  const uint32_t defender = target(at(2, 1), 1.0f, 1.0f, false);
  const uint32_t attacker = shooter(at(1, 1), 5, "mg-42");
  gamerules::Die die;
  const gamerules::Die before = die;
  EXPECT_FALSE(resolve(attacker, defender, die, "mg-42"));
  EXPECT_EQ(strengthOf(defender), 10u);
  // A loss per shot of 0 draws nothing.
  EXPECT_EQ(die.stateText(), before.stateText());
}

TEST_F(TankCombatTest, HypotheticalStateCountsTheAttackerAsUnmoved)
{
  const uint32_t defender = target(at(3, 1), 1.0f, 1.0f);
  const uint32_t attacker = shooter(at(1, 1), 4);
  add<components::MobilityComponent>(attacker).movedThisTurn = components::MovedThisTurn::Normal;
  rules.get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)
      ->links.front()
      .moveAndShootMultiplier = 0.5f;
  const staticmodel::Hex* firing = world->hexAt(at(2, 1));

  // From another hex, with no hypothetical state, the attacker has moved.
  const TankCombat plain(attacker, defender, gun("at-gun-75mm"), *world, store, firing, mod->tankModifiers(),
                         combatInfo, positions, nullptr, nullptr);
  EXPECT_EQ(plain.range(), 1);
  EXPECT_EQ(plain.shots(), 2);

  // A hypothetical defence stands in for the defender's own; the attacker counts as unmoved.
  components::Blueprint::ComponentMap hypothetical;
  auto defence = std::make_unique<components::TankDefenceComponent>();
  defence->armoured = true;
  defence->frontArmour = 2.0f;
  hypothetical[components::TankDefence] = std::move(defence);
  const TankCombat planned(attacker, defender, gun("at-gun-75mm"), *world, store, firing,
                           mod->tankModifiers(), combatInfo, positions, nullptr, &hypothetical);
  EXPECT_EQ(planned.shots(), 4);
  EXPECT_FLOAT_EQ(planned.armour(), 2.0f);
  EXPECT_FLOAT_EQ(planned.ratio(), 1.0f);
}

TEST_F(TankCombatTest, ResolutionDrawsOneFractionPerShotThenSmooths)
{
  // Range 2 against armour 1: 0.5155 per shot, two shots, expected 1.031.
  const uint32_t defender = target(at(3, 1), 1.0f, 1.0f, true, 3);
  const uint32_t attacker = shooter(at(1, 1), 2);
  ASSERT_FLOAT_EQ(combat(attacker, defender).lossPerShot(), 0.5155f);

  // First shot hits (0.5155 above the fraction), second misses: 1 rolled; smoothing takes
  // v = (1.031 + 1) / 2 = 1.0155, and adds 1 when 0.0155 is above the third fraction.
  const auto draws = [](bool roundUp)
  {
    return [roundUp](gamerules::Die& die)
    {
      const float first = static_cast<float>(die.nextFraction());
      const float second = static_cast<float>(die.nextFraction());
      const float third = static_cast<float>(die.nextFraction());
      return 0.5155f > first && !(0.5155f > second) && (0.0155f > third) == roundUp;
    };
  };
  gamerules::Die up = combattest::dieWhere(draws(true));
  EXPECT_FALSE(resolve(attacker, defender, up));
  EXPECT_EQ(strengthOf(defender), 1u);

  rules.get<components::HitPointsComponent>(defender, components::HitPoints)->current = 3;
  gamerules::Die down = combattest::dieWhere(draws(false));
  EXPECT_FALSE(resolve(attacker, defender, down));
  EXPECT_EQ(strengthOf(defender), 2u);

  // Without smoothing the rolled shots count as they fell.
  disableSmoothing();
  rules.get<components::HitPointsComponent>(defender, components::HitPoints)->current = 3;
  gamerules::Die rolled = combattest::dieWhere(draws(false));
  EXPECT_FALSE(resolve(attacker, defender, rolled));
  EXPECT_EQ(strengthOf(defender), 2u);
}

TEST_F(TankCombatTest, WholeLossesDrawOnlyTheSmoothingFraction)
{
  // Soft target with no armour: exactly 1 per shot, three shots.
  const uint32_t defender = target(at(2, 1), 0.0f, 0.0f, false, 3);
  const uint32_t attacker = shooter(at(1, 1), 3);
  gamerules::Die die;
  die.restoreStateText("4242");
  gamerules::Die oneDraw = die;
  oneDraw.nextFraction();
  EXPECT_TRUE(resolve(attacker, defender, die));
  EXPECT_EQ(strengthOf(defender), 0u);
  EXPECT_EQ(die.stateText(), oneDraw.stateText());

  // A defender already at 0 counts as destroyed again and stays at 0.
  EXPECT_TRUE(resolve(attacker, defender, die));
  EXPECT_EQ(strengthOf(defender), 0u);
}

TEST_F(TankCombatTest, MissingPartsGiveNoAttack)
{
  const uint32_t defender = target(at(2, 1), 1.0f, 1.0f);
  // An attacker without strength.
  const uint32_t unarmed = place(at(1, 1));
  testsupport::LogLines log;
  const TankCombat none = combat(unarmed, defender);
  EXPECT_EQ(none.shots(), 0);
  EXPECT_FLOAT_EQ(none.result(), 0.0f);
  EXPECT_THAT(log.warnings(), ::testing::Contains("Entity " + std::to_string(unarmed) +
                                                  " lacks necessary components for attack"));
  // A defender without a TankDefence.
  const uint32_t attacker = shooter(at(1, 0), 3);
  const uint32_t bare = place(at(3, 1), 1);
  add<components::HitPointsComponent>(bare).current = 4;
  EXPECT_FLOAT_EQ(combat(attacker, bare).result(), 0.0f);
  EXPECT_THAT(log.warnings(), ::testing::Contains("Entity " + std::to_string(bare) +
                                                  " lacks necessary components for defence"));
  gamerules::Die die;
  EXPECT_FALSE(resolve(attacker, bare, die));
  EXPECT_EQ(strengthOf(bare), 4u);

  // A defender without strength is not written to and draws no die.
  const uint32_t hollow = place(at(4, 1), 1);
  add<components::TankDefenceComponent>(hollow);
  const gamerules::Die before = die;
  EXPECT_FALSE(resolve(attacker, hollow, die));
  EXPECT_FALSE(store.hasAllComponents(hollow, components::componentBit(components::HitPoints)));
  EXPECT_EQ(die.stateText(), before.stateText());
}

TEST_F(TankCombatTest, TheEstimateDispatcherUsesTheTankModel)
{
  const uint32_t defender = target(at(3, 1), 1.0f, 1.0f);
  const uint32_t attacker = shooter(at(1, 1), 2);
  gamerules::CombatFactory factory(*mod, store, entityInfo, positions, combatInfo);
  EXPECT_EQ(factory.modelFor(defender, false), gamerules::RangedModel::Tank);
  float secondary = 0.0f;
  EXPECT_FLOAT_EQ(static_cast<float>(factory.estimateRangedAttack(attacker, attacker, defender, *world,
                                                                  &gun("at-gun-75mm"), 0, secondary, replay)),
                  2 * 0.5155f);
  EXPECT_FLOAT_EQ(secondary, 1.0f);
  secondary = 0.0f;
  EXPECT_FLOAT_EQ(static_cast<float>(factory.estimateRangedAttackForAI(
                      attacker, attacker, defender, world->hexAt(at(2, 1)), *world, &gun("at-gun-75mm"), 0, 0,
                      nullptr, nullptr, nullptr, secondary, replay)),
                  2 * 0.85f);
  EXPECT_FLOAT_EQ(secondary, 1.0f);
}

TEST(EraFactoryChoice, EachEraGetsItsFactory)
{
  struct Case
  {
    const char* era;
    const std::type_info& factory;
    gamerules::ShootingModifierViewKind view;
    bool unsupported;
  };
  using Kind = gamerules::ShootingModifierViewKind;
  const Case cases[] = {
      {"Ancient", typeid(gamerules::AncientEraFactory), Kind::Napoleonic, false},
      {"Renaissance", typeid(gamerules::AncientEraFactory), Kind::Napoleonic, false},
      {"Napoleonic", typeid(gamerules::NapoleonicEraFactory), Kind::Napoleonic, false},
      {"ACW", typeid(gamerules::NapoleonicEraFactory), Kind::Napoleonic, false},
      {"WW2", typeid(gamerules::TankEraFactory), Kind::Tank, false},
      {"Space", typeid(gamerules::SpaceEraFactory), Kind::Tank, false},
      {"Modern", typeid(gamerules::SpaceEraFactory), Kind::Tank, false},
      {"Medieval", typeid(gamerules::TankEraFactory), Kind::Tank, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.era);
    staticmodel::testing::ModBundle bundle;
    testsupport::LogLines log;
    const std::unique_ptr<staticmodel::Mod> mod =
        bundle.buildMinimalWith(std::string(R"({"set": {"era": ")") + c.era + "\"}}");
    log.clear();
    const std::unique_ptr<gamerules::EraFactory> factory = gamerules::makeEraFactory(*mod);
    ASSERT_NE(factory, nullptr);
    const gamerules::EraFactory& made = *factory;
    EXPECT_EQ(typeid(made), c.factory);
    EXPECT_EQ(factory->shootingModifierViewKind(), c.view);
    if (c.unsupported)
    {
      EXPECT_THAT(log.warnings(), ::testing::ElementsAre(std::string("Unsupported era ") + c.era));
    }
    else
    {
      EXPECT_THAT(log.warnings(), IsEmpty());
    }
  }
}

} // namespace
