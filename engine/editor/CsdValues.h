// How attribute texts of the editor's XML source form read as values: switches are true only for the
// exact text "True", numbers are the leading decimal number of the text (none gives 0).
#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace editor::csd
{

bool readSwitch(const char* text);
// Leading blanks, an optional sign, digits; out-of-range values keep their low 32 bits.
std::int32_t readInteger(const char* text);
float readFloat(const char* text);
// The attribute's text, or empty when the element lacks it.
std::string attributeText(const tinyxml2::XMLElement* element, const char* name);

} // namespace editor::csd
