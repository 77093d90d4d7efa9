// The engine's colour records: 8-bit RGB, 8-bit RGBA and float RGBA, with their conversions.
// Float to byte multiplies by 255 and keeps the low 8 bits of the truncated integer (no
// clamping: 1.2 becomes 50); byte to float divides by 255.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine
{

struct ByteRGBA;
struct Color4F;

namespace detail
{

// The float channel times 255 as a signed 32-bit integer, truncated toward zero; saturates
// at the 32-bit limits and gives 0 for NaN instead of leaving the conversion undefined.
inline std::int32_t colourChannelScaled(float channel)
{
  const float scaled = channel * 255.0f;
  if (std::isnan(scaled))
  {
    return 0;
  }
  if (scaled >= 2147483648.0f)
  {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (scaled < -2147483648.0f)
  {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(scaled);
}

inline std::uint8_t colourChannelToByte(float channel)
{
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(colourChannelScaled(channel)) & 0xFFu);
}

inline float colourChannelToFloat(std::uint8_t channel)
{
  return static_cast<float>(channel) / 255.0f;
}

} // namespace detail

struct ByteRGB
{
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  constexpr ByteRGB() = default;
  constexpr ByteRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
  // Alpha is dropped.
  explicit ByteRGB(const ByteRGBA& colour);
  explicit ByteRGB(const Color4F& colour);

  bool operator==(const ByteRGB& other) const = default;

  static const ByteRGB WHITE;
  static const ByteRGB YELLOW;
  static const ByteRGB GREEN;
  static const ByteRGB BLUE;
  static const ByteRGB RED;
  static const ByteRGB MAGENTA;
  static const ByteRGB BLACK;
  static const ByteRGB ORANGE;
  static const ByteRGB GRAY;
};

struct ByteRGBA
{
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr ByteRGBA() = default;
  constexpr ByteRGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
      : r(red), g(green), b(blue), a(alpha)
  {
  }
  constexpr ByteRGBA(const ByteRGB& colour, std::uint8_t alpha)
      : r(colour.r), g(colour.g), b(colour.b), a(alpha)
  {
  }
  explicit ByteRGBA(const Color4F& colour);

  bool operator==(const ByteRGBA& other) const = default;

  static const ByteRGBA WHITE;
  static const ByteRGBA YELLOW;
  static const ByteRGBA GREEN;
  static const ByteRGBA BLUE;
  static const ByteRGBA RED;
  static const ByteRGBA MAGENTA;
  static const ByteRGBA BLACK;
  static const ByteRGBA ORANGE;
  static const ByteRGBA GRAY;
};

struct Color4F
{
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color4F() = default;
  constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  // The colour bytes are divided by 255; the alpha is taken as it is.
  Color4F(const ByteRGB& colour, float alpha)
      : r(detail::colourChannelToFloat(colour.r)), g(detail::colourChannelToFloat(colour.g)),
        b(detail::colourChannelToFloat(colour.b)), a(alpha)
  {
  }
  explicit Color4F(const ByteRGBA& colour)
      : r(detail::colourChannelToFloat(colour.r)), g(detail::colourChannelToFloat(colour.g)),
        b(detail::colourChannelToFloat(colour.b)), a(detail::colourChannelToFloat(colour.a))
  {
  }

  static const Color4F WHITE;
  static const Color4F YELLOW;
  static const Color4F GREEN;
  static const Color4F BLUE;
  static const Color4F RED;
  static const Color4F MAGENTA;
  static const Color4F BLACK;
  static const Color4F ORANGE;
  static const Color4F GRAY;
};

inline ByteRGB::ByteRGB(const ByteRGBA& colour) : r(colour.r), g(colour.g), b(colour.b)
{
}

inline ByteRGB::ByteRGB(const Color4F& colour)
    : r(detail::colourChannelToByte(colour.r)), g(detail::colourChannelToByte(colour.g)),
      b(detail::colourChannelToByte(colour.b))
{
}

inline ByteRGBA::ByteRGBA(const Color4F& colour)
    : r(detail::colourChannelToByte(colour.r)), g(detail::colourChannelToByte(colour.g)),
      b(detail::colourChannelToByte(colour.b)), a(detail::colourChannelToByte(colour.a))
{
}

// A byte colour against a float colour compares in the byte domain, on the scaled integer
// before it is cut to 8 bits: a float channel of 1.2 (306) never matches a byte.
inline bool operator!=(const ByteRGBA& bytes, const Color4F& floats)
{
  return bytes.r != detail::colourChannelScaled(floats.r) ||
         bytes.g != detail::colourChannelScaled(floats.g) ||
         bytes.b != detail::colourChannelScaled(floats.b) || bytes.a != detail::colourChannelScaled(floats.a);
}
inline bool operator==(const ByteRGBA& bytes, const Color4F& floats)
{
  return !(bytes != floats);
}

// A float colour against a byte colour compares in the float domain, exactly.
inline bool operator!=(const Color4F& floats, const ByteRGBA& bytes)
{
  return floats.r != detail::colourChannelToFloat(bytes.r) ||
         floats.g != detail::colourChannelToFloat(bytes.g) ||
         floats.b != detail::colourChannelToFloat(bytes.b) ||
         floats.a != detail::colourChannelToFloat(bytes.a);
}
inline bool operator==(const Color4F& floats, const ByteRGBA& bytes)
{
  return !(floats != bytes);
}

inline constexpr ByteRGB ByteRGB::WHITE{255, 255, 255};
inline constexpr ByteRGB ByteRGB::YELLOW{255, 255, 0};
inline constexpr ByteRGB ByteRGB::GREEN{0, 255, 0};
inline constexpr ByteRGB ByteRGB::BLUE{0, 0, 255};
inline constexpr ByteRGB ByteRGB::RED{255, 0, 0};
inline constexpr ByteRGB ByteRGB::MAGENTA{255, 0, 255};
inline constexpr ByteRGB ByteRGB::BLACK{0, 0, 0};
inline constexpr ByteRGB ByteRGB::ORANGE{255, 127, 0};
inline constexpr ByteRGB ByteRGB::GRAY{166, 166, 166};

inline constexpr ByteRGBA ByteRGBA::WHITE{255, 255, 255, 255};
inline constexpr ByteRGBA ByteRGBA::YELLOW{255, 255, 0, 255};
inline constexpr ByteRGBA ByteRGBA::GREEN{0, 255, 0, 255};
inline constexpr ByteRGBA ByteRGBA::BLUE{0, 0, 255, 255};
inline constexpr ByteRGBA ByteRGBA::RED{255, 0, 0, 255};
inline constexpr ByteRGBA ByteRGBA::MAGENTA{255, 0, 255, 255};
inline constexpr ByteRGBA ByteRGBA::BLACK{0, 0, 0, 255};
inline constexpr ByteRGBA ByteRGBA::ORANGE{255, 127, 0, 255};
inline constexpr ByteRGBA ByteRGBA::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

// The process-wide empty string, handed out by operations that return a string reference
// when they have nothing to return.
extern const std::string EMPTY_STRING;

} // namespace engine
