// The display's resolutions and the window's size and full-screen mode, on a real display (Xvfb under
// scripts/test.sh): the window takes a size that fits, a size the display refuses leaves it as it was
// with the reason, full screen covers the display, and the view hears of every new size.
#include "platform/uikit/EngineEAGLView.h"

#include <SDL.h>
#include "tests/platform/uikit/NoDisplay.h"
#include "tests/support/ContinuousIntegration.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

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
      testsupport::requireOrSkip(false, noDisplay());
      return;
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

// Full screen covers the display at the display's own size, whatever size was asked (no display lacks
// that mode, so none refuses it); leaving it gives the window the size asked for again.
TEST_F(WindowModeTest, FullScreenCoversTheDisplayAtItsOwnSize)
{
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  for (const DisplayResolution& asked : {DisplayResolution{1234, 567}, DisplayResolution{bounds.w, bounds.h}})
  {
    std::string error;
    ASSERT_TRUE(view->applyWindowMode(asked, true, error)) << asked.width << ": " << error;
    view->pumpEvents();
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_EQ(view->getWidth(), bounds.w) << asked.width;
    EXPECT_EQ(view->getHeight(), bounds.h) << asked.width;
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, bounds.x);
    EXPECT_EQ(y, bounds.y);
  }
  std::string error;
  ASSERT_TRUE(view->applyWindowMode({640, 480}, false, error)) << error;
  view->pumpEvents();
  EXPECT_FALSE(view->isFullScreen());
  EXPECT_EQ(view->getWidth(), 640);
  EXPECT_EQ(view->getHeight(), 480);

  EngineEAGLView::makeHeadless(100, 100).swap(view);
  std::vector<DisplayResolution> modes;
  EXPECT_FALSE(view->listDisplayResolutions(modes, error));
  EXPECT_EQ(error, "there is no window on a display");
  EXPECT_FALSE(view->applyWindowMode({640, 480}, false, error));
  EXPECT_FALSE(view->applyWindowMode({640, 480}, true, error));
}

// A first window asked larger than the display opens at most as large as the display's usable area, so
// that its edges, and what is drawn there, stay in reach.
TEST_F(WindowModeTest, TheFirstWindowFitsTheDisplaysUsableArea)
{
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  view.reset();
  view = EngineEAGLView::viewWithFrame(
      {0, 0, static_cast<float>(usable.w + 300), static_cast<float>(usable.h + 200)}, ContextRequest{},
      "large");
  ASSERT_NE(view, nullptr);
  view->pumpEvents();
  EXPECT_EQ(view->getWidth(), usable.w);
  EXPECT_EQ(view->getHeight(), usable.h);
  EXPECT_EQ(view->originalRect().width, static_cast<float>(usable.w));
  EXPECT_EQ(view->originalRect().height, static_cast<float>(usable.h));
}

// The delegate hears of a new window size before the pointer's events that follow it, so that it maps
// them by the new size.
TEST_F(WindowModeTest, ASizeChangeReachesTheDelegateBeforeTheClicksThatFollowIt)
{
  struct Recorder : EngineEAGLViewDelegate
  {
    EngineEAGLView* view = nullptr;
    std::vector<std::string> heard;
    void touchesBegan(std::int32_t, const std::intptr_t[], const float[], const float[]) override
    {
      heard.push_back("began at width " + std::to_string(view->getWidth()));
    }
    void touchesMoved(std::int32_t, const std::intptr_t[], const float[], const float[], const float[],
                      const float[]) override
    {
    }
    void touchesEnded(std::int32_t, const std::intptr_t[], const float[], const float[]) override
    {
      heard.push_back("ended");
    }
    void touchesCancelled(std::int32_t, const std::intptr_t[], const float[], const float[]) override {}
    void keyboardNotification(KeyboardNotification, const ViewRect&, const ViewRect&, double) override {}
    void frameSizeChanged() override { heard.push_back("size " + std::to_string(view->getWidth())); }
  } recorder;
  recorder.view = view.get();
  view->assignDelegate(&recorder);
  std::string error;
  ASSERT_TRUE(view->applyWindowMode({400, 300}, false, error)) << error;
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 10;
  press.button.y = 10;
  SDL_PushEvent(&press);
  view->pumpEvents();
  view->assignDelegate(nullptr);
  const auto size = std::find(recorder.heard.begin(), recorder.heard.end(), "size 400");
  ASSERT_NE(size, recorder.heard.end()) << "no size change heard";
  const auto began = std::find(recorder.heard.begin(), recorder.heard.end(), "began at width 400");
  ASSERT_NE(began, recorder.heard.end());
  EXPECT_LT(size - recorder.heard.begin(), began - recorder.heard.begin());
}

// A view without a window is resized as the window system resizes one, by the size-change event: its
// drawable takes the size, and the delegate hears of it already measuring the new size. An event
// without a size leaves the drawable as it was.
TEST(HeadlessView, TakesTheSizeTheWindowSystemTellsIt)
{
  struct Recorder : EngineEAGLViewDelegate
  {
    EngineEAGLView* view = nullptr;
    std::vector<std::string> heard;
    void touchesBegan(std::int32_t, const std::intptr_t[], const float[], const float[]) override {}
    void touchesMoved(std::int32_t, const std::intptr_t[], const float[], const float[], const float[],
                      const float[]) override
    {
    }
    void touchesEnded(std::int32_t, const std::intptr_t[], const float[], const float[]) override {}
    void touchesCancelled(std::int32_t, const std::intptr_t[], const float[], const float[]) override {}
    void keyboardNotification(KeyboardNotification, const ViewRect&, const ViewRect&, double) override {}
    void frameSizeChanged() override
    {
      heard.push_back(std::to_string(view->getWidth()) + "x" + std::to_string(view->getHeight()));
    }
  } recorder;
  std::unique_ptr<EngineEAGLView> view = EngineEAGLView::makeHeadless(1024, 768);
  recorder.view = view.get();
  view->assignDelegate(&recorder);
  const auto resize = [&view](int width, int height)
  {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    view->handleEvent(event);
  };
  resize(1920, 1080);
  EXPECT_EQ(view->getWidth(), 1920);
  EXPECT_EQ(view->getHeight(), 1080);
  EXPECT_EQ(view->originalRect().width, 1920.0f);
  EXPECT_EQ(view->originalRect().height, 1080.0f);
  resize(0, 0);
  EXPECT_EQ(view->getWidth(), 1920) << "a size of nothing is no drawable";
  EXPECT_EQ(view->getHeight(), 1080);
  resize(800, 600);
  view->assignDelegate(nullptr);
  const std::vector<std::string> expected = {"1920x1080", "1920x1080", "800x600"};
  EXPECT_EQ(recorder.heard, expected);
  // Without a delegate the view still takes the size.
  resize(640, 480);
  EXPECT_EQ(view->getWidth(), 640);
  EXPECT_EQ(view->getHeight(), 480);
}

} // namespace
} // namespace platform::uikit
