#include "platform/uikit/TouchInput.h"

#include <SDL.h>

#include <mutex>

namespace platform::uikit
{

namespace
{

std::mutex scriptedMutex;
std::vector<TouchReport> scripted;

// The mouse counts as finger 0; real fingers keep their ids above it.
constexpr std::intptr_t kMouseTouchId = 0;

void takeHostTouches(std::vector<TouchReport>& out)
{
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
  {
    return;
  }
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP) == 1)
  {
    if (event.type == SDL_MOUSEMOTION)
    {
      if ((event.motion.state & SDL_BUTTON_LMASK) != 0)
      {
        out.push_back({kMouseTouchId, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                       TouchPhase::Moved});
      }
    }
    else if (event.button.button == SDL_BUTTON_LEFT)
    {
      out.push_back({kMouseTouchId, static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                     event.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended});
    }
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION) == 1)
  {
    SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID);
    int width = 0;
    int height = 0;
    if (window != nullptr)
    {
      SDL_GetWindowSize(window, &width, &height);
    }
    const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                             : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
    out.push_back({static_cast<std::intptr_t>(event.tfinger.fingerId) + 1,
                   event.tfinger.x * static_cast<float>(width), event.tfinger.y * static_cast<float>(height),
                   phase});
  }
}

} // namespace

void pushScriptedTouch(const TouchReport& report)
{
  std::lock_guard<std::mutex> lock(scriptedMutex);
  scripted.push_back(report);
}

std::vector<TouchReport> takeTouchReports()
{
  std::vector<TouchReport> reports;
  takeHostTouches(reports);
  std::lock_guard<std::mutex> lock(scriptedMutex);
  reports.insert(reports.end(), scripted.begin(), scripted.end());
  scripted.clear();
  return reports;
}

} // namespace platform::uikit
