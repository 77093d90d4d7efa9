// The scene-graph node that shows one skeletal sprite animation made with the animation editor: a
// tree of named bones, each showing one of its displays, played by the armature's animation and
// drawn by the armature itself in one pass in bone depth order.
#pragma once

#include "engine/editor/armature/RefMap.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/RefVector.h"

#include <memory>
#include <string>
#include <vector>

namespace editor
{

class ArmatureAnimation;
class ArmatureData;
class Bone;

class Armature : public engine::Node, public engine::BlendProtocol
{
public:
  // The name an armature made without data takes, with its empty data in the data manager.
  static constexpr const char* kNewArmatureName = "new_armature";

  Armature();
  ~Armature() override;

  // Null when allocation fails; otherwise an empty armature owed to the release pool.
  static Armature* make();
  static Armature* makeWithParentBone(const std::string& name, Bone* parentBone);

  void assignAnchor(const engine::Vector2F& value) override;
  // The anchor without the bounding-box offset, as a caller placing the armature sees it.
  const engine::Vector2F& readAnchorInPoints() const override { return realAnchorInPoints; }
  void enterStage() override;
  void leaveStage() override;
  void emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                        std::uint32_t flags) override;
  void traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                std::uint32_t parentFlags) override;
  engine::Box2F readBoundingBox() const override;
  void stepFrame(float dt) override;
  const engine::Matrix4F& readLocalToParentMatrix() const override;
  bool prepare() override { return prepareWithName(std::string()); }

  // Rebuilds bones and animation from the data of that name in the data manager; an empty name makes
  // an empty armature.
  virtual bool prepareWithName(const std::string& name);
  virtual bool prepareWithParentBone(const std::string& name, Bone* parentBone);
  // A parent name that names no bone of this armature makes the bone a top bone.
  virtual void attachBone(Bone* bone, const std::string& parentName);
  virtual Bone* findBone(const std::string& name) const;
  virtual void reparentBone(Bone* bone, const std::string& parentName);
  virtual void detachBone(Bone* bone, bool recursive);
  void assignBlend(const engine::BlendFactors& value) override { blend = value; }
  const engine::BlendFactors& readBlend() const override { return blend; }
  virtual void refreshOffsetPoint();
  virtual const engine::Vector2F& readOffsetPoint() const { return offsetPoint; }
  // The armature holds a reference on its player; the one it replaces lets go of the bones.
  virtual void assignAnimation(ArmatureAnimation* animation);
  virtual ArmatureAnimation* readAnimation() const { return animation; }
  virtual bool isArmatureTransformDirty() const { return armatureTransformDirty; }
  // A debug listing of the collider polygons in the log.
  virtual void drawContour();
  virtual void assignArmatureData(ArmatureData* data) { armatureData = data; }
  virtual ArmatureData* readArmatureData() const { return armatureData; }
  virtual void assignParentBone(Bone* bone);
  virtual Bone* readParentBone() const { return parentBone; }
  virtual void assignVersion(float value) { version = value; }
  virtual float readVersion() const { return version; }
  virtual void assignBatchNode(void* node) { batchNode = node; }
  virtual void* readBatchNode() const { return batchNode; }

  Bone* makeBone(const std::string& name);
  const engine::RefMap<Bone>& readBoneDictionary() const { return boneDictionary; }
  const engine::RefVector<Bone>& readTopBones() const { return topBones; }

private:
  // Particle displays point at the armature as their parent without being its children: the pointer
  // goes when the bone leaves, so that no display outlives the armature still pointing at it.
  void releaseDisplayParents(Bone* bone);

  // Holds the player and points every bone's tween at it; the previous player lets go of this
  // armature and of the tweens it drove.
  void replaceAnimation(ArmatureAnimation* replacement);

  ArmatureData* armatureData = nullptr;
  void* batchNode = nullptr;
  Bone* parentBone = nullptr;
  float version = 0.0f;
  mutable bool armatureTransformDirty = true;
  engine::RefMap<Bone> boneDictionary;
  engine::RefVector<Bone> topBones;
  engine::BlendFactors blend{engine::backend::BlendFactor::One,
                             engine::backend::BlendFactor::OneMinusSourceAlpha};
  engine::Vector2F offsetPoint;
  engine::Vector2F realAnchorInPoints;
  ArmatureAnimation* animation = nullptr;
};

} // namespace editor
