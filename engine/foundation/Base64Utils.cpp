/*
 * Turns bytes into base64 text and back, with an alphabet table for encoding and range tests for
 * decoding. The decoder gathers 6-bit values in an accumulator, writes three bytes for every four
 * characters and treats "=" as the end of the text. The two methods that return a new buffer size
 * and allocate it, run the plain routine over it and hand ownership to the caller.
 */
#include "engine/foundation/Base64Utils.h"

#include <cstdio>
#include <cstdlib>

namespace engine
{

namespace
{

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char padding = '=';

// The value of an alphabet character, or -1 for any other byte.
int alphabetValue(unsigned char c)
{
  // The ranges follow the order of the alphabet table, so 'a' gives 26 and '0' gives 52; the two
  // must change together.
  if (c >= 'A' && c <= 'Z')
  {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z')
  {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9')
  {
    return c - '0' + 52;
  }
  if (c == '+')
  {
    return 62;
  }
  if (c == '/')
  {
    return 63;
  }
  return -1;
}

} // namespace

int base64Decode(const unsigned char* text, unsigned int length, unsigned char* output,
                 unsigned int* outputLength)
{
  unsigned int written = 0;
  unsigned int accumulator = 0;
  int count = 0;
  for (unsigned int i = 0; i < length; ++i)
  {
    const unsigned char c = text[i];
    if (c == padding)
    {
      // The accumulator was shifted by 6 after each character, so two characters leave 12 bits
      // above 6 empty ones and the byte starts at bit 10: "TQ==" gives 19 and 16, then 78848 >> 10
      // = 77, which is 'M'.
      switch (count)
      {
      case 1:
        std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
        *outputLength = written;
        return 1;
      case 2:
        output[written++] = static_cast<unsigned char>(accumulator >> 10);
        break;
      case 3:
        output[written++] = static_cast<unsigned char>(accumulator >> 16);
        output[written++] = static_cast<unsigned char>(accumulator >> 8);
        break;
      default:
        break;
      }
      *outputLength = written;
      return 0;
    }
    const int value = alphabetValue(c);
    // A skipped byte leaves the count alone, so a group may run across a line break.
    if (value < 0)
    {
      continue;
    }
    accumulator |= static_cast<unsigned int>(value);
    if (++count == 4)
    {
      output[written++] = static_cast<unsigned char>(accumulator >> 16);
      output[written++] = static_cast<unsigned char>(accumulator >> 8);
      output[written++] = static_cast<unsigned char>(accumulator);
      accumulator = 0;
      count = 0;
    }
    else
    {
      accumulator <<= 6;
    }
  }
  // An unfinished group without padding is dropped.
  *outputLength = written;
  return 0;
}

int Base64Utils::decodeToNewBuffer(const unsigned char* text, unsigned int length, unsigned char** output)
{
  // base64Decode never writes more than this: 3 bytes per whole group of 4 and at most 2 for the padded
  // tail, which needs a further "=".
  const std::size_t capacity = static_cast<std::size_t>(length) / 4 * 3 + 1;
  auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
  *output = buffer;
  // An empty input also returns 0, but with a buffer to free.
  if (buffer == nullptr)
  {
    return 0;
  }
  unsigned int decodedLength = 0;
  if (base64Decode(text, length, buffer, &decodedLength) != 0)
  {
    std::fputs("Base64Utils: error decoding", stdout);
    std::free(buffer);
    *output = nullptr;
    return 0;
  }
  return static_cast<int>(decodedLength);
}

void Base64Utils::encodeBlock(const unsigned char* bytes, unsigned int length, char* output)
{
  unsigned int i = 0;
  char* out = output;
  // The length is unsigned, so a test against length - 2 would wrap for lengths 0 and 1.
  for (; i + 2 < length; i += 3)
  {
    const unsigned int group = (static_cast<unsigned int>(bytes[i]) << 16) |
                               (static_cast<unsigned int>(bytes[i + 1]) << 8) | bytes[i + 2];
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = alphabet[(group >> 6) & 0x3F];
    *out++ = alphabet[group & 0x3F];
  }
  const unsigned int left = length - i;
  if (left == 1)
  {
    // The missing bytes count as zero bits: 77 gives 19 and 16, then padding, "TQ==".
    const unsigned int group = static_cast<unsigned int>(bytes[i]) << 16;
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = static_cast<char>(padding);
    *out++ = static_cast<char>(padding);
  }
  else if (left == 2)
  {
    const unsigned int group =
        (static_cast<unsigned int>(bytes[i]) << 16) | (static_cast<unsigned int>(bytes[i + 1]) << 8);
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = alphabet[(group >> 6) & 0x3F];
    *out++ = static_cast<char>(padding);
  }
  *out = '\0';
}

int Base64Utils::encodeToNewBuffer(const unsigned char* bytes, unsigned int length, char** output)
{
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  const std::size_t encodedLength = (static_cast<std::size_t>(length) + 2) / 3 * 4;
  *output = static_cast<char*>(std::malloc(encodedLength + 1));
  if (*output != nullptr)
  {
    encodeBlock(bytes, length, *output);
  }
  // Also returned when the allocation failed, so callers must test the pointer, not the length.
  return static_cast<int>(encodedLength);
}

} // namespace engine
