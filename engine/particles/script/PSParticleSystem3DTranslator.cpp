/*
 * Walks the children of a script object once, in script order, and writes what it reads into the
 * system bound beforehand with bindSystem. Properties are checked, read and assigned here, while
 * child objects go to other translators. A child that fits neither way is reported and the walk
 * goes on.
 */
#include "engine/particles/script/PSParticleSystem3DTranslator.h"

#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSScriptKeywords.h"

namespace engine
{

void PSParticleSystem3DTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  // An unnamed system configures nothing.
  if (object == nullptr || object->name.empty() || boundSystem == nullptr)
    return;
  PSParticleSystem3D* system = boundSystem;
  // Set before the children are walked, so that their translators can find the system in the
  // parent's context.
  object->context = system;
  system->assignName(object->name);

  using K = PSScriptKeywords;
  for (auto& child : object->children)
  {
    if (asObjectNode(child.get()) != nullptr)
    {
      translateChildNode(compiler, child.get());
      continue;
    }
    PSPropertyAbstractNode* property = asPropertyNode(child.get());
    if (property == nullptr)
    {
      noteUnexpectedNode(compiler, child.get());
      continue;
    }
    const std::string& name = property->name;
    // Null for a property without values; the value check comes before the read in each condition
    // below.
    const PSAbstractNode* first = property->values.empty() ? nullptr : property->values.front().get();
    if (K::matches(name, K::scale))
    {
      Vector3F scale;
      // Nothing is assigned until all three components are read, so a bad line leaves every axis
      // as it was.
      if (checkPropertyValues(compiler, property, name, PSValueCheck::Vector3) &&
          readVector3Values(property->values.begin(), property->values.end(), scale, 3))
      {
        system->assignScaleX(scale.x);
        system->assignScaleY(scale.y);
        system->assignScaleZ(scale.z);
      }
    }
    else if (K::matches(name, K::scaleVelocity))
    {
      float value = 0.0f;
      if (checkPropertyValues(compiler, property, name, PSValueCheck::Float) && readFloatValue(first, value))
        system->assignSpeedFactor(value);
    }
    else if (K::matches(name, K::keepLocal))
    {
      bool value = false;
      if (checkPropertyValues(compiler, property, name, PSValueCheck::Bool) && readBoolValue(first, value))
        system->assignKeepLocal(value);
    }
    else
    {
      noteUnexpectedProperty(compiler, property);
    }
  }
}

} // namespace engine
