#include "game/scripting/EvalContext.h"

#include "game/core/log/Logger.h"

#include <cmath>
#include <cstdlib>

namespace scripting
{

namespace
{

std::string text(uint32_t value)
{
  return std::to_string(value);
}

std::string text(int32_t value)
{
  return std::to_string(value);
}

std::string text(float value)
{
  return std::to_string(value);
}

const std::string& text(const std::string& value)
{
  return value;
}

// Argument index of a record of one shape as text; nothing past its last argument.
template <typename Record> std::optional<std::string> fieldText(const EventData& event, uint32_t index)
{
  std::optional<std::string> out;
  std::apply(
      [&](const auto&... field)
      {
        uint32_t i = 0;
        ((i++ == index ? void(out = text(field)) : void()), ...);
      },
      static_cast<const Record&>(event).fields());
  return out;
}

// Argument index of an event record as text. The record's own shape decides how it is read, so a
// record never gets read as a shape it does not have.
std::optional<std::string> argumentText(const EventData& event, uint32_t index)
{
  switch (event.recordSignature())
  {
  case EventDataU::shapeCode:
    return fieldText<EventDataU>(event, index);
  case EventDataUU::shapeCode:
    return fieldText<EventDataUU>(event, index);
  case EventDataUII::shapeCode:
    return fieldText<EventDataUII>(event, index);
  case EventDataUUI::shapeCode:
    return fieldText<EventDataUUI>(event, index);
  case EventDataHit::shapeCode:
    return fieldText<EventDataHit>(event, index);
  case EventDataUUS::shapeCode:
    return fieldText<EventDataUUS>(event, index);
  case EventDataFire::shapeCode:
    return fieldText<EventDataFire>(event, index);
  case EventDataCloseCombat::shapeCode:
    return fieldText<EventDataCloseCombat>(event, index);
  case EventDataUUSII::shapeCode:
  case EventDataUUSIII::shapeCode:
    logger_log(LOG_LEVEL_WARNING, "Script: Unsupported event signature.");
    break;
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> EvalContext::lookupString(const std::string& name) const
{
  if (variables != nullptr)
  {
    auto found = variables->find(name);
    if (found != variables->end())
      return found->second;
  }
  if (event == nullptr || descriptor == nullptr || descriptor->signature == 0)
    return std::nullopt;
  auto parameter = descriptor->parameters.find(name);
  if (parameter == descriptor->parameters.end())
    return std::nullopt;
  // A descriptor handed in with a record of another event describes other arguments.
  if (descriptor->signature != event->recordSignature())
    return std::nullopt;
  return argumentText(*event, parameter->second);
}

double EvalContext::lookupNumber(const std::string& name) const
{
  std::optional<std::string> value = lookupString(name);
  if (!value)
    return 0.0;
  return std::strtod(value->c_str(), nullptr);
}

bool EvalContext::lookupBool(const std::string& name) const
{
  std::optional<std::string> value = lookupString(name);
  if (!value)
    return false;
  const char* start = value->c_str();
  char* end = nullptr;
  float number = std::strtof(start, &end);
  if (end == start)
    return false;
  return std::fabs(number - 1.0f) < 1e-5f;
}

} // namespace scripting
