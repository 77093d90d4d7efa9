/*
 * Turns "affector" script objects into affectors attached to a particle system, and their rows
 * into setter calls. PSAffectorTranslator ties each type word to a kind translator, lets
 * translatePart make and attach the affector, and reads the rows shared by all kinds through its
 * affector member. The kind translators defined here keep no state of their own: they reach the
 * affector through the context of the node's parent object, so that context must be filled before
 * any row is read. Quantities that can vary over time come as a plain property or as a child
 * object, and both forms end at the same setter.
 */
#include "engine/particles/script/PSAffectorTranslator.h"

#include "engine/particles/PSAppearanceAffectors.h"
#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/script/PSColliderTranslators.h"
#include "engine/particles/script/PSDynamicAttributeTranslator.h"
#include "engine/particles/script/PSForceAffectorTranslators.h"
#include "engine/particles/script/PSMotionAffectorTranslators.h"
#include "engine/particles/script/PSPropertyReader.h"
#include "engine/particles/script/PSScriptContext.h"

#include <initializer_list>

namespace engine
{

namespace psaffectortranslatordetail
{

// The affector a kind translator configures: the context of the node's parent object.
template <typename T> T* affectorOf(PSAbstractNode* node)
{
  // The lookup starts from a row or child object, not from the affector's own node. Callers test
  // the result for null before using it and answer false in that case.
  return scriptPartOf<PSAffector, T>(node);
}

} // namespace psaffectortranslatordetail

using namespace psaffectortranslatordetail;

// The type word given here is also the word translateNode passes to PSAffectorRegistry, so a new
// affector needs the same spelling in both places. Ownership of each kind translator moves to the
// base class with the unique_ptr.
PSAffectorTranslator::PSAffectorTranslator()
{
  addKind("Align", std::make_unique<PSAlignAffectorTranslator>());
  addKind("Dummy02", std::make_unique<PSBaseColliderTranslator>());
  addKind("Dummy01", std::make_unique<PSBaseForceAffectorTranslator>());
  addKind("BoxCollider", std::make_unique<PSBoxColliderTranslator>());
  addKind("CollisionAvoidance", std::make_unique<PSCollisionAvoidanceAffectorTranslator>());
  addKind("Colour", std::make_unique<PSColorAffectorTranslator>());
  addKind("FlockCentering", std::make_unique<PSFlockCenteringAffectorTranslator>());
  addKind("ForceField", std::make_unique<PSForceFieldAffectorTranslator>());
  addKind("GeometryRotator", std::make_unique<PSGeometryRotatorTranslator>());
  addKind("Gravity", std::make_unique<PSGravityAffectorTranslator>());
  addKind("InterParticleCollider", std::make_unique<PSInterParticleColliderTranslator>());
  addKind("Jet", std::make_unique<PSJetAffectorTranslator>());
  addKind("Line", std::make_unique<PSLineAffectorTranslator>());
  addKind("LinearForce", std::make_unique<PSLinearForceAffectorTranslator>());
  addKind("ParticleFollower", std::make_unique<PSParticleFollowerTranslator>());
  addKind("PathFollower", std::make_unique<PSPathFollowerTranslator>());
  addKind("PlaneCollider", std::make_unique<PSPlaneColliderTranslator>());
  addKind("Randomiser", std::make_unique<PSRandomiserTranslator>());
  addKind("Scale", std::make_unique<PSScaleAffectorTranslator>());
  addKind("ScaleVelocity", std::make_unique<PSScaleVelocityAffectorTranslator>());
  addKind("SineForce", std::make_unique<PSSineForceAffectorTranslator>());
  addKind("SphereCollider", std::make_unique<PSSphereColliderTranslator>());
  addKind("TextureAnimator", std::make_unique<PSTextureAnimatorTranslator>());
  addKind("TextureRotator", std::make_unique<PSTextureRotatorTranslator>());
  addKind("VelocityMatching", std::make_unique<PSVelocityMatchingAffectorTranslator>());
  addKind("Vortex", std::make_unique<PSVortexAffectorTranslator>());
}

void PSAffectorTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // The two lambdas are the steps special to affectors: making one from its type word and
  // attaching it to the particle system. Nothing else in this class assigns the affector member,
  // and translateCommonProperty writes through it unchecked, so translatePart has to set it before
  // it hands over a shared row.
  translatePart<PSParticleSystem3D>(
      compiler, node, affector,
      [](const std::string& type) { return PSAffectorRegistry::singleton().makeAffector(type); },
      [](PSParticleSystem3D& technique, PSAffector* made) { technique.attachAffector(made); });
}

// The result tells whether the name is a shared one, not whether its value was usable. A
// "mass_affector" row with an unreadable number gives true and leaves the mass as it was; only a
// name outside this chain gives false.
bool PSAffectorTranslator::translateCommonProperty(PSScriptCompiler* compiler,
                                                   PSPropertyAbstractNode& property)
{
  const std::string& name = property.name;
  const PSPropertyReader read{*this, compiler, property};
  // Values are read into these locals first and copied on success only, so a row that fails cannot
  // overwrite a setting with the zeros they start from.
  bool flag = false;
  float number = 0.0f;
  Vector3F vector;
  if (name == "enabled")
  {
    if (read.flag(flag))
      affector->enabled = flag;
  }
  else if (name == "position")
  {
    if (read.vector3(vector))
      affector->localPosition = vector;
  }
  else if (name == "mass_affector")
  {
    if (read.number(number))
      affector->assignMass(number);
  }
  else if (name == "affect_specialisation")
  {
    // The reader answers with the position of the matched word, or a negative number for no match.
    // That position is stored unchanged: "special_ttl_decrease" stores 2. Reordering the list
    // would therefore change what existing scripts mean.
    const int special = read.word({"special_default", "special_ttl_increase", "special_ttl_decrease"});
    if (special >= 0)
      affector->affectSpecialisation = special;
  }
  else if (name == "exclude_emitter")
  {
    if (!checkHasValues(compiler, &property))
      return true;
    // One row may name several emitters: two names lead to two excludeEmitter calls. A value that
    // is no atom or gives no string is skipped, and the ones after it still count.
    for (const auto& value : property.values)
    {
      std::string emitterName;
      if (asAtomNode(value.get()) != nullptr && readStringValue(value.get(), emitterName))
        affector->excludeEmitter(emitterName);
    }
  }
  else
  {
    return false;
  }
  return true;
}

// The order of the tests matters: the node must be known to be a property before its name is read,
// and the value is read as a flag only once the name matches. False can thus mean a foreign name
// as well as an unreadable value.
bool PSAlignAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* align = affectorOf<PSAlignAffector>(node);
  bool flag = false;
  if (property == nullptr || align == nullptr ||
      !isScriptWordOneOf(property->name, {"resize", "align_aff_resize"}) ||
      !PSPropertyReader{*this, compiler, *property}.flag(flag))
    return false;
  align->assignResize(flag);
  return true;
}

bool PSColorAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* colour = affectorOf<PSColorAffector>(node);
  if (property == nullptr || colour == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (isScriptWordOneOf(property->name, {"time_colour", "colour_aff_time_colour"}))
  {
    // The upper limit also protects the array below, which has five slots and is indexed by the
    // position of the value.
    if (!checkValueCountBetween(compiler, property, property->name, 4, 5))
      return false;
    // Slot 0 is the time and slots 1 to 4 are the colour. "time_colour 0.5 1 0 0 1" becomes time
    // 0.5 with Vector4F(1, 0, 0, 1); a row of four values leaves the last component at 0.
    float values[5] = {0, 0, 0, 0, 0};
    bool timeRead = false;
    std::size_t position = 0;
    for (const auto& value : property->values)
    {
      float number = 0.0f;
      if (readFloatValue(value.get(), number))
      {
        values[position] = number;
        // Just the first value can set this, so a row with a good time is added even if a colour
        // value could not be read; that component is then 0.
        timeRead |= position == 0;
      }
      // The position moves on after an unreadable value too, which keeps the later values in their
      // own slots instead of shifting them down.
      ++position;
    }
    // A point without a readable time has nowhere to go.
    if (!timeRead)
      return false;
    colour->addTimeColour(values[0], Vector4F(values[1], values[2], values[3], values[4]));
    return true;
  }
  if (property->name == "colour_operation")
  {
    // "multiply" is passed on as 0 and "set" as 1, so the order of the words is part of the
    // meaning.
    const int operation = read.word({"multiply", "set"});
    if (operation < 0)
      return false;
    colour->assignColourOperation(operation);
    return true;
  }
  return false;
}

bool PSGeometryRotatorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* rotator = affectorOf<PSGeometryRotator>(node);
  if (property == nullptr || rotator == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  bool flag = false;
  Vector3F axis;
  if (isScriptWordOneOf(property->name, {"use_own_rotation", "geom_rot_use_own_rotation"}))
  {
    if (!read.flag(flag))
      return false;
    rotator->assignUseOwnSpinSpeed(flag);
    return true;
  }
  // A plain number goes through the same setter as the attribute object in acceptChildObject, so
  // the rotator sees one kind of input whichever form the script uses.
  if (isScriptWordOneOf(property->name, {"rotation_speed", "geom_rot_rotation_speed"}))
    return psGiveFixed(read, rotator, &PSGeometryRotator::assignSpinSpeed);
  if (isScriptWordOneOf(property->name, {"rotation_axis", "geom_rot_axis"}))
  {
    if (!read.vector3(axis))
      return false;
    rotator->assignSpinAxis(axis);
    return true;
  }
  return false;
}

// Handles the speed when it is written as an object. No affector is looked up here: the class in
// the setter's type tells the helper what kind of owner to expect. The accepted words are the same
// pair as in acceptChildProperty and should stay so, or a name would work in one form only.
bool PSGeometryRotatorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr || !isScriptWordOneOf(object->keyword, {"rotation_speed", "geom_rot_rotation_speed"}))
    return false;
  return psGiveChildAttribute(compiler, node, &PSGeometryRotator::assignSpinSpeed);
}

namespace psaffectortranslatordetail
{

using ScaleSetter = void (PSScaleAffector::*)(PSDynamicAttribute*);

// One list serves both the property and the object form, so a scale word added here works in both.
// The match is on the exact text, and null means that the word is no scale.
ScaleSetter scaleSetterFor(const std::string& keyword)
{
  if (keyword == "xyz_scale")
    return &PSScaleAffector::assignScaleXYZ;
  if (keyword == "x_scale")
    return &PSScaleAffector::assignScaleX;
  if (keyword == "y_scale")
    return &PSScaleAffector::assignScaleY;
  if (keyword == "z_scale")
    return &PSScaleAffector::assignScaleZ;
  return nullptr;
}

} // namespace psaffectortranslatordetail

bool PSScaleAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* scale = affectorOf<PSScaleAffector>(node);
  if (property == nullptr || scale == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // A scale word settles the row here: psGiveFixed's answer is returned and the flag below is not
  // tried. "x_scale 2" reaches assignScaleX as a fixed attribute.
  if (ScaleSetter setter = scaleSetterFor(property->name))
    return psGiveFixed(read, scale, setter);
  bool flag = false;
  // The name is compared first, so the value of an unrelated row is never read as a flag.
  if (property->name != "since_start_system" || !read.flag(flag))
    return false;
  scale->useSystemTime = flag;
  return true;
}

bool PSScaleAffectorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  ScaleSetter setter = object != nullptr ? scaleSetterFor(object->keyword) : nullptr;
  // Without a setter the child object is left untouched and false goes back to the caller.
  return setter != nullptr && psGiveChildAttribute(compiler, node, setter);
}

// Each branch leaves early when its value cannot be read, so the single true at the end means that
// a value was stored.
bool PSTextureAnimatorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* animator = affectorOf<PSTextureAnimator>(node);
  if (property == nullptr || animator == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  float number = 0.0f;
  bool flag = false;
  // Frame numbers are unsigned 16-bit, so the largest one that can be held is 65535.
  std::uint16_t index = 0;
  if (isScriptWordOneOf(name, {"time_step", "time_step_animation"}))
  {
    if (!read.number(number))
      return false;
    animator->assignFrameTimeStep(number);
  }
  else if (isScriptWordOneOf(name, {"texture_coords_start", "start_texture_coords_range"}))
  {
    if (!read.index(index))
      return false;
    animator->assignFrameStart(index);
  }
  else if (isScriptWordOneOf(name, {"texture_coords_end", "end_texture_coords_range"}))
  {
    if (!read.index(index))
      return false;
    animator->assignFrameEnd(index);
  }
  else if (name == "texture_animation_type")
  {
    // Stored as the position in the list: "loop" is 0, "up_down" 1 and "random" 2.
    const int kind = read.word({"loop", "up_down", "random"});
    if (kind < 0)
      return false;
    animator->assignAnimationKind(kind);
  }
  else if (name == "texture_start_random")
  {
    if (!read.flag(flag))
      return false;
    animator->assignRandomStart(flag);
  }
  else
  {
    return false;
  }
  return true;
}

// Two quantities can vary here, the spin speed and the initial rotation. Both appear again in
// acceptChildObject under the same pairs of words, while the flag exists as a property only.
bool PSTextureRotatorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* rotator = affectorOf<PSTextureRotator>(node);
  if (property == nullptr || rotator == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  bool flag = false;
  if (isScriptWordOneOf(property->name, {"use_own_rotation", "tex_rot_use_own_rotation"}))
  {
    if (!read.flag(flag))
      return false;
    rotator->assignUseOwnSpinSpeed(flag);
    return true;
  }
  if (isScriptWordOneOf(property->name, {"rotation_speed", "tex_rot_speed"}))
    return psGiveFixed(read, rotator, &PSTextureRotator::assignSpinSpeed);
  if (isScriptWordOneOf(property->name, {"rotation", "tex_rot_rotation"}))
    return psGiveFixed(read, rotator, &PSTextureRotator::assignInitialSpin);
  return false;
}

// The keyword picks the quantity and so the setter; an object with any other keyword is refused
// before anything is translated.
bool PSTextureRotatorTranslator::acceptChildObject(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  const PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return false;
  if (isScriptWordOneOf(object->keyword, {"rotation_speed", "tex_rot_speed"}))
    return psGiveChildAttribute(compiler, node, &PSTextureRotator::assignSpinSpeed);
  if (isScriptWordOneOf(object->keyword, {"rotation", "tex_rot_rotation"}))
    return psGiveChildAttribute(compiler, node, &PSTextureRotator::assignInitialSpin);
  return false;
}

} // namespace engine
