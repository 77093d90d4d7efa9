#pragma once
// Base of every streaming JSON handler: one call per JSON event, plus the hand-over of a nested
// value to a sub-handler while a NestedJsonReader runs.

#include <cstdint>
#include <functional>
#include <string>

namespace z2d::utils
{

class NestedJsonReader;

class JsonHandler
{
public:
  using PushHook = std::function<void(JsonHandler*)>;
  using PopHook = std::function<void()>;
  using ErrorHook = std::function<void(std::string)>;

  // Makes the child the current handler for the events that follow.
  void pushSubHandler(JsonHandler* child);
  // Ends this handler's turn; control goes back to the handler that pushed it.
  void popHandler();
  // Records a message that the reader logs if the parse then stops.
  void reportError(const std::string& message);

  // Event operations: true to go on, false to stop the parse. The defaults report
  // "Did not expect <event> here." and stop. Object keys arrive through String.
  virtual bool Null();
  virtual bool Bool(bool value);
  virtual bool Int(int32_t value);
  virtual bool Uint(uint32_t value);
  virtual bool Int64(int64_t value);
  virtual bool Uint64(uint64_t value);
  virtual bool Double(double value);
  // The text is a parser temporary (copy is always true): copy what you keep.
  virtual bool String(const char* text, uint32_t length, bool copy);
  virtual bool StartObject();
  virtual bool EndObject(uint32_t memberCount);
  virtual bool StartArray();
  virtual bool EndArray(uint32_t elementCount);

  // A handler that this one pushed has popped; the reader ignores the result.
  virtual bool subHandlerFinished(JsonHandler* child);
  // The handler's class name, used in messages.
  virtual std::string name() = 0;
  // The read failed while this handler waited on the stack.
  virtual void abandon();

protected:
  JsonHandler() = default;
  JsonHandler(const JsonHandler&) = default;
  JsonHandler& operator=(const JsonHandler&) = default;
  // Handlers are owned through their concrete types, never deleted through this base.
  ~JsonHandler() = default;

private:
  friend class NestedJsonReader;

  bool unexpected(const char* event);

  // Valid only while the read that set them runs.
  const PushHook* pushHook_ = nullptr;
  const PopHook* popHook_ = nullptr;
  const ErrorHook* errorHook_ = nullptr;
};

} // namespace z2d::utils
