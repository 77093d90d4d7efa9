// The probable-outcome texts of space-era estimates, on the rules' own worked figures: bolt rifles
// (strength 4, two shots a model) at skill 4 against toughness 4 without a save hit on 3+ and wound on
// 2+, so each model's expected damage is 2 x 4/6 x 5/6 = 10/9.
#include "game/gameui/SpaceAnalysis.h"

#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/EraModSupport.h"

#include <gtest/gtest.h>

namespace
{

using gamerules::SpaceCloseCombat;
using gamerules::SpaceCombat;

class SpaceAnalysisTest : public combattest::CombatWorld
{
protected:
  SpaceAnalysisTest() : CombatWorld("Space", eratest::eraSetMembers("space"))
  {
    eratest::writeEraData(rules.bundle, "space");
    makeMap(8, 3);
  }

  void name(uint32_t id, const std::string& text) { add<components::SelectableComponent>(id).name = text; }

  uint32_t unit(int32_t hex, uint32_t side, uint32_t models, uint32_t full, const std::string& unitName)
  {
    const uint32_t id = place(hex, side);
    auto& points = add<components::HitPointsComponent>(id);
    points.current = models;
    points.full = full;
    add<components::SpaceDefenceComponent>(id).toughness = 4;
    if (!unitName.empty())
    {
      name(id, unitName);
    }
    return id;
  }

  uint32_t shooter(int32_t hex, uint32_t models, const std::string& unitName)
  {
    const uint32_t id = unit(hex, 0, models, models, unitName);
    arm(id, specs.rangedWeaponSpec("bolt-rifle"));
    rules.get<components::RangedWeaponComponent>(id, components::RangedWeapon)->ballisticSkill = 4;
    return id;
  }

  std::string ranged(uint32_t attacker, uint32_t defender)
  {
    const SpaceCombat estimate(attacker, attacker, defender, 0, *world, store, combatInfo, positions, *mod);
    return gameui::SpaceRangedAnalysis(store, entityInfo, combatInfo, positions, *mod)
        .describe(estimate, *world);
  }

  staticmodel::WeaponSpecManager specs;
};

TEST_F(SpaceAnalysisTest, RangedTextsNameTheShotsAndTheProbableDamage)
{
  struct Case
  {
    const char* name;
    uint32_t models;  // of the attacker: 10/9 damage each
    uint32_t current; // of the target
    uint32_t full;
    const char* outcome; // the last line; empty for none
  };
  const Case cases[] = {
      // 10/9 of 5 is 22.2%.
      {"damaged", 1, 5, 5, "Target 22% Damaged"},
      // Taken of the full points when they are more than the current ones: 10/9 of 8.
      {"of the full points", 1, 5, 8, "Target 14% Damaged"},
      // A unit whose current points exceed its full ones: of the current.
      {"of the current points", 1, 5, 2, "Target 22% Damaged"},
      // 10/9 takes a single point; of two points it is 55.6%.
      {"destroyed", 1, 1, 1, "Target Destroyed"},
      {"short of the points", 1, 2, 2, "Target 56% Damaged"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    store.clear();
    const uint32_t attacker = shooter(at(1, 1), c.models, "Marines");
    const uint32_t target = unit(at(3, 1), 1, c.current, c.full, "Raiders");
    EXPECT_EQ(ranged(attacker, target),
              std::string("Marines\nShooting with Bolt Rifle\nvs.\nRaiders (FA)\nProbable Outcome:\n") +
                  c.outcome);
  }
}

TEST_F(SpaceAnalysisTest, RangedTextsStayEmptyForUnitsWithoutNames)
{
  const uint32_t attacker = shooter(at(1, 1), 1, "Marines");
  const uint32_t target = unit(at(3, 1), 1, 3, 3, "Raiders");
  ASSERT_NE(ranged(attacker, target), "");
  // Either unit unnamed: nothing.
  const uint32_t anonymous = unit(at(4, 1), 1, 3, 3, "");
  EXPECT_EQ(ranged(attacker, anonymous), "");
  const uint32_t quiet = unit(at(1, 0), 0, 1, 1, "");
  arm(quiet, specs.rangedWeaponSpec("bolt-rifle"));
  EXPECT_EQ(ranged(quiet, target), "");
}

TEST_F(SpaceAnalysisTest, RangedTextsAddTheOtherWeaponsOfTheFireGroup)
{
  const uint32_t attacker = shooter(at(1, 1), 1, "Marines");
  arm(attacker, specs.rangedWeaponSpec("las-cannon"));
  const uint32_t target = unit(at(3, 1), 1, 50, 50, "Horde");
  const SpaceCombat bolts(attacker, attacker, target, 0, *world, store, combatInfo, positions, *mod);
  const SpaceCombat cannon(attacker, attacker, target, 1, *world, store, combatInfo, positions, *mod);
  const float damage = bolts.result() + cannon.result();
  ASSERT_GT(cannon.result(), 0.0f);
  const std::string percent = std::to_string(static_cast<int>(std::nearbyint(damage / 50.0f * 100.0f)));
  EXPECT_EQ(
      gameui::SpaceRangedAnalysis(store, entityInfo, combatInfo, positions, *mod).describe(bolts, *world),
      "Marines\nShooting with Bolt Rifle, Las Cannon\nvs.\nHorde (FA)\nProbable Outcome:\nTarget " + percent +
          "% Damaged");
}

TEST_F(SpaceAnalysisTest, CloseTextsGiveBothSidesLosses)
{
  const staticmodel::CloseWeaponSpec* sword = specs.closeWeaponSpec("chain-sword");
  ASSERT_NE(sword, nullptr);
  const auto fighter =
      [&](int32_t hex, uint32_t side, uint32_t models, const std::string& unitName, bool armed)
  {
    const uint32_t id = unit(hex, side, models, models, unitName);
    if (armed)
    {
      auto& weapon = add<components::CloseWeaponComponent>(id);
      weapon.spec = sword;
      weapon.weaponSkill = 4;
      weapon.attacks = 1;
    }
    return id;
  };
  const uint32_t attacker = fighter(at(1, 1), 0, 6, "Assault Squad", true);
  const uint32_t armed = fighter(at(2, 1), 1, 6, "Mob", true);
  const uint32_t unarmed = fighter(at(2, 0), 1, 6, "Crowd", false);
  const gameui::SpaceCloseAnalysis analysis(store, entityInfo);

  const auto percentOf = [](float damage, float points)
  { return std::to_string(static_cast<int>(std::nearbyint(damage / points * 100.0f))); };
  // The defender hits back with its own sword, though its tree takes no charges: both losses.
  const SpaceCloseCombat fight(attacker, armed, sword, false, store);
  ASSERT_GT(fight.defenderBlock().expectedLosses, 0.0f);
  ASSERT_LT(fight.defenderBlock().expectedLosses, 6.0f);
  EXPECT_EQ(analysis.describe(fight),
            "Assault Squad\nAttacking with Chain Sword\nvs.\nMob\nProbable Outcome:\n"
            "Defender " +
                percentOf(fight.attackerBlock().expectedLosses, 6.0f) + "% Damaged\nAttacker " +
                percentOf(fight.defenderBlock().expectedLosses, 6.0f) + "% Damaged");
  // An unarmed defender that cannot fight back deals nothing: no attacker line.
  const SpaceCloseCombat rout(attacker, unarmed, sword, false, store);
  EXPECT_EQ(analysis.describe(rout),
            "Assault Squad\nAttacking with Chain Sword\nvs.\nCrowd\nProbable Outcome:\n"
            "Defender " +
                percentOf(rout.attackerBlock().expectedLosses, 6.0f) + "% Damaged");
  // Without a weapon of its own the attacker attacks with "close combat weapon".
  const SpaceCloseCombat bare(attacker, unarmed, nullptr, false, store);
  EXPECT_TRUE(analysis.describe(bare).starts_with("Assault Squad\nAttacking with close combat weapon\nvs.\n"))
      << analysis.describe(bare);
  // An unnamed defender: nothing.
  const uint32_t nameless = fighter(at(0, 1), 1, 3, "", true);
  EXPECT_EQ(analysis.describe(SpaceCloseCombat(attacker, nameless, sword, false, store)), "");
}

} // namespace
