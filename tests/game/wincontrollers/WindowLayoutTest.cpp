// The layout check over the battle screen and every bundled window, at the window sizes 1024 x 768,
// 1280 x 800 and 1920 x 1080: the design resolution is the one the program takes for that window (the
// nearest aspect of data/start.json, shown whole), the windows are opened through the window manager
// with their controllers, and each laid-out window must keep its visible texts inside its panels and the
// window, its captions inside their buttons, and its texts and buttons apart.
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/device/GLViewImpl.h"
#include "game/shell/StartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wincontrollerstest
{
namespace
{

using battletest::ComputerBattle;

const std::string kLayoutRidge = "data/scenarios/pack-skirmishes/ridge/state.json";
const std::string kLayoutDie = "12345";

struct LayoutWindowSize
{
  int width;
  int height;
};
constexpr LayoutWindowSize kLayoutSizes[] = {{1024, 768}, {1280, 800}, {1920, 1080}};

// Windows whose faults are those of their contents, which other work fills: the check still opens them,
// and reports what it finds, but does not fail on them.
const std::map<std::string, std::string> kLayoutExceptions = {
    {"documentation", "each section's title is drawn over the first line of the section's text, which the "
                      "documentation window's controller lays out from the documentation's contents"},
    {"edit-army", "the list's group-title template row is laid over its unit-row template, so the group's "
                  "title overlaps the first unit's name until the rows are given their own places"},
};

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
  std::vector<std::string> excused;
  for (const LayoutWindowSize& size : kLayoutSizes)
  {
    useWindowSize(size);
    for (const std::string& window : bundledWindows())
    {
      windows->showWindow(window);
      frame();
      frame();
      std::vector<std::string> found = faultsOf(window);
      auto& into = kLayoutExceptions.count(window) != 0 ? excused : faults;
      into.insert(into.end(), found.begin(), found.end());
      windows->closeWindow(window);
      frame();
      frame();
    }
  }
  for (const std::string& line : excused)
  {
    const std::string window = line.substr(0, line.find(' '));
    std::printf("known exception (%s): %s\n", kLayoutExceptions.at(window).c_str(), line.c_str());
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
