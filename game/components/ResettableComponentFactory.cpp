/*
 * Gives concrete factories a fallback for JSON events they do not take, and checked ways to store
 * numbers. Each event override first calls forget() and then lets JsonHandler decide the result,
 * so a factory that passes on an event must not count on its reading state afterwards. The number
 * helpers go through fail(), which reports, forgets and returns false for the caller to hand back.
 */
#include "game/components/ResettableComponentFactory.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace components
{

bool ResettableComponentFactory::fail(const std::string& message)
{
  reportError(message);
  forget();
  return false;
}

bool ResettableComponentFactory::failQuietly()
{
  forget();
  return false;
}

bool ResettableComponentFactory::takeFloat(double value, float& out)
{
  const float narrowed = static_cast<float>(value);
  // 1e39 fits a double but narrows to infinity and is refused; 1e-50 narrows to 0 and is accepted.
  // On failure the target keeps its old value.
  if (!std::isfinite(narrowed))
  {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return fail(std::string("Number out of range: ") + text);
  }
  out = narrowed;
  return true;
}

bool ResettableComponentFactory::takeInt32(uint32_t value, int32_t& out)
{
  // 2147483647 is the largest value that passes; 2147483648 fails and leaves the target untouched.
  if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
  {
    return fail("Number out of range: " + std::to_string(value));
  }
  out = static_cast<int32_t>(value);
  return true;
}

bool ResettableComponentFactory::Null()
{
  forget();
  return JsonHandler::Null();
}

bool ResettableComponentFactory::Bool(bool value)
{
  forget();
  return JsonHandler::Bool(value);
}

bool ResettableComponentFactory::Int(int32_t value)
{
  forget();
  return JsonHandler::Int(value);
}

bool ResettableComponentFactory::Uint(uint32_t value)
{
  forget();
  return JsonHandler::Uint(value);
}

bool ResettableComponentFactory::Int64(int64_t value)
{
  forget();
  return JsonHandler::Int64(value);
}

bool ResettableComponentFactory::Uint64(uint64_t value)
{
  forget();
  return JsonHandler::Uint64(value);
}

bool ResettableComponentFactory::Double(double value)
{
  forget();
  return JsonHandler::Double(value);
}

bool ResettableComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  forget();
  return JsonHandler::String(text, length, copy);
}

bool ResettableComponentFactory::StartObject()
{
  forget();
  return JsonHandler::StartObject();
}

bool ResettableComponentFactory::EndObject(uint32_t memberCount)
{
  forget();
  return JsonHandler::EndObject(memberCount);
}

bool ResettableComponentFactory::StartArray()
{
  forget();
  return JsonHandler::StartArray();
}

bool ResettableComponentFactory::EndArray(uint32_t elementCount)
{
  forget();
  return JsonHandler::EndArray(elementCount);
}

} // namespace components
