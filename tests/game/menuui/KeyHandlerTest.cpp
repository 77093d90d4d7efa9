// The key handler on a running Director: key presses, releases and typed characters queued at the
// platform's view reach the capture hook, the text-entry map, the top window's map and the window
// manager's map in that order, with the modifiers held at the time; codes outside the key table are
// ignored with a log line.
#include "game/menuui/KeyHandler.h"
#include "platform/uikit/KeyInput.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/menuui/KeyRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using namespace menuuitest;
using platform::uikit::KeyReport;

class KeyHandlerTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    attachView(640.0f, 480.0f);
    director->runFrameWithStep(0.0f);
    handler.emplace();
    windowManagerMap = rig.plainMap();
    windowManagerMap->setShortcut(GRAVE, "showCommandInterface();");
    windowManagerMap->setShortcut(ESCAPE, "genericCancel();");
    windowManagerMap->setShortcut(SPACE, "genericContinue();");
    handler->setPrimaryKeyMap(windowManagerMap.get());
    battleMap = rig.inGameMap();
  }
  void TearDown() override
  {
    handler.reset();
    DirectorFixture::TearDown();
  }

  // Reports queued at the view, taken by the next frame's input poll.
  void press(std::int32_t code) { platform::uikit::pushScriptedKey({KeyReport::Kind::Press, code, 0}); }
  void release(std::int32_t code) { platform::uikit::pushScriptedKey({KeyReport::Kind::Release, code, 0}); }
  void type(std::uint16_t character)
  {
    platform::uikit::pushScriptedKey({KeyReport::Kind::Character, 0, character});
  }
  void tap(std::int32_t code)
  {
    press(code);
    release(code);
  }
  std::vector<std::string> frame()
  {
    director->runFrameWithStep(1.0f / 60.0f);
    return rig.takeRan();
  }

  KeyRig rig;
  std::optional<menuui::KeyHandler> handler;
  std::unique_ptr<menuui::KeyMap> windowManagerMap;
  std::unique_ptr<menuui::KeyMap> battleMap;
};

using Ran = std::vector<std::string>;

TEST_F(KeyHandlerTest, TheTopWindowsMapComesFirstAndTheWindowManagersTakesWhatItLeaves)
{
  tap(ESCAPE);
  EXPECT_EQ(frame(), Ran{"genericCancel"}) << "no window map: the window manager's";

  handler->setWindowKeyMap(battleMap.get());
  tap(ESCAPE);
  tap(GRAVE);
  tap(SPACE);
  EXPECT_EQ(frame(), (Ran{"showMainMenu", "showCommandInterface", "selectNextEntity"}));

  // A window map whose callback leaves the press unconsumed passes it on.
  battleMap->setHandler(ENTER, [this] { rig.ran.push_back("window callback"); });
  windowManagerMap->setShortcut(ENTER, "genericContinue();");
  tap(ENTER);
  EXPECT_EQ(frame(), (Ran{"window callback", "genericContinue"}));

  handler->setWindowKeyMap(nullptr);
  tap(E);
  EXPECT_EQ(frame(), Ran{}) << "the window manager binds no e";
}

TEST_F(KeyHandlerTest, ModifiersAreTheKeysHeldBeforeThePress)
{
  windowManagerMap->setShortcut(C + 4096, "zoomIn();");
  windowManagerMap->setShortcut(C, "zoomOut();");
  windowManagerMap->setShortcut(C + 8192 + 16384, "endTurn();");
  press(CTRL);
  tap(C);
  release(CTRL);
  press(RIGHT_CTRL);
  tap(C);
  release(RIGHT_CTRL);
  press(HYPER);
  press(SHIFT);
  tap(C);
  release(SHIFT);
  release(HYPER);
  EXPECT_EQ(frame(), (Ran{"zoomIn", "zoomOut", "endTurn"})) << "right ctrl is no ctrl";
  EXPECT_FALSE(handler->isKeyHeld(CTRL));
  EXPECT_FALSE(handler->isKeyHeld(C));
}

TEST_F(KeyHandlerTest, TheCaptureHookTakesEveryPressAndTheKeyIsStillHeld)
{
  handler->setWindowKeyMap(battleMap.get());
  struct Captured
  {
    std::int32_t code;
    bool ctrl, hyper;
  };
  std::vector<Captured> captured;
  handler->setKeyCaptureHook(
      [&](std::int32_t code, bool ctrl, bool hyper) {
        captured.push_back({code, ctrl, hyper});
      });
  press(CTRL);
  press(ENTER);
  EXPECT_EQ(frame(), Ran{}) << "no command runs while the hook is set";
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[1].code, ENTER);
  EXPECT_TRUE(captured[1].ctrl);
  EXPECT_FALSE(captured[1].hyper);
  EXPECT_TRUE(handler->isKeyHeld(ENTER));

  // The settings window's hook takes one key and removes itself.
  handler->setKeyCaptureHook([this](std::int32_t, bool, bool) { handler->setKeyCaptureHook(nullptr); });
  release(CTRL);
  release(ENTER);
  tap(W);
  tap(ENTER);
  EXPECT_EQ(frame(), Ran{"endTurn"});
}

TEST_F(KeyHandlerTest, ATextEntryMapTakesEveryKeyAndTheTypedText)
{
  handler->setWindowKeyMap(battleMap.get());
  std::unique_ptr<menuui::KeyMap> console = rig.plainMap();
  std::string typed;
  console->setTextHandler([&typed](const std::string& text) { typed += text; });
  console->setShortcut(ENTER, "zoomIn();");
  console->setShortcut(ESCAPE, "zoomOut();");

  type('a'); // no text entry: nothing
  EXPECT_EQ(frame(), Ran{});
  handler->setTextEntryKeyMap(console.get());
  press(W);
  frame();
  EXPECT_FALSE(handler->isActionHeld(1)) << "no pan while text is typed";
  release(W);
  for (const char c : std::string("hi there"))
  {
    type(static_cast<std::uint16_t>(c));
  }
  type(10); // a line feed acts as "enter"
  tap(ESCAPE);
  tap(SPACE);
  type(233); // a character outside the printable range is ignored
  EXPECT_EQ(frame(), (Ran{"zoomIn", "zoomOut"})) << "neither the battle's nor the window manager's map";
  EXPECT_EQ(typed, "hi there");

  handler->setTextEntryKeyMap(nullptr);
  type(13);
  type(167); // the section sign stands for the console key
  EXPECT_EQ(frame(), (Ran{"endTurn", "showCommandInterface"}));
  EXPECT_EQ(typed, "hi there");
}

TEST_F(KeyHandlerTest, AHeldActionFollowsItsPrimaryAndAlternateKeys)
{
  EXPECT_FALSE(handler->isActionHeld(1)) << "no window map";
  handler->setWindowKeyMap(battleMap.get());
  press(W);
  frame();
  EXPECT_TRUE(handler->isActionHeld(1));
  EXPECT_FALSE(handler->isActionHeld(3));
  release(W);
  press(UP_ARROW);
  frame();
  EXPECT_TRUE(handler->isActionHeld(1));
  release(UP_ARROW);
  frame();
  EXPECT_FALSE(handler->isActionHeld(1));
  EXPECT_FALSE(handler->isActionHeld(99)) << "an action without a binding";
}

TEST_F(KeyHandlerTest, KeyCodesOutsideTheTableAreIgnoredWithALogLine)
{
  windowManagerMap->setShortcut(300, "endTurn();");
  testsupport::LogLines log;
  press(300);
  press(-4);
  release(300);
  press(0);
  EXPECT_EQ(frame(), Ran{});
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Ignoring key code 300: it is not in the key table",
                                                      "Ignoring key code -4: it is not in the key table",
                                                      "Ignoring key code 300: it is not in the key table"}));
  EXPECT_FALSE(handler->isKeyHeld(300));
  // The handler goes on as before.
  tap(ESCAPE);
  EXPECT_EQ(frame(), Ran{"genericCancel"});
}

} // namespace
