// An in-place XML scanner for one forward pass: it reports elements, attributes and text to a
// handler instead of building a tree, NUL-terminating names, values and texts inside the buffer and
// expanding references in place. The buffer holds the text and one NUL byte after it.
#pragma once

#include <cstddef>
#include <vector>

namespace xmlsax
{

// The first error of a parse: a static message and where in the buffer it was found.
class parse_error
{
public:
  parse_error(const char* message, char* where) : text(message), position(where) {}
  const char* what() const noexcept { return text; }
  char* where() const { return position; }

private:
  const char* text;
  char* position;
};

class xml_sax3_handler
{
public:
  virtual ~xml_sax3_handler() = default;
  virtual void elementBegins(char* name, std::size_t length) = 0;
  virtual void attributeFound(char* name, std::size_t nameLength, char* value, std::size_t valueLength) = 0;
  virtual void attributesEnd() = 0;
  virtual void elementEnds(char* name, std::size_t length) = 0;
  virtual void textFound(char* text, std::size_t length) = 0;
};

// Collects an element's attributes and reports each start tag once with all of them.
class xml_sax2_handler : public xml_sax3_handler
{
public:
  xml_sax2_handler();

  void elementBegins(char* name, std::size_t length) override;
  void attributeFound(char* name, std::size_t nameLength, char* value, std::size_t valueLength) override;
  void attributesEnd() override;
  void elementEnds(char* name, std::size_t length) override;
  void textFound(char* text, std::size_t length) override;

  // The attribute array alternates names and values and ends with a null entry; count leaves it out.
  virtual void startElement(const char* name, std::size_t length, const char** attributes,
                            std::size_t count) = 0;
  virtual void endElement(const char* name, std::size_t length) = 0;
  virtual void characters(const char* text, std::size_t length) = 0;

private:
  char* elementName = nullptr;
  std::size_t elementNameLength = 0;
  std::vector<const char*> attributes;
};

class xml_sax3_parser
{
public:
  explicit xml_sax3_parser(xml_sax3_handler* handlerValue) : handler(handlerValue) {}

  // Parses buffer[0..length) (to the first NUL when length is 0); buffer[length] must be NUL.
  // Throws parse_error at the first error; events before it stay delivered.
  void parse(char* buffer, std::size_t length);

private:
  char at(const char* p) const { return (end != nullptr && p >= end) ? '\0' : *p; }
  void skipWhitespace(char*& p) const;
  // After "<": a declaration, processing instruction, comment, CDATA or DOCTYPE is skipped (true);
  // otherwise nothing moves (false).
  bool skipMarkup(char*& p) const;
  void skipPast(char*& p, const char* terminator) const;
  void skipDoctype(char*& p) const;
  // The start tag after "<"; true when the element has contents to parse.
  bool openElement(char*& p);
  // Expands references from p up to the delimiter (or NUL); returns the end of the expanded text
  // and leaves p on the delimiter.
  char* expandUntil(char*& p, char delimiter) const;

  xml_sax3_handler* handler;
  const char* end = nullptr;
  struct Open
  {
    char* name;
    std::size_t length;
  };
  std::vector<Open> openElements;
};

} // namespace xmlsax
