/*
 * Fills observers from their script objects in two layers. PSObserverTranslator registers one
 * translator per observer kind, creates the observer, attaches it to its technique and handles the
 * properties that all kinds share. The kind translators then add what is particular to them,
 * mostly thresholds made of a comparison word and a number, which pass through readThreshold. The
 * observer field links translateNode with translateCommonProperty, while the kind translators keep
 * no state and fetch their observer from the node on each call.
 */
#include "engine/particles/script/PSObserverTranslator.h"

#include "engine/particles/PSObservers.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSPropertyReader.h"
#include "engine/particles/script/PSScriptContext.h"

#include <functional>

namespace engine
{

namespace psobservertranslatordetail
{

// Narrows the lookup to the PSObserver family; callers treat null as "not my kind" and answer
// false.
template <typename T> T* observerOf(PSAbstractNode* node)
{
  return scriptPartOf<PSObserver, T>(node);
}

// A threshold property: a comparison word, stored at once when it is listed, then a number read by
// the given reader. True only when the number was stored. With a single value the word is still
// taken and the answer is false.
bool readThreshold(const PSScriptTranslator& translator, PSScriptCompiler* compiler,
                   const PSPropertyAbstractNode& property, std::int32_t& comparison,
                   const std::function<bool(const PSAbstractNode*)>& storeNumber)
{
  // The count is checked before anything is stored, so a property with three values changes
  // nothing. The empty test also protects the front() call below.
  if (!translator.checkAtMostValues(compiler, &property, property.name, 2) || property.values.empty())
    return false;
  const PSAbstractNode* first = property.values.front().get();
  std::string word;
  if (asAtomNode(first) == nullptr || !PSScriptTranslator::readStringValue(first, word))
    return false;
  // With "less_than 50" the comparison becomes PSLessThan here and 50 is read from the second
  // value further down. A word outside these three leaves the comparison as it was.
  if (word == "less_than")
    comparison = PSLessThan;
  else if (word == "greater_than")
    comparison = PSGreaterThan;
  else if (word == "equals")
    comparison = PSEquals;
  // A lone number such as "50" ends here with false: the first value is taken as the word, never
  // as the threshold.
  if (property.values.size() < 2)
    return false;
  return storeNumber(property.values[1].get());
}

bool readFloatThreshold(const PSScriptTranslator& translator, PSScriptCompiler* compiler,
                        const PSPropertyAbstractNode& property, std::int32_t& comparison, float& threshold)
{
  // Capturing the threshold by reference is sound because readThreshold calls the function before
  // it returns and does not keep it.
  return readThreshold(translator, compiler, property, comparison,
                       [&threshold](const PSAbstractNode* value)
                       { return PSScriptTranslator::readFloatValue(value, threshold); });
}

} // namespace psobservertranslatordetail

// Kinds without properties of their own are registered too, with translators that add nothing to
// the base class. Each translator is handed over as a unique_ptr, so ownership passes to addKind.
PSObserverTranslator::PSObserverTranslator()
{
  addKind("OnClear", std::make_unique<PSOnClearObserverTranslator>());
  addKind("OnCollision", std::make_unique<PSOnCollisionObserverTranslator>());
  addKind("OnCount", std::make_unique<PSOnCountObserverTranslator>());
  addKind("OnEmission", std::make_unique<PSOnEmissionObserverTranslator>());
  addKind("OnEventFlag", std::make_unique<PSOnEventFlagObserverTranslator>());
  addKind("OnExpire", std::make_unique<PSOnExpireObserverTranslator>());
  addKind("OnPosition", std::make_unique<PSOnPositionObserverTranslator>());
  addKind("OnQuota", std::make_unique<PSOnQuotaObserverTranslator>());
  addKind("OnRandom", std::make_unique<PSOnRandomObserverTranslator>());
  addKind("OnTime", std::make_unique<PSOnTimeObserverTranslator>());
  addKind("OnVelocity", std::make_unique<PSOnVelocityObserverTranslator>());
}

// The shared part translation gets the observer field plus two steps: one makes an observer from
// the type word through the registry, the other attaches it to the particle system that serves as
// the technique.
void PSObserverTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  translatePart<PSParticleSystem3D>(
      compiler, node, observer,
      [](const std::string& type) { return PSObserverRegistry::singleton().makeObserver(type); },
      [](PSParticleSystem3D& technique, PSObserver* made) { technique.attachObserver(made); });
}

// Answers true for each listed name even when its value cannot be read; the observer then keeps
// its former setting. False means that the name is not a common one. The observer field is used
// without a null test, so it must be set before this runs.
bool PSObserverTranslator::translateCommonProperty(PSScriptCompiler* compiler,
                                                   PSPropertyAbstractNode& property)
{
  const std::string& name = property.name;
  const PSPropertyReader read{*this, compiler, property};
  bool flag = false;
  float number = 0.0f;
  if (name == "enabled")
  {
    if (read.flag(flag))
      observer->assignEnabled(flag);
  }
  else if (name == "observe_particle_type")
  {
    // The position in this list is cast straight to PSParticle3D::Kind, so the words must stay in
    // the order of that enumeration: "emitter_particle" gives 2 and becomes the kind with value 2.
    // A negative result means no match and assigns nothing.
    const int kind = read.word({"visual_particle", "technique_particle", "emitter_particle",
                                "affector_particle", "system_particle"});
    if (kind >= 0)
      observer->assignObservedKind(static_cast<PSParticle3D::Kind>(kind));
  }
  else if (name == "observe_interval")
  {
    if (read.number(number))
      observer->assignInterval(number);
  }
  else if (name == "observe_until_event")
  {
    if (read.flag(flag))
      observer->assignObserveUntilEvent(flag);
  }
  else
  {
    return false;
  }
  return true;
}

bool PSOnCountObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* count = psobservertranslatordetail::observerOf<PSOnCountObserver>(node);
  if (property == nullptr || count == nullptr || property->name != "count_threshold")
    return false;
  // The count threshold needs its own lambda because it is read as an unsigned integer, while the
  // other thresholds are floats. "count_threshold greater_than 100" stores PSGreaterThan and 100.
  return psobservertranslatordetail::readThreshold(*this, compiler, *property, count->comparison,
                                                   [count](const PSAbstractNode* value)
                                                   { return readUIntValue(value, count->countThreshold); });
}

bool PSOnEventFlagObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* flags = psobservertranslatordetail::observerOf<PSOnEventFlagObserver>(node);
  if (property == nullptr || flags == nullptr || property->name != "event_flag")
    return false;
  // The number is written directly into the observer's field, and the reader's success is the
  // answer.
  return PSPropertyReader{*this, compiler, *property}.count(flags->eventFlags);
}

bool PSOnPositionObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* position = psobservertranslatordetail::observerOf<PSOnPositionObserver>(node);
  if (property == nullptr || position == nullptr)
    return false;
  // The three pointers select the fields of one axis, so the reading code below is written once.
  // An unlisted name returns before they are dereferenced.
  std::int32_t* comparison = nullptr;
  float* threshold = nullptr;
  bool* given = nullptr;
  if (property->name == "position_x")
  {
    comparison = &position->comparisonX;
    threshold = &position->positionThreshold.x;
    given = &position->compareX;
  }
  else if (property->name == "position_y")
  {
    comparison = &position->comparisonY;
    threshold = &position->positionThreshold.y;
    given = &position->compareY;
  }
  else if (property->name == "position_z")
  {
    comparison = &position->comparisonZ;
    threshold = &position->positionThreshold.z;
    given = &position->compareZ;
  }
  else
  {
    return false;
  }
  // The axis is switched on after both word and number have been read. "position_y greater_than
  // 10" sets comparisonY, the y threshold 10 and compareY, leaving x and z alone; without the
  // number, compareY keeps its value.
  if (!psobservertranslatordetail::readFloatThreshold(*this, compiler, *property, *comparison, *threshold))
    return false;
  *given = true;
  return true;
}

bool PSOnRandomObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* random = psobservertranslatordetail::observerOf<PSOnRandomObserver>(node);
  if (property == nullptr || random == nullptr || property->name != "random_threshold")
    return false;
  // A random threshold is a plain number with no comparison word, so it bypasses readThreshold.
  return PSPropertyReader{*this, compiler, *property}.number(random->threshold);
}

bool PSOnTimeObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* time = psobservertranslatordetail::observerOf<PSOnTimeObserver>(node);
  if (property == nullptr || time == nullptr)
    return false;
  // The time limit and the choice of its starting point are separate properties that write
  // separate fields, so their order in the script does not matter.
  if (property->name == "on_time")
    return psobservertranslatordetail::readFloatThreshold(*this, compiler, *property, time->comparison,
                                                          time->timeThreshold);
  if (property->name == "since_start_system")
    return PSPropertyReader{*this, compiler, *property}.flag(time->sinceSystemStart);
  return false;
}

bool PSOnVelocityObserverTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* velocity = psobservertranslatordetail::observerOf<PSOnVelocityObserver>(node);
  if (property == nullptr || velocity == nullptr || property->name != "velocity_threshold")
    return false;
  // The threshold is a single speed, not a vector, so one comparison covers the whole velocity.
  return psobservertranslatordetail::readFloatThreshold(*this, compiler, *property, velocity->comparison,
                                                        velocity->speedThreshold);
}

} // namespace engine
