// The layout check over the battle screen and every bundled window, at the window sizes 1024 x 768,
// 1280 x 800 and 1920 x 1080: the design resolution is the one the program takes for that window (the
// nearest aspect of data/start.json, shown whole), the windows are opened through the window manager
// with their controllers, and each laid-out window must keep its visible texts inside its panels and the
// window, its captions inside their buttons, and its texts and buttons apart.
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/device/GLViewImpl.h"
#include "game/shell/StartUp.h"
#include "game/wincontrollers/EditArmyController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace wincontrollerstest
{
namespace
{

using battletest::ComputerBattle;

const std::string kLayoutRidge = "data/scenarios/pack-skirmishes/ridge/state.json";
const std::string kLayoutDie = "12345";
const std::string kLayoutArmySpec = "napoleonic/french-corps";

struct LayoutWindowSize
{
  int width;
  int height;
};
constexpr LayoutWindowSize kLayoutSizes[] = {{1024, 768}, {1280, 800}, {1920, 1080}};

class WindowLayout : public GameWindowsRig
{
protected:
  // The view of a window of that size, with the design resolution the program chooses for it.
  void useWindowSize(const LayoutWindowSize& size)
  {
    windows->closeAllWindows();
    frame();
    frame();
    engine::GLView* view = engine::GLViewImpl::makeHeadless(
        engine::Extent2F(static_cast<float>(size.width), static_cast<float>(size.height)));
    ASSERT_NE(view, nullptr);
    const core::StartUpFile start = core::readStartUpFile();
    ASSERT_TRUE(start.read);
    const core::DesignRatio ratio = core::chooseDesignRatio(
        &start.document, static_cast<float>(size.width) / static_cast<float>(size.height));
    view->assignDesignResolution(ratio.designWidth, ratio.designHeight, engine::ResolutionPolicy::Contain);
    director->assignView(view);
    director->adoptDesignResolution();
    director->applyProjection(engine::Director::Flat2D);
    label = std::to_string(size.width) + "x" + std::to_string(size.height);
  }

  // The check's faults of the open window, each line naming the window and the size.
  std::vector<std::string> faultsOf(const std::string& window)
  {
    std::vector<std::string> found;
    wincontrollers::WindowController* controller = windows->findController(window);
    if (controller == nullptr || controller->rootNode() == nullptr)
    {
      found.push_back(window + " at " + label + ": did not open");
      return found;
    }
    // The window fills the visible area of the design resolution.
    const engine::Extent2F visible = director->readVisibleSize();
    const engine::Extent2F root = controller->rootNode()->readContentExtent();
    if (root.width != visible.width || root.height != visible.height)
    {
      found.push_back(window + " at " + label + ": the window is " + std::to_string(root.width) + "x" +
                      std::to_string(root.height) + ", not the visible area");
    }
    for (const std::string& fault : layoutcheck::checkLayout(controller->rootNode()))
    {
      found.push_back(window + " at " + label + ": " + fault);
    }
    return found;
  }

  static std::vector<std::string> bundledWindows()
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/ui-src"))
    {
      const std::string name = entry.path().stem().string();
      // The window manager's own test window and the battle screen, which the battle's test checks.
      if (entry.path().extension() == ".csd" && name != "testwindow" && name != "map-overlay")
      {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string label;
};

TEST_F(WindowLayout, EveryBundledWindowKeepsItsTextsAndButtonsInPlaceAtEachWindowSize)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(kLayoutRidge, kLayoutDie));
  std::vector<std::string> faults;
  for (const LayoutWindowSize& size : kLayoutSizes)
  {
    useWindowSize(size);
    for (const std::string& window : bundledWindows())
    {
      windows->showWindow(window);
      frame();
      frame();
      // Nobody is logged in on the test's machine: the lobby hands over to its log-in window at once.
      const std::string shown =
          window == "multiplayer" && !windows->isWindowOpen(window) ? "multiplayer-login" : window;
      std::vector<std::string> found = faultsOf(shown);
      faults.insert(faults.end(), found.begin(), found.end());
      // The army editor as a player meets it: showing an army, its rows laid out under their titles.
      if (window == "edit-army")
      {
        const armies::ArmySpec* spec = game.game().armySpecs.getSpec(kLayoutArmySpec);
        auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController(window));
        ASSERT_NE(spec, nullptr);
        ASSERT_NE(editor, nullptr);
        editor->startNewArmy(*spec, 40);
        frame();
        found = faultsOf(window);
        faults.insert(faults.end(), found.begin(), found.end());
      }
      windows->closeWindow(shown);
      frame();
      frame();
    }
  }
  std::string all;
  for (const std::string& line : faults)
  {
    all += line + "\n";
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

TEST_F(WindowLayout, TheBattleScreenKeepsItsTextsAndButtonsInPlaceAtEachWindowSize)
{
  std::vector<std::string> faults;
  for (const LayoutWindowSize& size : kLayoutSizes)
  {
    ComputerBattle& game = newBattle();
    useWindowSize(size);
    ASSERT_TRUE(game.start(kLayoutRidge, kLayoutDie));
    frame();
    frame();
    ASSERT_TRUE(windows->isWindowOpen("map-overlay"));
    std::vector<std::string> found = faultsOf("map-overlay");
    faults.insert(faults.end(), found.begin(), found.end());
  }
  std::string all;
  for (const std::string& line : faults)
  {
    all += line + "\n";
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

} // namespace
} // namespace wincontrollerstest
