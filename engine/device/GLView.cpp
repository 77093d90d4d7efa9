/*
 * Converts between design units and frame pixels, and turns the platform's touches into engine
 * touch events. updateDesignResolution derives the scale and the centred viewport from the frame
 * size, design size and policy. Viewport and scissor calls then multiply by the scale and add the
 * viewport origin, while touches and scissor reads do the inverse. The frame size has to be known
 * before a design resolution can take effect. Touches live in a process-wide slot table: began
 * fills a slot, moved looks it up, and ended or cancelled frees it.
 */
#include "engine/device/GLView.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <new>

namespace engine
{

namespace
{

// Process-wide touch state: one view exists, and touches outlive view changes only through it.
struct TouchSlots
{
  // The index is the engine's touch id, and a filled slot holds the reference its touch was
  // created with.
  std::array<Touch*, GLView::kMaxTouches> slots{};
  // Bit i is set while slot i is taken. It has to change together with slots and idMap, or a slot
  // would leak or be handed out twice.
  std::uint32_t usedMask = 0;
  std::map<std::intptr_t, std::int32_t> idMap;
};

TouchSlots& touchSlots()
{
  static TouchSlots state;
  return state;
}

ViewContextAttributes& contextAttributes()
{
  static ViewContextAttributes attributes;
  return attributes;
}

Renderer* currentRenderer()
{
  Director* director = Director::readExisting();
  return director != nullptr ? director->readRenderer() : nullptr;
}

// Sends one event for the whole batch, and none when no touch was accepted or no Director or
// dispatcher exists. The event lives on the caller's stack, so a listener must not keep a pointer
// to it.
void dispatchTouches(std::int32_t code, EventTouch& event)
{
  Director* director = Director::readExisting();
  if (event.touches.empty() || director == nullptr || director->readEventDispatcher() == nullptr)
  {
    return;
  }
  event.phase = code;
  director->readEventDispatcher()->dispatchEvent(&event);
}

} // namespace

void GLView::assignContextAttributes(const ViewContextAttributes& attributes)
{
  contextAttributes() = attributes;
}

const ViewContextAttributes& GLView::readContextAttributes()
{
  return contextAttributes();
}

void GLView::forgetAllTouches()
{
  TouchSlots& state = touchSlots();
  for (Touch*& touch : state.slots)
  {
    if (touch != nullptr)
    {
      touch->dropReference();
      touch = nullptr;
    }
  }
  state.usedMask = 0;
  state.idMap.clear();
}

void GLView::assignFrameSize(float width, float height)
{
  frameSize = Extent2F(width, height);
  // Both sides within float epsilon of zero count as unset. Once a real frame size has been copied
  // here, later frame sizes leave the design size alone.
  if (std::fabs(designResolution.width) <= 1.1920929e-7f &&
      std::fabs(designResolution.height) <= 1.1920929e-7f)
  {
    designResolution = frameSize;
  }
}

void GLView::assignDesignResolution(float width, float height, ResolutionPolicy policy)
{
  if (width == 0.0f || height == 0.0f)
  {
    return;
  }
  designResolution = Extent2F(width, height);
  resolutionPolicy = policy;
  updateDesignResolution();
}

// Example with a 1920x1080 frame and a 960x640 design: the raw scales are 2 and 1.6875. Cover
// takes 2, giving a viewport 1280 high at y -100, cut off above and below. Contain takes 1.6875,
// giving a viewport 1620 wide at x 150, with bars at the sides.
void GLView::updateDesignResolution()
{
  const float fw = frameSize.width;
  const float fh = frameSize.height;
  float dw = designResolution.width;
  float dh = designResolution.height;
  // Written as a negated test so that a NaN side is refused too. The previous scale and viewport
  // then stay in force.
  if (!(fw > 0.0f && fh > 0.0f && dw > 0.0f && dh > 0.0f))
  {
    return;
  }
  scaleX = fw / dw;
  scaleY = fh / dh;
  switch (resolutionPolicy)
  {
  case ResolutionPolicy::Cover:
    scaleX = scaleY = std::max(scaleX, scaleY);
    break;
  case ResolutionPolicy::Contain:
    scaleX = scaleY = std::min(scaleX, scaleY);
    break;
  // The height is kept and the design width follows the frame: 1920 / 1.6875 is 1137.8, rounded up
  // to 1138 so that the design area leaves no gap at the edge.
  case ResolutionPolicy::MatchHeight:
    scaleX = scaleY;
    dw = std::ceil(fw / scaleX);
    break;
  case ResolutionPolicy::MatchWidth:
    scaleY = scaleX;
    dh = std::ceil(fh / scaleY);
    break;
  default:
    break;
  }
  designResolution = Extent2F(dw, dh);
  const float viewportWidth = dw * scaleX;
  const float viewportHeight = dh * scaleY;
  viewport = Box2F((fw - viewportWidth) / 2.0f, (fh - viewportHeight) / 2.0f, viewportWidth, viewportHeight);
  // Comes last, so the Director meets a scale, design size and viewport that agree. A view the
  // Director does not show changes only itself.
  if (Director* director = Director::readExisting(); director != nullptr && director->readView() == this)
  {
    director->adoptDesignResolution();
  }
}

Extent2F GLView::readVisibleSize() const
{
  // Under Cover part of the design area lies outside the frame. In the 960x640 example at scale 2,
  // 1080 / 2 leaves 540 of the 640 units visible.
  if (resolutionPolicy == ResolutionPolicy::Cover)
  {
    return Extent2F(frameSize.width / scaleX, frameSize.height / scaleY);
  }
  return designResolution;
}

Vector2F GLView::readVisibleOrigin() const
{
  if (resolutionPolicy == ResolutionPolicy::Cover)
  {
    // Half of the hidden part lies on each side: (640 - 540) / 2 puts the visible origin at y 50.
    return Vector2F((designResolution.width - frameSize.width / scaleX) / 2.0f,
                    (designResolution.height - frameSize.height / scaleY) / 2.0f);
  }
  return Vector2F(0.0f, 0.0f);
}

Box2F GLView::readVisibleArea() const
{
  const Vector2F origin = readVisibleOrigin();
  const Extent2F size = readVisibleSize();
  return Box2F(origin.x, origin.y, size.width, size.height);
}

void GLView::assignViewportInPoints(float x, float y, float width, float height)
{
  // Fractions of a pixel are cut off, not rounded. With scale 2 and viewport y -100, design y 50
  // lands on pixel 0. Width and height must not be negative, since they pass through an unsigned
  // conversion.
  const std::array<std::int32_t, 4> pixels = {
      static_cast<std::int32_t>(x * scaleX + viewport.origin.x),
      static_cast<std::int32_t>(y * scaleY + viewport.origin.y),
      static_cast<std::int32_t>(static_cast<std::uint32_t>(width * scaleX)),
      static_cast<std::int32_t>(static_cast<std::uint32_t>(height * scaleY)),
  };
  Camera::assignDefaultViewport(pixels);
}

void GLView::assignScissorInPoints(float x, float y, float width, float height)
{
  Renderer* renderer = currentRenderer();
  if (renderer == nullptr)
  {
    return;
  }
  renderer->assignScissorRect(static_cast<float>(static_cast<std::int32_t>(x * scaleX + viewport.origin.x)),
                              static_cast<float>(static_cast<std::int32_t>(y * scaleY + viewport.origin.y)),
                              static_cast<float>(static_cast<std::uint32_t>(width * scaleX)),
                              static_cast<float>(static_cast<std::uint32_t>(height * scaleY)));
}

bool GLView::scissorActive() const
{
  Renderer* renderer = currentRenderer();
  return renderer != nullptr && renderer->scissorTestEnabled();
}

Box2F GLView::readScissorArea() const
{
  Renderer* renderer = currentRenderer();
  if (renderer == nullptr)
  {
    return Box2F();
  }
  // The inverse of assignScissorInPoints. Because that cut the values to whole pixels, the box
  // read back can differ slightly from the one set.
  const std::array<float, 4>& rect = renderer->scissorRect();
  return Box2F((rect[0] - viewport.origin.x) / scaleX, (rect[1] - viewport.origin.y) / scaleY,
               rect[2] / scaleX, rect[3] / scaleY);
}

void GLView::renderRunningScene(Scene* scene, Renderer* renderer)
{
  if (scene != nullptr && renderer != nullptr)
  {
    scene->renderAllCameras(renderer, Matrix4F(), nullptr);
  }
}

void GLView::deliverTouchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                 const float ys[])
{
  TouchSlots& state = touchSlots();
  EventTouch event;
  for (std::int32_t i = 0; i < count; ++i)
  {
    if (state.idMap.count(ids[i]) != 0)
    {
      continue; // already tracked: a repeated began
    }
    std::int32_t index = 0;
    // Takes the lowest free slot, so ids are reused: with slots 0 and 2 taken, the next touch gets
    // 1.
    while (index < kMaxTouches && (state.usedMask & (1u << index)) != 0)
    {
      ++index;
    }
    if (index == kMaxTouches)
    {
      continue; // every slot is in use: the touch is ignored for its whole life
    }
    auto* touch = new (std::nothrow) Touch();
    if (touch == nullptr)
    {
      continue;
    }
    state.usedMask |= 1u << index;
    state.slots[static_cast<std::size_t>(index)] = touch;
    touch->assignTouchInfo(index, (xs[i] - viewport.origin.x) / scaleX, (ys[i] - viewport.origin.y) / scaleY);
    state.idMap.emplace(ids[i], index);
    event.touches.push_back(touch);
  }
  dispatchTouches(EventTouch::Began, event);
}

void GLView::deliverTouchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                 const float ys[])
{
  deliverTouchesMovedWithForce(count, ids, xs, ys, nullptr, nullptr);
}

void GLView::deliverTouchesMovedWithForce(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                          const float ys[], const float forces[], const float maximumForces[])
{
  TouchSlots& state = touchSlots();
  EventTouch event;
  for (std::int32_t i = 0; i < count; ++i)
  {
    const auto found = state.idMap.find(ids[i]);
    if (found == state.idMap.end())
    {
      continue;
    }
    Touch* touch = state.slots[static_cast<std::size_t>(found->second)];
    if (touch == nullptr)
    {
      return;
    }
    // Pixels go back to design units: with viewport y -100 and scale 2, pixel y 100 becomes 100.
    // Without force arrays both force values are 0.
    touch->assignTouchInfo(found->second, (xs[i] - viewport.origin.x) / scaleX,
                           (ys[i] - viewport.origin.y) / scaleY, forces != nullptr ? forces[i] : 0.0f,
                           maximumForces != nullptr ? maximumForces[i] : 0.0f);
    event.touches.push_back(touch);
  }
  dispatchTouches(EventTouch::Moved, event);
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

// Shared by ended and cancelled, which differ only in the event code. An id listed twice in a
// batch is handled once, since its first pass erases the mapping.
void GLView::finishTouches(std::int32_t code, std::int32_t count, const std::intptr_t ids[], const float xs[],
                           const float ys[])
{
  TouchSlots& state = touchSlots();
  EventTouch event;
  for (std::int32_t i = 0; i < count; ++i)
  {
    const auto found = state.idMap.find(ids[i]);
    if (found == state.idMap.end())
    {
      continue;
    }
    const std::int32_t index = found->second;
    Touch* touch = state.slots[static_cast<std::size_t>(index)];
    if (touch == nullptr)
    {
      break; // the touches already collected still end below
    }
    touch->assignTouchInfo(index, (xs[i] - viewport.origin.x) / scaleX, (ys[i] - viewport.origin.y) / scaleY);
    event.touches.push_back(touch);
    // The slot is freed before the event goes out, so a listener that calls forgetAllTouches
    // cannot drop this touch's reference a second time. The event's list keeps the pointer until
    // the drop below.
    state.slots[static_cast<std::size_t>(index)] = nullptr;
    state.usedMask &= ~(1u << index);
    state.idMap.erase(found);
  }
  dispatchTouches(code, event);
  // The slots let go of these touches; listeners that keep one took a reference.
  for (Touch* touch : event.touches)
  {
    touch->dropReference();
  }
}

} // namespace engine
