#include "engine/runtime/Director.h"

#include "engine/device/Application.h"
#include "engine/device/GLView.h"
#include "engine/device/image/Image.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/DeviceInfo.h"
#include "engine/runtime/BackgroundTaskPool.h"
#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/FontFreeType.h"
#include "platform/uikit/GameController.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace engine
{

namespace
{

std::atomic<Director*> sharedDirector{nullptr};

std::function<void(int)>& exitHook()
{
  static std::function<void(int)> hook = [](int status) { std::exit(status); };
  return hook;
}

// The graphics device's answers in the form the engine configuration asks for them.
class BackendDeviceFacts final : public DeviceFacts
{
public:
  explicit BackendDeviceFacts(const backend::DeviceInfo* info) : info(info) {}

  std::string readVendor() const override { return text(info->readVendor()); }
  std::string readRenderer() const override { return text(info->readRenderer()); }
  std::string readVersion() const override { return text(info->readVersion()); }
  std::int32_t readMaxTextureSize() const override { return info->readMaxTextureSize(); }
  std::int32_t readMaxVertexAttributes() const override { return info->readMaxVertexAttributes(); }
  std::int32_t readMaxTextureUnits() const override { return info->readMaxTextureUnits(); }
  std::int32_t readMaxSamplesAllowed() const override { return info->readMaxSamplesAllowed(); }
  bool checkFeature(std::int32_t code) const override
  {
    return code >= 0 && code <= 9 && info->supportsFeature(static_cast<backend::DeviceFeature>(code));
  }

private:
  static std::string text(const char* value) { return value == nullptr ? std::string() : std::string(value); }
  const backend::DeviceInfo* info;
};

// Installed for the device the Director last saw; replaced when the device changes.
BackendDeviceFacts* installedFacts = nullptr;
const backend::DeviceInfo* installedFactsSource = nullptr;

void installDeviceFacts()
{
  backend::Device* device = backend::Device::singleton();
  const backend::DeviceInfo* info = device == nullptr ? nullptr : device->readDeviceInfo();
  if (info == installedFactsSource)
  {
    return;
  }
  Configuration::assignDeviceFacts(nullptr);
  delete installedFacts;
  installedFacts = info == nullptr ? nullptr : new (std::nothrow) BackendDeviceFacts(info);
  installedFactsSource = installedFacts == nullptr ? nullptr : info;
  Configuration::assignDeviceFacts(installedFacts);
}

void dropIfSet(Ref* object)
{
  if (object != nullptr)
  {
    object->dropReference();
  }
}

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

void Director::assignExitHook(std::function<void(int)> hook)
{
  exitHook() = std::move(hook);
}

bool Director::prepare()
{
  prepareDefaults();
  // A new Director starts at scale 1; textures must not keep a previous Director's factor.
  Texture2D::assignContentScaleFactor(contentScale);
  sceneStack.reserve(15);
  lastFrameTime = std::chrono::steady_clock::now();
  console.store(new (std::nothrow) Console(), std::memory_order_release);
  scheduler = new (std::nothrow) Scheduler();
  textureCache = new (std::nothrow) TextureCache();
  startConsoleListener();
  actionManager = new (std::nothrow) ActionManager();
  if (scheduler != nullptr && actionManager != nullptr)
  {
    // Actions step before every other per-frame callback.
    scheduler->scheduleUpdate(actionManager, std::numeric_limits<std::int32_t>::min(), false);
  }
  eventDispatcher = new (std::nothrow) EventDispatcher();
  auto makeEvent = [this](const char* name)
  {
    auto* event = new (std::nothrow) EventCustom(name);
    if (event != nullptr)
    {
      event->userData = this;
    }
    return event;
  };
  beforeSetNextSceneEvent = makeEvent("director_before_set_next_scene");
  afterSetNextSceneEvent = makeEvent("director_after_set_next_scene");
  afterDrawEvent = makeEvent("director_after_draw");
  beforeDrawEvent = makeEvent("director_before_draw");
  afterVisitEvent = makeEvent("director_after_visit");
  beforeUpdateEvent = makeEvent("director_before_update");
  afterUpdateEvent = makeEvent("director_after_update");
  projectionChangedEvent = makeEvent("director_projection_changed");
  resetEvent = makeEvent("director_reset");
  resetMatrixStacks();
  renderer = new (std::nothrow) Renderer();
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
  const Value unset(0);
  const std::int32_t uploadLimit = config->readValue(Configuration::kConsoleUploadLimitKey, unset).intValue();
  const std::int32_t timeout = config->readValue(Configuration::kConsoleClientTimeoutKey, unset).intValue();
  if (uploadLimit > 0)
  {
    made->assignUploadLimit(static_cast<std::size_t>(uploadLimit));
  }
  else if (uploadLimit < 0)
  {
    printLog("Director: console upload limit %d is refused; the console keeps %zu bytes", uploadLimit,
             made->readUploadLimit());
  }
  if (timeout > 0)
  {
    made->assignClientTimeout(std::chrono::milliseconds(timeout));
  }
  else if (timeout < 0)
  {
    printLog("Director: console client time-out %d ms is refused; the console keeps its default", timeout);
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
  const Value defaultFps(60);
  const Value& fpsSetting = config->readValue("engine.fps", defaultFps);
  float fps = fpsSetting.floatValue();
  // A rate of 0 (or below, or not a number) would make the interval infinite or negative and the
  // display link would never fire again.
  if (!(fps > 0.0f) || !std::isfinite(1.0f / fps))
  {
    printLog("Director: the frame rate \"%s\" of \"engine.fps\" is refused; using 60 frames a second",
             fpsSetting.stringValue().c_str());
    fps = 60.0f;
  }
  frameInterval = savedFrameInterval = 1.0f / fps;
  displayStats = config->readValue("engine.display_fps", Value(false)).boolValue();
  const std::string projection = config->readValue("engine.gl.projection", Value("3d")).stringValue();
  if (projection == "3d")
  {
    projectionKind = Perspective3D;
  }
  else if (projection == "2d")
  {
    projectionKind = Flat2D;
  }
  else if (projection == "custom")
  {
    projectionKind = Custom;
  }
}

Director::~Director()
{
  dropStatisticsLabels();
  dropIfSet(runningScene);
  if (textureCache != nullptr)
  {
    textureCache->stopLoader();
  }
  dropIfSet(textureCache);
  dropIfSet(scheduler);
  dropIfSet(actionManager);
  for (EventCustom* event :
       {projectionChangedEvent, beforeDrawEvent, afterDrawEvent, afterVisitEvent, beforeUpdateEvent,
        afterUpdateEvent, resetEvent, beforeSetNextSceneEvent, afterSetNextSceneEvent})
  {
    dropIfSet(event);
  }
  delete renderer;
  delete console.exchange(nullptr);
  dropIfSet(eventDispatcher);
  Configuration::assignDeviceFacts(nullptr);
  delete installedFacts;
  installedFacts = nullptr;
  installedFactsSource = nullptr;
  Configuration::dropSingleton();
  ObjectFactory::destroyShared();
  Director* self = this;
  sharedDirector.compare_exchange_strong(self, nullptr);
}

void Director::dispatchLifecycleEvent(EventCustom* event)
{
  if (eventDispatcher != nullptr && event != nullptr)
  {
    eventDispatcher->dispatchEvent(event);
  }
}

// Frame.

void Director::runFrameWithStep(float seconds)
{
  deltaTime = seconds;
  deltaFromCaller = true;
  runFrame();
}

void Director::runFrame()
{
  if (shutdownRequested)
  {
    shutdownRequested = false;
    shutDown();
    return;
  }
  if (loopHalted)
  {
    return;
  }
  renderFrame();
  DeferredReleasePoolStack::singleton()->readTopPool()->drain();
}

void Director::renderFrame()
{
  if (renderer != nullptr)
  {
    renderer->openFrame();
  }

  const auto now = std::chrono::steady_clock::now();
  if (zeroNextDelta)
  {
    deltaTime = 0.0f;
    zeroNextDelta = false;
    lastFrameTime = now;
  }
  else if (!deltaFromCaller)
  {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - lastFrameTime).count();
    deltaTime = static_cast<float>(static_cast<double>(micros) / 1000000.0);
    lastFrameTime = now;
  }
  if (!(deltaTime > 0.0f))
  {
    deltaTime = 0.0f; // negative (or not a number) steps count as none
  }

  if (view != nullptr)
  {
    view->pollInput();
  }
  // Controllers come and go whether or not a view exists.
  platform::uikit::pumpControllerEvents();

  if (!paused)
  {
    dispatchLifecycleEvent(beforeUpdateEvent);
    if (scheduler != nullptr)
    {
      scheduler->tick(deltaTime);
    }
    dispatchLifecycleEvent(afterUpdateEvent);
  }

  if (renderer != nullptr)
  {
    renderer->clear(ClearFlag::All, clearColour, 1.0f, 0, -10000.0f);
  }
  dispatchLifecycleEvent(beforeDrawEvent);
  if (nextScene != nullptr)
  {
    switchToNextScene();
  }
  duplicateTopMatrix(ModelView);
  if (runningScene != nullptr)
  {
    if (renderer != nullptr)
    {
      renderer->drawnBatches = 0;
      renderer->drawnVertices = 0;
    }
    if (view != nullptr && renderer != nullptr)
    {
      view->renderRunningScene(runningScene, renderer);
    }
    dispatchLifecycleEvent(afterVisitEvent);
  }
  if (displayStats)
  {
    drawStatistics();
  }
  if (renderer != nullptr)
  {
    renderer->drawQueuedCommands();
  }
  dispatchLifecycleEvent(afterDrawEvent);
  discardTopMatrix(ModelView);
  ++totalFrames;
  if (view != nullptr)
  {
    view->presentFrame();
  }
  if (renderer != nullptr)
  {
    renderer->closeFrame();
  }
  if (displayStats)
  {
    averageSecondsPerFrame();
  }
}

// Frame interval, pausing, halting.

void Director::beginFrameLoop()
{
  lastFrameTime = std::chrono::steady_clock::now();
  loopHalted = false;
  if (Application* application = Application::shared())
  {
    application->assignFrameInterval(frameInterval);
  }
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

// View and scale.

void Director::assignView(GLView* newView)
{
  if (newView == view)
  {
    return;
  }
  // The device exists by now: the configuration's device facts come from it.
  installDeviceFacts();
  if (Configuration* config = Configuration::singleton())
  {
    config->gatherDeviceFacts();
    // Image decoding keeps what the device samples directly and decodes the rest.
    ImageDeviceSupport support;
    support.npot = config->hasNpotTextures();
    support.pvrtc = config->hasPvrtcTextures();
    support.etc1 = config->hasEtc1Textures();
    support.s3tc = config->hasS3tcTextures();
    support.atitc = config->hasAtitcTextures();
    support.bgra8888 = config->hasBgra8888Textures();
    Image::assignDeviceSupport(support);
  }
  if (newView != nullptr)
  {
    newView->addReference();
  }
  dropIfSet(view);
  view = newView;
  sceneExtent = view != nullptr ? view->readDesignResolution() : Extent2F();
  statsLabelsStale = true;
  if (view != nullptr && renderer != nullptr)
  {
    renderer->enableDepthTest(false);
    renderer->chooseDepthComparison(backend::CompareRule::LessEqual);
    applyProjection(projectionKind);
  }
  if (renderer != nullptr)
  {
    renderer->prepareDevice();
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->assignEnabled(true);
  }
}

void Director::assignContentScale(float scale)
{
  if (scale != contentScale)
  {
    contentScale = scale;
    statsLabelsStale = true;
  }
  // Textures size their points and their rendered text by the same factor.
  Texture2D::assignContentScaleFactor(scale);
}

Extent2F Director::readVisibleSize() const
{
  return view != nullptr ? view->readVisibleSize() : Extent2F();
}

Vector2F Director::readVisibleOrigin() const
{
  return view != nullptr ? view->readVisibleOrigin() : Vector2F();
}

// Matrix stacks.

std::vector<Matrix4F>* Director::selectStack(std::int32_t kind)
{
  if (kind < ModelView || kind > Texture)
  {
    return nullptr;
  }
  return &matrixStacks[static_cast<std::size_t>(kind)];
}

void Director::duplicateTopMatrix(std::int32_t kind)
{
  if (std::vector<Matrix4F>* stack = selectStack(kind))
  {
    // Copy first: push_back of an element of the same vector may reallocate under it.
    const Matrix4F top = stack->back();
    stack->push_back(top);
  }
}

void Director::discardTopMatrix(std::int32_t kind)
{
  std::vector<Matrix4F>* stack = selectStack(kind);
  // The bottom matrix stays: an unbalanced pop must not leave readers an empty stack.
  if (stack != nullptr && stack->size() > 1)
  {
    stack->pop_back();
  }
}

void Director::replaceTopMatrix(std::int32_t kind, const Matrix4F& matrix)
{
  if (std::vector<Matrix4F>* stack = selectStack(kind))
  {
    stack->back() = matrix;
  }
}

const Matrix4F& Director::readTopMatrix(std::int32_t kind) const
{
  const std::size_t index = kind == Projection || kind == Texture ? static_cast<std::size_t>(kind) : 0;
  return matrixStacks[index].back();
}

void Director::resetMatrixStacks()
{
  for (std::vector<Matrix4F>& stack : matrixStacks)
  {
    stack.clear();
  }
  for (std::vector<Matrix4F>& stack : matrixStacks)
  {
    stack.emplace_back();
  }
}

// Projection and conversion.

float Director::readZEye() const
{
  return sceneExtent.height / 1.1547005f;
}

void Director::adoptDesignResolution()
{
  sceneExtent = view != nullptr ? view->readDesignResolution() : Extent2F();
  statsLabelsStale = true;
  applyProjection(projectionKind);
}

void Director::applyProjection(std::int32_t kind)
{
  const float width = sceneExtent.width;
  const float height = sceneExtent.height;
  if (width == 0.0f || height == 0.0f)
  {
    return;
  }
  if (view != nullptr)
  {
    view->assignViewportInPoints(0.0f, 0.0f, width, height);
  }
  if (kind == Perspective3D)
  {
    const float zEye = readZEye();
    Matrix4F perspective;
    Matrix4F::buildPerspective(60.0f, width / height, 10.0f, zEye + height / 2.0f, perspective);
    Matrix4F lookAt;
    Matrix4F::buildLookAt(Vector3F(width / 2.0f, height / 2.0f, zEye),
                          Vector3F(width / 2.0f, height / 2.0f, 0.0f), Vector3F(0.0f, 1.0f, 0.0f), lookAt);
    Matrix4F projection;
    Matrix4F::product(perspective, lookAt, projection);
    replaceTopMatrix(Projection, projection);
    replaceTopMatrix(ModelView, Matrix4F());
  }
  else if (kind == Flat2D)
  {
    Matrix4F orthographic;
    Matrix4F::buildOrthoProjection(0.0f, width, 0.0f, height, -1024.0f, 1024.0f, orthographic);
    replaceTopMatrix(Projection, orthographic);
    replaceTopMatrix(ModelView, Matrix4F());
  }
  projectionKind = kind;
  dispatchLifecycleEvent(projectionChangedEvent);
}

void Director::readClipTransform(Matrix4F& out) const
{
  Matrix4F::product(readTopMatrix(Projection), readTopMatrix(ModelView), out);
}

Vector2F Director::mapScreenToScene(const Vector2F& viewPoint) const
{
  if (view == nullptr)
  {
    return Vector2F();
  }
  const Extent2F& design = view->readDesignResolution();
  Matrix4F clipTransform;
  readClipTransform(clipTransform);
  if (design.width == 0.0f || design.height == 0.0f || clipTransform.m[15] == 0.0f)
  {
    return Vector2F();
  }
  const Matrix4F inverse = clipTransform.inverted();
  const float zClip = clipTransform.m[14] / clipTransform.m[15];
  const Vector4F clip(2.0f * viewPoint.x / design.width - 1.0f, 1.0f - 2.0f * viewPoint.y / design.height,
                      zClip, 1.0f);
  Vector4F scene;
  inverse.transformVector4(clip, scene);
  if (scene.w == 0.0f)
  {
    return Vector2F();
  }
  return Vector2F(scene.x / scene.w, scene.y / scene.w);
}

// Scenes.

void Director::stackScene(Scene* scene)
{
  if (scene == nullptr)
  {
    printLog("Director: refused to stack a null scene");
    return;
  }
  cleanupOnSwitch = false;
  scene->addReference();
  sceneStack.push_back(scene);
  nextScene = scene;
  beginFrameLoop();
}

void Director::replaceRunningScene(Scene* scene)
{
  if (scene == nullptr)
  {
    printLog("Director: refused to replace the running scene with a null scene");
    return;
  }
  if (runningScene == nullptr)
  {
    stackScene(scene);
    return;
  }
  if (scene == nextScene)
  {
    return;
  }
  if (nextScene != nullptr)
  {
    if (nextScene->isOnStage())
    {
      nextScene->leaveStage();
    }
    nextScene->releaseRunningWork();
    nextScene = nullptr;
  }
  cleanupOnSwitch = true;
  scene->addReference();
  if (sceneStack.empty())
  {
    sceneStack.push_back(scene);
  }
  else
  {
    Scene* replaced = sceneStack.back();
    sceneStack.back() = scene;
    replaced->dropReference();
  }
  nextScene = scene;
}

void Director::switchToNextScene()
{
  dispatchLifecycleEvent(beforeSetNextSceneEvent);
  if (runningScene != nullptr)
  {
    runningScene->beforeExitTransition();
    runningScene->leaveStage();
    if (cleanupOnSwitch)
    {
      runningScene->releaseRunningWork();
    }
    runningScene->dropReference();
  }
  runningScene = nextScene;
  nextScene = nullptr;
  if (runningScene != nullptr)
  {
    runningScene->addReference();
    runningScene->enterStage();
    runningScene->afterEnterTransition();
  }
  dispatchLifecycleEvent(afterSetNextSceneEvent);
}

// Shutdown.

void Director::purge()
{
  if (runningScene != nullptr)
  {
    runningScene->leaveStage();
    runningScene->releaseRunningWork();
    runningScene->dropReference();
  }
  runningScene = nullptr;
  nextScene = nullptr;
  dispatchLifecycleEvent(resetEvent);
  if (textureCache != nullptr)
  {
    textureCache->stopLoader();
    textureCache->dropReference();
    textureCache = nullptr;
  }
  if (scheduler != nullptr)
  {
    scheduler->cancelAll();
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->dropAllListeners();
  }
  while (!sceneStack.empty())
  {
    Scene* scene = sceneStack.back();
    sceneStack.pop_back();
    scene->dropReference();
  }
  loopHalted = true;
  BMFontConfiguration::purgeCache();
  FontAtlasRegistry::purgeAll();
  FontFreeType::shutdownLibrary();
  AnimationCache::discardSingleton();
  SpriteFrameCache::discardSingleton();
  dropStatisticsLabels();
  FileUtils::destroyShared();
  BackgroundTaskPool::dropSingleton();
  resetMatrixStacks();
}

void Director::shutDown()
{
  purge();
  // The renderer's device objects live in the view's context: they go while it still exists.
  delete renderer;
  renderer = nullptr;
  if (view != nullptr)
  {
    // The view's shutdown stops the frame driver and gives up the Director's reference.
    GLView* closing = view;
    view = nullptr;
    closing->shutDown();
  }
  const int status = exitStatus;
  dropReference();
  exitHook()(status);
}

} // namespace engine
