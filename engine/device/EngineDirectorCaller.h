// The display-link frame driver: runs the Director's frame once every `interval` display refreshes
// while the application is active, handing it the time between those refreshes.
#pragma once

#include "platform/uikit/DisplayLink.h"

#include <cstdint>
#include <memory>

namespace engine
{

class EngineDirectorCaller
{
public:
  // The shared driver, made on first use.
  static EngineDirectorCaller* sharedDirectorCaller();
  // Stops and forgets the shared driver; the next request makes a new one.
  static void destroy();

  ~EngineDirectorCaller();
  EngineDirectorCaller(const EngineDirectorCaller&) = delete;
  EngineDirectorCaller& operator=(const EngineDirectorCaller&) = delete;

  void startMainLoop();
  void stopMainLoop();
  // Restarts the display link at seconds x 60 refreshes per frame.
  void setAnimationInterval(double seconds);
  void appDidBecomeActive();
  void appDidBecomeInactive();
  // The previous frame's time is set one frame interval before now, so the first frame after
  // becoming active does not count the time spent inactive.
  void initLastDisplayTime();

  std::int32_t interval() const { return frameInterval; }
  void setInterval(std::int32_t value) { frameInterval = value; }
  bool isAppActive() const { return appActive; }
  double readLastDisplayTime() const { return lastDisplayTime; }
  platform::uikit::DisplayLink* readDisplayLink() const { return displayLink.get(); }

private:
  EngineDirectorCaller();
  void doCaller(platform::uikit::DisplayLink& link);

  std::unique_ptr<platform::uikit::DisplayLink> displayLink;
  std::int32_t frameInterval = 1;
  bool appActive = false;
  double lastDisplayTime = 0.0;
};

} // namespace engine
