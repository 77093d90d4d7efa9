// One typed subscription of the event bus: the handler that one owner registered for one event,
// tagged with the signature code that says which handler shape it holds.
#pragma once

#include "game/scripting/EventData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace scripting
{

using EventHandler = std::function<void()>;
using EventHandlerU = std::function<void(uint32_t)>;
using EventHandlerUU = std::function<void(uint32_t, uint32_t)>;
using EventHandlerUII = std::function<void(uint32_t, int32_t, int32_t)>;
using EventHandlerUUI = std::function<void(uint32_t, uint32_t, int32_t)>;
using EventHandlerHit = std::function<void(uint32_t, uint32_t, const std::string&, int32_t, uint32_t,
                                           uint32_t, float, float, float, uint32_t, int32_t)>;
using EventHandlerUUS = std::function<void(uint32_t, uint32_t, const std::string&)>;
using EventHandlerUUUS = std::function<void(uint32_t, uint32_t, uint32_t, const std::string&)>;
using EventHandlerUUSII = std::function<void(uint32_t, uint32_t, const std::string&, int32_t, int32_t)>;
using EventHandlerUUSIII =
    std::function<void(uint32_t, uint32_t, const std::string&, int32_t, int32_t, int32_t)>;

class EventSubscriber
{
public:
  // Stores the code; the handler stays empty and the owner null until the subscriber fills them in.
  explicit EventSubscriber(uint32_t signatureCode);
  // Releases the handler with whatever it captured.
  ~EventSubscriber();

  EventSubscriber(const EventSubscriber&) = delete;
  EventSubscriber& operator=(const EventSubscriber&) = delete;

  // True for the ten handler shapes the bus accepts.
  static bool isKnownSignature(uint32_t code);

  uint32_t signature;
  const void* owner = nullptr;
  std::variant<std::monostate, EventHandler, EventHandlerU, EventHandlerUU, EventHandlerUII, EventHandlerUUI,
               EventHandlerHit, EventHandlerUUS, EventHandlerUUUS, EventHandlerUUSII, EventHandlerUUSIII>
      handler;
};

} // namespace scripting
