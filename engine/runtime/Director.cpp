#include "engine/runtime/Director.h"

#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"

#include <new>
#include <string>

namespace engine
{

namespace
{

std::atomic<Director*> sharedDirector{nullptr};

} // namespace

Director* Director::singleton()
{
  Director* director = sharedDirector.load(std::memory_order_acquire);
  if (director != nullptr)
  {
    return director;
  }
  director = new (std::nothrow) Director();
  if (director == nullptr)
  {
    return nullptr;
  }
  sharedDirector.store(director, std::memory_order_release);
  director->prepare();
  return director;
}

Director* Director::readExisting()
{
  return sharedDirector.load(std::memory_order_acquire);
}

bool Director::prepare()
{
  prepareDefaults();
  lastFrameTime = std::chrono::steady_clock::now();
  console.store(new (std::nothrow) Console(), std::memory_order_release);
  scheduler = new (std::nothrow) Scheduler();
  startConsoleListener();
  return true;
}

void Director::startConsoleListener()
{
  Console* made = readConsole();
  Configuration* config = Configuration::singleton();
  if (made == nullptr || config == nullptr)
  {
    return;
  }
  // The console answers only when the configuration asks for it, and only on the loopback address.
  const std::int32_t port = config->readValue(Configuration::kConsolePortKey, Value(0)).intValue();
  if (port <= 0)
  {
    return;
  }
  if (port > 65535)
  {
    printLog("Director: console port %d is out of range; the console stays off", port);
    return;
  }
  made->listenOnLoopback(static_cast<std::uint16_t>(port));
}

void Director::prepareDefaults()
{
  Configuration* config = Configuration::singleton();
  if (config == nullptr)
  {
    frameInterval = savedFrameInterval = 1.0f / 60.0f;
    return;
  }
  const float fps = config->readValue("engine.fps", Value(60)).floatValue();
  frameInterval = savedFrameInterval = 1.0f / fps;
  displayStats = config->readValue("engine.display_fps", Value(false)).boolValue();
  const std::string projection = config->readValue("engine.gl.projection", Value("3d")).stringValue();
  if (projection == "3d")
  {
    projectionKind = 1;
  }
  else if (projection == "2d")
  {
    projectionKind = 0;
  }
  else if (projection == "custom")
  {
    projectionKind = 2;
  }
}

Director::~Director()
{
  if (scheduler != nullptr)
  {
    scheduler->dropReference();
  }
  delete console.exchange(nullptr);
  Configuration::dropSingleton();
  Director* self = this;
  sharedDirector.compare_exchange_strong(self, nullptr);
}

void Director::beginFrameLoop()
{
  lastFrameTime = std::chrono::steady_clock::now();
  loopHalted = false;
  zeroNextDelta = true;
}

void Director::assignFrameInterval(float seconds)
{
  frameInterval = seconds;
  if (!loopHalted)
  {
    loopHalted = true;
    beginFrameLoop();
  }
}

void Director::pauseFrames()
{
  if (paused)
  {
    return;
  }
  savedFrameInterval = frameInterval;
  assignFrameInterval(0.25f);
  paused = true;
}

void Director::resumeFrames()
{
  if (!paused)
  {
    return;
  }
  assignFrameInterval(savedFrameInterval);
  paused = false;
  deltaTime = 0.0f;
  zeroNextDelta = true;
}

void Director::applyProjection(std::int32_t kind)
{
  projectionKind = kind;
}

} // namespace engine
