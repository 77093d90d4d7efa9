#include "engine/runtime/EventListener.h"

#include <new>
#include <utility>

namespace engine
{

namespace
{

// Hands a prepared listener to the release pool, or frees one whose set-up failed.
template <typename L> L* adopt(L* listener, bool prepared)
{
  if (listener == nullptr)
  {
    return nullptr;
  }
  if (!prepared)
  {
    listener->dropReference();
    return nullptr;
  }
  listener->deferRelease();
  return listener;
}

} // namespace

bool EventListener::prepare(std::int32_t newKind, std::string newListenerId, EventCallback callback)
{
  kind = newKind;
  listenerId = std::move(newListenerId);
  eventCallback = std::move(callback);
  registered = false;
  paused = false;
  enabled = true;
  return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::make()
{
  auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
  const bool prepared =
      listener != nullptr && listener->prepare(TouchOneByOne, kTouchOneByOneListenerId, nullptr);
  return adopt(listener, prepared);
}

EventListener* EventListenerTouchOneByOne::makeCopy()
{
  EventListenerTouchOneByOne* copy = make();
  if (copy == nullptr)
  {
    return nullptr;
  }
  copy->onBegan = onBegan;
  copy->onMoved = onMoved;
  copy->onEnded = onEnded;
  copy->onCancelled = onCancelled;
  copy->heldTouches = heldTouches;
  copy->swallowing = swallowing;
  return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::make()
{
  auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
  const bool prepared =
      listener != nullptr && listener->prepare(TouchAllAtOnce, kTouchAllAtOnceListenerId, nullptr);
  return adopt(listener, prepared);
}

EventListener* EventListenerTouchAllAtOnce::makeCopy()
{
  EventListenerTouchAllAtOnce* copy = make();
  if (copy != nullptr)
  {
    copy->onBegan = onBegan;
    copy->onMoved = onMoved;
    copy->onEnded = onEnded;
    copy->onCancelled = onCancelled;
  }
  return copy;
}

void EventListenerTouchAllAtOnce::deliverTouches(std::int32_t phase,
                                                 const std::vector<engine::Touch*>& touches, Event* event)
{
  const TouchesCallback* chosen = nullptr;
  switch (phase)
  {
  case EventTouch::Began:
    chosen = &onBegan;
    break;
  case EventTouch::Moved:
    chosen = &onMoved;
    break;
  case EventTouch::Ended:
    chosen = &onEnded;
    break;
  case EventTouch::Cancelled:
    chosen = &onCancelled;
    break;
  default:
    return;
  }
  if (*chosen)
  {
    (*chosen)(touches, event);
  }
}

bool EventListenerKeyboard::init()
{
  return prepare(Keyboard, kKeyboardListenerId,
                 [this](Event* event)
                 {
                   auto* key = static_cast<EventKeyboard*>(event);
                   const KeyCallback& chosen = key->pressed ? onPress : onRelease;
                   if (chosen)
                   {
                     chosen(key->keyCode, event);
                   }
                 });
}

EventListenerKeyboard* EventListenerKeyboard::make()
{
  auto* listener = new (std::nothrow) EventListenerKeyboard();
  return adopt(listener, listener != nullptr && listener->init());
}

EventListener* EventListenerKeyboard::makeCopy()
{
  EventListenerKeyboard* copy = make();
  if (copy != nullptr)
  {
    copy->onPress = onPress;
    copy->onRelease = onRelease;
  }
  return copy;
}

bool EventListenerMouse::init()
{
  return prepare(Mouse, kMouseListenerId,
                 [this](Event* event)
                 {
                   auto* mouse = static_cast<EventMouse*>(event);
                   const MouseCallback* chosen = nullptr;
                   switch (mouse->action)
                   {
                   case EventMouse::Down:
                     chosen = &onDown;
                     break;
                   case EventMouse::Up:
                     chosen = &onUp;
                     break;
                   case EventMouse::Move:
                     chosen = &onMove;
                     break;
                   case EventMouse::Scroll:
                     chosen = &onScroll;
                     break;
                   default:
                     return;
                   }
                   if (*chosen)
                   {
                     (*chosen)(mouse);
                   }
                 });
}

EventListenerMouse* EventListenerMouse::make()
{
  auto* listener = new (std::nothrow) EventListenerMouse();
  return adopt(listener, listener != nullptr && listener->init());
}

EventListener* EventListenerMouse::makeCopy()
{
  EventListenerMouse* copy = make();
  if (copy != nullptr)
  {
    copy->onDown = onDown;
    copy->onUp = onUp;
    copy->onMove = onMove;
    copy->onScroll = onScroll;
  }
  return copy;
}

bool EventListenerCustom::init(const std::string& name, NamedCallback callback)
{
  onNamedEvent = std::move(callback);
  return prepare(Custom, name,
                 [this](Event* event)
                 {
                   if (onNamedEvent)
                   {
                     onNamedEvent(static_cast<EventCustom*>(event));
                   }
                 });
}

EventListenerCustom* EventListenerCustom::make(const std::string& name, NamedCallback callback)
{
  auto* listener = new (std::nothrow) EventListenerCustom();
  return adopt(listener, listener != nullptr && listener->init(name, std::move(callback)));
}

EventListener* EventListenerCustom::makeCopy()
{
  return make(readListenerId(), onNamedEvent);
}

} // namespace engine
