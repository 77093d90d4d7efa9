// The frames run exactly while the window can be seen, whatever order the window system's events come in:
// events that arrive late, in another order than the changes they tell of, or as another kind (a window
// maximised out of minimised, focus and exposure around a map) never leave a window that shows without
// frames, nor one that is hidden with them.
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/DisplayLink.h"
#include "platform/uikit/EngineEAGLView.h"

#include <SDL.h>
#include "tests/platform/uikit/NoDisplay.h"
#include "tests/support/ContinuousIntegration.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>
#include <string>
#include <vector>

namespace platform::uikit
{
namespace
{

// A window event as the window system queues it, told of the view's window.
void queueWindowEvent(SDL_Window* window, Uint8 kind)
{
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  event.window.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// What the window system does to the window before the events are handled.
enum class Change
{
  None,
  Hide,
  Show,
};

struct Case
{
  const char* name;
  Change change;
  std::vector<Uint8> events;
  bool seen;
};

class WindowVisibility : public ::testing::Test
{
protected:
  void SetUp() override
  {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations of its own past unloading; they are not this program's.
    __lsan_disable();
    lsanDisabled = true;
#endif
    assignApplicationActive(true);
    view = EngineEAGLView::viewWithFrame({0, 0, 320, 200}, ContextRequest{}, "window visibility");
    if (view == nullptr)
    {
      testsupport::requireOrSkip(false, noDisplay());
      return;
    }
    window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    view->pumpEvents();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, kApplicationDidBecomeActiveNotification,
                       [this](void*) { said.push_back(true); });
    center.addObserver(this, kApplicationWillResignActiveNotification,
                       [this](void*) { said.push_back(false); });
  }
  void TearDown() override
  {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    view.reset();
    assignApplicationActive(true);
#if defined(__SANITIZE_ADDRESS__)
    if (lsanDisabled)
      __lsan_enable();
#endif
  }

  // The window system's change, then the events queued, then one pass of the view's event handling.
  void run(const Case& c)
  {
    if (c.change == Change::Hide)
      SDL_HideWindow(window);
    else if (c.change == Change::Show)
      SDL_ShowWindow(window);
    for (const Uint8 kind : c.events)
      queueWindowEvent(window, kind);
    view->pumpEvents();
  }

  std::unique_ptr<EngineEAGLView> view;
  SDL_Window* window = nullptr;
  // The active states posted, in order.
  std::vector<bool> said;
  bool lsanDisabled = false;
};

// Each row runs on from the one before it, on one window: whether it can be seen after the row, and the
// frames with it.
TEST_F(WindowVisibility, FramesRunExactlyWhileTheWindowCanBeSeenWhateverOrderItsEventsComeIn)
{
  ASSERT_TRUE(isApplicationActive()) << "a window just shown runs no frames";
  const std::vector<Case> cases = {
      {"an unmap's events come after the map that undid it",
       Change::None,
       {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED},
       true},
      {"minimised, then the state comes back as maximised",
       Change::None,
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
       true},
      {"focus and exposure around a late unmap",
       Change::None,
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_EXPOSED,
        SDL_WINDOWEVENT_FOCUS_GAINED},
       true},
      {"hidden, with a late map's events after the unmap",
       Change::Hide,
       {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_EXPOSED},
       false},
      {"still hidden, focus given to it", Change::None, {SDL_WINDOWEVENT_FOCUS_GAINED}, false},
      {"shown again, its events lost", Change::Show, {}, true},
      {"hidden again, the unmap's events before the map's",
       Change::Hide,
       {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_SHOWN},
       false},
      {"shown again, a late unmap after its map",
       Change::Show,
       {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN},
       true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const bool before = isApplicationActive();
    said.clear();
    run(c);
    EXPECT_EQ(view->isVisible(), c.seen);
    EXPECT_EQ(isApplicationActive(), c.seen);
    // One notice for each change of state, none where it holds.
    EXPECT_EQ(said, before == c.seen ? std::vector<bool>() : std::vector<bool>{c.seen});
  }
}

// A view without a window keeps the state its events tell, as the window system keeps a window's: a
// window maximised out of minimised shows, and its frames run again.
TEST(HeadlessVisibility, FollowsTheStateItsEventsTell)
{
  assignApplicationActive(true);
  std::unique_ptr<EngineEAGLView> view = EngineEAGLView::makeHeadless(320, 200);
  const auto handle = [&view](Uint8 kind)
  {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    view->handleEvent(event);
  };
  struct Step
  {
    Uint8 kind;
    bool seen;
  };
  const Step steps[] = {{SDL_WINDOWEVENT_MINIMIZED, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
                        {SDL_WINDOWEVENT_MAXIMIZED, true},  {SDL_WINDOWEVENT_HIDDEN, false},
                        {SDL_WINDOWEVENT_RESTORED, false},  {SDL_WINDOWEVENT_SHOWN, true}};
  for (const Step& step : steps)
  {
    SCOPED_TRACE(static_cast<int>(step.kind));
    handle(step.kind);
    EXPECT_EQ(isApplicationActive(), step.seen);
  }
  view.reset();
  assignApplicationActive(true);
}

} // namespace
} // namespace platform::uikit
