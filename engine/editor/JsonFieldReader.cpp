/*
 * Looks members up by exact name and reads each as the type asked for, so that whatever a file
 * holds ends in a usable value and not in a failed assertion. Lookups go through findMember, with
 * usableMember adding the null check for the typed getters; array getters go through elementAt,
 * which answers a bad index with one shared null value. Nothing here changes the JSON or keeps
 * state between calls.
 */
#include "engine/editor/JsonFieldReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace editor
{

namespace
{
// Stands in for absent members and elements, so the getters that return references have something
// to refer to. A default-constructed rapidjson value is null, and being static it outlives the
// caller's use.
const rapidjson::Value& sharedNull()
{
  static const rapidjson::Value value;
  return value;
}

// The first member whose name has exactly these bytes.
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  const std::size_t length = std::strlen(name);
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
  {
    // The lengths are compared first, so a stored name with a zero byte inside can't match a
    // shorter one. With duplicate names the first wins.
    if (it->name.IsString() && it->name.GetStringLength() == length &&
        std::memcmp(it->name.GetString(), name, length) == 0)
    {
      return &it->value;
    }
  }
  return nullptr;
}

// Present and not null.
const rapidjson::Value* usableMember(const rapidjson::Value& object, const char* name)
{
  const rapidjson::Value* value = findMember(object, name);
  return value != nullptr && !value->IsNull() ? value : nullptr;
}

// Numbers beyond the float range saturate: narrowing them is undefined.
float asFloat(const rapidjson::Value& value, float fallback)
{
  if (!value.IsNumber())
  {
    return fallback;
  }
  const double largest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value.GetDouble(), -largest, largest));
}
} // namespace

JsonFieldReader* JsonFieldReader::singleton()
{
  static JsonFieldReader shared;
  return &shared;
}

const rapidjson::Value& JsonFieldReader::memberValue(const Value& object, const char* name) const
{
  const Value* value = findMember(object, name);
  return value != nullptr ? *value : sharedNull();
}

bool JsonFieldReader::hasField(const Value& object, const char* name) const
{
  return findMember(object, name) != nullptr;
}

// A member of another type than asked gives the default: values from files must not abort the reader.
int JsonFieldReader::intField(const Value& object, const char* name, int fallback) const
{
  // A whole number within the int range is returned as is. 3000000000 fails IsInt and saturates to
  // 2147483647 below; 2.9 reaches the last cast and gives 2, since the cast drops the fraction.
  const Value* value = usableMember(object, name);
  if (value == nullptr || !value->IsNumber())
  {
    return fallback;
  }
  if (value->IsInt())
  {
    return value->GetInt();
  }
  // Numbers beyond the int range (1e300 in a file) saturate: converting them is undefined.
  const double number = value->GetDouble();
  if (number >= static_cast<double>(std::numeric_limits<int>::max()))
  {
    return std::numeric_limits<int>::max();
  }
  if (number <= static_cast<double>(std::numeric_limits<int>::min()))
  {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(number);
}

float JsonFieldReader::floatField(const Value& object, const char* name, float fallback) const
{
  const Value* value = usableMember(object, name);
  return value != nullptr ? asFloat(*value, fallback) : fallback;
}

bool JsonFieldReader::boolField(const Value& object, const char* name, bool fallback) const
{
  // The fallback is for an absent or null member only: a present value other than true, such as
  // the number 1, gives false.
  const Value* value = usableMember(object, name);
  return value != nullptr ? value->IsTrue() : fallback;
}

const char* JsonFieldReader::textField(const Value& object, const char* name, const char* fallback) const
{
  // The text belongs to the JSON value, so the pointer is good only while that value lives
  // unchanged.
  const Value* value = usableMember(object, name);
  return value != nullptr && value->IsString() ? value->GetString() : fallback;
}

int JsonFieldReader::arrayCount(const Value& object, const char* name, int fallback) const
{
  const Value* value = usableMember(object, name);
  return value != nullptr && value->IsArray() ? static_cast<int>(value->Size()) : fallback;
}

const rapidjson::Value& JsonFieldReader::arrayItem(const Value& object, const char* name, int index) const
{
  // An absent member arrives in elementAt as the shared null, which is no array, so it gives the
  // shared null again.
  return elementAt(memberValue(object, name), index);
}

float JsonFieldReader::floatArrayItem(const Value& object, const char* name, int index, float fallback) const
{
  const Value& element = arrayItem(object, name, index);
  return element.IsNull() ? fallback : asFloat(element, fallback);
}

const char* JsonFieldReader::textArrayItem(const Value& object, const char* name, int index,
                                           const char* fallback) const
{
  const Value& element = arrayItem(object, name, index);
  return element.IsString() ? element.GetString() : fallback;
}

const rapidjson::Value& JsonFieldReader::elementAt(const Value& array, int index) const
{
  return isValidIndex(array, index) ? array[static_cast<rapidjson::SizeType>(index)] : sharedNull();
}

bool JsonFieldReader::isValidIndex(const Value& value, int index) const
{
  // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
  return value.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < value.Size();
}

} // namespace editor
