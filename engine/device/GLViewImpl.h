// The platform's view: a GLView over the native view (an SDL window with its GL context, or a
// headless stand-in of a given size for tests and runs without a display). It receives the native
// view's touches, keys and keyboard notices and hands typed text to the text-input dispatcher.
#pragma once

#include "engine/device/GLView.h"
#include "platform/uikit/EngineEAGLView.h"

#include <memory>
#include <string>

namespace engine
{

class GLViewImpl : public GLView, private platform::uikit::EngineEAGLViewDelegate
{
public:
  // The name of the Director's custom event sent after the window changed size and the view took the
  // new size (the design resolution kept, scaled and centred by its policy).
  static constexpr const char* kFrameSizeChangedEvent = "glview_frame_size_changed";

  // Wraps a native view (taking it over); frame and design size become its pixel size. Deferred release.
  static GLViewImpl* makeWithNativeView(std::unique_ptr<platform::uikit::EngineEAGLView> nativeView);
  // Opens a window of the rectangle's size in points; null when no display can be had.
  static GLViewImpl* makeWithRect(const std::string& name, const Box2F& rect);
  // A view without a window of the given size in pixels (scripted touches, no drawing).
  static GLViewImpl* makeHeadless(const Extent2F& frameSizeInPixels);

  // The pixel-format name and depth code the context attributes convert to.
  static void convertContextAttributes();
  static const std::string& readPixelFormatName();
  static std::int32_t readDepthFormatCode();
  static std::int32_t readMultisamplingCount();

  ~GLViewImpl() override;

  void shutDown() override;
  bool isReady() override { return nativeView != nullptr; }
  void presentFrame() override;
  void assignKeyboardVisible(bool visible) override;
  bool shouldClose() override;
  void pollInput() override;
  bool assignContentScale(float factor) override;
  float readContentScale() const override;
  bool isHighDensity() const override { return readContentScale() == 2.0f; }
  void* readNativeView() const override { return nativeView.get(); }

  platform::uikit::EngineEAGLView* readEngineView() const { return nativeView.get(); }
  std::uint32_t readPresentedFrames() const { return presentedFrames; }

private:
  GLViewImpl() = default;
  bool prepareWithRect(const std::string& name, const Box2F& rect);
  void adoptNativeView(std::unique_ptr<platform::uikit::EngineEAGLView> view);
  // Takes the native view's drawable size as the frame size when it changed.
  void followNativeSize();

  void touchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                    const float ys[]) override;
  void touchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[], const float ys[],
                    const float forces[], const float maximumForces[]) override;
  void touchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[],
                    const float ys[]) override;
  void touchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                        const float ys[]) override;
  void keyboardNotification(platform::uikit::KeyboardNotification kind,
                            const platform::uikit::ViewRect& begin, const platform::uikit::ViewRect& end,
                            double duration) override;
  // Keys become the engine's keyboard events; typed characters the custom event "iOSKeyboard",
  // whose user data points to the 16-bit character.
  void keyChanged(std::int32_t code, bool pressed) override;
  void characterTyped(std::uint16_t character) override;
  // A wheel turn becomes the engine's mouse scroll event, its cursor in design points from the top
  // left.
  void wheelScrolled(float x, float y, float scrollX, float scrollY) override;
  // A hovering pointer becomes the engine's mouse move event, its cursor in design points from the
  // top left.
  void pointerMoved(float x, float y) override;
  // A new window size is taken at once, before the events that follow it are mapped.
  void frameSizeChanged() override { followNativeSize(); }

  std::unique_ptr<platform::uikit::EngineEAGLView> nativeView;
  std::uint32_t presentedFrames = 0;
};

} // namespace engine
