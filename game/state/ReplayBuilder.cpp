#include "game/state/ReplayBuilder.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace state
{

struct ReplayBuilder::Recorder
{
  Recorder() : writer(buffer) { writer.StartObject(); }

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer;
  // Objects and arrays open inside the section.
  int32_t depth = 0;
};

ReplayBuilder::ReplayBuilder() = default;
ReplayBuilder::~ReplayBuilder() = default;

void ReplayBuilder::reset()
{
  section_.clear();
  recorder_.reset();
}

void ReplayBuilder::abandon()
{
  recorder_.reset();
}

ReplayBuilder::Recorder& ReplayBuilder::recorder()
{
  if (recorder_ == nullptr)
  {
    recorder_ = std::make_unique<Recorder>();
  }
  return *recorder_;
}

bool ReplayBuilder::Null()
{
  return recorder().writer.Null();
}

bool ReplayBuilder::Bool(bool value)
{
  return recorder().writer.Bool(value);
}

bool ReplayBuilder::Int(int32_t value)
{
  return recorder().writer.Int(value);
}

bool ReplayBuilder::Uint(uint32_t value)
{
  return recorder().writer.Uint(value);
}

bool ReplayBuilder::Int64(int64_t value)
{
  return recorder().writer.Int64(value);
}

bool ReplayBuilder::Uint64(uint64_t value)
{
  return recorder().writer.Uint64(value);
}

bool ReplayBuilder::Double(double value)
{
  return recorder().writer.Double(value);
}

bool ReplayBuilder::String(const char* text, uint32_t length, bool copy)
{
  // Keys and values alike: the writer knows which one the position calls for.
  return recorder().writer.String(text, length, copy);
}

bool ReplayBuilder::StartObject()
{
  ++recorder().depth;
  return recorder_->writer.StartObject();
}

bool ReplayBuilder::EndObject(uint32_t memberCount)
{
  Recorder& current = recorder();
  if (current.depth == 0)
  {
    return finish();
  }
  --current.depth;
  return current.writer.EndObject(memberCount);
}

bool ReplayBuilder::StartArray()
{
  ++recorder().depth;
  return recorder_->writer.StartArray();
}

bool ReplayBuilder::EndArray(uint32_t elementCount)
{
  Recorder& current = recorder();
  --current.depth;
  return current.writer.EndArray(elementCount);
}

bool ReplayBuilder::finish()
{
  recorder_->writer.EndObject();
  section_.assign(recorder_->buffer.GetString(), recorder_->buffer.GetSize());
  recorder_.reset();
  popHandler();
  return true;
}

} // namespace state
