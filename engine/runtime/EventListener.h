// Event listeners: what the event dispatcher calls for the events of one listener id. Each kind
// installs a router that picks the user callback for the event; the owner assigns the callbacks after
// make and before registration.
#pragma once

#include "engine/runtime/Event.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

// Listener ids shared by listeners and the dispatcher.
inline constexpr const char* kTouchOneByOneListenerId = "__engine_touch_one_by_one";
inline constexpr const char* kTouchAllAtOnceListenerId = "__engine_touch_all_at_once";
inline constexpr const char* kKeyboardListenerId = "__engine_keyboard";
inline constexpr const char* kMouseListenerId = "__engine_mouse";
inline constexpr const char* kAccelerationListenerId = "__engine_acceleration";
inline constexpr const char* kControllerListenerId = "__engine_controller";
inline constexpr const char* kFocusListenerId = "__engine_focus_event";

class EventListener : public Ref
{
public:
  enum Kind : std::int32_t
  {
    TouchOneByOne = 1,
    TouchAllAtOnce = 2,
    Keyboard = 3,
    Mouse = 4,
    Custom = 8,
  };

  using EventCallback = std::function<void(Event*)>;

  ~EventListener() override = default;

  // True when the listener carries the callbacks it needs; the dispatcher refuses it otherwise.
  virtual bool checkValidity() = 0;
  // A new unregistered listener of the same kind with the same callbacks (owed to the release pool).
  virtual EventListener* makeCopy() = 0;

  bool prepare(std::int32_t kind, std::string listenerId, EventCallback callback);
  bool hasCallback() const { return static_cast<bool>(eventCallback); }
  const EventCallback& readEventCallback() const { return eventCallback; }

  std::int32_t readKind() const { return kind; }
  const std::string& readListenerId() const { return listenerId; }
  bool isRegistered() const { return registered; }
  void assignRegistered(bool on) { registered = on; }
  std::int32_t readFixedPriority() const { return fixedPriority; }
  void assignFixedPriority(std::int32_t priority) { fixedPriority = priority; }
  Node* readNode() const { return node; }
  void assignNode(Node* target) { node = target; }
  bool isPaused() const { return paused; }
  void assignPaused(bool on) { paused = on; }
  bool isEnabled() const { return enabled; }
  void assignEnabled(bool on) { enabled = on; }

protected:
  EventListener() = default;

private:
  EventCallback eventCallback;
  std::int32_t kind = 0;
  std::string listenerId;
  bool registered = false;
  std::int32_t fixedPriority = 0;
  Node* node = nullptr;
  bool paused = false;
  bool enabled = false;
};

class EventListenerTouchOneByOne : public EventListener
{
public:
  using BeganCallback = std::function<bool(engine::Touch*, Event*)>;
  using TouchCallback = std::function<void(engine::Touch*, Event*)>;

  static EventListenerTouchOneByOne* make();

  bool checkValidity() override { return static_cast<bool>(onBegan); }
  EventListener* makeCopy() override;

  void assignSwallowing(bool on) { swallowing = on; }
  bool isSwallowing() const { return swallowing; }

  BeganCallback onBegan;
  TouchCallback onMoved;
  TouchCallback onEnded;
  TouchCallback onCancelled;
  // Claimed and not yet ended or cancelled; maintained by the touch dispatch.
  std::vector<engine::Touch*> heldTouches;

private:
  bool swallowing = false;
};

// Offered, once per batch, the touches no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener
{
public:
  using TouchesCallback = std::function<void(const std::vector<engine::Touch*>&, Event*)>;

  static EventListenerTouchAllAtOnce* make();

  bool checkValidity() override { return onBegan || onMoved || onEnded || onCancelled; }
  EventListener* makeCopy() override;

  // Calls the callback of the phase when it is set; other phase values call nothing.
  void deliverTouches(std::int32_t phase, const std::vector<engine::Touch*>& touches, Event* event);

  TouchesCallback onBegan;
  TouchesCallback onMoved;
  TouchesCallback onEnded;
  TouchesCallback onCancelled;
};

class EventListenerKeyboard : public EventListener
{
public:
  using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

  static EventListenerKeyboard* make();

  bool checkValidity() override { return onPress || onRelease; }
  EventListener* makeCopy() override;

  KeyCallback onPress;
  KeyCallback onRelease;

private:
  bool init();
};

class EventListenerMouse : public EventListener
{
public:
  using MouseCallback = std::function<void(EventMouse*)>;

  static EventListenerMouse* make();

  bool checkValidity() override { return true; }
  EventListener* makeCopy() override;

  MouseCallback onDown;
  MouseCallback onUp;
  MouseCallback onMove;
  MouseCallback onScroll;

private:
  bool init();
};

class EventListenerCustom : public EventListener
{
public:
  using NamedCallback = std::function<void(EventCustom*)>;

  static EventListenerCustom* make(const std::string& name, NamedCallback callback);

  bool checkValidity() override { return hasCallback() && static_cast<bool>(onNamedEvent); }
  EventListener* makeCopy() override;

  bool init(const std::string& name, NamedCallback callback);

  NamedCallback onNamedEvent;
};

} // namespace engine
