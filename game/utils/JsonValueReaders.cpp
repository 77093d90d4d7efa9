#include "game/utils/JsonValueReaders.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <rapidjson/document.h>

namespace z2d::utils
{

namespace
{

// Null when the value is not an object or has no such member. Checking the kind first keeps every
// lookup clear of the parser's type assertions.
const rapidjson::Value* findMember(const rapidjson::Value& object, const std::string& name)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  const auto member = object.FindMember(name);
  return member == object.MemberEnd() ? nullptr : &member->value;
}

// Elements 0 .. count-1 of an array member as floats; false when the member is not an array of
// at least count numbers.
bool readFloats(const rapidjson::Value& object, const std::string& name, float* out,
                rapidjson::SizeType count)
{
  const rapidjson::Value* value = findMember(object, name);
  if (value == nullptr || !value->IsArray() || value->Size() < count)
  {
    return false;
  }
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    if (!(*value)[i].IsNumber())
    {
      return false;
    }
    out[i] = static_cast<float>((*value)[i].GetDouble());
  }
  return true;
}

// The low 8 bits of elements 0 .. count-1 of an array member; false when the member is not an
// array of at least count integers.
bool readLowBytes(const rapidjson::Value& object, const std::string& name, uint8_t* out,
                  rapidjson::SizeType count)
{
  const rapidjson::Value* value = findMember(object, name);
  if (value == nullptr || !value->IsArray() || value->Size() < count)
  {
    return false;
  }
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    const rapidjson::Value& element = (*value)[i];
    if (element.IsInt64())
    {
      out[i] = static_cast<uint8_t>(static_cast<uint64_t>(element.GetInt64()) & 0xFFu);
    }
    else if (element.IsUint64())
    {
      out[i] = static_cast<uint8_t>(element.GetUint64() & 0xFFu);
    }
    else
    {
      return false;
    }
  }
  return true;
}

} // namespace

std::string getJsonString(const rapidjson::Value& object, const std::string& name)
{
  const rapidjson::Value* value = findMember(object, name);
  if (value == nullptr || !value->IsString())
  {
    return std::string();
  }
  return std::string(value->GetString(), value->GetStringLength());
}

int getJsonInt(const rapidjson::Value& object, const std::string& name, int defaultValue)
{
  const rapidjson::Value* value = findMember(object, name);
  if (value == nullptr || !value->IsNumber())
  {
    return defaultValue;
  }
  if (value->IsInt())
  {
    return value->GetInt();
  }
  // 2.0 is still a whole number; 2.5 and values outside 32 bits are not an int.
  const double number = value->GetDouble();
  if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max())
  {
    return defaultValue;
  }
  return static_cast<int>(number);
}

float getJsonFloat(const rapidjson::Value& object, const std::string& name, float defaultValue)
{
  const rapidjson::Value* value = findMember(object, name);
  return value != nullptr && value->IsNumber() ? static_cast<float>(value->GetDouble()) : defaultValue;
}

bool getJsonBool(const rapidjson::Value& object, const std::string& name, bool defaultValue)
{
  const rapidjson::Value* value = findMember(object, name);
  return value != nullptr && value->IsBool() ? value->GetBool() : defaultValue;
}

bool isJsonTrue(const rapidjson::Value& object, const std::string& name)
{
  const rapidjson::Value* value = findMember(object, name);
  return value != nullptr && value->IsTrue();
}

engine::Vector2F getJsonVector2F(const rapidjson::Value& object, const std::string& name)
{
  float xy[2];
  return readFloats(object, name, xy, 2) ? engine::Vector2F(xy[0], xy[1]) : engine::Vector2F();
}

engine::Vector3F getJsonVector3F(const rapidjson::Value& object, const std::string& name)
{
  float xyz[3];
  return readFloats(object, name, xyz, 3) ? engine::Vector3F(xyz[0], xyz[1], xyz[2]) : engine::Vector3F();
}

engine::ByteRGB getJsonByteRGB(const rapidjson::Value& object, const std::string& name,
                               const engine::ByteRGB& defaultValue)
{
  uint8_t rgb[3];
  return readLowBytes(object, name, rgb, 3) ? engine::ByteRGB(rgb[0], rgb[1], rgb[2]) : defaultValue;
}

engine::ByteRGBA getJsonByteRGBA(const rapidjson::Value& object, const std::string& name,
                                 const engine::ByteRGBA& defaultValue)
{
  uint8_t rgba[4];
  return readLowBytes(object, name, rgba, 4) ? engine::ByteRGBA(rgba[0], rgba[1], rgba[2], rgba[3])
                                             : defaultValue;
}

} // namespace z2d::utils
