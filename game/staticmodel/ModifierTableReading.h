// Shared steps of reading the mod's modifier tables (rule modifiers and leadership modifiers):
// finding a type's member and taking its amount and texts.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace staticmodel::modifiers
{

// The member of an object, or null when the value is not an object or has no such member.
const rapidjson::Value* findMember(const rapidjson::Value* object, const char* name);
// The member when it is an object, else null.
const rapidjson::Value* findObject(const rapidjson::Value* object, const char* name);

// An entry's "amount" and "description" when the first is a number and the second a string.
bool readAmountAndDescription(const rapidjson::Value& entry, double& amount, std::string& description);

// The amount truncated towards zero; false when it does not fit a 32-bit integer, which the
// tables treat like an amount that is not a number.
bool truncateAmount(double amount, std::int32_t& truncated);

} // namespace staticmodel::modifiers
