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

  // A menu window (the battle menu, which the battle screen's Menu button opens) brings the menu scene
  // back; its Resume button closes it and the battle shows again.
  windows->showWindow("main-menu");
  frame();
  EXPECT_TRUE(windows->isWindowOpen("main-menu"));
  EXPECT_TRUE(windows->isMenuSceneCurrent());
  EXPECT_EQ(director->readRunningScene(), menuScene);
  tapControl("main-menu", "resumeButton");
  EXPECT_FALSE(windows->isWindowOpen("main-menu"));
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

// The about window laid out with the standard controller, which the wheel scrolls through the window
// file's own scroll view (the game's about controller keeps the wheel for its hidden view).
class StandardAboutFactory : public menuuitest::LayoutOnlyFactory
{
public:
  using menuuitest::LayoutOnlyFactory::LayoutOnlyFactory;
  std::unique_ptr<wincontrollers::WindowController> makeController(const std::string& name, engine::Node* root,
                                                                   bool variantLoaded, bool isTablet) override
  {
    if (name == "about")
    {
      return std::make_unique<wincontrollers::StandardWindowController>(root);
    }
    return LayoutOnlyFactory::makeController(name, root, variantLoaded, isTablet);
  }
};

class StandardWindowWheelTest : public WindowRig
{
protected:
  std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory() override
  {
    return std::make_unique<StandardAboutFactory>(*commands, *windows, *mod);
  }
};

TEST_F(StandardWindowWheelTest, TheWheelScrollsTheTopWindowsMainScrollViewWithinItsEnds)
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

namespace
{

// Closing the last open window leaves no empty screen: the start menu opens in its place. With a window
// below, only the current window closes.
TEST_F(WindowManagerTest, ClosingTheLastWindowOpensTheStartMenu)
{
  windows->showWindow("start-menu");
  windows->showWindow("message");
  frame();
  windows->closeCurrentWindow();
  EXPECT_EQ(openWindows(), (Open{{"start-menu", kFirst}}));
  frame();

  // A window that was opened on its own, as the score screen opens a campaign's window after a
  // battle, closed by its own button.
  windows->showWindowClosingOthers("message");
  frame();
  tapControl("message", "okButton");
  ASSERT_TRUE(windows->isWindowOpen("start-menu"));
  EXPECT_FALSE(windows->isWindowOpen("message"));
  EXPECT_EQ(windows->topWindowController(), windows->findController("start-menu"));
  frame();
  frame();

  // Closing by name is the caller's choice and opens nothing.
  windows->closeWindow("start-menu");
  EXPECT_EQ(windows->openWindowCount(), 0u);
  windows->closeCurrentWindow();
  EXPECT_EQ(windows->openWindowCount(), 0u) << "with no window open there is nothing to close";
}

// The layout variants follow the device: the overlay's tablet layout on a tablet (which gets no other
// variant), its notch layout beside a screen notch, else its small layout; three menu windows have a
// small layout. The tablet flag goes to the factory with the overlay whether or not its layout exists.
TEST_F(WindowManagerTest, LayoutVariantsFollowTheDeviceAndTheFilesThatExist)
{
  using Device = menuui::WindowManager::DeviceFacts;
  struct Case
  {
    const char* what;
    std::string window;
    Device device;
    std::vector<std::string> variants;
    std::string path;
    bool variantLoaded;
    bool isTablet;
  };
  const Device desktop{false, false};
  const Device tablet{true, false};
  const Device notch{false, true};
  const std::vector<std::string> all = {"map-overlay-mobile", "map-overlay-notch", "map-overlay-small"};
  const Case cases[] = {
      {"desktop, no variant", "map-overlay", desktop, {}, "map-overlay.csb", false, false},
      {"desktop", "map-overlay", desktop, all, "map-overlay-small.csb", true, false},
      {"tablet", "map-overlay", tablet, all, "map-overlay-mobile.csb", true, true},
      {"tablet without its layout",
       "map-overlay",
       tablet,
       {"map-overlay-small"},
       "map-overlay.csb",
       false,
       true},
      {"notch", "map-overlay", notch, all, "map-overlay-notch.csb", true, false},
      {"notch without its layout",
       "map-overlay",
       notch,
       {"map-overlay-small"},
       "map-overlay-small.csb",
       true,
       false},
      {"notch, no variant", "map-overlay", notch, {}, "map-overlay.csb", false, false},
      {"settings on a tablet", "settings", tablet, {"settings-small"}, "settings-small.csb", false, false},
      {"start menu", "start-menu", notch, {"start-menu-small"}, "start-menu-small.csb", false, false},
      {"a window without variants",
       "message",
       tablet,
       {"message-small", "message-mobile"},
       "message.csb",
       false,
       false},
  };
  const std::vector<std::string> searched = engine::FileUtils::shared()->readSearchDirectories();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder("variants");
    for (const std::string& variant : c.variants)
      folder.writeFile(variant + ".csb", "layout");
    std::vector<std::string> search = searched;
    search.insert(search.begin(), folder.path());
    engine::FileUtils::shared()->assignSearchDirectories(search);
    engine::FileUtils::shared()->clearPathCaches();
    const menuui::WindowManager::WindowFile file =
        menuui::WindowManager::resolveWindowFile(c.window, c.device);
    EXPECT_EQ(file.path, c.path);
    EXPECT_EQ(file.variantLoaded, c.variantLoaded);
    EXPECT_EQ(file.isTablet, c.isTablet);
    EXPECT_TRUE(engine::FileUtils::shared()->readMissingFileNotice()) << "the notice is on again";
  }
  engine::FileUtils::shared()->assignSearchDirectories(searched);
  engine::FileUtils::shared()->clearPathCaches();
  // This machine is a desktop: no tablet, no notch.
  const Device here = Device::ofThisDevice();
  EXPECT_FALSE(here.tablet);
  EXPECT_FALSE(here.largeSideInset);
}

} // namespace
