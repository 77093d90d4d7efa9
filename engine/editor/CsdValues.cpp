/*
 * Turns attribute texts into switches, numbers and strings, giving false, 0 or an empty string for
 * a missing one, with both number readers taking blanks and sign off through one helper first.
 */
#include "engine/editor/CsdValues.h"

#include <tinyxml2.h>

#include <cctype>
#include <charconv>
#include <cstring>

namespace editor::csd
{

namespace
{
const char* skipBlanksAndPlus(const char* text, bool* negative)
{
  // isspace needs a value in the unsigned char range; a plain char above 127 could arrive
  // negative.
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
  {
    ++text;
  }
  *negative = false;
  if (*text == '+' || *text == '-')
  {
    *negative = *text == '-';
    ++text;
  }
  return text;
}
} // namespace

bool readSwitch(const char* text)
{
  return text != nullptr && std::strcmp(text, "True") == 0;
}

std::int32_t readInteger(const char* text)
{
  if (text == nullptr)
  {
    return 0;
  }
  bool negative = false;
  const char* digits = skipBlanksAndPlus(text, &negative);
  std::uint32_t value = 0;
  for (; *digits >= '0' && *digits <= '9'; ++digits)
  {
    // Unsigned arithmetic wraps instead of overflowing: "4294967295" reads as -1 and "2147483648"
    // as -2147483648.
    value = value * 10u + static_cast<std::uint32_t>(*digits - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

float readFloat(const char* text)
{
  if (text == nullptr)
  {
    return 0.0f;
  }
  bool negative = false;
  const char* start = skipBlanksAndPlus(text, &negative);
  if (!std::isdigit(static_cast<unsigned char>(*start)) && *start != '.')
  {
    return 0.0f; // no number: neither "inf" nor "nan" count as one
  }
  float value = 0.0f;
  // from_chars accepts no leading blank or plus, hence the helper, and ignores the locale. The
  // text " +1.5px" gives 1.5, while a number beyond float's range gives 0.
  const auto result = std::from_chars(start, start + std::strlen(start), value, std::chars_format::general);
  if (result.ec != std::errc())
  {
    return 0.0f;
  }
  return negative ? -value : value;
}

std::string attributeText(const tinyxml2::XMLElement* element, const char* name)
{
  const char* text = element->Attribute(name);
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace editor::csd
