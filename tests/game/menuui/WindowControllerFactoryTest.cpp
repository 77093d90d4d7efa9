// The window factory: which controller class each window name calls for, the continue and cancel
// actions read from a window's extension data, and element scripts prepared by the window manager
// (tool tips, marked texts, touch scripts, a script that does not parse).
#include "engine/editor/ComExtensionData.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/wincontrollers/StandardWindowController.h"
#include "tests/game/menuui/WindowRig.h"
#include "tests/support/DeepJson.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using wincontrollers::WindowControllerFactory;

// Checks the window factory on two levels. The first two tests call the name table and the action
// reader directly, with no window open; the others open windows in the rig and look at the
// controllers, tool tips and log lines that come of it. ElementScriptTest turns layout XML into
// .csb files in a temporary folder, and the fixtures for refused and HUD windows build on it, one
// with another factory and one with two HUD windows written beforehand. A window file has to be
// written before its window is shown, and a LogLines made before the calls whose lines it is to
// collect.
TEST(WindowControllerFactoryTable, NamesMatchTheFirstRowThatFitsThemExactlyOrByPrefix)
{
  // Names that share a beginning stand here together because the more particular row has to win:
  // "settings-general" falls to the settings row, while "settings-mouse" gets a controller of its
  // own. "score-screen" shows the reverse, since the row for "score-screen-draw" must not catch
  // the shorter name.
  const struct
  {
    const char* name;
    // Decides between the two "new-game" rows: the standard controller when false, the combined
    // one when true.
    bool combined;
    const char* controller;
  } cases[] = {
      {"score-screen-draw", false, "ScoreScreenController"},
      {"score-screen", false, "StandardWindowController"},
      {"campaign-menu-peninsula", false, "CampaignMenuController"},
      {"campaign-victory-1812", false, "CampaignVictoryController"},
      {"settings", false, "SettingsController"},
      {"settings-general", false, "SettingsController"},
      {"confirm-end-turn", false, "SettingsController"},
      {"settings-mouse", false, "MouseSettingsController"},
      {"settings-keyboard", false, "KeyboardSettingsController"},
      {"choose-campaign", false, "SingleWindowChooseCampaignController"},
      {"choose-campaign-force", false, "ChooseForceController"},
      {"choose-campaign-menu-2", false, "ChooseCampaignController"},
      {"scenario-menu-ancients", false, "ChooseScenarioController"},
      {"new-game", false, "StandardWindowController"},
      {"new-game", true, "CombinedNewGameController"},
      {"multiplayer-register", false, "LogInController"},
      {"map-overlay", false, "MapOverlayController"},
      {"an-unknown-window", false, "StandardWindowController"},
  };
  for (const auto& c : cases)
  {
    // Compares characters, where EXPECT_EQ on two const char pointers would compare addresses. The
    // name is printed because the loop goes on after a mismatch.
    EXPECT_STREQ(WindowControllerFactory::controllerClassFor(c.name, c.combined), c.controller) << c.name;
  }
}

TEST(WindowControllerFactoryTable, ActionsAreStringMembersOfAJsonObjectAndNothingElse)
{
  const struct
  {
    // A string and not a pointer, since the nested rows are built at run time and a pointer into
    // such a temporary would dangle once the table was filled.
    std::string text;
    const char* continueAction;
    const char* cancelAction;
  } cases[] = {
      {R"({"continueAction":"playScenario();"})", "playScenario();", ""},
      {R"({"cancelAction":"closeCurrentWindow();"})", "", "closeCurrentWindow();"},
      {R"({"continueAction":3,"cancelAction":{"a":1}})", "", ""},
      {R"(["continueAction"])", "", ""},
      {R"({"continueAction":"x")", "", ""},
      {"", "", ""},
      {"showWindow(\"about\");", "", ""},
      // Nested past the readers' limit, and just within it.
      {testsupport::nestedObjects(300000, "continueAction"), "", ""},
      {R"({"cancelAction":"closeCurrentWindow();","x":)" + testsupport::nestedArrays(255) + "}", "",
       "closeCurrentWindow();"},
  };
  // Stands outside the loop so that the one warning expected afterwards also proves that the other
  // rows, the unclosed object and the plain script among them, are passed over without a log line.
  testsupport::LogLines log;
  for (const auto& c : cases)
  {
    const wincontrollers::WindowActions actions = wincontrollers::readWindowActions(c.text);
    // Cut to 80 characters because one row nests 300000 levels deep and would flood the failure
    // message.
    EXPECT_EQ(actions.continueAction, c.continueAction) << c.text.substr(0, 80);
    EXPECT_EQ(actions.cancelAction, c.cancelAction) << c.text.substr(0, 80);
  }
  // The limit is met from both sides: 300000 levels give this warning, while the last row's object
  // around 255 arrays makes exactly 256 levels and still yields its cancel action.
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"WindowControllerFactory: 'the window actions' nests deeper "
                                     "than 256 levels; the window has no actions"});
  // Without this the first warning would still be in the list compared next.
  log.clear();
  // The second argument goes into the warning, "results actions" here, where a call without it
  // says "the window actions".
  wincontrollers::readWindowActions(testsupport::nestedArrays(300000), "results");
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"WindowControllerFactory: 'results actions' nests deeper "
                                     "than 256 levels; the window has no actions"});
}

// Windows written for the test, converted into a folder searched before the bundle's windows. The
// bundled mod is read from that folder too, its heads-up windows joined by two the tests write.
class ElementScriptTest : public menuuitest::WindowRig
{
protected:
  // gtest constructs the fixture before it calls SetUp, so the changed mod.json is in the folder
  // before the rig is set up.
  ElementScriptTest()
  {
    std::string mod = testsupport::readFile(std::string(TARVEL_BUNDLE_DIR) + "/data/mod.json");
    const std::string hud = "\"hudWindows\": [";
    const std::size_t at = mod.find(hud);
    // The search needs this exact spelling, space included. Without a match the mod is written as
    // it was read and the two names are not HUD windows.
    if (at != std::string::npos)
    {
      // The names go in directly after the bracket and end in a comma, so the list must already
      // hold at least one entry for the JSON to stay valid.
      mod.insert(at + hud.size(), "\"event-log\", \"unit-panel\", ");
    }
    folder.writeFile("data/mod.json", mod);
  }
  std::vector<std::string> searchFolders() const override
  {
    // The temporary folder has to stay first: the bundle has a data/mod.json too, and the copy
    // with the added HUD names must be found before it.
    return {folder.path(), TARVEL_WINDOWS_DIR, TARVEL_BUNDLE_DIR};
  }
  // The arguments are pasted into the XML as they are, so quotes inside scripts and root data must
  // come as &quot; entities. The root data becomes the root node's UserData, from which the
  // window's actions are read.
  void writeWindow(const std::string& name, const std::string& children, const std::string& rootData = "")
  {
    editor::LayoutSourceConverter::registerReaders();
    const std::string source =
        "<GameFile><Content ctype=\"GameProjectContent\"><Content><ObjectData Name=\"" + name +
        "\" ctype=\"NodeObjectData\" UserData=\"" + rootData + "\"><Size X=\"1024\" Y=\"768\" /><Children>" +
        children + "</Children></ObjectData></Content></Content></GameFile>";
    std::vector<std::uint8_t> bytes;
    // A failed assertion returns from this helper alone, before the file is written; the calling
    // test carries on.
    ASSERT_TRUE(editor::LayoutSourceConverter::singleton()->convertDocument(source, name, &bytes));
    // The file name is the window name with ".csb" added, the name the window manager looks for.
    // Copying by iterators keeps zero bytes in the binary data.
    folder.writeFile(name + ".csb", std::string(bytes.begin(), bytes.end()));
  }
  static std::string textNode(const std::string& name, const std::string& script, float y)
  {
    return "<AbstractNodeData Name=\"" + name +
           "\" ctype=\"TextObjectData\" LabelText=\"Text\" FontSize=\"18\" UserData=\"" + script +
           "\"><Position X=\"100\" Y=\"" + std::to_string(y) + "\" /></AbstractNodeData>";
  }
  // Buttons share one height on the screen and differ in x. At 120 wide, the tests' positions 200
  // and 500 keep them apart, so a tap on one cannot land on the other.
  static std::string buttonNode(const std::string& name, const std::string& script, float x)
  {
    return "<AbstractNodeData Name=\"" + name +
           "\" ctype=\"ButtonObjectData\" TouchEnable=\"True\" UserData=\"" + script +
           "\"><Size X=\"120\" Y=\"40\" /><Position X=\"" + std::to_string(x) +
           "\" Y=\"300\" /><NormalFileData Type=\"MarkedSubImage\" Path=\"windows/button.png\" "
           "Plist=\"art/sd/windows/windows.plist\" /></AbstractNodeData>";
  }

  // As a member it exists before the constructor's body runs, which already writes into it.
  testsupport::TempFolder folder;
};

TEST_F(ElementScriptTest, SettingsOfTheScriptAreTakenAndTheRestRunsOnATouch)
{
  // The two values near one bracket the tolerance of dynamicMultiline: 0.9999999 still counts as
  // 1, 0.9999 does not.
  writeWindow("scripted",
              textNode("turnText", "tooltip(&quot;The turn&quot;); dynamicMultiline(1);", 700) +
                  textNode("nearlyOne", "dynamicMultiline(0.9999999);", 650) +
                  textNode("notOne", "dynamicMultiline(0.9999);", 600) +
                  buttonNode("tipOnly", "tooltip(&quot;Nothing to run&quot;);", 200) +
                  buttonNode("opener", "tooltip(&quot;Opens&quot;); showWindow(&quot;message&quot;);", 500) +
                  "<AbstractNodeData Name=\"list\" ctype=\"ScrollViewObjectData\" "
                  "ScrollDirectionType=\"Vertical\"><Size X=\"400\" Y=\"100\" />"
                  "<Position X=\"500\" Y=\"500\" /><InnerNodeSize Width=\"400\" Height=\"300\" /><Children>" +
                  "<AbstractNodeData Name=\"wide\" ctype=\"PanelObjectData\" UserData=\"\"><Size X=\"100\" "
                  "Y=\"25\" /></AbstractNodeData>" +
                  "<AbstractNodeData Name=\"fitted\" ctype=\"ImageViewObjectData\" Scale9Enable=\"True\" "
                  "UserData=\"useScrollViewWidth(1);\"><Size X=\"100\" Y=\"25\" />"
                  "<FileData Type=\"MarkedSubImage\" Path=\"windows/inset.png\" "
                  "Plist=\"art/sd/windows/windows.plist\" /></AbstractNodeData>" +
                  "</Children></AbstractNodeData>",
              "{&quot;cancelAction&quot;:&quot;closeCurrentWindow();&quot;}");
  testsupport::LogLines log;
  windows->showWindow("scripted");
  frame();
  // Has to be an assertion, because the controller found next is used without a null check.
  ASSERT_TRUE(windows->isWindowOpen("scripted"));
  wincontrollers::WindowController* controller = windows->findController("scripted");
  EXPECT_EQ(controller->cancelAction, "closeCurrentWindow();");
  EXPECT_EQ(controller->continueAction, "");
  const wincontrollers::TooltipCollection& tips = *controller->tooltips;
  engine::Node* root = controller->rootNode();
  // Despite its name, findTextByName is used here for buttons and an image as well as for texts.
  EXPECT_EQ(tips.tooltipOf(menuui::findTextByName(root, "turnText")), "The turn");
  EXPECT_EQ(tips.tooltipOf(menuui::findTextByName(root, "tipOnly")), "Nothing to run");
  EXPECT_EQ(tips.tooltipOf(menuui::findTextByName(root, "opener")), "Opens");
  EXPECT_TRUE(tips.isDynamicMultiline(menuui::findTextByName(root, "turnText")));
  EXPECT_TRUE(tips.isDynamicMultiline(menuui::findTextByName(root, "nearlyOne")));
  EXPECT_FALSE(tips.isDynamicMultiline(menuui::findTextByName(root, "notOne")));
  // The image marked useScrollViewWidth takes its scroll view's width, its height scaled alike.
  engine::Node* fitted = menuui::findTextByName(root, "fitted");
  // The width grows from 100 to 400, a factor of 4, so the height goes from 25 to 100.
  EXPECT_FLOAT_EQ(fitted->readContentExtent().width, 400.0f);
  EXPECT_FLOAT_EQ(fitted->readContentExtent().height, 100.0f);
  EXPECT_TRUE(log.warnings().empty());

  // A touch on a button whose script holds only a tool tip runs nothing; the other opens its window.
  tapControl("scripted", "tipOnly");
  EXPECT_EQ(windows->openWindowCount(), 1u);
  tapControl("scripted", "opener");
  EXPECT_TRUE(windows->isWindowOpen("message"));

  // Element scripts are user commands: with the gate closed the tap is refused.
  windows->closeWindow("message");
  commands->setAcceptUserCommands(false);
  tapControl("scripted", "opener");
  // Tells something only because the message window was closed just before; left open from the
  // earlier tap, it would fail this check.
  EXPECT_FALSE(windows->isWindowOpen("message"));
  commands->setAcceptUserCommands(true);
}

TEST_F(ElementScriptTest, AScriptThatDoesNotParseIsReportedWithItsWindowAndTheWindowStillOpens)
{
  // The order of the buttons matters: the broken one must come before the one with a valid tool
  // tip for the end of the walk to be seen.
  writeWindow("badly-scripted", buttonNode("broken", "42(&quot;about&quot;);", 200) +
                                    buttonNode("later", "tooltip(&quot;Never read&quot;);", 500));
  testsupport::LogLines log;
  windows->showWindow("badly-scripted");
  ASSERT_TRUE(windows->isWindowOpen("badly-scripted"));
  const std::vector<std::string> warnings = log.warnings();
  ASSERT_EQ(warnings.size(), 1u);
  // The script is quoted with its entities decoded. Column 12 is the closing semicolon, the last
  // character of the command, and not the number it begins with.
  EXPECT_EQ(warnings[0], "In window \"badly-scripted\": Node script on 'broken':\n42(\"about\");\nLine 1, "
                         "col 12: Command: first token was INTNUMBER, not an identifier.")
      << warnings[0];
  // The first error ends the walk: later nodes are not prepared.
  engine::Node* later =
      menuui::findTextByName(windows->findController("badly-scripted")->rootNode(), "later");
  // An empty string is what tooltipOf gives for a node with no tool tip recorded.
  EXPECT_EQ(windows->findController("badly-scripted")->tooltips->tooltipOf(later), "");
  frame();
}

TEST_F(ElementScriptTest, AWindowWithoutExtensionDataHasNoActions)
{
  writeWindow("plain", textNode("only", "", 300));
  windows->showWindow("plain");
  wincontrollers::WindowController* controller = windows->findController("plain");
  ASSERT_NE(controller, nullptr);
  // The name "plain" fits no row of the table, so the standard controller is the fallback.
  EXPECT_NE(dynamic_cast<wincontrollers::StandardWindowController*>(controller), nullptr);
  EXPECT_EQ(controller->continueAction, "");
  EXPECT_EQ(controller->cancelAction, "");
  commands->runText("genericContinue();");
  EXPECT_TRUE(windows->isWindowOpen("plain"));
}

// The program's factory, which refuses a window whose controller's services it was not given.
class RefusedWindowTest : public ElementScriptTest
{
protected:
  // Hands over commands, windows and mod and sets no further services, so controllers that need
  // more cannot be made.
  std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory() override
  {
    return std::make_unique<wincontrollers::WindowControllerFactory>(*commands, *windows, *mod);
  }
};

TEST_F(RefusedWindowTest, AWindowWhoseControllerLacksItsServicesIsRefusedWithALogLine)
{
  // A factory of the program's given the settings windows' services and nothing else.
  wincontrollers::WindowControllerFactory bare(*commands, *windows, *mod);
  bare.setSettingsServices({*config, *keyHandler, keyNames, *inGameKeys, *rebindable, screenModes, true});
  // The manager receives the address of a local, so the windows opened through it are also closed
  // inside this test.
  windows->setWindowControllerFactory(&bare);
  const struct
  {
    const char* window;
    const char* controller;
  } cases[] = {
      {"armies-list", "ArmiesListController"},
      {"new-army", "NewArmyController"},
      {"edit-army", "EditArmyController"},
      {"choose-ai-army", "ChooseAIArmyController"},
      {"multiplayer", "MultiplayerController"},
      {"multiplayer-login", "LogInController"},
      {"multiplayer-register", "LogInController"},
      {"start-menu", "StartMenuController"},
      {"load-game", "LoadGameController"},
  };
  windows->showWindow("message");
  ASSERT_TRUE(windows->isWindowOpen("message"));
  for (const auto& c : cases)
  {
    // A new log for every window, so that exactly one error is expected in each round and not a
    // growing list.
    testsupport::LogLines log;
    windows->showWindow(c.window);
    frame();
    EXPECT_FALSE(windows->isWindowOpen(c.window)) << c.window;
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << c.window;
    // The quotes are part of the search: without them "multiplayer" would also be found in a line
    // about "multiplayer-login".
    EXPECT_NE(errors[0].find(std::string("\"") + c.window + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.controller), std::string::npos) << errors[0];
    // The window under it stays, the only one open.
    EXPECT_TRUE(windows->isWindowOpen("message")) << c.window;
    EXPECT_EQ(windows->openWindowCount(), 1u) << c.window;
  }
  // Windows whose controllers need nothing more still open: the settings with the rig's services,
  // the scenario menu with the commands and windows alone.
  windows->showWindow("settings");
  windows->showWindow("scenario-menu");
  EXPECT_TRUE(windows->isWindowOpen("settings"));
  EXPECT_TRUE(windows->isWindowOpen("scenario-menu"));
  EXPECT_EQ(commands->runText("chooseStandaloneScenario(\"scenarios/pack-skirmishes/ridge/state.json\");"), true);
  frame();
  // The windows its controllers drive close while it stands.
  windows->closeAllWindows();
  // A closed window's controller is deleted on the next frame, so that frame runs while the local
  // factory still exists.
  frame();
}

TEST_F(RefusedWindowTest, ARefusedHudWindowLeavesTheHudWindowItWouldHaveCoveredShown)
{
  writeWindow("event-log", textNode("logText", "", 100));
  // "event-log" counts as a HUD window because the fixture added it to the mod's list.
  windows->showWindowClosingOthers("event-log");
  ASSERT_TRUE(windows->findController("event-log")->rootNode()->readVisibility());
  testsupport::LogLines log;
  // No battle screen was given: the overlay has no controller to drive it.
  windows->showWindow("map-overlay");
  EXPECT_FALSE(windows->isWindowOpen("map-overlay"));
  // A HUD window that opens hides the older ones, so the refusal has to come before any hiding or
  // counting.
  EXPECT_EQ(windows->hudWindowCount(), 1);
  EXPECT_TRUE(windows->findController("event-log")->rootNode()->readVisibility());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("MapOverlayController"), std::string::npos);
  frame();
}

// HUD windows of the test's mod, written for the test.
class HudStackTest : public ElementScriptTest
{
protected:
  void SetUp() override
  {
    ElementScriptTest::SetUp();
    // A skip or fatal failure in the base SetUp merely returns from that call, so this one would
    // go on and must check for itself that a manager exists.
    if (windows == nullptr)
    {
      return;
    }
    writeWindow("event-log", textNode("logText", "", 100));
    writeWindow("unit-panel", textNode("unitText", "", 100));
  }
  // The window must be open, since the controller found is used without a check.
  bool shown(const std::string& name) { return windows->findController(name)->rootNode()->readVisibility(); }
};

TEST_F(HudStackTest, ANewerHudWindowHidesTheOlderOnesUntilOnlyOneIsLeft)
{
  windows->showWindowClosingOthers("map-overlay");
  windows->showWindow("event-log");
  EXPECT_FALSE(shown("map-overlay"));
  EXPECT_TRUE(shown("event-log"));
  windows->showWindow("unit-panel");
  EXPECT_FALSE(shown("event-log"));
  // Hidden HUD windows are still open and still counted.
  EXPECT_EQ(windows->hudWindowCount(), 3);
  // Closing one of three leaves the two older ones hidden; closing another shows the last.
  windows->closeWindow("unit-panel");
  EXPECT_FALSE(shown("map-overlay"));
  EXPECT_FALSE(shown("event-log"));
  windows->closeWindow("event-log");
  EXPECT_TRUE(shown("map-overlay"));
  // With only HUD windows open, switching replaces the newest of them.
  windows->showWindow("event-log");
  windows->switchWindow("unit-panel");
  EXPECT_FALSE(windows->isWindowOpen("event-log"));
  EXPECT_TRUE(windows->isWindowOpen("map-overlay"));
  EXPECT_TRUE(windows->isWindowOpen("unit-panel"));
  frame();
}

TEST_F(HudStackTest, CommandsOfAClosedWindowGoWithItAndSwitchingToTheCurrentWindowClosesIt)
{
  windows->showWindow("start-menu");
  windows->showWindow("message");
  // The two commands add different amounts, so the sum tells which ran: 10 is the menu's alone, 11
  // would be both.
  int runs = 0;
  // The last argument ties the command to the window's controller, and closing that window removes
  // it.
  commands->registerCommand(
      "messageCommand", [&runs] { ++runs; }, "", windows->findController("message"));
  commands->registerCommand(
      "menuCommand", [&runs] { runs += 10; }, "", windows->findController("start-menu"));
  windows->closeWindow("message");
  // The removed command stands first, which also shows that an unknown command does not stop the
  // one after it.
  commands->runText("messageCommand(); menuCommand();");
  EXPECT_EQ(runs, 10);
  // The current window is asked for: it is open, so nothing opens, and then it is closed.
  windows->switchWindow("start-menu");
  EXPECT_FALSE(windows->isWindowOpen("start-menu"));
  // Stays at zero: unlike closeCurrentWindow on the last window, this way of closing does not
  // bring up the start menu.
  EXPECT_EQ(windows->openWindowCount(), 0u);
  frame();
}

} // namespace
