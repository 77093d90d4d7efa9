// The panels that describe the selected unit, in a real frame loop over the bundled ridge skirmish
// (Napoleonic) and the era battles beside the bundle (tank and space): the unit info panel, the two
// weapon list panels swapped by their disclosure triangles, and the space era's unit statistics with
// their weapon groups and tabs, chosen by scripted clicks on the overlay. Each test writes pictures of
// the panels it shows.
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/MobilityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/gameui/SpaceStatViews.h"
#include "game/gameui/SpaceWeaponStatViewGroup.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/gameui/UnitPanels.h"
#include "game/gameui/WeaponsViews.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/game/gameui/EraModRig.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the panel tests read off the overlay.
class UnitPanelsRig : public BattleScreenRig
{
protected:
  engine::Node* control(const std::string& name) { return menuui::findTextByName(overlayRoot(), name); }

  std::string textOf(const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(control(name));
    return text != nullptr ? text->currentText() : "<no text " + name + ">";
  }
  static std::string textIn(engine::Node* root, const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(root, name));
    return text != nullptr ? text->currentText() : "<no text " + name + ">";
  }

  bool shown(const std::string& name)
  {
    engine::Node* node = control(name);
    return node != nullptr && node->readVisibility();
  }

  // The first unit (by id) made from the named blueprint.
  uint32_t unitOf(const std::string& blueprint)
  {
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      const components::Blueprint* named = gameui::namedBlueprintOf(game().store, id);
      if (named != nullptr && named->name() == blueprint)
      {
        return id;
      }
    }
    ADD_FAILURE() << "no unit of " << blueprint;
    return NO_UNIT;
  }

  void select(uint32_t unit)
  {
    screen.selectEntity(unit, false, false);
    frames_(2);
  }

  // The objectives open over the battle at its start; the player closes them first.
  void closeObjectives()
  {
    if (game().windows.findController("objectives") != nullptr)
    {
      clickControl("objectives", "continueButton");
    }
    ASSERT_EQ(game().windows.findController("objectives"), nullptr);
  }

  void startRidgeBattle()
  {
    startRidge();
    closeObjectives();
  }

  // The warnings other than the sample scenarios' own script noise and the era mods' missing terrain art.
  std::vector<std::string> panelWarnings()
  {
    std::vector<std::string> kept;
    for (const std::string& line : log.warnings())
    {
      if (line.find("setControlVisibility") == std::string::npos &&
          line.find("tree frames") == std::string::npos &&
          line.find("Missing frame: core-ingame-5551") == std::string::npos)
      {
        kept.push_back(line);
      }
    }
    return kept;
  }

  // A click on the middle of the panel's disclosure triangle.
  void clickTriangle(engine::Node* panel)
  {
    engine::Node* triangle = menuui::findTextByName(panel, "disclosureTriangle");
    ASSERT_NE(triangle, nullptr);
    const engine::Extent2F size = triangle->readContentExtent();
    const engine::Vector2F middle =
        triangle->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    clickAt(middle.x, middle.y);
  }

  gameui::UnitPanels& panels()
  {
    gameui::UnitPanels* made = screen.unitPanels();
    EXPECT_NE(made, nullptr);
    return *made;
  }

  // The names the mini panel lists, in order.
  std::vector<std::string> miniNames()
  {
    std::vector<std::string> names;
    for (const auto& [icon, name] : panels().miniWeapons().rows())
    {
      if (name->readVisibility())
      {
        names.push_back(name->currentText());
      }
    }
    return names;
  }

  // Range and strength texts of a full-panel row's shown columns, as "range:strength".
  static std::vector<std::string> columnsOf(const gameui::FullWeaponsView::WeaponRow& row)
  {
    std::vector<std::string> columns;
    for (uint32_t c = 0; c < row.columnCount; ++c)
    {
      columns.push_back(row.rangeValues[c]->currentText() + ":" + row.strengthValues[c]->currentText());
    }
    return columns;
  }

  static constexpr uint32_t NO_UNIT = 0xFFFFFFFF;
};

class NapoleonicPanels : public UnitPanelsRig
{
};

TEST_F(NapoleonicPanels, TheLineBattalionShowsItsPictureFlagMovementAndWeapons)
{
  startRidgeBattle();
  ASSERT_NE(screen.unitPanels(), nullptr);
  EXPECT_FALSE(shown("panelUnitModern"));
  EXPECT_FALSE(shown("panelMiniWeaponsView"));

  const uint32_t line = unitOf("fr-line-infantry");
  select(line);
  EXPECT_TRUE(shown("panelUnitModern"));
  // napoleonic-unit.json "mobi" {"a": 4}, no second allowance.
  EXPECT_EQ(textOf("textMoveAllowance"), "4");
  EXPECT_TRUE(shown("iconMoveAllowance"));
  auto* unitPicture = dynamic_cast<engine::Sprite*>(control("selectedUnitImage"));
  ASSERT_NE(unitPicture, nullptr);
  EXPECT_TRUE(unitPicture->readVisibility());
  EXPECT_EQ(unitPicture->readFrame(), engine::SpriteFrameCache::singleton()->lookupFrameNamed(
                                          "help2-unit-images/fr-line-infantry.png"));
  EXPECT_TRUE(shown("terrainSprite"));

  // The musket ("Smoothbore Musket") and the bayonet as the close weapon, in the mini panel.
  EXPECT_TRUE(shown("panelMiniWeaponsView"));
  EXPECT_THAT(miniNames(), ElementsAre("Smoothbore Musket", "Bayonet"));
  const gameui::FullWeaponsView& full = panels().fullWeapons();
  EXPECT_FALSE(full.panel()->readVisibility());
  // musket.json: three ranges and no strengths against armour: columns 2 and 3 (the last range).
  EXPECT_THAT(columnsOf(*full.rows()[0]), ElementsAre("2:0", "3:0"));
  // The soft strength at range 1, 0.35, to the nearest whole number.
  EXPECT_EQ(full.rows()[0]->strengthVsSoftValue->currentText(), "0");
  EXPECT_EQ(full.rows()[1]->name->currentText(), "Bayonet");
  EXPECT_EQ(full.rows()[1]->weaponIndex, -1);
  picture("unit-panels-napoleonic-mini");

  // The disclosure triangles swap the panels.
  clickTriangle(panels().miniWeapons().panel());
  EXPECT_TRUE(full.panel()->readVisibility());
  EXPECT_FALSE(shown("panelMiniWeaponsView"));
  picture("unit-panels-napoleonic-full");
  clickTriangle(full.panel());
  EXPECT_FALSE(full.panel()->readVisibility());
  EXPECT_TRUE(shown("panelMiniWeaponsView"));

  // Both weapon panels hang right under the unit info panel.
  EXPECT_FLOAT_EQ(panels().miniWeapons().panel()->readPositionY(), panels().unitInfo().bottomEdge());

  // Clearing the selection hides the panel and the weapons and leaves the texts as they were.
  screen.clearSelection(NO_UNIT);
  frames_(1);
  EXPECT_FALSE(shown("panelUnitModern"));
  EXPECT_FALSE(shown("panelMiniWeaponsView"));
  EXPECT_EQ(textOf("textMoveAllowance"), "4");
}

TEST_F(NapoleonicPanels, AUnitWithoutRangedWeaponsListsOnlyItsCloseWeapon)
{
  startRidgeBattle();
  // fr-general.json: no ranged weapon, the sabre ("Light Cavalry Sabre") as close weapon, "mobi" {"a": 10}.
  select(unitOf("fr-general"));
  EXPECT_EQ(textOf("textMoveAllowance"), "10");
  EXPECT_THAT(miniNames(), ElementsAre("Light Cavalry Sabre"));
  EXPECT_TRUE(panels().fullWeapons().shownWeapons().empty());
  EXPECT_THAT(panelWarnings(), ::testing::IsEmpty());
}

TEST_F(NapoleonicPanels, TheNameLabelsHeightSetsItsStripInTheBottomBarAndLeavesTheUnitPanel)
{
  startRidgeBattle();
  select(unitOf("fr-line-infantry"));
  auto* name = dynamic_cast<engine::ui::Text*>(control("selectedEntityName"));
  auto* strip = dynamic_cast<engine::ui::Widget*>(control("tipPanelBackground"));
  auto* back = dynamic_cast<engine::ui::Widget*>(control("selectedUnitImageBack"));
  auto* panel = dynamic_cast<engine::ui::Widget*>(control("panelUnitModern"));
  ASSERT_TRUE(name && strip && back && panel);
  // The label's top lies 6 under the strip's top (a strip 28 high, the label's top at 22).
  const float margin = strip->readContentExtent().height - name->topEdge();
  const float panelHeight = panel->readContentExtent().height;
  const float stripBottom = strip->bottomEdge();
  screen.overlayControlResized(name, 30.0f);
  EXPECT_FLOAT_EQ(strip->readContentExtent().height, 2 * margin + 30.0f);
  // The name keeps its margin under the strip's top, and the strip grows upwards from where it stands.
  EXPECT_FLOAT_EQ(strip->readContentExtent().height - name->topEdge(), margin);
  EXPECT_FLOAT_EQ(strip->bottomEdge(), stripBottom);
  // The strip stands in the bottom bar, not on the panel: the panel keeps its height, a margin above
  // the picture as below it, and the weapons still hang under it.
  EXPECT_FALSE(layoutcheck::isAncestor(panel, strip));
  EXPECT_FLOAT_EQ(panel->readContentExtent().height, panelHeight);
  EXPECT_FLOAT_EQ(panelHeight - back->topEdge(), back->bottomEdge());
  EXPECT_FLOAT_EQ(panels().miniWeapons().panel()->readPositionY(), panel->bottomEdge());
  // Another label changes nothing.
  auto* other = dynamic_cast<engine::ui::Text*>(control("turnLabel"));
  ASSERT_NE(other, nullptr);
  screen.overlayControlResized(other, 80.0f);
  EXPECT_FLOAT_EQ(strip->readContentExtent().height, 2 * margin + 30.0f);
}

TEST_F(NapoleonicPanels, ThePanelsOutliveAClosedOverlayWindow)
{
  startRidgeBattle();
  const uint32_t line = unitOf("fr-line-infantry");
  select(line);
  game().windows.closeWindow("map-overlay");
  frames_(3);
  ASSERT_EQ(overlayRoot(), nullptr);
  // The panels still refresh the detached controls they were given; nothing is freed under them.
  select(line);
  screen.clearSelection(NO_UNIT);
  frames_(1);
  EXPECT_EQ(panels().unitInfo().isActive(), true);
}

// A test weapon of the given name and armoured strengths, for the charts' own rules.
std::unique_ptr<staticmodel::RangedWeaponSpec> madeWeapon(const std::string& name, const std::string& byRange,
                                                          int32_t minimumRange)
{
  rapidjson::Document document;
  const std::string text = R"({"displayname": ")" + name + R"(", "minimumrange": )" +
                           std::to_string(minimumRange) + R"(, "attacks": [{"formation": 0, "byrange": )" +
                           byRange + R"(, "byrangevsarmoured": )" + byRange + "}]}";
  document.Parse(text.c_str());
  return std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true);
}

TEST_F(NapoleonicPanels, AnIndirectWeaponOfEvenStrengthSharesTheRowOfItsDirectForm)
{
  startRidgeBattle();
  const uint32_t battery = unitOf("fr-foot-battery");
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(battery, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  const auto direct = madeWeapon("gun-direct", "[3, 3, 2, 2, 1, 1]", 1);
  const auto indirect = madeWeapon("gun-indirect", "[2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]", 1);
  const auto varying = madeWeapon("mortar-indirect", "[1, 2]", 1);
  const std::vector<components::WeaponLink> saved = weapons->links;
  weapons->links.clear();
  for (const staticmodel::RangedWeaponSpec* spec : {indirect.get(), direct.get(), varying.get()})
  {
    components::WeaponLink link;
    link.spec = spec;
    weapons->links.push_back(link);
  }
  select(battery);
  const gameui::FullWeaponsView& full = panels().fullWeapons();
  // The direct gun is the strongest: it becomes the first row and takes its even indirect twin; the
  // mortar's strength changes with range, so it keeps a row of its own.
  ASSERT_GE(full.rows().size(), 2u);
  EXPECT_EQ(full.rows()[0]->name->currentText(), "gun-direct");
  EXPECT_THAT(columnsOf(*full.rows()[0]), ElementsAre("2:3", "4:2", "6:1", ":", ":", "1-12:2"));
  EXPECT_TRUE(full.rows()[0]->twinArmourPiercingValue->readVisibility());
  EXPECT_EQ(full.rows()[1]->name->currentText(), "mortar-indirect");
  EXPECT_THAT(columnsOf(*full.rows()[1]), ElementsAre("2:2"));
  ASSERT_EQ(full.shownWeapons().size(), 2u);
  EXPECT_EQ(full.shownWeapons()[0], direct.get());
  clickTriangle(panels().miniWeapons().panel());
  picture("unit-panels-direct-indirect-full");
  screen.clearSelection(NO_UNIT);
  weapons->links = saved;
}

// A weapon name too long for its line is shrunk, in proportion, to end before the disclosure triangle on
// the first line of either weapon panel and inside the mini panel below it; the next unit's names are
// drawn at their own size again.
TEST_F(NapoleonicPanels, ALongWeaponNameShrinksBesideTheTriangleAndTheNextUnitsNamesKeepTheirSize)
{
  startRidgeBattle();
  const uint32_t battery = unitOf("fr-foot-battery");
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(battery, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  const auto gun = madeWeapon("Twelve-pounder Field Gun of the Guard", "[3, 2]", 1);
  const std::vector<components::WeaponLink> saved = weapons->links;
  weapons->links.resize(1);
  weapons->links[0].spec = gun.get();
  select(battery);
  const gameui::MiniWeaponsView& mini = panels().miniWeapons();
  auto* triangle =
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(mini.panel(), "disclosureTriangle"));
  ASSERT_NE(triangle, nullptr);
  ASSERT_GE(mini.rows().size(), 2u);
  const engine::ui::Text* first = mini.rows()[0].second;
  const engine::ui::Text* second = mini.rows()[1].second;
  ASSERT_EQ(first->currentText(), "Twelve-pounder Field Gun of the Guard");
  ASSERT_EQ(second->currentText(), "Rammers and Handspikes");
  // The first line shares its height with the triangle; its name ends before it.
  ASSERT_GT(first->topEdge(), triangle->bottomEdge());
  EXPECT_LT(first->readScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(first->readScaleX(), first->readScaleY());
  EXPECT_LE(first->rightEdge(), triangle->leftEdge());
  EXPECT_LE(second->rightEdge(), mini.panel()->readContentExtent().width);
  picture("unit-panels-long-weapon-name");
  // The full chart's first line is the triangle's line too.
  const gameui::FullWeaponsView& full = panels().fullWeapons();
  clickTriangle(mini.panel());
  ASSERT_TRUE(full.panel()->readVisibility());
  auto* fullTriangle =
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(full.panel(), "disclosureTriangle"));
  ASSERT_NE(fullTriangle, nullptr);
  const engine::ui::Text* top = full.rows()[0]->name;
  ASSERT_EQ(top->currentText(), "Twelve-pounder Field Gun of the Guard");
  ASSERT_GT(top->topEdge(), fullTriangle->bottomEdge());
  EXPECT_LE(top->rightEdge(), fullTriangle->leftEdge());
  // Its two short columns leave the chart as wide as the mini panel: the name does not widen it.
  EXPECT_FLOAT_EQ(full.panel()->readContentExtent().width, mini.panel()->readContentExtent().width);
  picture("unit-panels-long-weapon-name-full");
  clickTriangle(full.panel());

  weapons->links = saved;
  select(unitOf("fr-line-infantry"));
  EXPECT_THAT(miniNames(), ElementsAre("Smoothbore Musket", "Bayonet"));
  std::vector<const engine::ui::Text*> names;
  for (const auto& [icon, name] : mini.rows())
  {
    names.push_back(name);
  }
  for (const auto& row : full.rows())
  {
    names.push_back(row->name);
  }
  for (const engine::ui::Text* name : names)
  {
    if (name->readVisibility())
    {
      EXPECT_FLOAT_EQ(name->readScaleX(), 1.0f) << name->currentText();
      EXPECT_FLOAT_EQ(name->readScaleY(), 1.0f) << name->currentText();
    }
  }
  screen.clearSelection(NO_UNIT);
}

TEST_F(NapoleonicPanels, TwoShortRowsOfEqualLengthShareALine)
{
  startRidgeBattle();
  const uint32_t battery = unitOf("fr-foot-battery");
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(battery, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  // Equal top strengths: no primary weapon. Rows of 2, 2 and 5 columns.
  const auto first = madeWeapon("first", "[2, 2, 2, 2]", 1);
  const auto second = madeWeapon("second", "[2, 1, 1, 1]", 1);
  const auto third = madeWeapon("third", "[1, 1, 1, 1, 1, 1, 1, 1, 1]", 1);
  const std::vector<components::WeaponLink> saved = weapons->links;
  weapons->links.clear();
  for (const staticmodel::RangedWeaponSpec* spec : {first.get(), second.get(), third.get()})
  {
    components::WeaponLink link;
    link.spec = spec;
    weapons->links.push_back(link);
  }
  select(battery);
  const gameui::FullWeaponsView& full = panels().fullWeapons();
  // The first row moves beside the second, right by its own width; the panel is two rows high.
  EXPECT_FLOAT_EQ(full.rows()[0]->horizontalShift, full.rows()[0]->width);
  EXPECT_FLOAT_EQ(full.rows()[0]->frame->readPositionY(), full.rows()[1]->frame->readPositionY());
  const float rowHeight = full.rows()[0]->frame->readContentExtent().height;
  // Two weapon lines and the cannon's close weapon row.
  EXPECT_FLOAT_EQ(full.panel()->readContentExtent().height, 3 * rowHeight);
  EXPECT_EQ(full.shownWeapons(),
            (std::vector<const staticmodel::RangedWeaponSpec*>{second.get(), first.get(), third.get()}));
  EXPECT_THAT(miniNames(), ElementsAre("second", "first", "third", "Rammers and Handspikes"));
  // A refresh puts the shifted row back first.
  select(battery);
  EXPECT_FLOAT_EQ(full.rows()[0]->horizontalShift, full.rows()[0]->width);
  screen.clearSelection(NO_UNIT);
  weapons->links = saved;
}

std::string eraModRoot(const char* era)
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + era + "/";
}

struct TankMod
{
  std::string root() const { return eraModRoot("tank"); }
};
struct SpaceMod
{
  std::string root() const { return eraModRoot("space"); }
};
// A copy of the space mod whose stat lists name a stat type and a display type that do not exist: an
// unknown unit stat first, and a lower-case "bar" for the weapons' range.
struct BogusStatsSpaceMod
{
  BogusStatsSpaceMod()
  {
    std::filesystem::copy(eraModRoot("space"), folder.root(), std::filesystem::copy_options::recursive);
    const std::string modFile = (folder.root() / "data/mod.json").string();
    std::string mod = testsupport::readFile(modFile);
    const auto replaceOnce = [&mod](const std::string& from, const std::string& to)
    {
      const std::size_t at = mod.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      mod.replace(at, from.size(), to);
    };
    replaceOnce(R"("unitStatTypes": [)", R"("unitStatTypes": [{"type": "Morale", "displayType": "Text"},)");
    replaceOnce(R"("type": "Range",
      "displayType": "Bar")",
                R"("type": "Range",
      "displayType": "bar")");
    testsupport::writeFile(modFile, mod);
  }
  std::string root() const { return folder.root().string() + "/"; }
  testsupport::TempFolder folder{"bogus-stats"};
};

// The rig over one of the era mods beside the bundle. These members are made after the rig's own, so
// the files and BUNDLE_DIR point at the era's mod before the rig sets up; the sample bundle's art
// stays searched last, for the windows' own sheet.
template <class Mod> class EraPanels : public UnitPanelsRig
{
protected:
  bool searchEra() { return searchEraBundle(mod.root()); }

  void startEraBattle(const std::string& scenario)
  {
    ASSERT_TRUE(eraSearched);
    ASSERT_TRUE(game().startScenario(scenario));
    frames_(2);
    closeObjectives();
  }

  Mod mod;
  z2d::utils::testing::ScopedEnv eraVariable{"BUNDLE_DIR", mod.root()};
  bool eraSearched = searchEra();
};

using TankPanels = EraPanels<TankMod>;
using SpacePanels = EraPanels<SpaceMod>;
using BogusStatsPanels = EraPanels<BogusStatsSpaceMod>;

TEST_F(TankPanels, TheBlueMediumTankShowsItsMovementAndItsGunsChart)
{
  startEraBattle("data/scenarios/crossroads/state.json");
  select(unitOf("bl-medium-tank"));
  EXPECT_TRUE(shown("panelUnitModern"));
  // bl-medium-tank.json "mobi" {"a": 6}.
  EXPECT_EQ(textOf("textMoveAllowance"), "6");
  EXPECT_THAT(miniNames(), ElementsAre("75mm Tank Gun"));
  const gameui::FullWeaponsView& full = panels().fullWeapons();
  // tank-gun.json: strengths against armour 2, 1.5, 1, 0.5 over four ranges; soft 0.5 at range 1 rounds
  // to the even 0.
  EXPECT_THAT(columnsOf(*full.rows()[0]), ElementsAre("2:1.5", "4:0.5"));
  EXPECT_EQ(full.rows()[0]->strengthVsSoftValue->currentText(), "0");
  picture("unit-panels-tank-mini");
  clickTriangle(panels().miniWeapons().panel());
  EXPECT_TRUE(full.panel()->readVisibility());
  picture("unit-panels-tank-full");
  EXPECT_THAT(panelWarnings(), ::testing::IsEmpty());
}

TEST_F(SpacePanels, TheHeavyTeamShowsItsStatisticsWeaponGroupsAndTabs)
{
  startEraBattle("data/scenarios/outpost/state.json");
  gameui::SpaceStatViews* stats = panels().spaceStats();
  ASSERT_NE(stats, nullptr);
  const uint32_t team = unitOf("ng-heavy-team");
  // A second weapon group for the team: the bolt rifle in group 1 beside its las-cannon in group 0.
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(team, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  components::WeaponLink rifle;
  rifle.spec = game().weapons.rangedWeaponSpec("bolt-rifle");
  ASSERT_NE(rifle.spec, nullptr);
  rifle.group = 1;
  weapons->links.push_back(rifle);
  select(team);

  // Unit statistics in the order of mod.json "unitStatTypes": type, quality, strength, speed, points.
  const std::vector<gameui::StatView>& unitViews = stats->unitStatViews();
  ASSERT_EQ(unitViews.size(), 5u);
  EXPECT_EQ(textIn(unitViews[0].root(), "txt"), "Infantry");
  EXPECT_EQ(textIn(unitViews[4].root(), "txt"), "4.000000");
  auto* quality = dynamic_cast<engine::ui::ImageView*>(menuui::findTextByName(unitViews[1].root(), "icon"));
  ASSERT_NE(quality, nullptr);
  EXPECT_TRUE(quality->readVisibility());

  // Two group views with a tab each: the las-cannon selected in group 0, the rifle in group 1.
  ASSERT_EQ(stats->groups().size(), 2u);
  const gameui::SpaceWeaponStatViewGroup& primary = *stats->groups()[0];
  const gameui::SpaceWeaponStatViewGroup& secondary = *stats->groups()[1];
  ASSERT_EQ(primary.entries().size(), 1u);
  ASSERT_EQ(secondary.entries().size(), 1u);
  EXPECT_EQ(textOf("textWeapon0Title"), "Las Cannon");
  EXPECT_EQ(textOf("textWeapon1Title"), "Bolt Rifle");
  EXPECT_TRUE(shown("weapon0Tab0"));
  EXPECT_FALSE(shown("weapon0Tab1"));
  // las-cannon.json: rate of fire 1 on a bar; the ammunition is unlimited.
  const std::vector<gameui::StatView>& cannonViews = primary.statsPanel().statViews();
  ASSERT_EQ(cannonViews.size(), 4u);
  EXPECT_EQ(textIn(cannonViews[0].root(), "txt"), "1 - 8");
  EXPECT_EQ(textIn(cannonViews[3].root(), "txt"), "Unlimited");
  picture("unit-panels-space-groups");

  // A click on group 0's tab chooses the las-cannon (the close panel lies over group 1's place).
  clickControl("map-overlay", "weapon0Tab0");
  EXPECT_EQ(primary.selectedTab(), 0);
  EXPECT_FALSE(stats->closeSelected());
  // The close tab chooses the knife.
  clickControl("map-overlay", "weapon2Tab0");
  EXPECT_TRUE(stats->closeSelected());
  // Named as the player reads it elsewhere, not by its file.
  EXPECT_EQ(textOf("textWeaponClose0Title"), "Combat Knife");
  picture("unit-panels-space-close");

  // Clearing the selection turns the panels off and disables nothing it lacks.
  screen.clearSelection(NO_UNIT);
  frames_(1);
  EXPECT_EQ(stats->entity(), NO_UNIT);
  EXPECT_FALSE(primary.hasWeapons());
  weapons->links.pop_back();
}

TEST_F(SpacePanels, ArmourMovementAndTypeFollowTheUnitsComponents)
{
  startEraBattle("data/scenarios/outpost/state.json");
  const uint32_t team = unitOf("ng-heavy-team");
  auto* defence = static_cast<components::SpaceDefenceComponent*>(
      game().store.getComponent(team, components::SpaceDefence));
  auto* mobility =
      static_cast<components::MobilityComponent*>(game().store.getComponent(team, components::Mobility));
  ASSERT_TRUE(defence && mobility);
  const std::vector<gameui::StatView>& unitViews = panels().spaceStats()->unitStatViews();

  defence->armoured = true;
  defence->frontArmour = 3.0f;
  defence->sideArmour = 2.5f;
  defence->rearArmour = 1.0f;
  mobility->speed = 4.0f;
  mobility->additionalSpeed = 2.0f;
  select(team);
  EXPECT_EQ(textOf("armourFront"), "3");
  EXPECT_EQ(textOf("armourFlank"), "2.5");
  EXPECT_EQ(textOf("armourRear"), "1");
  EXPECT_TRUE(shown("iconArmourFront") && shown("iconArmourFlank") && shown("iconArmourRear"));
  EXPECT_EQ(textOf("textMoveAllowance"), "4 + 2");
  // An armoured unit whose obstruction is not a walker's.
  EXPECT_EQ(textIn(unitViews[0].root(), "txt"), "Tank");
  picture("unit-panels-space-armoured");

  struct Movement
  {
    float speed, additional;
    const char* text;
  };
  for (const Movement& movement : {Movement{4, 0, "4"}, Movement{0, 2, "0 + 2"}, Movement{0, 0, nullptr}})
  {
    mobility->speed = movement.speed;
    mobility->additionalSpeed = movement.additional;
    select(team);
    EXPECT_EQ(shown("textMoveAllowance"), movement.text != nullptr)
        << movement.speed << " " << movement.additional;
    EXPECT_EQ(shown("iconMoveAllowance"), movement.text != nullptr);
    if (movement.text != nullptr)
    {
      EXPECT_EQ(textOf("textMoveAllowance"), movement.text);
    }
  }

  defence->armoured = false;
  select(team);
  EXPECT_EQ(textOf("armourFront"), "");
  EXPECT_FALSE(shown("iconArmourFront") || shown("iconArmourFlank") || shown("iconArmourRear"));
  EXPECT_EQ(textIn(unitViews[0].root(), "txt"), "Infantry");
  screen.clearSelection(NO_UNIT);
}

TEST_F(SpacePanels, TheWeaponPanelShowsAMadeWeaponsStatisticsAndBars)
{
  startEraBattle("data/scenarios/outpost/state.json");
  const uint32_t team = unitOf("ng-heavy-team");
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(team, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  rapidjson::Document document;
  document.Parse(R"({"displayname": "Test Cannon", "maxammolevel": 12, "rateoffire": 3,
                     "attacks": [{"formation": 0, "byrange": [4.9, 4, 3, 2.2], "byrangevsarmoured": [1, 1, 1, 1]}]})");
  staticmodel::RangedWeaponSpec made(document, "test-cannon", true);
  const std::vector<components::WeaponLink> saved = weapons->links;
  weapons->links[0].spec = &made;
  select(team);
  const std::vector<gameui::StatView>& views = panels().spaceStats()->groups()[0]->statsPanel().statViews();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(textOf("textWeapon0Title"), "Test Cannon");
  EXPECT_EQ(textIn(views[0].root(), "txt"), "1 - 4");
  // The space mod shows strengths as ranges: 4.9 and 2.2 against soft targets, truncated.
  EXPECT_EQ(textIn(views[2].root(), "txt"), "4 - 2");
  EXPECT_EQ(textIn(views[3].root(), "txt"), "12");
  // Rate of fire 3 on a bar of 5 whose maximum ("ROF") the mod does not list (5): three fifths of the
  // icon, flush with its left edge, the bar's own box no wider than what it shows; the alternate bar
  // under it is empty.
  engine::Node* icon = menuui::findTextByName(views[1].root(), "icon");
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->readChildren().size(), 2u);
  auto* alternate = dynamic_cast<engine::Sprite*>(icon->readChildren()[0]);
  auto* bar = dynamic_cast<engine::Sprite*>(icon->readChildren()[1]);
  ASSERT_TRUE(bar && alternate);
  const float width = icon->readContentExtent().width;
  const engine::Box2F drawn = bar->readBoundingBox();
  EXPECT_NEAR(drawn.origin.x, 0.0f, 1e-3f);
  EXPECT_NEAR(drawn.size.width, 0.6f * width, 1e-3f);
  EXPECT_NEAR(drawn.size.height, icon->readContentExtent().height, 1e-3f);
  EXPECT_NEAR(alternate->readBoundingBox().size.width, 0.0f, 1e-3f);
  // A rate of fire past the bar's maximum fills the bar and stops at its backing's right edge.
  document.Parse(R"({"displayname": "Fast Cannon", "rateoffire": 9,
                     "attacks": [{"formation": 0, "byrange": [1], "byrangevsarmoured": [1]}]})");
  staticmodel::RangedWeaponSpec fast(document, "fast-cannon", true);
  weapons->links[0].spec = &fast;
  screen.clearSelection(NO_UNIT);
  select(team);
  EXPECT_EQ(textOf("textWeapon0Title"), "Fast Cannon");
  EXPECT_NEAR(bar->readBoundingBox().origin.x, 0.0f, 1e-3f);
  EXPECT_NEAR(bar->readBoundingBox().size.width, width, 1e-3f);
  weapons->links = saved;
  screen.clearSelection(NO_UNIT);
}

TEST_F(SpacePanels, AUnitWithoutRangedWeaponsHidesItsGroupsAndKeepsItsCloseWeapon)
{
  startEraBattle("data/scenarios/outpost/state.json");
  const uint32_t team = unitOf("ng-heavy-team");
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      game().store.getComponent(team, components::RangedWeapon));
  ASSERT_NE(weapons, nullptr);
  const std::vector<components::WeaponLink> saved = weapons->links;
  weapons->links.clear();
  select(team);
  gameui::SpaceStatViews& stats = *panels().spaceStats();
  EXPECT_FALSE(stats.groups()[0]->hasWeapons());
  EXPECT_FALSE(stats.groups()[1]->hasWeapons());
  EXPECT_TRUE(shown("weaponClose0"));
  EXPECT_THAT(miniNames(), ElementsAre("Combat Knife"));
  // "weaponTab" for a group without weapons, or past the close weapon, changes nothing.
  game().commands.runText("weaponTab(0, 3);");
  game().commands.runText("weaponTab(7, 0);");
  EXPECT_FALSE(stats.closeSelected());
  EXPECT_THAT(panelWarnings(), ::testing::IsEmpty());
  weapons->links = saved;
  screen.clearSelection(NO_UNIT);
}

TEST_F(BogusStatsPanels, UnknownStatNamesAreReportedAndTheirViewsStayHidden)
{
  // The mod was read by the rig: each unknown name was reported once as it was read.
  EXPECT_TRUE(log.warned("Unrecognised stat type: Morale"));
  EXPECT_TRUE(log.warned("Unrecognised display type: bar"));
  startEraBattle("data/scenarios/outpost/state.json");
  select(unitOf("ng-heavy-team"));
  const std::vector<gameui::StatView>& unitViews = panels().spaceStats()->unitStatViews();
  ASSERT_FALSE(unitViews.empty());
  // The unknown stat holds the first layout and shows nothing; the known ones follow it.
  EXPECT_EQ(unitViews[0].statType(), staticmodel::StatType::None);
  auto* title = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(unitViews[0].root(), "txtTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->readVisibility());
  EXPECT_EQ(textIn(unitViews[1].root(), "txt"), "Infantry");
  // The range, now shown as text, still reads its numbers.
  const std::vector<gameui::StatView>& weaponViews =
      panels().spaceStats()->groups()[0]->statsPanel().statViews();
  ASSERT_FALSE(weaponViews.empty());
  EXPECT_EQ(weaponViews[0].entry().displayType, staticmodel::StatDisplayType::Text);
  EXPECT_EQ(textIn(weaponViews[0].root(), "txt"), "1 - 8");
}

} // namespace
} // namespace gameuitest
