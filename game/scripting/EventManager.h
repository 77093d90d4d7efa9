// The game's event bus: raisers hand it a numbered event record, and it calls the typed handlers
// subscribed to that event, then the scenario script engine, then the listeners of every event, all
// synchronously on the main thread. It also relays combat reports to their listeners.
#pragma once

#include "game/scripting/EventData.h"
#include "game/scripting/EventSubscriber.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gamerules
{
class EventReport;
}

namespace scripting
{

// The receiver of every raised event that fires scenario triggers (the scenario script engine).
class ScriptSink
{
public:
  virtual void onEvent(const EventData& event, const EventDescriptor& descriptor) = 0;

protected:
  ~ScriptSink() = default;
};

class EventManager
{
public:
  using RawListener = std::function<void(const EventData*)>;
  using ReportListener = std::function<void(const gamerules::EventReport&)>;

  EventManager();
  ~EventManager();

  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  // Typed subscriptions, one per handler shape. A handler whose shape does not fit the event's
  // signature is refused with a warning and never called.
  void subscribe(int32_t event, const void* owner, EventHandler handler);
  void subscribeU(int32_t event, const void* owner, EventHandlerU handler);
  void subscribeUU(int32_t event, const void* owner, EventHandlerUU handler);
  void subscribeUII(int32_t event, const void* owner, EventHandlerUII handler);
  void subscribeUUI(int32_t event, const void* owner, EventHandlerUUI handler);
  void subscribeHit(int32_t event, const void* owner, EventHandlerHit handler);
  void subscribeUUS(int32_t event, const void* owner, EventHandlerUUS handler);
  void subscribeUUUS(int32_t event, const void* owner, EventHandlerUUUS handler);
  void subscribeUUSII(int32_t event, const void* owner, EventHandlerUUSII handler);
  void subscribeUUSIII(int32_t event, const void* owner, EventHandlerUUSIII handler);

  // Removes every typed subscription of owner to event; the others keep their order. A handler
  // removed while the event is being delivered is not called any more in that delivery.
  void unsubscribe(int32_t event, const void* owner);

  // Adds a listener of every raised event; these stay registered for the bus's lifetime.
  void subscribeAll(RawListener listener);

  // Delivers one event to its typed handlers in subscription order, then the script sink, then the
  // raw listeners. A record whose event is unknown or whose shape does not fit the event is refused
  // with a warning.
  void raise(const EventData& event);

  // The script engine that receives every event; null for none.
  void setScriptSink(ScriptSink* sink);

  void subscribeReports(ReportListener listener);
  // Hands the report to every report listener in registration order.
  void publishReport(const gamerules::EventReport& report);

  // The event's script name: "COUNT" for events::COUNT, "[Unknown Event]" outside 0-51.
  static const char* eventName(int32_t index);

private:
  // The list entry: a subscription shared with any delivery under way, so that removing it during
  // a delivery neither frees a handler that is running nor lets the delivery call it afterwards.
  struct Subscription
  {
    explicit Subscription(uint32_t code) : record(code) {}
    EventSubscriber record;
    bool removed = false;
  };
  using SubscriberList = std::vector<std::shared_ptr<Subscription>>;

  template <class Handler> void add(int32_t event, uint32_t code, const void* owner, Handler handler);
  void deliver(const EventData& event, const SubscriberList& snapshot);
  std::string parameterPrefix(int32_t event, uint32_t index) const;

  std::array<SubscriberList, events::COUNT> subscribers;
  ScriptSink* scriptSink = nullptr;
  std::array<EventDescriptor, events::COUNT> descriptors;
  std::vector<RawListener> rawListeners;
  std::vector<ReportListener> reportListeners;
};

} // namespace scripting
