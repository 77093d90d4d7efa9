#include "game/scripting/EventSubscriber.h"

#include "game/core/log/Logger.h"

namespace scripting
{

EventSubscriber::EventSubscriber(uint32_t signatureCode) : signature(signatureCode)
{
}

EventSubscriber::~EventSubscriber()
{
  // The variant always releases what it holds; an unknown code is still worth a warning, since no
  // subscribe operation makes one.
  if (!isKnownSignature(signature))
    logger_log(LOG_LEVEL_WARNING, "EventSubscriber: unrecognised function.");
}

bool EventSubscriber::isKnownSignature(uint32_t code)
{
  switch (code)
  {
  case signatureNone:
  case signatureU:
  case signatureUU:
  case signatureUII:
  case signatureUUI:
  case signatureHit:
  case signatureUUS:
  case signatureUUUS:
  case signatureUUSII:
  case signatureUUSIII:
    return true;
  default:
    return false;
  }
}

} // namespace scripting
