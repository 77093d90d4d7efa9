/*
 * Fills event handlers from the "handler" objects of a particle script. PSEventHandlerTranslator
 * pairs each type word with a translator for that kind's properties, has PSEventHandlerRegistry
 * make the handler and attaches it to the enclosing PSObserver. The kind translators take one
 * property node at a time: they fetch the handler the node belongs to, match the property name and
 * write what they read straight into it. They keep no state between calls, and a false result
 * means the property was unknown or did not read completely.
 */
#include "engine/particles/script/PSEventHandlerTranslator.h"

#include "engine/particles/PSEventHandlers.h"
#include "engine/particles/PSObserver.h"
#include "engine/particles/script/PSPropertyReader.h"
#include "engine/particles/script/PSScriptContext.h"

namespace engine
{

namespace pshandlertranslatordetail
{

// Callers test the result for null before they use it, because they write the handler's fields
// directly through this pointer.
template <typename T> T* handlerOf(PSAbstractNode* node)
{
  return scriptPartOf<PSEventHandler, T>(node);
}

} // namespace pshandlertranslatordetail

PSEventHandlerTranslator::PSEventHandlerTranslator()
{
  // A new kind needs its word in two places: here, for the translator of its properties, and in
  // PSEventHandlerRegistry, which makes the handler from a type word. Kinds without properties are
  // registered too, with translators that override nothing.
  addKind("DoAffector", std::make_unique<PSDoAffectorEventHandlerTranslator>());
  addKind("DoEnableComponent", std::make_unique<PSDoEnableComponentEventHandlerTranslator>());
  addKind("DoExpire", std::make_unique<PSDoExpireEventHandlerTranslator>());
  addKind("DoFreeze", std::make_unique<PSDoFreezeEventHandlerTranslator>());
  addKind("DoPlacementParticle", std::make_unique<PSDoPlacementParticleEventHandlerTranslator>());
  addKind("DoScale", std::make_unique<PSDoScaleEventHandlerTranslator>());
  addKind("DoStopSystem", std::make_unique<PSDoStopSystemEventHandlerTranslator>());
}

void PSEventHandlerTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // The shared part code does the walking; the two callbacks supply what is particular to
  // handlers, namely how one is made from a type word and how the observer takes it.
  translatePart<PSObserver>(
      compiler, node, handler,
      [](const std::string& type) { return PSEventHandlerRegistry::singleton().makeHandler(type); },
      [](PSObserver& observer, PSEventHandler* made) { observer.attachHandler(made); });
}

bool PSEventHandlerTranslator::translateCommonProperty(PSScriptCompiler*, PSPropertyAbstractNode&)
{
  return false;
}

bool PSDoAffectorEventHandlerTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* handler = pshandlertranslatordetail::handlerOf<PSDoAffectorEventHandler>(node);
  if (property == nullptr || handler == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // The reader's own result is returned, so a known name with an unreadable value gives false just
  // as an unknown name does.
  if (property->name == "force_affector")
    return read.text(handler->affectorName);
  if (property->name == "pre_post")
    return read.flag(handler->prePost);
  return false;
}

// Takes up to three values in fixed order: kind, name, on or off. For example, "enable_component
// emitter_component Sparks false" sets the kind to Emitter, the name to "Sparks" and
// enableComponent to false, and returns true.
bool PSDoEnableComponentEventHandlerTranslator::acceptChildProperty(PSScriptCompiler* compiler,
                                                                    PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* handler = pshandlertranslatordetail::handlerOf<PSDoEnableComponentEventHandler>(node);
  if (property == nullptr || handler == nullptr || property->name != "enable_component")
    return false;
  // Each value that reads is stored as it comes; a property cut short keeps what it stored.
  if (!checkAtMostValues(compiler, property, property->name, 3) || property->values.empty())
    return false;
  const auto& values = property->values;
  std::string word;
  if (asAtomNode(values[0].get()) == nullptr || !readStringValue(values[0].get(), word))
    return false;
  // A word outside these four leaves componentKind as it was, and reading goes on to the name.
  if (word == "emitter_component")
    handler->componentKind = PSDoEnableComponentEventHandler::Emitter;
  else if (word == "affector_component")
    handler->componentKind = PSDoEnableComponentEventHandler::Affector;
  else if (word == "observer_component")
    handler->componentKind = PSDoEnableComponentEventHandler::Observer;
  else if (word == "technique_component")
    handler->componentKind = PSDoEnableComponentEventHandler::Technique;
  std::string componentName;
  if (values.size() < 2 || asAtomNode(values[1].get()) == nullptr ||
      !readStringValue(values[1].get(), componentName))
    return false;
  handler->componentName = componentName;
  // The result tells whether the third value was there and read, not what it was: a readable
  // "false" still returns true. With two values the kind and name are already stored, yet the
  // result is false.
  return values.size() >= 3 && readBoolValue(values[2].get(), handler->enableComponent);
}

bool PSDoPlacementParticleEventHandlerTranslator::acceptChildProperty(PSScriptCompiler* compiler,
                                                                      PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* handler = pshandlertranslatordetail::handlerOf<PSDoPlacementParticleEventHandler>(node);
  if (property == nullptr || handler == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  if (name == "force_emitter")
  {
    // The name is read into a local first, so the setter is not called when the value does not
    // read.
    std::string emitterName;
    if (!read.text(emitterName))
      return false;
    handler->assignForceEmitterName(emitterName);
    return true;
  }
  if (name == "number_of_particles")
    return read.count(handler->particlesPerEvent);
  // Ties a script keyword to the handler field it sets. The two names can differ, as
  // inherit_time_to_live and inheritLifeSpan do, so a new flag needs just a row in the table.
  struct FlagRow
  {
    const char* keyword;
    bool PSDoPlacementParticleEventHandler::*flag;
  };
  static constexpr FlagRow flags[] = {
      {"inherit_position", &PSDoPlacementParticleEventHandler::inheritPosition},
      {"inherit_direction", &PSDoPlacementParticleEventHandler::inheritDirection},
      {"inherit_orientation", &PSDoPlacementParticleEventHandler::inheritOrientation},
      {"inherit_time_to_live", &PSDoPlacementParticleEventHandler::inheritLifeSpan},
      {"inherit_mass", &PSDoPlacementParticleEventHandler::inheritMass},
      {"inherit_texture_coord", &PSDoPlacementParticleEventHandler::inheritFrame},
      {"inherit_colour", &PSDoPlacementParticleEventHandler::inheritColour},
      {"inherit_width", &PSDoPlacementParticleEventHandler::inheritWidth},
      {"inherit_height", &PSDoPlacementParticleEventHandler::inheritHeight},
      {"inherit_depth", &PSDoPlacementParticleEventHandler::inheritDepth},
  };
  for (const FlagRow& row : flags)
  {
    // Compares text, since name is a std::string; the first match ends the search whether or not
    // its value reads.
    if (name == row.keyword)
      return read.flag(handler->*row.flag);
  }
  return false;
}

bool PSDoScaleEventHandlerTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* handler = pshandlertranslatordetail::handlerOf<PSDoScaleEventHandler>(node);
  if (property == nullptr || handler == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (property->name == "scale_fraction")
  {
    float fraction = 0.0f;
    if (!read.number(fraction))
      return false;
    handler->assignScaleFraction(fraction);
    return true;
  }
  if (property->name == "scale_type")
  {
    // The result is the position in this list, and a negative number when the word is not in it.
    // Each scale kind has two neighbouring spellings, so the order of the list matters.
    const int word = read.word({"time_to_live", "st_time_to_live", "velocity", "st_velocity"});
    // This test has to come before the division: -1 / 2 is 0 in C++, which would turn an unknown
    // word into the time-to-live kind.
    if (word < 0)
      return false;
    // Positions 0 and 1 give kind 0, positions 2 and 3 give kind 1; "st_velocity" is at 3, and 3 /
    // 2 is 1.
    handler->assignScaleKind(word / 2);
    return true;
  }
  return false;
}

} // namespace engine
