// Numbers and plane geometry read from property-list text: bounded floats, integer lists, and points
// {x,y}, sizes {w,h} and rectangles {{x,y},{w,h}} as sprite sheets write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

namespace engine
{

namespace engineutil
{
// The engine's one text-to-float rule: at most 255 characters and at most 7 digits after the first point
// are read, then the text is converted as atof does. Null gives 0.
double parseFloatBounded(const char* text);
// Base-10 integers separated by white space; the list ends at the first other character. Each value keeps
// only its low 32 bits.
std::vector<std::int32_t> parseIntegerList(const std::string& text);
} // namespace engineutil

// Splits "{a,b}" into its two non-empty pieces; false (and an empty output) otherwise.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);
// Each gives the zero value for malformed text.
Vector2F parsePointText(const std::string& text);
Extent2F parseSizeText(const std::string& text);
Box2F parseRectText(const std::string& text);

} // namespace engine
