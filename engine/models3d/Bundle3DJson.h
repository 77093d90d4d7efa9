// The text form's parsed document and the type-checked look-ups its readers share. Every look-up
// checks the JSON type first: a model file of the wrong shape is refused, never read as another type.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/NestingLimit.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace engine::bundle3ddetail
{

struct JsonState
{
  // Owns the characters the in-place parsed document points into.
  std::string text;
  rapidjson::Document document;
};

struct JsonValueRef
{
  const rapidjson::Value& value;
};

using JsonValue = rapidjson::Value;

// The member, or null when the value is no object or lacks it.
inline const JsonValue* jsonMember(const JsonValue& object, const char* key)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  auto found = object.FindMember(key);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

// The array that absent optional arrays stand for.
inline const JsonValue& jsonEmptyArray()
{
  static const JsonValue empty(rapidjson::kArrayType);
  return empty;
}

// Absent: the default, true. A string: its text, true. Anything else: false.
inline bool jsonOptionalString(const JsonValue& object, const char* key, std::string& out)
{
  out.clear();
  const JsonValue* member = jsonMember(object, key);
  if (member == nullptr)
  {
    return true;
  }
  if (!member->IsString())
  {
    return false;
  }
  out.assign(member->GetString(), member->GetStringLength());
  return true;
}

inline bool jsonOptionalFloat(const JsonValue& object, const char* key, float& out)
{
  out = 0.0f;
  const JsonValue* member = jsonMember(object, key);
  if (member == nullptr)
  {
    return true;
  }
  if (!member->IsNumber())
  {
    return false;
  }
  out = static_cast<float>(member->GetDouble());
  return true;
}

// Absent: null with ok kept; an array: the array; anything else: null with ok false.
inline const JsonValue* jsonOptionalArray(const JsonValue& object, const char* key, bool& ok)
{
  const JsonValue* member = jsonMember(object, key);
  if (member != nullptr && !member->IsArray())
  {
    ok = false;
    return nullptr;
  }
  return member;
}

// Exactly count numbers.
inline bool jsonFloats(const JsonValue& array, float* out, rapidjson::SizeType count)
{
  if (!array.IsArray() || array.Size() != count)
  {
    return false;
  }
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    if (!array[i].IsNumber())
    {
      return false;
    }
    out[i] = static_cast<float>(array[i].GetDouble());
  }
  return true;
}

// A matrix starts as identity and takes up to 16 numbers as its elements in order; absent gives the
// identity; more than 16 entries or a non-number is refused.
inline bool jsonOptionalMatrix(const JsonValue& object, const char* key, Matrix4F& out)
{
  out = Matrix4F();
  const JsonValue* member = jsonMember(object, key);
  if (member == nullptr)
  {
    return true;
  }
  if (!member->IsArray() || member->Size() > 16)
  {
    return false;
  }
  for (rapidjson::SizeType i = 0; i < member->Size(); ++i)
  {
    if (!(*member)[i].IsNumber())
    {
      return false;
    }
    out.m[i] = static_cast<float>((*member)[i].GetDouble());
  }
  return true;
}

// An integral JSON number (signed or unsigned 64-bit).
inline bool jsonInteger(const JsonValue& value, std::int64_t& out)
{
  if (value.IsInt64())
  {
    out = value.GetInt64();
    return true;
  }
  if (value.IsUint64())
  {
    out = static_cast<std::int64_t>(value.GetUint64());
    return true;
  }
  return false;
}

// Deepest nesting of node or bone objects the readers follow; deeper files are refused rather than
// risking the stack.
inline constexpr int MAX_TREE_DEPTH = static_cast<int>(MAX_NESTING_DEPTH);

} // namespace engine::bundle3ddetail
