/*
 * Gives a JSON handler its default behaviour: each JSON event ends in unexpected(), which reports
 * the event's name and stops the parse, so a derived handler overrides just the events it accepts.
 * Handler changes and error messages leave through hooks, and while a hook is unset the call does
 * nothing.
 */
#include "game/utils/JsonHandler.h"

namespace z2d::utils
{

void JsonHandler::pushSubHandler(JsonHandler* child)
{
  // A null child never reaches the hook, so it cannot become the current handler.
  if (pushHook_ != nullptr && child != nullptr)
  {
    (*pushHook_)(child);
  }
}

void JsonHandler::popHandler()
{
  if (popHook_ != nullptr)
  {
    (*popHook_)();
  }
}

void JsonHandler::reportError(const std::string& message)
{
  if (errorHook_ != nullptr)
  {
    (*errorHook_)(message);
  }
}

bool JsonHandler::unexpected(const char* event)
{
  reportError(std::string("Did not expect ") + event + " here.");
  // The false result is what stops the parse; reporting the message alone would not.
  return false;
}

bool JsonHandler::Null()
{
  return unexpected("Null");
}

bool JsonHandler::Bool(bool)
{
  return unexpected("Bool");
}

bool JsonHandler::Int(int32_t)
{
  return unexpected("Int");
}

bool JsonHandler::Uint(uint32_t)
{
  return unexpected("Uint");
}

bool JsonHandler::Int64(int64_t)
{
  return unexpected("Int64");
}

bool JsonHandler::Uint64(uint64_t)
{
  return unexpected("Uint64");
}

bool JsonHandler::Double(double)
{
  return unexpected("Double");
}

bool JsonHandler::String(const char*, uint32_t, bool)
{
  return unexpected("String");
}

bool JsonHandler::StartObject()
{
  return unexpected("StartObject");
}

bool JsonHandler::EndObject(uint32_t)
{
  return unexpected("EndObject");
}

bool JsonHandler::StartArray()
{
  return unexpected("StartArray");
}

bool JsonHandler::EndArray(uint32_t)
{
  return unexpected("EndArray");
}

bool JsonHandler::subHandlerFinished(JsonHandler*)
{
  return true;
}

void JsonHandler::abandon()
{
}

} // namespace z2d::utils
