// Base64 with the standard alphabet and "=" padding, for texture data embedded in data files, saved-state
// records and network message content.
#pragma once

#include <cstddef>

namespace engine
{

// Decodes into the caller's buffer (at most 3 bytes per 4 alphabet characters); characters outside the
// alphabet are skipped and decoding stops at the first "=". Returns the number of errors (0 or 1).
int base64Decode(const unsigned char* text, unsigned int length, unsigned char* output,
                 unsigned int* outputLength);

class Base64Utils
{
public:
  // Returns the decoded length and a malloc'ed buffer the caller frees; 0 and null on failure.
  static int decodeToNewBuffer(const unsigned char* text, unsigned int length, unsigned char** output);
  // Writes the encoding and a terminating zero into the caller's buffer of (length + 2) / 3 * 4 + 1 bytes.
  static void encodeBlock(const unsigned char* bytes, unsigned int length, char* output);
  // Returns the encoded length (without the terminating zero) and a malloc'ed, zero-terminated text the
  // caller frees; the pointer is null when the allocation failed.
  static int encodeToNewBuffer(const unsigned char* bytes, unsigned int length, char** output);
};

} // namespace engine
