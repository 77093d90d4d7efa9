/*
 * Reads numbers and braced geometry out of text by cutting it into pieces and converting each one
 * with the C library. Points and sizes go through parseFloatPair, which relies on splitBracedPair
 * for the shape and parseFloatBounded for the values; a rectangle is first cut into two such
 * pairs. A shape error travels up as false and becomes a default-constructed result at the public
 * functions.
 */
#include "engine/foundation/TextParsing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine
{

namespace engineutil
{

double parseFloatBounded(const char* text)
{
  if (text == nullptr)
  {
    return 0.0;
  }
  constexpr std::size_t bufferSize = 256;
  constexpr std::size_t digitsAfterPoint = 7;
  char buffer[bufferSize];
  // strncpy adds no terminator when the text fills the space, hence the explicit zero in the last
  // byte.
  std::strncpy(buffer, text, bufferSize - 1);
  buffer[bufferSize - 1] = '\0';
  if (char* point = std::strchr(buffer, '.'))
  {
    const auto index = static_cast<std::size_t>(point - buffer);
    // In "1.23456789e5" the point is at index 1, so the cut at index 9 leaves "1.2345678" and the
    // exponent is lost. For shorter text the zero lands in padding, still inside the buffer.
    if (index + digitsAfterPoint + 1 < bufferSize)
    {
      buffer[index + digitsAfterPoint + 1] = '\0';
    }
  }
  return std::atof(buffer);
}

std::vector<std::int32_t> parseIntegerList(const std::string& text)
{
  std::vector<std::int32_t> numbers;
  const char* position = text.c_str();
  while (true)
  {
    char* end = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const long number = std::strtol(position, &end, 10);
    // Out of range: strtol's clamped value is kept, the report is not.
    errno = savedErrno;
    // strtol leaves end at the start when it finds no number, which ends the loop at the end of
    // the text or at a foreign character: "3 -7,5" gives 3 and -7.
    if (end == position)
    {
      break;
    }
    numbers.push_back(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(number))));
    position = end;
  }
  return numbers;
}

} // namespace engineutil

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
  if (text.empty())
  {
    return false;
  }
  const std::size_t left = text.find('{');
  const std::size_t right = text.find('}');
  if (left == std::string::npos || right == std::string::npos || right < left)
  {
    return false;
  }
  const std::string inner = text.substr(left + 1, right - left - 1);
  // As right is the first closing brace, only an opening one can turn up here, as in "{{1,2}".
  if (inner.empty() || inner.find_first_of("{}") != std::string::npos)
  {
    return false;
  }
  std::vector<std::string> split;
  std::size_t start = 0;
  while (true)
  {
    const std::size_t comma = inner.find(',', start);
    split.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
    {
      break;
    }
    start = comma + 1;
  }
  // A trailing comma yields an empty last piece, so "{1,}" fails here just as "{1,2,3}" does.
  if (split.size() != 2 || split[0].empty() || split[1].empty())
  {
    pieces.clear();
    return false;
  }
  pieces = std::move(split);
  return true;
}

namespace
{

bool parseFloatPair(const std::string& text, float& first, float& second)
{
  std::vector<std::string> pieces;
  if (!splitBracedPair(text, pieces))
  {
    return false;
  }
  // Only the shape has been checked: a piece that is not a number reads as 0.
  first = static_cast<float>(engineutil::parseFloatBounded(pieces[0].c_str()));
  second = static_cast<float>(engineutil::parseFloatBounded(pieces[1].c_str()));
  return true;
}

} // namespace

Vector2F parsePointText(const std::string& text)
{
  Vector2F point;
  if (!parseFloatPair(text, point.x, point.y))
  {
    return Vector2F();
  }
  return point;
}

Extent2F parseSizeText(const std::string& text)
{
  Extent2F size;
  if (!parseFloatPair(text, size.width, size.height))
  {
    return Extent2F();
  }
  return size;
}

Box2F parseRectText(const std::string& text)
{
  if (text.empty())
  {
    return Box2F();
  }
  const std::size_t left = text.find('{');
  std::size_t right = text.find('}');
  // The outer brace is the third closing one. In "{{1,2},{3,4}}" right moves from 5 to 11 to 12,
  // so content becomes "{1,2},{3,4}", which is then cut at the first comma after its first closing
  // brace.
  for (int i = 0; i < 2 && right != std::string::npos; ++i)
  {
    const std::size_t next = text.find('}', right + 1);
    if (next == std::string::npos)
    {
      break;
    }
    right = next;
  }
  if (left == std::string::npos || right == std::string::npos || right < left)
  {
    return Box2F();
  }
  const std::string content = text.substr(left + 1, right - left - 1);
  std::size_t split = content.find('}');
  if (split == std::string::npos)
  {
    return Box2F();
  }
  split = content.find(',', split);
  if (split == std::string::npos)
  {
    return Box2F();
  }
  Box2F box;
  // The origin may already be filled when the size fails, so the error path returns a fresh box.
  if (!parseFloatPair(content.substr(0, split), box.origin.x, box.origin.y) ||
      !parseFloatPair(content.substr(split + 1), box.size.width, box.size.height))
  {
    return Box2F();
  }
  return box;
}

} // namespace engine
