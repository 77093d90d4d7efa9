// The process-wide object that owns the frame: the scheduler, the event dispatcher with the
// Director's lifecycle events, the renderer, the view, the running scene and the scene stack, the
// matrix stacks and projection, and the frame interval with pausing and halting. The platform's frame
// driver calls runFrameWithStep once per firing. Reached through Director::singleton.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scene;
class Scheduler;
class Texture2D;
class TextureCache;

class Director : public Ref
{
public:
  enum MatrixStack : std::int32_t
  {
    ModelView = 0,
    Projection = 1,
    Texture = 2,
  };

  enum ProjectionKind : std::int32_t
  {
    Flat2D = 0,
    Perspective3D = 1,
    Custom = 2,
  };

  // Made on the first call: constructed, recorded as the singleton, then prepared, so code run by the
  // preparation that asks for the Director gets the one being prepared.
  static Director* singleton();
  // The Director when it exists, else null; never creates it (safe from any thread).
  static Director* readExisting();
  // What the end of shutdown calls with the exit status once the Director is gone; the default ends
  // the process. Tests install their own to survive a shutdown.
  static void assignExitHook(std::function<void(int)> hook);

  bool prepare();
  void prepareDefaults();

  Scheduler* readScheduler() const { return scheduler; }
  ActionManager* readActionManager() const { return actionManager; }
  EventDispatcher* readEventDispatcher() const { return eventDispatcher; }
  Renderer* readRenderer() const { return renderer; }
  // The debug console once the Director has made it, else null; safe from any thread.
  Console* readConsole() const { return console.load(std::memory_order_acquire); }
  GLView* readView() const { return view; }
  Scene* readRunningScene() const { return runningScene; }
  Scene* readNextScene() const { return nextScene; }
  TextureCache* readTextureCache() const { return textureCache; }
  float readDeltaTime() const { return deltaTime; }
  std::uint32_t readTotalFrames() const { return totalFrames; }
  const Color4F& readClearColour() const { return clearColour; }
  void assignClearColour(const Color4F& colour) { clearColour = colour; }

  // Frame.
  void runFrameWithStep(float seconds);
  void runFrame();
  void renderFrame();

  // Frame interval, pausing and halting.
  virtual void beginFrameLoop();
  virtual void assignFrameInterval(float seconds);
  void haltFrameLoop() { loopHalted = true; }
  void pauseFrames();
  void resumeFrames();
  float readFrameInterval() const { return frameInterval; }
  bool isPaused() const { return paused; }
  bool isLoopHalted() const { return loopHalted; }

  void setDisplayStats(bool on) { displayStats = on; }
  bool isDisplayingStats() const { return displayStats; }

  // The frame statistics overlay: three lines in the lower left corner of the visible area, the
  // frame rate with the average seconds per frame, the draw batches and the vertices of the scene.
  enum StatisticsLine : std::int32_t
  {
    FpsLine = 0,
    BatchesLine = 1,
    VerticesLine = 2,
  };
  // The frame step's overlay step: counts the frame, renews the texts that changed and draws them.
  void drawStatistics();
  // (Re)makes the overlay's glyph texture and its three character-map labels at the lower left,
  // keeping their current texts.
  void makeStatisticsLabels();
  const std::string& readStatisticsText(std::int32_t line) const;
  // How often a line's text was set: a line is only re-texted when what it shows changed.
  std::uint32_t readStatisticsRevision(std::int32_t line) const;
  Vector2F readStatisticsPosition(std::int32_t line) const;
  // The overlay's glyph texture (cached under "/engine_fps_images"), null until made or when the
  // glyph image could not be decoded.
  Texture2D* readStatisticsGlyphs() const { return statisticsGlyphs; }
  // The label that draws a line, null until made (and after a purge).
  LabelAtlas* readStatisticsLabel(std::int32_t line) const;
  float readSecondsPerFrame() const { return secondsPerFrame; }

  // Scenes. The scene (never null) becomes the running scene at the next frame step.
  void stackScene(Scene* scene);
  // Replaces the top of the scene stack; a scene still pending is dropped before it ever runs.
  void replaceRunningScene(Scene* scene);

  // View and scale.
  void assignView(GLView* newView);
  void assignContentScale(float scale);
  float readContentScale() const { return contentScale; }
  const Extent2F& readSceneExtent() const { return sceneExtent; }
  // (0, 0) without a view.
  Extent2F readVisibleSize() const;
  Vector2F readVisibleOrigin() const;

  // Matrix stacks; a kind outside the three does nothing (reads give the model-view top).
  void duplicateTopMatrix(std::int32_t kind);
  void discardTopMatrix(std::int32_t kind);
  void replaceTopMatrix(std::int32_t kind, const Matrix4F& matrix);
  const Matrix4F& readTopMatrix(std::int32_t kind) const;
  void resetMatrixStacks();

  // Projection and conversion.
  void applyProjection(std::int32_t kind);
  // The view's design resolution changed: the scene size follows it, the statistics are rebuilt and
  // the projection is applied again.
  void adoptDesignResolution();
  std::int32_t readProjectionKind() const { return projectionKind; }
  float readZEye() const;
  void readClipTransform(Matrix4F& out) const;
  // A view point (origin top left, y down) in scene coordinates; (0, 0) without a view or with a
  // degenerate design size or projection.
  Vector2F mapScreenToScene(const Vector2F& viewPoint) const;

  void requestShutdown() { shutdownRequested = true; }
  // The status the shutdown hands to the exit hook (0 unless a failure was assigned), so that a
  // program that fails does not end as a success.
  void assignExitStatus(int status) { exitStatus = status; }
  bool isShutdownRequested() const { return shutdownRequested; }

private:
  Director() = default;
  ~Director() override;
  void startConsoleListener();
  void dispatchLifecycleEvent(EventCustom* event);
  void purge();
  void assignStatisticsText(std::int32_t line, const std::string& text);
  // After the frame closed: the smoothed seconds per frame.
  void averageSecondsPerFrame();
  void dropStatisticsLabels();
  void switchToNextScene();
  void shutDown();
  std::vector<Matrix4F>* selectStack(std::int32_t kind);

  bool shutdownRequested = false;
  int exitStatus = 0;
  std::array<std::vector<Matrix4F>, 3> matrixStacks;
  Scheduler* scheduler = nullptr;
  ActionManager* actionManager = nullptr;
  EventDispatcher* eventDispatcher = nullptr;
  EventCustom* projectionChangedEvent = nullptr;
  EventCustom* beforeDrawEvent = nullptr;
  EventCustom* afterDrawEvent = nullptr;
  EventCustom* afterVisitEvent = nullptr;
  EventCustom* beforeUpdateEvent = nullptr;
  EventCustom* afterUpdateEvent = nullptr;
  EventCustom* resetEvent = nullptr;
  EventCustom* beforeSetNextSceneEvent = nullptr;
  EventCustom* afterSetNextSceneEvent = nullptr;
  float deltaTime = 0.0f;
  bool deltaFromCaller = false;
  GLView* view = nullptr;
  TextureCache* textureCache = nullptr;
  float frameInterval = 0.0f;
  float savedFrameInterval = 0.0f;
  bool displayStats = false;
  bool paused = false;
  std::uint32_t totalFrames = 0;
  Scene* runningScene = nullptr;
  Scene* nextScene = nullptr;
  bool cleanupOnSwitch = false;
  std::vector<Scene*> sceneStack;
  std::chrono::steady_clock::time_point lastFrameTime;
  bool zeroNextDelta = false;
  std::int32_t projectionKind = Perspective3D;
  Extent2F sceneExtent;
  float contentScale = 1.0f;
  Renderer* renderer = nullptr;
  Color4F clearColour{0.0f, 0.0f, 0.0f, 1.0f};
  std::atomic<Console*> console{nullptr};
  bool statsLabelsStale = true;
  float accumulatedTime = 0.0f;
  std::uint32_t framesSinceReport = 0;
  float secondsPerFrame = 1.0f;
  std::array<std::string, 3> statisticsTexts;
  std::array<std::uint32_t, 3> statisticsRevisions{};
  std::array<Vector2F, 3> statisticsPositions{};
  Texture2D* statisticsGlyphs = nullptr;
  // Each holds a reference; all three or none exist.
  std::array<LabelAtlas*, 3> statisticsLabels{};
  bool loopHalted = false;
};

} // namespace engine
