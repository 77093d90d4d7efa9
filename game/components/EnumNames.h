#pragma once
// Conversion between the small enumerations of component JSON and their names: a fixed table of
// names indexed by value, with the text that writers print for a value outside the table.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace components
{

template <std::size_t N> struct EnumNames
{
  const char* const (&names)[N];
  const char* unknown;

  // The name of the value, or the unknown text for a value outside the table.
  const char* nameOf(uint32_t value) const { return value < N ? names[value] : unknown; }

  // The value whose name is the text; false (and no change) when no name matches.
  template <typename T> bool parse(std::string_view text, T& out) const
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      if (text == names[i])
      {
        out = static_cast<T>(i);
        return true;
      }
    }
    return false;
  }
};

template <std::size_t N> constexpr EnumNames<N> enumNames(const char* const (&names)[N], const char* unknown)
{
  return EnumNames<N>{names, unknown};
}

} // namespace components
