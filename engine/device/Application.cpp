#include "engine/device/Application.h"

#include "engine/runtime/memory/Ref.h"

namespace engine
{

namespace
{

Application* sharedApplication = nullptr;

} // namespace

Application::Application()
{
  sharedApplication = this;
}

Application::~Application()
{
  if (sharedApplication == this)
  {
    sharedApplication = nullptr;
  }
  DeferredReleasePoolStack::discardShared();
}

Application* Application::shared()
{
  return sharedApplication;
}

void Application::assignFrameInterval(float seconds)
{
  frameInterval = seconds;
  const auto frames = static_cast<std::int32_t>(seconds * 60.0f);
  displayFramesPerFiring = frames < 1 ? 1 : frames;
  ++driverRestarts;
}

} // namespace engine
