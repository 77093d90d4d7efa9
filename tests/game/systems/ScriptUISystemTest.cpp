/*
 * Script commands that set the text or visibility of window controls run here through a command
 * manager, and the tests watch both places they lead to: the calls that reach the windows and the
 * values kept in a ScriptComponent. The way back is covered too: values already in the component
 * go to the windows at the first step after a scenario is loaded. The last test leaves the fixture
 * aside and asks a plain window manager what it reports when no window is open.
 */
#include "game/systems/ScriptUISystem.h"

#include "game/components/ScriptComponent.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/World.h"
#include "game/systems/SystemManager.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/LogLines.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records what reaches the windows.
class RecordingWindows : public menuui::WindowManager
{
public:
  // The overrides do not call the base class, so a call is recorded whether or not such a window
  // exists.
  void setControlText(const std::string& window, const std::string& control, const std::string& text) override
  {
    calls.push_back("text " + window + "." + control + "=" + text);
  }
  void setControlVisibility(const std::string& window, const std::string& control, bool visible) override
  {
    calls.push_back(std::string(visible ? "show " : "hide ") + window + "." + control);
  }
  std::vector<std::string> calls;
};

class ScriptUISystemTest : public ::testing::Test
{
protected:
  // The store owns the component and the pointer returned is only borrowed. Taking begin() finds
  // the right one because a test adds a single ScriptUI component.
  components::ScriptComponent* addScriptUI()
  {
    const uint32_t world = store.createEntity();
    store.addComponent(std::make_unique<components::ScriptComponent>(), world);
    return static_cast<components::ScriptComponent*>(
        store.componentMap(components::ScriptUI).begin()->second.get());
  }

  // A failed ASSERT leaves only this helper, so the calling test carries on after it.
  void run(const std::string& text) { ASSERT_TRUE(commands.runText(text)) << text; }

  // Declaration order matters: the system is built from store, windows and commands, so it comes
  // after them and is destroyed before them.
  testsupport::LogLines log;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  RecordingWindows windows;
  systems::ScriptUISystem system{store, windows, commands};
  staticmodel::testing::ModBundle bundle;
  std::unique_ptr<staticmodel::Mod> mod = bundle.buildMinimalWith("{}");
  std::unique_ptr<staticmodel::World> map = staticmodel::testing::makeWorld(*mod, 3, 2);
};

} // namespace

TEST_F(ScriptUISystemTest, WithoutAScriptUITextsChangeNothingAndVisibilityStillReachesTheWindow)
{
  run("setControlText(\"w\", \"c\", \"Hello\"); showControl(\"w\", \"c\"); hideControl(\"w\", \"d\")");
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show w.c", "hide w.d"}));
}

TEST_F(ScriptUISystemTest, CommandsRecordWhatTheySet)
{
  components::ScriptComponent* ui = addScriptUI();
  run("setControlText(\"w\", \"c\", \"Hello\"); setControlText(\"w\", \"c\", \"Again\"); "
      "showControl(\"w\", \"c\"); hideControl(\"w\", \"c\")");
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"text w.c=Hello", "text w.c=Again", "show w.c", "hide w.c"}));
  // One value is kept per control and property: "Again" replaced "Hello", and the hide replaced
  // what the show had stored.
  EXPECT_EQ(ui->controls.at("w").at("c").at(components::ScriptComponent::Text), "Again");
  EXPECT_EQ(ui->controls.at("w").at("c").at(components::ScriptComponent::Visible), "0");

  // What a saved state holds under "scr".
  rapidjson::StringBuffer buffer;
  components::JsonWriter writer(buffer);
  components::ScriptComponentFactory factory;
  ui->controls.at("w").at("c").erase(components::ScriptComponent::Visible);
  factory.write(*ui, writer);
  EXPECT_STREQ(buffer.GetString(), R"({"ui":{"w":{"c":{"text":"Again"}}},"var":{}})");
}

TEST_F(ScriptUISystemTest, RecordedStateIsAppliedAtTheFirstStepAfterALoad)
{
  components::ScriptComponent* ui = addScriptUI();
  ui->controls["brief"]["title"][components::ScriptComponent::Text] = "Day 1";
  // The value is read with stoi, which skips leading blanks and takes a plus sign, so " +1" is 1
  // and shows the control. "2" parses as well but hides it.
  ui->controls["brief"]["shown"][components::ScriptComponent::Visible] = " +1";
  ui->controls["brief"]["two"][components::ScriptComponent::Visible] = "2";
  // stoi throws on this one: the control is hidden and the single warning expected below is
  // logged.
  ui->controls["brief"]["word"][components::ScriptComponent::Visible] = "yes";
  // A key that is neither Text nor Visible leads to no window call and no warning.
  ui->controls["brief"]["odd"][7] = "ignored";

  system.update(false, systems::STEP_LENGTH);
  EXPECT_TRUE(windows.calls.empty());

  // Loading only arms the system; the windows are touched by the next update, and by that one
  // alone.
  system.scenarioLoaded(*map);
  EXPECT_TRUE(windows.calls.empty());
  log.clear();
  system.update(false, systems::STEP_LENGTH);
  // Sorting keeps the test independent of the order in which the controls are visited.
  std::sort(windows.calls.begin(), windows.calls.end());
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"hide brief.two", "hide brief.word", "show brief.shown",
                                                     "text brief.title=Day 1"}));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Can't parse UI state: stoi"});

  windows.calls.clear();
  system.update(false, systems::STEP_LENGTH);
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ScriptUISystemTest, CommandsLeaveWithTheSystem)
{
  {
    scripting::QueryManager otherQueries;
    scripting::CommandManager otherCommands{otherQueries};
    {
      // The system registers its commands with otherCommands and takes them back when this scope
      // ends, so the later command finds no handler.
      systems::ScriptUISystem temporary{store, windows, otherCommands};
    }
    log.clear();
    otherCommands.runText("showControl(\"w\", \"c\")");
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Unhandled command: showControl"});
  }
}

TEST(WindowManager, WithoutOpenWindowsVisibilityReportsTheMissingWindow)
{
  testsupport::LogLines log;
  menuui::WindowManager windows;
  // This call logs nothing, as the list below holds one line only. The "%n" of the next call
  // appears there unchanged, so names are not read as format strings.
  windows.setControlText("w", "c", "%s");
  windows.setControlVisibility("w", "%n", true);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"No such window in setControlVisibility(w, %n, 1)"});
}
