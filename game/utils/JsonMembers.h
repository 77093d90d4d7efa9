#pragma once
// Small lookups over parsed JSON shared by the data readers: a member found only in an object (the
// parser asserts on lookups in anything else), and kind checks that take a missing member as false.

#include <rapidjson/document.h>

#include <string>

namespace z2d::utils
{

// The member's value; null when the value is not an object or has no such member.
inline const rapidjson::Value* findJsonMember(const rapidjson::Value& object, const char* name)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  const auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

inline bool isJsonString(const rapidjson::Value* value)
{
  return value != nullptr && value->IsString();
}

inline bool isJsonArray(const rapidjson::Value* value)
{
  return value != nullptr && value->IsArray();
}

// A string member as text (embedded zeros kept); the fallback when it is missing or not a string.
inline std::string jsonStringMember(const rapidjson::Value& object, const char* name,
                                    const std::string& fallback = std::string())
{
  const rapidjson::Value* member = findJsonMember(object, name);
  return isJsonString(member) ? std::string(member->GetString(), member->GetStringLength()) : fallback;
}

} // namespace z2d::utils
