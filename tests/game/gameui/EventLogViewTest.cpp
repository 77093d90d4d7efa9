// The battle screen's event log as a player meets it: the ridge skirmish started through the game flow,
// its log panel laid out in the overlay, told the turns, rolls, combat reports and script messages,
// scrolled with the wheel through the platform layer, and drawn.
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/game/orders/OrdersRig.h"

#include "engine/scene/Camera.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/gamerules/EventReport.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InputHandler.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/mapview/HexHighlight.h"
#include "game/orders/BasicOrders.h"
#include "game/staticmodel/SideSpecList.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

using EventLog = BattleScreenRig;

const components::TurnCounterComponent& counterOf(core::GameServices& g)
{
  return static_cast<const components::TurnCounterComponent&>(
      *g.store.componentMap(components::TurnCounter).begin()->second);
}

// The last count lines of the log.
std::vector<std::string> lastLines(const gameui::EventLogView& log, std::size_t count)
{
  const std::vector<std::string>& lines = log.lines();
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// The texts of the visible pooled line controls, in no particular order.
std::vector<std::string> drawnTexts(const gameui::EventLogView& log)
{
  std::vector<std::string> texts;
  for (const auto* pool : {&log.lineControls(), &log.boldControls()})
  {
    for (engine::ui::Text* control : *pool)
    {
      if (control->readVisibility())
      {
        texts.push_back(control->currentText());
      }
    }
  }
  return texts;
}

bool drawn(const gameui::EventLogView& log, const std::string& text)
{
  const std::vector<std::string> texts = drawnTexts(log);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class EventLogTest : public EventLog
{
protected:
  void TearDown() override
  {
    input.reset();
    if (mapCamera != nullptr)
    {
      mapCamera->detachFromParent();
      mapCamera->dropReference();
    }
    EventLog::TearDown();
  }

  // The battle's input handler over the screen, as the program has it: wheel turns reach the overlay
  // through it.
  void attachInput()
  {
    core::GameServices& g = game();
    mapCamera = engine::Camera::makeOrthographic(kWidth, kHeight, -1024.0f, 1024.0f);
    mapCamera->addReference();
    mapCamera->assignCameraFlag(gameui::InputHandler::MAP_CAMERA_MASK);
    gameScene->attachChild(mapCamera);
    input.emplace(*hudLayer, screen, g.windows, g.speed, g.session, *mapCamera, *mapRoot, g.achievements,
                  config, g.mod, false);
  }

  gameui::EventLogView& eventLog() { return game().eventLog; }

  std::string phasingName()
  {
    core::GameServices& g = game();
    const auto* side = static_cast<const components::SideComponent*>(
        g.store.getComponent(counterOf(g).phasingSide, components::Side));
    return side != nullptr && side->sideSpec != nullptr ? side->sideSpec->displayName() : "";
  }

  // The objectives greet the player at the start; closed, the battle shows.
  void closeObjectives()
  {
    clickControl("objectives", "continueButton");
    frames_(2);
  }

  void endTurn()
  {
    core::GameServices& g = game();
    const uint32_t turn = g.store.componentMap(components::TurnCounter).begin()->first;
    auto* tree = static_cast<components::BehaviourTreeComponent*>(
        g.store.getComponent(turn, components::BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turn);
    frames_(60);
  }

  // A wheel turn with the pointer at a scene point (y up), delivered through the platform layer.
  void wheelAt(float x, float y, float notches)
  {
    platform::uikit::pushScriptedWheel({x, kHeight - y, 0.0f, notches});
    frames_(1);
  }

  engine::Camera* mapCamera = nullptr;
  std::optional<gameui::InputHandler> input;
};

TEST_F(EventLogTest, TheLogTakesItsPanelsAndTellsTheTurnAtTheStart)
{
  startRidge();
  gameui::EventLogView& view = eventLog();
  engine::Node* root = overlayRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(view.scrollView(), nullptr);
  EXPECT_EQ(view.scrollView(), menuui::findNamedScrollView(root, "scrollEventLog"));
  // Nothing waits once the window is open; the game's start was told as its first turn header.
  EXPECT_TRUE(view.pendingLines().empty());
  const std::string header = "Turn " + std::to_string(counterOf(game()).gameTurn) + ", " + phasingName();
  ASSERT_FALSE(phasingName().empty());
  EXPECT_NE(std::find(view.lines().begin(), view.lines().end(), header), view.lines().end());
  EXPECT_TRUE(drawn(view, header));
  // The full panel shows, the collapsed one not; the setting swaps them.
  auto* panel = menuui::findNamedImageView(root, "panelEventLog");
  auto* hidden = menuui::findNamedImageView(root, "panelEventLogHidden");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(panel->readVisibility());
  EXPECT_FALSE(hidden->readVisibility());
  ASSERT_TRUE(game().commands.runText("toggleSetting(\"show-event-log\");"));
  EXPECT_FALSE(panel->readVisibility());
  EXPECT_TRUE(hidden->readVisibility());
  game().config.setBool("show-event-log", true);
  EXPECT_TRUE(panel->readVisibility());
  // The panel's top edge stands on the lower edge of the scenario panel above it.
  auto* general = dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(root, "panelGeneral"));
  ASSERT_NE(general, nullptr);
  const engine::Box2F box = panel->readBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.y + box.size.height, general->bottomEdge());

  // Laid out again (as when a game resumes), the log keeps its lines and draws each once.
  view.addMessage("Hold the ridge");
  const std::vector<std::string> before = view.lines();
  screen.layOutOverlay();
  EXPECT_EQ(view.lines(), before);
  EXPECT_TRUE(view.isBold(before.size() - 1));
  std::vector<std::string> texts = drawnTexts(view);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
  EXPECT_TRUE(drawn(view, "Hold the ridge"));

  // The game's end detaches the log: its lines go, and lines told meanwhile wait for the next window.
  game().closeGame();
  EXPECT_EQ(view.scrollView(), nullptr);
  EXPECT_TRUE(view.lines().empty());
  view.addLine("After the battle", false);
  EXPECT_EQ(view.pendingLines(), (std::vector<std::string>{"After the battle"}));
}

TEST_F(EventLogTest, RollsAreToldInTheSidesWords)
{
  startRidge();
  core::GameServices& g = game();
  gameui::EventLogView& view = eventLog();
  const auto& counter = counterOf(g);
  const int32_t turn = counter.gameTurn;
  // The bundled sides' collective names.
  const std::string collective = phasingName() == "France" ? "French" : "British";
  view.logActionPoints(2, 3);
  EXPECT_EQ(
      lastLines(view, 3),
      (std::vector<std::string>{
          "* * * * * * * * * *",
          "The " + collective + " roll 3 AP for a total 5AP for turn " + std::to_string(turn) + ".", " "}));

  // A named unit of a side, then an id that names nothing.
  uint32_t unit = 0;
  std::string name;
  std::string side;
  for (const auto& [id, component] : g.store.componentMap(components::Selectable))
  {
    const auto* allegiance =
        static_cast<const components::AllegianceComponent*>(g.store.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->sideSpec != nullptr)
    {
      unit = id;
      name = static_cast<const components::SelectableComponent&>(*component).name;
      side = allegiance->sideSpec->displayName();
      break;
    }
  }
  ASSERT_FALSE(name.empty());
  struct Case
  {
    uint32_t unit;
    int32_t roll;
    std::string text;
  };
  const std::string id = std::to_string(unit);
  for (const Case& c :
       {Case{unit, 3,
             side + " " + name + " (Unit " + id + ") rolls 3 for Post March Fatigue.  Unit not depleted."},
        Case{unit, 4,
             side + " " + name + " (Unit " + id + ") rolls 4 for Post March Fatigue.  Unit depleted."},
        Case{999999, 3, "Unit 999999 rolls 3 for Post March Fatigue.  Unit will not be depleted."},
        Case{999999, 6, "Unit 999999 rolls 6 for Post March Fatigue.  Unit will be depleted."}})
  {
    view.logPostMarchFatigue(c.unit, c.roll);
    EXPECT_EQ(lastLines(view, 2), (std::vector<std::string>{c.text, " "}));
    EXPECT_TRUE(drawn(view, c.text)) << c.text;
  }
}

// Every shape a combat report takes: lines without dice, one plain roll, a modified roll set of
// several dice, and a roll set with no rolls (nothing to show).
TEST_F(EventLogTest, ReportsPutTheirDiceUnderTheirLines)
{
  startRidge();
  closeObjectives();
  core::GameServices& g = game();
  gameui::EventLogView& view = eventLog();
  gamerules::EventReport report;
  report.addLine("Fusiliers fire at the Highlanders");
  gamerules::EventReport::RollSet volley(6);
  volley.modifier = -2;
  volley.addRoll(4, "hit");
  volley.addRoll(1, "miss");
  report.setLastLineRolls(volley);
  report.addLine("Skill test");
  report.setLastLineModifiedRoll(6, 3, 5, "pass");
  report.addLine("Damage");
  report.setLastLineRoll(6, 6, "destroy");
  report.addLine("No dice here");
  report.setLastLineRolls(gamerules::EventReport::RollSet(6));
  const std::size_t first = view.lines().size();
  g.events.publishReport(report);

  EXPECT_EQ(lastLines(view, 7), (std::vector<std::string>{"Fusiliers fire at the Highlanders", "",
                                                          "Skill test", "", "Damage", "", "No dice here"}));
  EXPECT_TRUE(view.isBold(first));
  for (std::size_t k = first + 1; k < first + 7; ++k)
  {
    EXPECT_FALSE(view.isBold(k)) << k;
  }
  struct Row
  {
    std::size_t line;
    std::vector<std::string> row;
  };
  for (const Row& r :
       {Row{first + 1, {"help/d6r4.png", "-2 hit", "help/d6r1.png", "-2 miss"}},
        Row{first + 3, {"help/d6r5.png", "+3 pass"}}, Row{first + 5, {"help/d6r6.png", "destroy"}}})
  {
    const std::vector<std::string>* row = view.diceRow(r.line);
    ASSERT_NE(row, nullptr) << r.line;
    EXPECT_EQ(*row, r.row);
  }
  EXPECT_EQ(view.diceRow(first + 6), nullptr);
  EXPECT_EQ(view.diceRow(first + 7), nullptr);

  // The newest lines are in view: their dice are drawn as pictures of the window sheet, each followed
  // by its outcome.
  std::vector<std::string> pictures;
  for (engine::ui::ImageView* die : view.diceImages())
  {
    if (die->readVisibility())
    {
      pictures.push_back(die->imageName());
      EXPECT_NE(engine::SpriteFrameCache::singleton()->lookupFrameNamed(die->imageName()), nullptr)
          << die->imageName();
    }
  }
  std::sort(pictures.begin(), pictures.end());
  EXPECT_EQ(pictures,
            (std::vector<std::string>{"help/d6r1.png", "help/d6r4.png", "help/d6r5.png", "help/d6r6.png"}));
  std::vector<std::string> outcomes;
  for (engine::ui::Text* outcome : view.outcomeTexts())
  {
    if (outcome->readVisibility())
    {
      outcomes.push_back(outcome->currentText());
    }
  }
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"+3 pass", "-2 hit", "-2 miss", "destroy"}));
  // A row reads from left to right: picture, outcome, picture, outcome.
  float lastX = -1.0f;
  for (const char* name : {"help/d6r4.png", "-2 hit", "help/d6r1.png", "-2 miss"})
  {
    float x = -1.0f;
    for (engine::ui::ImageView* die : view.diceImages())
    {
      x = die->readVisibility() && die->imageName() == name ? die->readPositionX() : x;
    }
    for (engine::ui::Text* outcome : view.outcomeTexts())
    {
      x = outcome->readVisibility() && outcome->currentText() == name ? outcome->readPositionX() : x;
    }
    EXPECT_GT(x, lastX) << name;
    lastX = x;
  }
  frames_(1);
  picture("event-log-report");
}

// The hexes marked as those of units that can still act.
std::size_t readyMarks(gameui::InGameUI& screen)
{
  if (screen.hexHighlight() == nullptr)
    return 0;
  return screen.hexHighlight()->marks().shown(gameui::MaskSprites::Plain).size() +
         screen.hexHighlight()->marks().shown(gameui::MaskSprites::HeightClipped).size();
}

// A saved game loads with the log the battle showed when it was saved, its bold lines and dice rows
// as they were and the newest in view, and with the units that could still act marked as before; a
// save whose log lines are not of the log's own form loads without them, saying so.
TEST_F(EventLogTest, ALoadedGameShowsTheLogAndTheUnitsThatCanActOfTheSavedOne)
{
  startRidge();
  closeObjectives();
  core::GameServices& g = game();
  gameui::EventLogView& view = eventLog();
  gamerules::EventReport report;
  report.addLine("Fusiliers fire at the Highlanders");
  gamerules::EventReport::RollSet volley(6);
  volley.addRoll(4, "hit");
  volley.addRoll(1, "miss");
  report.setLastLineRolls(volley);
  g.events.publishReport(report);
  ASSERT_TRUE(g.commands.runText("notify(\"Hold the ridge\");"));
  frames_(2);
  const std::vector<std::string> told = view.lines();
  const std::vector<std::string> saved = view.savedLines();
  ASSERT_GE(told.size(), 4u);
  const std::size_t marks = readyMarks(screen);
  ASSERT_GT(marks, 0u);
  ASSERT_TRUE(g.session.writeSave("log-kept.json"));

  g.closeGame();
  frames_(2);
  ASSERT_TRUE(g.loadSavedGame("log-kept.json"));
  frames_(2);
  EXPECT_EQ(view.lines(), told);
  EXPECT_EQ(view.savedLines(), saved);
  const std::size_t dice = told.size() - 2;
  ASSERT_NE(view.diceRow(dice), nullptr);
  EXPECT_EQ(*view.diceRow(dice), (std::vector<std::string>{"help/d6r4.png", "hit", "help/d6r1.png", "miss"}));
  EXPECT_TRUE(view.isBold(dice - 1));
  EXPECT_FALSE(view.isBold(dice));
  EXPECT_TRUE(drawn(view, "Fusiliers fire at the Highlanders"));
  EXPECT_EQ(readyMarks(screen), marks);
  picture("event-log-loaded");

  // Lines of another form in the save: left out (or made safe), with one warning; the others load.
  std::string text = testsupport::readFile(core::savedGamePath("log-kept.json"));
  const std::size_t at = text.find("\"eventLog\":[");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 12, "\"Xnot a line\",\"Dhelp/../../secret.png\\tboom\",\"T\xff\xfe ok\",7,[\"T\"],");
  testsupport::writeFile(core::savedGamePath("log-bent.json"), text);
  g.closeGame();
  frames_(2);
  log.clear();
  ASSERT_TRUE(g.loadSavedGame("log-bent.json"));
  frames_(2);
  EXPECT_TRUE(log.warned("EventLogView: 3 saved line(s) not in the log's own form")) << log.warnings().size();
  ASSERT_GE(view.lines().size(), told.size() + 1);
  EXPECT_EQ(std::vector<std::string>(view.lines().end() - static_cast<std::ptrdiff_t>(told.size()),
                                     view.lines().end()),
            told);
}

TEST_F(EventLogTest, ScriptMessagesAreBoldLinesAndBadTextIsMadeSafe)
{
  startRidge();
  core::GameServices& g = game();
  gameui::EventLogView& view = eventLog();
  ASSERT_TRUE(g.commands.runText("notify(\"Hold the ridge\");"));
  EXPECT_EQ(view.lines().back(), "Hold the ridge");
  EXPECT_TRUE(view.isBold(view.lines().size() - 1));

  const std::size_t before = view.lines().size();
  view.addMessage("clearLog");
  EXPECT_EQ(view.lines().size(), before);
  view.addMessage("First\n\nThird");
  EXPECT_EQ(lastLines(view, 3), (std::vector<std::string>{"First", "", "Third"}));
  for (std::size_t k = before; k < before + 3; ++k)
  {
    EXPECT_TRUE(view.isBold(k));
  }

  struct Case
  {
    std::string name;
    std::string message;
    std::string shown;
    std::string warning;
  };
  const std::string plain(3000, 'x');
  // One byte, then two-byte characters: the cut at 1000 bytes would split one.
  std::string wide = "a";
  for (int i = 0; i < 2000; ++i)
  {
    wide += "\xC3\xA9"; // é, two bytes
  }
  for (const Case& c : {
           Case{"invalid bytes",
                "A\xFF\xFE"
                "B\xC3",
                "A\xEF\xBF\xBD\xEF\xBF\xBD"
                "B\xEF\xBF\xBD",
                "message is not valid UTF-8"},
           Case{"long line", plain, std::string(1000, 'x'), "message line of 3000 bytes cut to 1000"},
           Case{"long line of two-byte characters", wide, wide.substr(0, 999), "of 4001 bytes cut to 1000"},
       })
  {
    SCOPED_TRACE(c.name);
    view.addMessage(c.message);
    EXPECT_EQ(view.lines().back(), c.shown);
    ASSERT_FALSE(log.at(LOG_LEVEL_WARNING).empty());
    EXPECT_NE(log.at(LOG_LEVEL_WARNING).back().find(c.warning), std::string::npos);
    EXPECT_TRUE(drawn(view, c.shown));
  }
  frames_(1);
}

TEST_F(EventLogTest, ItScrollsAndDrawsOnlyTheLinesInView)
{
  startRidge();
  attachInput();
  // Closed, the objectives leave the overlay the top window, which the wheel reaches.
  closeObjectives();
  gameui::EventLogView& view = eventLog();
  engine::ui::ScrollView* scroll = view.scrollView();
  ASSERT_NE(scroll, nullptr);
  const float viewH = scroll->readContentExtent().height;
  for (int i = 0; i < 120; ++i)
  {
    view.addLine("Line " + std::to_string(i), i % 10 == 0);
  }
  // The content grew to hold every line and stands at its bottom: the newest line is drawn.
  const float contentH = scroll->contentAreaSize().height;
  EXPECT_GT(contentH, 4.0f * viewH);
  EXPECT_FLOAT_EQ(scroll->contentAreaPosition().y, 0.0f);
  EXPECT_TRUE(drawn(view, "Line 119"));
  EXPECT_FALSE(drawn(view, "Line 0"));
  // Controls exist only for what is in view: a few more than fit, never one per line.
  const std::size_t pooled = view.lineControls().size() + view.boldControls().size();
  EXPECT_LT(pooled, 40u);

  // Drags beside the log, or without vertical movement, are not the log's.
  const engine::Box2F box = scroll->readBoundingBox();
  const engine::Vector2F inside = scroll->readParent()->mapLocalToWorld(
      engine::Vector2F(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
  EXPECT_FALSE(view.scroll(engine::Vector2F(0.0f, 0.0f), inside));
  EXPECT_FALSE(view.scroll(engine::Vector2F(0.0f, -20.0f), engine::Vector2F(900.0f, 100.0f)));

  // The wheel over the log scrolls it back to the oldest lines, which are then drawn.
  const float top = viewH - contentH;
  for (int i = 0; i < 400 && scroll->contentAreaPosition().y > top; ++i)
  {
    wheelAt(inside.x, inside.y, 5.0f);
  }
  EXPECT_TRUE(drawn(view, "Line 0"));
  EXPECT_FALSE(drawn(view, "Line 119"));
  EXPECT_FLOAT_EQ(scroll->contentAreaPosition().y, top);
  EXPECT_LT(view.lineControls().size() + view.boldControls().size(), 40u);
  frames_(1);
  picture("event-log-scrolled-to-top");
  // And down again.
  for (int i = 0; i < 400 && scroll->contentAreaPosition().y < 0.0f; ++i)
  {
    wheelAt(inside.x, inside.y, -5.0f);
  }
  EXPECT_TRUE(drawn(view, "Line 119"));
}

TEST_F(EventLogTest, AFewTurnsOfTheBattle)
{
  startRidge();
  core::GameServices& g = game();
  gameui::EventLogView& view = eventLog();
  closeObjectives();
  // The French play first; the computer plays the British turns.
  ASSERT_EQ(phasingName(), "France");
  for (int round = 0; round < 2; ++round)
  {
    const int32_t turn = counterOf(g).gameTurn;
    endTurn();
    // The British turn is the computer's: the next French turn comes when it is done.
    runUntilComputerTurnIsOver([&] { return counterOf(g).gameTurn > turn && phasingName() == "France"; },
                               [&] { frames_(10); });
  }
  std::vector<std::string> told;
  for (const std::string& line : view.lines())
  {
    if (line.starts_with("Turn "))
    {
      told.push_back(line);
    }
  }
  std::vector<std::string> headers;
  for (int32_t turn = 1; turn <= counterOf(g).gameTurn; ++turn)
  {
    headers.push_back("Turn " + std::to_string(turn) + ", France");
    if (turn < counterOf(g).gameTurn || phasingName() == "Britain")
    {
      headers.push_back("Turn " + std::to_string(turn) + ", Britain");
    }
  }
  EXPECT_EQ(told, headers);
  EXPECT_GE(counterOf(g).gameTurn, 3);
  frames_(1);
  picture("event-log-after-turns");
}

// Before the battle window opens the log keeps its lines, all normal weight once shown, and the dice of
// its reports under the lines they will stand on; a report told after the log is gone reaches nothing.
TEST(EventLogWithoutWindow, LinesWaitAndReportsOutliveNoLog)
{
  orderstest::OrdersRig rig;
  gamerules::EventReport report;
  report.addLine("Volley");
  report.setLastLineRoll(6, 2, "miss");
  {
    gameui::SpaceRangedAnalysis ranged(rig.rules.store, rig.entityInfo, rig.combatInfo, rig.rules.positions,
                                       *rig.rules.mod);
    gameui::SpaceCloseAnalysis close(rig.rules.store, rig.entityInfo);
    gameui::EventLogView view(rig.config, ranged, close, rig.rules.store, *rig.rules.mod, rig.combatInfo,
                              rig.rules.positions, rig.entityInfo, rig.replay, rig.events);
    view.addMessage("Hold\n\nthe ridge");
    rig.events.publishReport(report);
    view.logPostMarchFatigue(999999, 4);
    EXPECT_EQ(view.pendingLines(),
              (std::vector<std::string>{"Hold", "", "the ridge", "Volley", "",
                                        "Unit 999999 rolls 4 for Post March Fatigue.  Unit will be depleted.", " "}));
    EXPECT_TRUE(view.lines().empty());
    ASSERT_NE(view.diceRow(4), nullptr);
    EXPECT_EQ(*view.diceRow(4), (std::vector<std::string>{"help/d6r2.png", "miss"}));
    EXPECT_FALSE(view.scroll(engine::Vector2F(0.0f, -10.0f), engine::Vector2F(0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(view.panelBottom(), 0.0f);
  }
  rig.events.publishReport(report);
}

} // namespace
} // namespace gameuitest
