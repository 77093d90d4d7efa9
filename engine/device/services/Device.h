// Device services: a text drawn with a named or system font into an RGBA bitmap (what system-font
// labels become textures from), and the screen density in dots per inch.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/runtime/memory/Data.h"
#include "engine/text/SystemFontStyle.h"
#include "platform/coretext/AttributedText.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine
{

class Device
{
public:
  // Low four bits: horizontal alignment (1 left, 2 right, 3 centre); high four bits: vertical
  // alignment (1 top, 2 bottom, 3 centre). 0x33 is centred, 0x11 top-left.
  using TextAlign = std::uint32_t;

  // Limits on what user text may ask for; beyond them the renderer refuses with a log line instead
  // of allocating or working without bound.
  static constexpr std::size_t kMaxTextBytes = 64 * 1024;
  static constexpr std::int32_t kMaxFontSize = 1024;
  static constexpr float kMaxStrokeSize = 256.0f;
  static constexpr std::int32_t kMaxCanvasSide = 8192;
  static constexpr std::int64_t kMaxCanvasPixels = std::int64_t(4096) * 4096;

  // width x height x 4 bytes of premultiplied RGBA, top row first, with width, height and
  // premultiplied (true) set; an empty Data for a null, empty or ill-formed text, no font, a text
  // that measures to nothing, or a request beyond the limits above (the out-parameters are then
  // left alone).
  static Data renderTextToBitmap(const char* text, const SystemFontStyle& style, TextAlign align,
                                 std::int32_t& width, std::int32_t& height, bool& premultiplied);

  // The paragraph alignment of the horizontal bits (right 2, centre 3, anything else left).
  static platform::coretext::TextAlignment toTextAlignment(TextAlign align);
  // Where a text of the width starts on a canvas of the width, by the horizontal bits.
  static float alignedOffsetX(TextAlign align, float canvasWidth, float textWidth);
  // Lowers the text's font one point at a time, from its size down, until the text fits the box
  // (measured within the box width when wrapping, on unbounded lines otherwise); a box side of 0 or
  // less takes the first non-empty measurement. The text is replaced by the last trial; fontSize gets
  // its size (-1 when even size 0 measured to nothing). The result is the last measurement raised to
  // whole numbers.
  static Extent2F shrinkTextToFit(platform::coretext::AttributedText& text, bool wrap, float& fontSize,
                                  float boxWidth, float boxHeight);

  // Dots per inch of the main screen, asked once per process and then cached.
  static std::int32_t readDpi();

  enum class Idiom
  {
    Phone,
    Tablet,
    Other,
  };
  struct ScreenFacts
  {
    Idiom idiom = Idiom::Other;
    float scale = 1.0f;
  };
  // 132 per scale unit for tablets, 163 for phones, 160 otherwise.
  static std::int32_t dpiFor(const ScreenFacts& screen);
  // Replaces how the screen is asked (a desktop screen: idiom Other at scale 1) and forgets the
  // cached density; empty restores the desktop screen.
  static void assignScreenQuery(std::function<ScreenFacts()> query);
};

} // namespace engine
