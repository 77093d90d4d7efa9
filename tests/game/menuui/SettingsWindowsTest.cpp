// The settings windows as a player meets them: opened through the window manager in a frame loop,
// driven by scripted taps, keys and wheel turns. Every choice is in config.json at once, a settings
// store started again reads it back, and the services that follow the settings apply it.
#include "tests/game/menuui/WindowRig.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/sound/MusicPlayer.h"
#include "game/sound/SoundManager.h"
#include "game/systems/SpeedController.h"
#include "game/systems/System.h"
#include "game/systems/SystemManager.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/KeyboardSettingsController.h"
#include "game/wincontrollers/MouseSettingsController.h"
#include "game/wincontrollers/ScreenResController.h"
#include "game/wincontrollers/SettingsController.h"
#include "platform/uikit/KeyInput.h"
#include "tests/game/menuui/KeyRig.h"
#include "tests/game/sound/RecordingSoundDevice.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace
{

using menuuitest::Key;

// Counts the simulation steps the speed controller runs.
class CountingSystem : public systems::System
{
public:
  // Both arguments are ignored, so one call counts as one simulation step whatever time it stands
  // for.
  void update(bool, float) override { ++steps; }
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World&) override {}
  void gameClosed() override {}
  // Nothing in this class sets the count back, not even reset(), so a test that measures a stretch
  // of frames zeroes it first.
  int steps = 0;
};

// The helpers find a control by window name and control name and work it through scripted input,
// so a check covers the path a player takes. Stored results are read from the file with
// savedSettings(), not from the running store, which would answer correctly even if nothing had
// been written.
class SettingsWindowsTest : public menuuitest::WindowRig
{
protected:
  // The settings as config.json holds them now.
  std::map<std::string, std::string> savedSettings() const
  {
    std::map<std::string, std::string> saved;
    const std::string text = testsupport::readFile(z2d::utils::libraryDirectory() + "config.json");
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // GetObject() may be called on a JSON object alone. A file that is absent, empty or broken
    // gives an empty map instead, so savedSettings()["x"] yields "" and the comparison fails with
    // a readable message.
    if (!document.IsObject())
    {
      return saved;
    }
    for (const auto& member : document.GetObject())
    {
      // A value that is not a string becomes "?", so a setting written as JSON true or as the
      // number 1 cannot pass for the text "1".
      saved[member.name.GetString()] = member.value.IsString() ? member.value.GetString() : "?";
    }
    return saved;
  }

  // The lookup starts from the controller's present root at each call. A pointer got here belongs
  // to that showing of the window, so tests that close and reopen a window fetch their controls
  // again. The result is null when no controller exists for the window.
  engine::Node* control(const std::string& window, const std::string& name)
  {
    wincontrollers::WindowController* controller = windows->findController(window);
    return controller == nullptr ? nullptr : menuui::findTextByName(controller->rootNode(), name);
  }
  engine::ui::CheckBox* box(const std::string& window, const std::string& name)
  {
    return dynamic_cast<engine::ui::CheckBox*>(control(window, name));
  }
  std::string caption(const std::string& window, const std::string& name)
  {
    auto* button = dynamic_cast<engine::ui::Button*>(control(window, name));
    // "<missing>" keeps an absent button, or a control of another type, apart from a button whose
    // caption is empty.
    return button == nullptr ? "<missing>" : button->currentCaption();
  }
  std::string text(const std::string& window, const std::string& name)
  {
    auto* label = dynamic_cast<engine::ui::Text*>(control(window, name));
    return label == nullptr ? "<missing>" : label->currentText();
  }

  // A tap on a check box, and the frame after it, in which the box's script runs (the speed
  // controller advances the frame timers in the game; these windows run without one).
  void tick(const std::string& window, const std::string& name)
  {
    tapControl(window, name);
    timer->tickFrame();
    frame();
  }
  void tapNode(engine::Node* node)
  {
    // A failed ASSERT in a helper leaves the helper and not the test that called it, so the test
    // goes on without the tap and its later checks fail as well.
    ASSERT_NE(node, nullptr);
    const engine::Extent2F size = node->readContentExtent();
    // The middle is taken in the node's own coordinates and then mapped to the world, so the tap
    // also lands on nodes inside a list that has been scrolled.
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  // The frame after showWindow() lets the window come up before its controls are looked up. As in
  // tapNode(), a failure here ends this helper and not the test.
  void open(const std::string& window)
  {
    windows->showWindow(window);
    frame();
    ASSERT_TRUE(windows->isWindowOpen(window));
  }
  // Press and release are queued together and handled by one frame(). A test that needs a key held
  // down while another is pressed pushes the two reports itself, with a frame between them.
  void press(std::int32_t code)
  {
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, code, 0});
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Release, code, 0});
    frame();
  }
};

// One chain is followed for several settings: a tap changes the box or caption, the value is in
// the file, and the service listening to the store behaves differently. The services are built
// before the window opens, so they have to notice the changes while running.
TEST_F(SettingsWindowsTest, EveryChoiceIsSavedAtOnceReadAgainAfterARestartAndApplied)
{
  // The device is handed over to the sound manager, so the test keeps a shared record through
  // which it can still see what the device was asked to play.
  auto record = std::make_shared<soundtest::DeviceRecord>();
  sound::SoundManager sounds(*config, *commands, std::make_unique<soundtest::RecordingSoundDevice>(record));
  // The factory gives no track for any name. The music player is here for its enabled state, not
  // for playing.
  sound::MusicPlayer music(*config, [](const std::string&) { return nullptr; });
  systems::SystemManager systemManager;
  CountingSystem counter;
  systemManager.addSystem(&counter);
  core::SpeedController speed(systemManager, *timer, *config);
  // Runs the given number of frames through the speed controller and returns how many steps the
  // counting system saw. The count starts from zero at each call, so results from different speeds
  // do not add up.
  const auto stepsInFrames = [&](int frames)
  {
    counter.steps = 0;
    for (int i = 0; i < frames; ++i)
    {
      speed.tick(true);
    }
    return counter.steps;
  };
  // The baseline is measured before any tap: 4 frames give 4 steps. The later results, 8 and 2,
  // are read against it.
  ASSERT_EQ(stepsInFrames(4), 4) << "the default speed runs one step a frame";

  open("settings");
  EXPECT_TRUE(box("settings", "check-sound-enabled")->isTicked());
  EXPECT_TRUE(box("settings", "check-music-enabled")->isTicked());
  EXPECT_FALSE(box("settings", "check-unlock-all-scenarios")->isTicked());
  EXPECT_EQ(caption("settings", "btnGameSpeed"), "Standard");
  EXPECT_EQ(caption("settings", "btnGraphicsSize"), "HD");
  picture("settings-window");

  tick("settings", "check-sound-enabled");
  EXPECT_EQ(savedSettings()["sound-enabled"], "0");
  EXPECT_FALSE(sounds.isEnabled());
  // The sound is requested after the switch-off, so the empty record shows that the manager turned
  // the request down and not merely that nobody asked.
  sounds.playSound("musket-volley-1");
  EXPECT_EQ(record->playing(), 0) << "no effect plays with the sound switched off";

  tick("settings", "check-music-enabled");
  EXPECT_EQ(savedSettings()["music-enabled"], "0");
  EXPECT_FALSE(music.isEnabled());

  tick("settings", "check-unlock-all-scenarios");
  EXPECT_EQ(savedSettings()["unlock-all-scenarios"], "1");

  // The stored speeds run in a ring of 0, 1 and 2. From the default "1" the first tap gives "2",
  // Fast, and the second wraps round to "0", Slow.
  tapControl("settings", "btnGameSpeed");
  EXPECT_EQ(savedSettings()["game-speed"], "2");
  EXPECT_EQ(caption("settings", "btnGameSpeed"), "Fast");
  EXPECT_EQ(stepsInFrames(4), 8) << "the fast speed runs two steps a frame";
  tapControl("settings", "btnGameSpeed");
  EXPECT_EQ(caption("settings", "btnGameSpeed"), "Slow");
  // At the slow speed 4 frames give 2 steps. An even number of frames keeps the result the same
  // whichever of two frames the step falls in.
  EXPECT_EQ(stepsInFrames(4), 2) << "the slow speed runs one step every second frame";

  // The window opened at HD, and the value after "high" in the button's ring is "auto", so one tap
  // is enough.
  tapControl("settings", "btnGraphicsSize");
  EXPECT_EQ(savedSettings()["texture-res"], "auto");
  EXPECT_EQ(caption("settings", "btnGraphicsSize"), "auto");
  picture("settings-window-changed");

  // Switching the sound back on plays again.
  tick("settings", "check-sound-enabled");
  EXPECT_TRUE(sounds.isEnabled());

  // A restart of the store reads what the window wrote.
  core::Config restarted;
  // The sound reads "1" because it was switched off and then on again. The music was switched once
  // and stays "0", and the speed is "0" after its two taps from "1".
  EXPECT_EQ(restarted.getString("sound-enabled"), "1");
  EXPECT_EQ(restarted.getString("music-enabled"), "0");
  EXPECT_EQ(restarted.getString("unlock-all-scenarios"), "1");
  EXPECT_EQ(restarted.getString("game-speed"), "0");
  EXPECT_EQ(restarted.getString("texture-res"), "auto");
  // The windows are closed and given a frame to go while the services declared in this test still
  // exist.
  windows->closeAllWindows();
  frame();
}

// Each row stores a value, opens the window on it and taps one button once for each expected
// result. Starting from stored values reaches cases that tapping cannot, such as a speed of 7 or a
// resolution name the button does not know.
TEST_F(SettingsWindowsTest, TheButtonsStepThroughTheirValuesAndLeaveUnknownValuesAlone)
{
  struct Case
  {
    const char* key;
    const char* stored;
    const char* button;
    // Empty: nothing is written and the caption stays.
    std::vector<std::pair<std::string, std::string>> taps;
  };
  // A speed out of range is first brought into 0 to 2 and then stepped. So "-1" counts as 0 and a
  // tap gives "1", while "7" counts as 2 and a tap wraps to "0". The unknown "ultra" has no place
  // in the ring, and the tap leaves it as it is.
  const Case cases[] = {
      {"texture-res", "auto", "btnGraphicsSize", {{"standard", "SD"}, {"high", "HD"}, {"auto", "auto"}}},
      {"texture-res", "ultra", "btnGraphicsSize", {}},
      {"game-speed", "2", "btnGameSpeed", {{"0", "Slow"}, {"1", "Standard"}}},
      // The game's speed controller keeps the speed within its range: below it is the slowest.
      {"game-speed", "-1", "btnGameSpeed", {{"1", "Standard"}}},
      {"game-speed", "7", "btnGameSpeed", {{"0", "Slow"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored);
    // The value is stored before the window opens, so the first caption is already made from it.
    config->setString(c.key, c.stored);
    open("settings");
    // The table names no caption for an unknown value, so the one shown before the tap is kept to
    // compare with.
    const std::string before = caption("settings", c.button);
    // This first tap is made for rows with and without expected results. The loop below therefore
    // taps again from its second entry on: for a stored "2" this tap gives "0", Slow, and the
    // loop's own tap gives "1", Standard.
    tapControl("settings", c.button);
    if (c.taps.empty())
    {
      EXPECT_EQ(config->getString(c.key), c.stored);
      EXPECT_EQ(caption("settings", c.button), before);
    }
    for (std::size_t i = 0; i < c.taps.size(); ++i)
    {
      if (i > 0)
      {
        tapControl("settings", c.button);
      }
      EXPECT_EQ(savedSettings()[c.key], c.taps[i].first) << i;
      EXPECT_EQ(caption("settings", c.button), c.taps[i].second) << i;
    }
    // Without closing the window and letting a frame pass, the next row would meet a window built
    // for the previous value.
    windows->closeAllWindows();
    frame();
  }
}

// Three check boxes stand for one setting, so ticking one has to clear the others. The test starts
// from "standard", which makes the SD box the one to be cleared.
TEST_F(SettingsWindowsTest, TheGraphicsBoxesChooseOneTextureResolution)
{
  config->setString("texture-res", "standard");
  open("settings-general");
  EXPECT_TRUE(box("settings-general", "check-graphics-sd")->isTicked());
  EXPECT_FALSE(box("settings-general", "check-graphics-hd-enabled")->isTicked());
  tick("settings-general", "check-graphics-auto");
  EXPECT_EQ(savedSettings()["texture-res"], "auto");
  EXPECT_TRUE(box("settings-general", "check-graphics-auto")->isTicked());
  EXPECT_FALSE(box("settings-general", "check-graphics-sd")->isTicked());
  EXPECT_FALSE(box("settings-general", "check-graphics-hd-enabled")->isTicked());
  picture("settings-general-window");
  // Tapping the chosen box again keeps it chosen.
  tick("settings-general", "check-graphics-auto");
  // A tap on a ticked check box would normally clear it. Here that would leave no resolution
  // chosen, so the tick has to come back and the setting must stay.
  EXPECT_TRUE(box("settings-general", "check-graphics-auto")->isTicked());
  EXPECT_EQ(config->getString("texture-res"), "auto");
}

// Listeners on all the check box settings show which of them the window writes. This window holds
// one of those boxes, and writing the absent ones as well would overwrite the player's other
// choices.
TEST_F(SettingsWindowsTest, AWindowWithSomeBoxesWritesOnlyTheirSettings)
{
  std::vector<std::string> changed;
  for (const std::string& key : wincontrollers::SettingsController::checkBoxSettings())
  {
    config->addListener(key, this, [&changed](const std::string& which) { changed.push_back(which); });
  }
  open("confirm-end-turn");
  EXPECT_TRUE(box("confirm-end-turn", "check-confirm-end-turn-enabled")->isTicked());
  tick("confirm-end-turn", "check-confirm-end-turn-enabled");
  // The whole list is compared, so a notification for another setting, or a second one for this
  // setting, would fail the test.
  EXPECT_EQ(changed, std::vector<std::string>{"confirm-end-turn-enabled"});
  EXPECT_EQ(savedSettings()["confirm-end-turn-enabled"], "0");
  picture("confirm-end-turn-window");
  for (const std::string& key : wincontrollers::SettingsController::checkBoxSettings())
  {
    // The listeners hold a reference to the local list, so they have to be gone before the test
    // returns.
    config->removeListener(key, this);
  }
}

TEST_F(SettingsWindowsTest, TheButtonsToTheDesktopWindowsShowOnlyOnADesktop)
{
  // The order matters: the round with desktop true comes last and leaves the factory set up for
  // the part after the loop.
  for (bool desktop : {false, true})
  {
    // The factory gets its new services while no settings window is open, so the window opened
    // next is built with them.
    factory->setSettingsServices(
        {*config, *keyHandler, keyNames, *inGameKeys, *rebindable, screenModes, desktop});
    open("settings");
    for (const char* name : {"screenResolutionButton", "mouseButton", "keyboardButton"})
    {
      EXPECT_EQ(control("settings", name)->readVisibility(), desktop) << name;
    }
    EXPECT_TRUE(control("settings", "generalButton")->readVisibility());
    windows->closeAllWindows();
    frame();
  }
  // On a desktop the buttons lead to their windows.
  open("settings");
  tapControl("settings", "keyboardButton");
  frame();
  EXPECT_TRUE(windows->isWindowOpen("settings-keyboard"));
}

TEST_F(SettingsWindowsTest, AConfigFileWithWrongTypesShowsWhatItCanAndLosesNoOtherSetting)
{
  // The file mixes wrong JSON types, such as true and the number 5, with strings whose text is
  // unusable, such as "fast" and "big". Two good entries stand among them to show that the damage
  // does not spread.
  testsupport::writeFile(z2d::utils::libraryDirectory() + "config.json",
                         R"({"sound-enabled": true, "music-enabled": "0", "game-speed": "fast",)"
                         R"( "texture-res": 5, "screen-res": "big", "bind-ingame Zoom In": "z"})");
  // The log is caught from before the store is built again, because the warnings checked below may
  // come while it reads the file.
  testsupport::LogLines log;
  // The store is destroyed and built anew over the file just written. The optional keeps its value
  // in its own storage, so the new store lies where the old one was and references to it taken
  // earlier name the new one.
  config.reset();
  config.emplace();
  // The key map belongs to the rig and outlives the change of stores, so it is told to read its
  // bindings again.
  inGameKeys->reload();
  open("settings");
  EXPECT_TRUE(box("settings", "check-sound-enabled")->isTicked()) << "a JSON true is not a setting: default";
  EXPECT_FALSE(box("settings", "check-music-enabled")->isTicked());
  EXPECT_EQ(caption("settings", "btnGameSpeed"), "Standard") << "a speed that is no number: the default";
  EXPECT_EQ(caption("settings", "btnGraphicsSize"), "HD");
  const auto told = [&log](const std::string& text)
  {
    // The iterators have to come from one and the same vector, so the warnings are held in a
    // local.
    const std::vector<std::string> warnings = log.warnings();
    return std::any_of(warnings.begin(), warnings.end(),
                       [&text](const std::string& warning)
                       { return warning.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(told("Config: 'sound-enabled' in"));
  EXPECT_TRUE(told("Config: 'texture-res' in"));
  // "fast" has the right JSON type, so it passes as a string and fails when it is read as a
  // number. Its message therefore differs from the ones for the wrong types and names the default
  // used.
  EXPECT_TRUE(told("Config: 'game-speed' in '" + z2d::utils::libraryDirectory() +
                   "config.json' is 'fast', not a number; the default '1' is used"));

  tick("settings", "check-sound-enabled");
  // One choice makes the store write its file. The good entries have to survive that, the binding
  // too, which this window does not show.
  std::map<std::string, std::string> saved = savedSettings();
  EXPECT_EQ(saved["sound-enabled"], "0");
  EXPECT_EQ(saved["music-enabled"], "0");
  EXPECT_EQ(saved["bind-ingame Zoom In"], "z");

  // A size out of range in the file is a damaged value: the default took its place, and the window
  // has nothing to say of it.
  EXPECT_EQ(saved["screen-res"], "1280x800");
  open("screen-res");
  EXPECT_EQ(text("screen-res", "statusText"), "");
  auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->contentArea()->readChildren().size(), 4u) << "the display's resolutions are still listed";
  picture("screen-res-window-bad-setting");
  EXPECT_EQ(savedSettings()["screen-res"], "1280x800") << "only a choice replaces it";
}

// Four showings share one pair of listeners: OK untouched, a choice the display takes, a choice it
// refuses, and Cancel on that same window. The fake display notes what it was asked to apply, and
// the listeners note what was stored, so the two can be checked apart.
TEST_F(SettingsWindowsTest, TheScreenResolutionWindowSizesTheWindowAndStoresOnlyWhatTheDisplayTook)
{
  std::vector<std::string> changed;
  for (const char* key : {"screen-res", "full-screen"})
  {
    config->addListener(key, this, [&changed](const std::string& which) { changed.push_back(which); });
  }
  open("screen-res");
  auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  const auto& rows = list->contentArea()->readChildren();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(text("screen-res", "windowTitle"), "Window Size");
  EXPECT_TRUE(box("screen-res", "check-full-screen")->isTicked()) << "the window covers the display";
  picture("screen-res-window");

  // Nothing changed: OK closes and stores nothing.
  tapControl("screen-res", "okButton");
  EXPECT_FALSE(windows->isWindowOpen("screen-res"));
  EXPECT_TRUE(changed.empty());
  frame();

  // A smaller window.
  open("screen-res");
  list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  // The rows run from the largest size down, and the one at index 2 is 1024x768, as the applied
  // mode below confirms.
  tapNode(list->contentArea()->readChildren()[2]);
  // The box was ticked when the window opened, so this tap asks for a plain window, which is the
  // false in the applied pair.
  tick("screen-res", "check-full-screen");
  EXPECT_EQ(text("screen-res", "windowTitle"), "Window Size");
  tapControl("screen-res", "okButton");
  // Exactly one applied mode also shows that the untouched OK in the first showing gave the
  // display nothing to do.
  ASSERT_EQ(screenModes.applied.size(), 1u);
  EXPECT_EQ(screenModes.applied[0].first, (wincontrollers::Resolution{1024, 768}));
  EXPECT_FALSE(screenModes.applied[0].second);
  EXPECT_EQ(savedSettings()["screen-res"], "1024x768");
  EXPECT_EQ(savedSettings()["full-screen"], "0");
  EXPECT_FALSE(windows->isWindowOpen("screen-res")) << "OK closes the window after a change too";
  frame();

  // A mode the display refuses: said in the window, which stays open; nothing stored.
  changed.clear();
  open("screen-res");
  list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  // A refusal is matched by size and full-screen flag together. The program is in a plain window
  // since the last round, so the row for 800x600 and one tap on the box are both needed to ask for
  // this pair.
  screenModes.refused.push_back({{800, 600}, true});
  tapNode(list->contentArea()->readChildren()[3]);
  tick("screen-res", "check-full-screen");
  tapControl("screen-res", "okButton");
  EXPECT_EQ(text("screen-res", "statusText"), "That size was refused: the display offers no such mode.");
  // The size and the mode are both stored after the display has agreed. Storing them first would
  // bring the refused mode back at the next start.
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(savedSettings()["screen-res"], "1024x768");
  EXPECT_EQ(savedSettings()["full-screen"], "0");
  EXPECT_TRUE(windows->isWindowOpen("screen-res"));
  picture("screen-res-window-refused");

  // Cancel closes whatever was chosen, and stores nothing.
  tapControl("screen-res", "cancelButton");
  EXPECT_FALSE(windows->isWindowOpen("screen-res"));
  EXPECT_TRUE(changed.empty());
  for (const char* key : {"screen-res", "full-screen"})
  {
    config->removeListener(key, this);
  }
}

// On a display smaller than the stored size the program runs in a smaller window: the window shows
// that size and mode, offers only the sizes that fit, and keeps one title whatever the box says.
TEST_F(SettingsWindowsTest, TheScreenResolutionWindowShowsTheModeTheProgramIsInAndOnlySizesThatFit)
{
  // The stored size and mode are checked first, because the test rests on their differing from
  // what the program runs in.
  ASSERT_EQ(config->getString("screen-res"), "1280x800");
  ASSERT_TRUE(config->getBool("full-screen"));
  // Both measures have to fit into the room of 1280 by 720. The 1024x768 mode is narrow enough but
  // 48 too high, so it goes, while 1280x720 fits exactly and stays.
  screenModes.offered = {{1920, 1080}, {1280, 800}, {1280, 720}, {1024, 768}, {800, 600}};
  screenModes.room = {1280, 720};
  screenModes.current = {1280, 720};
  screenModes.currentFullScreen = false;
  open("screen-res");
  auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> rows;
  for (engine::Node* row : list->contentArea()->readChildren())
  {
    // The first child is used without a check of its own below, so a row without children has to
    // stop the test here.
    ASSERT_FALSE(row->readChildren().empty());
    rows.push_back(static_cast<engine::ui::Text*>(row->readChildren()[0])->currentText());
  }
  // 1920x1080, 1280x800 and 1024x768 are too high for the display.
  EXPECT_EQ(rows, (std::vector<std::string>{"1280x720", "800x600"}));
  auto* controller =
      dynamic_cast<wincontrollers::ScreenResController*>(windows->findController("screen-res"));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->selectedResolution(), (wincontrollers::Resolution{1280, 720}));
  EXPECT_FALSE(box("screen-res", "check-full-screen")->isTicked());
  EXPECT_EQ(text("screen-res", "windowTitle"), "Window Size");
  picture("screen-res-window-small-display");
  // Two taps bring the box back to where it was, so the OK after the loop meets the window's
  // opening state.
  for (int i = 0; i < 2; ++i)
  {
    tick("screen-res", "check-full-screen");
    EXPECT_EQ(text("screen-res", "windowTitle"), "Window Size") << i;
  }
  // As it opened: OK closes and gives the window nothing.
  tapControl("screen-res", "okButton");
  EXPECT_FALSE(windows->isWindowOpen("screen-res"));
  EXPECT_TRUE(screenModes.applied.empty());
  // The stored size stays the larger one although the program runs at 1280x720, so a look at the
  // window on a small display does not lose the player's setting.
  EXPECT_EQ(config->getString("screen-res"), "1280x800");

  // A window the window system sized to no display mode is listed in its place, and chosen.
  screenModes.current = {1000, 600};
  // The closed window gets a frame to go, so the next one is built from the new current size.
  frame();
  open("screen-res");
  list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  rows.clear();
  for (engine::Node* row : list->contentArea()->readChildren())
  {
    rows.push_back(static_cast<engine::ui::Text*>(row->readChildren()[0])->currentText());
  }
  // The window's own size is sorted in among the modes: 1000 lies between the widths 1280 and 800.
  EXPECT_EQ(rows, (std::vector<std::string>{"1280x720", "1000x600", "800x600"}));
  controller = dynamic_cast<wincontrollers::ScreenResController*>(windows->findController("screen-res"));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->selectedResolution(), (wincontrollers::Resolution{1000, 600}));
}

// The room the display has for a window is its usable area less the frame a window manager draws: a
// mode larger gives its place to the largest window that fits; a window larger than the room (maximised,
// or covering the display in the window manager's own full screen) is not offered, the largest size that
// fits is chosen in its place. OK untouched changes nothing, but for a maximised window, which the
// player asks for a window of the size chosen.
TEST_F(SettingsWindowsTest, TheSizesOfferedFitWithTheWindowsFrame)
{
  // A row gives the fake display's state, then the sizes the window should list and the one it
  // should have chosen. Since the flag for a maximised window comes last and defaults to false,
  // the other rows leave it out.
  struct Case
  {
    const char* what;
    std::vector<wincontrollers::Resolution> offered;
    wincontrollers::Resolution room;
    wincontrollers::Resolution current;
    bool fullScreen;
    std::vector<std::string> rows;
    wincontrollers::Resolution chosen;
    bool maximised = false;
  };
  // A room of 1364x743 with modes 1366x768, 1024x768 and 800x600 shows the rule. The first is too
  // large and 1364x743 is listed for it, the second is too high at 768 and is dropped without a
  // second entry of that size, and the third fits.
  const Case cases[] = {
      {"no mode fits with the frame",
       {{1366, 768}},
       {1364, 743},
       {1364, 743},
       false,
       {"1364x743"},
       {1364, 743}},
      {"the display's own mode does not fit",
       {{1920, 1080}, {1680, 1050}, {1280, 800}},
       {1918, 1055},
       {1280, 800},
       false,
       {"1918x1055", "1680x1050", "1280x800"},
       {1280, 800}},
      {"full screen by the window manager",
       {{1366, 768}, {1024, 768}, {800, 600}},
       {1364, 743},
       {1366, 768},
       true,
       {"1364x743", "800x600"},
       {1364, 743}},
      {"maximised",
       {{1366, 768}, {800, 600}},
       {1364, 743},
       {1366, 749},
       false,
       {"1364x743", "800x600"},
       {1364, 743},
       true},
      {"maximised to the very size that fits",
       {{1366, 768}, {800, 600}},
       {1366, 749},
       {1366, 749},
       false,
       {"1366x749", "800x600"},
       {1366, 749},
       true},
  };
  for (const Case& c : cases)
  {
    screenModes.offered = c.offered;
    screenModes.room = c.room;
    screenModes.current = c.current;
    screenModes.currentFullScreen = c.fullScreen;
    screenModes.currentMaximised = c.maximised;
    // The fake display keeps what it applied from one case to the next, so the record is emptied
    // before the counts below.
    screenModes.applied.clear();
    open("screen-res");
    auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
    ASSERT_NE(list, nullptr) << c.what;
    std::vector<std::string> rows;
    for (engine::Node* row : list->contentArea()->readChildren())
    {
      rows.push_back(static_cast<engine::ui::Text*>(row->readChildren()[0])->currentText());
    }
    EXPECT_EQ(rows, c.rows) << c.what;
    auto* controller =
        dynamic_cast<wincontrollers::ScreenResController*>(windows->findController("screen-res"));
    ASSERT_NE(controller, nullptr) << c.what;
    EXPECT_EQ(controller->selectedResolution(), c.chosen) << c.what;
    EXPECT_EQ(box("screen-res", "check-full-screen")->isTicked(), c.fullScreen) << c.what;
    tapControl("screen-res", "okButton");
    EXPECT_FALSE(windows->isWindowOpen("screen-res")) << c.what;
    // A maximised window is left by OK even when the chosen size equals its present one, as in the
    // last case at 1366x749. Comparing sizes alone would find nothing to do there.
    if (c.maximised)
    {
      ASSERT_EQ(screenModes.applied.size(), 1u) << c.what << ": OK left the window maximised";
      EXPECT_EQ(screenModes.applied[0].first, c.chosen) << c.what;
      EXPECT_FALSE(screenModes.applied[0].second) << c.what;
    }
    else
    {
      EXPECT_TRUE(screenModes.applied.empty()) << c.what << ": OK untouched changed the window";
    }
    frame();
  }
  // The last case left the maximised flag set and a room of 1366x749. Both are put back, or the
  // window below would be applied for being maximised and not for the change of the box.
  screenModes.currentMaximised = false;
  screenModes.applied.clear();
  screenModes.room = {1364, 743};
  // Out of the window manager's full screen by the box alone: a window of the largest size that fits.
  screenModes.current = {1366, 768};
  screenModes.currentFullScreen = true;
  open("screen-res");
  tick("screen-res", "check-full-screen");
  tapControl("screen-res", "okButton");
  ASSERT_EQ(screenModes.applied.size(), 1u);
  // The current size of 1366x768 does not fit the room, so the choice falls on 1364x743 although
  // no row was tapped.
  EXPECT_EQ(screenModes.applied[0].first, (wincontrollers::Resolution{1364, 743}));
  EXPECT_FALSE(screenModes.applied[0].second);
}

// When the list of modes fails, the window says why and falls back on the size the program has.
// The sizes set along with the error must not appear, so one row is left.
TEST_F(SettingsWindowsTest, ADisplayThatCannotTellItsResolutionsStillOffersTheWindowsOwn)
{
  screenModes.listError = "no display";
  screenModes.offered.assign(30, {640, 480});
  open("screen-res");
  EXPECT_EQ(text("screen-res", "statusText"), "The display's resolutions are unknown: no display.");
  auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_EQ(list->contentArea()->readChildren().size(), 1u);
  // The point lies over the list. A false result means that no list took the wheel turn, which
  // leaves it free for something else.
  EXPECT_FALSE(windows->handleScroll(engine::Vector2F(512, 460), engine::Vector2F(0, -40)))
      << "a list that fits does not scroll";
}

TEST_F(SettingsWindowsTest, ALongResolutionListScrollsWithTheWheel)
{
  screenModes.offered.clear();
  for (int i = 0; i < 20; ++i)
  {
    // The sizes fall from 2000x1000 to 1240x620, twenty different ones, so none can be merged as a
    // duplicate.
    screenModes.offered.push_back({2000 - 40 * i, 1000 - 20 * i});
  }
  open("screen-res");
  auto* list = dynamic_cast<engine::ui::ScrollView*>(control("screen-res", "resolutionList"));
  ASSERT_NE(list, nullptr);
  const float top = list->contentAreaPosition().y;
  EXPECT_TRUE(windows->handleScroll(engine::Vector2F(512, 460), engine::Vector2F(0, 100)));
  // The content starts at a negative y when it is longer than its view and comes to rest at 0. A
  // start of -250 would move to -150, while a start of -60 would stop at 0, which is what the
  // minimum allows for.
  EXPECT_FLOAT_EQ(list->contentAreaPosition().y, std::min(top + 100.0f, 0.0f));
  EXPECT_TRUE(windows->handleScroll(engine::Vector2F(512, 460), engine::Vector2F(0, 5000)));
  // A turn far longer than the list must not push the rows past the end of the view.
  EXPECT_FLOAT_EQ(list->contentAreaPosition().y, 0.0f) << "the list stops at its end";
}

// The rows fit a sensitivity of 1 + 0.99 * percent, which maps 0 to 100 percent onto 1 to 100.
// Percents are whole numbers, so a value can change on the way there and back: 4 gives 3 percent,
// and 3 percent gives 3.97.
TEST(MouseSensitivity, PercentsAndSensitivitiesConvertBothWays)
{
  struct Row
  {
    float stored;
    std::int32_t percent;
    float storedBack;
  };
  // Values outside the range end at its edges: 0 and -3 come back as 1, and 250 comes back as 100.
  // The value 50.5 lies exactly on 50 percent and returns unchanged.
  const Row rows[] = {{0.0f, 0, 1.0f},  {-3.0f, 0, 1.0f}, {250.0f, 100, 100.0f}, {50.5f, 50, 50.5f},
                      {4.0f, 3, 3.97f}, {1.0f, 0, 1.0f},  {100.0f, 100, 100.0f}};
  for (const Row& row : rows)
  {
    const std::int32_t percent = wincontrollers::MouseSettingsController::percentOfSensitivity(row.stored);
    EXPECT_EQ(percent, row.percent) << row.stored;
    EXPECT_NEAR(wincontrollers::MouseSettingsController::sensitivityOfPercent(percent), row.storedBack, 1e-4)
        << row.stored;
  }
  // NaN fails every ordered comparison, so a plain range check can let it through, and converting
  // it to an integer is undefined in C++. It has to give a definite 0.
  EXPECT_EQ(wincontrollers::MouseSettingsController::percentOfSensitivity(std::nanf("")), 0);
}

// Boxes and sliders are stored at different times: a tick is in the file straight away, while a
// moved slider leaves the old value there until the window closes.
TEST_F(SettingsWindowsTest, TheMouseWindowStoresBoxesAtOnceAndSlidersOnClosing)
{
  open("settings-mouse");
  auto* xSlider = dynamic_cast<engine::ui::Slider*>(control("settings-mouse", "slider-x-scroll"));
  auto* ySlider = dynamic_cast<engine::ui::Slider*>(control("settings-mouse", "slider-y-scroll"));
  ASSERT_NE(xSlider, nullptr);
  ASSERT_NE(ySlider, nullptr);
  EXPECT_EQ(xSlider->currentPercent(), 3) << "the default sensitivity 4";
  EXPECT_TRUE(box("settings-mouse", "check-mouse-wheel-zoom")->isTicked());
  EXPECT_FALSE(box("settings-mouse", "check-invert-x-scroll")->isTicked());

  tick("settings-mouse", "check-invert-x-scroll");
  EXPECT_EQ(savedSettings()["invert-scroll-x"], "1");
  EXPECT_EQ(savedSettings()["invert-scroll-y"], "0");
  tick("settings-mouse", "check-mouse-wheel-zoom");
  EXPECT_EQ(savedSettings()["mouse-wheel-zoom"], "0");

  // A tap three quarters along the horizontal slider.
  const engine::Extent2F size = xSlider->readContentExtent();
  const engine::Vector2F at = xSlider->mapLocalToWorld(engine::Vector2F(size.width * 0.75f, size.height / 2));
  tapAt(at.x, at.y);
  // The percent reached depends on the slider's own geometry, so it is checked loosely against 75,
  // and the stored value is compared with this percent later.
  const std::int32_t percent = xSlider->currentPercent();
  EXPECT_NEAR(percent, 75, 2);
  EXPECT_EQ(savedSettings()["scroll-sensitivity-x"], "4") << "sliders are stored on closing";
  picture("settings-mouse-window");

  tapControl("settings-mouse", "closeButton");
  EXPECT_FALSE(windows->isWindowOpen("settings-mouse"));
  core::Config restarted;
  EXPECT_NEAR(restarted.getFloat("scroll-sensitivity-x"),
              wincontrollers::MouseSettingsController::sensitivityOfPercent(percent), 1e-4);
  // The vertical slider was not touched, yet closing stores it as well. Its default 4 was shown as
  // 3 percent, and 3 percent is written back as 3.97.
  EXPECT_FLOAT_EQ(restarted.getFloat("scroll-sensitivity-y"), 3.97f);
  EXPECT_TRUE(restarted.getBool("invert-scroll-x"));
  EXPECT_FALSE(restarted.getBool("mouse-wheel-zoom"));
}

TEST_F(SettingsWindowsTest, TheMouseDefaultsLeaveTheWheelZoomAlone)
{
  // All three settings are moved off their defaults first, so the reset can be seen on two of them
  // and its absence on the third. The 250 is above the range and shows as 100 percent.
  config->setString("invert-scroll-y", "1");
  config->setString("scroll-sensitivity-y", "250");
  config->setString("mouse-wheel-zoom", "0");
  open("settings-mouse");
  auto* ySlider = dynamic_cast<engine::ui::Slider*>(control("settings-mouse", "slider-y-scroll"));
  EXPECT_EQ(ySlider->currentPercent(), 100);
  EXPECT_TRUE(box("settings-mouse", "check-invert-y-scroll")->isTicked());
  tapControl("settings-mouse", "resetButton");
  EXPECT_EQ(ySlider->currentPercent(), 3);
  EXPECT_FALSE(box("settings-mouse", "check-invert-y-scroll")->isTicked());
  EXPECT_FALSE(box("settings-mouse", "check-mouse-wheel-zoom")->isTicked());
  EXPECT_EQ(savedSettings()["invert-scroll-y"], "0");
  EXPECT_EQ(savedSettings()["mouse-wheel-zoom"], "0");
  tapControl("settings-mouse", "closeButton");
  // Closing writes the sensitivity that belongs to 3 percent, with the six decimals of
  // std::to_string: "3.970000" and not the default's own "4".
  EXPECT_EQ(config->getString("scroll-sensitivity-y"), std::to_string(3.97f));
}

// Adds to the settings fixture what the keyboard window needs: battle commands that note their
// names in place of acting, and helpers that find a row by its description and try a key on the
// battle screen's map.
class KeyboardWindowTest : public SettingsWindowsTest
{
protected:
  void SetUp() override
  {
    SettingsWindowsTest::SetUp();
    // A skip or a fatal failure in the base SetUp() returns from that function alone. Without this
    // check the lines below would use services that may not have been built.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The battle's commands of the keys are recorded in place of the game's own.
    for (const char* name : {"zoomIn", "zoomOut", "endTurn", "cancel", "selectNextEntity", "showMainMenu"})
    {
      // The name is freed before it is registered again, so the recorder is what a key runs. The
      // names are string literals, which last for the whole program, so the lambda may keep the
      // bare pointer.
      commands->removeCommand(name);
      commands->registerCommand(
          name, [this, name] { ran.push_back(name); }, "", this);
    }
  }

  engine::ui::ListView* list()
  {
    return dynamic_cast<engine::ui::ListView*>(control("settings-keyboard", "listShortcuts"));
  }
  std::size_t rowOf(const std::string& description)
  {
    // Rows are found through the order of the rebindable keys, which the list has to share. An
    // unknown description gives the number of entries, an index past the last row, which at() in
    // row() rejects instead of picking a wrong row.
    const auto& entries = rebindable->entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      if (entries[i].description == description)
        return i;
    }
    return entries.size();
  }
  engine::ui::Widget* row(const std::string& description)
  {
    return list()->allItems().at(rowOf(description));
  }
  // The primary and alternate label of the row.
  std::pair<std::string, std::string> labels(const std::string& description)
  {
    const auto& children = row(description)->readChildren();
    return {dynamic_cast<engine::ui::Text*>(children[0])->currentText(),
            dynamic_cast<engine::ui::Text*>(children[1])->currentText()};
  }
  // Brings the row into the list's view with the wheel, and taps it.
  void chooseRow(const std::string& description)
  {
    engine::ui::Widget* chosen = row(description);
    const engine::Vector2F listOrigin = list()->mapLocalToWorld(engine::Vector2F(0, 0));
    // The number of turns is bounded, so a row that cannot be brought into view makes the test
    // fail and does not hang it.
    for (int turns = 0; turns < 40; ++turns)
    {
      // The row's lower edge is measured again at each turn, because the wheel moves the content
      // while the list itself stays in place.
      const float y = chosen->mapLocalToWorld(engine::Vector2F(0, 0)).y;
      // The row has to lie in view as a whole, lower and upper edge, or the tap on its middle
      // could miss the list.
      if (y >= listOrigin.y &&
          y + chosen->readContentExtent().height <= listOrigin.y + list()->readContentExtent().height)
        break;
      // World y grows upwards. A row below the view needs a positive turn, which moves the content
      // up, and a row above it needs a negative one.
      windows->handleScroll(engine::Vector2F(listOrigin.x + 20, listOrigin.y + 20),
                            engine::Vector2F(0, y < listOrigin.y ? 40.0f : -40.0f));
      frame();
    }
    tapNode(chosen);
  }
  std::string stored(const std::string& key) { return config->getString(key); }
  // The key goes straight to the battle screen's map, past the window's capture, so bindings can
  // be tried while the window is open. The result is true when the key ran this one command and
  // nothing else. The record is not emptied afterwards, so tests clear it before they look at it
  // themselves.
  bool runs(std::int32_t code, const std::string& command)
  {
    ran.clear();
    inGameKeys->handleKey(code, false, false, false);
    return ran == std::vector<std::string>{command};
  }

  std::vector<std::string> ran;
};

TEST_F(KeyboardWindowTest, TheRowsShowTheDefaultKeys)
{
  open("settings-keyboard");
  ASSERT_NE(list(), nullptr);
  // As many rows as rebindable keys is also what lets rowOf() use one index for both.
  ASSERT_EQ(list()->allItems().size(), rebindable->entries().size());
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected = {
      {"End Turn", {"[enter]", ""}},         {"Menu", {"[escape]", ""}},
      {"Cancel", {"[backspace]", ""}},       {"Pan Up", {"[w]", "[up arrow]"}},
      {"Pan Left", {"[a]", "[left arrow]"}}, {"Zoom In", {"[=]", ""}}};
  for (const auto& [description, keys] : expected)
  {
    EXPECT_EQ(labels(description), keys) << description;
  }
  EXPECT_FALSE(control("settings-keyboard", "typeKeyPanel")->readVisibility());
  picture("settings-keyboard-window");
}

// Four rebindings cover the different cases: a free key, a key taken from another command, a
// command's own default, and its own alternate. After them the running map and a map built over a
// restarted store have to agree on the result.
TEST_F(KeyboardWindowTest, ARowTouchedAndAKeyPressedRebindsTheBattleScreensKeysAndPersists)
{
  open("settings-keyboard");
  chooseRow("Zoom In");
  EXPECT_TRUE(control("settings-keyboard", "typeKeyPanel")->readVisibility());
  EXPECT_EQ(text("settings-keyboard", "typeKeyText"), "Press the new key for 'Zoom In'");
  picture("settings-keyboard-waiting");
  press(Key::Z);
  EXPECT_FALSE(control("settings-keyboard", "typeKeyPanel")->readVisibility());
  // The new key becomes the primary one and the old primary moves to the alternate place, so "="
  // goes on zooming in beside "z".
  EXPECT_EQ(labels("Zoom In"), std::make_pair(std::string("[z]"), std::string("[=]")));
  EXPECT_EQ(stored("bind-ingame Zoom In"), "z");
  EXPECT_EQ(stored("bind-ingame-alternate Zoom In"), "=");
  EXPECT_TRUE(runs(Key::Z, "zoomIn"));
  EXPECT_TRUE(runs(Key::EQUALS, "zoomIn"));

  chooseRow("Cancel");
  press(Key::SPACE);
  EXPECT_EQ(labels("Select Next Unit"), std::make_pair(std::string(), std::string()));
  // A taken key has to be stored as "none". An empty setting means that there is no override, and
  // the default space would return to this command while Cancel holds it too.
  EXPECT_EQ(stored("bind-ingame Select Next Unit"), "none");
  EXPECT_EQ(labels("Cancel"), std::make_pair(std::string("[space]"), std::string("[backspace]")));
  EXPECT_TRUE(runs(Key::SPACE, "cancel"));
  EXPECT_TRUE(runs(Key::BACKSPACE, "cancel"));

  chooseRow("Menu");
  press(Key::ESCAPE);
  EXPECT_TRUE(windows->isWindowOpen("settings-keyboard")) << "escape was captured, not the window's cancel";
  EXPECT_EQ(stored("bind-ingame Menu"), "") << "the default needs no override";
  EXPECT_EQ(labels("Menu"), std::make_pair(std::string("[escape]"), std::string()));

  chooseRow("Pan Up");
  press(Key::UP_ARROW);
  // The up arrow was already this row's alternate, so the two keys change places and neither
  // appears twice.
  EXPECT_EQ(labels("Pan Up"), std::make_pair(std::string("[up arrow]"), std::string("[w]")));
  // Index 1 of the held keys answers for Pan Up. Panning goes by keys held down and not by
  // commands, so runs() cannot test it.
  EXPECT_EQ(inGameKeys->heldKey(1), Key::UP_ARROW);
  EXPECT_EQ(inGameKeys->heldAlternateKey(1), Key::W);

  // Keys pressed while no row waits run nothing and leave the window open.
  ran.clear();
  // The open window keeps keys to itself even when no row waits. Otherwise enter would end the
  // turn behind it and escape would close it.
  press(Key::ENTER);
  press(Key::ESCAPE);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(windows->isWindowOpen("settings-keyboard"));

  // A settings store started again, and a battle-screen key map over it, know the new keys.
  core::Config restarted;
  // The new map shares the command registry with the old one, so its keys reach the same
  // recorders, but it takes its bindings from the restarted store.
  menuui::KeyMap restartedKeys(*queries, *commands, "bind-ingame ", "bind-ingame-alternate ", restarted,
                               &*rebindable, keyNames);
  ran.clear();
  restartedKeys.handleKey(Key::Z, false, false, false);
  restartedKeys.handleKey(Key::SPACE, false, false, false);
  EXPECT_EQ(ran, (std::vector<std::string>{"zoomIn", "cancel"}));
  EXPECT_EQ(restartedKeys.heldKey(1), Key::UP_ARROW);

  tapControl("settings-keyboard", "closeButton");
  EXPECT_FALSE(windows->isWindowOpen("settings-keyboard"));
  frame();
  frame();
  // With the window gone, keys reach the key maps again: escape is the window manager's cancel.
  open("settings");
  // Escape closing the other window proves that the capture is gone. While the keyboard window was
  // open the same key had no such effect.
  press(Key::ESCAPE);
  EXPECT_FALSE(windows->isWindowOpen("settings"));
}

// The window's key capture ends with the window, not with its controller a frame later: a key pressed
// in between rebinds nothing, and a window closed and opened again at once keeps its capture.
TEST_F(KeyboardWindowTest, AClosedWindowCapturesNoKeyAndAReopenedOneKeepsItsCapture)
{
  open("settings-keyboard");
  chooseRow("Zoom In");
  // No frame is run between closing and the key press, so the key arrives while the controller
  // still exists and a row was waiting for it.
  windows->closeWindow("settings-keyboard");
  press(Key::Z);
  EXPECT_EQ(stored("bind-ingame Zoom In"), "");
  EXPECT_TRUE(runs(Key::EQUALS, "zoomIn"));
  EXPECT_FALSE(runs(Key::Z, "zoomIn"));
  frame();

  open("settings-keyboard");
  // Closing and showing without a frame between makes the old controller go after the new one has
  // set up its capture. The old one must not take the new capture away with it, and the two frames
  // below give it time to try.
  windows->closeWindow("settings-keyboard");
  windows->showWindow("settings-keyboard");
  frame();
  frame();
  ASSERT_TRUE(windows->isWindowOpen("settings-keyboard"));
  chooseRow("Zoom In");
  press(Key::Z);
  EXPECT_EQ(stored("bind-ingame Zoom In"), "z");
  EXPECT_TRUE(runs(Key::Z, "zoomIn"));
}

TEST_F(KeyboardWindowTest, TheLastRowTouchedAndTheFirstKeyPressedAreTheOnesTaken)
{
  open("settings-keyboard");
  // The second choice replaces the first while the panel still waits, so one key press changes End
  // Turn and leaves Zoom In alone.
  chooseRow("Zoom In");
  chooseRow("End Turn");
  EXPECT_EQ(text("settings-keyboard", "typeKeyText"), "Press the new key for 'End Turn'");
  // Ctrl pressed first is the key itself, not a modifier of the next one.
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, Key::CTRL, 0});
  // The frame delivers Ctrl by itself, with no release, so the key is taken as soon as it goes
  // down. The Z that follows comes while Ctrl is held and finds no row waiting.
  frame();
  press(Key::Z);
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Release, Key::CTRL, 0});
  frame();
  EXPECT_EQ(stored("bind-ingame End Turn"), "ctrl");
  EXPECT_EQ(stored("bind-ingame-alternate End Turn"), "enter");
  EXPECT_EQ(stored("bind-ingame Zoom In"), "");
  EXPECT_EQ(labels("End Turn"), std::make_pair(std::string("[ctrl]"), std::string("[enter]")));
  EXPECT_TRUE(runs(Key::CTRL, "endTurn"));
}

TEST_F(KeyboardWindowTest, TheDefaultsButtonRestoresEveryKeyAtOnce)
{
  config->setString("bind-ingame Zoom In", "z");
  config->setString("bind-ingame-alternate Zoom In", "=");
  config->setString("bind-ingame Select Next Unit", "none");
  // The bindings were written straight into the store, so the battle screen's map has to read them
  // before the reset can be seen to change them.
  inGameKeys->reload();
  open("settings-keyboard");
  EXPECT_EQ(labels("Zoom In"), std::make_pair(std::string("[z]"), std::string("[=]")));
  tapControl("settings-keyboard", "resetButton");
  EXPECT_EQ(labels("Zoom In"), std::make_pair(std::string("[=]"), std::string()));
  EXPECT_EQ(labels("Select Next Unit"), std::make_pair(std::string("[space]"), std::string()));
  std::vector<std::string> bindings;
  // The prefix also covers the settings that begin with "bind-ingame-alternate", so one query
  // finds both kinds. The reset has to remove the overrides, not store the default keys as new
  // ones.
  config->keysWithPrefix("bind-ingame", bindings);
  EXPECT_TRUE(bindings.empty());
  EXPECT_TRUE(runs(Key::EQUALS, "zoomIn"));
  EXPECT_TRUE(runs(Key::SPACE, "selectNextEntity"));
  ran.clear();
  // The old key has to stop working at once in the running map, not after a restart.
  inGameKeys->handleKey(Key::Z, false, false, false);
  EXPECT_TRUE(ran.empty());
}

TEST_F(KeyboardWindowTest, KeyTextsCarryTheirModifiers)
{
  using Controller = wincontrollers::KeyboardSettingsController;
  EXPECT_EQ(Controller::keyText(keyNames, Key::Z), "z");
  // A modifier is added to the key code as a number, 4096 for ctrl and 8192 for cmd. With both
  // added the text names ctrl first, whatever the order of the sum.
  EXPECT_EQ(Controller::keyText(keyNames, Key::Z + 4096), "ctrl + z");
  EXPECT_EQ(Controller::keyText(keyNames, Key::Z + 8192), "cmd + z");
  EXPECT_EQ(Controller::keyText(keyNames, Key::Z + 4096 + 8192), "ctrl + cmd + z");
  // A code without a known key gives an empty text and no stray modifier or separator.
  EXPECT_EQ(Controller::keyText(keyNames, 99999), "");
}

} // namespace
