/*
 * Turns printf-style arguments into strings, classifies code points against fixed ranges, and
 * moves text between UTF-8, UTF-32 and a vector of single characters. The two converters write to
 * a local buffer sized for the worst case and move it into the caller's string only after success.
 * The sequence edits rest on split, which counts the text first and walks its bytes only when that
 * count is not zero.
 */
#include "engine/foundation/TextConv.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace engine::textconv
{

namespace
{
constexpr std::size_t firstFormatSize = 512;
constexpr int maxFormatRetries = 8;
} // namespace

std::string formatToString(const char* format, ...)
{
  std::string result(firstFormatSize, '\0');
  va_list arguments;
  va_start(arguments, format);
  va_list retry;
  // The first vsnprintf uses up arguments, so the second pass and the retries work from this copy,
  // made beforehand. Both return paths must end it with va_end.
  va_copy(retry, arguments);
  // The + 1 hands over the string's own terminator slot as well, so 512 characters fit the first
  // buffer.
  int length = std::vsnprintf(result.data(), result.size() + 1, format, arguments);
  va_end(arguments);
  if (length >= 0)
  {
    const auto needed = static_cast<std::size_t>(length);
    // A length of exactly 512 takes neither branch, because the buffer already holds just that
    // text. A length of 600 enlarges the string and formats a second time.
    if (needed < result.size())
    {
      result.resize(needed);
    }
    else if (needed > result.size())
    {
      result.resize(needed);
      std::vsnprintf(result.data(), result.size() + 1, format, retry);
    }
    va_end(retry);
    return result;
  }
  // vsnprintf fails for an encoding error or an oversized result, which more room does not cure:
  // retry with growing room a bounded number of times, then give the empty text.
  for (int attempt = 0; length < 0 && attempt < maxFormatRetries; ++attempt)
  {
    result.resize(result.size() * 3 / 2);
    va_list again;
    // Each attempt consumes its own copy, which keeps retry usable for the next one.
    va_copy(again, retry);
    length = std::vsnprintf(result.data(), result.size() + 1, format, again);
    va_end(again);
  }
  va_end(retry);
  result.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  return result;
}

bool isUnicodeSpace(char32_t code)
{
  return (code >= 0x0009 && code <= 0x000D) || code == 0x0020 || code == 0x0085 || code == 0x00A0 ||
         code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 ||
         code == 0x202F || code == 0x205F || code == 0x3000;
}

bool isCJKUnicode(char32_t code)
{
  return (code >= 0x4E00 && code <= 0x9FBF) || (code >= 0x2E80 && code <= 0x2FDF) ||
         (code >= 0x2FF0 && code <= 0x30FF) || (code >= 0x3100 && code <= 0x31BF) ||
         (code >= 0xAC00 && code <= 0xD7AF) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0x31C0 && code <= 0x4DFF) ||
         (code >= 0x1F004 && code <= 0x1F682);
}

bool isUnicodeNonBreaking(char32_t code)
{
  // All of these but U+2060 also satisfy isUnicodeSpace, so code looking for a space to break at
  // needs both tests.
  return code == 0x00A0 || code == 0x202F || code == 0x2007 || code == 0x2060;
}

bool decodeUtf8ToCodepoints(const std::string& utf8, std::u32string& output)
{
  if (utf8.empty())
  {
    output.clear();
    return true;
  }
  // One code point per input byte is the most the text can hold.
  std::u32string working(utf8.size(), U'\0');
  const auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
  char32_t* target = working.data();
  const ConversionResult result = convertUtf8ToUtf32(&source, source + utf8.size(), &target,
                                                     working.data() + working.size(), ConversionMode::Strict);
  if (result != ConversionResult::Done)
  {
    return false;
  }
  // The converter has advanced target past the last code point written, so the distance is the
  // real length: a three-byte character shrinks working from 3 to 1.
  working.resize(static_cast<std::size_t>(target - working.data()));
  output = std::move(working);
  return true;
}

bool encodeCodepointsToUtf8(const std::u32string& codepoints, std::string& output)
{
  if (codepoints.empty())
  {
    output.clear();
    return true;
  }
  // A code point takes at most four bytes in UTF-8, so the buffer cannot run short.
  std::string working(codepoints.size() * 4, '\0');
  const char32_t* source = codepoints.data();
  auto* begin = reinterpret_cast<unsigned char*>(working.data());
  unsigned char* target = begin;
  const ConversionResult result = convertUtf32ToUtf8(&source, source + codepoints.size(), &target,
                                                     begin + working.size(), ConversionMode::Strict);
  if (result != ConversionResult::Done)
  {
    return false;
  }
  working.resize(static_cast<std::size_t>(target - begin));
  output = std::move(working);
  return true;
}

int countUtf8Characters(const std::string& utf8)
{
  // Passing the pointer drops the string's length, so bytes after an embedded zero are not
  // counted.
  return countUtf8Characters(utf8.c_str());
}

std::vector<std::string> Utf8Sequence::split(const std::string& utf8)
{
  std::vector<std::string> pieces;
  // Zero stands for empty and for ill-formed text alike; both give no pieces.
  if (countUtf8Characters(utf8) == 0)
  {
    return pieces;
  }
  // The count walked the same bytes, so every sequence below is whole and legal.
  const char* position = utf8.c_str();
  while (*position != '\0')
  {
    const int length = utf8SequenceLength(static_cast<unsigned char>(*position));
    pieces.emplace_back(position, static_cast<std::size_t>(length));
    position += length;
  }
  return pieces;
}

void Utf8Sequence::replaceWith(const std::string& utf8)
{
  characters = split(utf8);
}

std::string Utf8Sequence::joined() const
{
  std::string text;
  for (const std::string& character : characters)
  {
    text += character;
  }
  return text;
}

bool Utf8Sequence::eraseAt(std::size_t index)
{
  if (index >= characters.size())
  {
    return false;
  }
  characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool Utf8Sequence::insertAt(std::size_t index, const std::string& utf8)
{
  // An index equal to the count is accepted here, unlike in eraseAt, and appends.
  if (index > characters.size())
  {
    return false;
  }
  // Ill-formed text splits into nothing, so the call then returns true with the sequence
  // unchanged.
  std::vector<std::string> inserted = split(utf8);
  characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(index), inserted.begin(),
                    inserted.end());
  return true;
}

} // namespace engine::textconv
