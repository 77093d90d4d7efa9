// The battle screen as a player meets it: the ridge skirmish started through the game flow, the
// overlay window laid out over the map, driven through its commands, game events and the frame loop.
#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/EndTurnButton.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/mapview/FogOfWar.h"
#include "game/mapview/HexHighlight.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/wincontrollers/MessageController.h"
#include "game/wincontrollers/ObjectivesController.h"

#include <cmath>

namespace gameuitest
{
namespace
{

using BattleScreen = BattleScreenRig;

components::TurnCounterComponent& turnCounter(core::GameServices& g)
{
  return static_cast<components::TurnCounterComponent&>(
      *g.store.componentMap(components::TurnCounter).begin()->second);
}

std::size_t linesContaining(const testsupport::LogLines& log, const std::string& text)
{
  std::size_t count = 0;
  for (const auto& line : log.messages())
  {
    count += line.second.find(text) != std::string::npos ? 1 : 0;
  }
  return count;
}

TEST_F(BattleScreen, StartingABattleBindsTheScreenToTheWorldAndTheOverlay)
{
  startRidge();
  core::GameServices& g = game();
  ASSERT_TRUE(g.windows.isWindowOpen("map-overlay"));
  engine::Node* root = overlayRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(screen.world(), g.world());
  EXPECT_EQ(screen.possibleOrders(), g.players.localPossibleOrders());
  EXPECT_NE(screen.possibleOrders(), nullptr);
  // The map views sit in their layers; the notification line is the overlay's own text.
  ASSERT_NE(screen.hexHighlight(), nullptr);
  ASSERT_NE(screen.fogOfWar(), nullptr);
  EXPECT_EQ(screen.markerNode()->readParent(), highlightLayer);
  EXPECT_EQ(screen.notificationView().label(), menuui::findNamedText(root, "textNotify"));
  EXPECT_NE(screen.endTurnButton(), nullptr);
  // Every tutorial highlight of the overlay pulses; the bundled overlay has each of the 19.
  EXPECT_EQ(screen.pulseHighlights().size(), gameui::InGameUI::pulseHighlightNames().size());
  // The overlay holds every control the screen requires.
  EXPECT_EQ(linesContaining(log, "In InGameUI"), 0u);
}

// A click made while the computer's turn runs waits in the input queue through that long frame, which
// also brings the player's turn and its End turn button back; delivered in the next frame, it was
// aimed at a screen without the button, so the button does not take it and the player's new turn goes
// on. A click made once the button is drawn is taken. The same holds for a button enabled again.
TEST_F(BattleScreen, AClickQueuedWhileEndTurnWasAwayDoesNotEndTheTurnItComesBackTo)
{
  startRidge();
  game().windows.showWindowClosingOthers("map-overlay");
  game().config.setBool("confirm-end-turn-enabled", true);
  frames_(2);
  gameui::EndTurnButton* endTurn = screen.endTurnButton();
  ASSERT_NE(endTurn, nullptr);
  ASSERT_FALSE(endTurn->highlighted());
  const auto asked = [&] { return game().windows.isWindowOpen("confirm-end-turn"); };

  const struct
  {
    const char* name;
    void (*away)(gameui::EndTurnButton&);
    void (*back)(gameui::EndTurnButton&);
  } cases[] = {
      {"hidden", [](gameui::EndTurnButton& b) { b.setVisible(false); },
       [](gameui::EndTurnButton& b) { b.setVisible(true); }},
      {"disabled", [](gameui::EndTurnButton& b) { b.setEnabled(false); },
       [](gameui::EndTurnButton& b) { b.setEnabled(true); }},
  };
  for (const auto& entry : cases)
  {
    SCOPED_TRACE(entry.name);
    entry.away(*endTurn);
    frames_(3);
    // The long frame ends with the button back; the queued click is delivered in the next.
    entry.back(*endTurn);
    clickControl("map-overlay", "endTurnButton", false);
    frames_(2);
    EXPECT_FALSE(asked()) << "a click made while the button was away was taken";
    clickControl("map-overlay", "endTurnButton");
    EXPECT_TRUE(asked()) << "a click on the drawn button was not taken";
    game().windows.closeWindow("confirm-end-turn");
    frames_(2);
  }
}

TEST_F(BattleScreen, TheObjectivesOpenAtTheStartUnlessASideIsDeploying)
{
  startRidge();
  core::GameServices& g = game();
  // The ridge starts in play: the objectives greet the player; its continue button leads to the map.
  ASSERT_TRUE(g.windows.isWindowOpen("objectives"));
  clickControl("objectives", "continueButton");
  frames_(2);
  EXPECT_FALSE(g.windows.isWindowOpen("objectives"));
  EXPECT_EQ(director->readRunningScene(), gameScene);

  struct Case
  {
    uint32_t setupStep;
    bool opens;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, true}})
  {
    turnCounter(g).deploymentPhase = c.setupStep;
    // As the game flow does when a game resumes: the overlay opens and is laid out.
    g.windows.showWindowClosingOthers("map-overlay");
    screen.layOutOverlay();
    EXPECT_EQ(g.windows.isWindowOpen("objectives"), c.opens) << "set-up step " << c.setupStep;
  }
}

TEST_F(BattleScreen, NotifyCommandsShowTheLineAndLogAsTheyName)
{
  startRidge();
  core::GameServices& g = game();
  const uint32_t local = g.players.localSide();
  const uint32_t other = local == 0 ? 1 : 0;
  struct Case
  {
    std::string command;
    bool shown;
    bool logged;
    float seconds;
  };
  const std::vector<Case> cases = {
      {"notify(\"Combat Analysis is now on.\");", true, true, 3.2f},
      {"notifyTimed(\"Hold the ridge\", 5.0);", true, true, 5.0f},
      {"notifyMobile(\"Hold the ridge\");", true, true, 2.4f},
      {"notifyDesktop(\"Hold the ridge\");", false, false, 0.0f},
      {"notifyNoLog(\"Hold the ridge\");", true, false, 2.4f},
      {"notifySide(" + std::to_string(other) + ", \"Hold the ridge\");", false, false, 0.0f},
      {"notifySide(" + std::to_string(local) + ", \"Hold the ridge\");", true, true, 2.4f},
  };
  engine::ui::Text* line = menuui::findNamedText(overlayRoot(), "textNotify");
  ASSERT_NE(line, nullptr);
  for (const Case& c : cases)
  {
    const auto logCount = [&] { return g.eventLog.lines().size() + g.eventLog.pendingLines().size(); };
    const std::size_t logged = logCount();
    ASSERT_TRUE(g.commands.runText(c.command)) << c.command;
    EXPECT_EQ(!line->currentText().empty(), c.shown) << c.command;
    EXPECT_EQ(logCount(), logged + (c.logged ? 1 : 0)) << c.command;
    if (c.shown)
    {
      ASSERT_FALSE(screen.notificationView().lines().empty());
      EXPECT_FLOAT_EQ(screen.notificationView().lines().front().lifetime, c.seconds) << c.command;
      // The line goes once its time is up, frame by frame.
      frames_(static_cast<int>(std::ceil(c.seconds / kFrame)) + 2);
      EXPECT_EQ(line->currentText(), "") << c.command;
    }
  }
}

TEST_F(BattleScreen, FogChangesOfTheListedSideRefreshTheFogOnceInTheNextFrame)
{
  startRidge();
  core::GameServices& g = game();
  const uint32_t listed = screen.possibleOrders()->side();
  const uint32_t other = listed == 0 ? 1 : 0;
  g.events.raise(scripting::EventDataU(scripting::events::FogOfWarChange, other));
  EXPECT_FALSE(screen.fogDirty());
  g.events.raise(scripting::EventDataU(scripting::events::FogOfWarChange, listed));
  g.events.raise(scripting::EventDataU(scripting::events::FogOfWarChange, listed));
  EXPECT_TRUE(screen.fogDirty());
  screen.update(kFrame);
  EXPECT_FALSE(screen.fogDirty());
  // Detached, the screen lists no side: a change marks nothing.
  g.closeGame();
  g.events.raise(scripting::EventDataU(scripting::events::FogOfWarChange, listed));
  EXPECT_FALSE(screen.fogDirty());
}

TEST_F(BattleScreen, EnterDeploymentRemembersTheDeployingSide)
{
  startRidge();
  EXPECT_EQ(screen.deploymentSide(), -1);
  game().events.raise(scripting::EventDataU(scripting::events::EnterDeployment, 1));
  EXPECT_EQ(screen.deploymentSide(), 1);
}

TEST_F(BattleScreen, ShownTutorialHighlightsPulseAndHiddenOnesKeepTheirOpacity)
{
  startRidge();
  engine::Node* root = overlayRoot();
  engine::Sprite* shown = menuui::findNamedSprite(root, "rallyButtonHighlight");
  engine::Sprite* hidden = menuui::findNamedSprite(root, "forceMarchHighlight");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_FALSE(hidden->readVisibility());
  shown->assignVisibility(true);
  hidden->assignOpacity(200);
  const float before = screen.pulse().value;
  frames_(10);
  EXPECT_NE(screen.pulse().value, before);
  EXPECT_EQ(shown->readOpacity(), static_cast<uint8_t>(std::nearbyint(screen.pulse().value * 255.0f)));
  EXPECT_EQ(hidden->readOpacity(), 200);
  // Shown again, it follows the pulse from the next frame on.
  hidden->assignVisibility(true);
  frames_(1);
  EXPECT_EQ(hidden->readOpacity(), static_cast<uint8_t>(std::nearbyint(screen.pulse().value * 255.0f)));
}

TEST_F(BattleScreen, ClosingAndStartingAgainReusesTheMapViewsAndRemakesTheOverlayOnes)
{
  startRidge();
  core::GameServices& g = game();
  gameui::HexHighlight* highlight = screen.hexHighlight();
  gameui::FogOfWar* fog = screen.fogOfWar();
  g.closeGame();
  EXPECT_EQ(screen.world(), nullptr);
  EXPECT_EQ(screen.possibleOrders(), nullptr);
  EXPECT_EQ(screen.endTurnButton(), nullptr);
  EXPECT_TRUE(screen.pulseHighlights().empty());
  EXPECT_EQ(screen.notificationView().label(), nullptr);
  // A notice between games waits for the next overlay.
  ASSERT_TRUE(g.commands.runText("notifyNoLog(\"Reinforcements are near\");"));
  EXPECT_EQ(screen.notificationView().pendingCount(), 1u);

  startRidge();
  EXPECT_EQ(screen.hexHighlight(), highlight);
  EXPECT_EQ(screen.fogOfWar(), fog);
  EXPECT_EQ(screen.world(), g.world());
  EXPECT_NE(screen.endTurnButton(), nullptr);
  EXPECT_EQ(screen.pulseHighlights().size(), gameui::InGameUI::pulseHighlightNames().size());
  engine::ui::Text* line = menuui::findNamedText(overlayRoot(), "textNotify");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->currentText(), "Reinforcements are near\n");
}

TEST_F(BattleScreen, AMissingRequiredControlIsReportedAndItsViewLeftUnmade)
{
  startRidge();
  core::GameServices& g = game();
  engine::Node* root = overlayRoot();
  engine::Node* button = menuui::findTextByName(root, "endTurnButton");
  ASSERT_NE(button, nullptr);
  button->detachFromParent();
  // The session's hooks for the same world: attached again and laid out over the changed overlay.
  screen.detachWorld();
  screen.attachWorld(*g.world(), nullptr);
  screen.layOutOverlay();
  EXPECT_EQ(linesContaining(log, "In InGameUI, missing control 'endTurnButton'"), 1u);
  EXPECT_EQ(screen.endTurnButton(), nullptr);
}

TEST_F(BattleScreen, TheEventLogStandsBelowTheLowerScenarioPanel)
{
  startRidge();
  core::GameServices& g = game();
  auto* general = dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(overlayRoot(), "panelGeneral"));
  auto* points =
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(overlayRoot(), "panelVictoryPoints"));
  ASSERT_NE(general, nullptr);
  ASSERT_NE(points, nullptr);
  ASSERT_NE(general->bottomEdge(), points->bottomEdge());
  // The victory points are hidden at first: the log stands below the general panel.
  EXPECT_FLOAT_EQ(g.eventLog.panelY(), general->bottomEdge());
  EXPECT_FALSE(screen.scenarioInfoPanel()->isVictoryPointsPanel(nullptr));
  EXPECT_FALSE(screen.scenarioInfoPanel()->isVictoryPointsPanel(general));
  // A script shows them through the window manager: the overlay's controller tells the screen.
  g.windows.setControlVisibility("map-overlay", "panelVictoryPoints", true);
  EXPECT_FLOAT_EQ(g.eventLog.panelY(), points->bottomEdge());
}

TEST_F(BattleScreen, TheOverlayAndTheMessageWindowHaveTheirOwnControllers)
{
  startRidge();
  core::GameServices& g = game();
  wincontrollers::MapOverlayController* overlay = gameui::findMapOverlayController(g.windows, "map-overlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->usesLayoutVariant());
  EXPECT_FALSE(overlay->isIPad());
  // The event log has no panels to scroll yet: a drag over the overlay is the map's.
  EXPECT_FALSE(overlay->onScroll(engine::Vector2F(100, 300), engine::Vector2F(0, 20)));
  g.windows.showWindow("message");
  frames_(1);
  EXPECT_NE(dynamic_cast<wincontrollers::MessageController*>(g.windows.findController("message")), nullptr);
  EXPECT_EQ(gameui::findMapOverlayController(g.windows, "message"), nullptr);
}

TEST_F(BattleScreen, TheObjectivesThatGreetThePlayerAreFoundByTheirWindowsName)
{
  startRidge();
  core::GameServices& g = game();
  ASSERT_TRUE(g.windows.isWindowOpen("objectives"));
  wincontrollers::ObjectivesController* objectives =
      gameui::findObjectivesController(g.windows, "objectives");
  ASSERT_NE(objectives, nullptr);
  EXPECT_EQ(objectives, g.windows.findController("objectives"));
  // Another class's window, and a window that is not open, give none.
  EXPECT_EQ(gameui::findObjectivesController(g.windows, "map-overlay"), nullptr);
  EXPECT_EQ(gameui::findObjectivesController(g.windows, "score-screen-victory"), nullptr);
  clickControl("objectives", "continueButton");
  frames_(2);
  EXPECT_EQ(gameui::findObjectivesController(g.windows, "objectives"), nullptr);
}

TEST_F(BattleScreen, PictureOfTheBattleScreenWithItsOverlay)
{
  startRidge();
  clickControl("objectives", "continueButton");
  ASSERT_TRUE(game().commands.runText("notifyNoLog(\"The French hold the ridge.\");"));
  frames_(3);
  ASSERT_EQ(director->readRunningScene(), gameScene);
  const testsupport::Frame shot = picture("battle-screen-overlay");
  ASSERT_EQ(shot.width, kWidth);
  // The top and bottom bars of the overlay are drawn over the map: their panel colour differs from the
  // clear colour in the middle of each bar.
  const auto at = [&shot](int x, int y)
  {
    const std::size_t i =
        (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2]};
  };
  const std::array<int, 3> background{20, 31, 46};
  EXPECT_NE(at(600, 744), background);
  EXPECT_NE(at(600, 20), background);
  // Between the bars the map's ground shows through the overlay's empty panels.
  int ground = 0;
  for (int y = 100; y < 660; y += 4)
  {
    for (int x = 0; x < kWidth; x += 4)
    {
      const std::array<int, 3> c = at(x, y);
      ground += c[1] > c[0] + 30 && c[1] > c[2] + 30 ? 1 : 0;
    }
  }
  EXPECT_GT(ground, 5000);
}

} // namespace
} // namespace gameuitest
