// One bone of an armature: holds the values its tween writes each frame, composes them with its rest
// pose, its own node values and its parent bone into a world record and matrix in armature space,
// and passes the result to its current display. A child node of its armature that the scene graph
// never traverses.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/Node.h"
#include "engine/scene/RefVector.h"

#include <string>

namespace editor
{

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayManager;
class FrameData;
class Tween;

class Bone : public engine::Node
{
public:
  Bone();
  ~Bone() override;

  // Null when preparation fails; otherwise owed to the release pool.
  static Bone* make(const std::string& name);

  void assignLocalDepth(std::int32_t depth) override;
  void stepFrame(float dt) override;
  engine::Matrix4F readLocalToWorldMatrix() const override;
  bool prepare() override { return prepareWithName(std::string()); }
  // The display shows the bone's colour and opacity times the tween's colour.
  void refreshColourState() override;

  virtual bool prepareWithName(const std::string& name);
  virtual void assignTransformDirty(bool value) { transformDirty = value; }
  virtual bool isTransformDirty() const { return transformDirty; }
  virtual engine::Matrix4F readLocalToArmatureMatrix() const { return worldTransform; }
  virtual ColliderDetector* readColliderDetector() const;
  virtual void assignBoneData(BoneData* data);
  virtual BoneData* readBoneData() const { return boneData; }
  virtual void assignArmature(Armature* owner);
  virtual Armature* readArmature() const { return armature; }
  virtual void assignChildArmature(Armature* child);
  virtual Armature* readChildArmature() const { return childArmature; }
  virtual DisplayManager* readDisplayManager() const { return displayManager; }
  virtual void assignIgnoreMovementBoneData(bool value) { ignoreMovementBoneData = value; }
  virtual bool isIgnoringMovementBoneData() const { return ignoreMovementBoneData; }
  virtual void assignBlend(const engine::BlendFactors& value);
  virtual engine::BlendFactors readBlend() const { return blend; }
  virtual void assignBlendDirty(bool value) { blendDirty = value; }
  virtual bool isBlendDirty() const { return blendDirty; }
  virtual FrameData* readTweenData() const { return tweenData; }
  virtual BaseData* readWorldInfo() const { return worldInfo; }

  // Child bones: held by this bone, whose node parent stays the armature.
  void attachChildBone(Bone* child);
  void detachChildBone(Bone* child, bool recursive);
  void detachFromParentBone(bool recursive);
  // Lets the child go without touching its display: it keeps showing while it moves elsewhere.
  void releaseChildBone(Bone* child);
  const engine::RefVector<Bone>& readChildBones() const { return childBones; }
  void assignParentBone(Bone* bone) { parentBone = bone; }
  Bone* readParentBone() const { return parentBone; }
  Tween* readTween() const { return tween; }

  void showDisplayAt(std::int32_t index, bool force);
  engine::Node* readDisplayNode() const;
  std::int32_t readDisplayKind() const;
  // Depth from the tween's depth, plus the rest depth for data that stores offsets from it.
  void refreshDepth();

private:
  void computeWorldTransform();

  BoneData* boneData = nullptr;
  Armature* armature = nullptr;
  Armature* childArmature = nullptr;
  DisplayManager* displayManager = nullptr;
  bool ignoreMovementBoneData = false;
  engine::BlendFactors blend{engine::backend::BlendFactor::One,
                             engine::backend::BlendFactor::OneMinusSourceAlpha};
  bool blendDirty = false;
  Tween* tween = nullptr;
  FrameData* tweenData = nullptr;
  Bone* parentBone = nullptr;
  bool transformDirty = true;
  engine::Matrix4F worldTransform;
  BaseData* worldInfo = nullptr;
  Bone* armatureParentBone = nullptr;
  float dataVersion = 0.0f;
  engine::RefVector<Bone> childBones;
};

} // namespace editor
