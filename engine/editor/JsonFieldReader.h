// Typed member getters with defaults over parsed JSON values of the editor's documents: an absent or
// null member gives the default.
#pragma once

#include <rapidjson/document.h>

namespace editor
{

class JsonFieldReader
{
public:
  using Value = rapidjson::Value;

  static JsonFieldReader* singleton();

  const Value& memberValue(const Value& object, const char* name) const;
  bool hasField(const Value& object, const char* name) const;
  int intField(const Value& object, const char* name, int fallback) const;
  float floatField(const Value& object, const char* name, float fallback) const;
  bool boolField(const Value& object, const char* name, bool fallback) const;
  // The fallback may be null.
  const char* textField(const Value& object, const char* name, const char* fallback) const;
  int arrayCount(const Value& object, const char* name, int fallback) const;
  // The element, or the shared null value when the index is outside the array.
  const Value& arrayItem(const Value& object, const char* name, int index) const;
  float floatArrayItem(const Value& object, const char* name, int index, float fallback) const;
  const char* textArrayItem(const Value& object, const char* name, int index, const char* fallback) const;
  const Value& elementAt(const Value& array, int index) const;
  bool isPresent(const Value& value) const { return !value.IsNull(); }
  bool isValidIndex(const Value& value, int index) const;
};

} // namespace editor
