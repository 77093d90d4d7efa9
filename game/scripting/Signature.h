// Signature codes: the 32-bit description of a parameter list shared by events and commands.
// Bits 25-28 hold the parameter count; parameter i's two-bit type has its low bit at bit 23 - 2i.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace scripting
{

// The type of one parameter, as stored in a signature code.
enum class ParamType : uint32_t
{
  Unsigned = 0,
  Int = 1,
  Float = 2,
  String = 3,
};

// Twelve type fields fit below bit 25 (the last at bits 1-0).
inline constexpr uint32_t maxSignatureParams = 12;

constexpr uint32_t signatureParamCount(uint32_t code)
{
  return (code >> 25) & 0xFu;
}

// The type field of parameter index; index must be below maxSignatureParams.
constexpr ParamType signatureParamType(uint32_t code, uint32_t index)
{
  return static_cast<ParamType>((code >> (23 - 2 * index)) & 3u);
}

template <class T> constexpr ParamType paramTypeOf()
{
  using U = std::remove_cvref_t<T>;
  static_assert(std::is_same_v<U, uint32_t> || std::is_same_v<U, int32_t> || std::is_same_v<U, float> ||
                    std::is_same_v<U, std::string>,
                "signature parameters are uint32_t, int32_t, float or std::string");
  if constexpr (std::is_same_v<U, uint32_t>)
    return ParamType::Unsigned;
  else if constexpr (std::is_same_v<U, int32_t>)
    return ParamType::Int;
  else if constexpr (std::is_same_v<U, float>)
    return ParamType::Float;
  else
    return ParamType::String;
}

// The code of a parameter list given as C++ types (strings as std::string or const std::string&).
template <class... Args> constexpr uint32_t signatureOf()
{
  static_assert(sizeof...(Args) <= maxSignatureParams, "too many parameters for a signature code");
  uint32_t code = static_cast<uint32_t>(sizeof...(Args)) << 25;
  uint32_t index = 0;
  ((code |= static_cast<uint32_t>(paramTypeOf<Args>()) << (23 - 2 * index++)), ...);
  return code;
}

} // namespace scripting
