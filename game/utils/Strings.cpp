/*
 * Decodes, escapes, splits, joins and lays out strings byte by byte, sharing no state between
 * calls. The three camel-case conversions differ only in the separator and case they pass to
 * splitCamel. Both layout functions measure first and write afterwards: formatColumns derives its
 * grid from the longest word, while formatTable collects column widths and line counts over the
 * rows, using shapeOf, before it cuts cells into lines with lineOf. Unknown escapes in a quoted
 * literal are the one condition reported to the log.
 */
#include "game/utils/Strings.h"

#include "game/core/log/Logger.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace z2d::utils
{

namespace
{

// Tests ASCII only and ignores the locale, so the bytes of multi-byte UTF-8 characters are never
// taken for capitals.
bool isCapital(char c)
{
  return c >= 'A' && c <= 'Z';
}

char lowered(char c)
{
  return isCapital(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Puts separator before every capital but a leading one, lower-casing capitals when asked.
std::string splitCamel(const std::string& text, char separator, bool lowerCase)
{
  std::string out;
  // One extra byte per capital covers the separators, so the string does not grow while it is
  // filled.
  out.reserve(text.size() + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isCapital)));
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    const char c = text[i];
    // Capitals are split one by one, so a run comes apart too: "HTTPServer" with '-' and
    // lower-casing gives "h-t-t-p-server".
    if (i > 0 && isCapital(c))
      out += separator;
    out += lowerCase ? lowered(c) : c;
  }
  return out;
}

// Translation of the character after a backslash; false for an unknown escape.
bool escapedByte(char c, char& byte)
{
  // A quote or backslash stands for itself; byte is written only when the result is true.
  switch (c)
  {
  case '"':
  case '\\':
    byte = c;
    return true;
  case 'a':
    byte = '\a';
    return true;
  case 'b':
    byte = '\b';
    return true;
  case 'f':
    byte = '\f';
    return true;
  case 'n':
    byte = '\n';
    return true;
  case 'r':
    byte = '\r';
    return true;
  case 't':
    byte = '\t';
    return true;
  case 'v':
    byte = '\v';
    return true;
  default:
    return false;
  }
}

struct CellShape
{
  std::size_t lines = 1;
  std::size_t width = 0;
};

// Measures a cell in lines and in bytes of its longest line: "ab\ncde" gives 2 lines and width 3.
// A trailing newline counts as starting one more, empty line.
CellShape shapeOf(const std::string& cell)
{
  CellShape shape;
  std::size_t lineStart = 0;
  // Runs one step past the last character so that the final line, which no newline ends, is
  // measured too.
  for (std::size_t i = 0; i <= cell.size(); ++i)
  {
    if (i == cell.size() || cell[i] == '\n')
    {
      shape.width = std::max(shape.width, i - lineStart);
      if (i < cell.size())
        ++shape.lines;
      lineStart = i + 1;
    }
  }
  return shape;
}

// Line number index of a cell, or the empty string when the cell has fewer lines.
std::string lineOf(const std::string& cell, std::size_t index)
{
  std::size_t start = 0;
  for (std::size_t line = 0; line < index; ++line)
  {
    start = cell.find('\n', start);
    if (start == std::string::npos)
      return {};
    ++start;
  }
  const std::size_t end = cell.find('\n', start);
  return cell.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A word as long as width or longer is written whole with no space after it; the size test also
// keeps the subtraction from wrapping.
void appendPadded(std::string& out, const std::string& word, std::size_t width)
{
  out += word;
  if (word.size() < width)
    out.append(width - word.size(), ' ');
}

} // namespace

std::string escapedForLog(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
  {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall into the
    // control range below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\')
    {
      // Doubling keeps a backslash already in the text distinguishable from one that begins an
      // escape written here.
      out += "\\\\";
    }
    else if (byte < 0x20 || byte == 0x7F)
    {
      out += fmt::format("\\x{:02x}", byte);
    }
    else
    {
      out += c;
    }
  }
  return out;
}

std::string unescapeQuoted(const char* quoted)
{
  const std::size_t length = quoted == nullptr ? 0 : strlen(quoted);
  // Null, empty and bare "" literals end here, which also keeps length - 2 below from wrapping.
  // The outer characters are dropped without checking that they are quotes.
  if (length <= 2)
    return {};
  std::string out;
  out.reserve(length - 2);
  // Set after a backslash, so that the next character is translated rather than copied; this is
  // how the second of two backslashes is kept as text.
  bool inEscape = false;
  for (std::size_t i = 1; i + 1 < length; ++i)
  {
    const char c = quoted[i];
    if (!inEscape)
    {
      if (c == '\\')
        inEscape = true;
      else
        out += c;
      continue;
    }
    inEscape = false;
    char byte = 0;
    if (escapedByte(c, byte))
      out += byte;
    else
      logger_log(LOG_LEVEL_WARNING, "Unrecognised escape character %c", c);
  }
  return out;
}

// "a,,b" split at ',' appends "a", "" and "b". Pieces already in out stay in front of the new
// ones.
void splitString(std::vector<std::string>& out, const std::string& text, char delimiter)
{
  std::size_t start = 0;
  for (std::size_t found = text.find(delimiter); found != std::string::npos;
       found = text.find(delimiter, start))
  {
    out.push_back(text.substr(start, found - start));
    start = found + 1;
  }
  // After a trailing delimiter start equals the text's size, which substr accepts and answers with
  // an empty piece.
  out.push_back(text.substr(start));
}

std::string joinStrings(const std::vector<std::string>& parts, const std::string& separator, std::size_t from,
                        std::size_t to)
{
  // Clamping lets a caller pass a large to for "up to the end": from 1 and to 99 over {a, b, c}
  // joins b and c.
  to = std::min(to, parts.size());
  std::string out;
  for (std::size_t i = from; i < to; ++i)
  {
    if (i > from)
      out += separator;
    out += parts[i];
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
  // The size test has to come first: with a longer suffix the subtraction would wrap and compare
  // would throw for a position out of range.
  return suffix.size() <= text.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string camelToKebab(const std::string& text)
{
  return splitCamel(text, '-', true);
}

std::string camelToLowerWords(const std::string& text)
{
  return splitCamel(text, ' ', true);
}

std::string camelToWords(const std::string& text)
{
  return splitCamel(text, ' ', false);
}

// Seven words, the longest of 5 bytes, in width 20 give 20 / 6 = 3 columns of 20 / 3 = 6 bytes,
// with 2 full rows and 1 word over. The first column then holds words 0 to 2, the second 3 and 4,
// the third 5 and 6.
std::string formatColumns(const std::vector<std::string>& words, int width)
{
  std::size_t longest = 0;
  for (const std::string& word : words)
    longest = std::max(longest, word.size());
  // A negative width counts as 0, as converting it directly would give a huge unsigned value.
  const std::size_t total = width > 0 ? static_cast<std::size_t>(width) : 0;
  // A width that does not exceed the longest word still gets one column rather than a division by 0.
  const std::size_t columns = std::max<std::size_t>(1, total / (longest + 1));
  const std::size_t columnWidth = total / columns;
  const std::size_t rows = words.size() / columns;
  const std::size_t rest = words.size() % columns;

  // Columns fill top to bottom; the first rest columns hold one word more.
  auto wordAt = [&](std::size_t row, std::size_t column) -> const std::string&
  { return words[row + column * rows + std::min(column, rest)]; };

  std::string out;
  for (std::size_t row = 0; row < rows; ++row)
  {
    for (std::size_t column = 0; column < columns; ++column)
    {
      const bool lastColumn = column + 1 == columns;
      // The listing ends without a newline, so the last full row gets none unless a partial row
      // follows it.
      const bool lastLine = row + 1 == rows && rest == 0;
      if (lastColumn && !lastLine)
      {
        out += wordAt(row, column);
        out += '\n';
      }
      else
      {
        appendPadded(out, wordAt(row, column), columnWidth);
      }
    }
  }
  // The words left over form a final partial row, one in each of the first rest columns. With
  // fewer words than columns, it is the only row.
  for (std::size_t column = 0; column < rest; ++column)
  {
    if (column + 1 == rest)
      out += wordAt(rows, column);
    else
      appendPadded(out, wordAt(rows, column), columnWidth);
  }
  return out;
}

std::string formatTable(const std::vector<std::vector<std::string>>& rows, RightAlignedColumns rightAligned)
{
  if (rows.empty())
    return {};
  // The first row with at least two cells sets the column count. Without one, the widths go
  // unused, since the remaining rows are printed as they are or skipped.
  auto tableRow = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.size() >= 2; });
  const std::size_t columnCount = tableRow != rows.end() ? tableRow->size() : rows.back().size();

  std::vector<std::size_t> columnWidths(columnCount, 0);
  std::vector<std::size_t> rowLines(rows.size(), 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
  {
    // Single-cell rows act as headings or free text, so a long one does not widen the first
    // column.
    if (rows[r].size() < 2)
      continue;
    for (std::size_t j = 0; j < std::min(columnCount, rows[r].size()); ++j)
    {
      const CellShape shape = shapeOf(rows[r][j]);
      columnWidths[j] = std::max(columnWidths[j], shape.width);
      // A row is as tall as its tallest cell; lineOf supplies empty strings for left-aligned cells
      // that run out earlier.
      rowLines[r] = std::max(rowLines[r], shape.lines);
    }
  }

  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r)
  {
    const std::vector<std::string>& row = rows[r];
    if (row.empty())
      continue;
    if (row.size() == 1)
    {
      out += row[0];
      out += '\n';
      continue;
    }
    const std::size_t cells = std::min(columnCount, row.size());
    for (std::size_t line = 0; line < rowLines[r]; ++line)
    {
      for (std::size_t j = 0; j < cells; ++j)
      {
        const bool lastColumn = j + 1 == columnCount;
        const std::size_t width = columnWidths[j];
        // The size comparison guards test(), which throws for an index beyond the bitset's 32
        // columns.
        if (j < rightAligned.size() && rightAligned.test(j))
        {
          // The cell's text goes out with the row's first line; on later lines blanks of the same
          // width keep the following columns in place.
          if (line == 0)
            out += fmt::format("{:>{}}", row[j], width);
          else
            out.append(width, ' ');
        }
        else if (lastColumn)
        {
          // Left unpadded, so that lines do not end in filler spaces.
          out += lineOf(row[j], line);
        }
        else
        {
          out += fmt::format("{:<{}}", lineOf(row[j], line), width);
        }
        if (!lastColumn)
          out += ' ';
      }
      out += '\n';
    }
  }
  return out;
}

} // namespace z2d::utils
