#pragma once
// A component factory that forgets a half-read value whenever its read fails. The reader does not
// tell the handler that stopped a parse, and factories are reused from one load to the next, so
// without this a failed load would leave the next one starting inside a stale object.

#include "game/components/ComponentFactory.h"

#include <string>

namespace components
{

class ResettableComponentFactory : public ComponentFactory
{
public:
  // Every event that the concrete factory does not take falls here: the JsonHandler default
  // message, and the reading state is dropped.
  bool Null() override;
  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool Int64(int64_t value) override;
  bool Uint64(uint64_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

protected:
  ResettableComponentFactory() = default;
  ~ResettableComponentFactory() = default;

  // Drops the reading state (not the component built last), so that the next value starts fresh.
  virtual void forget() = 0;
  // Reports the message, forgets the reading state and stops the read.
  bool fail(const std::string& message);
  // Stops the read without a message.
  bool failQuietly();
  // Narrows a JSON number to a float field. A number beyond the float range would become an
  // infinity that the writer cannot put into a saved state, so it fails the read instead.
  bool takeFloat(double value, float& out);
  // Takes an unsigned JSON number into a signed field. A number above the signed range would turn
  // negative and be written back in a form that the reader refuses, so it fails the read instead.
  bool takeInt32(uint32_t value, int32_t& out);
};

} // namespace components
