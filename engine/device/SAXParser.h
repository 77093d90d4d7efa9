// Reads an XML document in one forward pass and reports its elements, attributes and texts to a
// delegate (the tile-map reader is one); nothing is built. Names and texts handed over live in the
// parse buffer and are valid only during the call.
#pragma once

#include "engine/device/XmlSaxScanner.h"

#include <cstddef>
#include <string>

namespace engine
{

class SAXDelegator
{
public:
  virtual ~SAXDelegator() = default;
  // The attribute array alternates names and values and ends with a null entry.
  virtual void onStartElement(void* context, const char* name, const char** attributes) = 0;
  virtual void onEndElement(void* context, const char* name) = 0;
  virtual void onText(void* context, const char* text, std::size_t length) = 0;
};

class SAXParser
{
public:
  // The encoding is not consulted: input is UTF-8.
  bool prepare(const char* encoding);
  void assignDelegator(SAXDelegator* delegatorValue) { delegator = delegatorValue; }
  SAXDelegator* readDelegator() const { return delegator; }

  // Reads the whole file through the file service; false when it has no data or does not parse.
  bool parseFile(const std::string& name);
  // Parses a copy of the text; false for no text, a length of 0 or a parse error.
  bool parseText(const char* text, std::size_t length);
  // Parses the buffer in place (it is changed); buffer[length] must be a NUL byte. A parse error
  // gives false and is not logged.
  bool parseInPlace(char* buffer, std::size_t length);

private:
  SAXDelegator* delegator = nullptr;
};

// Hands the scanner's events to the parser's delegate.
class XmlSaxHandler : public xmlsax::xml_sax2_handler
{
public:
  explicit XmlSaxHandler(SAXParser* parserValue) : parser(parserValue) {}
  void startElement(const char* name, std::size_t length, const char** attributes,
                    std::size_t count) override;
  void endElement(const char* name, std::size_t length) override;
  void characters(const char* text, std::size_t length) override;

private:
  SAXParser* parser;
};

} // namespace engine
