/*
 * Draws laid-out text into the caller's pixels with FreeType. drawText takes its lines from
 * layOutLines, walks each one with a pen, renders each glyph to an 8-bit coverage bitmap and
 * passes it to composite, which clips it to the buffer and blends it in the chosen colour. The pen
 * moves by the same kerning and advances that the layout measured, so the drawn width agrees with
 * the width used for alignment. The FreeType face belongs to the font and its glyph slot is shared
 * with the font's own measuring.
 */
#include "platform/coretext/BitmapContext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

namespace platform::coretext
{

namespace
{

// Rounds to nearest after clamping: 0.5 becomes 127.5 and then 128.
std::uint32_t toByte(float channel)
{
  return static_cast<std::uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Releases the FreeType objects of one glyph draw on every path out.
struct GlyphHolder
{
  // Stroking and rendering replace the glyph through this pointer and free the old one, so the
  // holder releases whichever form is current.
  FT_Glyph glyph = nullptr;
  ~GlyphHolder()
  {
    if (glyph)
      FT_Done_Glyph(glyph);
  }
};

struct StrokerHolder
{
  FT_Stroker stroker = nullptr;
  ~StrokerHolder()
  {
    if (stroker)
      FT_Stroker_Done(stroker);
  }
};

} // namespace

std::unique_ptr<BitmapContext> BitmapContext::make(unsigned char* pixels, std::int32_t width,
                                                   std::int32_t height)
{
  if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return nullptr;
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<BitmapContext>(new BitmapContext(pixels, width, height));
}

BitmapContext::BitmapContext(unsigned char* pixelsValue, std::int32_t widthValue, std::int32_t heightValue)
    : pixels(pixelsValue), width(widthValue), height(heightValue)
{
}

void BitmapContext::composite(const unsigned char* coverage, std::int32_t pitch, std::int32_t columns,
                              std::int32_t rows, std::int32_t left, std::int32_t top, const Colour& colour)
{
  const std::uint32_t r = toByte(colour.red);
  const std::uint32_t g = toByte(colour.green);
  const std::uint32_t b = toByte(colour.blue);
  const std::uint32_t a = toByte(colour.alpha);
  // Limits the loops to the part inside the buffer: a top of -3 starts at row 3, and a top of 8 in
  // a height of 10 stops after two rows. A glyph wholly outside gives an empty range.
  const std::int32_t firstRow = std::max(0, -top);
  const std::int32_t lastRow = std::min(rows, height - top);
  const std::int32_t firstColumn = std::max(0, -left);
  const std::int32_t lastColumn = std::min(columns, width - left);
  for (std::int32_t row = firstRow; row < lastRow; ++row)
  {
    const unsigned char* source = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
    unsigned char* target = pixels + (static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(left + firstColumn)) *
                                         4;
    for (std::int32_t column = firstColumn; column < lastColumn; ++column, target += 4)
    {
      // Coverage scaled by the colour's alpha; adding 127 rounds the division, so 128 and 128 give
      // 64.
      const std::uint32_t alpha = (a * source[column] + 127) / 255;
      if (alpha == 0)
        continue;
      const std::uint32_t keep = 255 - alpha;
      // Source over destination on premultiplied values. With red 255, alpha 128 and an old value
      // of 100, this is 128 + 50 = 178. The two terms are at most alpha and 255 - alpha, so the
      // sum fits a byte.
      target[0] = static_cast<unsigned char>((r * alpha + 127) / 255 + (target[0] * keep + 127) / 255);
      target[1] = static_cast<unsigned char>((g * alpha + 127) / 255 + (target[1] * keep + 127) / 255);
      target[2] = static_cast<unsigned char>((b * alpha + 127) / 255 + (target[2] * keep + 127) / 255);
      target[3] = static_cast<unsigned char>(alpha + (target[3] * keep + 127) / 255);
    }
  }
}

void BitmapContext::drawText(const AttributedText& text, const Rect& rect, TextDrawingMode mode)
{
  if (!text.font)
    return;
  const Font& font = *text.font;
  const FT_Face face = static_cast<FT_Face>(font.readFace());
  const bool stroking = mode == TextDrawingMode::Stroke;
  const float lineWidth = text.strokeWidth / 100.0f * font.pointSize();
  // Written as a negation so that a NaN width is refused along with zero and negative ones.
  if (stroking && !(lineWidth > 0.0f))
    return;

  StrokerHolder stroker;
  if (stroking)
  {
    if (FT_Stroker_New(face->glyph->library, &stroker.stroker) != 0)
      return;
    // The line is centred on the outline: half of it lies outside.
    FT_Stroker_Set(stroker.stroker, static_cast<FT_Fixed>(std::lround(lineWidth * 32.0f)),
                   FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  }
  const Colour& colour = stroking ? text.strokeColour : text.foreground;
  const std::vector<TextLine> lines = layOutLines(text, rect.width);
  const float lineHeight = font.lineHeight();
  const float ascender = font.ascender();

  for (std::size_t n = 0; n < lines.size(); ++n)
  {
    const TextLine& line = lines[n];
    // For a y of 10, a line height of 20 and an ascender of 15, the second line's baseline is at
    // 45 and its top at 30.
    const float baseline = std::round(rect.y) + static_cast<float>(n) * lineHeight + ascender;
    if (baseline - ascender >= static_cast<float>(height))
      break;
    float pen = std::round(rect.x);
    // A line of 41 in a width of 100 starts 59 in when right-aligned and 30 in when centred. A
    // line wider than the rectangle gives a negative shift and begins to the left of it.
    if (text.alignment == TextAlignment::Right)
      pen += std::round(rect.width - line.width);
    else if (text.alignment == TextAlignment::Centre)
      pen += std::round((rect.width - line.width) / 2.0f);
    for (std::size_t i = line.begin; i < line.end; ++i)
    {
      const char32_t c = text.characters[i];
      if (i > line.begin)
        pen += font.kerning(text.characters[i - 1], c);
      // Asked before the glyph is loaded, because an advance not yet cached loads a glyph into the
      // same slot.
      const float advance = font.advance(c);
      if (pen >= static_cast<float>(width))
        break;
      GlyphHolder glyph;
      if (c != U' ' && FT_Load_Glyph(face, font.glyphIndex(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
          FT_Get_Glyph(face->glyph, &glyph.glyph) == 0)
      {
        bool drawable = true;
        // The stroker works on outlines, so a glyph in another format is skipped, though the pen
        // still moves past it.
        if (stroking)
          drawable = glyph.glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                     FT_Glyph_Stroke(&glyph.glyph, stroker.stroker, 1) == 0;
        if (drawable && FT_Glyph_To_Bitmap(&glyph.glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
        {
          const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph.glyph);
          const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
          // composite reads one byte per pixel, rows from the top down, hence the grey mode and
          // the positive pitch. The bitmap's top counts upwards from the baseline and is
          // subtracted: baseline 45 and top 12 start at row 33.
          if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer && bitmap.pitch > 0)
            composite(bitmap.buffer, bitmap.pitch, static_cast<std::int32_t>(bitmap.width),
                      static_cast<std::int32_t>(bitmap.rows),
                      static_cast<std::int32_t>(pen) + bitmapGlyph->left,
                      static_cast<std::int32_t>(baseline) - bitmapGlyph->top, colour);
        }
      }
      pen += advance;
    }
  }
}

} // namespace platform::coretext
