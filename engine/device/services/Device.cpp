/*
 * Draws a UTF-8 string into a newly allocated bitmap of four bytes per pixel, and separately works
 * out the screen's DPI. A render request passes through the limit checks, font lookup, decoding
 * and measuring before the canvas size is settled, and only then is memory allocated and drawn
 * into. Each refusal on that path returns an empty Data. The DPI half shares one process-wide
 * state holding the screen query and its cached answer.
 */
#include "engine/device/services/Device.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/text/utf/UtfConversion.h"
#include "platform/coretext/BitmapContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine
{

namespace
{

namespace ct = platform::coretext;

// Measuring without a bound uses this width or height.
constexpr float kUnbounded = 10000.0f;

// "fonts/Marker Felt.ttf" names the font "Marker Felt".
std::string fontNameOf(const std::string& name)
{
  const std::size_t slash = name.find_last_of('/');
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // The dot is searched for after the folders are cut off, so "a.b/Font" stays "Font". A name that
  // starts with its only dot is kept whole rather than erased to nothing.
  const std::size_t dot = last.find_last_of('.');
  if (dot != std::string::npos && dot != 0)
    last.erase(dot);
  return last;
}

// The text as code points; false when it is not well-formed UTF-8.
bool decodeUtf8(const char* text, std::size_t length, std::u32string& out)
{
  // A code point takes at least one byte, so one slot per byte is always enough; the resize below
  // drops the unused tail.
  out.assign(length, U'\0');
  const auto* input = reinterpret_cast<const unsigned char*>(text);
  char32_t* output = out.data();
  if (textconv::convertUtf8ToUtf32(&input, input + length, &output, out.data() + out.size(),
                                   textconv::ConversionMode::Strict) != textconv::ConversionResult::Done)
    return false;
  out.resize(static_cast<std::size_t>(output - out.data()));
  return true;
}

float alignedOffsetY(Device::TextAlign align, float canvasHeight, float textHeight)
{
  switch ((align >> 4) & 0x0F)
  {
  case 2:
    return canvasHeight - textHeight;
  case 3:
    return (canvasHeight - textHeight) / 2.0f;
  default:
    return 0.0f;
  }
}

// Needs a non-null text, and leaves its byte length in the reference for the decoding step.
bool withinLimits(const char* text, std::size_t& length, const SystemFontStyle& style)
{
  // Scanning stops one byte past the limit, which is enough to tell an over-long text from one of
  // exactly the permitted length.
  length = ::strnlen(text, Device::kMaxTextBytes + 1);
  if (length > Device::kMaxTextBytes)
  {
    engineutil::logDataRefusal("Device: text of more than %zu bytes refused", Device::kMaxTextBytes);
    return false;
  }
  if (style.fontSize <= 0 || style.fontSize > Device::kMaxFontSize)
  {
    engineutil::logDataRefusal("Device: font size %d outside 1..%d refused", style.fontSize,
                               Device::kMaxFontSize);
    return false;
  }
  // Zero passes because it means an unbounded side. NaN and infinity must be stopped here, since
  // the sides are later converted to unsigned integers.
  const auto sideOk = [](float side)
  { return std::isfinite(side) && side >= 0.0f && side <= static_cast<float>(Device::kMaxCanvasSide); };
  if (!sideOk(style.dimensions.width) || !sideOk(style.dimensions.height))
  {
    engineutil::logDataRefusal("Device: dimensions %g x %g outside 0..%d refused", style.dimensions.width,
                               style.dimensions.height, Device::kMaxCanvasSide);
    return false;
  }
  if (style.strokeEnabled && !(std::isfinite(style.strokeSize) && style.strokeSize >= 0.0f &&
                               style.strokeSize <= Device::kMaxStrokeSize))
  {
    engineutil::logDataRefusal("Device: stroke size %g outside 0..%g refused", style.strokeSize,
                               Device::kMaxStrokeSize);
    return false;
  }
  return true;
}

ct::Colour colourOf(const ByteRGB& colour, std::uint8_t alpha)
{
  return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, alpha / 255.0f};
}

struct ScreenState
{
  std::int32_t cachedDpi = -1;
  std::function<Device::ScreenFacts()> query;
};

ScreenState& screenState()
{
  // Built on the first call, so it is ready even if that call comes during static initialisation.
  static ScreenState state;
  return state;
}

} // namespace

ct::TextAlignment Device::toTextAlignment(TextAlign align)
{
  switch (align & 0x0F)
  {
  case 2:
    return ct::TextAlignment::Right;
  case 3:
    return ct::TextAlignment::Centre;
  default:
    return ct::TextAlignment::Left;
  }
}

float Device::alignedOffsetX(TextAlign align, float canvasWidth, float textWidth)
{
  // The low four bits pick the horizontal placement and the next four the vertical one, so 0x32 is
  // right-aligned and vertically centred. Text wider than the canvas gets a negative offset: 140
  // on 100 gives -40 for right and -20 for centre.
  switch (align & 0x0F)
  {
  case 2:
    return canvasWidth - textWidth;
  case 3:
    return (canvasWidth - textWidth) / 2.0f;
  default:
    return 0.0f;
  }
}

// Tries whole point sizes downwards from the font's own until the text fits, leaving the chosen
// font in the caller's text and its size in fontSize. If the text measures 120, 110 and 100 wide
// at sizes 12, 11 and 10, a box 100 wide settles on 10, provided the height fits too.
Extent2F Device::shrinkTextToFit(ct::AttributedText& text, bool wrap, float& fontSize, float boxWidth,
                                 float boxHeight)
{
  const std::shared_ptr<ct::Font> font = text.font;
  std::int32_t size = font ? static_cast<std::int32_t>(font->pointSize()) : 0;
  ct::Size measured;
  for (;; --size)
  {
    if (size < 0)
    {
      // No size gave a measurable text; the zero extent returned makes renderTextToBitmap give up.
      measured = {};
      size = -1;
      break;
    }
    ct::AttributedText trial = text;
    trial.font = font ? font->fontWithSize(static_cast<float>(size)) : nullptr;
    text = std::move(trial);
    measured = ct::boundingSize(text, wrap ? boxWidth : kUnbounded);
    if (measured.width == 0.0f || measured.height == 0.0f)
      continue;
    // An unbounded side takes the first non-empty measurement as its limit, so it does not force
    // any shrinking by itself.
    if (boxWidth <= 0.0f)
      boxWidth = measured.width;
    if (boxHeight <= 0.0f)
      boxHeight = measured.height;
    if (size == 0 || (measured.width <= boxWidth && measured.height <= boxHeight))
      break;
  }
  fontSize = static_cast<float>(size);
  return {std::ceil(measured.width), std::ceil(measured.height)};
}

Data Device::renderTextToBitmap(const char* text, const SystemFontStyle& style, TextAlign align,
                                std::int32_t& width, std::int32_t& height, bool& premultiplied)
{
  std::size_t length = 0;
  if (!text || !withinLimits(text, length, style))
    return {};

  float fontSize = static_cast<float>(style.fontSize);
  std::shared_ptr<ct::Font> font = ct::Font::fontWithName(fontNameOf(style.fontName), fontSize);
  if (!font)
    font = ct::Font::systemFontOfSize(fontSize);
  if (!font)
    return {};

  ct::AttributedText attributed;
  if (!decodeUtf8(text, length, attributed.characters))
    return {};
  attributed.font = font;
  attributed.foreground = colourOf(style.fillColour, style.fillAlpha);
  attributed.alignment = toTextAlignment(align);

  const auto boxWidth = static_cast<std::uint32_t>(style.dimensions.width);
  const auto boxHeight = static_cast<std::uint32_t>(style.dimensions.height);
  const std::int32_t overflow = style.fitMode;
  float textWidth = 0.0f;
  float textHeight = 0.0f;
  if (overflow == static_cast<std::int32_t>(LabelFitMode::ShrinkFont))
  {
    const Extent2F size = shrinkTextToFit(attributed, style.wrapEnabled, fontSize,
                                          static_cast<float>(boxWidth), static_cast<float>(boxHeight));
    textWidth = size.width;
    textHeight = size.height;
  }
  else
  {
    // Trimmed text without wrapping is measured as one long line, so it may come out wider than
    // the canvas.
    const bool trim = overflow == static_cast<std::int32_t>(LabelFitMode::Trim);
    const float within =
        (boxWidth == 0 || (trim && !style.wrapEnabled)) ? kUnbounded : static_cast<float>(boxWidth);
    const ct::Size size = ct::boundingSize(attributed, within);
    textWidth = std::ceil(size.width);
    textHeight = std::ceil(size.height);
  }
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(textWidth > 0.0f) || !(textHeight > 0.0f))
    return {};

  const float canvasWidth = boxWidth != 0 ? static_cast<float>(boxWidth) : textWidth;
  const float canvasHeight = boxHeight != 0 ? static_cast<float>(boxHeight) : textHeight;
  // Checking the style's sides was not enough, because a zero side takes the measured text size.
  // The product is formed in double, ahead of the integer conversions and the allocation.
  if (canvasWidth > static_cast<float>(kMaxCanvasSide) || canvasHeight > static_cast<float>(kMaxCanvasSide) ||
      static_cast<double>(canvasWidth) * canvasHeight > static_cast<double>(kMaxCanvasPixels))
  {
    engineutil::logDataRefusal(
        "Device: a text bitmap of %g x %g pixels refused (at most %d a side, %lld in all)", canvasWidth,
        canvasHeight, kMaxCanvasSide, static_cast<long long>(kMaxCanvasPixels));
    return {};
  }
  const auto w = static_cast<std::int32_t>(canvasWidth);
  const auto h = static_cast<std::int32_t>(canvasHeight);
  const ct::Rect rect{alignedOffsetX(align, canvasWidth, textWidth),
                      alignedOffsetY(align, canvasHeight, textHeight), textWidth, textHeight};

  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  // Zeroed memory leaves undrawn pixels fully transparent. The buffer belongs to this method until
  // adoptBytes receives it, so a failed context has to free it.
  auto* buffer = static_cast<unsigned char*>(std::calloc(bytes, 1));
  if (!buffer)
    return {};
  auto context = ct::BitmapContext::make(buffer, w, h);
  if (!context)
  {
    std::free(buffer);
    return {};
  }
  if (style.strokeEnabled)
  {
    // Works on a copy so the fill pass carries no stroke settings. A stroke of 3 at font size 12
    // becomes 25 percent. It is drawn first, so the fill covers it where they overlap.
    ct::AttributedText stroke = attributed;
    // A width in percent of the font size as it is after any shrinking, so the line keeps the
    // asked-for width in pixels.
    stroke.strokeWidth = style.strokeSize / fontSize * 100.0f;
    stroke.strokeColour = colourOf(style.strokeColour, style.strokeAlpha);
    if (overflow == static_cast<std::int32_t>(LabelFitMode::ShrinkFont))
    {
      // A separate variable takes the stroke's size, leaving fontSize as the fill text's result.
      float strokeFontSize = fontSize;
      shrinkTextToFit(stroke, style.wrapEnabled, strokeFontSize, canvasWidth, canvasHeight);
    }
    context->drawText(stroke, rect, ct::TextDrawingMode::Stroke);
  }
  context->drawText(attributed, rect, ct::TextDrawingMode::Fill);

  Data result;
  result.adoptBytes(buffer, static_cast<std::int64_t>(bytes));
  // The outputs are written only on success; after an empty result the caller's values are
  // unchanged.
  width = w;
  height = h;
  premultiplied = true;
  return result;
}

std::int32_t Device::dpiFor(const ScreenFacts& screen)
{
  const float perScale = screen.idiom == Idiom::Tablet  ? 132.0f
                         : screen.idiom == Idiom::Phone ? 163.0f
                                                        : 160.0f;
  // The fraction is dropped: a phone at scale 2 gives 326, at scale 1.5 it gives 244.
  return static_cast<std::int32_t>(screen.scale * perScale);
}

std::int32_t Device::readDpi()
{
  ScreenState& state = screenState();
  if (state.cachedDpi != -1)
    return state.cachedDpi;
  // A desktop screen has no idiom of its own and no scale beyond its pixels.
  const ScreenFacts screen = state.query ? state.query() : ScreenFacts{};
  state.cachedDpi = dpiFor(screen);
  return state.cachedDpi;
}

void Device::assignScreenQuery(std::function<ScreenFacts()> query)
{
  ScreenState& state = screenState();
  state.query = std::move(query);
  // Forgets the cached value so the next readDpi asks the new query.
  state.cachedDpi = -1;
}

} // namespace engine
