#include "game/logic/CombatInfo.h"

#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "tests/game/gamerules/RulesTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace components;

class CombatInfoTest : public ::testing::Test
{
protected:
  CombatInfoTest()
  {
    game.bundle.write("data/weapons/bomb.json", R"({"projectile": "shell", "airbomb": true, "attacks": [{"byrange": [0.5]}]})");
    game.bundle.write("data/weapons/gun.json", R"({"projectile": "shell", "attacks": [{"byrange": [0.5]}]})");
  }

  // An entity whose ranged weapon fires the named weapons.
  uint32_t armed(std::initializer_list<const char*> weapons)
  {
    const uint32_t id = game.store.createEntity();
    auto& ranged = game.add<RangedWeaponComponent>(id);
    for (const char* name : weapons)
    {
      WeaponLink link;
      link.spec = specs.rangedWeaponSpec(name);
      EXPECT_NE(link.spec, nullptr) << name;
      ranged.links.push_back(link);
    }
    return id;
  }

  uint32_t carrying(uint32_t child)
  {
    const uint32_t id = game.store.createEntity();
    auto& links = game.add<ChildLinksComponent>(id);
    links.links.push_back(ChildLink{});
    links.links.back().entity = child;
    return id;
  }

  rulestest::RulesWorld game;
  staticmodel::WeaponSpecManager specs;
  BlueprintManager blueprints{game.entityFactory};
  logic::CombatInfo info{game.store, blueprints, *game.mod, game.positions};
};

TEST_F(CombatInfoTest, AnAirBombOnTheUnitOrALinkedChildCounts)
{
  const uint32_t bomber = armed({"gun", "bomb"});
  const uint32_t gunner = armed({"gun"});
  const uint32_t unarmed = game.store.createEntity();
  EXPECT_TRUE(info.hasAirBombWeapon(bomber));
  EXPECT_FALSE(info.hasAirBombWeapon(gunner));
  EXPECT_FALSE(info.hasAirBombWeapon(unarmed));
  EXPECT_TRUE(info.hasAirBombWeapon(carrying(bomber)));
  EXPECT_FALSE(info.hasAirBombWeapon(carrying(gunner)));
  EXPECT_FALSE(info.hasAirBombWeapon(carrying(state::NO_ENTITY)));
  EXPECT_FALSE(info.hasAirBombWeapon(4242));
}

} // namespace
