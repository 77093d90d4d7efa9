#pragma once
// Typed member readers over a parsed JSON object: each returns the member's value when it has the
// expected type and the default otherwise (missing member, wrong type, or not an object at all).

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <rapidjson/fwd.h>
#include <string>

namespace z2d::utils
{

// A string member; otherwise the empty string.
std::string getJsonString(const rapidjson::Value& object, const std::string& name);
// A number that is a 32-bit integer, or a number without fraction within that range; otherwise
// the default.
int getJsonInt(const rapidjson::Value& object, const std::string& name, int defaultValue);
// Any number, converted from its double value.
float getJsonFloat(const rapidjson::Value& object, const std::string& name, float defaultValue);
// true or false.
bool getJsonBool(const rapidjson::Value& object, const std::string& name, bool defaultValue);
// The member is the literal true.
bool isJsonTrue(const rapidjson::Value& object, const std::string& name);
// An array of at least 2 (3) numbers: its first elements as floats; otherwise all zero.
engine::Vector2F getJsonVector2F(const rapidjson::Value& object, const std::string& name);
engine::Vector3F getJsonVector3F(const rapidjson::Value& object, const std::string& name);
// An array of at least 3 (4) integers: the low 8 bits of its first elements; otherwise the default.
engine::ByteRGB getJsonByteRGB(const rapidjson::Value& object, const std::string& name,
                               const engine::ByteRGB& defaultValue);
engine::ByteRGBA getJsonByteRGBA(const rapidjson::Value& object, const std::string& name,
                                 const engine::ByteRGBA& defaultValue);

} // namespace z2d::utils
