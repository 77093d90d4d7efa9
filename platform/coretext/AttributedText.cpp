#include "platform/coretext/AttributedText.h"

#include <algorithm>

namespace platform::coretext
{

namespace
{

bool isLineBreak(char32_t c)
{
  return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool isBlank(char32_t c)
{
  return c == U' ' || c == U'\t' || c == 0x3000;
}

} // namespace

std::vector<TextLine> layOutLines(const AttributedText& text, float width)
{
  std::vector<TextLine> lines;
  const std::u32string& s = text.characters;
  if (s.empty() || !text.font)
    return lines;
  const Font& font = *text.font;

  TextLine line;
  float pen = 0.0f;          // where the next character starts
  float inkWidth = 0.0f;     // the line's width up to its last non-blank character
  std::size_t wordStart = 0; // first character of the current word (a break may go before it)
  float inkBeforeWord = 0.0f;
  bool lineHasBreak = false;

  auto finish = [&](std::size_t end, float lineWidth)
  {
    line.end = end;
    line.width = lineWidth;
    lines.push_back(line);
    line = TextLine{};
  };

  std::size_t i = 0;
  while (i < s.size())
  {
    const char32_t c = s[i];
    if (isLineBreak(c))
    {
      finish(i, inkWidth);
      i += (c == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') ? 2 : 1;
      line.begin = i;
      pen = inkWidth = 0.0f;
      lineHasBreak = false;
      continue;
    }
    const bool previousOnLine = i > line.begin;
    const float kern = previousOnLine ? font.kerning(s[i - 1], c) : 0.0f;
    const float advance = font.advance(c);
    if (isBlank(c))
    {
      pen += kern + advance;
      ++i;
      continue;
    }
    if (previousOnLine && isBlank(s[i - 1]))
    {
      wordStart = i;
      inkBeforeWord = inkWidth;
      lineHasBreak = true;
    }
    const float end = pen + kern + advance;
    if (end > width && previousOnLine)
    {
      if (lineHasBreak)
      {
        // The current word moves to the next line; the blanks before it stay behind.
        finish(wordStart, inkBeforeWord);
        line.begin = wordStart;
        lineHasBreak = false;
        // The word is laid out again from the new line's start.
        i = wordStart;
        pen = inkWidth = 0.0f;
        continue;
      }
      finish(i, inkWidth);
      line.begin = i;
      pen = inkWidth = 0.0f;
      continue;
    }
    pen = end;
    inkWidth = pen;
    ++i;
  }
  finish(s.size(), inkWidth);
  return lines;
}

Size boundingSize(const AttributedText& text, float width)
{
  const std::vector<TextLine> lines = layOutLines(text, width);
  if (lines.empty())
    return {};
  float widest = 0.0f;
  for (const TextLine& line : lines)
    widest = std::max(widest, line.width);
  return {widest, static_cast<float>(lines.size()) * text.font->lineHeight()};
}

} // namespace platform::coretext
