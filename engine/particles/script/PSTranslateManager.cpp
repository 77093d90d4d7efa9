/*
 * Builds the translators of a particle script, decides which one handles a given object node, and
 * feeds top-level nodes to the system and material translators. The translators live in one array
 * indexed by role. findTranslatorRole() maps a node to a role by keyword and parent, and
 * findTranslator() turns that role into the pointer held in the array. Two extra raw pointers give
 * typed access to the system and material translators, so that a target can be bound before each
 * node is translated; they have to follow every change of their slots.
 */
#include "engine/particles/script/PSTranslateManager.h"

#include "engine/particles/script/PSAffectorTranslator.h"
#include "engine/particles/script/PSBehaviourTranslator.h"
#include "engine/particles/script/PSEmitterTranslator.h"
#include "engine/particles/script/PSEventHandlerTranslator.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSObserverTranslator.h"
#include "engine/particles/script/PSParticleSystem3DTranslator.h"
#include "engine/particles/script/PSRendererTranslator.h"
#include "engine/particles/script/PSScriptCompiler.h"
#include "engine/particles/script/PSScriptKeywords.h"
#include "engine/particles/script/PSTechniqueTranslator.h"

#include <string_view>

namespace engine
{

namespace
{

// Converts a role to its array index. The enumerators count up from 0, so System is slot 0 and
// Behaviour is slot 8, the last of the nine that roleCount provides. A new role needs a larger
// roleCount, or its index runs past the array.
std::size_t roleSlot(PSTranslatorRole role)
{
  return static_cast<std::size_t>(role);
}

// True when the object's parent is an object whose keyword is one of the two slots.
bool parentKeywordIs(const PSObjectAbstractNode& object, std::size_t first, std::size_t second)
{
  const PSAbstractNode* parent = object.parent;
  // An object at the top of a file has no parent and so matches no row of the table below: a lone
  // technique gets no role.
  if (parent == nullptr)
    return false;
  const std::string text = parent->valueText();
  return PSScriptKeywords::matches(text, first) || PSScriptKeywords::matches(text, second);
}

} // namespace

PSTranslateManager::PSTranslateManager()
{
  auto system = std::make_unique<PSParticleSystem3DTranslator>();
  // The typed pointer is taken before the move, while the local still owns the object. Moving a
  // unique_ptr does not move the object, so the pointer stays valid for as long as the slot keeps
  // it.
  systemTranslator = system.get();
  translators[roleSlot(PSTranslatorRole::System)] = std::move(system);
  translators[roleSlot(PSTranslatorRole::Technique)] = std::make_unique<PSTechniqueTranslator>();
  translators[roleSlot(PSTranslatorRole::Emitter)] = std::make_unique<PSEmitterTranslator>();
  translators[roleSlot(PSTranslatorRole::Renderer)] = std::make_unique<PSRendererTranslator>();
  translators[roleSlot(PSTranslatorRole::Affector)] = std::make_unique<PSAffectorTranslator>();
  auto material = std::make_unique<PSMaterialTranslator>();
  materialTranslator = material.get();
  translators[roleSlot(PSTranslatorRole::Material)] = std::move(material);
  translators[roleSlot(PSTranslatorRole::EventHandler)] = std::make_unique<PSEventHandlerTranslator>();
  translators[roleSlot(PSTranslatorRole::Observer)] = std::make_unique<PSObserverTranslator>();
  translators[roleSlot(PSTranslatorRole::Behaviour)] = std::make_unique<PSBehaviourTranslator>();
}

PSTranslateManager::~PSTranslateManager() = default;

PSTranslateManager* PSTranslateManager::shared()
{
  static const std::unique_ptr<PSTranslateManager> instance = std::make_unique<PSTranslateManager>();
  return instance.get();
}

std::optional<PSTranslatorRole> PSTranslateManager::findTranslatorRole(const PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return std::nullopt;
  using K = PSScriptKeywords;
  const std::string_view keyword = object->keyword;
  // Systems and materials are recognised by keyword alone, wherever they stand; the kinds in the
  // table also need a fitting parent.
  if (K::matches(keyword, K::system))
    return PSTranslatorRole::System;
  if (K::matches(keyword, K::material))
    return PSTranslatorRole::Material;

  // One row of the dispatch table: an object with this keyword, standing in a parent with that
  // keyword, gets this role.
  struct ChildRow
  {
    std::size_t keyword;
    std::size_t parent;
    PSTranslatorRole role;
  };
  static constexpr ChildRow rows[] = {
      {K::technique, K::system, PSTranslatorRole::Technique},
      {K::renderer, K::technique, PSTranslatorRole::Renderer},
      {K::emitter, K::technique, PSTranslatorRole::Emitter},
      {K::affector, K::technique, PSTranslatorRole::Affector},
      {K::behaviour, K::technique, PSTranslatorRole::Behaviour},
      {K::observer, K::technique, PSTranslatorRole::Observer},
      {K::handler, K::observer, PSTranslatorRole::EventHandler},
  };
  for (const ChildRow& row : rows)
  {
    // An alias is accepted as the parent in each row. For example, an emitter in a technique or in
    // an alias gives Emitter, while an emitter directly in a system matches its row's keyword but
    // not the parent, and falls through to no role.
    if (K::matches(keyword, row.keyword) && parentKeywordIs(*object, row.parent, K::alias))
      return row.role;
  }
  return std::nullopt;
}

PSScriptTranslator* PSTranslateManager::findTranslator(const PSAbstractNode* node) const
{
  const std::optional<PSTranslatorRole> role = findTranslatorRole(node);
  return role ? translators[roleSlot(*role)].get() : nullptr;
}

// Swaps the slot's owner and returns the old translator, so the caller decides how long that one
// lives. A null translator empties the slot, after which lookups for the role return null.
std::unique_ptr<PSScriptTranslator>
PSTranslateManager::assignTranslator(PSTranslatorRole role, std::unique_ptr<PSScriptTranslator> translator)
{
  std::unique_ptr<PSScriptTranslator> previous = std::move(translators[roleSlot(role)]);
  translators[roleSlot(role)] = std::move(translator);
  // Refreshed together with the slot, because the old pointer would dangle once the caller
  // destroys the returned translator. The cast gives null for a translator of another class;
  // translateParticleSystem() then still uses it, but without binding a system.
  if (role == PSTranslatorRole::System)
    systemTranslator = dynamic_cast<PSParticleSystem3DTranslator*>(translators[roleSlot(role)].get());
  if (role == PSTranslatorRole::Material)
    materialTranslator = dynamic_cast<PSMaterialTranslator*>(translators[roleSlot(role)].get());
  return previous;
}

PSScriptTranslator* PSTranslateManager::readTranslator(PSTranslatorRole role) const
{
  return translators[roleSlot(role)].get();
}

void PSTranslateManager::translateParticleSystem(PSParticleSystem3D* system, PSAbstractNodeList& nodes)
{
  PSScriptTranslator* translator = translators[roleSlot(PSTranslatorRole::System)].get();
  // With an empty slot no node is translated at all.
  if (translator == nullptr)
    return;
  for (auto& node : nodes)
  {
    // Bound again for every node, so each translation starts from this system even if an earlier
    // one changed the binding.
    if (systemTranslator != nullptr)
      systemTranslator->bindSystem(system);
    translator->translateNode(PSScriptCompiler::shared(), node.get());
  }
}

void PSTranslateManager::translateMaterials(PSMaterialStore* store, PSAbstractNodeList& nodes)
{
  PSScriptTranslator* translator = translators[roleSlot(PSTranslatorRole::Material)].get();
  if (translator == nullptr)
    return;
  for (auto& node : nodes)
  {
    // The same pattern as for systems: the store is bound anew before each node, and a replacement
    // translator of another class runs without a store.
    if (materialTranslator != nullptr)
      materialTranslator->bindMaterialStore(store);
    translator->translateNode(PSScriptCompiler::shared(), node.get());
  }
}

} // namespace engine
