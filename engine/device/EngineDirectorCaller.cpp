/*
 * Drives the Director from a display link and pauses it while the application is inactive.
 * Notifications from the platform switch the active flag, which the link's callback checks before
 * it measures a step and runs a frame. Starting replaces any running link, and a new interval
 * takes effect through such a restart.
 */
#include "engine/device/EngineDirectorCaller.h"

#include "engine/runtime/Director.h"
#include "platform/foundation/NotificationCenter.h"

namespace engine
{

namespace
{

std::unique_ptr<EngineDirectorCaller>& sharedSlot()
{
  // The driver leaves the notification centre when it goes, so the centre must outlive it: made
  // first, it is destroyed last at exit.
  platform::foundation::NotificationCenter::defaultCenter();
  static std::unique_ptr<EngineDirectorCaller> shared;
  return shared;
}

} // namespace

EngineDirectorCaller* EngineDirectorCaller::sharedDirectorCaller()
{
  if (!sharedSlot())
  {
    sharedSlot().reset(new EngineDirectorCaller());
  }
  return sharedSlot().get();
}

void EngineDirectorCaller::destroy()
{
  if (sharedSlot())
  {
    sharedSlot()->stopMainLoop();
    sharedSlot().reset();
  }
}

EngineDirectorCaller::EngineDirectorCaller() : appActive(platform::uikit::isApplicationActive())
{
  // Both observers are registered under this object's address, which lets the destructor remove
  // them with one call.
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::uikit::kApplicationDidBecomeActiveNotification,
                     [this](void*) { appDidBecomeActive(); });
  center.addObserver(this, platform::uikit::kApplicationWillResignActiveNotification,
                     [this](void*) { appDidBecomeInactive(); });
}

EngineDirectorCaller::~EngineDirectorCaller()
{
  platform::foundation::NotificationCenter::defaultCenter().removeObserver(this);
  stopMainLoop();
}

void EngineDirectorCaller::appDidBecomeActive()
{
  // The time base is renewed before frames are let through; otherwise the first step would include
  // the whole pause.
  initLastDisplayTime();
  appActive = true;
}

void EngineDirectorCaller::appDidBecomeInactive()
{
  appActive = false;
}

void EngineDirectorCaller::startMainLoop()
{
  // Ends the previous link, so that two links never drive the Director at once.
  stopMainLoop();
  displayLink = std::make_unique<platform::uikit::DisplayLink>([this](platform::uikit::DisplayLink& link)
                                                               { doCaller(link); });
  // The link receives the interval here; a value stored with setInterval() waits for the next
  // start.
  displayLink->assignFrameInterval(frameInterval);
  displayLink->addToRunLoop();
}

void EngineDirectorCaller::stopMainLoop()
{
  if (displayLink)
  {
    // The link's callback holds a bare pointer to this driver, so the link is ended before the
    // driver goes.
    displayLink->invalidate();
    displayLink.reset();
  }
}

void EngineDirectorCaller::setAnimationInterval(double seconds)
{
  // The fraction is cut off: 0.05 s gives 3 refreshes, and 0.02 s gives 1.2, hence 1.
  frameInterval = static_cast<std::int32_t>(seconds * 60.0);
  startMainLoop();
}

void EngineDirectorCaller::doCaller(platform::uikit::DisplayLink& link)
{
  if (!appActive)
  {
    return;
  }
  const double step = link.readTimestamp() - lastDisplayTime;
  // Updated even when no Director exists, so a Director made later does not receive the time
  // before it as one step.
  lastDisplayTime = link.readTimestamp();
  if (Director* director = Director::readExisting())
  {
    director->runFrameWithStep(static_cast<float>(step));
  }
}

void EngineDirectorCaller::initLastDisplayTime()
{
  // With an interval of 2 the base lies 2/60 s, about 0.033 s, in the past, so the next step is
  // close to a normal one.
  lastDisplayTime = platform::uikit::hostClockSeconds() - frameInterval * (1.0 / 60.0);
}

} // namespace engine
