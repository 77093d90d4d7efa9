// The action that plays a 3D animation on a node: it poses the bones of a 3D sprite's skeleton (or
// nodes named like the curves) and cross-fades with the node's previous 3D animation.
#pragma once

#include "engine/models3d/Animation3D.h"
#include "engine/scene/Action.h"

#include <cstdint>
#include <unordered_map>

namespace engine
{

class Bone3D;
class Node;
class Skeleton3D;

class Animate3D : public ActionInterval
{
public:
  enum FadeState : std::int32_t
  {
    FadingIn = 0,
    FadingOut = 1,
    Running = 2,
  };

  // The length of a cross-fade, in seconds.
  static constexpr float transitionTime = 0.1f;

  // Deferred-released; the animation must not be null.
  static Animate3D* make(Animation3D* animation);
  ~Animate3D() override;

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void halt() override;
  void applyProgress(float progress) override;

  // Sampling quality for this action: 0 applies nothing, 1 takes the nearest key, others blend
  // between keys. Taken from the configuration when the action is made.
  void assignQuality(std::int32_t value);
  void assignWeight(float value) { weight = value; }
  void assignStart(float value) { start = value; }
  void assignSpan(float value) { span = value; }
  bool isReversed() const { return reversed; }
  FadeState readState() const { return state; }
  float readWeight() const { return weight; }
  Animation3D* readAnimation() const { return animation; }

  // The node's running 3D animation (absent while a fade-in runs). Holds no references.
  static std::unordered_map<Node*, Animate3D*>& runningByNode();
  // The node itself or the first of its descendants (depth first) of that name.
  static Node* findNodeNamed(Node* node, const std::string& name);

private:
  Animate3D() = default;
  void forgetRunningEntry();
  // Binds the curves to the bones of the node's skeleton and to the nodes named like them.
  void bindCurves(Node* node);
  void unbindCurves();
  // True when the bound bones are no longer the skeleton's (the sprite loaded another model) or a
  // bound node has left the target's subtree.
  bool isBindingStale(Node* node) const;

  FadeState state = Running;
  Animation3D* animation = nullptr;
  float weight = 1.0f;
  float start = 0.0f;
  float span = 1.0f;
  bool reversed = false;
  float fadeElapsed = 0.0f;
  float lastProgress = 0.0f;
  CurveEvaluation translationKind = CurveEvaluation::Linear;
  CurveEvaluation rotationKind = CurveEvaluation::Spherical;
  CurveEvaluation scaleKind = CurveEvaluation::Linear;
  std::int32_t quality = 1;
  // The skeleton whose bones are bound, with one reference, so that its bones live while they are
  // driven and a reloaded sprite is noticed by identity.
  Skeleton3D* boundSkeleton = nullptr;
  std::unordered_map<Bone3D*, const Animation3D::BoneCurves*> boneCurves;
  // One reference on each node key.
  std::unordered_map<Node*, const Animation3D::BoneCurves*> nodeCurves;
};

} // namespace engine
