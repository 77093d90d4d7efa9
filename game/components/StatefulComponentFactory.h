#pragma once
// Base of the component factories whose reading state spans several JSON events. Any event that ends
// the read in failure also resets that state, so that a factory stopped in the middle of a value
// starts clean with the next value it is given instead of carrying the broken read's state into it.

#include "game/components/ComponentFactory.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace components
{

class StatefulComponentFactory : public ComponentFactory
{
public:
  // Events that a factory does not override fail: with the reader's default message, or without any
  // message for factories built quiet.
  bool Null() override { return outcome(quiet_ ? false : JsonHandler::Null()); }
  bool Bool(bool value) override { return outcome(quiet_ ? false : JsonHandler::Bool(value)); }
  bool Int(int32_t value) override { return outcome(quiet_ ? false : JsonHandler::Int(value)); }
  bool Uint(uint32_t value) override { return outcome(quiet_ ? false : JsonHandler::Uint(value)); }
  bool Int64(int64_t value) override { return outcome(quiet_ ? false : JsonHandler::Int64(value)); }
  bool Uint64(uint64_t value) override { return outcome(quiet_ ? false : JsonHandler::Uint64(value)); }
  bool Double(double value) override { return outcome(quiet_ ? false : JsonHandler::Double(value)); }
  bool String(const char* text, uint32_t length, bool copy) override
  {
    return outcome(quiet_ ? false : JsonHandler::String(text, length, copy));
  }
  bool StartObject() override { return outcome(quiet_ ? false : JsonHandler::StartObject()); }
  bool EndObject(uint32_t count) override { return outcome(quiet_ ? false : JsonHandler::EndObject(count)); }
  bool StartArray() override { return outcome(quiet_ ? false : JsonHandler::StartArray()); }
  bool EndArray(uint32_t count) override { return outcome(quiet_ ? false : JsonHandler::EndArray(count)); }

  void abandon() override { resetReading(); }

protected:
  explicit StatefulComponentFactory(bool quiet = false) : quiet_(quiet) {}
  ~StatefulComponentFactory() = default;

  // Forgets the value being read: the component under construction and every key or nesting state.
  virtual void resetReading() = 0;

  // Ends the read in failure.
  bool fail()
  {
    resetReading();
    return false;
  }
  bool fail(const std::string& message)
  {
    reportError(message);
    return fail();
  }
  // Passes a result on, resetting first when it ends the read.
  bool outcome(bool goOn) { return goOn ? true : fail(); }
  // Narrows a JSON number to a float field. A number beyond the float range would become an infinity,
  // which the writer cannot put into a saved state, so it fails the read instead.
  bool takeFloat(double value, float& out)
  {
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed))
    {
      return failOutOfRange(value);
    }
    out = narrowed;
    return true;
  }
  // Fails the read for a number that the field cannot hold.
  bool failOutOfRange(double value)
  {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return fail(std::string("Number out of range: ") + text);
  }

  // Takes an unsigned JSON number into a signed field. A number above the signed range would turn
  // negative and be written back in a form that the reader refuses, so it fails the read instead.
  bool takeInt32(uint32_t value, int32_t& out)
  {
    if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    {
      return fail("Number out of range: " + std::to_string(value));
    }
    out = static_cast<int32_t>(value);
    return true;
  }

private:
  bool quiet_;
};

} // namespace components
