#pragma once
// Drives one streaming JSON parse over a data source and lets handlers hand a nested value to a
// sub-handler, getting control back when that value ends. One reader per read, used on the stack.

#include "game/utils/DataSource.h"
#include "game/utils/JsonHandler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace z2d::utils
{

class NestedJsonReader
{
public:
  NestedJsonReader() = default;
  NestedJsonReader(const NestedJsonReader&) = delete;
  NestedJsonReader& operator=(const NestedJsonReader&) = delete;

  // Parses the source, delivering every event to the current handler; true when the whole text
  // parsed and no handler stopped it. Failures are logged at warning level.
  bool read(const DataSource& source, JsonHandler* root);
  // Reads a file, named in messages by its path relative to the bundle.
  bool readFile(const std::string& path, JsonHandler* root);

  // The message recorded by the last reported error (kept after the read).
  const std::string& error() const { return error_; }

private:
  struct Waiting
  {
    JsonHandler* handler;
    int32_t depth;
  };
  class Events;
  friend class Events;

  void push(JsonHandler* child);
  void pop();
  void recordError(const std::string& message);
  void attachHooks(JsonHandler* handler);
  void detachHooks();

  JsonHandler* current_ = nullptr;
  int32_t depth_ = 0;
  std::vector<Waiting> stack_;
  std::string error_;
  // The hook callables of the running read (they live inside read()).
  const JsonHandler::PushHook* pushHook_ = nullptr;
  const JsonHandler::PopHook* popHook_ = nullptr;
  const JsonHandler::ErrorHook* errorHook_ = nullptr;
  JsonHandler* root_ = nullptr;
};

} // namespace z2d::utils
