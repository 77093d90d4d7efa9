#include "platform/uikit/EngineEAGLView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/DesktopFrame.h"
#include "platform/uikit/DisplayLink.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TouchInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace platform::uikit
{

namespace
{

// GL entry points taken through SDL's loader, so the view needs no GL headers or libraries.
using ClearColourFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned int);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned int, unsigned int, void*);
using PixelStoreFn = void (*)(unsigned int, int);
using ViewportFn = void (*)(int, int, int, int);
constexpr unsigned int kColourBufferBit = 0x00004000;
constexpr unsigned int kRgba = 0x1908;
constexpr unsigned int kUnsignedByte = 0x1401;
constexpr unsigned int kPackAlignment = 0x0D05;

// The UTF-8 bytes of a character of the basic plane.
std::string utf8Of(std::uint16_t character)
{
  std::string bytes;
  if (character < 0x80)
  {
    bytes.push_back(static_cast<char>(character));
  }
  else if (character < 0x800)
  {
    bytes.push_back(static_cast<char>(0xC0 | (character >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
  else
  {
    bytes.push_back(static_cast<char>(0xE0 | (character >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
  return bytes;
}

template <typename F> F glEntry(const char* name)
{
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

} // namespace

std::unique_ptr<EngineEAGLView>
EngineEAGLView::viewWithFrame(const ViewRect& frame, const ContextRequest& context, const std::string& title)
{
  // Touches come from touch screens and the mouse separately; neither is to be mirrored as the other.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  std::unique_ptr<EngineEAGLView> view(new EngineEAGLView());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
  {
    std::fprintf(stderr, "EngineEAGLView: no display (%s)\n", SDL_GetError());
    return nullptr;
  }
  view->ownsVideo = true;
  // Without a display SDL falls back to drivers that show nothing; a window nobody can see is no
  // window, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      (requested == nullptr || SDL_strcmp(requested, driver) != 0))
  {
    std::fprintf(stderr, "EngineEAGLView: no display (only the %s video driver is available)\n", driver);
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, context.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, context.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, context.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, context.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, context.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, context.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, context.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, context.samples);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The graphics device draws with OpenGL 4.5 core on the window's context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // The window opens hidden, so that it is shown once, where its frame fits on the display; the window
  // manager may size it as it likes from then on (maximise, the frame's edges, its own full screen).
  view->window = SDL_CreateWindow(
      title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
      std::max(1, static_cast<int>(frame.width)), std::max(1, static_cast<int>(frame.height)),
      SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (view->window == nullptr)
  {
    std::fprintf(stderr, "EngineEAGLView: no window (%s)\n", SDL_GetError());
    return nullptr;
  }
  const ViewRect fitted = view->placeFirstWindow(frame);
  view->glContext = SDL_GL_CreateContext(view->window);
  if (view->glContext == nullptr)
  {
    // A driver without 4.5 core still gives the window its default context; only the device is missing.
    SDL_GL_ResetAttributes();
    view->glContext = SDL_GL_CreateContext(view->window);
  }
  if (view->glContext == nullptr)
  {
    std::fprintf(stderr, "EngineEAGLView: no GL context (%s)\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  view->frameRect = fitted;
  SDL_ShowWindow(view->window);
  return view;
}

std::unique_ptr<EngineEAGLView> EngineEAGLView::makeHeadless(float width, float height)
{
  std::unique_ptr<EngineEAGLView> view(new EngineEAGLView());
  view->headlessWidth = width;
  view->headlessHeight = height;
  view->frameRect = {0.0f, 0.0f, width, height};
  return view;
}

EngineEAGLView::~EngineEAGLView()
{
  if (keyboardShown && window != nullptr)
  {
    SDL_StopTextInput();
  }
  if (glContext != nullptr)
  {
    SDL_GL_DeleteContext(glContext);
  }
  if (window != nullptr)
  {
    SDL_DestroyWindow(window);
  }
  if (ownsVideo)
  {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

std::int32_t EngineEAGLView::getWidth() const
{
  if (window == nullptr)
  {
    return static_cast<std::int32_t>(headlessWidth);
  }
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  return width;
}

std::int32_t EngineEAGLView::getHeight() const
{
  if (window == nullptr)
  {
    return static_cast<std::int32_t>(headlessHeight);
  }
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  return height;
}

float EngineEAGLView::contentScaleFactor() const
{
  if (window == nullptr)
  {
    return 1.0f;
  }
  int points = 0;
  int unused = 0;
  SDL_GetWindowSize(window, &points, &unused);
  return points > 0 ? static_cast<float>(getWidth()) / static_cast<float>(points) : 1.0f;
}

void EngineEAGLView::swapBuffers()
{
  if (window != nullptr)
  {
    SDL_GL_SwapWindow(window);
  }
}

void EngineEAGLView::postKeyboard(bool showing)
{
  // A desktop has no on-screen keyboard: it covers nothing, a band of no height along the bottom.
  const float width = frameRect.width;
  const float height = frameRect.height;
  const ViewRect band{0.0f, height, width, 0.0f};
  if (delegate == nullptr)
  {
    return;
  }
  delegate->keyboardNotification(showing ? KeyboardNotification::WillShow : KeyboardNotification::WillHide,
                                 band, band, 0.0);
  keyboardShown = showing;
  delegate->keyboardNotification(showing ? KeyboardNotification::DidShow : KeyboardNotification::DidHide,
                                 band, band, 0.0);
}

void EngineEAGLView::showKeyboard()
{
  if (inputView.isFirstResponder())
  {
    return;
  }
  inputView.assignFirstResponder(true);
  if (window != nullptr)
  {
    SDL_StartTextInput();
  }
  keyboardShown = true;
  postKeyboard(true);
}

void EngineEAGLView::hideKeyboard()
{
  if (!inputView.isFirstResponder())
  {
    return;
  }
  inputView.assignFirstResponder(false);
  if (window != nullptr)
  {
    SDL_StopTextInput();
  }
  postKeyboard(false);
  keyboardShown = false;
}

void EngineEAGLView::deliverTouch(std::int32_t phase, std::intptr_t id, float x, float y)
{
  if (delegate == nullptr)
  {
    return;
  }
  const float scale = contentScaleFactor();
  const float px = x * scale;
  const float py = y * scale;
  const float zero = 0.0f;
  switch (phase)
  {
  case 0:
    delegate->touchesBegan(1, &id, &px, &py);
    break;
  case 1:
    delegate->touchesMoved(1, &id, &px, &py, &zero, &zero);
    break;
  case 2:
    delegate->touchesEnded(1, &id, &px, &py);
    break;
  default:
    delegate->touchesCancelled(1, &id, &px, &py);
    break;
  }
}

std::intptr_t EngineEAGLView::fingerTouchId(std::int64_t device, std::int64_t finger, bool began, bool& known)
{
  for (const Finger& entry : fingers)
  {
    if (entry.device == device && entry.finger == finger)
    {
      known = true;
      return entry.id;
    }
  }
  known = false;
  if (!began)
  {
    return 0;
  }
  fingers.push_back({device, finger, nextFingerId});
  return nextFingerId++;
}

void EngineEAGLView::handleEvent(const SDL_Event& event)
{
  switch (event.type)
  {
  case SDL_QUIT:
    closeRequested = true;
    break;
  case SDL_SYSWMEVENT:
    noteWindowSystemEvent(event);
    break;
  case SDL_APP_LOWMEMORY:
    foundation::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification,
                                                         nullptr);
    break;
  case SDL_WINDOWEVENT:
    noteHeadlessVisibility(event.window.event);
    // An event says what happened at some moment, not what holds now: under load the window system's
    // events come late and in another order (a map before the unmap it undoes, a change of state that
    // comes back as another kind), so whether frames run is read from the window's state at each one.
    followVisibility();
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
    {
      closeRequested = true;
    }
    else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    {
      // The pointer's next events are in the new size; the view maps them by it from now on.
      frameRect.width = static_cast<float>(event.window.data1);
      frameRect.height = static_cast<float>(event.window.data2);
      if (window == nullptr && event.window.data1 > 0 && event.window.data2 > 0)
      {
        // A view without a window has no drawable to measure: the size it was told is its size, so
        // that a rig resizes it through the path the window system takes.
        headlessWidth = frameRect.width;
        headlessHeight = frameRect.height;
      }
      if (delegate != nullptr)
      {
        delegate->frameSizeChanged();
      }
    }
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
    {
      break;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown)
    {
      mouseDown = true;
      deliverTouch(0, kMouseTouchId, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    }
    else if (event.type == SDL_MOUSEBUTTONUP && mouseDown)
    {
      mouseDown = false;
      deliverTouch(2, kMouseTouchId, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    }
    break;
  case SDL_MOUSEMOTION:
    if (event.motion.which != SDL_TOUCH_MOUSEID && mouseDown)
    {
      deliverTouch(1, kMouseTouchId, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    }
    else if (event.motion.which != SDL_TOUCH_MOUSEID && delegate != nullptr)
    {
      // The pointer is in points; the view reports pixels.
      const float scale = contentScaleFactor();
      delegate->pointerMoved(static_cast<float>(event.motion.x) * scale,
                             static_cast<float>(event.motion.y) * scale);
    }
    break;
  case SDL_MULTIGESTURE:
    // Two fingers spreading or closing: the change of their distance, as a share of the touch
    // surface, becomes the step's scale.
    if (event.mgesture.numFingers == 2 && event.mgesture.dDist != 0.0f)
    {
      deliverPinch(event.mgesture.x * static_cast<float>(getWidth()),
                   event.mgesture.y * static_cast<float>(getHeight()), 1.0f + event.mgesture.dDist);
    }
    break;
  case SDL_MOUSEWHEEL:
  {
    // A touch screen's emulated wheel is not a wheel; a flipped wheel reports the other way round.
    if (event.wheel.which == SDL_TOUCH_MOUSEID)
    {
      break;
    }
    // The pointer is in points; the view reports pixels.
    const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    const float scale = contentScaleFactor();
    deliverWheel({static_cast<float>(event.wheel.mouseX) * scale,
                  static_cast<float>(event.wheel.mouseY) * scale, sign * event.wheel.preciseX,
                  sign * event.wheel.preciseY});
    break;
  }
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP:
  {
    if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
    {
      break;
    }
    const bool began = event.type == SDL_FINGERDOWN;
    if (began && !multipleTouch && !fingers.empty())
    {
      break; // one finger at a time unless the view takes several
    }
    bool known = false;
    const std::intptr_t id = fingerTouchId(event.tfinger.touchId, event.tfinger.fingerId, began, known);
    if (!began && !known)
    {
      break;
    }
    // Finger positions are fractions of the view; the delivery scales points to pixels.
    const float scale = contentScaleFactor();
    const float x = event.tfinger.x * static_cast<float>(getWidth()) / scale;
    const float y = event.tfinger.y * static_cast<float>(getHeight()) / scale;
    deliverTouch(began ? 0 : event.type == SDL_FINGERUP ? 2 : 1, id, x, y);
    if (event.type == SDL_FINGERUP)
    {
      fingers.erase(
          std::remove_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == id; }),
          fingers.end());
    }
    break;
  }
  case SDL_TEXTINPUT:
    if (inputView.isFirstResponder())
    {
      inputView.insertText(event.text.text);
    }
    else
    {
      deliverTypedText(event.text.text);
    }
    break;
  case SDL_TEXTEDITING:
    if (inputView.isFirstResponder())
    {
      inputView.setMarkedText(event.edit.text);
    }
    break;
  case SDL_KEYUP:
    deliverKey(event);
    break;
  case SDL_KEYDOWN:
    deliverKey(event);
    if (!inputView.isFirstResponder())
    {
      break;
    }
    if (event.key.keysym.sym == SDLK_BACKSPACE)
    {
      inputView.deleteBackward();
    }
    else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
    {
      // The return key types a line feed, as a software keyboard's does.
      inputView.insertText("\n");
    }
    break;
  default:
    break;
  }
}

bool EngineEAGLView::isVisible() const
{
  if (window == nullptr)
  {
    return !headlessHidden && !headlessMinimised;
  }
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void EngineEAGLView::noteHeadlessVisibility(std::uint8_t kind)
{
  if (window != nullptr)
  {
    return;
  }
  // A view without a window keeps the state its events tell, as the window system keeps a window's.
  switch (kind)
  {
  case SDL_WINDOWEVENT_HIDDEN:
    headlessHidden = true;
    break;
  case SDL_WINDOWEVENT_SHOWN:
    headlessHidden = false;
    break;
  case SDL_WINDOWEVENT_MINIMIZED:
    headlessMinimised = true;
    break;
  case SDL_WINDOWEVENT_RESTORED:
  case SDL_WINDOWEVENT_MAXIMIZED:
    headlessMinimised = false;
    break;
  default:
    break;
  }
}

void EngineEAGLView::followVisibility()
{
  const bool visible = isVisible();
  if (visible == isApplicationActive())
  {
    return;
  }
  std::fprintf(stderr,
               visible ? "EngineEAGLView: the window can be seen: the frames run\n"
                       : "EngineEAGLView: the window cannot be seen (hidden or minimised): no frame runs\n");
  assignApplicationActive(visible);
}

void EngineEAGLView::deliverKey(const SDL_Event& event)
{
  // A held key's repeats are not presses of their own.
  if (delegate == nullptr || event.key.repeat != 0)
  {
    return;
  }
  const std::int32_t code = engineKeyCode(event.key.keysym.sym);
  if (code != 0)
  {
    delegate->keyChanged(code, event.type == SDL_KEYDOWN);
  }
}

void EngineEAGLView::deliverWheel(const WheelReport& report)
{
  if (delegate != nullptr && (report.scrollX != 0.0f || report.scrollY != 0.0f))
  {
    delegate->wheelScrolled(report.x, report.y, report.scrollX, -report.scrollY);
  }
}

void EngineEAGLView::deliverPinch(float x, float y, float scale)
{
  if (!pinchTarget)
  {
    return;
  }
  // The gesture's scale runs on from where the target last left it.
  pinchScale *= scale;
  PinchTarget target = pinchTarget;
  target(x, y, pinchScale);
}

void EngineEAGLView::deliverTypedText(const char* utf8)
{
  if (delegate == nullptr)
  {
    return;
  }
  // Each character of the basic plane as one code unit; longer sequences, and bytes that begin no
  // sequence, are passed over.
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  while (*bytes != 0)
  {
    const unsigned char lead = *bytes;
    std::int32_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0)
    {
      ++bytes;
      continue;
    }
    std::uint32_t unit = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
    bool whole = true;
    for (std::int32_t i = 1; i < length; ++i)
    {
      if ((bytes[i] & 0xC0) != 0x80)
      {
        whole = false;
        length = i;
        break;
      }
      unit = (unit << 6) | (bytes[i] & 0x3Fu);
    }
    bytes += length;
    if (whole)
    {
      delegate->characterTyped(static_cast<std::uint16_t>(unit));
    }
  }
}

bool EngineEAGLView::pumpEvents()
{
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
  {
    SDL_PumpEvents();
    // Events are handled in arrival order; joystick and controller events go back to the queue,
    // in their order, for the controller layer.
    std::vector<SDL_Event> controllerEvents;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
      if (event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN)
      {
        controllerEvents.push_back(event);
        continue;
      }
      handleEvent(event);
    }
    for (SDL_Event& kept : controllerEvents)
    {
      SDL_PushEvent(&kept);
    }
    // A window destroyed under the program ends it here, outside the window system's calls.
    endIfWindowGone();
    followWindowManagersFullScreen();
    placeWhenFramed();
  }
  // Each pass, with or without events: a window seen again whose event was lost or came first starts
  // the frames again.
  followVisibility();
  for (const TouchReport& report : takeTouchReports())
  {
    if (delegate == nullptr)
    {
      continue;
    }
    const float zero = 0.0f;
    switch (report.phase)
    {
    case TouchPhase::Began:
      delegate->touchesBegan(1, &report.id, &report.x, &report.y);
      break;
    case TouchPhase::Moved:
      delegate->touchesMoved(1, &report.id, &report.x, &report.y, &zero, &zero);
      break;
    case TouchPhase::Ended:
      delegate->touchesEnded(1, &report.id, &report.x, &report.y);
      break;
    case TouchPhase::Cancelled:
      delegate->touchesCancelled(1, &report.id, &report.x, &report.y);
      break;
    }
  }
  for (const WheelReport& report : takeWheelReports())
  {
    deliverWheel(report);
  }
  for (const PointerReport& report : takePointerReports())
  {
    if (delegate != nullptr)
    {
      delegate->pointerMoved(report.x, report.y);
    }
  }
  for (const PinchReport& report : takePinchReports())
  {
    deliverPinch(report.x, report.y, report.scale);
  }
  for (const KeyReport& report : takeKeyReports())
  {
    if (delegate == nullptr)
    {
      continue;
    }
    if (report.kind == KeyReport::Kind::Character)
    {
      // A printable character reaches a text field that holds the keyboard as the host's text input
      // does; the others go on as key characters.
      if (inputView.isFirstResponder() && report.character >= 32 && report.character != 127)
      {
        inputView.insertText(utf8Of(report.character));
        continue;
      }
      delegate->characterTyped(report.character);
    }
    else
    {
      delegate->keyChanged(report.code, report.kind == KeyReport::Kind::Press);
    }
  }
  return !closeRequested;
}

bool EngineEAGLView::clearToColour(float red, float green, float blue, float alpha)
{
  if (glContext == nullptr || SDL_GL_MakeCurrent(window, glContext) != 0)
  {
    return false;
  }
  auto viewport = glEntry<ViewportFn>("glViewport");
  auto clearColour = glEntry<ClearColourFn>("glClearColor");
  auto clear = glEntry<ClearFn>("glClear");
  if (viewport == nullptr || clearColour == nullptr || clear == nullptr)
  {
    return false;
  }
  viewport(0, 0, getWidth(), getHeight());
  clearColour(red, green, blue, alpha);
  clear(kColourBufferBit);
  return true;
}

bool EngineEAGLView::readPixels(std::vector<unsigned char>& rgba, std::int32_t& width, std::int32_t& height)
{
  if (glContext == nullptr || SDL_GL_MakeCurrent(window, glContext) != 0)
  {
    return false;
  }
  auto read = glEntry<ReadPixelsFn>("glReadPixels");
  auto store = glEntry<PixelStoreFn>("glPixelStorei");
  if (read == nullptr || store == nullptr)
  {
    return false;
  }
  width = getWidth();
  height = getHeight();
  std::vector<unsigned char> bottomUp(static_cast<std::size_t>(width) * height * 4);
  store(kPackAlignment, 1);
  read(0, 0, width, height, kRgba, kUnsignedByte, bottomUp.data());
  // GL rows run bottom up; pictures run top down.
  rgba.resize(bottomUp.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (std::int32_t y = 0; y < height; ++y)
  {
    std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
  }
  return true;
}

} // namespace platform::uikit

namespace platform::uikit
{

namespace
{

std::string sizeText(const DisplayResolution& size)
{
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The smallest window the window manager may make: the battle screen, shown whole, still reads in it.
constexpr int kMinimumWindowWidth = 640;
constexpr int kMinimumWindowHeight = 400;
// A frame as large as window managers draw, counted where one runs but does not say which it draws.
constexpr FrameExtents kAssumedFrame{8, 8, 40, 8};
// How long the window manager has to say which frame it draws before the first window shows.
constexpr int kFrameAnswerMilliseconds = 1000;

} // namespace

bool EngineEAGLView::listDisplayResolutions(std::vector<DisplayResolution>& resolutions,
                                            std::string& error) const
{
  resolutions.clear();
  if (window == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  const int display = SDL_GetWindowDisplayIndex(window);
  const int count = display < 0 ? -1 : SDL_GetNumDisplayModes(display);
  if (count < 0)
  {
    error = std::string("the display's modes cannot be read (") + SDL_GetError() + ")";
    return false;
  }
  for (int i = 0; i < count; ++i)
  {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
    {
      continue;
    }
    const DisplayResolution size{mode.w, mode.h};
    // The display lists a size once per refresh rate and pixel format.
    if (std::find(resolutions.begin(), resolutions.end(), size) == resolutions.end())
    {
      resolutions.push_back(size);
    }
  }
  std::stable_sort(resolutions.begin(), resolutions.end(),
                   [](const DisplayResolution& a, const DisplayResolution& b)
                   { return a.width != b.width ? a.width > b.width : a.height > b.height; });
  if (resolutions.empty())
  {
    error = "the display offers no modes";
    return false;
  }
  return true;
}

bool EngineEAGLView::isFullScreen() const
{
  // The window manager's own full screen (its key or menu) leaves the window system's flag as it was.
  return window != nullptr &&
         ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 || isFullScreenByWindowManager(window));
}

bool EngineEAGLView::isMaximised() const
{
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool EngineEAGLView::assignDisplayLostHandler(std::function<void(DisplayLoss)> handler)
{
  return window != nullptr && whenDisplayLost(window, std::move(handler));
}

FrameExtents EngineEAGLView::windowFrame()
{
  // The frame of a window in its place on the desktop: a maximised or full-screen window has a thinner
  // frame or none, which is not the one a window of a chosen size gets.
  FrameExtents now;
  const bool placed = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0 &&
                      !isFullScreenByWindowManager(window);
  if (placed && readFrameExtents(window, now))
  {
    frame = now;
    windowManaged = true;
  }
  return windowManaged ? frame : FrameExtents{};
}

void EngineEAGLView::followWindowManagersFullScreen()
{
  // The window system keeps its full-screen flag when the window manager ends full screen on its own; the
  // state the window manager publishes says which it is. It is read only while the flag is set.
  if (window == nullptr || !windowManaged || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
  {
    fullScreenShown = false;
    return;
  }
  const bool shown = isFullScreenByWindowManager(window);
  if (shown || !fullScreenShown)
  {
    // Until the window manager has shown the full screen asked for, its state says nothing of it.
    fullScreenShown = shown;
    return;
  }
  fullScreenShown = false;
  std::fprintf(stderr, "EngineEAGLView: the window manager ended full screen\n");
  // The player sees a window from now on, whatever the window system makes of the flag below.
  if (fullScreenEnded)
  {
    fullScreenEnded();
  }
  if (SDL_SetWindowFullscreen(window, 0) != 0)
  {
    std::fprintf(stderr, "EngineEAGLView: the window cannot leave full screen (%s)\n", SDL_GetError());
    return;
  }
  fitOnDisplay();
}

void EngineEAGLView::placeWhenFramed()
{
  if (window == nullptr || pendingPlace.framesLeft <= 0)
  {
    return;
  }
  --pendingPlace.framesLeft;
  FrameExtents now;
  const bool framed = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0 &&
                      !isFullScreenByWindowManager(window) && readFrameExtents(window, now) && now == frame;
  // The window system hears of the new frame in the event pass after the one that framed it.
  if (framed && pendingPlace.framed)
  {
    pendingPlace.framesLeft = 0;
    SDL_SetWindowPosition(window, pendingPlace.x, pendingPlace.y);
    return;
  }
  pendingPlace.framed = framed;
}

void EngineEAGLView::fitOnDisplay()
{
  if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0)
  {
    return;
  }
  DisplayResolution room;
  std::string error;
  if (!readWindowRoom(room, error))
  {
    return;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width <= room.width && height <= room.height)
  {
    return;
  }
  std::string refused;
  if (!applyWindowMode({std::min(width, room.width), std::min(height, room.height)}, false, refused))
  {
    std::fprintf(stderr, "EngineEAGLView: the window cannot be made to fit (%s)\n", refused.c_str());
  }
}

ViewRect EngineEAGLView::placeFirstWindow(const ViewRect& asked)
{
  windowManaged = windowManagerRuns(window);
  if (windowManaged && !requestFrameExtents(window, frame, kFrameAnswerMilliseconds))
  {
    frame = kAssumedFrame;
  }
  ViewRect fitted = asked;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0)
  {
    // A window larger than the display would put its edges, its title bar and what is drawn there out
    // of reach: the window and its frame fit in the display's usable area, centred in it.
    fitted.width =
        std::min(fitted.width, static_cast<float>(std::max(1, usable.w - frame.left - frame.right)));
    fitted.height =
        std::min(fitted.height, static_cast<float>(std::max(1, usable.h - frame.top - frame.bottom)));
    const int width = static_cast<int>(fitted.width);
    const int height = static_cast<int>(fitted.height);
    SDL_SetWindowSize(window, width, height);
    // A window not yet shown has no frame: the window manager puts the frame's corner where the window
    // is asked to be.
    SDL_SetWindowPosition(window, usable.x + std::max(0, (usable.w - width - frame.left - frame.right) / 2),
                          usable.y + std::max(0, (usable.h - height - frame.top - frame.bottom) / 2));
  }
  SDL_SetWindowMinimumSize(window, std::min(kMinimumWindowWidth, static_cast<int>(fitted.width)),
                           std::min(kMinimumWindowHeight, static_cast<int>(fitted.height)));
  return fitted;
}

bool EngineEAGLView::readWindowRoom(DisplayResolution& size, std::string& error)
{
  if (window == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect usable;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
  {
    error = std::string("the display's size cannot be read (") + SDL_GetError() + ")";
    return false;
  }
  const FrameExtents around = windowFrame();
  size = {std::max(0, usable.w - around.left - around.right),
          std::max(0, usable.h - around.top - around.bottom)};
  return true;
}

bool EngineEAGLView::applyWindowMode(const DisplayResolution& size, bool fullScreen, std::string& error)
{
  if (window == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  if (size.width <= 0 || size.height <= 0)
  {
    error = sizeText(size) + " is not a size";
    return false;
  }
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0)
  {
    error = std::string("the window's display is unknown (") + SDL_GetError() + ")";
    return false;
  }
  if (!fullScreen)
  {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
    {
      error = std::string("the display's size cannot be read (") + SDL_GetError() + ")";
      return false;
    }
    const FrameExtents around = windowFrame();
    const DisplayResolution room{usable.w - around.left - around.right,
                                 usable.h - around.top - around.bottom};
    if (size.width > room.width || size.height > room.height)
    {
      error = "a window of " + sizeText(size) + " does not fit on the display with its frame (room for " +
              sizeText(room) + ")";
      return false;
    }
    const bool placed = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0 &&
                        !isFullScreenByWindowManager(window);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
    {
      if (SDL_SetWindowFullscreen(window, 0) != 0)
      {
        error = std::string("the window cannot leave full screen (") + SDL_GetError() + ")";
        return false;
      }
    }
    else if (isFullScreenByWindowManager(window))
    {
      leaveFullScreenByWindowManager(window);
    }
    // A maximised window keeps the size the window manager gave it until it is given back its place.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0)
    {
      SDL_RestoreWindow(window);
    }
    SDL_SetWindowSize(window, size.width, size.height);
    // The window and its frame centred in the usable area: the title bar stays on the display.
    const int x = usable.x + around.left + std::max(0, (room.width - size.width) / 2);
    const int y = usable.y + around.top + std::max(0, (room.height - size.height) / 2);
    if (windowManaged && !placed)
    {
      // About a second of frames: a window manager that never frames it again leaves it where it is.
      pendingPlace = {x, y, 60, false};
    }
    else
    {
      pendingPlace.framesLeft = 0;
      SDL_SetWindowPosition(window, x, y);
    }
    return true;
  }
  // Full screen covers the display at its own size; its mode is left alone, so no display refuses it. A
  // window manager makes the window cover the display; without one the window is put there by hand, so
  // that what is drawn and where the pointer falls agree.
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0)
  {
    error = std::string("the display's size cannot be read (") + SDL_GetError() + ")";
    return false;
  }
  // The window manager keeps the window's place to give back when full screen ends (its own key, its
  // menu): a window given the display's size first would come back larger than the display under its
  // title bar. So only a window nobody frames is put over the display by hand.
  if (!windowManaged && !isFullScreen())
  {
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
  {
    error = std::string("the window cannot go full screen (") + SDL_GetError() + ")";
    return false;
  }
  return true;
}

bool queueSystemMemoryWarning()
{
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
  {
    return false;
  }
  SDL_Event event{};
  event.type = SDL_APP_LOWMEMORY;
  return SDL_PushEvent(&event) == 1;
}

} // namespace platform::uikit
