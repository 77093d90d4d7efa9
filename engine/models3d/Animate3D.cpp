/*
 * Plays a 3D animation on a node by evaluating its curves at each progress step and writing the
 * values to skeleton bones or to named nodes. Starting on a target binds the curves; each step
 * rebinds them if the model or node tree has changed. A table shared by all these actions records
 * which one is running on a node, so that a newcomer fades in while the older one fades out.
 * Halting and destruction remove the action's own entry and release what it bound.
 */
#include "engine/models3d/Animate3D.h"

#include "engine/foundation/Rotation4F.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/runtime/Configuration.h"
#include "engine/scene/Node.h"

#include <new>
#include <vector>

namespace engine
{

// The keys and values are bare pointers without references, so an action must take its entry out
// before it goes; forgetRunningEntry does that.
std::unordered_map<Node*, Animate3D*>& Animate3D::runningByNode()
{
  static std::unordered_map<Node*, Animate3D*> table = []
  {
    std::unordered_map<Node*, Animate3D*> made;
    made.max_load_factor(1.0f);
    return made;
  }();
  return table;
}

Animate3D* Animate3D::make(Animation3D* animation)
{
  auto* action = new (std::nothrow) Animate3D;
  if (action == nullptr)
    return nullptr;
  action->animation = animation;
  if (animation != nullptr)
  {
    animation->addReference();
    action->prepareWithDuration(animation->readDuration());
  }
  action->assignQuality(Configuration::singleton()->readAnimate3DQuality());
  action->deferRelease();
  return action;
}

Animate3D::~Animate3D()
{
  forgetRunningEntry();
  unbindCurves();
  if (animation != nullptr)
    animation->dropReference();
}

// Quality 1 picks the nearest key, and other values interpolate. Quality 0 also makes
// applyProgress skip the pose, though fades still advance.
void Animate3D::assignQuality(std::int32_t value)
{
  quality = value;
  const bool nearest = value == 1;
  translationKind = nearest ? CurveEvaluation::Nearest : CurveEvaluation::Linear;
  rotationKind = nearest ? CurveEvaluation::Nearest : CurveEvaluation::Spherical;
  scaleKind = nearest ? CurveEvaluation::Nearest : CurveEvaluation::Linear;
}

Action* Animate3D::makeCopy() const
{
  Animate3D* copy = make(animation);
  if (copy == nullptr)
    return nullptr;
  copy->weight = weight;
  copy->start = start;
  copy->span = span;
  copy->reversed = reversed;
  // make() set the animation's own duration; this restores one that was changed on the original.
  copy->assignDuration(readDuration());
  return copy;
}

Action* Animate3D::makeReversed() const
{
  auto* copy = static_cast<Animate3D*>(makeCopy());
  if (copy != nullptr)
    copy->reversed = !reversed;
  return copy;
}

Node* Animate3D::findNodeNamed(Node* node, const std::string& name)
{
  // Depth first, a node before its children, without recursion: model files set the depth.
  std::vector<Node*> pending;
  if (node != nullptr)
    pending.push_back(node);
  while (!pending.empty())
  {
    Node* visited = pending.back();
    pending.pop_back();
    if (visited->readName() == name)
      return visited;
    const auto& children = visited->readChildren();
    // Children are pushed last to first so that the first is popped first. With children A and B,
    // the stack gets B, then A, and A's whole subtree is searched before B.
    for (auto it = children.end(); it != children.begin();)
    {
      --it;
      if (*it != nullptr)
        pending.push_back(*it);
    }
  }
  return nullptr;
}

// Bone pointers go before the skeleton they came from is released. The node map is emptied by the
// swap before any reference is dropped, so nothing a release sets off can find old entries in it.
void Animate3D::unbindCurves()
{
  boneCurves.clear();
  std::unordered_map<Node*, const Animation3D::BoneCurves*> nodes;
  nodes.swap(nodeCurves);
  for (const auto& entry : nodes)
    entry.first->dropReference();
  if (boundSkeleton != nullptr)
    boundSkeleton->dropReference();
  boundSkeleton = nullptr;
}

// On a sprite with a skeleton, a curve name is matched to a bone first and to a node in the
// subtree second. A sprite without a skeleton binds nothing, and any other node is searched by
// name alone.
void Animate3D::bindCurves(Node* node)
{
  unbindCurves();
  auto* sprite = dynamic_cast<Sprite3D*>(node);
  Skeleton3D* skeleton = sprite != nullptr ? sprite->readSkeleton() : nullptr;
  if (skeleton != nullptr)
  {
    // Holding the skeleton also keeps its address from being reused, which the pointer comparison
    // in isBindingStale relies on.
    skeleton->addReference();
    boundSkeleton = skeleton;
  }
  for (const auto& entry : animation->readAllBoneCurves())
  {
    const Animation3D::BoneCurves* curves = entry.second.get();
    if (sprite != nullptr)
    {
      if (skeleton == nullptr)
        continue;
      if (Bone3D* bone = skeleton->findBone(entry.first))
      {
        boneCurves[bone] = curves;
        continue;
      }
    }
    Node* named = findNodeNamed(node, entry.first);
    if (named == nullptr || curves == nullptr)
      continue;
    // Each map entry holds exactly one node reference, matching the single drop in unbindCurves; a
    // repeated node only has its curves replaced.
    if (nodeCurves.emplace(named, curves).second)
      named->addReference();
    else
      nodeCurves[named] = curves;
  }
}

// A binding is stale when the sprite has a different skeleton, or when a bound node can no longer
// reach the target by following its parents.
bool Animate3D::isBindingStale(Node* node) const
{
  const auto* sprite = dynamic_cast<const Sprite3D*>(node);
  if (sprite != nullptr && sprite->readSkeleton() != boundSkeleton)
    return true;
  for (const auto& entry : nodeCurves)
  {
    const Node* ancestor = entry.first;
    while (ancestor != nullptr && ancestor != node)
      ancestor = ancestor->readParent();
    if (ancestor == nullptr)
      return true;
  }
  return false;
}

void Animate3D::startWithTarget(Node* node)
{
  Node* previous = target;
  ActionInterval::startWithTarget(node);
  if (node != previous || isBindingStale(node))
    bindCurves(node);

  auto& table = runningByNode();
  const auto found = table.find(node);
  if (found != table.end())
  {
    // This action is already the running one, so a restart keeps its state and weight.
    if (found->second == this)
      return;
    Animate3D* older = found->second;
    // The older action leaves the table and fades out from full weight as this one fades in from
    // zero. The node then has no entry until applyProgress finishes the fade-in. A lastProgress of
    // zero marks that no step has been measured yet.
    older->state = FadingOut;
    older->weight = 1.0f;
    older->fadeElapsed = 0.0f;
    older->lastProgress = 0.0f;
    table.erase(found);
    state = FadingIn;
    weight = 0.0f;
    fadeElapsed = 0.0f;
    lastProgress = 0.0f;
    return;
  }
  table[node] = this;
  state = Running;
  weight = 1.0f;
}

void Animate3D::forgetRunningEntry()
{
  if (target == nullptr)
    return;
  auto& table = runningByNode();
  const auto found = table.find(target);
  // An action that is fading out must not remove the entry of its successor.
  if (found != table.end() && found->second == this)
    table.erase(found);
}

void Animate3D::halt()
{
  // Needs the target, so it comes before the base class's halt.
  forgetRunningEntry();
  // A halted action starts afresh on its next target: what it drove is let go now.
  unbindCurves();
  ActionInterval::halt();
}

void Animate3D::applyProgress(float t)
{
  if (target == nullptr)
    return;
  const float duration = readDuration();
  if (state == FadingOut)
  {
    // The first step only records a starting point. After that, moving from 0.25 to 0.5 of a
    // 2-second action adds 0.5 seconds to the fade.
    if (lastProgress > 0.0f)
    {
      fadeElapsed += (t - lastProgress) * duration;
      weight = 1.0f - fadeElapsed / transitionTime;
    }
    if (weight <= 0.0f)
    {
      fadeElapsed = transitionTime;
      weight = 0.0f;
      // The halt may destroy this action: nothing of it is touched afterwards.
      target->haltAction(this);
      return;
    }
  }
  else if (state == FadingIn)
  {
    if (lastProgress > 0.0f)
    {
      fadeElapsed += (t - lastProgress) * duration;
      weight = fadeElapsed / transitionTime;
    }
    if (weight >= 1.0f)
    {
      fadeElapsed = transitionTime;
      weight = 1.0f;
      state = Running;
      runningByNode()[target] = this;
    }
  }
  // Recorded before the early return below, so a fade keeps its timing even when no pose is
  // written.
  lastProgress = t;
  if (quality == 0 || weight <= 0.0f)
    return;
  // The target may have loaded another model or lost a node since the curves were bound.
  if (isBindingStale(target))
    bindCurves(target);

  // With start 0.25, span 0.5 and t 0.2, forward play samples 0.35 and reversed play samples 0.65.
  const float position = start + (reversed ? 1.0f - t : t) * span;
  for (const auto& entry : boneCurves)
  {
    const Animation3D::BoneCurves& curves = *entry.second;
    float translation[3], rotation[4], scale[3];
    if (curves.translation != nullptr)
      curves.translation->evaluate(position, translation, translationKind);
    if (curves.rotation != nullptr)
      curves.rotation->evaluate(position, rotation, rotationKind);
    if (curves.scale != nullptr)
      curves.scale->evaluate(position, scale, scaleKind);
    // A channel without a curve is passed as null, because its local array was never filled.
    entry.first->assignAnimationValue(curves.translation != nullptr ? translation : nullptr,
                                      curves.rotation != nullptr ? rotation : nullptr,
                                      curves.scale != nullptr ? scale : nullptr, this, weight);
  }
  // The weight is not applied to nodes: once it is above zero, the whole matrix is written.
  for (const auto& entry : nodeCurves)
  {
    const Animation3D::BoneCurves& curves = *entry.second;
    Matrix4F transform;
    if (curves.translation != nullptr)
    {
      float translation[3];
      curves.translation->evaluate(position, translation, translationKind);
      transform.applyTranslation(translation[0], translation[1], translation[2]);
    }
    if (curves.rotation != nullptr)
    {
      float rotation[4];
      curves.rotation->evaluate(position, rotation, rotationKind);
      transform.applyRotation(Rotation4F(rotation[0], rotation[1], rotation[2], rotation[3]));
    }
    if (curves.scale != nullptr)
    {
      float scale[3];
      curves.scale->evaluate(position, scale, scaleKind);
      transform.applyScale(scale[0], scale[1], scale[2]);
    }
    entry.first->assignExtraTransformMatrix(transform);
  }
}

} // namespace engine
