// Text helpers of the engine: printf-style formatting into a string, Unicode classes used for line
// breaking, strict UTF-8 / UTF-32 conversion and the editable character sequence of text fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/text/utf/UtfConversion.h"

namespace engine::textconv
{

std::string formatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool isUnicodeSpace(char32_t code);
// Treated like CJK for line breaking: also the emoji range U+1F004..U+1F682.
bool isCJKUnicode(char32_t code);
bool isUnicodeNonBreaking(char32_t code);

// Strict conversions: on any ill-formed input the result is false and the output is left as it was.
bool decodeUtf8ToCodepoints(const std::string& utf8, std::u32string& output);
bool encodeCodepointsToUtf8(const std::u32string& codepoints, std::string& output);
// The number of code points of the text up to its first zero byte, 0 when that part is ill-formed.
int countUtf8Characters(const std::string& utf8);

// An editable text held as one string per character (the 1 to 4 bytes of one code point).
class Utf8Sequence
{
public:
  Utf8Sequence() = default;

  // Replaces the content with the characters of the text (up to its first zero byte); ill-formed text
  // leaves the sequence empty.
  void replaceWith(const std::string& utf8);
  std::size_t characterCount() const { return characters.size(); }
  std::string joined() const;
  // False, nothing changed, when the index is not below the count.
  bool eraseAt(std::size_t index);
  // Inserts the text's characters before the index (the count appends); false, nothing changed, when the
  // index is beyond the count.
  bool insertAt(std::size_t index, const std::string& utf8);

private:
  static std::vector<std::string> split(const std::string& utf8);

  std::vector<std::string> characters;
};

} // namespace engine::textconv
