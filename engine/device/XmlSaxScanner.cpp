/*
 * Walks one pointer through the buffer and reports what it passes, writing terminators and
 * expanded references over bytes it has already read. The parse loop hands each "<" to skipMarkup
 * first and then to openElement, which pushes elements with contents on a stack; the end tag pops
 * them. Between the parser and the user's callbacks, the middle handler gathers name and attribute
 * pointers until the start tag is complete. The order of reading and overwriting matters
 * throughout, since a terminator often lands on a delimiter.
 */
#include "engine/device/XmlSaxScanner.h"

#include <cstring>

namespace xmlsax
{

namespace
{

bool isWhitespace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isElementNameChar(char c)
{
  return c != '\0' && !isWhitespace(c) && c != '/' && c != '>' && c != '?';
}

bool isAttributeNameChar(char c)
{
  return c != '\0' && !isWhitespace(c) && c != '!' && c != '/' && c != '<' && c != '=' && c != '>' &&
         c != '?';
}

int digitValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Writes 1 to 4 bytes and returns the new end: 0x20AC becomes E2 82 AC. The result is shorter than
// the reference it replaces, so expanding in place cannot overrun unread text.
char* writeUtf8(char* out, unsigned long code)
{
  if (code < 0x80)
  {
    *out++ = static_cast<char>(code);
  }
  else if (code < 0x800)
  {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  else if (code <= 0xFFFF)
  {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  else
  {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

} // namespace

xml_sax2_handler::xml_sax2_handler()
{
  // Room for 32 name and value pairs before the array has to grow.
  attributes.reserve(64);
}

void xml_sax2_handler::elementBegins(char* name, std::size_t length)
{
  elementName = name;
  elementNameLength = length;
}

void xml_sax2_handler::attributeFound(char* name, std::size_t, char* value, std::size_t)
{
  attributes.push_back(name);
  attributes.push_back(value);
}

void xml_sax2_handler::attributesEnd()
{
  // The name is terminated for the call only: the byte after it is still part of the tag.
  const char saved = elementName[elementNameLength];
  elementName[elementNameLength] = '\0';
  const std::size_t count = attributes.size();
  attributes.push_back(nullptr);
  startElement(elementName, elementNameLength, attributes.data(), count);
  attributes.clear();
  // In "<a>" the byte after the name is the ">" that openElement checks next; left as NUL it would
  // end the parse with an error.
  elementName[elementNameLength] = saved;
}

void xml_sax2_handler::elementEnds(char* name, std::size_t length)
{
  endElement(name, length);
}

void xml_sax2_handler::textFound(char* text, std::size_t length)
{
  characters(text, length);
}

void xml_sax3_parser::skipWhitespace(char*& p) const
{
  while (isWhitespace(at(p)))
    ++p;
}

void xml_sax3_parser::skipPast(char*& p, const char* terminator) const
{
  const std::size_t n = std::strlen(terminator);
  for (;;)
  {
    if (at(p) == '\0')
      throw parse_error("unexpected end of data", p);
    std::size_t i = 0;
    while (i < n && at(p + i) == terminator[i])
      ++i;
    if (i == n)
    {
      p += n;
      return;
    }
    // After a partial match the search restarts one byte on, not after the matched part, so "--->"
    // still ends a comment.
    ++p;
  }
}

void xml_sax3_parser::skipDoctype(char*& p) const
{
  // Brackets are counted so that a ">" inside the internal subset does not end the declaration:
  // "<!DOCTYPE a [<!ELEMENT b ANY>]>" ends at its last ">".
  int depth = 0;
  for (;;)
  {
    const char c = at(p);
    if (c == '\0')
      throw parse_error("unexpected end of data", p);
    ++p;
    if (c == '[')
      ++depth;
    else if (c == ']' && depth > 0)
      --depth;
    else if (c == '>' && depth == 0)
      return;
  }
}

bool xml_sax3_parser::skipMarkup(char*& p) const
{
  auto startsWith = [&](const char* text)
  {
    for (std::size_t i = 0; text[i] != '\0'; ++i)
      if (at(p + i) != text[i])
        return false;
    return true;
  };
  if (at(p) == '?')
  {
    // A declaration ("xml" in any case and whitespace) and a processing instruction end alike.
    skipPast(p, "?>");
    return true;
  }
  if (at(p) != '!')
    return false;
  if (startsWith("!--"))
  {
    // Stepping over the opening dashes first keeps them from serving as the closing ones, as they
    // would in "<!-->".
    p += 3;
    skipPast(p, "-->");
  }
  else if (startsWith("![CDATA["))
  {
    p += 8;
    skipPast(p, "]]>");
  }
  else if (startsWith("!DOCTYPE") && isWhitespace(at(p + 8)))
  {
    p += 9;
    skipDoctype(p);
  }
  else
  {
    skipPast(p, ">");
  }
  return true;
}

// Two pointers share the buffer: p reads and out writes, never ahead of p. "a&lt;b" becomes "a<b",
// and the result ends 3 bytes in while p stands 6 bytes in. The caller writes the terminator, as
// it may fall on the delimiter itself.
char* xml_sax3_parser::expandUntil(char*& p, char delimiter) const
{
  char* out = p;
  for (;;)
  {
    const char c = at(p);
    if (c == '\0' || c == delimiter)
      return out;
    if (c != '&')
    {
      *out++ = *p++;
      continue;
    }
    if (at(p + 1) == '#')
    {
      char* q = p + 2;
      int base = 10;
      if (at(q) == 'x')
      {
        base = 16;
        ++q;
      }
      unsigned long code = 0;
      for (int digit = digitValue(at(q)); digit >= 0; digit = digitValue(at(++q)))
      {
        // For "&#x41;" the steps give 4, then 4 * 16 + 1 = 65, the letter A.
        code = code * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
        if (code > 0x10FFFF)
          code = 0x110000; // stays out of range however many digits follow
      }
      if (code > 0x10FFFF)
        throw parse_error("invalid numeric character entity", p);
      if (at(q) != ';')
        throw parse_error("expected ;", q);
      p = q + 1;
      out = writeUtf8(out, code);
      continue;
    }
    // The names include the semicolon, so "&lt" without one does not match and stays as text.
    static const struct
    {
      const char* name;
      char value;
    } named[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    bool expanded = false;
    for (const auto& entity : named)
    {
      std::size_t i = 0;
      while (entity.name[i] != '\0' && at(p + 1 + i) == entity.name[i])
        ++i;
      if (entity.name[i] == '\0')
      {
        *out++ = entity.value;
        p += 1 + i;
        expanded = true;
        break;
      }
    }
    // An unknown reference such as "&nbsp;" is no error: the ampersand is copied and the rest
    // follows as plain characters.
    if (!expanded)
      *out++ = *p++;
  }
}

bool xml_sax3_parser::openElement(char*& p)
{
  char* name = p;
  while (isElementNameChar(at(p)))
    ++p;
  if (p == name)
    throw parse_error("expected element name", p);
  const std::size_t nameLength = static_cast<std::size_t>(p - name);
  handler->elementBegins(name, nameLength);
  skipWhitespace(p);
  while (isAttributeNameChar(at(p)))
  {
    char* attributeName = p;
    while (isAttributeNameChar(at(p)))
      ++p;
    char* attributeNameEnd = p;
    skipWhitespace(p);
    if (at(p) != '=')
      throw parse_error("expected =", p);
    // The "=" has to be checked and passed before the name is terminated, because in a="1" the NUL
    // overwrites it.
    ++p;
    *attributeNameEnd = '\0';
    skipWhitespace(p);
    const char quote = at(p);
    if (quote != '\'' && quote != '"')
      throw parse_error("expected ' or \"", p);
    ++p;
    char* value = p;
    char* valueEnd = expandUntil(p, quote);
    // Anything but the quote here means the data ended inside the value. The check precedes the
    // terminator, which lands on the quote when nothing was shortened.
    if (at(p) != quote)
      throw parse_error("expected ' or \"", p);
    ++p;
    *valueEnd = '\0';
    handler->attributeFound(attributeName, static_cast<std::size_t>(attributeNameEnd - attributeName), value,
                            static_cast<std::size_t>(valueEnd - value));
    skipWhitespace(p);
  }
  handler->attributesEnd();
  if (at(p) == '/' && at(p + 1) == '>')
  {
    p += 2;
    // The whole tag has been read by now, so the NUL may stay; in "<a/>" it replaces the slash.
    name[nameLength] = '\0';
    handler->elementEnds(name, nameLength);
    return false;
  }
  if (at(p) != '>')
    throw parse_error("expected >", p);
  ++p;
  openElements.push_back({name, nameLength});
  return true;
}

void xml_sax3_parser::parse(char* buffer, std::size_t length)
{
  // With a length of 0 there is no end pointer, and at() then relies on the buffer's own NUL.
  end = length >= 1 ? buffer + length : nullptr;
  openElements.clear();
  char* p = buffer;
  // A UTF-8 byte order mark is passed over.
  if (at(p) == '\xEF' && at(p + 1) == '\xBB' && at(p + 2) == '\xBF')
    p += 3;
  for (;;)
  {
    skipWhitespace(p);
    if (at(p) == '\0')
      return;
    if (at(p) != '<')
      throw parse_error("expected <", p);
    ++p;
    if (skipMarkup(p) || !openElement(p))
      continue;
    // Contents of the open elements; a loop with its own stack, so that deep nesting needs no
    // deep recursion.
    while (!openElements.empty())
    {
      // Whitespace alone between two tags is not reported, but whitespace before other text
      // belongs to it: "<a>  hi</a>" gives "  hi".
      char* mark = p;
      skipWhitespace(p);
      char next = at(p);
      if (next != '<')
      {
        p = mark;
        char* textEnd = expandUntil(p, '<');
        next = at(p);
        // The terminator may overwrite the "<" itself; `next` remembers it.
        *textEnd = '\0';
        handler->textFound(mark, static_cast<std::size_t>(textEnd - mark));
        // Text cut off by the end of the data is delivered before the error is thrown.
        if (next == '\0')
          throw parse_error("unexpected end of data", p);
      }
      ++p; // past the "<"
      if (at(p) == '/')
      {
        ++p;
        while (isElementNameChar(at(p)))
          ++p;
        skipWhitespace(p);
        if (at(p) != '>')
          throw parse_error("expected >", p);
        ++p;
        // The name reported comes from the stack, saved at the start tag; the one in the end tag
        // is only passed over.
        const Open closing = openElements.back();
        openElements.pop_back();
        closing.name[closing.length] = '\0';
        handler->elementEnds(closing.name, closing.length);
        continue;
      }
      // The result is not needed: an element with contents has put itself on the stack, and a
      // self-closing one leaves the stack as it was.
      if (!skipMarkup(p))
        openElement(p);
    }
  }
}

} // namespace xmlsax
