// The overlay's weapon and off-map support buttons on the era battles beside the bundle, as a player
// meets them: the battle started through the game flow, units selected, the buttons clicked and the map
// tapped through the platform layer's scripted touches in the real frame loop. The button art is the
// era mod's own sheet; each test writes pictures of the buttons and the unit panels beside them.
#include "tests/game/gameui/EraModRig.h"
#include "tests/game/gameui/OverlayButtonsRig.h"

#include "engine/widgets/Text.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/gameui/SelectOffMapButton.h"
#include "game/gameui/WeaponButtons.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

template <class Mod> class EraButtons : public OnEraMod<OverlayButtonsRig, Mod>
{
protected:
  // The warnings other than the era mods' missing terrain and unit art.
  std::vector<std::string> buttonWarnings()
  {
    std::vector<std::string> kept;
    for (const std::string& line : this->log.warnings())
    {
      if (line.find("Missing frame: core-ingame-5551") == std::string::npos &&
          line.find("tree frames") == std::string::npos &&
          line.find("Missing standing frames") == std::string::npos)
      {
        kept.push_back(line);
      }
    }
    return kept;
  }

  // The side sees the whole map, so every enemy is a target in reach.
  void seeEverything(uint32_t side)
  {
    auto* component =
        static_cast<components::SideComponent*>(this->game().store.getComponent(side, components::Side));
    ASSERT_NE(component, nullptr);
    std::fill(component->visibleHexes.begin(), component->visibleHexes.end(), true);
  }

  // Moves a unit onto the first empty hex at the given distance from another.
  void moveNear(uint32_t unit, uint32_t near, int32_t distance)
  {
    core::GameServices& g = this->game();
    const staticmodel::Hex* from = g.positions.hexOfEntity(near);
    ASSERT_NE(from, nullptr);
    const gamerules::HexGrid& grid = g.world()->gridGeometry();
    for (int32_t index = 0; index < grid.columns() * grid.rows(); ++index)
    {
      const staticmodel::Hex* hex = g.world()->hexAt(index);
      std::vector<uint32_t> there;
      g.positions.entitiesInHex(index, 0, there);
      if (hex != nullptr && there.empty() && hex->distanceTo(from) == distance)
      {
        auto* position =
            static_cast<components::PositionComponent*>(g.store.getComponent(unit, components::Position));
        ASSERT_NE(position, nullptr);
        position->position = engine::Vector3F(hex->getPosition().x, hex->getPosition().y, 0.0f);
        g.positions.invalidateOccupancy();
        return;
      }
    }
    FAIL() << "no empty hex at " << distance << " from " << near;
  }

  // The ranged attacks the map offers at the unit's hex, as the next tap there would give them.
  std::vector<const orders::RangedAttackOrder*> attacksAt(uint32_t target)
  {
    std::vector<const orders::RangedAttackOrder*> found;
    const int32_t hex = this->game().positions.hexIndexOfEntity(target);
    const auto [from, to] = this->screen.targetOrders().equal_range(hex);
    for (auto it = from; it != to; ++it)
    {
      if (it->second->order->type() == orders::RangedAttack)
      {
        found.push_back(static_cast<const orders::RangedAttackOrder*>(it->second->order.get()));
      }
    }
    return found;
  }

  // A tap on the unit's hex, as the input handler hands it on.
  void tapUnit(uint32_t unit)
  {
    core::GameServices& g = this->game();
    const engine::Vector2F at = g.world()->hexAt(g.positions.hexIndexOfEntity(unit))->getPosition();
    this->screen.tapMap(false, false, at.x * g.mod.hexSize().width, at.y * g.mod.hexSize().height);
    this->frames_(2);
  }

  const components::RangedWeaponComponent* weaponsOf(uint32_t unit)
  {
    return static_cast<const components::RangedWeaponComponent*>(
        this->game().store.getComponent(unit, components::RangedWeapon));
  }
};

using TankButtons = EraButtons<TankEraMod>;
using SpaceButtons = EraButtons<SpaceEraMod>;

const std::string BARRAGE = "data/scenarios/barrage/state.json";

// The barrage's field battery waits beyond the map's western edge: the off-map button shows an artillery
// strike, its click selects the battery, and a tap on an enemy tank fires the howitzers at it. Spent, the
// battery is no longer offered.
TEST_F(TankButtons, TheOffMapBatteryIsSelectedByItsButtonAndFiresAtATappedEnemy)
{
  startEraBattle(BARRAGE);
  closeGreeting();
  // The first tap on a target gives the order, without the combat analysis in between.
  game().config.setBool("combat-analysis-enabled", false);
  core::GameServices& g = game();
  const uint32_t battery = unitOf("bl-field-battery");
  ASSERT_EQ(g.positions.hexOfEntity(battery), nullptr) << "the battery stands off the map";
  seeEverything(0);
  select(unitOf("bl-heavy-tank"));
  ASSERT_TRUE(shown("selectOffMapButton"));
  wincontrollers::WindowController* overlay = g.windows.findController("map-overlay");
  EXPECT_EQ(overlay->tooltips->tooltipOf(button("selectOffMapButton")), "Artillery strike");
  picture("era-buttons-tank-off-map");

  clickControl("map-overlay", "selectOffMapButton");
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), static_cast<int64_t>(battery));
  EXPECT_TRUE(listed(orders::RangedAttack));
  const uint32_t target = unitOf("rd-medium-tank");
  const std::vector<const orders::RangedAttackOrder*> offered = attacksAt(target);
  ASSERT_FALSE(offered.empty());
  for (const orders::RangedAttackOrder* attack : offered)
  {
    EXPECT_EQ(attack->entity(), battery);
    EXPECT_EQ(attack->weaponSpec().displayName(), "105mm Howitzer");
  }
  picture("era-buttons-tank-battery-selected");

  tapUnit(target);
  EXPECT_EQ(dispatched("RangedAttack"), 1u);
  frames_(120);
  EXPECT_TRUE(g.combatInfo.hasRangedAttackedThisPlayerTurn(battery));
  ASSERT_NE(weaponsOf(battery), nullptr);
  EXPECT_TRUE(weaponsOf(battery)->links.front().fired);
  select(unitOf("bl-heavy-tank"));
  EXPECT_FALSE(shown("selectOffMapButton"));
  EXPECT_THAT(buttonWarnings(), ::testing::IsEmpty());
}

// The heavy tank carries a gun and a machine gun: two buttons in the mod's own art, the gun chosen first,
// and a click chooses the machine gun. The mod picks the better weapon at each target itself, so the tap
// on an enemy fires the one attack the map offers there and leaves the other weapon loaded.
TEST_F(TankButtons, TheHeavyTanksWeaponButtonsListAndChooseItsWeapons)
{
  startEraBattle(BARRAGE);
  closeGreeting();
  // The first tap on a target gives the order, without the combat analysis in between.
  game().config.setBool("combat-analysis-enabled", false);
  const uint32_t tank = unitOf("bl-heavy-tank");
  const uint32_t infantry = unitOf("rd-infantry");
  // Two hexes from the tank: in reach of both weapons.
  moveNear(infantry, tank, 2);
  seeEverything(0);
  frames_(2);
  select(tank);
  gameui::WeaponButtons* weapons = screen.weaponButtons();
  ASSERT_NE(weapons, nullptr);
  ASSERT_EQ(weapons->slotCount(), 2u);
  EXPECT_TRUE(shown("weaponButton0"));
  EXPECT_TRUE(shown("weaponButton1"));
  ASSERT_NE(weapons->selectedRangedWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedRangedWeapon()->buttonImage(), "button-tank-gun");
  EXPECT_EQ(menuui::findNamedText(overlayRoot(), "weaponInfoLabel")->currentText(), "75mm Tank Gun");
  picture("era-buttons-tank-gun-chosen");

  clickControl("map-overlay", "weaponButton1");
  ASSERT_NE(weapons->selectedRangedWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedRangedWeapon()->buttonImage(), "button-machine-gun");
  EXPECT_EQ(menuui::findNamedText(overlayRoot(), "weaponInfoLabel")->currentText(), "Machine Gun");
  // Both weapons reach the infantry; the mod picks the better attack for the map, and the tap at the
  // infantry gives the attack the map shows there, with no other weapon fired.
  std::set<std::string> listedWeapons;
  for (const auto& entry : screen.possibleOrders()->orders())
  {
    if (entry->order->type() == orders::RangedAttack && entry->order->entity() == tank)
    {
      listedWeapons.insert(
          static_cast<const orders::RangedAttackOrder&>(*entry->order).weaponSpec().displayName());
    }
  }
  EXPECT_THAT(listedWeapons, ::testing::ElementsAre("75mm Tank Gun", "Machine Gun"));
  const std::vector<const orders::RangedAttackOrder*> shownThere = attacksAt(infantry);
  ASSERT_EQ(shownThere.size(), 1u);
  const int32_t firing = shownThere.front()->weaponIndex();
  picture("era-buttons-tank-machine-gun-chosen");

  tapUnit(infantry);
  EXPECT_EQ(dispatched("RangedAttack"), 1u);
  frames_(120);
  ASSERT_NE(weaponsOf(tank), nullptr);
  ASSERT_EQ(weaponsOf(tank)->links.size(), 2u);
  for (int32_t link = 0; link < 2; ++link)
  {
    EXPECT_EQ(weaponsOf(tank)->links[link].fired, link == firing) << link;
  }
  EXPECT_THAT(buttonWarnings(), ::testing::IsEmpty());
}

// The heavy team's las-cannon and combat knife: two buttons in the space mod's art beside its statistics
// panel; a click chooses the knife and the label names it.
TEST_F(SpaceButtons, TheHeavyTeamsButtonsListItsCannonAndKnife)
{
  startEraBattle("data/scenarios/outpost/state.json");
  closeGreeting();
  select(unitOf("ng-heavy-team"));
  gameui::WeaponButtons* weapons = screen.weaponButtons();
  ASSERT_NE(weapons, nullptr);
  ASSERT_EQ(weapons->slotCount(), 2u);
  ASSERT_NE(weapons->selectedRangedWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedRangedWeapon()->buttonImage(), "button-las-cannon");
  picture("era-buttons-space-cannon-chosen");
  clickControl("map-overlay", "weaponButton1");
  ASSERT_NE(weapons->selectedCloseWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedCloseWeapon()->buttonImage(), "button-combat-knife");
  EXPECT_EQ(menuui::findNamedText(overlayRoot(), "weaponInfoLabel")->currentText(), "Combat Knife");
  picture("era-buttons-space-knife-chosen");
  EXPECT_THAT(buttonWarnings(), ::testing::IsEmpty());
}

} // namespace
} // namespace gameuitest
