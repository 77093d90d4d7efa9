// Property lists: the tree of dictionaries, arrays, texts, numbers, booleans, data and dates
// that settings-like files hold, read from and written to the XML property-list form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation
{

class PlistObject
{
public:
  // Null stands for an object that a property list cannot hold; writing a tree that contains
  // one fails.
  enum class Kind
  {
    Null,
    Boolean,
    Integer,
    Real,
    String,
    Data,
    Date,
    Array,
    Dictionary
  };

  PlistObject() = default;

  static PlistObject makeNull() { return PlistObject(); }
  static PlistObject makeBoolean(bool value);
  static PlistObject makeInteger(std::int64_t value);
  // An integer above the signed 64-bit range, as other writers of the format produce them.
  static PlistObject makeUnsignedInteger(std::uint64_t value);
  // singlePrecision marks a number that came from a 32-bit float; it is written with the
  // fewest digits that give the float back.
  static PlistObject makeReal(double value, bool singlePrecision = false);
  static PlistObject makeString(std::string value);
  static PlistObject makeData(std::vector<std::uint8_t> bytes);
  // A date in its ISO 8601 text form, "YYYY-MM-DDTHH:MM:SSZ".
  static PlistObject makeDate(std::string isoText);
  static PlistObject makeArray(std::vector<PlistObject> elements = {});
  static PlistObject makeDictionary(std::map<std::string, PlistObject> entries = {});

  Kind kind() const { return type; }
  bool booleanValue() const { return boolean; }
  // An unsigned integer above the signed range gives its bit pattern here.
  std::int64_t integerValue() const { return integer; }
  bool isUnsignedInteger() const { return unsignedInteger; }
  std::uint64_t unsignedIntegerValue() const { return static_cast<std::uint64_t>(integer); }
  double realValue() const { return real; }
  bool isSinglePrecision() const { return singlePrecision; }
  // The text of a string, or the ISO 8601 text of a date.
  const std::string& stringValue() const { return text; }
  const std::vector<std::uint8_t>& dataValue() const { return bytes; }
  const std::vector<PlistObject>& arrayValue() const { return array; }
  std::vector<PlistObject>& arrayValue() { return array; }
  const std::map<std::string, PlistObject>& dictionaryValue() const { return dictionary; }
  std::map<std::string, PlistObject>& dictionaryValue() { return dictionary; }

  bool operator==(const PlistObject& other) const;

private:
  Kind type = Kind::Null;
  bool boolean = false;
  bool singlePrecision = false;
  bool unsignedInteger = false;
  std::int64_t integer = 0;
  double real = 0.0;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::vector<PlistObject> array;
  std::map<std::string, PlistObject> dictionary;
};

class PropertyList
{
public:
  // Parses an XML or a binary ("bplist00") property list; nothing when the bytes are not a
  // well-formed one.
  static std::optional<PlistObject> readFromData(const void* bytes, std::size_t length);
  // Reads and parses the file at path; nothing when it is missing or does not parse.
  static std::optional<PlistObject> readFromFile(const std::string& path);

  // The XML form of the tree; nothing when the tree holds a Null object or a text (string, key or
  // date) that XML cannot carry: invalid UTF-8, NUL or another control character than tab, line
  // feed and carriage return. Dictionary keys are written in sorted order, so the same tree always
  // gives the same bytes.
  static std::optional<std::string> serialize(const PlistObject& root);
  // Serialises the tree and replaces the file atomically; false when the tree cannot be
  // written as a property list or any part of the write fails (the old file then stays).
  static bool writeToFile(const PlistObject& root, const std::string& path);
};

} // namespace platform::foundation
