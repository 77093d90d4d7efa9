// The native view: an SDL window with an OpenGL context that the graphics device draws into (the
// default framebuffer is the drawable), or a headless stand-in of a given size. It turns the host's
// mouse, finger, text and key events into touches, text entry, key presses and typed characters for
// its delegate, and keyboard showing and hiding into host text input starting and stopping.
#pragma once

#include "platform/uikit/DesktopFrame.h"
#include "platform/uikit/EngineInputView.h"
#include "platform/uikit/TouchInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace platform::uikit
{

struct ViewRect
{
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

enum class KeyboardNotification : std::int32_t
{
  WillShow = 0,
  DidShow = 1,
  WillHide = 2,
  DidHide = 3,
};

// What the view reports; coordinates are pixels with the origin at the top left.
class EngineEAGLViewDelegate
{
public:
  virtual ~EngineEAGLViewDelegate() = default;
  virtual void touchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                            const float ys[]) = 0;
  virtual void touchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[], const float ys[],
                            const float forces[], const float maximumForces[]) = 0;
  virtual void touchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[],
                            const float ys[]) = 0;
  virtual void touchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                const float ys[]) = 0;
  // Keyboard frames in the view's own points, origin top left.
  virtual void keyboardNotification(KeyboardNotification kind, const ViewRect& begin, const ViewRect& end,
                                    double duration) = 0;
  // A hardware key went down or up, as the engine's key code (KeyInput.h).
  virtual void keyChanged(std::int32_t code, bool pressed)
  {
    (void)code;
    (void)pressed;
  }
  // The wheel turned with the pointer at (x, y): amounts positive to the right and toward the user
  // (the way the content scrolls on), not as the host counts them.
  virtual void wheelScrolled(float x, float y, float scrollX, float scrollY)
  {
    (void)x;
    (void)y;
    (void)scrollX;
    (void)scrollY;
  }
  // The mouse pointer moved to (x, y) with no button held.
  virtual void pointerMoved(float x, float y)
  {
    (void)x;
    (void)y;
  }
  // A character typed while no text field takes the text (UTF-16 code unit).
  virtual void characterTyped(std::uint16_t character) { (void)character; }
  // The window's size changed (by the player, the window system or a change of screen mode); the
  // events that follow already have the new size.
  virtual void frameSizeChanged() {}
};

// A size in pixels that the display offers, or that the window takes.
struct DisplayResolution
{
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const DisplayResolution& other) const = default;
};

// The context the view is asked for, as the application states it.
struct ContextRequest
{
  std::int32_t redBits = 8;
  std::int32_t greenBits = 8;
  std::int32_t blueBits = 8;
  std::int32_t alphaBits = 8;
  std::int32_t depthBits = 24;
  std::int32_t stencilBits = 8;
  std::int32_t samples = 0;
};

class EngineEAGLView
{
public:
  // The platform id the mouse's touch carries; fingers get ids of their own above it.
  static constexpr std::intptr_t kMouseTouchId = 1;
  // At most this many touches are handed on per call.
  static constexpr std::int32_t kMaxTouchesPerCall = 10;

  // A window of the frame's size in points, made smaller where it would not fit with its frame (the
  // window manager's title bar and borders) in the display's usable area, and shown with its frame
  // centred there; the window manager may resize and maximise it. It has a GL context; null (with the
  // reason on standard error) when no display or no GL context can be had.
  static std::unique_ptr<EngineEAGLView> viewWithFrame(const ViewRect& frame, const ContextRequest& context,
                                                       const std::string& title);
  // A view without a window, of the given size in pixels and content scale 1; it still takes the
  // host's events when the host's event queue runs (tests push events into it).
  static std::unique_ptr<EngineEAGLView> makeHeadless(float width, float height);
  ~EngineEAGLView();
  EngineEAGLView(const EngineEAGLView&) = delete;
  EngineEAGLView& operator=(const EngineEAGLView&) = delete;

  void assignDelegate(EngineEAGLViewDelegate* delegateValue) { delegate = delegateValue; }
  // The pinch gesture's target: called with the fingers' middle (pixels, origin top left) and the
  // scale since the gesture began or since the target last set it back; the target may set it back
  // (to 1), so that each call carries the change since the last. An empty target detaches it.
  using PinchTarget = std::function<void(float x, float y, float& scale)>;
  void assignPinchTarget(PinchTarget target) { pinchTarget = std::move(target); }
  bool hasPinchTarget() const { return static_cast<bool>(pinchTarget); }
  void assignMultipleTouchEnabled(bool on) { multipleTouch = on; }
  bool isMultipleTouchEnabled() const { return multipleTouch; }

  // Drawable size in pixels, and pixels per point.
  std::int32_t getWidth() const;
  std::int32_t getHeight() const;
  float contentScaleFactor() const;
  bool hasWindow() const { return window != nullptr; }
  const ViewRect& originalRect() const { return frameRect; }

  // Shows the drawn frame.
  void swapBuffers();

  // The full-screen resolutions the window's display offers, largest first, each size once; false,
  // with the reason, for a view without a window or a display that cannot be asked.
  bool listDisplayResolutions(std::vector<DisplayResolution>& resolutions, std::string& error) const;
  // Gives the window that size on the desktop, its frame centred in the display's usable area, or makes
  // it cover the whole display at the display's own size (the size given is then not used: the
  // display's mode is never changed). False, with the reason and the window as it was, when there is no
  // window or the size does not fit on the display in a window with its frame.
  bool applyWindowMode(const DisplayResolution& size, bool fullScreen, std::string& error);
  // Whether the window covers the display, by the program's choice or by the window manager's.
  bool isFullScreen() const;
  // Whether the window manager has maximised the window.
  bool isMaximised() const;
  // Has the handler run when the connection to the window's display is lost or the window is destroyed
  // under the program, after which the program ends with status 1 (see whenDisplayLost in
  // DesktopFrame.h); false without a window on X.
  bool assignDisplayLostHandler(std::function<void(DisplayLoss)> handler);
  // Has the handler run each time the window manager ends the program's full screen by itself (its key
  // or menu), once the window is a window again.
  void assignFullScreenEndedHandler(std::function<void()> handler) { fullScreenEnded = std::move(handler); }
  // The largest window the window's display has room for (in points): its usable area less the frame
  // the window manager draws around a window; false, with the reason, for a view without a window or a
  // display that cannot be asked.
  bool readWindowRoom(DisplayResolution& size, std::string& error);

  // Keyboard: the input view becomes first responder and host text input starts (stops).
  void showKeyboard();
  void hideKeyboard();
  bool isKeyboardShown() const { return keyboardShown; }
  EngineInputView& textInputView() { return inputView; }

  // Handles every host event that arrived; false once the window has been asked to close. The
  // application is active (its frames run) exactly while the window can be seen, shown and not
  // minimised, as the window's state says at each event and each pass, whatever order the events came
  // in; each change is logged.
  bool pumpEvents();
  // Whether the window is shown and not minimised (a view without a window: as its events last said).
  bool isVisible() const;
  // Handles one host event (exposed so tests can hand events over directly).
  void handleEvent(const SDL_Event& event);
  bool isCloseRequested() const { return closeRequested; }

  // Direct drawing on the view's context, for the window check and for a program without a
  // graphics device: clear the drawable, and read it back top row first as RGBA.
  bool clearToColour(float red, float green, float blue, float alpha);
  bool readPixels(std::vector<unsigned char>& rgba, std::int32_t& width, std::int32_t& height);

private:
  EngineEAGLView() = default;
  void deliverTouch(std::int32_t phase, std::intptr_t id, float x, float y);
  std::intptr_t fingerTouchId(std::int64_t device, std::int64_t finger, bool began, bool& known);
  void postKeyboard(bool showing);
  void deliverKey(const SDL_Event& event);
  void deliverWheel(const WheelReport& report);
  void deliverPinch(float x, float y, float scale);
  void deliverTypedText(const char* utf8);
  void noteHeadlessVisibility(std::uint8_t kind);
  // Makes the application active while the window can be seen, inactive while not.
  void followVisibility();
  // Sizes and places the window, not yet shown, so that it fits with its frame; what it got.
  ViewRect placeFirstWindow(const ViewRect& asked);
  // The frame around the window when it stands in its place on the desktop (none without a window
  // manager).
  FrameExtents windowFrame();
  // Follows the window manager when it ends the program's full screen by itself (its key or menu): the
  // window is then a window again, and one that fits on the display with its frame.
  void followWindowManagersFullScreen();
  // Makes a window that stands in its place, and with its frame does not fit in the display's usable
  // area, as large as fits there, centred.
  void fitOnDisplay();
  // Puts the window where it was asked to stand once the window manager has given it back its place
  // (out of maximised or full screen) with the frame of a window in its place.
  void placeWhenFramed();

  SDL_Window* window = nullptr;
  void* glContext = nullptr;
  bool ownsVideo = false;
  bool ownsEvents = false;
  float headlessWidth = 0.0f;
  float headlessHeight = 0.0f;
  ViewRect frameRect;
  // Whether a window manager frames the window, and the frame it drew when the window last stood in its
  // place (neither maximised nor full screen).
  bool windowManaged = false;
  FrameExtents frame;
  // The program's full screen, once the window manager has shown it so.
  bool fullScreenShown = false;
  std::function<void()> fullScreenEnded;
  // Where the window's drawing area is to stand once the window manager has framed it in its place:
  // the window system counts a place with the frame it last heard of, which a maximised or full-screen
  // window has not. The frames it may wait, and whether the frame was there on the last one.
  struct PendingPlace
  {
    int x = 0;
    int y = 0;
    int framesLeft = 0;
    bool framed = false;
  };
  PendingPlace pendingPlace;
  EngineEAGLViewDelegate* delegate = nullptr;
  PinchTarget pinchTarget;
  // The gesture's scale as the target last left it.
  float pinchScale = 1.0f;
  EngineInputView inputView;
  bool multipleTouch = false;
  bool keyboardShown = false;
  bool closeRequested = false;
  bool headlessHidden = false;
  bool headlessMinimised = false;
  bool mouseDown = false;
  struct Finger
  {
    std::int64_t device;
    std::int64_t finger;
    std::intptr_t id;
  };
  std::vector<Finger> fingers;
  std::intptr_t nextFingerId = kMouseTouchId + 1;
};

// Queues the system's low-memory event, as the host sends it when memory runs short; a window's next
// event pass posts the memory warning. False when the event could not be queued (no window system).
bool queueSystemMemoryWarning();

} // namespace platform::uikit
