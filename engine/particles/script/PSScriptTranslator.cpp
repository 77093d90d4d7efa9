/*
 * Turns the values of compiled script properties into numbers, flags, texts and vectors, and
 * passes child objects on to the translator registered for them. Single-value readers take the
 * text out of an atom node and scan it; the vector and rotation readers run the float reader over
 * a range of nodes. The property checks use the same scanners and readers with throwaway results,
 * so a check and the later read agree on what counts as a number. The base class holds no data of
 * its own, and its overridable operations do nothing or decline, so a derived translator overrides
 * just what it handles.
 */
#include "engine/particles/script/PSScriptTranslator.h"

#include "engine/particles/script/PSTranslateManager.h"

#include "engine/foundation/DataRefusalLog.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace engine
{

namespace
{

// The number at the start of the text as sscanf's "%f", "%u" and "%d" take it, through the strto
// functions so that out-of-range texts have a defined result.
bool scanFloat(const std::string& text, float& out)
{
  const char* start = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  // An unmoved end pointer means no number was found, which a result of zero alone could not show:
  // "0" and "abc" both give 0. The output is left untouched in that case.
  if (end == start)
    return false;
  out = value;
  return true;
}

bool scanUnsigned(const std::string& text, std::uint32_t& out)
{
  const char* start = text.c_str();
  char* end = nullptr;
  const unsigned long value = std::strtoul(start, &end, 10);
  if (end == start)
    return false;
  // Keeps the low 32 bits. "-1" gives 4294967295 whatever the width of long; "4294967296" gives 0
  // where long has 64 bits, but is clamped to 4294967295 where it has 32.
  out = static_cast<std::uint32_t>(value);
  return true;
}

bool scanSigned(const std::string& text, std::int32_t& out)
{
  const char* start = text.c_str();
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  if (end == start)
    return false;
  // Going through the unsigned types makes the narrowing keep the low 32 bits. With a 64-bit long,
  // "4294967295" becomes -1; with a 32-bit long, strtol has already clamped it to 2147483647.
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
  return true;
}

// Reads up to maxCount numbers into the components in order; see readVector3Values.
template <std::size_t N>
bool readComponents(PSScriptTranslator::NodeIterator first, PSScriptTranslator::NodeIterator end,
                    float* const (&components)[N], std::uint32_t maxCount)
{
  // Counts the values read, which may run past the number of components when maxCount is larger
  // than the type.
  std::uint32_t readCount = 0;
  for (; first != end && readCount < maxCount; ++first)
  {
    float value = 0.0f;
    if (!PSScriptTranslator::readFloatValue(first->get(), value))
      return false;
    // Numbers beyond the type's size are read and checked, but have nowhere to go.
    if (readCount < N)
      *components[readCount] = value;
    ++readCount;
  }
  // A range that ends early fails although its values are already stored: two values for a
  // three-component read with maxCount 3 set x and y and return false. With maxCount 2 the same
  // two values succeed and z keeps what the caller had in it.
  return readCount == maxCount || readCount >= N;
}

} // namespace

void PSScriptTranslator::translateNode(PSScriptCompiler*, PSAbstractNode*)
{
}

bool PSScriptTranslator::acceptChildProperty(PSScriptCompiler*, PSAbstractNode*)
{
  // False tells the caller that the node was not taken.
  return false;
}

bool PSScriptTranslator::acceptChildObject(PSScriptCompiler*, PSAbstractNode*)
{
  return false;
}

void PSScriptTranslator::translateChildNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // Properties and atoms stop here, so the manager is asked for object nodes only.
  if (asObjectNode(node) == nullptr)
    return;
  if (PSScriptTranslator* translator = PSTranslateManager::shared()->findTranslator(node))
    translator->translateNode(compiler, node);
}

void PSScriptTranslator::noteUnexpectedNode(PSScriptCompiler*, PSAbstractNode*)
{
}

void PSScriptTranslator::noteUnexpectedProperty(PSScriptCompiler*, PSPropertyAbstractNode*)
{
}

bool PSScriptTranslator::readFloatValue(const PSAbstractNode* node, float& out)
{
  const PSAtomAbstractNode* atom = asAtomNode(node);
  // The null test must come first, since the scan reads the atom's text.
  return atom != nullptr && scanFloat(atom->value, out);
}

bool PSScriptTranslator::readUIntValue(const PSAbstractNode* node, std::uint32_t& out)
{
  const PSAtomAbstractNode* atom = asAtomNode(node);
  return atom != nullptr && scanUnsigned(atom->value, out);
}

bool PSScriptTranslator::readCountValue(const PSAbstractNode* node, const std::string& propertyName,
                                        std::uint32_t& out)
{
  const PSAtomAbstractNode* atom = asAtomNode(node);
  if (atom == nullptr)
    return false;
  const char* start = atom->value.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a leftover ERANGE from an earlier call
  // would make a good count look out of range.
  errno = 0;
  // A long long has at least 64 bits on every platform, so the signed value can be compared with
  // the 32-bit limit before narrowing: "4294967295" passes, "4294967296" and "-1" are refused.
  const long long value = std::strtoll(start, &end, 10);
  // Text without a leading number fails quietly; the log line below is kept for numbers outside
  // the range.
  if (end == start)
    return false;
  if (value < 0 || errno == ERANGE || value > static_cast<long long>(UINT32_MAX))
  {
    engineutil::logDataRefusal("PSScriptTranslator: %s %s is not a count; the property is ignored",
                               propertyName.c_str(), atom->value.c_str());
    return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

bool PSScriptTranslator::readBoolValue(const PSAbstractNode* node, bool& out)
{
  const PSAtomAbstractNode* atom = asAtomNode(node);
  if (atom == nullptr)
    return false;
  // Any other word, such as "True", "1" or "yes", reads as false and still counts as a successful
  // read.
  out = atom->value == "true";
  return true;
}

bool PSScriptTranslator::readStringValue(const PSAbstractNode* node, std::string& out)
{
  const PSAtomAbstractNode* atom = asAtomNode(node);
  if (atom == nullptr)
    return false;
  out = atom->value;
  return true;
}

bool PSScriptTranslator::readVector2Values(NodeIterator first, NodeIterator end, Vector2F& out,
                                           std::uint32_t maxCount)
{
  // The array length gives the shared reader its component count, and the array order decides
  // which script value lands where.
  float* const components[] = {&out.x, &out.y};
  return readComponents(first, end, components, maxCount);
}

bool PSScriptTranslator::readVector3Values(NodeIterator first, NodeIterator end, Vector3F& out,
                                           std::uint32_t maxCount)
{
  float* const components[] = {&out.x, &out.y, &out.z};
  return readComponents(first, end, components, maxCount);
}

bool PSScriptTranslator::readVector4Values(NodeIterator first, NodeIterator end, Vector4F& out,
                                           std::uint32_t maxCount)
{
  float* const components[] = {&out.x, &out.y, &out.z, &out.w};
  return readComponents(first, end, components, maxCount);
}

bool PSScriptTranslator::readRotationValues(NodeIterator first, NodeIterator end, Rotation4F& out,
                                            std::uint32_t maxCount)
{
  // w stands first because the script writes it first; "1 0 0 0" gives w = 1 and x, y, z = 0.
  float* const components[] = {&out.w, &out.x, &out.y, &out.z};
  return readComponents(first, end, components, maxCount);
}

bool PSScriptTranslator::checkHasValues(PSScriptCompiler*, const PSPropertyAbstractNode* property) const
{
  return !property->values.empty();
}

bool PSScriptTranslator::checkAtMostValues(PSScriptCompiler*, const PSPropertyAbstractNode* property,
                                           const std::string&, std::uint32_t count) const
{
  // An empty property passes, so a caller that needs a value must check for that separately.
  return property->values.size() <= count;
}

bool PSScriptTranslator::checkValueCountBetween(PSScriptCompiler*, const PSPropertyAbstractNode* property,
                                                const std::string&, std::uint32_t minimum,
                                                std::uint32_t maximum) const
{
  const std::size_t count = property->values.size();
  // Both limits are included: 2 to 4 accepts two, three and four values.
  return minimum <= count && count <= maximum;
}

bool PSScriptTranslator::checkPropertyValues(PSScriptCompiler*, const PSPropertyAbstractNode* property,
                                             const std::string&, PSValueCheck check) const
{
  const PSAbstractNodeList& values = property->values;
  if (values.empty())
    return false;
  // Stays null for several values or for one that is not an atom, so the scalar kinds below refuse
  // both with one test.
  const PSAtomAbstractNode* single = values.size() == 1 ? asAtomNode(values.front().get()) : nullptr;
  switch (check)
  {
  case PSValueCheck::Float:
  {
    float ignored = 0.0f;
    return single != nullptr && scanFloat(single->value, ignored);
  }
  case PSValueCheck::UInt:
  {
    std::uint32_t ignored = 0;
    return single != nullptr && scanUnsigned(single->value, ignored);
  }
  case PSValueCheck::Int:
  {
    std::int32_t ignored = 0;
    return single != nullptr && scanSigned(single->value, ignored);
  }
  case PSValueCheck::Bool:
    // The word itself is left to the reader, which takes anything but "true" as false.
    return single != nullptr;
  case PSValueCheck::String:
    // Only the number of values is tested; a single node that is not an atom passes here and is
    // turned down by the string reader.
    return values.size() == 1;
  case PSValueCheck::Vector2:
  {
    Vector2F ignored;
    // The size test refuses extra values and the reader refuses missing ones, so together they
    // require exactly two numbers. The larger vectors and the rotation work the same way with 3
    // and 4.
    return values.size() <= 2 && readVector2Values(values.begin(), values.end(), ignored, 2);
  }
  case PSValueCheck::Vector3:
  {
    Vector3F ignored;
    return values.size() <= 3 && readVector3Values(values.begin(), values.end(), ignored, 3);
  }
  case PSValueCheck::Vector4:
  {
    Vector4F ignored;
    return values.size() <= 4 && readVector4Values(values.begin(), values.end(), ignored, 4);
  }
  case PSValueCheck::Rotation:
  {
    Rotation4F ignored;
    return values.size() <= 4 && readRotationValues(values.begin(), values.end(), ignored, 4);
  }
  case PSValueCheck::Colour:
    // Three or four values pass by count alone; whether they are numbers shows when they are read.
    return values.size() == 3 || values.size() == 4;
  }
  return true;
}

} // namespace engine
