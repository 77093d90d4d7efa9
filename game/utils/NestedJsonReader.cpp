#include "game/utils/NestedJsonReader.h"

#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/reader.h>

namespace z2d::utils
{

// Adapts RapidJSON's SAX events to the current handler and keeps the depth count.
class NestedJsonReader::Events
{
public:
  explicit Events(NestedJsonReader& reader) : reader_(reader) {}

  bool Null()
  {
    return scalar([](JsonHandler* h) { return h->Null(); });
  }
  bool Bool(bool b)
  {
    return scalar([b](JsonHandler* h) { return h->Bool(b); });
  }
  bool Int(int i)
  {
    return scalar([i](JsonHandler* h) { return h->Int(i); });
  }
  bool Uint(unsigned u)
  {
    return scalar([u](JsonHandler* h) { return h->Uint(u); });
  }
  bool Int64(int64_t i)
  {
    return scalar([i](JsonHandler* h) { return h->Int64(i); });
  }
  bool Uint64(uint64_t u)
  {
    return scalar([u](JsonHandler* h) { return h->Uint64(u); });
  }
  bool Double(double d)
  {
    return scalar([d](JsonHandler* h) { return h->Double(d); });
  }
  // Only delivered with the numbers-as-strings flag, which the reader never sets.
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* text, rapidjson::SizeType length, bool copy)
  {
    return scalar([=](JsonHandler* h) { return h->String(text, length, copy); });
  }
  // Keys are not told apart from string values.
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }

  bool StartObject() { return start(&JsonHandler::StartObject, "Started object with no current handler"); }
  bool StartArray() { return start(&JsonHandler::StartArray, "Started array with no current handler"); }
  bool EndObject(rapidjson::SizeType count) { return end(&JsonHandler::EndObject, count); }
  bool EndArray(rapidjson::SizeType count) { return end(&JsonHandler::EndArray, count); }

private:
  // A value can only arrive without a current handler when one popped before its value ended;
  // the read fails rather than delivering to nobody.
  template <typename Deliver> bool scalar(Deliver deliver)
  {
    if (reader_.current_ == nullptr)
    {
      reader_.error_ = "Value with no current handler";
      return false;
    }
    return deliver(reader_.current_);
  }

  bool start(bool (JsonHandler::*event)(), const char* noHandlerMessage)
  {
    if (reader_.current_ == nullptr)
    {
      reader_.error_ = noHandlerMessage;
      return false;
    }
    const bool goOn = (reader_.current_->*event)();
    // Counted after the call, so that a sub-handler pushed during it owns the value just opened.
    ++reader_.depth_;
    return goOn;
  }

  bool end(bool (JsonHandler::*event)(uint32_t), uint32_t count)
  {
    if (reader_.current_ == nullptr)
    {
      reader_.error_ = "Ended object with no current handler";
      return false;
    }
    --reader_.depth_;
    if (!(reader_.current_->*event)(count))
    {
      return false;
    }
    if (reader_.depth_ < 1 && reader_.current_ != nullptr)
    {
      reader_.error_ = "Did not find end of " + reader_.current_->name();
      return false;
    }
    return true;
  }

  NestedJsonReader& reader_;
};

bool NestedJsonReader::read(const DataSource& source, JsonHandler* root)
{
  current_ = nullptr;
  depth_ = 0;
  stack_.clear();
  error_.clear();
  if (root == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse '%s': no handler", source.name.c_str());
    return false;
  }

  const bool fromFile = !source.path.empty();
  std::string fileText;
  if (fromFile && !readWholeFile(source.path, fileText))
  {
    logger_log(LOG_LEVEL_WARNING, "Can't open '%s'", bundleRelativePath(source.path).c_str());
    return false;
  }
  const char* text = fromFile ? fileText.c_str() : (source.text != nullptr ? source.text : "");

  const JsonHandler::PushHook pushHook = [this](JsonHandler* child) { push(child); };
  const JsonHandler::PopHook popHook = [this]() { pop(); };
  const JsonHandler::ErrorHook errorHook = [this](std::string message) { recordError(message); };
  pushHook_ = &pushHook;
  popHook_ = &popHook;
  errorHook_ = &errorHook;
  root_ = root;
  attachHooks(root);
  current_ = root;

  Events events(*this);
  const engine::JsonNestingResult limited = engine::parseJsonTextWithinLimit(text, events);
  rapidjson::ParseResult result = limited.parse;
  // The parser takes a NUL byte for the end of the text; a file holding one has content after the
  // document that it read.
  const std::size_t nul = fromFile ? fileText.find('\0') : std::string::npos;
  if (!result.IsError() && nul != std::string::npos)
  {
    result.Set(rapidjson::kParseErrorDocumentRootNotSingular, nul);
  }
  if (!result.IsError())
  {
    detachHooks();
    return true;
  }

  int line = 1;
  int column = 1;
  if (fromFile)
  {
    locateJsonError(fileText, result.Offset(), line, column);
  }

  if (limited.tooDeep)
  {
    error_ = engine::jsonNestingRefusal(source.name);
    logger_log(LOG_LEVEL_WARNING, "Can't parse: %s   line %d, col %d", error_.c_str(), line, column);
  }
  else if (result.Code() == rapidjson::kParseErrorTermination && !error_.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse '%s': %s   line %d, col %d", source.name.c_str(),
               error_.c_str(), line, column);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse '%s': JSON error '%s'   line %d, col %d", source.name.c_str(),
               jsonParseErrorText(result.Code()), line, column);
  }

  // Taken off the reader first, so that a handler touching the hooks while it is abandoned
  // cannot change the list being walked.
  std::vector<Waiting> waiting;
  waiting.swap(stack_);
  current_ = nullptr;
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
  {
    it->handler->abandon();
  }
  detachHooks();
  return false;
}

bool NestedJsonReader::readFile(const std::string& path, JsonHandler* root)
{
  return read(DataSource(path, bundleRelativePath(path)), root);
}

void NestedJsonReader::push(JsonHandler* child)
{
  attachHooks(child);
  // A push after the current handler popped has nobody to return to: the child then stands
  // alone, like a root.
  if (current_ != nullptr)
  {
    stack_.push_back({current_, depth_});
  }
  current_ = child;
  depth_ = 0;
}

void NestedJsonReader::pop()
{
  if (stack_.empty())
  {
    current_ = nullptr;
    return;
  }
  const Waiting parent = stack_.back();
  // The popping handler is still current while its parent hears about it.
  parent.handler->subHandlerFinished(current_);
  current_ = parent.handler;
  depth_ = parent.depth;
  stack_.pop_back();
}

void NestedJsonReader::recordError(const std::string& message)
{
  error_ = current_ == nullptr ? message : current_->name() + ": " + message;
}

void NestedJsonReader::attachHooks(JsonHandler* handler)
{
  handler->pushHook_ = pushHook_;
  handler->popHook_ = popHook_;
  handler->errorHook_ = errorHook_;
}

void NestedJsonReader::detachHooks()
{
  // Sub-handlers may already be gone (their parents own them), so only the root, which the
  // caller keeps alive, is told that the hooks have ended.
  root_->pushHook_ = nullptr;
  root_->popHook_ = nullptr;
  root_->errorHook_ = nullptr;
  root_ = nullptr;
  stack_.clear();
  current_ = nullptr;
  pushHook_ = nullptr;
  popHook_ = nullptr;
  errorHook_ = nullptr;
}

} // namespace z2d::utils
