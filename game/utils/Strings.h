// Byte-wise helpers on UTF-8 std::string shared across the game: decoding quoted literals,
// splitting and joining, prefix and suffix tests, camel-case conversions and text layout for the
// console and the log.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace z2d::utils
{

// Decodes a quoted literal, quotes included: the first and last characters are dropped, and the
// escapes \" \\ \a \b \f \n \r \t \v are translated. Any other escape logs a warning and is dropped.
std::string unescapeQuoted(const char* quoted);

// The text made safe to put into a log line: control bytes (NUL and DEL included) become \xNN and a
// backslash becomes \\, so that a name from outside can neither cut the line short nor send
// terminal commands. Everything else is kept.
std::string escapedForLog(std::string_view text);

// Appends the pieces of text between the delimiters to out. Empty pieces are kept; the text after
// the last delimiter is always appended, so "" gives one empty piece.
void splitString(std::vector<std::string>& out, const std::string& text, char delimiter);

// Elements from .. to - 1 with separator between them; empty when from is not below to.
std::string joinStrings(const std::vector<std::string>& parts, const std::string& separator, std::size_t from,
                        std::size_t to);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// CamelCase -> camel-case.
std::string camelToKebab(const std::string& text);
// CamelCase -> camel case.
std::string camelToLowerWords(const std::string& text);
// CamelCase -> Camel Case.
std::string camelToWords(const std::string& text);

// Lays the words out in columns, down first, like a directory listing that fits width. The width
// must exceed the longest word.
std::string formatColumns(const std::vector<std::string>& words, int width);

// Columns of formatTable that are right-aligned, by column index.
using RightAlignedColumns = std::bitset<32>;

// A text table with aligned columns. A row of one cell is printed as it is; cells may span several
// lines. Every row of two or more cells must have the same number of cells.
std::string formatTable(const std::vector<std::vector<std::string>>& rows, RightAlignedColumns rightAligned);

} // namespace z2d::utils
