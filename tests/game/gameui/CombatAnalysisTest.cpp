// The combat analysis as the player meets it: the ridge skirmish on the composition root with the real
// overlay window and an input handler over the map, clicks arriving as the platform layer's scripted
// touches and every frame a frame of the Director's loop. With "combat-analysis-enabled" on a first
// click on an enemy shows the attacker's and the defender's panels and a second click (or the confirm
// button) gives the attack; the cancel button or another click dismisses it; with the setting off one
// click gives it. The panels' figures are those of the attack's own estimate in each era, and the
// space era's outcome texts reach the event log as attacks are given.
#include "tests/game/gameui/CombatAnalysisRig.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/CombatAnalysisTextPanel.h"
#include "game/gameui/CombatAnalysisToggle.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/InputHandler.h"
#include "game/gameui/MapSpriteButton.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/gameui/UnitPanels.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/state/EntityTree.h"
#include "tests/support/FrameCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;

TEST_F(AnalysisRig, AFirstClickShowsTheAnalysisAndASecondGivesTheShot)
{
  startRidgeBattle();
  ASSERT_TRUE(game().config.getBool("combat-analysis-enabled"));
  clickBatteryThenEnemy();

  EXPECT_TRUE(dispatched().empty());
  ASSERT_TRUE(analysisShown());
  EXPECT_EQ(screen.shownAttack()->order->type(), orders::RangedAttack);
  gameui::CombatAnalysis& analysis = *screen.combatAnalysis();
  EXPECT_TRUE(analysis.attackerShootingView().rootNode()->readVisibility());
  // The British line in the open is not modified by the rules: no panel stands beside it to say so with
  // a lone "None", and no arrow points at it; the battery's panel points at the battery.
  EXPECT_FALSE(analysis.defenderShootingView().rootNode()->readVisibility());
  // The confirm and cancel buttons stand in for the end-turn and main-menu buttons.
  EXPECT_TRUE(shown("combatConfirmButton"));
  EXPECT_TRUE(shown("combatCancelButton"));
  EXPECT_FALSE(shown("endTurnButton"));
  EXPECT_FALSE(shown("mainMenuButton"));
  EXPECT_TRUE(shown("spriteCombatAnalysisRightArrow"));
  EXPECT_FALSE(shown("spriteCombatAnalysisLeftArrow"));
  loop(1);
  scenePicture("combat-analysis-napoleonic-ranged");

  clickHex(hexOf(BRITISH_LINE));

  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: RangedAttack"});
  EXPECT_FALSE(analysisShown());
  EXPECT_FALSE(analysis.attackerShootingView().rootNode()->readVisibility());
  EXPECT_FALSE(shown("combatConfirmButton"));
  EXPECT_TRUE(shown("endTurnButton"));
  EXPECT_TRUE(shown("mainMenuButton"));
}

// What follows the shown analysis: the confirm button gives the shot; the cancel button, or a click on
// a hex that offers nothing, dismisses it and gives nothing.
TEST_F(AnalysisRig, ConfirmGivesTheShotWhileCancelOrAnotherClickDismissesIt)
{
  struct Case
  {
    const char* name;
    std::function<void()> then;
    bool given;
    int64_t selected;
  };
  startRidgeBattle();
  const std::vector<Case> cases = {
      {"the cancel button", [&] { clickOverlay("combatCancelButton"); }, false, BATTERY},
      {"a click on an empty hex", [&] { clickHex(hexOf(BATTERY) + 2); }, false, -1},
      // Last: the battery fires once a turn.
      {"the confirm button", [&] { clickOverlay("combatConfirmButton"); }, true, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    log.clear();
    screen.clearSelection(kAnalysisNoUnit);
    clickBatteryThenEnemy();
    ASSERT_TRUE(analysisShown());
    c.then();
    EXPECT_EQ(dispatched().size(), c.given ? 1u : 0u);
    EXPECT_FALSE(analysisShown());
    EXPECT_FALSE(shown("combatConfirmButton"));
    EXPECT_TRUE(shown("endTurnButton"));
    EXPECT_EQ(selection(), c.selected);
  }
}

// The turn buttons beside the selected unit would stand on the analysis's arrow at it: they step aside
// while the attack is analysed and come back when the player cancels it, the unit still selected.
TEST_F(AnalysisRig, TheTurnButtonsStepAsideWhileAnAttackIsAnalysed)
{
  startRidgeBattle();
  const auto turnButtonsShown = [&]
  {
    const gameui::FacingView& view = *screen.facingView();
    const bool left = view.leftButton() != nullptr && view.leftButton()->sprite()->readVisibility();
    const bool right = view.rightButton() != nullptr && view.rightButton()->sprite()->readVisibility();
    EXPECT_EQ(left, right);
    return left && right;
  };
  clickHex(hexOf(BATTERY));
  ASSERT_EQ(selection(), BATTERY);
  EXPECT_TRUE(turnButtonsShown());
  clickHex(hexOf(BRITISH_LINE));
  ASSERT_TRUE(analysisShown());
  EXPECT_FALSE(turnButtonsShown());
  clickOverlay("combatCancelButton");
  ASSERT_FALSE(analysisShown());
  EXPECT_EQ(selection(), BATTERY);
  EXPECT_TRUE(turnButtonsShown());
}

TEST_F(AnalysisRig, WithTheAnalysisOffOneClickGivesTheShot)
{
  startRidgeBattle();
  game().config.setBool("combat-analysis-enabled", false);
  clickBatteryThenEnemy();
  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: RangedAttack"});
  EXPECT_FALSE(analysisShown());
  EXPECT_FALSE(screen.combatAnalysis()->attackerShootingView().rootNode()->readVisibility());
}

// The estimate shown no longer holds when the target has left its hex or is gone: confirming gives
// nothing, says why, and the analysis closes.
TEST_F(AnalysisRig, ATargetThatMovedOrWasDestroyedBeforeConfirmIsNotAttacked)
{
  struct Case
  {
    const char* name;
    std::function<void()> change;
  };
  startRidgeBattle();
  const std::vector<Case> cases = {
      {"moved", [&] { standOn(BRITISH_LINE, 9); }},
      {"destroyed",
       [&] { state::destroyEntityTree(BRITISH_LINE, kAnalysisNoUnit, game().store, game().events, false); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    log.clear();
    screen.clearSelection(kAnalysisNoUnit);
    standOn(BRITISH_LINE, 8);
    clickBatteryThenEnemy();
    ASSERT_TRUE(analysisShown());
    c.change();
    loop(1);
    game().commands.runText("combatConfirm();");
    loop(1);
    EXPECT_TRUE(dispatched().empty());
    EXPECT_FALSE(analysisShown());
    EXPECT_FALSE(shown("combatConfirmButton"));
    bool said = false;
    for (const std::string& line : log.warnings())
    {
      said = said || line.find("target has moved or is gone") != std::string::npos;
    }
    EXPECT_TRUE(said);
  }
}

// The switch follows the setting whoever changes it: its own click, or the key binding's command. Each
// change clears the notification line and says the new state once.
TEST_F(AnalysisRig, TheToggleButtonSwitchesTheSettingAndItsIconFollows)
{
  startRidgeBattle();
  gameui::CombatAnalysisToggle* toggle = screen.combatAnalysisToggle();
  ASSERT_NE(toggle, nullptr);
  core::Config& settings = game().config;
  // The icon's plate at the button's middle row, left of its bars: gold when on, grey when off.
  const auto plateColour = [&]
  {
    engine::Node* button = menuui::findTextByName(overlayRoot(), "combatAnalysisToggleButton");
    const engine::Vector2F at = button->mapLocalToWorld(engine::Vector2F(8.0f, 20.0f));
    const testsupport::Frame frame = scenePicture("combat-analysis-toggle");
    const unsigned char* p = frame.at(static_cast<int32_t>(at.x), kHeight - 1 - static_cast<int32_t>(at.y));
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(toggle->imageName(), "core-ingame/combatinfo-icon-on.png");
  EXPECT_EQ(plateColour(), (std::vector<int>{196, 160, 60}));

  clickOverlay("combatAnalysisToggleButton");
  EXPECT_FALSE(settings.getBool("combat-analysis-enabled"));
  EXPECT_EQ(toggle->imageName(), "core-ingame/combatinfo-icon.png");
  EXPECT_EQ(plateColour(), (std::vector<int>{110, 110, 116}));
  ASSERT_EQ(screen.notificationView().lines().size(), 1u);
  EXPECT_EQ(screen.notificationView().lines()[0].message, "Combat Analysis is now off.");

  game().commands.runText("toggleSetting(\"combat-analysis-enabled\");");
  loop(1);
  EXPECT_TRUE(settings.getBool("combat-analysis-enabled"));
  EXPECT_EQ(plateColour(), (std::vector<int>{196, 160, 60}));
  ASSERT_EQ(screen.notificationView().lines().size(), 1u) << "the old line was cleared";
  EXPECT_EQ(screen.notificationView().lines()[0].message, "Combat Analysis is now on.");
  // With the analysis off again, the next click on an enemy gives the shot at once.
  clickOverlay("combatAnalysisToggleButton");
  clickBatteryThenEnemy();
  EXPECT_EQ(dispatched().size(), 1u);
}

// A tap on a shown panel switches the texts beside both panels; a tap outside both is not taken.
TEST_F(AnalysisRig, ATapOnAPanelSwitchesItsTexts)
{
  startRidgeBattle();
  clickBatteryThenEnemy();
  ASSERT_TRUE(analysisShown());
  gameui::CombatAnalysis& analysis = *screen.combatAnalysis();
  engine::Node* panel = analysis.attackerShootingView().rootNode();
  const engine::Vector2F at = panel->readPosition();
  const engine::Extent2F size = panel->readContentExtent();
  ASSERT_TRUE(game().config.getBool("combat-analysis-show-text"));
  press(at.x + size.width / 2, at.y + size.height / 2);
  EXPECT_FALSE(game().config.getBool("combat-analysis-show-text"));
  EXPECT_TRUE(analysisShown()) << "the tap took nothing else";
  EXPECT_TRUE(dispatched().empty());
  EXPECT_EQ(analysis.leftTextExtent() <= analysis.rightTextExtent(), true);
  game().config.setBool("combat-analysis-show-text", true);
}

// A weapon chosen while a shot is shown: the same gun keeps the analysis, the battery's close-combat
// weapon closes it (no shot with it is listed).
TEST_F(AnalysisRig, TheAnalysisFollowsTheWeaponChoice)
{
  startRidgeBattle();
  clickBatteryThenEnemy();
  ASSERT_TRUE(analysisShown());
  game().commands.runText("selectWeapon(0);");
  loop(1);
  ASSERT_TRUE(analysisShown());
  EXPECT_EQ(gameui::CombatAnalysis::attackTarget(*screen.shownAttack()->order), BRITISH_LINE);
  game().commands.runText("selectWeapon(1);");
  loop(1);
  EXPECT_FALSE(analysisShown());
  EXPECT_FALSE(shown("combatConfirmButton"));
  EXPECT_TRUE(dispatched().empty());
}

// The ridge's shot as the player first meets it: the battery drawn up to its hill two hexes from the
// British line, with the brigade commander drawn up on its hex. A click there analyses the shot at the
// general, who takes one step whatever the fire but whose volley still rolls one die needing 7: the summary
// gives that die's odds, not none.
TEST_F(AnalysisRig, TheShotAtTheGeneralBesideTheLineShowsTheOddsOfItsDie)
{
  constexpr uint32_t kBritishGeneral = 23;
  startBattle(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  const staticmodel::Hex* lineHex = game().positions.hexOfEntity(BRITISH_LINE);
  ASSERT_NE(lineHex, nullptr);
  // The general starts joined to the line, where no shot is aimed at him: he is taken from it, as his
  // unjoin leaves him, and stands beside it.
  auto* link = game().store.getComponent(kBritishGeneral, components::ParentLink);
  ASSERT_NE(link, nullptr);
  static_cast<components::ParentLinkComponent*>(link)->parent = state::NO_ENTITY;
  auto* links = static_cast<components::ChildLinksComponent*>(
      game().store.getComponent(BRITISH_LINE, components::ChildLinks));
  ASSERT_NE(links, nullptr);
  links->leader = state::NO_ENTITY;
  for (components::ChildLink& slot : links->links)
  {
    slot.entity = slot.entity == kBritishGeneral ? state::NO_ENTITY : slot.entity;
  }
  standOn(kBritishGeneral, lineHex->getIndex());
  loop(2);
  ASSERT_EQ(game().positions.hexOfEntity(kBritishGeneral), lineHex);
  // The hill the first turn draws the battery up to.
  const int32_t hill = batteryHill();
  ASSERT_GE(hill, 0);
  standOn(BATTERY, hill);
  loop(2);
  ASSERT_EQ(game().world()->hexAt(hill)->distanceTo(lineHex), 2);

  clickBatteryThenEnemy();
  ASSERT_TRUE(analysisShown());
  const orders::Order& order = *screen.shownAttack()->order;
  ASSERT_EQ(order.type(), orders::RangedAttack);
  ASSERT_EQ(gameui::CombatAnalysis::attackTarget(order), kBritishGeneral);
  const std::unique_ptr<gamerules::RangedCombat> combat =
      static_cast<const orders::RangedAttackOrder&>(order).makeCombat(
          *game().world(), game().store, game().mod, game().combatInfo, game().positions, game().entityInfo,
          game().replaySystem);
  const auto* napoleonic = dynamic_cast<const gamerules::NapoleonicCombat*>(combat.get());
  ASSERT_NE(napoleonic, nullptr);
  EXPECT_FLOAT_EQ(napoleonic->effect(), 0.5f);
  EXPECT_EQ(napoleonic->attackCount(), 1);
  EXPECT_EQ(napoleonic->hitNumber(), 7);

  engine::Node* attackerPanel = screen.combatAnalysis()->attackerShootingView().rootNode();
  engine::ui::Text* summary = menuui::findNamedText(attackerPanel, "textAttackerSummary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->currentText(), "1 attack, with\n50% chance of success");
}

} // namespace
} // namespace gameuitest
