// The engine's event records: a kind, a stopped flag a listener sets to end delivery, and the node of
// the listener being called; each kind carries its own payload. Usually built on the sender's stack
// for one dispatch.
#pragma once

#include "engine/device/motion/Acceleration.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class Node;
class Touch;
namespace ui
{
class Widget;
}

class Event : public Ref
{
public:
  enum Kind : std::int32_t
  {
    Touch = 0,
    Keyboard = 1,
    Acceleration = 2,
    Mouse = 3,
    Focus = 4,
    GameController = 5,
    Custom = 6,
  };

  explicit Event(std::int32_t kind) : kind(kind) {}
  ~Event() override = default;

  std::int32_t readKind() const { return kind; }
  bool isStopped() const { return stopped; }
  void stopDelivery() { stopped = true; }
  Node* readCurrentTarget() const { return currentTarget; }
  void assignCurrentTarget(Node* node) { currentTarget = node; }

private:
  std::int32_t kind;
  bool stopped = false;
  Node* currentTarget = nullptr;
};

class EventTouch : public Event
{
public:
  enum Phase : std::int32_t
  {
    Began = 0,
    Moved = 1,
    Ended = 2,
    Cancelled = 3,
  };

  // No touches, room for 15 without growing; the phase is stored by the sender.
  EventTouch();

  std::int32_t phase = Began;
  // Not owned.
  std::vector<engine::Touch*> touches;
};

class EventCustom : public Event
{
public:
  explicit EventCustom(std::string name) : Event(Custom), eventName(std::move(name)) {}

  const std::string& readEventName() const { return eventName; }

  void* userData = nullptr;

private:
  std::string eventName;
};

class EventFocus : public Event
{
public:
  // The losing widget comes first, as the widgets that raise it pass them.
  EventFocus(ui::Widget* losing, ui::Widget* gaining)
      : Event(Focus), gainingWidget(gaining), losingWidget(losing)
  {
  }

  ui::Widget* gainingWidget;
  ui::Widget* losingWidget;
};

class EventAcceleration : public Event
{
public:
  explicit EventAcceleration(const engine::Acceleration& sample) : Event(Acceleration), sample(sample) {}

  engine::Acceleration sample;
};

class EventKeyboard : public Event
{
public:
  // Key codes are the platform layer's; sender and listener share them.
  using KeyCode = std::int32_t;

  EventKeyboard(KeyCode keyCode, bool pressed) : Event(Keyboard), keyCode(keyCode), pressed(pressed) {}

  KeyCode keyCode;
  bool pressed;
};

class EventMouse : public Event
{
public:
  enum Action : std::int32_t
  {
    Down = 1,
    Up = 2,
    Move = 3,
    Scroll = 4,
  };

  explicit EventMouse(std::int32_t action) : Event(Mouse), action(action) {}

  std::int32_t action;
  float scrollX = 0.0f;
  float scrollY = 0.0f;
  // View coordinates, origin top-left.
  Vector2F cursor;
};

} // namespace engine
