/*
 * Turns a "technique" object node into a PSParticleSystem3D and configures it from the node's
 * children. translateNode() creates the system and publishes it in the technique member and in the
 * node's context. It then walks the children in script order, handing objects to the inherited
 * translateChildNode() and properties to translateProperty(). The technique member is the state
 * both methods share, and it has to be set before the first property is translated.
 */
#include "engine/particles/script/PSTechniqueTranslator.h"
#include "engine/particles/script/PSScriptContext.h"

#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSScriptKeywords.h"

namespace engine
{

void PSTechniqueTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  // Created only after the node is known to be an object, so any other node leaves the previous
  // technique and its context untouched.
  PSParticleSystem3D* made = PSParticleSystem3D::make();
  if (made == nullptr)
    return;
  technique = made;
  // A technique joins the system it is written in; an inherited context of another kind is not one.
  if (object->parent != nullptr)
    if (auto* system = psContextAs<PSParticleSystem3D>(object->parent->context))
      system->attachChild(made);
  made->assignName(object->name);
  // Set before the loop over the children, because a child translator can reach this technique
  // only through its parent object's context, just as the system was looked up above.
  object->context = made;

  for (auto& child : object->children)
  {
    // Objects are tested first, then properties; whatever is neither is reported and the loop goes
    // on, so one stray node does not stop the rest of the technique.
    if (asObjectNode(child.get()) != nullptr)
      translateChildNode(compiler, child.get());
    else if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
      translateProperty(compiler, *property);
    else
      noteUnexpectedNode(compiler, child.get());
  }
}

void PSTechniqueTranslator::translateProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property)
{
  using K = PSScriptKeywords;
  PSParticleSystem3D* made = technique;
  const std::string& name = property.name;
  // Null when the property has no values. Each branch runs check() before it reads first, and the
  // short-circuit keeps the read from happening after a failed check.
  const PSAbstractNode* first = property.values.empty() ? nullptr : property.values.front().get();
  const auto check = [&](PSValueCheck kind) { return checkPropertyValues(compiler, &property, name, kind); };
  bool flag = false;
  float number = 0.0f;
  std::uint32_t count = 0;

  if (K::matches(name, K::enabled))
  {
    if (check(PSValueCheck::Bool) && readBoolValue(first, flag))
      made->assignEnabled(flag);
  }
  else if (K::matches(name, K::position))
  {
    Vector3F position;
    if (check(PSValueCheck::Vector3) &&
        readVector3Values(property.values.begin(), property.values.end(), position, 3))
      made->assignPosition3D(position);
  }
  else if (K::matches(name, K::keepLocal))
  {
    if (check(PSValueCheck::Bool) && readBoolValue(first, flag))
      made->assignKeepLocal(flag);
  }
  else if (K::matches(name, K::visualParticleQuota))
  {
    if (check(PSValueCheck::UInt) && readCountValue(first, name, count))
      made->assignParticleQuota(count);
  }
  else if (K::matches(name, K::emittedEmitterQuota))
  {
    if (check(PSValueCheck::UInt) && readCountValue(first, name, count))
      made->assignEmitterQuota(count);
  }
  else if (K::matches(name, K::emittedTechniqueQuota))
  {
    if (check(PSValueCheck::UInt) && readCountValue(first, name, count))
      made->assignSystemQuota(count);
  }
  else if (K::matches(name, K::material))
  {
    std::string materialName;
    if (!check(PSValueCheck::String) || !readStringValue(first, materialName))
      return;
    made->assignMaterialName(materialName);
    // The name is assigned even when the store has no such material; in that case the blend
    // factors stay as they were. A lookup that succeeds takes them from the material.
    if (const PSMaterial* material = PSMaterialStore::shared()->findMaterial(materialName))
      made->assignBlend(material->blend);
  }
  else if (K::matches(name, K::defaultParticleWidth) || K::matches(name, K::defaultParticleHeight) ||
           K::matches(name, K::defaultParticleDepth))
  {
    if (!check(PSValueCheck::Float) || !readFloatValue(first, number))
      return;
    // The three size keywords share one check and one read, so only the target is chosen here. The
    // last else can only be the depth keyword, since the outer condition admits no fourth word.
    if (K::matches(name, K::defaultParticleWidth))
      made->assignDefaultWidth(number);
    else if (K::matches(name, K::defaultParticleHeight))
      made->assignDefaultHeight(number);
    else
      made->assignDefaultDepth(number);
  }
  else if (K::matches(name, K::maxVelocity))
  {
    if (check(PSValueCheck::Float) && readFloatValue(first, number))
      made->assignSpeedLimit(number);
  }
  else
  {
    // The affector and system quotas, the level of detail, spatial hashing and aliases are
    // accepted words without an effect here, like every unknown property.
    noteUnexpectedProperty(compiler, &property);
  }
}

} // namespace engine
