/*
 * Turns a file or a text into a NUL-terminated copy and runs the in-place scanner over it. Both
 * ways end in parseInPlace, where a handler made for that one parse passes the scanner's events on
 * to the delegate. A scanner error becomes a false result here and travels no further.
 */
#include "engine/device/SAXParser.h"

#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Data.h"

#include <vector>

namespace engine
{

bool SAXParser::prepare(const char*)
{
  return true;
}

bool SAXParser::parseFile(const std::string& name)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
  {
    return false;
  }
  const Data data = files->getDataFromFile(name);
  if (data.isEmpty())
  {
    return false;
  }
  // The scanner stops at a NUL; a file's bytes get one after them.
  std::vector<char> buffer(data.readBytes(), data.readBytes() + data.readLength());
  buffer.push_back('\0');
  return parseInPlace(buffer.data(), buffer.size() - 1);
}

bool SAXParser::parseText(const char* text, std::size_t length)
{
  if (text == nullptr || length == 0)
  {
    return false;
  }
  // The scanner writes into what it reads, so the caller's text is copied first.
  std::vector<char> buffer(text, text + length);
  buffer.push_back('\0');
  return parseInPlace(buffer.data(), length);
}

bool SAXParser::parseInPlace(char* buffer, std::size_t length)
{
  XmlSaxHandler handler(this);
  xmlsax::xml_sax3_parser parser(&handler);
  try
  {
    parser.parse(buffer, length);
  }
  catch (const xmlsax::parse_error&)
  {
    // Events reported before the error have already reached the delegate and are not taken back.
    return false;
  }
  return true;
}

void XmlSaxHandler::startElement(const char* name, std::size_t, const char** attributes, std::size_t)
{
  // With no delegate set the event is dropped, but the document is still checked to its end.
  if (SAXDelegator* delegator = parser->readDelegator())
  {
    delegator->onStartElement(parser, name, attributes);
  }
}

void XmlSaxHandler::endElement(const char* name, std::size_t)
{
  if (SAXDelegator* delegator = parser->readDelegator())
  {
    delegator->onEndElement(parser, name);
  }
}

void XmlSaxHandler::characters(const char* text, std::size_t length)
{
  if (SAXDelegator* delegator = parser->readDelegator())
  {
    delegator->onText(parser, text, length);
  }
}

} // namespace engine
