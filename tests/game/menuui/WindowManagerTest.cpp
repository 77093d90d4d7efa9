// The window manager in a real frame loop on the GL device: windows opened, stacked, replaced and
// closed by name and by their own buttons (taps through the platform layer's scripted input), the two
// scenes following the open windows, and bad names and files refused with the open windows left as
// they were.
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "tests/game/menuui/WindowRig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using menuuitest::WindowRig;
using Open = std::vector<std::pair<std::string, int>>;
constexpr int kFirst = -2147483647;

class WindowManagerTest : public WindowRig
{
};

TEST_F(WindowManagerTest, WindowsStackByOrderNumberAndAnOpenWindowKeepsItsPlace)
{
  windows->showWindow("start-menu");
  windows->showWindow("settings");
  frame();
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}, {"settings", kFirst + 1}}));
  EXPECT_EQ(windows->topWindowController(), windows->findController("settings"));
  // Both trees are on the menu layer, the newer one drawn above.
  engine::Node* startRoot = windows->findController("start-menu")->rootNode();
  engine::Node* settingsRoot = windows->findController("settings")->rootNode();
  EXPECT_EQ(startRoot->readParent(), menuLayer);
  EXPECT_EQ(settingsRoot->readParent(), menuLayer);

  // Asking again for an open window neither reloads it nor brings it to the top.
  windows->showWindow("start-menu");
  EXPECT_EQ(windows->findController("start-menu")->rootNode(), startRoot);
  EXPECT_EQ(windows->topWindowController(), windows->findController("settings"));
  EXPECT_EQ(windows->menuWindowCount(), 2);
  picture("window-manager-stacked");
}

TEST_F(WindowManagerTest, AClosedWindowLeavesTheSceneAndReopensAsANewWindowOnTop)
{
  windows->showWindow("start-menu");
  windows->showWindow("message");
  engine::Node* oldRoot = windows->findController("message")->rootNode();
  oldRoot->addReference();
  windows->closeWindow("message");
  EXPECT_FALSE(windows->isWindowOpen("message"));
  EXPECT_EQ(oldRoot->readParent(), nullptr);
  EXPECT_EQ(windows->menuWindowCount(), 1);
  frame();

  windows->showWindow("message");
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_NE(windows->findController("message")->rootNode(), oldRoot);
  EXPECT_EQ(windows->findController("message")->order, kFirst + 2);
  EXPECT_EQ(windows->topWindowController(), windows->findController("message"));
  oldRoot->dropReference();
  // Closing a name that is not open changes nothing.
  windows->closeWindow("about");
  EXPECT_EQ(windows->menuWindowCount(), 2);
}

TEST_F(WindowManagerTest, ButtonsOpenSwitchAndCloseWindowsThroughTheirScripts)
{
  windows->showWindow("start-menu");
  frame();
  tapControl("start-menu", "settingsButton");
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}, {"settings", kFirst + 1}}));

  // The settings window's close button closes the window whose button is running: the tree leaves the
  // scene and the controller is deleted on the next frame, under the sanitizers.
  tapControl("settings", "closeButton");
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}}));
  frame();
  frame();

  // "switchWindow" replaces the current window.
  tapControl("start-menu", "newGameButton");
  EXPECT_EQ(openWindows(), (Open{{"new-game", kFirst + 2}}));
  tapControl("new-game", "backButton");
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst + 3}}));
}

TEST_F(WindowManagerTest, AModalWindowTakesTouchesMeantForTheWindowBelow)
{
  windows->showWindow("start-menu");
  frame();
  engine::Node* about =
      menuui::findTextByName(windows->findController("start-menu")->rootNode(), "aboutButton");
  const engine::Vector2F aboutPoint = about->mapLocalToWorld(engine::Vector2F(10, 10));
  windows->showWindow("message");
  frame();
  // The message's shade covers the start menu: the tap reaches no start-menu button.
  tapAt(aboutPoint.x, aboutPoint.y + 100);
  tapAt(aboutPoint.x, aboutPoint.y);
  EXPECT_FALSE(windows->isWindowOpen("about"));
  picture("window-manager-modal-message");
  // Once the message is dismissed, the same tap opens the about window.
  tapControl("message", "okButton");
  tapAt(aboutPoint.x, aboutPoint.y);
  EXPECT_TRUE(windows->isWindowOpen("about"));
}

TEST_F(WindowManagerTest, AHudWindowShowsTheGameSceneAndLetsTouchesThroughToTheMap)
{
  // A button standing for the map, under the HUD windows.
  int mapTaps = 0;
  engine::ui::Button* map = engine::ui::Button::make();
  map->assignContentExtent(engine::Extent2F(kWidth, kHeight));
  map->assignIgnoreContentSize(false);
  map->assignAnchor(engine::Vector2F(0, 0));
  map->assignTouchEnabled(true);
  map->setClickCallback([&mapTaps](engine::Ref*) { ++mapTaps; });
  hudLayer->attachChildAtDepth(map, -1);

  windows->showWindowClosingOthers("map-overlay");
  frame();
  EXPECT_FALSE(windows->isMenuSceneCurrent());
  EXPECT_EQ(director->readRunningScene(), gameScene);
  EXPECT_EQ(windows->hudWindowCount(), 1);
  tapAt(500, 300);
  EXPECT_EQ(mapTaps, 1);

  // Its menu button opens a menu window, which brings the menu scene back.
  tapControl("map-overlay", "mainMenuButton");
  EXPECT_TRUE(windows->isWindowOpen("settings"));
  EXPECT_TRUE(windows->isMenuSceneCurrent());
  EXPECT_EQ(director->readRunningScene(), menuScene);
  tapControl("settings", "closeButton");
  frame();
  EXPECT_EQ(director->readRunningScene(), gameScene);
  picture("window-manager-map-overlay");
}

TEST_F(WindowManagerTest, HudWindowsClosedOnTheWayToTheMenuWaitUntilTheGameSceneReturns)
{
  windows->showWindowClosingOthers("map-overlay");
  engine::Node* overlayRoot = windows->findController("map-overlay")->rootNode();
  overlayRoot->addReference();
  windows->showWindowClosingOthers("start-menu");
  EXPECT_TRUE(windows->isMenuSceneCurrent());
  EXPECT_FALSE(windows->isWindowOpen("map-overlay"));
  // Pending: its tree stays in the game scene that no longer runs.
  EXPECT_EQ(overlayRoot->readParent(), hudLayer);
  frame();
  windows->showWindowClosingOthers("map-overlay");
  EXPECT_EQ(overlayRoot->readParent(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen("start-menu"));
  EXPECT_EQ(windows->menuWindowCount(), 0);
  overlayRoot->dropReference();
  frame();
}

TEST_F(WindowManagerTest, AnUnknownNameOrABrokenFileIsRefusedAndTheOpenWindowsStay)
{
  windows->showWindow("start-menu");
  windows->showWindow("settings");
  const Open before = openWindows();
  testsupport::LogLines log;

  windows->showWindow("no-such-window");
  EXPECT_TRUE(log.warned("Window file does not exist: no-such-window.csb"));
  EXPECT_EQ(openWindows(), before);
  EXPECT_EQ(windows->menuWindowCount(), 2);
  EXPECT_EQ(windows->topWindowController(), windows->findController("settings"));
  EXPECT_TRUE(windows->isMenuSceneCurrent());
  frame();

  // A window file whose bytes fail the loader's verification.
  testsupport::TempFolder folder;
  std::string bytes = testsupport::readFile(std::string(TARVEL_WINDOWS_DIR) + "/message.csb");
  ASSERT_GT(bytes.size(), 64u);
  for (std::size_t i = 8; i < bytes.size(); i += 7)
  {
    bytes[i] = static_cast<char>(0xff);
  }
  folder.writeFile("broken-window.csb", bytes);
  engine::FileUtils::shared()->assignSearchDirectories(
      {folder.path(), TARVEL_WINDOWS_DIR, TARVEL_BUNDLE_DIR});
  windows->showWindow("broken-window");
  EXPECT_TRUE(log.warned("Window file could not be loaded: broken-window.csb"));
  EXPECT_EQ(openWindows(), before);
  EXPECT_EQ(windows->menuWindowCount(), 2);
  EXPECT_EQ(menuLayer->readChildren().size(), 2u);
  frame();
}

TEST_F(WindowManagerTest, ContinueAndCancelRunTheTopWindowsActions)
{
  windows->showWindow("start-menu");
  windows->showWindow("message");
  commands->runText("genericCancel();");
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}}));
  // The start menu has no actions: nothing happens.
  commands->runText("genericCancel();");
  commands->runText("genericContinue();");
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}}));
  windows->showWindow("confirm-end-turn");
  commands->runText("genericContinue();");
  EXPECT_FALSE(windows->isWindowOpen("confirm-end-turn"));
  frame();
}

TEST_F(WindowManagerTest, ControlTextsAndVisibilityOfOpenWindowsAndTheirMissingControls)
{
  windows->showWindow("message");
  testsupport::LogLines log;
  windows->setControlText("message", "windowText", "The enemy has withdrawn.");
  engine::Node* root = windows->findController("message")->rootNode();
  EXPECT_EQ(menuui::findNamedText(root, "windowText")->currentText(), "The enemy has withdrawn.");
  windows->setControlVisibility("message", "okButton", false);
  EXPECT_FALSE(menuui::findTextByName(root, "okButton")->readVisibility());

  // A missing control or window is reported with both names; nothing changes.
  windows->setControlText("message", "noSuchText", "x");
  windows->setControlText("not-open", "windowText", "x");
  windows->setControlVisibility("message", "noSuchNode", true);
  windows->setControlVisibility("not-open", "okButton", true);
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"No such control in setControlText(message, noSuchText, x)",
                                      "No such control in setControlVisibility(message, noSuchNode, 1)",
                                      "No such window in setControlVisibility(not-open, okButton, 1)"}));
  EXPECT_EQ(menuui::findNamedText(root, "windowText")->currentText(), "The enemy has withdrawn.");
  frame();
}

TEST_F(WindowManagerTest, TheWheelScrollsTheTopWindowsMainScrollViewWithinItsEnds)
{
  // The about window's text scrolls in its window file's own scroll view.
  windows->showWindow("about");
  frame();
  auto* view = menuui::findNamedScrollView(windows->findController("about")->rootNode(), "mainScrollView");
  ASSERT_NE(view, nullptr);
  const float lowest = view->readContentExtent().height - view->contentAreaSize().height;
  ASSERT_LT(lowest, 0.0f);
  // The content starts at its top (the lowest position); scrolling up moves it.
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, lowest);
  EXPECT_TRUE(windows->handleScroll(engine::Vector2F(500, 400), engine::Vector2F(0, 60)));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, lowest + 60);
  EXPECT_TRUE(windows->handleScroll(engine::Vector2F(500, 400), engine::Vector2F(0, 100000)));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, 0.0f);
  // A movement without vertical part is not consumed; with one window open the map may take it.
  EXPECT_FALSE(windows->handleScroll(engine::Vector2F(500, 400), engine::Vector2F(30, 0)));
  windows->showWindow("message");
  EXPECT_TRUE(windows->handleScroll(engine::Vector2F(500, 400), engine::Vector2F(30, 0)));
  frame();
}

} // namespace
