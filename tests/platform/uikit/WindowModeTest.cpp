// The display's resolutions and the window's size and full-screen mode, on a real display (Xvfb under
// scripts/test.sh): the window takes a size that fits, and a size or mode the display refuses leaves
// it as it was with the reason.
#include "platform/uikit/EngineEAGLView.h"

#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>

namespace platform::uikit
{
namespace
{

class WindowModeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations of its own past unloading; they are not this program's.
    __lsan_disable();
    lsanDisabled = true;
#endif
    view = EngineEAGLView::viewWithFrame({0, 0, 320, 200}, ContextRequest{}, "window modes");
    if (view == nullptr)
    {
      GTEST_SKIP() << "no display can be had (set DISPLAY or run through scripts/test.sh, which starts Xvfb)";
    }
    view->pumpEvents();
  }
  void TearDown() override
  {
    view.reset();
#if defined(__SANITIZE_ADDRESS__)
    if (lsanDisabled)
      __lsan_enable();
#endif
  }

  std::unique_ptr<EngineEAGLView> view;
  bool lsanDisabled = false;
};

TEST_F(WindowModeTest, TheDisplaysResolutionsComeLargestFirstAndEachOnce)
{
  std::vector<DisplayResolution> modes;
  std::string error;
  ASSERT_TRUE(view->listDisplayResolutions(modes, error)) << error;
  ASSERT_FALSE(modes.empty());
  for (std::size_t i = 1; i < modes.size(); ++i)
  {
    EXPECT_TRUE(modes[i - 1].width > modes[i].width ||
                (modes[i - 1].width == modes[i].width && modes[i - 1].height > modes[i].height))
        << i;
  }
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_NE(std::find(modes.begin(), modes.end(), DisplayResolution{desktop.w, desktop.h}), modes.end());
}

TEST_F(WindowModeTest, AWindowSizeThatFitsIsTakenAndOneThatDoesNotIsRefused)
{
  std::string error;
  ASSERT_TRUE(view->applyWindowMode({640, 480}, false, error)) << error;
  view->pumpEvents();
  int width = 0;
  int height = 0;
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_FALSE(view->isFullScreen());

  for (const DisplayResolution& refused : {DisplayResolution{100000, 100000}, DisplayResolution{0, 480}})
  {
    error.clear();
    EXPECT_FALSE(view->applyWindowMode(refused, false, error));
    EXPECT_FALSE(error.empty());
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640) << "a refused size leaves the window as it was";
    EXPECT_EQ(height, 480);
  }
}

TEST_F(WindowModeTest, AFullScreenModeTheDisplayLacksIsRefusedWithTheReason)
{
  std::string error;
  EXPECT_FALSE(view->applyWindowMode({1234, 567}, true, error));
  EXPECT_EQ(error, "the display offers no full-screen mode of 1234x567");
  EXPECT_FALSE(view->isFullScreen());

  EngineEAGLView::makeHeadless(100, 100).swap(view);
  error.clear();
  std::vector<DisplayResolution> modes;
  EXPECT_FALSE(view->listDisplayResolutions(modes, error));
  EXPECT_EQ(error, "there is no window on a display");
  EXPECT_FALSE(view->applyWindowMode({640, 480}, false, error));
}

} // namespace
} // namespace platform::uikit
