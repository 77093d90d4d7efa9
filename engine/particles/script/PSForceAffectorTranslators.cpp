/*
 * Writes script values into the affectors that act on particle velocities. A kind translator
 * receives one child node, finds the affector it belongs to, matches the name, and passes the
 * value to a setter or field once it has read. Linear and sine forces hand names they do not know
 * to PSBaseForceAffectorTranslator, while the noise field sends its settings through
 * storeFieldSetting. Jets, vortices and velocity scaling accept their main quantity either as a
 * plain property or as a child object describing an attribute. False means the node was not taken.
 */
#include "engine/particles/script/PSForceAffectorTranslators.h"

#include "engine/particles/PSForceAffectors.h"
#include "engine/particles/PSForceField.h"
#include "engine/particles/script/PSDynamicAttributeTranslator.h"
#include "engine/particles/script/PSPropertyReader.h"

namespace engine
{

namespace psforcetranslatordetail
{

// The type asked for may be a base class: the shared force rows ask for PSBaseForceAffector while
// the node belongs to a linear or sine force. Callers check for null.
template <typename T> T* forceAffectorOf(PSAbstractNode* node)
{
  return scriptPartOf<PSAffector, T>(node);
}

// The force field's settings reach its noise only at preparation, not once per property read.
template <typename Value, typename Setter>
bool storeFieldSetting(PSForceFieldAffector* field, bool read, const Value& value, Setter setter)
{
  // The outcome of the read is passed in as a flag, so each row can read and store in one
  // expression; on a failed read the field is not touched.
  if (!read)
    return false;
  // Suppression has to be on before the setter runs and is switched off again straight after it,
  // so it covers this one setting.
  field->assignSuppressRegeneration(true);
  (field->*setter)(value);
  field->assignSuppressRegeneration(false);
  return true;
}

} // namespace psforcetranslatordetail

bool PSBaseForceAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* force = psforcetranslatordetail::forceAffectorOf<PSBaseForceAffector>(node);
  if (property == nullptr || force == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // Two spellings are accepted for the same setting here, and likewise in the other rows that use
  // isScriptWordOneOf.
  if (isScriptWordOneOf(property->name, {"force_vector", "force_aff_vector"}))
  {
    Vector3F vector;
    if (!read.vector3(vector))
      return false;
    force->assignForceVector(vector);
    return true;
  }
  if (isScriptWordOneOf(property->name, {"force_application", "force_aff_application"}))
  {
    // The position in the list is the value handed to the setter: "average" gives 0 and "add"
    // gives 1. Reordering the words would change the meaning of existing scripts.
    const int application = read.word({"average", "add"});
    if (application < 0)
      return false;
    force->assignForceApplication(application);
    return true;
  }
  return false;
}

bool PSLinearForceAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // A temporary is enough, because the translator holds no state: the affector is found again from
  // the node. This kind adds no rows of its own.
  PSBaseForceAffectorTranslator shared;
  return shared.acceptChildProperty(compiler, node);
}

bool PSSineForceAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // The sine's own frequency names are tried first, and other names fall through to the shared
  // force rows. A frequency that does not read returns false at once, without trying those rows.
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* sine = psforcetranslatordetail::forceAffectorOf<PSSineForceAffector>(node);
  if (property == nullptr || sine == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // One local serves both frequency rows, since a single call handles a single property.
  float number = 0.0f;
  if (isScriptWordOneOf(property->name, {"min_frequency", "sinef_aff_frequency_min"}))
  {
    if (!read.number(number))
      return false;
    sine->assignFrequencyMin(number);
    return true;
  }
  if (isScriptWordOneOf(property->name, {"max_frequency", "sinef_aff_frequency_max"}))
  {
    if (!read.number(number))
      return false;
    sine->assignFrequencyMax(number);
    return true;
  }
  // Reached when neither frequency name matched, so force_vector and force_application work for a
  // sine force as they do for a linear one.
  PSBaseForceAffectorTranslator shared;
  return shared.acceptChildProperty(compiler, node);
}

bool PSForceFieldAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  using psforcetranslatordetail::storeFieldSetting;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* field = psforcetranslatordetail::forceAffectorOf<PSForceFieldAffector>(node);
  if (property == nullptr || field == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  // Landing places for the typed reads below. They are passed to storeFieldSetting by reference,
  // which matters where the read and the variable are arguments of the same call: the order in
  // which arguments are evaluated is not fixed, but the reference is followed inside the function,
  // after the read is done.
  float number = 0.0f;
  bool flag = false;
  std::uint16_t small = 0;
  std::uint32_t count = 0;
  Vector3F vector;
  if (name == "forcefield_type")
  {
    // "realtime" gives 0 and "matrix" gives 1, so the order of the words is part of the setting's
    // meaning. A negative result is still cast, but storeFieldSetting refuses it because kind >= 0
    // is false.
    const int kind = read.word({"realtime", "matrix"});
    return storeFieldSetting(field, kind >= 0, static_cast<std::int32_t>(kind),
                             &PSForceFieldAffector::assignFieldKind);
  }
  if (name == "delta")
    return storeFieldSetting(field, read.number(number), number, &PSForceFieldAffector::assignDelta);
  if (name == "force")
    return storeFieldSetting(field, read.number(number), number, &PSForceFieldAffector::assignScaleForce);
  // Octaves go through a 16-bit variable, whereas forcefield_size below uses a 32-bit one; each
  // variable matches the reader call that fills it.
  if (name == "octaves")
    return storeFieldSetting(field, read.index(small), small, &PSForceFieldAffector::assignOctaves);
  if (name == "frequency")
  {
    // The read needs its own statement here. The cast to double makes a copy of number, and inside
    // one call that copy could be taken before the read had filled it, storing 0. The precision
    // stays that of a float: 0.1 arrives as about 0.1000000015.
    const bool read64 = read.number(number);
    return storeFieldSetting(field, read64, static_cast<double>(number),
                             &PSForceFieldAffector::assignFrequency);
  }
  if (name == "amplitude")
  {
    // Read ahead of the call for the same reason as the frequency: the cast copies the number.
    const bool read64 = read.number(number);
    return storeFieldSetting(field, read64, static_cast<double>(number),
                             &PSForceFieldAffector::assignAmplitude);
  }
  if (name == "persistence")
  {
    // Again a separate read, so that the cast sees the number from the script and not the initial
    // 0.
    const bool read64 = read.number(number);
    return storeFieldSetting(field, read64, static_cast<double>(number),
                             &PSForceFieldAffector::assignPersistence);
  }
  if (name == "forcefield_size")
    return storeFieldSetting(field, read.count(count), count, &PSForceFieldAffector::assignFieldSize);
  if (name == "worldsize")
    return storeFieldSetting(field, read.vector3(vector), vector, &PSForceFieldAffector::assignWorldSize);
  if (name == "ignore_negative_x")
    return storeFieldSetting(field, read.flag(flag), flag, &PSForceFieldAffector::assignDropForceX);
  if (name == "ignore_negative_y")
    return storeFieldSetting(field, read.flag(flag), flag, &PSForceFieldAffector::assignDropForceY);
  if (name == "ignore_negative_z")
    return storeFieldSetting(field, read.flag(flag), flag, &PSForceFieldAffector::assignDropForceZ);
  if (name == "movement")
    return storeFieldSetting(field, read.vector3(vector), vector, &PSForceFieldAffector::assignMovement);
  if (name == "movement_frequency")
    return storeFieldSetting(field, read.number(number), number,
                             &PSForceFieldAffector::assignMovementFrequency);
  return false;
}

bool PSGravityAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* gravity = psforcetranslatordetail::forceAffectorOf<PSGravityAffector>(node);
  float number = 0.0f;
  // The order of these tests matters: the null checks protect the later uses of property, and the
  // number is read only once the name is known to match.
  if (property == nullptr || gravity == nullptr || property->name != "gravity" ||
      !PSPropertyReader{*this, compiler, *property}.number(number))
    return false;
  gravity->assignGravity(number);
  return true;
}

bool PSJetAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* jet = psforcetranslatordetail::forceAffectorOf<PSJetAffector>(node);
  if (property == nullptr || jet == nullptr ||
      !isScriptWordOneOf(property->name, {"acceleration", "jet_aff_accel"}))
    return false;
  // This is the plain form, a number after the keyword. The same two keywords opening an object
  // are handled by acceptChildObject.
  return psGiveFixed(PSPropertyReader{*this, compiler, *property}, jet, &PSJetAffector::assignAcceleration);
}

bool PSJetAffectorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr || !isScriptWordOneOf(object->keyword, {"acceleration", "jet_aff_accel"}))
    return false;
  // The helper gets the object node and the setter but no affector, so finding the jet is left to
  // it; the setter's class tells it which affector type is meant.
  return psGiveChildAttribute(compiler, node, &PSJetAffector::assignAcceleration);
}

bool PSVortexAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* vortex = psforcetranslatordetail::forceAffectorOf<PSVortexAffector>(node);
  if (property == nullptr || vortex == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // The axis is handed on with the length it has in the script; nothing here normalises it.
  if (isScriptWordOneOf(property->name, {"rotation_axis", "vortex_aff_vector"}))
  {
    Vector3F axis;
    if (!read.vector3(axis))
      return false;
    vortex->assignRotationVector(axis);
    return true;
  }
  // The speed can be a plain number here or an attribute object in acceptChildObject; both end in
  // assignRotationSpeed, and both spellings have to be kept alike in the two methods.
  if (isScriptWordOneOf(property->name, {"rotation_speed", "vortex_aff_speed"}))
    return psGiveFixed(read, vortex, &PSVortexAffector::assignRotationSpeed);
  return false;
}

bool PSVortexAffectorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr || !isScriptWordOneOf(object->keyword, {"rotation_speed", "vortex_aff_speed"}))
    return false;
  return psGiveChildAttribute(compiler, node, &PSVortexAffector::assignRotationSpeed);
}

bool PSScaleVelocityAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* scale = psforcetranslatordetail::forceAffectorOf<PSScaleVelocityAffector>(node);
  if (property == nullptr || scale == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // The switches are read into this local and copied to the affector after a successful read, so a
  // bad value keeps the earlier setting.
  bool flag = false;
  if (property->name == "velocity_scale")
    return psGiveFixed(read, scale, &PSScaleVelocityAffector::assignVelocityScale);
  if (property->name == "since_start_system")
  {
    if (!read.flag(flag))
      return false;
    // Both switches are plain fields of the affector and are written directly, unlike
    // velocity_scale, which goes through a setter.
    scale->useSystemTime = flag;
    return true;
  }
  if (property->name == "stop_at_flip")
  {
    if (!read.flag(flag))
      return false;
    scale->haltOnReversal = flag;
    return true;
  }
  return false;
}

bool PSScaleVelocityAffectorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  // The null test comes first because the keyword is read through the same pointer. An object with
  // another keyword is left untouched and reported as not taken.
  if (object == nullptr || object->keyword != "velocity_scale")
    return false;
  return psGiveChildAttribute(compiler, node, &PSScaleVelocityAffector::assignVelocityScale);
}

} // namespace engine
