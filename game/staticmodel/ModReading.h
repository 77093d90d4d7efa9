// The checks that the mod builder applies to data/mod.json keys whose absence or wrong shape would
// otherwise break the game later: each failure is logged as invalid data and stops the build.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace staticmodel::modreading
{

// The file every message names.
inline constexpr const char* MOD_FILE = "data/mod.json";

// Logs "Invalid data 'data/mod.json': <reason>" (warning) and returns false.
bool reject(const std::string& reason);

// The member, or null when absent.
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key);

// A key that must be present and a number (stored as a float).
bool requireNumber(const rapidjson::Value& object, const char* key, float& out);
// A required number that must also be finite and above zero.
bool requirePositiveNumber(const rapidjson::Value& object, const char* key, float& out);
// A key that must be present and a string.
bool requireString(const rapidjson::Value& object, const char* key, std::string& out);
// A key that must be present and a non-negative 32-bit integer.
bool requireNonNegativeInt(const rapidjson::Value& object, const char* key, std::int32_t& out);
// An optional key that, when present, must be a string; out keeps its default otherwise.
bool readOptionalString(const rapidjson::Value& object, const char* key, std::string& out);
// An optional key that, when present, must be a 32-bit integer; out keeps its value otherwise.
bool readOptionalInt(const rapidjson::Value& object, const char* key, std::int32_t& out);

// A name that the game turns into a file or folder name must be plain (no folders, no "..").
bool requirePlainName(const char* key, const std::string& name);

// value x scale rounded to the nearest integer (halves to even); false when it does not fit.
bool scaleToInt(std::int32_t value, float scale, std::int32_t& out);

} // namespace staticmodel::modreading
