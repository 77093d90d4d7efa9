// Every window of the bundle, opened through the window manager with the controller the factory gives
// it: each loads, keeps its sources and its controller in step (no missing or mistyped control, no
// script error), and is drawn into a picture to look at.
#include "tests/game/menuui/WindowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

class BundledWindowsTest : public menuuitest::WindowRig
{
};

std::vector<std::string> bundledWindowNames()
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/ui-src"))
  {
    if (entry.path().extension() == ".csd")
    {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BundledWindowsTest, EveryWindowOpensWithItsControllerAndWithoutAMissingControl)
{
  const std::vector<std::string> names = bundledWindowNames();
  ASSERT_GT(names.size(), 40u);
  for (const std::string& name : names)
  {
    SCOPED_TRACE(name);
    testsupport::LogLines log;
    windows->showWindowClosingOthers(name);
    frame();
    // Nobody is logged in on the test's machine: the lobby hands over to its log-in window at once.
    const std::string shown = name == "multiplayer" && !windows->isWindowOpen(name) ? "multiplayer-login" : name;
    ASSERT_TRUE(windows->isWindowOpen(shown));
    if (shown == name)
    {
      EXPECT_EQ(windows->openWindowCount(), 1u);
    }
    EXPECT_EQ(windows->isMenuSceneCurrent(), !mod->isHudWindow(shown));
    for (const std::string& warning : log.warnings())
    {
      for (const char* fault : {"missing control", "wrong type control", "Window file", "In window",
                                "Missing", "direct button caption"})
      {
        EXPECT_EQ(warning.find(fault), std::string::npos) << warning;
      }
    }
    if (name != "testwindow")
    {
      // A menu window's panel lies in the middle of the screen; nothing draws the ground there.
      const testsupport::Frame shot = picture("window-" + name);
      ASSERT_EQ(shot.width, kWidth);
      EXPECT_FALSE(
          shot.pixelIs(kWidth / 2, mod->isHudWindow(shown) ? 28 : kHeight / 2, {89, 115, 77, 255}, 3));
    }
  }
  windows->closeAllWindows();
  frame();
}

} // namespace
