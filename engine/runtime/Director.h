// The process-wide object that owns the frame: the scheduler, the debug console, the frame interval
// with pausing and halting, and the settings it reads from the engine configuration. Reached through
// Director::singleton.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/runtime/memory/Ref.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine
{

class ActionManager;
class Console;
class GLView;
class Scene;
class Scheduler;
class TextureCache;

class Director : public Ref
{
public:
  // Made on the first call: constructed, recorded as the singleton, then prepared, so code run by the
  // preparation that asks for the Director gets the one being prepared.
  static Director* singleton();
  // The Director when it exists, else null; never creates it (safe from any thread).
  static Director* readExisting();

  bool prepare();
  void prepareDefaults();

  Scheduler* readScheduler() const { return scheduler; }
  // The debug console once the Director has made it, else null; safe from any thread.
  Console* readConsole() const { return console.load(std::memory_order_acquire); }
  GLView* readView() const { return view; }
  Scene* readRunningScene() const { return runningScene; }
  TextureCache* readTextureCache() const { return textureCache; }

  // Frame interval, pausing and halting.
  void beginFrameLoop();
  void assignFrameInterval(float seconds);
  void haltFrameLoop() { loopHalted = true; }
  void pauseFrames();
  void resumeFrames();
  float readFrameInterval() const { return frameInterval; }
  bool isPaused() const { return paused; }
  bool isLoopHalted() const { return loopHalted; }

  void setDisplayStats(bool on) { displayStats = on; }
  bool isDisplayingStats() const { return displayStats; }
  // 0 two-dimensional, 1 three-dimensional, 2 custom.
  void applyProjection(std::int32_t kind);
  std::int32_t readProjectionKind() const { return projectionKind; }

  void requestShutdown() { shutdownRequested = true; }
  bool isShutdownRequested() const { return shutdownRequested; }

  // What every node takes at construction and cameras read: the action manager (null until the
  // frame loop's set-up makes it), the view's design size in points and the perspective eye distance.
  ActionManager* readActionManager() const { return actionManager; }
  const Extent2F& readSceneExtent() const { return sceneExtent; }
  float readZEye() const { return sceneExtent.height / 1.1547005f; }

private:
  Director() = default;
  ~Director() override;
  void startConsoleListener();

  bool shutdownRequested = false;
  Scheduler* scheduler = nullptr;
  float deltaTime = 0.0f;
  GLView* view = nullptr;
  TextureCache* textureCache = nullptr;
  float frameInterval = 0.0f;
  float savedFrameInterval = 0.0f;
  bool displayStats = false;
  bool paused = false;
  Scene* runningScene = nullptr;
  std::chrono::steady_clock::time_point lastFrameTime;
  bool zeroNextDelta = false;
  std::int32_t projectionKind = 1;
  std::atomic<Console*> console{nullptr};
  bool loopHalted = false;
  ActionManager* actionManager = nullptr;
  Extent2F sceneExtent;
};

} // namespace engine
