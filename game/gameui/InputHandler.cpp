#include "game/gameui/InputHandler.h"

#include "engine/device/GLView.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "game/core/Config.h"
#include "game/gameui/InGameUI.h"
#include "game/menuui/WindowManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Mod.h"
#include "game/systems/SpeedController.h"
#include "game/utils/DeviceQueries.h"

#include <algorithm>
#include <cmath>

namespace gameui
{

namespace
{

// Every zoom keeps at least this many hexes in view.
constexpr float kFewestHexes = 24.0f;
// At most this many hexes in view, on systems that draw many (and on older ones).
constexpr float kMostHexes = 6144.0f;
constexpr float kMostHexesOlder = 510.0f;
constexpr int kMaxExtraLevels = 11;
// A zoom this close (relative) to a level snaps to it.
constexpr float kSnap = 0.01f;
// The pitch of map columns in map units.
constexpr float kColumnPitch = 1.1547005f;

} // namespace

InputHandler::InputHandler(engine::Layer& layer, InGameUI& inGameUI, menuui::WindowManager& windowManager,
                           core::SpeedController& speedController, core::Session& session,
                           engine::Camera& camera, engine::Node& mapRoot,
                           scores::AchievementManager& achievementManager, core::Config& config,
                           const staticmodel::Mod& mod, bool lowMemoryDefinitionOverride)
    : layer_(layer), inGameUI_(inGameUI), windowManager_(windowManager), speedController_(speedController),
      session_(session), config_(config), camera_(camera), mapRoot_(mapRoot),
      achievementManager_(achievementManager), mod_(mod),
      lowMemoryDefinitionOverride_(lowMemoryDefinitionOverride)
{
  (void)achievementManager_;
  layer_.addReference();
  mapRoot_.addReference();
  camera_.addReference();

  const engine::Extent2F viewport = viewportSize();
  const float tileWidth = std::rint(mod_.hexSize().width * kColumnPitch);
  halfTile_ = std::max(1.0f, std::rint(tileWidth * 0.5f));
  buildZoomLevels(viewport);

  layer_.assignEnterHook([this] { enableTouchInput(); });
  layer_.assignLeaveHook([this] { disableTouchInput(); });
  layer_.assignAnchor(engine::Vector2F(0.0f, 0.0f));

  engine::Director* director = engine::Director::singleton();
  mouseListener_ = engine::EventListenerMouse::make();
  mouseListener_->addReference();
  mouseListener_->onDown = [this](engine::EventMouse* event) { mousePressed(event); };
  mouseListener_->onUp = [this](engine::EventMouse* event) { mouseReleased(event); };
  mouseListener_->onMove = [this](engine::EventMouse* event) { mouseMoved(event); };
  mouseListener_->onScroll = [this](engine::EventMouse* event) { mouseScrolled(event); };
  director->readEventDispatcher()->addListenerWithPriority(mouseListener_, 1);
  director->readScheduler()->addFrameCallback([this](float dt) { update(dt); }, this, 0, false);
  // The Director announces every change of the view's design resolution or frame size this way.
  viewportListener_ = director->readEventDispatcher()->addCustomListener(
      "director_projection_changed", [this](engine::EventCustom*) { followViewport(); });
  viewportListener_->addReference();

  // The first view shows ten tiles across, never magnified beyond the art's own size (twice it when
  // small art was chosen for a large window).
  float z = std::min(viewport.width / 10.0f / std::max(tileWidth, 1.0f),
                     lowMemoryDefinitionOverride_ ? 2.0f : 1.0f);
  z = std::floor(z * halfTile_) / halfTile_;
  if (z > 0.0f)
  {
    camera_.assignScaleX(1.0f / z);
    camera_.assignScaleY(1.0f / z);
  }
}

InputHandler::~InputHandler()
{
  layer_.assignEnterHook(nullptr);
  layer_.assignLeaveHook(nullptr);
  if (engine::Director* director = engine::Director::readExisting())
  {
    if (touchInputActive_)
      disableTouchInput();
    director->readScheduler()->removeFrameCallback(this);
    director->readEventDispatcher()->dropListener(mouseListener_);
    director->readEventDispatcher()->dropListener(viewportListener_);
  }
  mouseListener_->dropReference();
  viewportListener_->dropReference();
  camera_.dropReference();
  mapRoot_.dropReference();
  layer_.dropReference();
}

void InputHandler::buildZoomLevels(const engine::Extent2F& viewport)
{
  const float tileWidth = std::rint(mod_.hexSize().width * kColumnPitch);
  const float rowPitch = std::rint(mod_.hexSize().height);
  const float area = std::max(tileWidth * rowPitch, 1.0f);
  const float pixels = viewport.width * viewport.height;
  const float most = z2d::utils::osMajorVersion() > 12 ? kMostHexes : kMostHexesOlder;
  zoomLevels_.assign({0.8f, 1.0f});
  for (int i = 0; i < kMaxExtraLevels; ++i)
  {
    const float next = zoomLevels_.back() * 1.25f;
    if (next * next > pixels / kFewestHexes / area)
      break;
    zoomLevels_.push_back(next);
  }
  for (int i = 0; i < kMaxExtraLevels; ++i)
  {
    const float next = zoomLevels_.front() * 0.8f;
    if (next * next < pixels / most / area)
      break;
    zoomLevels_.insert(zoomLevels_.begin(), next);
  }
}

bool InputHandler::isLoading() const
{
  return session_.loadState() != core::Session::LoadState::Idle;
}

bool InputHandler::isMapCameraVisiting() const
{
  return engine::Camera::readVisitingCamera() == &camera_;
}

engine::Extent2F InputHandler::viewportSize()
{
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr || director->readView() == nullptr)
    return engine::Extent2F();
  return director->readView()->viewportArea().size;
}

engine::Extent2F InputHandler::visibleSize()
{
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr || director->readView() == nullptr)
    return engine::Extent2F();
  return director->readView()->readVisibleSize();
}

engine::Vector2F InputHandler::pixelRatio()
{
  const engine::Extent2F viewport = viewportSize();
  const engine::Extent2F visible = visibleSize();
  return engine::Vector2F(visible.width > 0.0f ? viewport.width / visible.width : 1.0f,
                          visible.height > 0.0f ? viewport.height / visible.height : 1.0f);
}

void InputHandler::followViewport()
{
  const engine::Extent2F viewport = viewportSize();
  const float width = camera_.readZoomX();
  const float height = camera_.readZoomY();
  if (!(viewport.width > 0.0f && viewport.height > 0.0f) ||
      (viewport.width == width && viewport.height == height))
    return;
  const engine::Vector2F zoomed = zoomedPosition();
  camera_.assignOrthographicExtent(viewport.width, viewport.height);
  buildZoomLevels(viewport);
  if (!touchInputActive_ || isLoading())
    return;
  engine::Vector2F target(zoomed.x + (width - viewport.width) / 2.0f,
                          zoomed.y + (height - viewport.height) / 2.0f);
  inGameUI_.clampCameraPosition(target, viewport);
  target = engine::Vector2F(std::rint(target.x), std::rint(target.y));
  inGameUI_.cameraMoved(target, viewport);
  placeAtZoomed(target);
}

void InputHandler::update(float dt)
{
  if (isLoading())
    return;
  speedController_.tick(touchInputActive_);
  if (touchInputActive_)
  {
    inGameUI_.update(dt);
    // Map nodes added during the frame are drawn by the map camera too.
    mapRoot_.assignCameraMask(MAP_CAMERA_MASK, true);
  }
}

bool InputHandler::touchBegan(engine::Touch* touch, engine::Event* event)
{
  (void)event;
  touchOnBattle_ = windowManager_.menuWindowCount() == 0;
  if (!isLoading() && isMapCameraVisiting())
  {
    touchStart_ = touch->currentPointInScene();
    touchLast_ = touchStart_;
  }
  return true;
}

void InputHandler::touchMoved(engine::Touch* touch, engine::Event* event)
{
  (void)event;
  if (isLoading() || !isMapCameraVisiting())
    return;
  const engine::Vector2F p = touch->currentPointInScene();
  const engine::Vector2F d(p.x - touchLast_.x, p.y - touchLast_.y);
  const engine::Extent2F viewport = viewportSize();
  const engine::Extent2F visible = visibleSize();
  const float ratio = visible.width > 0.0f ? viewport.width / visible.width : 1.0f;
  const engine::Vector2F zoomed = zoomedPosition();
  engine::Vector2F target(zoomed.x - d.x * ratio, zoomed.y - d.y * ratio);
  if (windowManager_.handleScroll(p, d))
    return;
  inGameUI_.clampCameraPosition(target, viewport);
  target = engine::Vector2F(std::rint(target.x), std::rint(target.y));
  inGameUI_.cameraMoved(target, viewport);
  placeAtZoomed(target);
  touchLast_ = p;
}

void InputHandler::touchEnded(engine::Touch* touch, engine::Event* event)
{
  (void)event;
  if (!isLoading() && isMapCameraVisiting() && touchOnBattle_ && windowManager_.menuWindowCount() == 0)
  {
    const engine::Vector2F p = touch->currentPointInScene();
    const bool moved = std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > TAP_DISTANCE;
    engine::Vector2F m = p;
    viewToMap(m);
    inGameUI_.tapMap(moved, mouseButtonHeld_, m.x, m.y);
  }
  mouseButtonHeld_ = false;
}

void InputHandler::mousePressed(engine::EventMouse* event)
{
  // The platform hands the left button on as a touch; a press carries nothing more.
  (void)event;
}

void InputHandler::mouseReleased(engine::EventMouse* event)
{
  (void)event;
  mouseButtonHeld_ = false;
}

void InputHandler::mouseMoved(engine::EventMouse* event)
{
  if (event == nullptr)
    return;
  const float visibleHeight = visibleSize().height;
  cursorPoint_ = engine::Vector2F(event->cursor.x, visibleHeight - event->cursor.y);
  // The top window's controls light up and show their tool tips; a control that would take a touch
  // there keeps the pointer from the map beneath, as it keeps the touch.
  if (windowManager_.handlePointerMove(cursorPoint_))
  {
    // The pointer left the map for the control: what it marked on the map goes with it.
    inGameUI_.leaveMap();
    return;
  }
  engine::Vector2F m = cursorPoint_;
  viewToMap(m);
  inGameUI_.hoverMap(m);
}

void InputHandler::mouseScrolled(engine::EventMouse* event)
{
  if (event == nullptr || isLoading())
    return;
  engine::Vector2F d(event->scrollX, event->scrollY);
  if (config_.getBool("invert-scroll-x"))
    d.x = -d.x;
  if (config_.getBool("invert-scroll-y"))
    d.y = -d.y;
  // A window's text moves by lines a notch; the sensitivity is the map's.
  const float notches = d.y;
  d.x *= config_.getFloat("scroll-sensitivity-x");
  d.y *= config_.getFloat("scroll-sensitivity-y");
  const engine::Vector2F c = event->cursor;
  engine::Director* director = engine::Director::readExisting();
  const float designHeight = director != nullptr && director->readView() != nullptr
                                 ? director->readView()->readDesignResolution().height
                                 : 0.0f;
  if (windowManager_.handleWheel(engine::Vector2F(c.x, designHeight - c.y), notches, d))
    return;
  if (config_.getBool("mouse-wheel-zoom"))
    zoomAt(c, 1.0f - 0.01f * d.y);
  else
    panBy(d);
}

void InputHandler::enableTouchInput()
{
  engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::make();
  listener->assignSwallowing(false);
  listener->onBegan = [this](engine::Touch* touch, engine::Event* event) { return touchBegan(touch, event); };
  listener->onMoved = [this](engine::Touch* touch, engine::Event* event) { touchMoved(touch, event); };
  listener->onEnded = [this](engine::Touch* touch, engine::Event* event) { touchEnded(touch, event); };
  engine::Director::singleton()->readEventDispatcher()->addListenerForNode(listener, &layer_);
  touchInputActive_ = true;
  // The battle opens no farther out than its map allows: the first view of a small map is the view
  // the wheel and the zoom keys return to, never one they cannot reach again.
  // (On whole pixels of a tile, as every zoom step lands: the farthest the keys can reach.)
  const float least = std::floor(inGameUI_.minimumZoom(viewportSize()) * halfTile_) / halfTile_;
  if (least > 0.0f && currentZoom() < least)
    setZoom(least);
  inGameUI_.battleViewOpened();
}

void InputHandler::disableTouchInput()
{
  touchInputActive_ = false;
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr)
    return;
  director->readScheduler()->cancelAllForTarget(&layer_);
  director->readEventDispatcher()->dropListenersOfNode(&layer_, false);
}

void InputHandler::viewToMap(engine::Vector2F& point) const
{
  const engine::Vector2F ratio = pixelRatio();
  point.x = point.x * camera_.readScaleX() * ratio.x + camera_.readPositionX();
  point.y = point.y * camera_.readScaleY() * ratio.y + camera_.readPositionY();
}

void InputHandler::mapToView(engine::Vector2F& point) const
{
  const engine::Vector2F ratio = pixelRatio();
  point.x = (point.x - camera_.readPositionX()) / (camera_.readScaleX() * ratio.x);
  point.y = (point.y - camera_.readPositionY()) / (camera_.readScaleY() * ratio.y);
}

void InputHandler::viewVectorToMap(engine::Vector2F& vector) const
{
  const engine::Vector2F ratio = pixelRatio();
  vector.x *= camera_.readScaleX() * ratio.x;
  vector.y *= camera_.readScaleY() * ratio.y;
}

void InputHandler::mapVectorToView(engine::Vector2F& vector) const
{
  const engine::Vector2F ratio = pixelRatio();
  vector.x /= camera_.readScaleX() * ratio.x;
  vector.y /= camera_.readScaleY() * ratio.y;
}

float InputHandler::currentZoom() const
{
  return 1.0f / camera_.readScaleX();
}

engine::Vector2F InputHandler::zoomedPosition() const
{
  return engine::Vector2F(camera_.readPositionX() / camera_.readScaleX(),
                          camera_.readPositionY() / camera_.readScaleY());
}

void InputHandler::placeAtZoomed(const engine::Vector2F& zoomed)
{
  camera_.assignPosition3D(
      engine::Vector3F(camera_.readScaleX() * zoomed.x, camera_.readScaleY() * zoomed.y, 0.0f));
}

void InputHandler::moveCameraTo(const engine::Vector2F& zoomedPosition)
{
  placeAtZoomed(engine::Vector2F(std::rint(zoomedPosition.x), std::rint(zoomedPosition.y)));
}

void InputHandler::zoomAt(const engine::Vector2F& viewPoint, float factor)
{
  // A factor that is no number (a broken gesture or script) would leave the camera without a scale.
  if (!std::isfinite(factor) || zoomLevels_.empty())
    return;
  const engine::Extent2F viewport = viewportSize();
  const engine::Vector2F scenePoint(viewPoint.x, visibleSize().height - viewPoint.y);
  engine::Vector2F mapPoint = scenePoint;
  viewToMap(mapPoint);

  float z = std::clamp(factor * currentZoom(), zoomLevels_.front(), zoomLevels_.back());
  for (float level : zoomLevels_)
  {
    if (std::fabs(1.0f - level / z) < kSnap)
    {
      z = level;
      break;
    }
  }
  z = std::max(z, inGameUI_.minimumZoom(viewport));
  const float current = currentZoom();
  z = std::floor(z * halfTile_) / halfTile_;
  // Rounding down to whole pixels of a tile would undo every step in smaller than one of them (a
  // wheel notch at a low zoom, each small step of a pinch): a zoom in moves at least one step, up
  // to the last level.
  if (factor > 1.0f && z <= current)
    z = std::min((std::rint(current * halfTile_) + 1.0f) / halfTile_,
                 std::floor(zoomLevels_.back() * halfTile_) / halfTile_);
  if (!(z > 0.0f) || !std::isfinite(z))
    return;
  camera_.assignScaleX(1.0f / z);
  camera_.assignScaleY(1.0f / z);

  engine::Vector2F target;
  inGameUI_.cameraPositionForZoom(target, viewport, scenePoint, mapPoint);
  inGameUI_.clampCameraPosition(target, viewport);
  target = engine::Vector2F(std::rint(target.x), std::rint(target.y));
  inGameUI_.cameraMoved(target, viewport);
  placeAtZoomed(target);
}

void InputHandler::zoomBy(float factor)
{
  const engine::Extent2F visible = visibleSize();
  zoomAt(engine::Vector2F(visible.width / 2, visible.height / 2), factor);
}

void InputHandler::setZoom(float zoom)
{
  zoomBy(zoom / currentZoom());
}

void InputHandler::panBy(const engine::Vector2F& delta)
{
  const engine::Extent2F viewport = viewportSize();
  const engine::Vector2F zoomed = zoomedPosition();
  engine::Vector2F target(zoomed.x - delta.x, zoomed.y - delta.y);
  inGameUI_.clampCameraPosition(target, viewport);
  target = engine::Vector2F(std::rint(target.x), std::rint(target.y));
  placeAtZoomed(target);
  inGameUI_.cameraMoved(target, viewport);
}

void InputHandler::pinchZoom(const engine::Vector2F& point, float scale)
{
  if (isLoading())
    return;
  // A gesture scale is a ratio of finger distances: one that is not a positive number is no pinch.
  if (!(scale > 0.0f) || !std::isfinite(scale))
    return;
  const engine::Extent2F viewport = viewportSize();
  const engine::Extent2F visible = visibleSize();
  if (viewport.width <= 0.0f || viewport.height <= 0.0f)
    return;
  const engine::Vector2F v(point.x * visible.width / viewport.width,
                           point.y * visible.height / viewport.height);
  if (touchInputActive_)
    zoomAt(v, scale);
  else
    windowManager_.handlePinch(v, scale);
}

} // namespace gameui
