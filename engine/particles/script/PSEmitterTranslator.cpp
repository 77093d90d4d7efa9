/*
 * Turns "emitter" script objects into emitters attached to a particle system. PSEmitterTranslator
 * picks the kind translator and the emitter by the type word, then reads the rows and attribute
 * objects common to the kinds through its emitter member. The shape translators read the rows of
 * one emitter class and find their emitter through the context of the row's parent object. Common
 * rows answer true once the name is known, even if the value was unusable, whereas shape rows
 * answer true only after a value was stored.
 */
#include "engine/particles/script/PSEmitterTranslator.h"

#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/particles/script/PSDynamicAttributeTranslator.h"
#include "engine/particles/script/PSPropertyReader.h"
#include "engine/particles/script/PSScriptContext.h"
#include "engine/particles/script/PSSurfaceAndSlaveEmitterTranslators.h"

#include <functional>

namespace engine
{

namespace psemittertranslatordetail
{

using AttributeSetter = void (PSEmitter::*)(PSDynamicAttribute*);

// The quantities that take a number or a child attribute object, by keyword.
AttributeSetter attributeSetterFor(const std::string& keyword)
{
  // Built once, on the first call, and searched from the top. Both translateCommonObject and
  // translateCommonProperty use it, so one new entry makes a quantity available as a number and as
  // an attribute object.
  static const std::pair<const char*, AttributeSetter> table[] = {
      {"emission_rate", &PSEmitter::assignRate},
      {"time_to_live", &PSEmitter::assignLifeSpan},
      {"mass", &PSEmitter::assignMass},
      {"velocity", &PSEmitter::assignSpeed},
      {"duration", &PSEmitter::assignActiveTime},
      {"repeat_delay", &PSEmitter::assignPauseTime},
      {"angle", &PSEmitter::assignSpreadAngle},
      {"all_particle_dimensions", &PSEmitter::assignSize},
      {"particle_width", &PSEmitter::assignWidth},
      {"particle_height", &PSEmitter::assignHeight},
      {"particle_depth", &PSEmitter::assignDepth},
  };
  // The keyword is a std::string, so the comparison is by text and not by pointer.
  for (const auto& [word, setter] : table)
    if (keyword == word)
      return setter;
  return nullptr;
}

// The emitter a kind translator configures: the context of the property's parent object.
template <typename T> T* emitterOf(PSAbstractNode* node)
{
  return scriptPartOf<PSEmitter, T>(node);
}

} // namespace psemittertranslatordetail

using namespace psemittertranslatordetail;

// translateNode hands the same type word to PSEmitterRegistry, so a word added here also has to be
// known there. The unique_ptr passes ownership to the base class.
PSEmitterTranslator::PSEmitterTranslator()
{
  addKind("Box", std::make_unique<PSBoxEmitterTranslator>());
  addKind("Circle", std::make_unique<PSCircleEmitterTranslator>());
  addKind("Line", std::make_unique<PSLineEmitterTranslator>());
  addKind("MeshSurface", std::make_unique<PSMeshSurfaceEmitterTranslator>());
  addKind("Point", std::make_unique<PSPointEmitterTranslator>());
  addKind("Position", std::make_unique<PSPositionEmitterTranslator>());
  addKind("Slave", std::make_unique<PSSlaveEmitterTranslator>());
  addKind("SphereSurface", std::make_unique<PSSphereSurfaceEmitterTranslator>());
}

void PSEmitterTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  // translatePart receives the emitter member along with the steps for making and attaching. Both
  // translateCommonObject and translateCommonProperty use the member without a null check, so it
  // must be set before either is called.
  translatePart<PSParticleSystem3D>(
      compiler, node, emitter,
      [](const std::string& type) { return PSEmitterRegistry::singleton().makeEmitter(type); },
      [](PSParticleSystem3D& technique, PSEmitter* made) { technique.attachEmitter(made); });
}

// Handles the object form of a quantity. For "velocity" with the name "dyn_random", the keyword
// selects assignSpeed and translateAttribute builds the random attribute, which now belongs to the
// emitter side because the object's context was cleared.
bool PSEmitterTranslator::translateCommonObject(PSScriptCompiler* compiler, PSObjectAbstractNode* object)
{
  if (AttributeSetter setter = attributeSetterFor(object->keyword))
  {
    (emitter->*setter)(PSDynamicAttributeTranslator::translateAttribute(compiler, object));
    return true;
  }
  // A "camera_dependency" object is accepted, but nothing is read from it and the emitter does not
  // change.
  return object->keyword == "camera_dependency";
}

// False means that the name is not a common one. A known name with an unreadable value still gives
// true, and the emitter keeps its earlier setting, because the setters run only after a successful
// read.
bool PSEmitterTranslator::translateCommonProperty(PSScriptCompiler* compiler,
                                                  PSPropertyAbstractNode& property)
{
  const std::string& name = property.name;
  const PSPropertyReader read{*this, compiler, property};
  PSEmitter* made = emitter;
  bool flag = false;
  float number = 0.0f;
  std::uint16_t index = 0;
  Vector3F vector;
  Rotation4F rotation;
  Vector4F colour;

  if (name == "enabled")
  {
    if (read.flag(flag))
      made->assignEnabled(flag);
  }
  else if (name == "position")
  {
    if (read.vector3(vector))
      made->localPosition = vector;
  }
  else if (name == "direction")
  {
    if (read.vector3(vector))
      made->assignDirection(vector);
  }
  else if (name == "orientation")
  {
    if (read.rotation(rotation))
      made->assignBaseOrientation(rotation);
  }
  else if (isScriptWordOneOf(name, {"start_orientation_range", "range_start_orientation"}))
  {
    if (read.rotation(rotation))
      made->assignOrientationFrom(rotation);
  }
  else if (isScriptWordOneOf(name, {"end_orientation_range", "range_end_orientation"}))
  {
    if (read.rotation(rotation))
      made->assignOrientationTo(rotation);
  }
  else if (AttributeSetter setter = attributeSetterFor(name))
  {
    // A number is wrapped in a new fixed attribute, because the setters in the table take
    // attributes only: "mass 2" hands assignMass a fixed attribute of 2.
    if (read.number(number))
      (made->*setter)(psMakeFixedAttribute(number));
  }
  else if (isScriptWordOneOf(name, {"start_texture_coords_range", "start_texture_coords"}))
  {
    if (read.index(index))
      made->assignFrameFrom(index);
  }
  else if (isScriptWordOneOf(name, {"end_texture_coords_range", "end_texture_coords"}))
  {
    if (read.index(index))
      made->assignFrameTo(index);
  }
  else if (name == "texture_coords")
  {
    if (read.index(index))
      made->assignFrameIndex(index);
  }
  else if (name == "start_colour_range")
  {
    if (read.colour(colour))
      made->assignColourFrom(colour);
  }
  else if (name == "end_colour_range")
  {
    if (read.colour(colour))
      made->assignColourTo(colour);
  }
  else if (name == "colour")
  {
    if (read.colour(colour))
      made->assignPlainColour(colour);
  }
  else if (name == "emits")
  {
    // Both values are needed: fewer leave the emitter as it was.
    if (!checkAtMostValues(compiler, &property, name, 2) || property.values.size() != 2)
      return true;
    std::string word;
    std::string emittedName;
    if (!readStringValue(property.values.front().get(), word))
      return true;
    // The position in this list is cast straight to PSParticle3D::Kind, so the order has to follow
    // that enumeration. "emitter_particle" is found at k = 2 and stored as the kind with value 2.
    static const char* const kinds[] = {"visual_particle", "technique_particle", "emitter_particle",
                                        "affector_particle", "system_particle"};
    // A word that is not in the list changes no kind, yet the name below is still assigned. The
    // bound has to grow with the list.
    for (std::int32_t k = 0; k < 5; ++k)
      if (word == kinds[k])
        made->emittedKind = static_cast<PSParticle3D::Kind>(k);
    if (readStringValue(property.values.back().get(), emittedName))
      made->assignEmittedName(emittedName);
  }
  else if (name == "auto_direction")
  {
    if (read.flag(flag))
      made->assignAimFromShape(flag);
  }
  else if (name == "keep_local")
  {
    if (read.flag(flag))
      made->assignFollowsEmitter(flag);
  }
  else if (name == "force_emission")
  {
    if (read.flag(flag))
      made->assignBurstMode(flag);
  }
  else
  {
    return false;
  }
  return true;
}

// The name only selects a setter; the number is then read and stored in one place for all three
// sizes. The pointer stays null for a foreign name, which is tested before the value is read.
bool PSBoxEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* box = emitterOf<PSBoxEmitter>(node);
  if (property == nullptr || box == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  float number = 0.0f;
  void (PSBoxEmitter::*setter)(float) = nullptr;
  if (isScriptWordOneOf(name, {"box_width", "box_em_width"}))
    setter = &PSBoxEmitter::assignBoxWidth;
  else if (isScriptWordOneOf(name, {"box_height", "box_em_height"}))
    setter = &PSBoxEmitter::assignBoxHeight;
  else if (isScriptWordOneOf(name, {"box_depth", "box_em_depth"}))
    setter = &PSBoxEmitter::assignBoxDepth;
  if (setter == nullptr || !read.number(number))
    return false;
  (box->*setter)(number);
  return true;
}

// Each branch returns false on an unreadable value, so reaching the end means that something was
// stored.
bool PSCircleEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* circle = emitterOf<PSCircleEmitter>(node);
  if (property == nullptr || circle == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  float number = 0.0f;
  bool flag = false;
  if (isScriptWordOneOf(name, {"radius", "circle_em_radius"}))
  {
    if (!read.number(number))
      return false;
    circle->assignRadius(number);
  }
  else if (isScriptWordOneOf(name, {"step", "circle_em_step"}))
  {
    if (!read.number(number))
      return false;
    circle->assignAngleStep(number);
  }
  else if (name == "circle_em_angle")
  {
    // The angle has just this one spelling, unlike the other circle rows, which accept a short and
    // a prefixed one.
    if (!read.number(number))
      return false;
    circle->assignCircleAngle(number);
  }
  else if (isScriptWordOneOf(name, {"emit_random", "circle_em_random"}))
  {
    if (!read.flag(flag))
      return false;
    circle->assignRandomAngle(flag);
  }
  else if (isScriptWordOneOf(name, {"normal", "circle_em_normal"}))
  {
    // The first three numbers count; fewer store nothing.
    Vector3F normal;
    // The size is tested as well as the read, so a row of two numbers is refused even if the read
    // itself succeeds. The normal is a local, so a refused row leaves the emitter's own normal
    // alone.
    if (!readVector3Values(property->values.begin(), property->values.end(), normal, 3) ||
        property->values.size() < 3)
      return false;
    circle->assignNormal(normal);
  }
  else
  {
    return false;
  }
  return true;
}

bool PSLineEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* line = emitterOf<PSLineEmitter>(node);
  if (property == nullptr || line == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  // The end point is the only vector among the line's rows, so it is finished here, before the
  // rows that share a single number read.
  if (isScriptWordOneOf(name, {"end", "line_em_end"}))
  {
    Vector3F end;
    if (!read.vector3(end))
      return false;
    line->assignLineEnd(end);
    return true;
  }
  // All three setters take one float, which lets a member pointer stand for the choice and keeps
  // the read and its failure in one place.
  void (PSLineEmitter::*setter)(float) = nullptr;
  if (isScriptWordOneOf(name, {"max_increment", "line_em_max_increment"}))
    setter = &PSLineEmitter::assignMaxIncrement;
  else if (isScriptWordOneOf(name, {"min_increment", "line_em_min_increment"}))
    setter = &PSLineEmitter::assignMinIncrement;
  else if (isScriptWordOneOf(name, {"max_deviation", "line_em_max_deviation"}))
    setter = &PSLineEmitter::assignMaxDeviation;
  float number = 0.0f;
  if (setter == nullptr || !read.number(number))
    return false;
  (line->*setter)(number);
  return true;
}

bool PSPositionEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* positions = emitterOf<PSPositionEmitter>(node);
  if (property == nullptr || positions == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  // Each row adds one position, so a script lists several by repeating the row. A row that fails
  // adds nothing and does not disturb the ones already added.
  if (property->name == "add_position")
  {
    Vector3F position;
    if (!read.vector3(position))
      return false;
    positions->addPosition(position);
    return true;
  }
  bool flag = false;
  // The flag is read only after the name matches; a foreign name returns false with its values
  // unread.
  if (property->name != "random_position" || !read.flag(flag))
    return false;
  positions->assignRandomPick(flag);
  return true;
}

bool PSSphereSurfaceEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* sphere = emitterOf<PSSphereSurfaceEmitter>(node);
  if (property == nullptr || sphere == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  float number = 0.0f;
  // The name test comes first for the same reason, so only a radius row has its value read as a
  // number.
  if (!isScriptWordOneOf(property->name, {"radius", "sphere_surface_em_radius"}) || !read.number(number))
    return false;
  sphere->assignRadius(number);
  return true;
}

} // namespace engine
