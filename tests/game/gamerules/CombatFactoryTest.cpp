/*
 * Checks which ranged-combat model a CombatFactory picks for a defender, and what its two
 * estimates, one for orders and one for the computer player, return for that choice. The fixture's
 * constructor makes the map and the weapon; a test then places units, gives them defence
 * components and arms the firer before it asks for an estimate. A second fixture adds one member
 * to the mod's set and checks the choice again for space defenders.
 */
#include "game/gamerules/CombatFactory.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using gamerules::RangedModel;

class CombatFactoryTest : public combattest::CombatWorld
{
protected:
  explicit CombatFactoryTest(const std::string& extraSet = "") : CombatWorld("Napoleonic", extraSet)
  {
    makeMap(8, 4);
    // The factor depends on formation and range: formation 0 has 1 at range 1 and 0.5 at range 2,
    // formation 1 has 2 at both. An estimate therefore shows which formation and distance it was
    // made with.
    musket =
        weapon("musket", R"([{"formation": 0, "byrange": [1, 0.5]}, {"formation": 1, "byrange": [2, 2]}])");
  }

  // The unit has no defence component, so modelFor gives None for it until a test adds one.
  uint32_t unit(int32_t hex, uint32_t side, uint32_t strength)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = strength;
    return id;
  }

  uint32_t infantry(int32_t hex, uint32_t side, uint32_t strength)
  {
    const uint32_t id = unit(hex, side, strength);
    add<components::NapoleonicDefenceComponent>(id);
    return id;
  }

  // The attacker fills both unit arguments before the defender. The secondary value goes in as
  // well as out, because the tests check whether the factory wrote to it.
  double estimate(uint32_t attacker, uint32_t defender, float& secondary)
  {
    return factory.estimateRangedAttack(attacker, attacker, defender, *world, musket, 0, secondary, replay);
  }

  // The hex and formation come from the caller, not from the unit, so a test can ask about a place
  // where the firer does not stand.
  double estimateForAI(uint32_t attacker, uint32_t defender, int32_t fromHex, int32_t formation,
                       float& secondary)
  {
    return factory.estimateRangedAttackForAI(attacker, attacker, defender, world->hexAt(fromHex), *world,
                                             musket, 0, formation, nullptr, nullptr, nullptr, secondary,
                                             replay);
  }

  // Initialised before the constructor body makes the map, so it is not given the world; the
  // estimates pass it with each call.
  gamerules::CombatFactory factory{*mod, store, entityInfo, positions, combatInfo};
  const staticmodel::RangedWeaponSpec* musket = nullptr;
};

TEST_F(CombatFactoryTest, TheDefencesComponentChoosesTheModel)
{
  // Each call makes a new unit, so no defence component is left over from the case before.
  const auto defender = [this](std::initializer_list<components::ComponentType> defences)
  {
    const uint32_t id = unit(at(2, 1), 1, 4);
    for (components::ComponentType type : defences)
    {
      switch (type)
      {
      case components::TankDefence:
        add<components::TankDefenceComponent>(id);
        break;
      case components::SpaceDefence:
        add<components::SpaceDefenceComponent>(id);
        break;
      case components::AncientDefence:
        add<components::AncientDefenceComponent>(id);
        break;
      default:
        add<components::NapoleonicDefenceComponent>(id);
        break;
      }
    }
    return id;
  };
  // Tank wins over the others, even when it is added last. An ancient defence counts as Napoleonic
  // for orders but as nothing for the computer player, which is why "ancient and space" falls
  // through to Space there.
  const struct
  {
    const char* name;
    std::initializer_list<components::ComponentType> defences;
    RangedModel orders;
    RangedModel ai;
  } cases[] = {
      {"tank and space",
       {components::TankDefence, components::SpaceDefence},
       RangedModel::Tank,
       RangedModel::Tank},
      {"tank and napoleonic",
       {components::NapoleonicDefence, components::TankDefence},
       RangedModel::Tank,
       RangedModel::Tank},
      {"napoleonic", {components::NapoleonicDefence}, RangedModel::Napoleonic, RangedModel::Napoleonic},
      {"ancient", {components::AncientDefence}, RangedModel::Napoleonic, RangedModel::None},
      {"ancient and space",
       {components::AncientDefence, components::SpaceDefence},
       RangedModel::Napoleonic,
       RangedModel::Space},
      {"space", {components::SpaceDefence}, RangedModel::Space, RangedModel::Space},
      {"none", {}, RangedModel::None, RangedModel::None},
  };
  for (const auto& c : cases)
  {
    const uint32_t id = defender(c.defences);
    EXPECT_EQ(factory.modelFor(id, false), c.orders) << c.name;
    EXPECT_EQ(factory.modelFor(id, true), c.ai) << c.name;
  }
}

TEST_F(CombatFactoryTest, NapoleonicEstimatesFromPresentPositions)
{
  const uint32_t firer = infantry(at(1, 1), 0, 4);
  const uint32_t target = infantry(at(2, 1), 1, 4);
  arm(firer, musket).moveAndShootMultiplier = 0.5f;
  add<components::MobilityComponent>(firer).movedThisTurn = components::MovedThisTurn::Normal;

  // 2 attacks halved by the move, needing 7.
  float secondary = 0.25f;
  // Strength 4 takes the fourth entry of attacksbyhp, 2; range 1 in formation 0 keeps 2, and the
  // move leaves 1 die with an even chance.
  EXPECT_DOUBLE_EQ(estimate(firer, target, secondary), 0.5);
  EXPECT_FLOAT_EQ(secondary, 1.0f);

  // An ancient target is shot at by the Napoleonic model in orders.
  const uint32_t slingers = unit(at(2, 2), 1, 4);
  add<components::AncientDefenceComponent>(slingers);
  secondary = 0.25f;
  EXPECT_GT(estimate(firer, slingers, secondary), 0.0);
  EXPECT_FLOAT_EQ(secondary, 1.0f);

  // A target without a defence component: nothing, and the secondary value stays.
  const uint32_t wagon = unit(at(2, 1), 1, 4);
  secondary = 0.25f;
  EXPECT_DOUBLE_EQ(estimate(firer, wagon, secondary), 0.0);
  EXPECT_FLOAT_EQ(secondary, 0.25f);
}

TEST_F(CombatFactoryTest, TheComputerPlayersEstimateIsHypothetical)
{
  const uint32_t firer = infantry(at(1, 1), 0, 4);
  const uint32_t target = infantry(at(3, 1), 1, 4);
  // The firer is marked as moved here too: if the move counted, the single die expected below
  // would be halved.
  arm(firer, musket).moveAndShootMultiplier = 0.5f;
  add<components::MobilityComponent>(firer).movedThisTurn = components::MovedThisTurn::Normal;

  // From its own hex at range 2 in Line: 2 attacks at half effect, no move penalty: 1 die needing 7.
  float secondary = 0.25f;
  EXPECT_DOUBLE_EQ(estimateForAI(firer, target, at(1, 1), 0, secondary), 0.5);
  EXPECT_FLOAT_EQ(secondary, 1.0f);
  // From the neighbouring hex, in Column (effect 2): 4 dice.
  EXPECT_DOUBLE_EQ(estimateForAI(firer, target, at(2, 1), 1, secondary), 2.0);

  // The computer player has no model for an ancient target.
  const uint32_t slingers = unit(at(2, 2), 1, 4);
  add<components::AncientDefenceComponent>(slingers);
  secondary = 0.25f;
  EXPECT_DOUBLE_EQ(estimateForAI(firer, slingers, at(1, 1), 0, secondary), 0.0);
  EXPECT_FLOAT_EQ(secondary, 0.25f);
}

class FireTeamFactoryTest : public CombatFactoryTest
{
protected:
  // Passed as a bare JSON member without a comma, since combatModChange adds the comma itself.
  FireTeamFactoryTest() : CombatFactoryTest(R"("fireTeamCombat": true)") {}
};

// The same defender gives Space in the plain Napoleonic mod above; here the added member changes
// the answer for orders and for the computer player alike.
TEST_F(FireTeamFactoryTest, SpaceDefendersFallToTheFireTeamModel)
{
  const uint32_t trooper = unit(at(2, 1), 1, 4);
  add<components::SpaceDefenceComponent>(trooper);
  EXPECT_EQ(factory.modelFor(trooper, false), RangedModel::FireTeam);
  EXPECT_EQ(factory.modelFor(trooper, true), RangedModel::FireTeam);
}

} // namespace
