/*
 * Creates a dynamic attribute of the kind named by a script object and fills it from the object's
 * properties. translateNode chooses the class, translateProperty sends each value to the setter of
 * that class, and the finished attribute is placed in the object's context. translateAttribute
 * wraps these steps for owners and empties the context as it takes the result.
 */
#include "engine/particles/script/PSDynamicAttributeTranslator.h"

#include "engine/particles/PSDynamicAttribute.h"

#include <new>

namespace engine
{

void PSDynamicAttributeTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  const std::string& kind = object->name;
  if (kind == "dyn_random")
    attribute = new (std::nothrow) PSDynamicAttributeRandom();
  else if (kind == "dyn_curved_linear" || kind == "dyn_curved_spline")
    attribute = new (std::nothrow) PSDynamicAttributeCurved();
  else if (kind == "dyn_oscillate")
    attribute = new (std::nothrow) PSDynamicAttributeOscillate();
  else
    attribute = new (std::nothrow) PSDynamicAttributeFixed();
  // The nothrow form of new gives null when memory runs out. The context is then left unset, and
  // no child is read.
  if (attribute == nullptr)
    return;
  for (auto& child : object->children)
  {
    if (asObjectNode(child.get()) != nullptr)
      translateChildNode(compiler, child.get());
    else if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
      translateProperty(compiler, *property);
    else
      noteUnexpectedNode(compiler, child.get());
  }
  // Published only after the children have been read, so whoever finds the attribute here gets it
  // with its values.
  object->context = attribute;
}

void PSDynamicAttributeTranslator::translateProperty(PSScriptCompiler* compiler,
                                                     PSPropertyAbstractNode& property)
{
  const std::string& name = property.name;
  const PSAbstractNode* first = property.values.empty() ? nullptr : property.values.front().get();
  const auto check = [&](PSValueCheck kind) { return checkPropertyValues(compiler, &property, name, kind); };
  // The kind guards the static casts below: each is made only after the kind matches the class. A
  // known name on the wrong kind, such as "min" on an oscillating attribute, is dropped without a
  // report, while an unknown name is reported.
  const PSDynamicAttribute::Kind kind = attribute->readKind();
  float number = 0.0f;
  // The check runs first, so first is not read for a row that the check refuses.
  const auto readNumber = [&] { return check(PSValueCheck::Float) && readFloatValue(first, number); };

  if (name == "min" || name == "max")
  {
    if (kind != PSDynamicAttribute::Random || !readNumber())
      return;
    auto* random = static_cast<PSDynamicAttributeRandom*>(attribute);
    if (name == "min")
      random->assignMinimum(number);
    else
      random->assignMaximum(number);
  }
  else if (name == "control_point")
  {
    Vector2F point;
    // Each row adds one point, so a curve is written as several "control_point" rows; a row that
    // fails adds none.
    if (kind == PSDynamicAttribute::Curved && check(PSValueCheck::Vector2) &&
        readVector2Values(property.values.begin(), property.values.end(), point, 2))
      static_cast<PSDynamicAttributeCurved*>(attribute)->addControlPoint(point.x, point.y);
  }
  else if (name == "oscillate_frequency" || name == "oscillate_phase" || name == "oscillate_base" ||
           name == "oscillate_amplitude")
  {
    if (kind != PSDynamicAttribute::Oscillate || !readNumber())
      return;
    auto* wave = static_cast<PSDynamicAttributeOscillate*>(attribute);
    if (name == "oscillate_frequency")
      wave->assignFrequency(number);
    else if (name == "oscillate_phase")
      wave->assignPhase(number);
    else if (name == "oscillate_base")
      wave->assignBase(number);
    else
      wave->assignAmplitude(number);
  }
  else if (name == "oscillate_type")
  {
    std::string word;
    if (kind != PSDynamicAttribute::Oscillate || !check(PSValueCheck::String) ||
        !readStringValue(first, word))
      return;
    auto* wave = static_cast<PSDynamicAttributeOscillate*>(attribute);
    // Any other word leaves the wave type as it was.
    if (word == "sine")
      wave->assignWaveType(PSDynamicAttributeOscillate::Sine);
    else if (word == "square")
      wave->assignWaveType(PSDynamicAttributeOscillate::Square);
  }
  else
  {
    noteUnexpectedProperty(compiler, &property);
  }
}

PSDynamicAttribute* PSDynamicAttributeTranslator::translateAttribute(PSScriptCompiler* compiler,
                                                                     PSAbstractNode* node)
{
  // A fresh translator for each call keeps the attribute pointer of one object from reaching the
  // next.
  PSDynamicAttributeTranslator translator;
  translator.translateNode(compiler, node);
  if (node == nullptr)
    return nullptr;
  // The owner takes the attribute; the node must not hand it out twice.
  auto* made = static_cast<PSDynamicAttribute*>(node->context);
  node->context = nullptr;
  return made;
}

} // namespace engine
