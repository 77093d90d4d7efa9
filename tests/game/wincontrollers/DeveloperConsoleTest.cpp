// The developer commands and the command console as a developer meets them: the console opened over a
// running battle in a frame loop, command lines typed through the platform's scripted keys, and each
// developer command (the players' AI test mode among them) run from the console and from a command
// text as scripts run them, with its effect checked.
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/art/Frames.h"
#include "game/components/ComponentType.h"
#include "game/core/LogHistory.h"
#include "game/menuui/CommandInterface.h"
#include "game/scripting/commands/TestCommands.h"
#include "game/staticmodel/Campaign.h"
#include "platform/uikit/KeyInput.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using battletest::DIE;
using platform::uikit::KeyReport;

// The console's log memory: the logger feeds it, and the test reads what was logged.
core::LogHistory* consoleHistory = nullptr;
// Both pointers aim into the fixture of the running test: set in SetUp, null again in TearDown.
// They are globals because the log sink is a plain function and cannot carry a fixture with it.
std::vector<std::pair<int, std::string>>* loggedLines = nullptr;

// Each target is tested on its own, so a message that arrives while no fixture is set up is
// dropped. The level is kept as a number, which infoLinesWith and problems compare later.
void feedConsole(const char* message, LogLevel level)
{
  if (consoleHistory != nullptr)
  {
    consoleHistory->addLogLine(message, static_cast<int>(level));
  }
  if (loggedLines != nullptr)
  {
    loggedLines->emplace_back(static_cast<int>(level), message);
  }
}

// Builds a console over a fresh battle for each test and records what is logged from SetUp on. The
// console, its layer and the log sink hold on to objects of the rig and of this fixture, so
// TearDown takes them apart before the rig goes.
class DeveloperConsoleTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    // A skipped or failed rig has nothing to build on. TearDown still runs after this early
    // return, which is why it tests windows and consoleLayer for null.
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    history = std::make_unique<core::LogHistory>("console-test.log");
    consoleHistory = history.get();
    loggedLines = &lines;
    logger_setHistorySink(&feedConsole);
    // The logger feeds its history only while it keeps debug lines.
    logger_setLevel(LOG_LEVEL_DEBUG);

    // The scenario's own computer side, and the player's side that the AI test mode hands over.
    core::GameServices& game = newBattle().game();
    // Borrowed from gameWindows, so it is taken only after newBattle and dropped in TearDown.
    testCommands = &gameWindows->developerCommands;
    consoleLayer = engine::Layer::make();
    // The fixture holds a reference of its own, so the layer outlives being detached from
    // whichever scene carries it. TearDown gives it back.
    consoleLayer->addReference();
    consoleLayer->assignVisibility(false);
    consoleLayer->assignLocalDepth(1000);
    menuScene->attachChild(consoleLayer);
    // The console follows the running scene, over the menus and the battle alike.
    windows->attachSharedLayers(nullptr, consoleLayer, nullptr);
    // Built only now because it works on the battle's queries and commands. It gets the same
    // history that feedConsole fills, so whatever is logged can appear in its lines.
    console.emplace(*consoleLayer, game.queries, game.commands, *keyHandler, *config, keyNames,
                    history.get());
    windows->setCommandInterface(&*console);
  }

  // The developer commands are the game's own, built over sprite makers of the test's scales and a
  // map camera at twice the scale, with the load test switched on before they are.
  void prepareWindowParts(core::WindowParts& parts) override
  {
    // The first number is the content scale and the second the general scale: 1 and 0.5 here, 2
    // and 1 for the map below. The sysInfo check expects exactly these four values, so change both
    // together.
    frames.emplace(*engine::SpriteFrameCache::singleton(), 1.0f, 0.5f);
    inGameFrames.emplace(*engine::SpriteFrameCache::singleton(), 2.0f, 1.0f);
    parts.mapFrames = &*inGameFrames;
    parts.mapCamera.assignScale(2.0f);
    // Both settings start on so that StartingSwitchesTheLoadTestSettingsOff can see them turned
    // off.
    config->setBool("auto-load-test", true);
    config->setBool("auto-start-next-scenario", true);
    // The notes open the sysInfo report, in this order and one to a line.
    parts.startUpNotes = {"Start-up: first", "Start-up: second"};
  }

  // Undoes SetUp from the outside in: the windows forget the console and its layer, the console is
  // destroyed while layer and history still exist, the logger is put back, and the rig goes last.
  void TearDown() override
  {
    if (windows != nullptr)
    {
      windows->setCommandInterface(nullptr);
      windows->attachSharedLayers(nullptr, nullptr, nullptr);
    }
    console.reset();
    testCommands = nullptr;
    // The sink goes before the pointers it reads, and the level goes back to info, because the
    // logger outlives this fixture and would carry both into the next test.
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
    consoleHistory = nullptr;
    loggedLines = nullptr;
    if (consoleLayer != nullptr)
    {
      consoleLayer->detachFromParent();
      consoleLayer->dropReference();
    }
    GameWindowsRig::TearDown();
  }

  // Types the text through the platform's scripted keys, then return, a frame each.
  void type(const std::string& text, bool thenReturn = true)
  {
    // One key a frame, so every character is handled before the next arrives. Keep the text to
    // ASCII: where char is signed, a byte above 127 would widen to a wrong 16-bit code.
    for (char c : text)
    {
      platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, static_cast<std::uint16_t>(c)});
      frame();
    }
    if (thenReturn)
    {
      platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, 13});
      frame();
    }
  }
  // Opens the console only when it is closed, so a run of commands is typed into one open console.
  void runFromConsole(const std::string& line)
  {
    if (!console->isActive())
    {
      console->open();
    }
    type(line);
  }
  // Takes the path of scripts, past the console and its keys. The assertion ends only this helper;
  // the calling test goes on after a failure.
  void runFromScript(const std::string& text)
  {
    std::string error;
    ASSERT_TRUE(battle->game().commands.runText(text, &error)) << error;
  }

  // The logged messages at info level that contain the text.
  std::vector<std::string> infoLinesWith(const std::string& text) const
  {
    std::vector<std::string> found;
    for (const auto& [level, message] : lines)
    {
      if (level == static_cast<int>(LOG_LEVEL_INFO) && message.find(text) != std::string::npos)
      {
        found.push_back(message);
      }
    }
    return found;
  }
  // Relies on the levels rising with severity: everything from warning upwards is a problem.
  std::vector<std::string> problems() const
  {
    std::vector<std::string> found;
    for (const auto& [level, message] : lines)
    {
      if (level >= static_cast<int>(LOG_LEVEL_WARNING))
      {
        found.push_back(message);
      }
    }
    return found;
  }
  std::vector<std::string> shownLines() const
  {
    std::vector<std::string> shown;
    for (engine::Label* label : console->lineLabels())
    {
      if (label->readVisibility())
      {
        shown.push_back(label->readText());
      }
    }
    return shown;
  }

  // The console keeps a plain pointer to this history, so it is declared first and would be
  // destroyed after the console.
  std::unique_ptr<core::LogHistory> history;
  // Level and message of everything logged, in order. Tests that count messages clear it first or
  // search for a text of their own.
  std::vector<std::pair<int, std::string>> lines;
  engine::Layer* consoleLayer = nullptr;
  // The window parts receive a pointer to this, so it lives in the fixture and not in
  // prepareWindowParts.
  std::optional<art::Frames> inGameFrames;
  scripting::TestCommands* testCommands = nullptr;
  std::optional<menuui::CommandInterface> console;
};

TEST_F(DeveloperConsoleTest, StartingSwitchesTheLoadTestSettingsOff)
{
  // prepareWindowParts switched both settings on, so finding them off shows that building the
  // developer commands did it.
  EXPECT_FALSE(config->getBool("auto-load-test"));
  EXPECT_FALSE(config->getBool("auto-start-next-scenario"));
  config->setBool("auto-load-test", true);
  testCommands->finishAutoLoadTest();
  EXPECT_FALSE(config->getBool("auto-load-test"));
  EXPECT_EQ(infoLinesWith("Auto-load test finished").size(), 1u);
}

TEST_F(DeveloperConsoleTest, EachDeveloperCommandWorksFromTheConsoleAndFromAScript)
{
  ASSERT_TRUE(battle->start(battletest::RIDGE, DIE));
  core::PlayerManager& players = battle->game().players;
  engine::Director* director = engine::Director::singleton();
  // Compared with the state found here, so the test holds whether the statistics start shown or
  // hidden.
  const bool statsBefore = director->isDisplayingStats();

  struct Source
  {
    const char* name;
    std::function<void(const std::string&)> run;
  };
  const Source sources[] = {{"console", [this](const std::string& line) { runFromConsole(line); }},
                            {"script", [this](const std::string& line) { runFromScript(line); }}};
  for (const Source& source : sources)
  {
    SCOPED_TRACE(source.name);
    // Without this the script round would also find the console round's reports, and the counts of
    // one would fail.
    lines.clear();
    source.run("fps();");
    EXPECT_NE(director->isDisplayingStats(), statsBefore);
    source.run("fps();");
    EXPECT_EQ(director->isDisplayingStats(), statsBefore);

    source.run(std::string("log(\"developer note from the ") + source.name + "\");");
    // The typed line contains the same text, so a count of one also shows that the console's echo
    // is not logged at info level.
    EXPECT_EQ(infoLinesWith(std::string("developer note from the ") + source.name).size(), 1u);

    const std::size_t before = lines.size();
    source.run("test();");
    EXPECT_EQ(lines.size(), before) << "test does nothing";

    source.run("sysInfo();");
    const std::vector<std::string> reports = infoLinesWith("System Information:");
    ASSERT_EQ(reports.size(), 1u);
    for (const char* expected :
         {"System Information:\nStart-up: first\nStart-up: second\nDirector: Win size points: 1024x768",
          "\nDirector: Design resolution size: 1024x768\n", "\nUI general scale: 0.5\nUI content scale: 1\n",
          "\nIn-Game general scale: 1\nIn-Game content scale: 2\n", "\nWorld Camera: Scale: 2\n"})
    {
      EXPECT_NE(reports[0].find(expected), std::string::npos) << expected << "\n" << reports[0];
    }

    source.run("textureMemory();");
    const std::vector<std::string> textures = infoLinesWith("TextureCache dumpDebugInfo:");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].front(), '\n');

    // The players' AI test mode: each switch gives every side the computer does not play a
    // computer player at once, or takes it away again.
    const bool wasOn = players.aiTestMode();
    for (int flip = 1; flip <= 2; ++flip)
    {
      source.run("toggleAITest();");
      // The first switch reverses the mode and the second restores it, so the script round starts
      // where the console round did. From off, the two rounds of this loop expect on, then off.
      const bool on = flip == 1 ? !wasOn : wasOn;
      EXPECT_EQ(players.aiTestMode(), on);
      int testPlayers = 0;
      for (const auto& [side, component] : battle->game().store.componentMap(components::Side))
      {
        (void)component;
        EXPECT_EQ(players.hasTestAIPlayer(side), on && !players.isAISide(side)) << "side " << side;
        testPlayers += players.hasTestAIPlayer(side) ? 1 : 0;
      }
      // In this battle exactly one side is not played by the computer, so the mode adds one test
      // player and no more.
      EXPECT_EQ(testPlayers, on ? 1 : 0);
    }
    EXPECT_EQ(problems(), std::vector<std::string>{});
  }
  // The console shows what was typed and what the command logged.
  runFromConsole("log(\"the console shows this\");");
  frame();
  const std::vector<std::string> shown = shownLines();
  const auto showing = [&shown](const std::string& text)
  {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(showing("> log(\"the console shows this\");"));
  EXPECT_TRUE(showing("the console shows this"));
  picture("developer-console");
}

TEST_F(DeveloperConsoleTest, ThePlayersCommandsAreRefusedWhileTheGameShutsThemOut)
{
  battle->game().commands.setAcceptUserCommands(false);
  const bool statsBefore = engine::Director::singleton()->isDisplayingStats();
  runFromConsole("fps();");
  EXPECT_EQ(engine::Director::singleton()->isDisplayingStats(), statsBefore);
  // Comparing the whole list proves that the refusal is logged once and that nothing else went
  // wrong.
  EXPECT_EQ(problems(),
            std::vector<std::string>{"CommandManager: User commands are not accepted right now."});
  battle->game().commands.setAcceptUserCommands(true);
}

TEST_F(DeveloperConsoleTest, TabCompletesACommandNameOrListsTheCandidates)
{
  // The shorter name is the whole common beginning of both. The first tab can therefore extend
  // spawnW to spawnWidget but no further, and the second has only the two candidates to list.
  battle->game().commands.registerCommand(
      "spawnWidget", [] {}, "", this);
  battle->game().commands.registerCommand(
      "spawnWidgetInArea", [] {}, "", this);
  console->open();
  type("spawnW", false);
  platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, 9});
  frame();
  EXPECT_EQ(console->inputLine(), "spawnWidget");
  // The counter shows that the second tab wrote to the console's history even though the input
  // line stayed the same.
  const int changes = history->changeCounter();
  platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, 9});
  frame();
  EXPECT_EQ(console->inputLine(), "spawnWidget");
  EXPECT_NE(history->changeCounter(), changes);
  const std::string listed = history->infoText();
  EXPECT_NE(listed.find("spawnWidget"), std::string::npos);
  EXPECT_NE(listed.find("spawnWidgetInArea"), std::string::npos);
  EXPECT_TRUE(lines.empty() || infoLinesWith("spawnWidgetInArea").empty())
      << "candidates are not written to the log";

  // A prefix only the hidden console commands share completes nothing.
  for (int i = 0; i < 11; ++i)
  {
    // Character 8 is backspace; eleven of them clear the eleven letters of spawnWidget.
    platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, 8});
    frame();
  }
  EXPECT_EQ(console->inputLine(), "");
  type("showComm", false);
  platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, 9});
  frame();
  EXPECT_EQ(console->inputLine(), "showComm");
  // The commands were registered with this fixture as owner, so they are removed before it is
  // destroyed.
  battle->game().commands.removeOwner(this);
}

TEST_F(DeveloperConsoleTest, ConsoleCommandsOpenNothingAndCloseAndToggleVerbose)
{
  runFromScript("showCommandInterface();");
  EXPECT_FALSE(console->isActive());
  runFromScript("hideCommandInterface();");
  EXPECT_FALSE(console->isActive());
  runFromScript("verbose();");
  EXPECT_TRUE(console->isVerbose());

  console->open();
  EXPECT_TRUE(consoleLayer->readVisibility());
  // Leaves a half-typed line behind, so the empty input line checked below shows that closing
  // discards it.
  type("hideComm", false);
  runFromScript("hideCommandInterface();");
  EXPECT_FALSE(console->isActive());
  EXPECT_FALSE(consoleLayer->readVisibility());
  EXPECT_EQ(console->inputLine(), "");
  // Typed characters no longer reach it.
  type("x", false);
  EXPECT_EQ(console->inputLine(), "");
  runFromScript("verbose();");
  EXPECT_FALSE(console->isVerbose());
}

TEST_F(DeveloperConsoleTest, LongLinesAreCutLevelsColouredAndScrollsBelowPassOn)
{
  console->open();
  logger_log(LOG_LEVEL_INFO, "%s", std::string(300, 'w').c_str());
  logger_log(LOG_LEVEL_WARNING, "a warning line");
  logger_log(LOG_LEVEL_ERROR, "an error line");
  frame();
  const std::vector<engine::Label*>& labels = console->lineLabels();
  ASSERT_GE(labels.size(), 3u);
  bool cut = false;
  for (engine::Label* label : labels)
  {
    const std::string& text = label->readText();
    if (text.find("wwww") != std::string::npos)
    {
      // The limit counts bytes and covers the whole label, so anything the console puts before the
      // message comes out of the same allowance.
      EXPECT_EQ(text.size(), menuui::CommandInterface::MAX_LINE_BYTES);
      cut = true;
    }
    if (text.find("a warning line") != std::string::npos)
    {
      EXPECT_EQ(label->readTextColour(), engine::ByteRGBA(255, 195, 63, 255));
    }
    if (text.find("an error line") != std::string::npos)
    {
      EXPECT_EQ(label->readTextColour(), engine::ByteRGBA(255, 127, 127, 255));
    }
  }
  EXPECT_TRUE(cut);
  // Below the console the scroll is not taken; over it, it is.
  EXPECT_FALSE(console->scroll(engine::Vector2F(500.0f, 100.0f), engine::Vector2F(0.0f, 10.0f)));
  // Heights count from the bottom of the 768-point screen: 700 lies on the console at the top, 100
  // on the view beneath it.
  EXPECT_TRUE(console->scroll(engine::Vector2F(500.0f, 700.0f), engine::Vector2F(0.0f, 10.0f)));
  picture("developer-console-levels");
}

TEST_F(DeveloperConsoleTest, TheLargestTexturesComeFirstAndTheTotalAfterThem)
{
  const std::string bundle = "/b/";
  const std::string description = "\"/b/art/small.png\" rc=1 id=0x1 32 x 32 @ 32 bpp => 512 KB\n"
                                  "\"/other/big.png\" rc=1 id=0x2 64 x 64 @ 32 bpp => 2048 KB\n"
                                  "TextureCache dumpDebugInfo: 2 textures, for 2560 KB (2.50 MB)\n";
  // The 2048 KB texture moves ahead of the 512 KB one. A path inside the bundle shrinks to its
  // file name, so /b/art/small.png becomes small.png, while /other/big.png lies outside and stays
  // whole. The total stays last, with an empty line before and after the report.
  EXPECT_EQ(scripting::TestCommands::sortedTextureReport(description, bundle),
            "\n\"/other/big.png\" rc=1 id=0x2 64 x 64 @ 32 bpp => 2048 KB\n"
            "\"small.png\" rc=1 id=0x1 32 x 32 @ 32 bpp => 512 KB\n"
            "TextureCache dumpDebugInfo: 2 textures, for 2560 KB (2.50 MB)\n"
            "\n");
}

TEST_F(DeveloperConsoleTest, ACampaignIsVisitedOnce)
{
  rapidjson::Document json;
  json.Parse(R"({"dir":"campaign-danube/","window":"campaign-menu-danube","scenarios":[]})");
  const staticmodel::Campaign campaign(json, *sides);
  // The answer tells whether this was the first visit: true once, then false for the same
  // campaign.
  EXPECT_TRUE(testCommands->markCampaignVisited(campaign));
  EXPECT_FALSE(testCommands->markCampaignVisited(campaign));
}

} // namespace
