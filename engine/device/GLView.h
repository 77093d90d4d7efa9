// The engine's view of the screen: the design resolution mapped onto the frame's pixels under a
// resolution policy, the viewport and scissor conversions from design units to pixels, and the
// platform's touches turned into engine touch events. The platform's view (GLViewImpl) derives from it.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

class Renderer;
class Scene;

enum class ResolutionPolicy : std::int32_t
{
  Stretch = 0,
  Cover = 1,
  Contain = 2,
  MatchHeight = 3,
  MatchWidth = 4,
  Unset = 5,
};

// The drawable's bit depths and samples the program asks for before the native view exists.
struct ViewContextAttributes
{
  std::int32_t redBits = 8;
  std::int32_t greenBits = 8;
  std::int32_t blueBits = 8;
  std::int32_t alphaBits = 8;
  std::int32_t depthBits = 24;
  std::int32_t stencilBits = 8;
  std::int32_t multisamplingCount = 0;
};

class GLView : public Ref
{
public:
  // Engine touch ids run 0..kMaxTouches-1; a touch beyond them is ignored.
  static constexpr std::int32_t kMaxTouches = 15;

  GLView() = default;
  ~GLView() override = default;

  virtual void shutDown() = 0;
  virtual bool isReady() = 0;
  virtual void presentFrame() = 0;
  virtual void assignKeyboardVisible(bool visible) = 0;
  virtual bool shouldClose() { return false; }
  // Delivers what the platform reported since the last frame; the Director calls it once per frame.
  virtual void pollInput() {}
  virtual Extent2F readFrameSize() const { return frameSize; }
  // Stores the frame size; the design size follows it while none was set. The scale is not recomputed.
  virtual void assignFrameSize(float width, float height);
  virtual bool assignContentScale(float) { return false; }
  virtual float readContentScale() const { return 1.0f; }
  virtual bool isHighDensity() const { return false; }
  virtual void* readNativeView() const { return nullptr; }
  virtual Extent2F readVisibleSize() const;
  virtual Vector2F readVisibleOrigin() const;
  virtual Box2F readVisibleArea() const;
  virtual Box2F readSafeArea() const { return readVisibleArea(); }
  // Nothing when either side is 0; otherwise stores the design size and the policy and recomputes
  // the scale and viewport.
  virtual void assignDesignResolution(float width, float height, ResolutionPolicy policy);
  virtual const Extent2F& readDesignResolution() const { return designResolution; }
  virtual void assignViewportInPoints(float x, float y, float width, float height);
  virtual void assignScissorInPoints(float x, float y, float width, float height);
  virtual bool scissorActive() const;
  virtual Box2F readScissorArea() const;
  virtual void assignViewName(const std::string& name) { viewName = name; }

  // Touches in view pixels (origin top left); ids are the platform's.
  virtual void deliverTouchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                   const float ys[]);
  virtual void deliverTouchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                   const float ys[]);
  virtual void deliverTouchesMovedWithForce(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                            const float ys[], const float forces[],
                                            const float maximumForces[]);
  virtual void deliverTouchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                   const float ys[]);
  virtual void deliverTouchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                       const float ys[]);

  const Box2F& viewportArea() const { return viewport; }
  float readScaleX() const { return scaleX; }
  float readScaleY() const { return scaleY; }
  ResolutionPolicy readResolutionPolicy() const { return resolutionPolicy; }
  const std::string& readViewName() const { return viewName; }
  // Has the scene render itself through its cameras with the identity as eye transform.
  void renderRunningScene(Scene* scene, Renderer* renderer);

  static void assignContextAttributes(const ViewContextAttributes& attributes);
  static const ViewContextAttributes& readContextAttributes();
  // Ends every tracked touch without an event (process-wide touch state; tests and view changes).
  static void forgetAllTouches();

protected:
  void updateDesignResolution();

  Extent2F frameSize;
  Extent2F designResolution;
  Box2F viewport;
  std::string viewName;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  ResolutionPolicy resolutionPolicy = ResolutionPolicy::Unset;

private:
  void finishTouches(std::int32_t code, std::int32_t count, const std::intptr_t ids[], const float xs[],
                     const float ys[]);
};

} // namespace engine
