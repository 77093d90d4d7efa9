/*
 * Turns the properties written inside an affector's script object into settings on that affector.
 * Each acceptChildProperty takes the node as a property, fetches the affector it belongs to as the
 * concrete type it serves, matches the property name, and passes the value to a row helper
 * together with the member function that stores it. The answer is false for a node that is not a
 * property, for an affector of another type and for an unlisted name; otherwise it is whatever the
 * row helper reports. The translators keep no state between calls, so properties may come in any
 * order.
 */
#include "engine/particles/script/PSMotionAffectorTranslators.h"

#include "engine/particles/PSMotionAffectors.h"
#include "engine/particles/script/PSScriptRows.h"

namespace engine
{

namespace psmotiontranslatordetail
{

// Fixes the part family to PSAffector so that callers name just the concrete type. They test the
// result for null before using it.
template <typename T> T* motionAffectorOf(PSAbstractNode* node)
{
  return scriptPartOf<PSAffector, T>(node);
}

} // namespace psmotiontranslatordetail

// Several names here have a short and a prefixed spelling that lead to the same setter: "drift"
// and "line_aff_drift" both end in assignDrift.
bool PSLineAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  namespace rows = psscriptrows;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* line = psmotiontranslatordetail::motionAffectorOf<PSLineAffector>(node);
  if (property == nullptr || line == nullptr)
    return false;
  // The reader is built from the dereferenced property, so the null test above has to come first.
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  if (isScriptWordOneOf(name, {"max_deviation", "line_aff_max_deviation"}))
    return rows::floatRow(read, line, &PSLineAffector::assignMaxDeviation);
  if (isScriptWordOneOf(name, {"time_step", "line_aff_time_step"}))
    return rows::floatRow(read, line, &PSLineAffector::assignTimeStep);
  if (isScriptWordOneOf(name, {"end", "line_aff_end"}))
    return rows::vectorRow(read, line, &PSLineAffector::assignEnd);
  if (isScriptWordOneOf(name, {"drift", "line_aff_drift"}))
    return rows::floatRow(read, line, &PSLineAffector::assignDrift);
  return false;
}

// The two limits are stored independently as they are met; nothing here compares the minimum with
// the maximum.
bool PSParticleFollowerTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* follower = psmotiontranslatordetail::motionAffectorOf<PSParticleFollower>(node);
  if (property == nullptr || follower == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (isScriptWordOneOf(property->name, {"min_distance", "follower_min_distance"}))
    return psscriptrows::floatRow(read, follower, &PSParticleFollower::assignMinDistance);
  if (isScriptWordOneOf(property->name, {"max_distance", "follower_max_distance"}))
    return psscriptrows::floatRow(read, follower, &PSParticleFollower::assignMaxDistance);
  return false;
}

bool PSPathFollowerTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* follower = psmotiontranslatordetail::motionAffectorOf<PSPathFollower>(node);
  // The null tests stand before the name comparison because || stops at the first true operand,
  // which keeps property->name from being read through a null pointer.
  if (property == nullptr || follower == nullptr || property->name != "path_follower_point")
    return false;
  // The value goes to an add method instead of an assign method: a path of three points is written
  // as three path_follower_point properties, handed on in script order.
  return psscriptrows::vectorRow(PSPropertyReader{*this, compiler, *property}, follower,
                                 &PSPathFollower::addPathPoint);
}

// Each axis has its own property and setter, so a script can give max_deviation_y alone and this
// method leaves the other two axes untouched.
bool PSRandomiserTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  namespace rows = psscriptrows;
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* randomiser = psmotiontranslatordetail::motionAffectorOf<PSRandomiser>(node);
  if (property == nullptr || randomiser == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  const std::string& name = property->name;
  if (isScriptWordOneOf(name, {"max_deviation_x", "rand_aff_max_deviation_x"}))
    return rows::floatRow(read, randomiser, &PSRandomiser::assignMaxDeviationX);
  if (isScriptWordOneOf(name, {"max_deviation_y", "rand_aff_max_deviation_y"}))
    return rows::floatRow(read, randomiser, &PSRandomiser::assignMaxDeviationY);
  if (isScriptWordOneOf(name, {"max_deviation_z", "rand_aff_max_deviation_z"}))
    return rows::floatRow(read, randomiser, &PSRandomiser::assignMaxDeviationZ);
  if (isScriptWordOneOf(name, {"time_step", "rand_aff_time_step"}))
    return rows::floatRow(read, randomiser, &PSRandomiser::assignTimeStep);
  // The prefixed spelling is "rand_aff_direction", without the "use_" of the short one, and the
  // value is read as a flag, not a number.
  if (isScriptWordOneOf(name, {"use_direction", "rand_aff_direction"}))
    return rows::flagRow(read, randomiser, &PSRandomiser::assignRandomDirection);
  return false;
}

bool PSCollisionAvoidanceAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler,
                                                                 PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* avoidance = psmotiontranslatordetail::motionAffectorOf<PSCollisionAvoidanceAffector>(node);
  if (property == nullptr || avoidance == nullptr || property->name != "avoidance_radius")
    return false;
  return psscriptrows::floatRow(PSPropertyReader{*this, compiler, *property}, avoidance,
                                &PSCollisionAvoidanceAffector::assignRadius);
}

bool PSVelocityMatchingAffectorTranslator::acceptChildProperty(PSScriptCompiler* compiler,
                                                               PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* matching = psmotiontranslatordetail::motionAffectorOf<PSVelocityMatchingAffector>(node);
  // The bare word "radius" can be accepted here because the affector's type has been checked
  // first.
  if (property == nullptr || matching == nullptr ||
      !isScriptWordOneOf(property->name, {"radius", "velocity_matching_radius"}))
    return false;
  return psscriptrows::floatRow(PSPropertyReader{*this, compiler, *property}, matching,
                                &PSVelocityMatchingAffector::assignRadius);
}

} // namespace engine
