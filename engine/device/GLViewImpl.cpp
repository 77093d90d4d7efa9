/*
 * Connects the platform's native view to the engine: it creates or adopts that view, listens to it
 * as its delegate, and passes input on to the touch table, the event dispatcher or the text input
 * dispatcher. Context attributes have to be assigned before makeWithRect, which reads them while
 * building the native view. Each frame pollInput pumps the native events and then follows a
 * changed window size. The native view is gone after shutDown, so the methods that can run without
 * it check for null.
 */
#include "engine/device/GLViewImpl.h"

#include "engine/device/EngineDirectorCaller.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "platform/metal/MetalDevice.h"

#include <new>

namespace engine
{

namespace
{

std::string& pixelFormatName()
{
  static std::string name = "EAGLColorFormat565";
  return name;
}

// Like the format name above, these are process-wide and hold their starting values until
// convertContextAttributes runs.
std::int32_t depthFormatCode = 33189;
std::int32_t multisamplingCount = 0;

} // namespace

// Only the listed combinations change the format name and depth code; others keep the earlier
// value. Red, green and blue of 8 with alpha 0, for example, leaves the name as it was, and depth
// 24 with stencil 0 leaves the depth code. The sample count is copied in every case.
void GLViewImpl::convertContextAttributes()
{
  const ViewContextAttributes& a = readContextAttributes();
  if (a.redBits == 8 && a.greenBits == 8 && a.blueBits == 8 && a.alphaBits == 8)
  {
    pixelFormatName() = "EAGLColorFormat8888";
  }
  else if (a.redBits == 5 && a.greenBits == 6 && a.blueBits == 5 && a.alphaBits == 0)
  {
    pixelFormatName() = "EAGLColorFormat565";
  }
  if (a.depthBits == 24 && a.stencilBits == 8)
  {
    depthFormatCode = 35056;
  }
  else if (a.depthBits == 0 && a.stencilBits == 0)
  {
    depthFormatCode = 0;
  }
  multisamplingCount = a.multisamplingCount;
}

const std::string& GLViewImpl::readPixelFormatName()
{
  return pixelFormatName();
}

std::int32_t GLViewImpl::readDepthFormatCode()
{
  return depthFormatCode;
}

std::int32_t GLViewImpl::readMultisamplingCount()
{
  return multisamplingCount;
}

// Takes ownership of the view, which must not be null. The delegate is a plain pointer to this
// object, so the destructor and shutDown have to clear it.
void GLViewImpl::adoptNativeView(std::unique_ptr<platform::uikit::EngineEAGLView> view)
{
  nativeView = std::move(view);
  nativeView->assignDelegate(this);
  nativeView->textInputView().assignReceiver(
      {[](const char* text, std::size_t length)
       { TextInputDispatcher::singleton()->deliverText(text, length); },
       [] { TextInputDispatcher::singleton()->deliverDeleteBackward(); }});
  assignFrameSize(static_cast<float>(nativeView->getWidth()), static_cast<float>(nativeView->getHeight()));
  // assignFrameSize fills the design size only when it was unset; this line makes it match the
  // frame in every case. Scale and viewport are not computed until a design resolution is
  // assigned.
  designResolution = frameSize;
}

GLViewImpl* GLViewImpl::makeWithNativeView(std::unique_ptr<platform::uikit::EngineEAGLView> view)
{
  if (view == nullptr)
  {
    return nullptr;
  }
  auto* result = new (std::nothrow) GLViewImpl();
  if (result == nullptr)
  {
    return nullptr;
  }
  result->adoptNativeView(std::move(view));
  // Reached only after setup. Failure paths return null instead, so the creating reference is
  // given up exactly once.
  result->deferRelease();
  return result;
}

bool GLViewImpl::prepareWithRect(const std::string& name, const Box2F& rect)
{
  // Brings the process-wide format values in line with the attributes that the request below
  // carries in raw form. They stay changed even if creating the view then fails.
  convertContextAttributes();
  const ViewContextAttributes& a = readContextAttributes();
  platform::uikit::ContextRequest request{a.redBits,   a.greenBits,   a.blueBits,          a.alphaBits,
                                          a.depthBits, a.stencilBits, a.multisamplingCount};
  auto view = platform::uikit::EngineEAGLView::viewWithFrame(
      {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}, request, name);
  if (view == nullptr)
  {
    return false;
  }
  view->assignMultipleTouchEnabled(true);
  assignViewName(name);
  adoptNativeView(std::move(view));
  return true;
}

GLViewImpl* GLViewImpl::makeWithRect(const std::string& name, const Box2F& rect)
{
  auto* result = new (std::nothrow) GLViewImpl();
  if (result == nullptr)
  {
    return nullptr;
  }
  if (!result->prepareWithRect(name, rect))
  {
    // Preparation failed before anything was handed out, so the reference is dropped at once
    // rather than deferred.
    result->dropReference();
    return nullptr;
  }
  result->deferRelease();
  return result;
}

GLViewImpl* GLViewImpl::makeHeadless(const Extent2F& frameSizeInPixels)
{
  return makeWithNativeView(
      platform::uikit::EngineEAGLView::makeHeadless(frameSizeInPixels.width, frameSizeInPixels.height));
}

GLViewImpl::~GLViewImpl()
{
  if (nativeView != nullptr)
  {
    // The native view is a member and is destroyed after this body; clearing the delegate first
    // keeps it from calling into a half-destroyed object.
    nativeView->assignDelegate(nullptr);
  }
}

void GLViewImpl::shutDown()
{
  EngineDirectorCaller::destroy();
  if (nativeView != nullptr)
  {
    nativeView->assignDelegate(nullptr);
    nativeView.reset();
  }
  // Must stay last, as it may delete this object. The destructor then finds no native view and has
  // nothing to detach.
  dropReference();
}

void GLViewImpl::presentFrame()
{
  // Counts every call, including those made without a native view.
  ++presentedFrames;
  if (nativeView != nullptr)
  {
    nativeView->swapBuffers();
  }
}

void GLViewImpl::assignKeyboardVisible(bool visible)
{
  if (nativeView == nullptr)
  {
    return;
  }
  if (visible)
  {
    nativeView->showKeyboard();
  }
  else
  {
    nativeView->hideKeyboard();
  }
}

bool GLViewImpl::shouldClose()
{
  return nativeView != nullptr && nativeView->isCloseRequested();
}

void GLViewImpl::pollInput()
{
  if (nativeView != nullptr)
  {
    nativeView->pumpEvents();
    // Runs after the pump, so a resize reported in this call takes effect before the frame is
    // drawn.
    followNativeSize();
  }
}

// Needs a native view; pollInput has checked for it.
void GLViewImpl::followNativeSize()
{
  const float width = static_cast<float>(nativeView->getWidth());
  const float height = static_cast<float>(nativeView->getHeight());
  // A window without area is ignored and the last usable size stays. Exact comparison works
  // because both values come from the same conversion of the native size.
  if (!(width > 0.0f && height > 0.0f) || (width == frameSize.width && height == frameSize.height))
  {
    return;
  }
  // The window was resized (by the player, the window system or a new screen mode): the next frame is
  // drawn at the new size, the design area scaled and centred in it by the same policy.
  assignFrameSize(width, height);
  // assignFrameSize only stores the size; without this call the scale and viewport would still fit
  // the old window.
  updateDesignResolution();
  if (nativeView->hasWindow())
  {
    platform::metal::Layer::shared().assignDrawableSize(static_cast<std::uint32_t>(width),
                                                        static_cast<std::uint32_t>(height));
  }
  Director* director = Director::singleton();
  if (director->readView() == this)
  {
    // Comes before the event, so listeners that ask for sizes get the new ones.
    director->adoptDesignResolution();
    // The program may choose another design resolution for the new shape.
    director->readEventDispatcher()->dispatchNamedEvent(kFrameSizeChangedEvent, nullptr);
  }
}

bool GLViewImpl::assignContentScale(float factor)
{
  // Overwrites the policy's scale on both axes without moving the viewport. The next successful
  // updateDesignResolution replaces it, and readContentScale reports the native view's factor, not
  // this one.
  scaleX = factor;
  scaleY = factor;
  return true;
}

float GLViewImpl::readContentScale() const
{
  return nativeView != nullptr ? nativeView->contentScaleFactor() : 1.0f;
}

void GLViewImpl::touchesBegan(std::int32_t count, const std::intptr_t ids[], const float xs[],
                              const float ys[])
{
  deliverTouchesBegan(count, ids, xs, ys);
}

void GLViewImpl::touchesMoved(std::int32_t count, const std::intptr_t ids[], const float xs[],
                              const float ys[], const float forces[], const float maximumForces[])
{
  // Positions are passed on in pixels; the base class converts them to design units.
  deliverTouchesMovedWithForce(count, ids, xs, ys, forces, maximumForces);
}

void GLViewImpl::touchesEnded(std::int32_t count, const std::intptr_t ids[], const float xs[],
                              const float ys[])
{
  deliverTouchesEnded(count, ids, xs, ys);
}

void GLViewImpl::touchesCancelled(std::int32_t count, const std::intptr_t ids[], const float xs[],
                                  const float ys[])
{
  deliverTouchesCancelled(count, ids, xs, ys);
}

void GLViewImpl::keyChanged(std::int32_t code, bool pressed)
{
  EventKeyboard event(code, pressed);
  Director::singleton()->readEventDispatcher()->dispatchEvent(&event);
}

void GLViewImpl::characterTyped(std::uint16_t character)
{
  // The event carries the address of this local, so listeners have to read the character during
  // the dispatch.
  std::uint16_t typed = character;
  Director::singleton()->readEventDispatcher()->dispatchNamedEvent("iOSKeyboard", &typed);
}

void GLViewImpl::wheelScrolled(float x, float y, float scrollX, float scrollY)
{
  EventMouse event(EventMouse::Scroll);
  event.scrollX = scrollX;
  event.scrollY = scrollY;
  // Only the cursor is converted to design units; the scroll amounts go through as the platform
  // gave them.
  event.cursor = Vector2F((x - viewport.origin.x) / scaleX, (y - viewport.origin.y) / scaleY);
  Director::singleton()->readEventDispatcher()->dispatchEvent(&event);
}

void GLViewImpl::pointerMoved(float x, float y)
{
  EventMouse event(EventMouse::Move);
  event.cursor = Vector2F((x - viewport.origin.x) / scaleX, (y - viewport.origin.y) / scaleY);
  Director::singleton()->readEventDispatcher()->dispatchEvent(&event);
}

void GLViewImpl::keyboardNotification(platform::uikit::KeyboardNotification kind,
                                      const platform::uikit::ViewRect& begin,
                                      const platform::uikit::ViewRect& end, double duration)
{
  if (nativeView == nullptr)
  {
    return;
  }
  const float height = nativeView->originalRect().height;
  const float scale = nativeView->contentScaleFactor();
  // To a bottom-left origin, then pixels, then design units.
  auto convert = [&](const platform::uikit::ViewRect& r, bool moveOrigin)
  {
    // The view measures y from the top, the engine from the bottom. In a view 800 high, a keyboard
    // at y 500 and 300 high gets bottom edge 0; at content scale 2 it is 600 pixels high.
    Box2F box((r.x) * scale, (height - r.y - r.height) * scale, r.width * scale, r.height * scale);
    // A negative viewport y means the design area reaches below the screen. With -100, the 600
    // pixel keyboard grows to 700, which at scaleY 2 is 350 design units, so it also covers the
    // hidden strip. Only the begin box has its origin moved down as well.
    if (viewport.origin.y < 0.0f)
    {
      if (moveOrigin)
      {
        box.origin.y += viewport.origin.y;
      }
      box.size.height -= viewport.origin.y;
    }
    return Box2F(box.origin.x / scaleX, box.origin.y / scaleY, box.size.width / scaleX,
                 box.size.height / scaleY);
  };
  KeyboardNotice notice;
  notice.beginBox = convert(begin, true);
  notice.endBox = convert(end, false);
  notice.duration = static_cast<float>(duration);
  TextInputDispatcher* dispatcher = TextInputDispatcher::singleton();
  switch (kind)
  {
  case platform::uikit::KeyboardNotification::WillShow:
    dispatcher->announceKeyboardShowing(notice);
    break;
  case platform::uikit::KeyboardNotification::DidShow:
    dispatcher->announceKeyboardShown(notice);
    break;
  case platform::uikit::KeyboardNotification::WillHide:
    dispatcher->announceKeyboardHiding(notice);
    break;
  case platform::uikit::KeyboardNotification::DidHide:
    dispatcher->announceKeyboardHidden(notice);
    break;
  }
}

} // namespace engine
