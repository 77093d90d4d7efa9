// The engine's dynamically typed value: numbers, booleans, texts, lists and maps that nest, so a whole
// property-list document or configuration dictionary is one Value tree. Containers are owned and deep-copied.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Value;
using ValueList = std::vector<Value>;
using ValueStringMap = std::unordered_map<std::string, Value>;
using ValueIntMap = std::unordered_map<std::int32_t, Value>;

class Value
{
public:
  // The kind tag; the numbers are the ones stored with the value.
  enum class Kind : std::uint32_t
  {
    None = 0,
    Byte = 1,
    Int = 2,
    Unsigned = 3,
    Float = 4,
    Double = 5,
    Bool = 6,
    String = 7,
    List = 8,
    StringMap = 9,
    IntMap = 10,
  };

  // The process-wide none value that conversions yield for data without a value kind.
  static const Value sharedNone;

  Value() = default;
  explicit Value(unsigned char byte);
  Value(std::int32_t number);
  explicit Value(std::uint32_t number);
  Value(float number);
  Value(double number);
  Value(bool flag);
  // A null pointer gives the empty string.
  Value(const char* text);
  Value(const std::string& text);
  Value(const ValueList& list);
  Value(const ValueStringMap& map);
  // Takes the map's contents; the map is left empty.
  Value(ValueStringMap&& map);
  Value(const ValueIntMap& map);
  Value(const Value& other);
  // The source is left none.
  Value(Value&& other) noexcept;
  ~Value();

  // Deep copy; a string, list or map already held by this value is reused.
  Value& operator=(const Value& other);
  // Takes the source's contents; the source becomes none.
  Value& operator=(Value&& other) noexcept;
  // Only a true double lands here: an int or a bool assigned to a Value keeps its own kind.
  template <typename T>
  requires std::same_as<T, double> Value& operator=(T number)
  {
    assignDouble(number);
    return *this;
  }

  Kind readKind() const { return kind; }
  bool isNone() const { return kind == Kind::None; }

  // Conversions: every kind may be asked for every result (none, lists and maps give 0, false or "").
  unsigned char byteValue() const;
  std::int32_t intValue() const;
  std::uint32_t unsignedValue() const;
  float floatValue() const;
  double doubleValue() const;
  // Texts are false only for exactly "0" and "false".
  bool boolValue() const;
  // Floats in fixed notation with 7 digits after the point, doubles with 16.
  std::string stringValue() const;

  // The held container; the caller must know the kind, it is not tested.
  ValueList& listRef() { return *word.list; }
  const ValueList& listRef() const { return *word.list; }
  ValueStringMap& stringMapRef() { return *word.stringMap; }
  const ValueStringMap& stringMapRef() const { return *word.stringMap; }
  ValueIntMap& intMapRef() { return *word.intMap; }
  const ValueIntMap& intMapRef() const { return *word.intMap; }

  // A multi-line dump of the whole tree, one tab of indentation per level, for logs.
  std::string describe() const;

  // Frees the owned string, list or map and makes this value none.
  void dropContents();

private:
  union Word
  {
    std::uint64_t raw;
    unsigned char byte;
    std::int32_t intNumber;
    std::uint32_t unsignedNumber;
    float floatNumber;
    double doubleNumber;
    bool flag;
    std::string* text;
    ValueList* list;
    ValueStringMap* stringMap;
    ValueIntMap* intMap;
  };

  void assignDouble(double number);
  void describeInto(std::string& out, int depth) const;

  Word word{0};
  Kind kind = Kind::None;
};

} // namespace engine
