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

// Argument index of an event record as text. The record's own shape decides how it is read, so a
// record never gets read as a shape it does not have.
std::optional<std::string> argumentText(const EventData& event, uint32_t index)
{
  switch (event.recordSignature())
  {
  case EventDataU::shapeCode:
  {
    const auto& e = static_cast<const EventDataU&>(event);
    if (index == 0)
      return text(e.arg0);
    break;
  }
  case EventDataUU::shapeCode:
  {
    const auto& e = static_cast<const EventDataUU&>(event);
    switch (index)
    {
    case 0:
      return text(e.arg0);
    case 1:
      return text(e.arg1);
    }
    break;
  }
  case EventDataUII::shapeCode:
  {
    const auto& e = static_cast<const EventDataUII&>(event);
    switch (index)
    {
    case 0:
      return text(e.arg0);
    case 1:
      return text(e.arg1);
    case 2:
      return text(e.arg2);
    }
    break;
  }
  case EventDataUUI::shapeCode:
  {
    const auto& e = static_cast<const EventDataUUI&>(event);
    switch (index)
    {
    case 0:
      return text(e.arg0);
    case 1:
      return text(e.arg1);
    case 2:
      return text(e.arg2);
    }
    break;
  }
  case EventDataHit::shapeCode:
  {
    const auto& e = static_cast<const EventDataHit&>(event);
    switch (index)
    {
    case 0:
      return text(e.entityThatCausedHit);
    case 1:
      return text(e.hitEntity);
    case 2:
      return text(e.weaponSpec);
    case 3:
      return text(e.type);
    case 4:
      return text(e.flankAttack);
    case 5:
      return text(e.indirectFire);
    case 6:
      return text(e.hitx);
    case 7:
      return text(e.hity);
    case 8:
      return text(e.hitz);
    case 9:
      return text(e.primaryHitEvent);
    case 10:
      return text(e.deltaStrength);
    }
    break;
  }
  case EventDataUUS::shapeCode:
  {
    const auto& e = static_cast<const EventDataUUS&>(event);
    switch (index)
    {
    case 0:
      return text(e.arg0);
    case 1:
      return text(e.arg1);
    case 2:
      return text(e.arg2);
    }
    break;
  }
  case EventDataFire::shapeCode:
  {
    const auto& e = static_cast<const EventDataFire&>(event);
    switch (index)
    {
    case 0:
      return text(e.attackerID);
    case 1:
      return text(e.defenderID);
    case 2:
      return text(e.muzzleIndex);
    case 3:
      return text(e.weapon);
    }
    break;
  }
  case EventDataCloseCombat::shapeCode:
  {
    const auto& e = static_cast<const EventDataCloseCombat&>(event);
    switch (index)
    {
    case 0:
      return text(e.hexIndex);
    case 1:
      return text(e.attackerID);
    case 2:
      return text(e.defenderID);
    case 3:
      return text(e.retreat);
    case 4:
      return text(e.hits);
    }
    break;
  }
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
