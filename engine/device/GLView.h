// The engine's view: the design resolution and how it maps onto the window's pixels, the visible
// part of the design area, the viewport in points, and touches from the platform turned into engine
// touches and dispatched. The window itself (or its headless stand-in) is the platform layer's.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <map>

namespace engine
{

class Renderer;
class Scene;
class Touch;

class GLView : public Ref
{
public:
  // The view of a window (or headless surface) of the given size in pixels.
  static GLView* make(const Extent2F& frameSizeInPixels);
  ~GLView() override;

  // Nothing when either side is 0; otherwise stores the design size and the policy and recomputes
  // the scale and viewport (the window is stretched over the design area).
  void assignDesignResolution(float width, float height, std::int32_t policy);
  const Extent2F& readDesignResolution() const { return designResolution; }
  std::int32_t readResolutionPolicy() const { return resolutionPolicy; }
  const Extent2F& readFrameSize() const { return frameSize; }
  Box2F readVisibleArea() const;
  Extent2F readVisibleExtent() const { return readVisibleArea().size; }
  Vector2F readVisibleOrigin() const { return readVisibleArea().origin; }

  // Converts the rectangle from design points to pixels and makes it the renderer's viewport.
  void assignViewportInPoints(float x, float y, float width, float height);

  // Delivers the touches the platform reported since the last frame.
  void processEvents();
  void presentFrame();
  // Has the scene render itself through its cameras with the identity transform.
  void paintScene(Scene* scene, Renderer* renderer);
  std::uint32_t readPresentedFrames() const { return presentedFrames; }
  // Stops the frame driver and gives the window back to the platform.
  void closeView();
  bool isOpen() const { return open; }

  // Touches in window points (origin top left); ids are the platform's.
  void deliverTouchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[], const float ys[]);
  void deliverTouchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[], const float ys[]);
  void deliverTouchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[], const float ys[]);
  void deliverTouchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                               const float ys[]);

private:
  explicit GLView(const Extent2F& frameSizeInPixels) : frameSize(frameSizeInPixels) {}
  void updateScale();
  void finishTouches(std::int32_t phase, std::int32_t count, const std::intptr_t ids[], const float xs[],
                     const float ys[]);

  Extent2F frameSize;
  Extent2F designResolution;
  std::int32_t resolutionPolicy = 0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  std::uint32_t presentedFrames = 0;
  bool open = true;
  // The engine touch of each platform id from its Began to its Ended or Cancelled.
  std::map<std::intptr_t, Touch*> liveTouches;
  std::int32_t nextTouchId = 0;
};

} // namespace engine
