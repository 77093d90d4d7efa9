// A drawing surface over a caller's RGBA buffer (8 bits per channel, premultiplied alpha, red first,
// top row first) that draws attributed text into a rectangle, filled or stroked.
#pragma once

#include "platform/coretext/AttributedText.h"

#include <cstdint>
#include <memory>

namespace platform::coretext
{

struct Rect
{
  float x = 0.0f;
  float y = 0.0f; // from the top
  float width = 0.0f;
  float height = 0.0f;
};

enum class TextDrawingMode
{
  Fill,
  Stroke,
};

class BitmapContext
{
public:
  // Sides above this make no context.
  static constexpr std::int32_t kMaxSide = 16384;

  // A context over width x height x 4 bytes that the caller owns and keeps alive; null for a missing
  // buffer or a side outside 1..kMaxSide.
  static std::unique_ptr<BitmapContext> make(unsigned char* pixels, std::int32_t width, std::int32_t height);

  // Lays the text out within the rectangle's width (aligned by its paragraph alignment), lines from
  // the rectangle's top, and composites each glyph over the pixels: filled with the foreground
  // colour, or stroked with the stroke colour and width. Glyphs sit on whole pixels; whatever falls
  // outside the buffer is clipped.
  void drawText(const AttributedText& text, const Rect& rect, TextDrawingMode mode);

private:
  BitmapContext(unsigned char* pixels, std::int32_t width, std::int32_t height);
  void composite(const unsigned char* coverage, std::int32_t pitch, std::int32_t columns, std::int32_t rows,
                 std::int32_t left, std::int32_t top, const Colour& colour);

  unsigned char* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

} // namespace platform::coretext
