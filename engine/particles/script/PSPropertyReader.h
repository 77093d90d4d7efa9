// Reading one property's values in a kind translator: each reader checks the value count and kind
// first (the check logs what is wrong) and then reads.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"
#include "engine/particles/PSDynamicAttribute.h"
#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/script/PSAbstractNode.h"
#include "engine/particles/script/PSDynamicAttributeTranslator.h"
#include "engine/particles/script/PSScriptContext.h"
#include "engine/particles/script/PSScriptTranslator.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace engine
{

class PSScriptCompiler;

// Whether a property or object name is one of the spellings a keyword has.
inline bool isScriptWordOneOf(const std::string& name, std::initializer_list<const char*> words)
{
  for (const char* word : words)
    if (name == word)
      return true;
  return false;
}

// The part (emitter, affector, ...) a kind translator configures: the context of the property's
// parent object, when it is of the asked type.
template <typename Base, typename T> T* scriptPartOf(PSAbstractNode* node)
{
  static_assert(std::is_base_of_v<Base, T>, "the part kind derives from its family");
  if (node == nullptr || node->parent == nullptr)
    return nullptr;
  return psContextAs<T>(node->parent->context);
}

struct PSPropertyReader
{
  PSScriptTranslator& translator;
  PSScriptCompiler* compiler;
  PSPropertyAbstractNode& property;

  const PSAbstractNode* first() const
  {
    return property.values.empty() ? nullptr : property.values.front().get();
  }
  bool check(PSValueCheck kind) const
  {
    return translator.checkPropertyValues(compiler, &property, property.name, kind);
  }
  bool number(float& out) const
  {
    return check(PSValueCheck::Float) && PSScriptTranslator::readFloatValue(first(), out);
  }
  bool flag(bool& out) const
  {
    return check(PSValueCheck::Bool) && PSScriptTranslator::readBoolValue(first(), out);
  }
  bool text(std::string& out) const
  {
    return check(PSValueCheck::String) && PSScriptTranslator::readStringValue(first(), out);
  }
  bool vector3(Vector3F& out) const
  {
    return check(PSValueCheck::Vector3) &&
           PSScriptTranslator::readVector3Values(property.values.begin(), property.values.end(), out, 3);
  }
  bool rotation(Rotation4F& out) const
  {
    return check(PSValueCheck::Rotation) &&
           PSScriptTranslator::readRotationValues(property.values.begin(), property.values.end(), out, 4);
  }
  bool colour(Vector4F& out) const
  {
    out = Vector4F(0, 0, 0, 0);
    return check(PSValueCheck::Colour) &&
           PSScriptTranslator::readVector4Values(property.values.begin(), property.values.end(), out, 4);
  }
  bool index(std::uint16_t& out) const
  {
    std::uint32_t value = 0;
    if (!check(PSValueCheck::UInt) || !PSScriptTranslator::readUIntValue(first(), value))
      return false;
    out = static_cast<std::uint16_t>(value & 0xFFFFu);
    return true;
  }
  bool count(std::uint32_t& out) const
  {
    return check(PSValueCheck::UInt) && PSScriptTranslator::readUIntValue(first(), out);
  }
  // A count that sizes buffers: negative numbers are refused with a log line instead of wrapping.
  bool sizeCount(std::uint32_t& out) const
  {
    return check(PSValueCheck::UInt) && PSScriptTranslator::readCountValue(first(), property.name, out);
  }
  // A number made into a fixed attribute (owned by the caller); null when it does not read.
  PSDynamicAttribute* fixed() const
  {
    float value = 0.0f;
    return number(value) ? psMakeFixedAttribute(value) : nullptr;
  }
  // The position of the word in the list, or -1.
  int word(std::initializer_list<const char*> words) const
  {
    std::string read;
    if (!text(read))
      return -1;
    int at = 0;
    for (const char* listed : words)
    {
      if (read == listed)
        return at;
      ++at;
    }
    return -1;
  }
};

// A number handed to the part's setter as a fixed attribute; false (nothing handed) when it does
// not read.
template <typename T>
bool psGiveFixed(const PSPropertyReader& read, T* part, void (T::*setter)(PSDynamicAttribute*))
{
  PSDynamicAttribute* attribute = read.fixed();
  if (attribute == nullptr)
    return false;
  (part->*setter)(attribute);
  return true;
}

// The attribute object of a child node handed to the setter of the part its parent object made;
// false when the parent made no part of that kind.
template <typename T>
bool psGiveChildAttribute(PSScriptCompiler* compiler, PSAbstractNode* node,
                          void (T::*setter)(PSDynamicAttribute*))
{
  T* part = node != nullptr && node->parent != nullptr ? psContextAs<T>(node->parent->context) : nullptr;
  if (part == nullptr)
    return false;
  (part->*setter)(PSDynamicAttributeTranslator::translateAttribute(compiler, node));
  return true;
}

} // namespace engine
