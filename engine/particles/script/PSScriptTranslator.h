// The base of every particle script translator: the virtual operations a translator overrides, the
// dispatch of child objects to their translators, and the static value readers and property checks
// that every translator reads property values through.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"
#include "engine/particles/script/PSAbstractNode.h"

#include <cstdint>
#include <string>

namespace engine
{

class PSScriptCompiler;

enum class PSValueCheck : std::int32_t
{
  Float = 0,
  Bool = 1,
  UInt = 2,
  Int = 3,
  String = 4,
  Vector2 = 5,
  Vector3 = 6,
  Vector4 = 7,
  Colour = 8,
  Rotation = 9,
};

class PSScriptTranslator
{
public:
  using NodeIterator = PSAbstractNodeList::const_iterator;

  PSScriptTranslator() = default;
  PSScriptTranslator(const PSScriptTranslator&) = delete;
  PSScriptTranslator& operator=(const PSScriptTranslator&) = delete;
  virtual ~PSScriptTranslator() = default;

  // Configures engine objects from one compiled node.
  virtual void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node);
  // Let a specialised translator take a property or child object its generic translator does not
  // know.
  virtual bool acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node);
  virtual bool acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node);

  // Hands an object node to the translator the translate manager picks for it; anything else, or
  // an object without a translator, is ignored.
  void translateChildNode(PSScriptCompiler* compiler, PSAbstractNode* node);
  // Unexpected nodes and unknown properties are ignored without a message.
  void noteUnexpectedNode(PSScriptCompiler* compiler, PSAbstractNode* node);
  void noteUnexpectedProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode* property);

  // Single values, normally a property's first value. False when the node is not an atom or its
  // text does not start with a number (leading blanks skipped, trailing characters ignored).
  static bool readFloatValue(const PSAbstractNode* node, float& out);
  // A minus sign is accepted and wraps, as the C library's "%u" reads.
  static bool readUIntValue(const PSAbstractNode* node, std::uint32_t& out);
  // A count that sizes stores or buffers (a quota, a number of elements): as readUIntValue, but a
  // negative or out-of-range number is refused with a log line naming the property, instead of
  // wrapping into a count of about four thousand million.
  static bool readCountValue(const PSAbstractNode* node, const std::string& propertyName, std::uint32_t& out);
  // True for an atom; the value is true only for the exact text "true".
  static bool readBoolValue(const PSAbstractNode* node, bool& out);
  static bool readStringValue(const PSAbstractNode* node, std::string& out);

  // Read at most maxCount values from the range, storing each component as it is read; false at
  // the first value that is not a number (the components before it stay stored), else true when
  // maxCount values were read or the type's full size was reached. The rotation's script order is
  // w, x, y, z.
  static bool readVector2Values(NodeIterator first, NodeIterator end, Vector2F& out, std::uint32_t maxCount);
  static bool readVector3Values(NodeIterator first, NodeIterator end, Vector3F& out, std::uint32_t maxCount);
  static bool readVector4Values(NodeIterator first, NodeIterator end, Vector4F& out, std::uint32_t maxCount);
  static bool readRotationValues(NodeIterator first, NodeIterator end, Rotation4F& out,
                                 std::uint32_t maxCount);

  bool checkHasValues(PSScriptCompiler* compiler, const PSPropertyAbstractNode* property) const;
  bool checkAtMostValues(PSScriptCompiler* compiler, const PSPropertyAbstractNode* property,
                         const std::string& keyword, std::uint32_t count) const;
  bool checkValueCountBetween(PSScriptCompiler* compiler, const PSPropertyAbstractNode* property,
                              const std::string& keyword, std::uint32_t minimum, std::uint32_t maximum) const;
  // Whether the property's values suit the kind; numbers read here are thrown away.
  bool checkPropertyValues(PSScriptCompiler* compiler, const PSPropertyAbstractNode* property,
                           const std::string& keyword, PSValueCheck check) const;
};

} // namespace engine
