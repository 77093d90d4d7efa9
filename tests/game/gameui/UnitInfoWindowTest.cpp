// The unit-information window as a player meets it on the battle screen: a unit of the ridge selected,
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
#include "game/systems/System.h"
#include "game/wincontrollers/UnitInfoController.h"
#include "tests/support/LogLines.h"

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

} // namespace
} // namespace gameuitest
