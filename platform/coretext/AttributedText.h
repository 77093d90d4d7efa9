// A text with the attributes it is drawn with (font, fill colour, paragraph alignment, stroke), and
// its measurement: lines break at line separators and wrap at word boundaries within a width.
#pragma once

#include "platform/coretext/Font.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::coretext
{

// Channels from 0 to 1, not premultiplied.
struct Colour
{
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
};

enum class TextAlignment
{
  Left,
  Right,
  Centre,
};

struct Size
{
  float width = 0.0f;
  float height = 0.0f;
};

struct AttributedText
{
  std::u32string characters;
  std::shared_ptr<Font> font;
  Colour foreground{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlignment alignment = TextAlignment::Left;
  // The stroke's line width in percent of the font's size (0: no stroke), and its colour.
  float strokeWidth = 0.0f;
  Colour strokeColour{0.0f, 0.0f, 0.0f, 1.0f};
};

// One laid-out line: characters [begin, end) of the text and its width without trailing blanks.
struct TextLine
{
  std::size_t begin = 0;
  std::size_t end = 0;
  float width = 0.0f;
};

// Lines of the text within the width: breaks at line feeds, carriage returns and the Unicode line and
// paragraph separators; a word that would cross the width starts a new line, and a word wider than
// the width is broken between characters. A line holds at least one character. No lines for an
// empty text or a text without a font.
std::vector<TextLine> layOutLines(const AttributedText& text, float width);

// The size of the text's lines within the width: the widest line by the line count times the line
// height; (0, 0) for an empty text. The height is not limited.
Size boundingSize(const AttributedText& text, float width);

} // namespace platform::coretext
