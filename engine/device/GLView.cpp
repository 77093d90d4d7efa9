#include "engine/device/GLView.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"
#include "platform/uikit/TouchInput.h"

#include <cmath>
#include <new>

namespace engine
{

namespace
{

// Engine touch ids stay small: a platform id is given the lowest id not in use.
constexpr std::int32_t kMaxTouches = 15;

void dispatchTouches(std::int32_t phase, std::vector<Touch*>& touches)
{
  Director* director = Director::readExisting();
  if (touches.empty() || director == nullptr || director->readEventDispatcher() == nullptr)
  {
    return;
  }
  EventTouch event;
  event.phase = phase;
  event.touches = touches;
  director->readEventDispatcher()->dispatchEvent(&event);
}

} // namespace

GLView* GLView::make(const Extent2F& frameSizeInPixels)
{
  auto* view = new (std::nothrow) GLView(frameSizeInPixels);
  if (view != nullptr)
  {
    view->deferRelease();
  }
  return view;
}

GLView::~GLView()
{
  for (auto& entry : liveTouches)
  {
    entry.second->dropReference();
  }
}

void GLView::assignDesignResolution(float width, float height, std::int32_t policy)
{
  if (width == 0.0f || height == 0.0f)
  {
    return;
  }
  designResolution = Extent2F(width, height);
  resolutionPolicy = policy;
  updateScale();
}

void GLView::updateScale()
{
  scaleX = frameSize.width / designResolution.width;
  scaleY = frameSize.height / designResolution.height;
}

Box2F GLView::readVisibleArea() const
{
  return Box2F(0.0f, 0.0f, designResolution.width, designResolution.height);
}

void GLView::assignViewportInPoints(float x, float y, float width, float height)
{
  Director* director = Director::readExisting();
  if (director == nullptr || director->readRenderer() == nullptr)
  {
    return;
  }
  director->readRenderer()->assignViewport(static_cast<std::int32_t>(std::lround(x * scaleX)),
                                           static_cast<std::int32_t>(std::lround(y * scaleY)),
                                           static_cast<std::int32_t>(std::lround(width * scaleX)),
                                           static_cast<std::int32_t>(std::lround(height * scaleY)));
}

void GLView::processEvents()
{
  const std::vector<platform::uikit::TouchReport> reports = platform::uikit::takeTouchReports();
  for (const platform::uikit::TouchReport& report : reports)
  {
    const std::intptr_t id = report.id;
    switch (report.phase)
    {
    case platform::uikit::TouchPhase::Began:
      deliverTouchesBegan(1, &id, &report.x, &report.y);
      break;
    case platform::uikit::TouchPhase::Moved:
      deliverTouchesMoved(1, &id, &report.x, &report.y);
      break;
    case platform::uikit::TouchPhase::Ended:
      deliverTouchesEnded(1, &id, &report.x, &report.y);
      break;
    case platform::uikit::TouchPhase::Cancelled:
      deliverTouchesCancelled(1, &id, &report.x, &report.y);
      break;
    }
  }
}

void GLView::presentFrame()
{
  ++presentedFrames;
}

void GLView::paintScene(Scene* scene, Renderer* renderer)
{
  if (scene != nullptr && renderer != nullptr)
  {
    scene->renderAllCameras(renderer, Matrix4F(), nullptr);
  }
}

void GLView::closeView()
{
  open = false;
}

void GLView::deliverTouchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                 const float ys[])
{
  std::vector<Touch*> began;
  for (std::int32_t i = 0; i < count; ++i)
  {
    if (liveTouches.count(ids[i]) != 0 || liveTouches.size() >= static_cast<std::size_t>(kMaxTouches))
    {
      continue; // a repeated Began or one finger too many: the platform lost track, not us
    }
    auto* touch = new (std::nothrow) Touch();
    if (touch == nullptr)
    {
      continue;
    }
    std::int32_t touchId = 0;
    for (bool taken = true; taken;)
    {
      taken = false;
      for (const auto& entry : liveTouches)
      {
        if (entry.second->readId() == touchId)
        {
          taken = true;
          ++touchId;
          break;
        }
      }
    }
    touch->assignTouchInfo(touchId, xs[i] / scaleX, ys[i] / scaleY);
    liveTouches[ids[i]] = touch;
    began.push_back(touch);
  }
  dispatchTouches(EventTouch::Began, began);
}

void GLView::deliverTouchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                 const float ys[])
{
  std::vector<Touch*> moved;
  for (std::int32_t i = 0; i < count; ++i)
  {
    auto found = liveTouches.find(ids[i]);
    if (found == liveTouches.end())
    {
      continue;
    }
    Touch* touch = found->second;
    const float x = xs[i] / scaleX;
    const float y = ys[i] / scaleY;
    if (touch->readPoint().x == x && touch->readPoint().y == y)
    {
      continue;
    }
    touch->assignTouchInfo(touch->readId(), x, y);
    moved.push_back(touch);
  }
  dispatchTouches(EventTouch::Moved, moved);
}

void GLView::deliverTouchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                 const float ys[])
{
  finishTouches(EventTouch::Ended, count, ids, xs, ys);
}

void GLView::deliverTouchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                     const float ys[])
{
  finishTouches(EventTouch::Cancelled, count, ids, xs, ys);
}

void GLView::finishTouches(std::int32_t phase, std::int32_t count, const std::intptr_t ids[],
                           const float xs[], const float ys[])
{
  std::vector<Touch*> finished;
  for (std::int32_t i = 0; i < count; ++i)
  {
    auto found = liveTouches.find(ids[i]);
    if (found == liveTouches.end())
    {
      continue;
    }
    Touch* touch = found->second;
    touch->assignTouchInfo(touch->readId(), xs[i] / scaleX, ys[i] / scaleY);
    finished.push_back(touch);
    liveTouches.erase(found);
  }
  dispatchTouches(phase, finished);
  // The touches die with this batch; listeners that want them past it take a reference.
  for (Touch* touch : finished)
  {
    touch->dropReference();
  }
}

} // namespace engine
