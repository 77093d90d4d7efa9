/*
 * Makes a behaviour from a "behaviour" object, attaches it to the particle system in the parent's
 * context and then offers each child to the kind translator. Children it declines are translated
 * as ordinary objects or reported as unexpected.
 */
#include "engine/particles/script/PSBehaviourTranslator.h"

#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSScriptContext.h"

namespace engine
{

PSScriptTranslator* PSBehaviourTranslator::findKindTranslator(const std::string& type)
{
  // A single static instance serves all calls, so callers must not delete it.
  static PSSlaveBehaviourTranslator slave;
  return type == "Slave" ? &slave : nullptr;
}

void PSBehaviourTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr || object->name.empty())
    return;
  const std::string type = object->name;
  // Looked up before the registry is asked, so an unknown type word creates nothing.
  PSScriptTranslator* kind = findKindTranslator(type);
  if (kind == nullptr)
    return;
  PSBehaviour* made = PSBehaviourRegistry::singleton().makeBehaviour(type);
  behaviour = made;
  if (made == nullptr)
    return;
  made->factoryKey = type;
  if (object->parent != nullptr)
    if (auto* technique = psContextAs<PSParticleSystem3D>(object->parent->context))
      technique->attachBehaviourTemplate(made);
  // Set before the loop, so the behaviour can already be found through the parent while its
  // children are handled.
  object->context = made;
  for (auto& child : object->children)
  {
    if (PSObjectAbstractNode* childObject = asObjectNode(child.get()))
    {
      if (!kind->acceptChildObject(compiler, childObject))
        translateChildNode(compiler, childObject);
    }
    else if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
    {
      if (!kind->acceptChildProperty(compiler, property))
        noteUnexpectedProperty(compiler, property);
    }
    else
    {
      noteUnexpectedNode(compiler, child.get());
    }
  }
}

} // namespace engine
