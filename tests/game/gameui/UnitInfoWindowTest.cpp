// The unit-information window as a player meets it on the battle screen: a unit of the ridge (and of
// each era mod beside the bundle) selected,
// the overlay's unit-info button clicked through the platform layer's scripted touches, the window's
// card filled from the unit's data files, the previous and next buttons stepping through the kinds of
// its side, and a unit that dies while the card is open.
#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/ComponentType.h"
#include "game/orders/LeaderOrders.h"
#include "game/systems/System.h"
#include "game/wincontrollers/UnitInfoController.h"
#include "tests/game/gameui/EraModRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScopedEnv.h"

#include <map>

namespace gameuitest
{
namespace
{

class UnitInfoWindow : public BattleScreenRig
{
protected:
  // The ridge started and its greeting closed: the French (side 0) in play.
  void startPlaying()
  {
    startRidge();
    if (game().windows.isWindowOpen("objectives"))
    {
      clickControl("objectives", "continueButton");
      frames_(2);
    }
  }

  void select(uint32_t id)
  {
    ASSERT_TRUE(game().commands.runText("selectEntity(" + std::to_string(id) + ");"));
    frames_(1);
  }

  wincontrollers::UnitInfoController* card() { return game().windows.findUnitInfoController("unit-info"); }

  engine::Node* control(const std::string& name)
  {
    wincontrollers::UnitInfoController* controller = card();
    return controller != nullptr ? menuui::findTextByName(controller->rootNode(), name) : nullptr;
  }
  std::string text(const std::string& name)
  {
    auto* label = dynamic_cast<engine::ui::Text*>(control(name));
    return label != nullptr ? label->currentText() : "<no text " + name + ">";
  }
  bool shown(const std::string& name)
  {
    engine::Node* node = control(name);
    return node != nullptr && node->readVisibility();
  }

  // The weapon table top down: each row's three cells, left to right.
  std::vector<std::vector<std::string>> weaponRows()
  {
    std::map<int, std::map<float, std::string>, std::greater<>> byY;
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control("mainScrollView"));
    if (view == nullptr)
    {
      return {};
    }
    for (engine::Node* child : view->contentArea()->readChildren())
    {
      auto* label = dynamic_cast<engine::ui::Text*>(child);
      if (label != nullptr && label->readName().starts_with("weaponRow1Col"))
      {
        byY[static_cast<int>(std::lround(label->readPositionY()))][label->readPositionX()] =
            label->currentText();
      }
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& [y, cells] : byY)
    {
      std::vector<std::string> row;
      for (const auto& cell : cells)
      {
        row.push_back(cell.second);
      }
      rows.push_back(row);
    }
    return rows;
  }

  uint32_t idOfKind(const std::string& name)
  {
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      (void)component;
      const components::Blueprint* blueprint = game().store.blueprintOf(id);
      if (blueprint != nullptr && blueprint->name() == name)
      {
        return id;
      }
    }
    return 0xFFFFFFFF;
  }

  void openCardFor(uint32_t id)
  {
    select(id);
    clickControl("map-overlay", "selectedUnitInfoButton");
    frames_(2);
    ASSERT_TRUE(game().windows.isWindowOpen("unit-info"));
    ASSERT_NE(card(), nullptr);
  }
};

// The Ligne battalion's card: side and name, movement 4 of the base blueprint, no armour, the musket's
// formation-0 effects at ranges 1 to 3 (none against armour in this era), full effect after moving, and
// the help file's text rather than the blueprint's own.
TEST_F(UnitInfoWindow, TheUnitInfoButtonShowsTheSelectedUnitWithTheValuesOfItsDataFiles)
{
  startPlaying();
  testsupport::LogLines log;
  openCardFor(10);
  EXPECT_EQ(card()->shownEntity(), 10u);
  EXPECT_EQ(text("titleLabel"), "France Ligne Battalion");
  EXPECT_EQ(text("speedLabel"), "Movement: 4");
  EXPECT_EQ(text("armourLabel"), "Armour: None");
  EXPECT_EQ(text("defenceLabel"), "");
  EXPECT_EQ(text("defenceLabel2"), "");
  EXPECT_EQ(text("weaponNameLabel"), "Smoothbore Musket");
  EXPECT_TRUE(shown("weaponSprite"));
  EXPECT_TRUE(shown("weaponColHeader1"));
  const std::vector<std::vector<std::string>> musket{
      {"1", "0.35", "0"}, {"2", "0.2", "0"}, {"3", "0.08", "0"}};
  EXPECT_EQ(weaponRows(), musket);
  EXPECT_EQ(text("weaponAfterMovingLabel"), "Can shoot after moving, with 100% effectiveness");
  EXPECT_EQ(text("mainHelpLabel"),
            "Line infantry fight in line to fire, in column to move and in square against cavalry.");
  // The help text wraps at 860 and sits below the after-moving line, inside the scroll content.
  auto* help = dynamic_cast<engine::ui::Text*>(control("mainHelpLabel"));
  auto* afterMoving = dynamic_cast<engine::ui::Text*>(control("weaponAfterMovingLabel"));
  ASSERT_NE(help, nullptr);
  ASSERT_NE(afterMoving, nullptr);
  EXPECT_GT(help->readContentExtent().height, 0.0f);
  EXPECT_LE(help->readContentExtent().width, 860.0f);
  EXPECT_FLOAT_EQ(help->readPositionY() + help->readContentExtent().height,
                  afterMoving->readPositionY() - afterMoving->readContentExtent().height);
  EXPECT_GE(help->readPositionY(), 0.0f);
  EXPECT_TRUE(shown("previousButton"));
  EXPECT_TRUE(shown("nextButton"));
  auto* sprite = dynamic_cast<engine::Sprite*>(control("unitSprite"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->readScaleX(), game().mod.helpUnitImageScale());
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture("unit-info-ligne-battalion");
}

// The battalion with its general joined is in its form with a general, whose card reads as the plain
// battalion's: the same title and the help file's text for the battalion.
TEST_F(UnitInfoWindow, AJoinedBattalionsCardReadsAsThePlainBattalions)
{
  startPlaying();
  testsupport::LogLines log;
  game().dispatcher.dispatch(std::make_shared<orders::JoinOrder>(13, 10), 0, false);
  frames_(10);
  ASSERT_EQ(game().store.blueprintOf(10)->name(), "fr-line-infantry-leader");
  openCardFor(10);
  EXPECT_EQ(text("titleLabel"), "France Ligne Battalion");
  EXPECT_EQ(text("mainHelpLabel"),
            "Line infantry fight in line to fire, in column to move and in square against cavalry.");
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture("unit-info-joined-battalion");
}

// Next and previous step through the French kinds in byte order of their names (foot battery, general,
// general's escort, hussars, line infantry, its grenadier variant, supply wagon), one unit per kind, wrapping
// at both ends; each fill replaces the last one's rows.
TEST_F(UnitInfoWindow, ThePreviousAndNextButtonsStepThroughTheKindsOfTheSideAndWrap)
{
  startPlaying();
  openCardFor(10);
  // The general's escort is spawned with the general: a kind of its own, between general and hussars.
  const uint32_t escort = idOfKind("fr-general-escort");
  const std::vector<std::pair<const char*, uint32_t>> steps{
      {"nextButton", 15u},     {"nextButton", 14u},     {"nextButton", 12u},     {"previousButton", 14u},
      {"previousButton", 15u}, {"previousButton", 10u}, {"previousButton", 11u}, {"previousButton", escort},
      {"previousButton", 13u}, {"previousButton", 12u}};
  for (const auto& [button, expected] : steps)
  {
    clickControl("unit-info", button);
    frames_(1);
    ASSERT_EQ(card()->shownEntity(), expected) << button;
  }
  // The foot battery: its gun's cannon, ranges 1 to 8, one row each.
  EXPECT_EQ(weaponRows().size(), 8u);
  picture("unit-info-foot-battery");

  // The supply wagon carries no ranged weapon: empty weapon texts, hidden picture and headings, and
  // its help text begins with an empty line.
  clickControl("unit-info", "previousButton");
  frames_(1);
  ASSERT_EQ(card()->shownEntity(), 14u);
  EXPECT_EQ(text("weaponNameLabel"), "");
  EXPECT_FALSE(shown("weaponSprite"));
  EXPECT_FALSE(shown("weaponColHeader1"));
  EXPECT_EQ(weaponRows(), (std::vector<std::vector<std::string>>{{"", "", ""}}));
  EXPECT_EQ(text("mainHelpLabel"), "\nCarries a detachment forward along the roads.");
  picture("unit-info-supply-wagon");

  clickControl("unit-info", "closeButton");
  frames_(2);
  EXPECT_FALSE(game().windows.isWindowOpen("unit-info"));
}

// With nothing selected the command still opens the window, which refuses the missing unit with a
// warning; a unit destroyed while its card is open, or the kind a step would show, changes nothing and
// crashes nothing.
TEST_F(UnitInfoWindow, AMissingOrDestroyedUnitIsRefusedWithAWarningAndTheCardStaysAsItWas)
{
  startPlaying();
  {
    testsupport::LogLines log;
    ASSERT_TRUE(game().commands.runText("selectedUnitInfo();"));
    frames_(2);
    EXPECT_TRUE(game().windows.isWindowOpen("unit-info"));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"UnitInfo: -1 lacks blueprint"});
    clickControl("unit-info", "closeButton");
    frames_(2);
  }

  openCardFor(10);
  // The hussars, one step back, die while the line's card is open.
  game().store.destroyEntity(11, systems::RemovalReason::Destroyed);
  frames_(1);
  testsupport::LogLines log;
  clickControl("unit-info", "previousButton");
  frames_(1);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"UnitInfo: 11 lacks allegiance"});
  EXPECT_EQ(card()->shownEntity(), 10u);
  EXPECT_EQ(text("titleLabel"), "France Ligne Battalion");

  // The shown unit itself dies: stepping from it finds no kind, so nothing changes.
  game().store.destroyEntity(10, systems::RemovalReason::Destroyed);
  frames_(1);
  clickControl("unit-info", "nextButton");
  frames_(1);
  EXPECT_EQ(card()->shownEntity(), 10u);
  EXPECT_EQ(text("weaponNameLabel"), "Smoothbore Musket");
  picture("unit-info-after-its-unit-died");
}

// A unit of each era mod beside the bundle: the card shows the values of that mod's own data files.
struct EraCard
{
  const char* era;
  const char* scenario;
  uint32_t unit;
  const char* title;
  const char* speed;
  const char* armour;
  // Null where the era leaves the defence lines as they were.
  const char* defence;
  const char* defence2;
  const char* weapon;
  std::vector<std::vector<std::string>> rows;
  const char* afterMoving;
  const char* help;
};

// The rig over one era mod: these members are made after the rig's own, so the files and BUNDLE_DIR
// point at the era's mod before the rig sets up; the sample bundle's art is searched last for the
// windows' own sheets.
class EraUnitInfoWindow : public UnitInfoWindow, public ::testing::WithParamInterface<EraCard>
{
protected:
  static std::string eraRoot()
  {
    return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + GetParam().era + "/";
  }
  bool searchEra() { return searchEraBundle(eraRoot()); }

  z2d::utils::testing::ScopedEnv eraVariable{"BUNDLE_DIR", eraRoot()};
  bool eraSearched = searchEra();
};

// Tank: the armoured tank's front and flank defence and its gun against soft and armoured targets;
// space: the heavy team's cannon over its eight ranges, no defence of the tank or ancient kind; ancient:
// the cataphracts' armour type, no ranged weapon (the help text then begins with an empty line); fire team:
// the machine gun's twelve ranges, three of them against armour.
TEST_P(EraUnitInfoWindow, TheCardShowsTheValuesOfTheErasDataFiles)
{
  const EraCard& c = GetParam();
  ASSERT_TRUE(eraSearched);
  startBattle(c.scenario);
  if (game().windows.isWindowOpen("objectives"))
  {
    clickControl("objectives", "continueButton");
    frames_(2);
  }
  // The battle screen's own gaps in the era mods' art (weapon buttons, flags) are not the card's.
  select(c.unit);
  testsupport::LogLines log;
  clickControl("map-overlay", "selectedUnitInfoButton");
  frames_(2);
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(card()->shownEntity(), c.unit);
  EXPECT_EQ(text("titleLabel"), c.title);
  EXPECT_EQ(text("speedLabel"), c.speed);
  EXPECT_EQ(text("armourLabel"), c.armour);
  if (c.defence != nullptr)
  {
    EXPECT_EQ(text("defenceLabel"), c.defence);
    EXPECT_EQ(text("defenceLabel2"), c.defence2);
  }
  EXPECT_EQ(text("weaponNameLabel"), c.weapon);
  EXPECT_EQ(weaponRows(), c.rows);
  EXPECT_EQ(text("weaponAfterMovingLabel"), c.afterMoving);
  EXPECT_EQ(text("mainHelpLabel"), c.help);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture(std::string("unit-info-") + c.era);
}

INSTANTIATE_TEST_SUITE_P(
    Eras, EraUnitInfoWindow,
    ::testing::Values(
        EraCard{"tank",
                "data/scenarios/crossroads/state.json",
                10,
                "Blue Army Medium Tank",
                "Movement: 6",
                "Armour: Armoured",
                "Defence (front): 1",
                "Defence (flank): 0",
                "75mm Tank Gun",
                {{"1", "0.5", "2"}, {"2", "0.5", "1.5"}, {"3", "0.4", "1"}, {"4", "0.3", "0.5"}},
                "Can shoot after moving, with 100% effectiveness",
                "A turreted tank with a 75mm gun."},
        EraCard{"space",
                "data/scenarios/outpost/state.json",
                13,
                "North Guard Heavy Weapons Team",
                "Movement: 4",
                "Armour: None",
                "",
                "",
                "Las Cannon",
                {{"1", "9", "9"},
                 {"2", "9", "9"},
                 {"3", "9", "9"},
                 {"4", "9", "9"},
                 {"5", "9", "9"},
                 {"6", "9", "9"},
                 {"7", "9", "9"},
                 {"8", "9", "9"}},
                "Can shoot after moving, with 100% effectiveness",
                "A las-cannon crew that punches through armour at long range."},
        EraCard{"ancient",
                "data/scenarios/field/state.json",
                14,
                "The Legion Cataphracts",
                "Movement: 8",
                "Armour: Heavy",
                nullptr,
                nullptr,
                "",
                {{"", "", ""}},
                "",
                "\nArmoured horse that breaks lines with the lance."},
        EraCard{"fireteam",
                "data/scenarios/outpost/state.json",
                13,
                "North Guard Machine-Gun Team",
                "Movement: 4",
                "Armour: None",
                "",
                "",
                "Machine gun",
                {{"1", "4", "2"},
                 {"2", "4", "2"},
                 {"3", "4", "1"},
                 {"4", "4", "0"},
                 {"5", "4", "0"},
                 {"6", "4", "0"},
                 {"7", "3", "0"},
                 {"8", "3", "0"},
                 {"9", "3", "0"},
                 {"10", "3", "0"},
                 {"11", "3", "0"},
                 {"12", "3", "0"}},
                "Can shoot after moving, with 100% effectiveness",
                "A machine gun that pins the enemy down."}),
    [](const ::testing::TestParamInfo<EraCard>& info) { return std::string(info.param.era); });

} // namespace
} // namespace gameuitest
