#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/NestingLimit.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <tinyxml2.h>
#include <utility>

namespace platform::foundation
{

PlistObject PlistObject::makeBoolean(bool value)
{
  PlistObject object;
  object.type = Kind::Boolean;
  object.boolean = value;
  return object;
}

PlistObject PlistObject::makeInteger(std::int64_t value)
{
  PlistObject object;
  object.type = Kind::Integer;
  object.integer = value;
  return object;
}

PlistObject PlistObject::makeUnsignedInteger(std::uint64_t value)
{
  PlistObject object;
  object.type = Kind::Integer;
  object.integer = static_cast<std::int64_t>(value);
  object.unsignedInteger = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return object;
}

PlistObject PlistObject::makeReal(double value, bool singlePrecision)
{
  PlistObject object;
  object.type = Kind::Real;
  object.real = value;
  object.singlePrecision = singlePrecision;
  return object;
}

PlistObject PlistObject::makeString(std::string value)
{
  PlistObject object;
  object.type = Kind::String;
  object.text = std::move(value);
  return object;
}

PlistObject PlistObject::makeData(std::vector<std::uint8_t> bytes)
{
  PlistObject object;
  object.type = Kind::Data;
  object.bytes = std::move(bytes);
  return object;
}

PlistObject PlistObject::makeDate(std::string isoText)
{
  PlistObject object;
  object.type = Kind::Date;
  object.text = std::move(isoText);
  return object;
}

PlistObject PlistObject::makeArray(std::vector<PlistObject> elements)
{
  PlistObject object;
  object.type = Kind::Array;
  object.array = std::move(elements);
  return object;
}

PlistObject PlistObject::makeDictionary(std::map<std::string, PlistObject> entries)
{
  PlistObject object;
  object.type = Kind::Dictionary;
  object.dictionary = std::move(entries);
  return object;
}

bool PlistObject::operator==(const PlistObject& other) const
{
  if (type != other.type)
  {
    return false;
  }
  switch (type)
  {
  case Kind::Null:
    return true;
  case Kind::Boolean:
    return boolean == other.boolean;
  case Kind::Integer:
    return integer == other.integer && unsignedInteger == other.unsignedInteger;
  case Kind::Real:
    return real == other.real;
  case Kind::String:
  case Kind::Date:
    return text == other.text;
  case Kind::Data:
    return bytes == other.bytes;
  case Kind::Array:
    return array == other.array;
  case Kind::Dictionary:
    return dictionary == other.dictionary;
  }
  return false;
}

namespace
{

// Deeper documents are refused rather than risking the stack.
constexpr int maxDepth = static_cast<int>(MAX_NESTING_DEPTH);

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Digit(char c)
{
  const char* at = std::strchr(base64Alphabet, c);
  return (c != '\0' && at != nullptr) ? static_cast<int>(at - base64Alphabet) : -1;
}

bool isXmlSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text)
{
  std::vector<std::uint8_t> out;
  unsigned accumulator = 0;
  int bits = 0;
  int padding = 0;
  for (char c : text)
  {
    if (isXmlSpace(c))
    {
      continue;
    }
    if (c == '=')
    {
      ++padding;
      continue;
    }
    int digit = base64Digit(c);
    if (digit < 0 || padding > 0)
    {
      return std::nullopt;
    }
    accumulator = (accumulator << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8)
    {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xFF));
    }
  }
  // Six leftover bits cannot come from whole bytes; more than two pad characters never occur.
  if (bits >= 6 || padding > 2)
  {
    return std::nullopt;
  }
  return out;
}

std::string encodeBase64(const std::vector<std::uint8_t>& bytes)
{
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3)
  {
    unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += base64Alphabet[(v >> 18) & 63];
    out += base64Alphabet[(v >> 12) & 63];
    out += base64Alphabet[(v >> 6) & 63];
    out += base64Alphabet[v & 63];
  }
  if (i < bytes.size())
  {
    unsigned v = bytes[i] << 16;
    if (i + 1 < bytes.size())
    {
      v |= bytes[i + 1] << 8;
    }
    out += base64Alphabet[(v >> 18) & 63];
    out += base64Alphabet[(v >> 12) & 63];
    out += (i + 1 < bytes.size()) ? base64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string trimmed(const std::string& text)
{
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isXmlSpace(text[first]))
  {
    ++first;
  }
  while (last > first && isXmlSpace(text[last - 1]))
  {
    --last;
  }
  return text.substr(first, last - first);
}

// The text content of an element that may hold only text (CDATA included); nothing when it
// holds child elements.
std::optional<std::string> textOf(const tinyxml2::XMLElement& element)
{
  std::string text;
  for (const tinyxml2::XMLNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling())
  {
    if (const tinyxml2::XMLText* part = child->ToText())
    {
      text += part->Value();
    }
    else if (child->ToComment() == nullptr)
    {
      return std::nullopt;
    }
  }
  return text;
}

std::optional<PlistObject> parseInteger(const std::string& raw)
{
  std::string text = trimmed(raw);
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
  {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
  {
    base = 16;
    at += 2;
  }
  std::uint64_t magnitude = 0;
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(begin, end, magnitude, base);
  if (begin == end || stop != end || error != std::errc())
  {
    return std::nullopt;
  }
  if (negative)
  {
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > limit)
    {
      return std::nullopt;
    }
    return PlistObject::makeInteger(static_cast<std::int64_t>(0 - magnitude));
  }
  // Other writers store values up to the unsigned 64-bit limit; they are kept as unsigned.
  return PlistObject::makeUnsignedInteger(magnitude);
}

std::optional<double> parseReal(const std::string& raw)
{
  std::string text = trimmed(raw);
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+')
  {
    ++begin;
  }
  double value = 0.0;
  auto [stop, error] = std::from_chars(begin, end, value);
  if (begin == end || stop != end || error != std::errc())
  {
    return std::nullopt;
  }
  return value;
}

bool isIsoDate(const std::string& text)
{
  static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != sizeof(pattern) - 1)
  {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    bool digitWanted = pattern[i] == 'd';
    if (digitWanted ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i])
    {
      return false;
    }
  }
  return true;
}

// The XML parser drops a text made only of blanks, so <string> </string> written by another tool
// would read back as the empty string. Before parsing, the first blank of such a text in a <string>
// or <key> element becomes a character reference, which the parser keeps and decodes to the same
// blank. Comments and CDATA sections are copied untouched.
std::string protectBlankTexts(const char* bytes, std::size_t length)
{
  const std::string_view input(bytes, length);
  std::string out;
  out.reserve(length + 16);
  std::size_t at = 0;
  auto copyThrough = [&](std::string_view closing)
  {
    const std::size_t found = input.find(closing, at);
    const std::size_t stop = found == std::string_view::npos ? input.size() : found + closing.size();
    out.append(input.substr(at, stop - at));
    at = stop;
  };
  while (at < input.size())
  {
    const std::size_t open = input.find('<', at);
    if (open == std::string_view::npos)
    {
      out.append(input.substr(at));
      break;
    }
    out.append(input.substr(at, open - at));
    at = open;
    const std::string_view rest = input.substr(at);
    if (rest.substr(0, 4) == "<!--")
    {
      copyThrough("-->");
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[")
    {
      copyThrough("]]>");
      continue;
    }
    bool protectedOne = false;
    for (const auto& [opening, closing] :
         {std::pair<std::string_view, std::string_view>{"<string>", "</string>"},
          std::pair<std::string_view, std::string_view>{"<key>", "</key>"}})
    {
      if (rest.substr(0, opening.size()) != opening)
      {
        continue;
      }
      std::size_t blankEnd = opening.size();
      while (blankEnd < rest.size() && isXmlSpace(rest[blankEnd]))
      {
        ++blankEnd;
      }
      if (blankEnd > opening.size() && rest.substr(blankEnd, closing.size()) == closing)
      {
        out.append(opening);
        out += "&#" + std::to_string(static_cast<int>(rest[opening.size()])) + ";";
        out.append(rest.substr(opening.size() + 1, blankEnd - opening.size() - 1));
        at += blankEnd;
        protectedOne = true;
      }
      break;
    }
    if (!protectedOne)
    {
      out += '<';
      ++at;
    }
  }
  return out;
}

std::optional<PlistObject> parseElement(const tinyxml2::XMLElement& element, int depth);

std::optional<PlistObject> parseDictionary(const tinyxml2::XMLElement& element, int depth)
{
  std::map<std::string, PlistObject> entries;
  const tinyxml2::XMLElement* child = element.FirstChildElement();
  while (child != nullptr)
  {
    if (std::strcmp(child->Name(), "key") != 0)
    {
      return std::nullopt;
    }
    std::optional<std::string> key = textOf(*child);
    const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
    if (!key || valueElement == nullptr)
    {
      return std::nullopt;
    }
    std::optional<PlistObject> value = parseElement(*valueElement, depth + 1);
    if (!value)
    {
      return std::nullopt;
    }
    entries[*key] = std::move(*value);
    child = valueElement->NextSiblingElement();
  }
  return PlistObject::makeDictionary(std::move(entries));
}

std::optional<PlistObject> parseArray(const tinyxml2::XMLElement& element, int depth)
{
  std::vector<PlistObject> elements;
  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    std::optional<PlistObject> value = parseElement(*child, depth + 1);
    if (!value)
    {
      return std::nullopt;
    }
    elements.push_back(std::move(*value));
  }
  return PlistObject::makeArray(std::move(elements));
}

std::optional<PlistObject> parseElement(const tinyxml2::XMLElement& element, int depth)
{
  if (depth > maxDepth)
  {
    return std::nullopt;
  }
  std::string name = element.Name();
  if (name == "dict")
  {
    return parseDictionary(element, depth);
  }
  if (name == "array")
  {
    return parseArray(element, depth);
  }
  if (name == "true" || name == "false")
  {
    return element.FirstChildElement() == nullptr ? std::optional(PlistObject::makeBoolean(name == "true"))
                                                  : std::nullopt;
  }
  std::optional<std::string> text = textOf(element);
  if (!text)
  {
    return std::nullopt;
  }
  if (name == "string")
  {
    return PlistObject::makeString(std::move(*text));
  }
  if (name == "integer")
  {
    return parseInteger(*text);
  }
  if (name == "real")
  {
    std::optional<double> value = parseReal(*text);
    return value ? std::optional(PlistObject::makeReal(*value)) : std::nullopt;
  }
  if (name == "data")
  {
    std::optional<std::vector<std::uint8_t>> bytes = decodeBase64(*text);
    return bytes ? std::optional(PlistObject::makeData(std::move(*bytes))) : std::nullopt;
  }
  if (name == "date")
  {
    std::string date = trimmed(*text);
    return isIsoDate(date) ? std::optional(PlistObject::makeDate(date)) : std::nullopt;
  }
  return std::nullopt;
}

// Whether XML can carry the text: valid UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF) made only of the characters XML 1.0 allows. A text outside these rules would be written
// into a file that no reader, ours included, can read back.
bool isXmlText(const std::string& text)
{
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end)
  {
    const unsigned char lead = *at;
    std::uint32_t code = 0;
    int extra = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80)
    {
      code = lead;
    }
    else if ((lead & 0xE0) == 0xC0)
    {
      code = lead & 0x1F;
      extra = 1;
      smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
      code = lead & 0x0F;
      extra = 2;
      smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
      code = lead & 0x07;
      extra = 3;
      smallest = 0x10000;
    }
    else
    {
      return false;
    }
    if (end - at <= extra)
    {
      return false;
    }
    for (int i = 1; i <= extra; ++i)
    {
      if ((at[i] & 0xC0) != 0x80)
      {
        return false;
      }
      code = (code << 6) | (at[i] & 0x3F);
    }
    if (code < smallest)
    {
      return false;
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
    {
      return false;
    }
    at += extra + 1;
  }
  return true;
}

void appendEscaped(std::string& out, const std::string& text)
{
  // A text of blanks alone would be taken for layout by the reader; its first blank is
  // written as a character reference so that it survives.
  bool allSpace = !text.empty();
  for (char c : text)
  {
    allSpace = allSpace && isXmlSpace(c);
  }
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    switch (c)
    {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '\r':
      // Readers turn a raw carriage return into a line feed.
      out += "&#13;";
      break;
    default:
      if (allSpace && i == 0)
      {
        out += "&#" + std::to_string(static_cast<int>(c)) + ";";
      }
      else
      {
        out += c;
      }
    }
  }
}

template <typename Number> std::string shortestText(Number value)
{
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool serializeObject(std::string& out, const PlistObject& object, int depth)
{
  if (depth > maxDepth)
  {
    return false;
  }
  std::string indent(static_cast<std::size_t>(depth), '\t');
  out += indent;
  switch (object.kind())
  {
  case PlistObject::Kind::Null:
    return false;
  case PlistObject::Kind::Boolean:
    out += object.booleanValue() ? "<true/>\n" : "<false/>\n";
    return true;
  case PlistObject::Kind::Integer:
    out += "<integer>";
    out += object.isUnsignedInteger() ? std::to_string(object.unsignedIntegerValue())
                                      : std::to_string(object.integerValue());
    out += "</integer>\n";
    return true;
  case PlistObject::Kind::Real:
    out += "<real>";
    out += object.isSinglePrecision() ? shortestText(static_cast<float>(object.realValue()))
                                      : shortestText(object.realValue());
    out += "</real>\n";
    return true;
  case PlistObject::Kind::String:
    if (!isXmlText(object.stringValue()))
    {
      return false;
    }
    out += "<string>";
    appendEscaped(out, object.stringValue());
    out += "</string>\n";
    return true;
  case PlistObject::Kind::Data:
    out += "<data>" + encodeBase64(object.dataValue()) + "</data>\n";
    return true;
  case PlistObject::Kind::Date:
    if (!isXmlText(object.stringValue()))
    {
      return false;
    }
    out += "<date>";
    appendEscaped(out, object.stringValue());
    out += "</date>\n";
    return true;
  case PlistObject::Kind::Array:
    if (object.arrayValue().empty())
    {
      out += "<array/>\n";
      return true;
    }
    out += "<array>\n";
    for (const PlistObject& element : object.arrayValue())
    {
      if (!serializeObject(out, element, depth + 1))
      {
        return false;
      }
    }
    out += indent + "</array>\n";
    return true;
  case PlistObject::Kind::Dictionary:
    if (object.dictionaryValue().empty())
    {
      out += "<dict/>\n";
      return true;
    }
    out += "<dict>\n";
    for (const auto& [key, value] : object.dictionaryValue())
    {
      if (!isXmlText(key))
      {
        return false;
      }
      out += indent + "\t<key>";
      appendEscaped(out, key);
      out += "</key>\n";
      if (!serializeObject(out, value, depth + 1))
      {
        return false;
      }
    }
    out += indent + "</dict>\n";
    return true;
  }
  return false;
}

} // namespace

std::optional<PlistObject> PropertyList::readFromData(const void* bytes, std::size_t length)
{
  if (bytes == nullptr || length == 0)
  {
    return std::nullopt;
  }
  if (isBinaryPropertyList(bytes, length))
  {
    return readBinaryPropertyList(bytes, length);
  }
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  const std::string text = protectBlankTexts(static_cast<const char*>(bytes), length);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
  {
    return std::nullopt;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr)
  {
    return std::nullopt;
  }
  if (std::strcmp(root->Name(), "plist") == 0)
  {
    const tinyxml2::XMLElement* content = root->FirstChildElement();
    if (content == nullptr || content->NextSiblingElement() != nullptr)
    {
      return std::nullopt;
    }
    root = content;
  }
  return parseElement(*root, 0);
}

std::optional<PlistObject> PropertyList::readFromFile(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
  {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[8192];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
  {
    bytes.append(buffer, count);
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
  {
    return std::nullopt;
  }
  return readFromData(bytes.data(), bytes.size());
}

std::optional<std::string> PropertyList::serialize(const PlistObject& root)
{
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n";
  if (!serializeObject(out, root, 0))
  {
    return std::nullopt;
  }
  out += "</plist>\n";
  return out;
}

bool PropertyList::writeToFile(const PlistObject& root, const std::string& path)
{
  std::optional<std::string> text = serialize(root);
  return text && writeFileAtomically(path, text->data(), text->size());
}

} // namespace platform::foundation
