// Conversion between UTF-8 and UTF-32 and the UTF-8 legality rules (no overlong forms, no surrogates,
// nothing above U+10FFFF) under the engine's text utilities.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::textconv
{

enum class ConversionResult : int
{
  Done = 0,
  // The input ends inside a sequence.
  InputTruncated = 1,
  // The next character does not fit the output.
  OutputFull = 2,
  InputMalformed = 3,
};

enum class ConversionMode : int
{
  Strict = 0,
  // Any value other than Strict acts as lenient.
  Lenient = 1,
};

// Converts code points to UTF-8, advancing both cursors past what was converted. Strict mode refuses
// surrogate code points; a value above U+10FFFF is written as U+FFFD and reported as malformed.
ConversionResult convertUtf32ToUtf8(const char32_t** input, const char32_t* inputEnd, unsigned char** output,
                                    unsigned char* outputEnd, ConversionMode mode);
// Converts UTF-8 to code points, advancing both cursors; stops on the first sequence that is cut short,
// ill-formed or does not fit, with the input cursor on its first byte.
ConversionResult convertUtf8ToUtf32(const unsigned char** input, const unsigned char* inputEnd,
                                    char32_t** output, char32_t* outputEnd, ConversionMode mode);
bool isLegalUtf8Sequence(const unsigned char* sequence, std::size_t length);
// The number of bytes (1 to 6) that a sequence starting with this byte occupies.
int utf8SequenceLength(unsigned char firstByte);
// The number of characters of a NUL-terminated UTF-8 text, or 0 when it is null, cut short or ill-formed.
int countUtf8Characters(const char* text);

} // namespace engine::textconv
