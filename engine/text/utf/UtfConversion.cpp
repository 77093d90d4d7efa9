#include "engine/text/utf/UtfConversion.h"

#include <cstring>

namespace engine::textconv
{

namespace
{

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t surrogateFirst = 0xD800;
constexpr char32_t surrogateLast = 0xDFFF;

// What the marker bits of a sequence of 1 to 6 bytes add up to under the accumulation of the decoder.
constexpr std::uint32_t sequenceOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                              0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr unsigned char firstByteMarks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

int trailingBytes(unsigned char firstByte)
{
  if (firstByte < 0xC0)
  {
    return 0;
  }
  if (firstByte < 0xE0)
  {
    return 1;
  }
  if (firstByte < 0xF0)
  {
    return 2;
  }
  if (firstByte < 0xF8)
  {
    return 3;
  }
  if (firstByte < 0xFC)
  {
    return 4;
  }
  return 5;
}

} // namespace

ConversionResult convertUtf32ToUtf8(const char32_t** input, const char32_t* inputEnd, unsigned char** output,
                                    unsigned char* outputEnd, ConversionMode mode)
{
  ConversionResult result = ConversionResult::Done;
  const char32_t* source = *input;
  unsigned char* target = *output;
  while (source < inputEnd)
  {
    char32_t c = *source;
    if (mode == ConversionMode::Strict && c >= surrogateFirst && c <= surrogateLast)
    {
      result = ConversionResult::InputMalformed;
      break;
    }
    int length = 0;
    if (c < 0x80)
    {
      length = 1;
    }
    else if (c < 0x800)
    {
      length = 2;
    }
    else if (c < 0x10000)
    {
      length = 3;
    }
    else if (c < 0x110000)
    {
      length = 4;
    }
    else
    {
      length = 3;
      c = replacementCharacter;
      result = ConversionResult::InputMalformed;
    }
    if (outputEnd - target < length)
    {
      result = ConversionResult::OutputFull;
      break;
    }
    for (int i = length - 1; i > 0; --i)
    {
      target[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    target[0] = static_cast<unsigned char>(c | firstByteMarks[length]);
    target += length;
    ++source;
  }
  *input = source;
  *output = target;
  return result;
}

ConversionResult convertUtf8ToUtf32(const unsigned char** input, const unsigned char* inputEnd,
                                    char32_t** output, char32_t* outputEnd, ConversionMode /*mode*/)
{
  // The legality test already refuses surrogates and values above U+10FFFF, so both modes agree.
  ConversionResult result = ConversionResult::Done;
  const unsigned char* source = *input;
  char32_t* target = *output;
  while (source < inputEnd)
  {
    const int trailing = trailingBytes(*source);
    if (trailing >= inputEnd - source)
    {
      result = ConversionResult::InputTruncated;
      break;
    }
    if (!isLegalUtf8Sequence(source, static_cast<std::size_t>(trailing) + 1))
    {
      result = ConversionResult::InputMalformed;
      break;
    }
    if (target >= outputEnd)
    {
      result = ConversionResult::OutputFull;
      break;
    }
    std::uint32_t c = 0;
    for (int i = 0; i <= trailing; ++i)
    {
      c = (c << 6) + source[i];
    }
    c -= sequenceOffsets[trailing];
    *target++ = static_cast<char32_t>(c);
    source += trailing + 1;
  }
  *input = source;
  *output = target;
  return result;
}

bool isLegalUtf8Sequence(const unsigned char* sequence, std::size_t length)
{
  if (length < 1 || length > 4)
  {
    return false;
  }
  const unsigned char first = sequence[0];
  if (length >= 2)
  {
    for (std::size_t i = 1; i < length; ++i)
    {
      if (sequence[i] < 0x80 || sequence[i] > 0xBF)
      {
        return false;
      }
    }
    const unsigned char second = sequence[1];
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
        (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F))
    {
      return false;
    }
  }
  return !(first >= 0x80 && first <= 0xC1) && first <= 0xF4;
}

int utf8SequenceLength(unsigned char firstByte)
{
  return trailingBytes(firstByte) + 1;
}

int countUtf8Characters(const char* text)
{
  if (text == nullptr)
  {
    return 0;
  }
  const auto* position = reinterpret_cast<const unsigned char*>(text);
  std::size_t remaining = std::strlen(text);
  int count = 0;
  while (remaining > 0)
  {
    const auto length = static_cast<std::size_t>(utf8SequenceLength(*position));
    if (length > remaining || !isLegalUtf8Sequence(position, length))
    {
      return 0;
    }
    ++count;
    position += length;
    remaining -= length;
  }
  return count;
}

} // namespace engine::textconv
