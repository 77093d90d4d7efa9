/*
 * Holds one tagged word: small kinds sit in the union itself, while strings, lists and maps are
 * heap objects reached through a pointer this value owns. The kind tag decides which union member
 * may be read, so code that changes one must change the other. Construction by copy or move runs
 * through the assignment operators, and dropContents frees what is owned. The conversions switch
 * on the tag and change nothing; fractional numbers asked for as integers pass through doubleValue
 * and a saturating helper.
 */
#include "engine/foundation/Value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/foundation/TextConv.h"
#include "engine/foundation/TextParsing.h"

namespace engine
{

const Value Value::sharedNone;

namespace
{

constexpr float mapLoadFactor = 1.0f;

// Truncates toward zero and saturates at the 32-bit limits (NaN gives 0), so no conversion is undefined.
std::int32_t truncateToInt(double number)
{
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(number))
  {
    return 0;
  }
  // Both limits are exact as doubles, so 3e9 stops here, while -2.9 passes both tests and becomes
  // -2.
  if (number >= static_cast<double>(INT32_MAX))
  {
    return INT32_MAX;
  }
  if (number <= static_cast<double>(INT32_MIN))
  {
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(number);
}

// Negative numbers become 0 rather than wrapping: -5.0 gives 0, while a value of kind Int holding
// -5 is read by unsignedValue as 4294967291.
std::uint32_t truncateToUnsigned(double number)
{
  if (std::isnan(number) || number <= 0.0)
  {
    return 0;
  }
  if (number >= static_cast<double>(UINT32_MAX))
  {
    return UINT32_MAX;
  }
  return static_cast<std::uint32_t>(number);
}

// atoi with its overflow pinned to the int limits instead of left undefined.
std::int32_t textToInt(const std::string& text)
{
  // strtol skips leading blanks, stops at the first character that is no digit and gives 0 without
  // digits, so "12abc" is 12. It saturates at the limits of long, which may be wider than 32 bits,
  // hence the tests below.
  const long number = std::strtol(text.c_str(), nullptr, 10);
  if (number > INT32_MAX)
  {
    return INT32_MAX;
  }
  if (number < INT32_MIN)
  {
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(number);
}

// strtoul accepts a minus sign and negates in unsigned arithmetic, so "-1" gives 4294967295.
std::uint32_t textToUnsigned(const std::string& text)
{
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

} // namespace

Value::Value(unsigned char byte) : kind(Kind::Byte)
{
  word.byte = byte;
}

Value::Value(std::int32_t number) : kind(Kind::Int)
{
  word.intNumber = number;
}

Value::Value(std::uint32_t number) : kind(Kind::Unsigned)
{
  word.unsignedNumber = number;
}

Value::Value(float number) : kind(Kind::Float)
{
  word.floatNumber = number;
}

Value::Value(double number) : kind(Kind::Double)
{
  word.doubleNumber = number;
}

Value::Value(bool flag) : kind(Kind::Bool)
{
  word.flag = flag;
}

Value::Value(const char* text) : kind(Kind::String)
{
  word.text = new std::string(text == nullptr ? "" : text);
}

Value::Value(const std::string& text) : kind(Kind::String)
{
  word.text = new std::string(text);
}

Value::Value(const ValueList& list) : kind(Kind::List)
{
  word.list = new ValueList(list);
}

Value::Value(const ValueStringMap& map) : kind(Kind::StringMap)
{
  word.stringMap = new ValueStringMap(map);
  word.stringMap->max_load_factor(map.max_load_factor());
}

Value::Value(ValueStringMap&& map) : kind(Kind::StringMap)
{
  word.stringMap = new ValueStringMap(std::move(map));
  // A moved-from map is valid but its contents are unspecified; clearing it guarantees the empty
  // map callers are promised.
  map.clear();
}

Value::Value(const ValueIntMap& map) : kind(Kind::IntMap)
{
  word.intMap = new ValueIntMap(map);
  word.intMap->max_load_factor(map.max_load_factor());
}

// The member defaults have already made this a none value, so the assignment finds nothing to free
// and no stale pointer.
Value::Value(const Value& other)
{
  *this = other;
}

Value::Value(Value&& other) noexcept
{
  *this = std::move(other);
}

Value::~Value()
{
  dropContents();
}

Value& Value::operator=(const Value& other)
{
  if (this == &other)
  {
    return *this;
  }
  if (kind != other.kind)
  {
    // The source may live inside this value's own list or map: copy it out before the contents go.
    if (kind >= Kind::List)
    {
      Value copy(other);
      return *this = std::move(copy);
    }
    // Here the old kind is a scalar or a string, which cannot contain the source, so it can go at
    // once.
    dropContents();
    switch (other.kind)
    {
    case Kind::String:
      word.text = new std::string();
      break;
    case Kind::List:
      word.list = new ValueList();
      break;
    case Kind::StringMap:
      word.stringMap = new ValueStringMap();
      word.stringMap->max_load_factor(mapLoadFactor);
      break;
    case Kind::IntMap:
      word.intMap = new ValueIntMap();
      word.intMap->max_load_factor(mapLoadFactor);
      break;
    default:
      break;
    }
    // Set only after the allocation: if new throws, dropContents has left kind None and the
    // destructor frees nothing.
    kind = other.kind;
  }
  switch (other.kind)
  {
  case Kind::None:
    word.raw = 0;
    break;
  case Kind::Byte:
    word.byte = other.word.byte;
    break;
  case Kind::Bool:
    word.flag = other.word.flag;
    break;
  case Kind::Int:
  case Kind::Unsigned:
    word.unsignedNumber = other.word.unsignedNumber;
    break;
  case Kind::Float:
    word.floatNumber = other.word.floatNumber;
    break;
  case Kind::Double:
    word.doubleNumber = other.word.doubleNumber;
    break;
  case Kind::String:
    *word.text = *other.word.text;
    break;
  case Kind::List:
  {
    // Built aside first so that a source nested inside this list stays intact while it is read; the
    // list object itself is kept.
    ValueList copy(*other.word.list);
    word.list->swap(copy);
    break;
  }
  case Kind::StringMap:
  {
    // Copied aside for the same reason as the list. The old map, and a source inside it, lives on
    // in copy until the block ends, so the load factor can still be read from the source below.
    ValueStringMap copy(*other.word.stringMap);
    word.stringMap->swap(copy);
    word.stringMap->max_load_factor(other.word.stringMap->max_load_factor());
    break;
  }
  case Kind::IntMap:
  {
    ValueIntMap copy(*other.word.intMap);
    word.intMap->swap(copy);
    word.intMap->max_load_factor(other.word.intMap->max_load_factor());
    break;
  }
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
  if (this == &other)
  {
    return *this;
  }
  // Taken before this value's contents are dropped: the source may be one of them.
  const Word taken = other.word;
  const Kind takenKind = other.kind;
  // The source is emptied before the drop, so when it is an element of this value's own container
  // its destructor finds none and the taken pointer is not freed.
  other.word.raw = 0;
  other.kind = Kind::None;
  dropContents();
  word = taken;
  kind = takenKind;
  return *this;
}

void Value::assignDouble(double number)
{
  if (kind != Kind::Double)
  {
    dropContents();
    kind = Kind::Double;
  }
  word.doubleNumber = number;
}

void Value::dropContents()
{
  switch (kind)
  {
  case Kind::String:
    delete word.text;
    break;
  case Kind::List:
    // Elements go last first, as a hand-built list would free them.
    while (!word.list->empty())
    {
      word.list->pop_back();
    }
    delete word.list;
    break;
  case Kind::StringMap:
    delete word.stringMap;
    break;
  case Kind::IntMap:
    delete word.intMap;
    break;
  default:
    break;
  }
  // Back to none, so a second call, or the destructor after an explicit one, frees nothing twice.
  word.raw = 0;
  kind = Kind::None;
}

unsigned char Value::byteValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    return word.byte;
  case Kind::Int:
  case Kind::Unsigned:
    // Only the low byte survives: 300 gives 44 and -1 gives 255.
    return static_cast<unsigned char>(word.unsignedNumber & 0xFF);
  case Kind::Float:
  case Kind::Double:
    return static_cast<unsigned char>(static_cast<std::uint32_t>(truncateToInt(doubleValue())) & 0xFF);
  case Kind::Bool:
    return word.flag ? 1 : 0;
  case Kind::String:
    return static_cast<unsigned char>(static_cast<std::uint32_t>(textToInt(*word.text)) & 0xFF);
  default:
    return 0;
  }
}

std::int32_t Value::intValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    return word.byte;
  case Kind::Int:
    return word.intNumber;
  case Kind::Unsigned:
    return static_cast<std::int32_t>(word.unsignedNumber);
  case Kind::Float:
  case Kind::Double:
    return truncateToInt(doubleValue());
  case Kind::Bool:
    return word.flag ? 1 : 0;
  case Kind::String:
    // Text is parsed as a whole number, not through doubleValue, so "1e3" gives 1.
    return textToInt(*word.text);
  default:
    return 0;
  }
}

std::uint32_t Value::unsignedValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    return word.byte;
  case Kind::Int:
  case Kind::Unsigned:
    return word.unsignedNumber;
  case Kind::Float:
  case Kind::Double:
    return truncateToUnsigned(doubleValue());
  case Kind::Bool:
    return word.flag ? 1 : 0;
  case Kind::String:
    return textToUnsigned(*word.text);
  default:
    return 0;
  }
}

float Value::floatValue() const
{
  if (kind == Kind::Float)
  {
    return word.floatNumber;
  }
  // Int and Unsigned can lose precision above 2^24: 16777217 gives 16777216.
  return static_cast<float>(doubleValue());
}

double Value::doubleValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    return word.byte;
  case Kind::Int:
    return word.intNumber;
  case Kind::Unsigned:
    return word.unsignedNumber;
  case Kind::Float:
    return word.floatNumber;
  case Kind::Double:
    return word.doubleNumber;
  case Kind::Bool:
    return word.flag ? 1.0 : 0.0;
  case Kind::String:
    return engineutil::parseFloatBounded(word.text->c_str());
  default:
    return 0.0;
  }
}

bool Value::boolValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    return word.byte != 0;
  case Kind::Int:
  case Kind::Unsigned:
    return word.unsignedNumber != 0;
  case Kind::Float:
    return word.floatNumber != 0.0f;
  case Kind::Double:
    return word.doubleNumber != 0.0;
  case Kind::Bool:
    return word.flag;
  case Kind::String:
    // The comparison is exact, so the empty text, "0.0" and "False" are all true.
    return *word.text != "0" && *word.text != "false";
  default:
    return false;
  }
}

std::string Value::stringValue() const
{
  switch (kind)
  {
  case Kind::Byte:
    // The byte is taken as a character code, not a number: 65 gives "A", whereas an Int of 65
    // gives "65".
    return std::string(1, static_cast<char>(word.byte));
  case Kind::Int:
    return std::to_string(word.intNumber);
  case Kind::Unsigned:
    return std::to_string(word.unsignedNumber);
  case Kind::Float:
    return textconv::formatToString("%.7f", static_cast<double>(word.floatNumber));
  case Kind::Double:
    return textconv::formatToString("%.16f", word.doubleNumber);
  case Kind::Bool:
    return word.flag ? "true" : "false";
  case Kind::String:
    return *word.text;
  default:
    return std::string();
  }
}

std::string Value::describe() const
{
  std::string out = "\n";
  describeInto(out, 0);
  return out;
}

// Expects the caller to have written the indentation and label of the current line, and ends with
// a line break. For a list holding the Int 5, describe gives a bracket line, then a tab and "0:
// 5", then the closing bracket line.
void Value::describeInto(std::string& out, int depth) const
{
  const auto indent = [&out](int tabs) { out.append(static_cast<std::size_t>(tabs), '\t'); };
  const auto openFrame = [&](const char* bracket)
  {
    // A nested container follows its label on the same line and needs a break first; at depth 0
    // describe has already written one.
    if (depth > 0)
    {
      out += '\n';
    }
    indent(depth);
    out += bracket;
    out += '\n';
  };
  const auto closeFrame = [&](const char* bracket)
  {
    indent(depth);
    out += bracket;
    out += '\n';
  };
  switch (kind)
  {
  case Kind::List:
  {
    openFrame("[");
    int index = 0;
    for (const Value& element : *word.list)
    {
      indent(depth + 1);
      out += std::to_string(index++) + ": ";
      element.describeInto(out, depth + 1);
    }
    closeFrame("]");
    break;
  }
  case Kind::StringMap:
    openFrame("{");
    // An unordered_map has no fixed order, so two equal maps may list their entries differently.
    for (const auto& [key, element] : *word.stringMap)
    {
      indent(depth + 1);
      out += key + ": ";
      element.describeInto(out, depth + 1);
    }
    closeFrame("}");
    break;
  case Kind::IntMap:
    openFrame("{");
    for (const auto& [key, element] : *word.intMap)
    {
      indent(depth + 1);
      out += std::to_string(key) + ": ";
      element.describeInto(out, depth + 1);
    }
    closeFrame("}");
    break;
  default:
    out += stringValue();
    out += '\n';
    break;
  }
}

} // namespace engine
