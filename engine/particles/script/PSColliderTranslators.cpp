/*
 * Reads the property rows of the collider affectors and passes each value to the collider found in
 * the context of the row's parent object. The box, sphere and plane translators try their own
 * names first and hand whatever is left to the shared rows of PSBaseColliderTranslator. Their
 * result is the row's result, so false comes back only after both sets of names were tried or a
 * value failed.
 */
#include "engine/particles/script/PSColliderTranslators.h"

#include "engine/particles/PSColliders.h"
#include "engine/particles/script/PSScriptRows.h"

namespace engine
{

namespace pscollidertranslatordetail
{

template <typename T> T* colliderOf(PSAbstractNode* node)
{
  return scriptPartOf<PSAffector, T>(node);
}

// Runs the shared rows through a temporary translator, which is enough because
// PSBaseColliderTranslator has no fields. The node is passed on unchanged, so the second lookup
// starts from the same parent and finds the same collider, this time as a PSBaseCollider.
bool sharedColliderRows(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSBaseColliderTranslator shared;
  return shared.acceptChildProperty(compiler, node);
}

void assignCollisionWord(PSBaseCollider* collider, std::int32_t position)
{
  // "bounce" and "flow" are the kinds 1 and 2; no word selects the kind None.
  collider->assignCollisionKind(position + 1);
}

} // namespace pscollidertranslatordetail

// Used directly as a kind translator and also through sharedColliderRows. It sees the collider
// only as a PSBaseCollider, so a row added here becomes available to box, sphere and plane alike.
bool PSBaseColliderTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  namespace rows = psscriptrows;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* collider = pscollidertranslatordetail::colliderOf<PSBaseCollider>(node);
  if (property == nullptr || collider == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  if (isScriptWordOneOf(name, {"friction", "collision_friction"}))
    return rows::floatRow(read, collider, &PSBaseCollider::assignFriction);
  if (isScriptWordOneOf(name, {"bouncyness", "collision_bouncyness"}))
    return rows::floatRow(read, collider, &PSBaseCollider::assignBounciness);
  if (isScriptWordOneOf(name, {"intersection", "collision_intersection"}))
  {
    // The position is stored as it is, "point" as 0 and "box" as 1, unlike the collision type
    // below, which is shifted by one.
    const int kind = read.word({"point", "box"});
    if (kind < 0)
      return false;
    collider->assignIntersectionKind(kind);
    return true;
  }
  if (name == "collision_type")
  {
    const int kind = read.word({"bounce", "flow"});
    if (kind < 0)
      return false;
    // "flow" is read as position 1 and stored as 2 by the helper.
    pscollidertranslatordetail::assignCollisionWord(collider, kind);
    return true;
  }
  return false;
}

// A matching name returns at once with the outcome of its row, so a box width that cannot be read
// does not go on to the shared rows.
bool PSBoxColliderTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  namespace rows = psscriptrows;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* box = pscollidertranslatordetail::colliderOf<PSBoxCollider>(node);
  if (property == nullptr || box == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  if (isScriptWordOneOf(name, {"box_width", "box_collider_width"}))
    return rows::floatRow(read, box, &PSBoxCollider::assignWidth);
  if (isScriptWordOneOf(name, {"box_height", "box_collider_height"}))
    return rows::floatRow(read, box, &PSBoxCollider::assignHeight);
  if (isScriptWordOneOf(name, {"box_depth", "box_collider_depth"}))
    return rows::floatRow(read, box, &PSBoxCollider::assignDepth);
  if (name == "inner_collision")
    return rows::flagRow(read, box, &PSBoxCollider::assignInnerCollision);
  // Reached only by names that are none of the box's own, such as "friction".
  return pscollidertranslatordetail::sharedColliderRows(compiler, node);
}

bool PSSphereColliderTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  namespace rows = psscriptrows;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* sphere = pscollidertranslatordetail::colliderOf<PSSphereCollider>(node);
  if (property == nullptr || sphere == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (isScriptWordOneOf(property->name, {"radius", "sphere_collider_radius"}))
    return rows::floatRow(read, sphere, &PSSphereCollider::assignRadius);
  // The same word is used by the box collider, but each class has its own setter, so the row
  // cannot move to the shared ones without a common member.
  if (property->name == "inner_collision")
    return rows::flagRow(read, sphere, &PSSphereCollider::assignInnerCollision);
  return pscollidertranslatordetail::sharedColliderRows(compiler, node);
}

bool PSPlaneColliderTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* plane = pscollidertranslatordetail::colliderOf<PSPlaneCollider>(node);
  if (property == nullptr || plane == nullptr)
    return false;
  // The reader is built inside the call because the normal is the one row read here; the shared
  // rows build their own.
  if (isScriptWordOneOf(property->name, {"normal", "plane_collider_normal"}))
    return psscriptrows::vectorRow(PSPropertyReader{*this, compiler, *property}, plane,
                                   &PSPlaneCollider::assignNormal);
  return pscollidertranslatordetail::sharedColliderRows(compiler, node);
}

// Does not fall back on the shared rows: "friction" or "collision_type" gives false here.
bool PSInterParticleColliderTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* collider = pscollidertranslatordetail::colliderOf<PSParticle3DInterParticleCollider>(node);
  if (property == nullptr || collider == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (isScriptWordOneOf(property->name, {"adjustment", "ip_adjustment"}))
    return psscriptrows::floatRow(read, collider, &PSParticle3DInterParticleCollider::assignAdjustment);
  // wordRow combines the word lookup and the setter call, so the order of the two words decides
  // the value: "average_velocity" comes first, "angle_based_velocity" second.
  if (isScriptWordOneOf(property->name, {"collision_response", "ip_collision_response"}))
    return psscriptrows::wordRow(read, collider, &PSParticle3DInterParticleCollider::assignResponse,
                                 {"average_velocity", "angle_based_velocity"});
  return false;
}

} // namespace engine
