/*
 * Carries a bone's pose through one frame. stepFrame takes over the dirty flag of the bones above,
 * rebuilds the world record and matrix when it is set, refreshes the display, steps the children,
 * and only then clears the flag. The tween data are the input, and worldInfo and worldTransform
 * are the output that child bones read, so a parent must be computed before its children.
 * prepareWithName has to run before anything else, because the other methods use the objects it
 * creates without a null check.
 */
#include "engine/editor/armature/Bone.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/BoneDisplayMaker.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Tween.h"

#include <algorithm>
#include <limits>
#include <new>

namespace editor
{

namespace
{

constexpr float kBoneDegreesToRadians = 0.017453292f;

// The field is cleared before the reference is dropped, so code run by the object's destruction
// finds null there and not a dying object.
template <typename T> void dropHeld(T*& held)
{
  if (held != nullptr)
  {
    T* old = held;
    held = nullptr;
    old->dropReference();
  }
}

// A tween channel scales a shown channel; channels outside 0..255 are held at the ends.
std::uint8_t scaledChannel(std::uint8_t shown, std::int32_t tweenChannel)
{
  const std::int32_t clamped = std::clamp(tweenChannel, 0, 255);
  // The product is at most 255 * 255 = 65025, so it fits, and the division rounds down: shown 200
  // with tween channel 128 gives 25600 / 255 = 100.
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(shown) * clamped / 255);
}

} // namespace

Bone::Bone() = default;

// The armature and both parent bone pointers are missing here because the bone takes no reference
// on them.
Bone::~Bone()
{
  dropHeld(displayManager);
  dropHeld(tween);
  dropHeld(tweenData);
  dropHeld(worldInfo);
  dropHeld(boneData);
  dropHeld(childArmature);
}

Bone* Bone::make(const std::string& name)
{
  auto* bone = new (std::nothrow) Bone();
  if (bone == nullptr)
    return nullptr;
  if (!bone->prepareWithName(name))
  {
    bone->dropReference();
    return nullptr;
  }
  // The pool will drop the bone's first reference, so a caller that keeps the bone must add its
  // own.
  bone->deferRelease();
  return bone;
}

// May run more than once: each held object is let go before its replacement is made. Afterwards
// boneData is never null, a rule assignBoneData keeps by ignoring null.
bool Bone::prepareWithName(const std::string& boneName)
{
  assignName(boneName);
  dropHeld(tweenData);
  tweenData = new FrameData();
  dropHeld(tween);
  tween = new Tween();
  tween->prepareWithBone(this);
  dropHeld(displayManager);
  displayManager = new DisplayManager();
  displayManager->prepareWithBone(this);
  dropHeld(worldInfo);
  worldInfo = new BaseData();
  dropHeld(boneData);
  boneData = new BoneData();
  return true;
}

ColliderDetector* Bone::readColliderDetector() const
{
  DecorativeDisplay* current = displayManager->readCurrentDisplay();
  return current != nullptr ? current->readColliderDetector() : nullptr;
}

void Bone::assignBoneData(BoneData* data)
{
  if (data == nullptr)
    return;
  // Passing the record already held skips the exchange but still applies its name, depth and
  // displays again, which picks up edits made in place.
  if (data != boneData)
  {
    // The new record is held before the old one is dropped, in case the old one was keeping it
    // alive.
    data->addReference();
    dropHeld(boneData);
    boneData = data;
  }
  assignName(boneData->name);
  storeLocalDepth(boneData->zOrder);
  displayManager->rebuildDisplayList(boneData);
}

void Bone::assignArmature(Armature* owner)
{
  armature = owner;
  if (armature == nullptr)
  {
    tween->assignAnimation(nullptr);
    armatureParentBone = nullptr;
    return;
  }
  tween->assignAnimation(armature->readAnimation());
  // The version and the parent bone are copied here, so a later change in the armature reaches the
  // bone only through another call. Without armature data the version is 0, which selects the path
  // without a rest pose.
  dataVersion = armature->readArmatureData() != nullptr ? armature->readArmatureData()->dataVersion : 0.0f;
  armatureParentBone = armature->readParentBone();
}

void Bone::assignChildArmature(Armature* child)
{
  if (child == childArmature)
    return;
  if (child == nullptr && childArmature != nullptr)
    childArmature->assignParentBone(nullptr);
  if (child != nullptr)
    child->addReference();
  dropHeld(childArmature);
  childArmature = child;
}

void Bone::assignBlend(const engine::BlendFactors& value)
{
  // The flag rises only on a real change and stays up until assignBlendDirty lowers it.
  if (value.source != blend.source || value.destination != blend.destination)
  {
    blend = value;
    blendDirty = true;
  }
}

void Bone::assignLocalDepth(std::int32_t depth)
{
  if (depth != localDepth)
    Node::assignLocalDepth(depth);
}

void Bone::refreshDepth()
{
  // Wide: depths from data may lie anywhere in the 32-bit range.
  std::int64_t depth = tweenData->zOrder;
  if (dataVersion >= BoneTransformMath::kRestPoseVersion)
    depth += boneData->zOrder;
  // The sum is held at the ends of the range so that it cannot wrap: 2147483647 plus 1 stays
  // 2147483647.
  assignLocalDepth(static_cast<std::int32_t>(std::clamp<std::int64_t>(
      depth, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

void Bone::refreshColourState()
{
  engine::Node* display = readDisplayNode();
  if (display == nullptr)
    return;
  const engine::ByteRGB& shown = readShownColour();
  display->assignColour(engine::ByteRGB{scaledChannel(shown.r, tweenData->r),
                                        scaledChannel(shown.g, tweenData->g),
                                        scaledChannel(shown.b, tweenData->b)});
  display->assignOpacity(scaledChannel(readShownOpacity(), tweenData->a));
}

void Bone::computeWorldTransform()
{
  BaseData& world = *worldInfo;
  world.copyFrom(*tweenData);
  if (dataVersion >= BoneTransformMath::kRestPoseVersion)
  {
    // Both records carry a full scale whose neutral value is 1, so their sum counts it twice.
    // Tween 1.2 with rest 1.5 gives 2.7, and taking off 1 leaves 1.7; a tween scale of 1 keeps the
    // rest scale.
    BoneTransformMath::addRecord(world, *boneData);
    world.scaleX -= 1.0f;
    world.scaleY -= 1.0f;
  }
  world.x += position.x;
  world.y += position.y;
  world.scaleX *= scaleX;
  world.scaleY *= scaleY;
  // The node's angles are in degrees and enter with opposite signs, so equal values form a pure
  // rotation: 90 and 90 add 1.5708 to skewX and -1.5708 to skewY.
  world.skewX += skewX + rotationSkewX * kBoneDegreesToRadians;
  world.skewY += skewY - rotationSkewY * kBoneDegreesToRadians;

  // A bone without a parent bone in its own armature hangs from the bone that shows the whole
  // armature, if there is one.
  const Bone* parentOfPose = parentBone != nullptr ? parentBone : armatureParentBone;
  if (parentOfPose != nullptr)
  {
    const float* m = parentOfPose->worldTransform.m;
    const BaseData& parentWorld = *parentOfPose->worldInfo;
    // Both coordinates are saved first because world.x is overwritten before world.y is computed.
    // With a parent at (100, 50) whose m[0], m[1], m[4], m[5] are 0, 1, -1, 0, local (10, 0)
    // becomes (100, 60).
    const float localX = world.x;
    const float localY = world.y;
    world.x = localX * m[0] + localY * m[4] + parentWorld.x;
    world.y = localX * m[1] + localY * m[5] + parentWorld.y;
    world.scaleX *= parentWorld.scaleX;
    world.scaleY *= parentWorld.scaleY;
    world.skewX += parentWorld.skewX;
    world.skewY += parentWorld.skewY;
  }
  BoneTransformMath::recordToMatrix(world, worldTransform);
  if (armatureParentBone != nullptr && armature != nullptr)
    worldTransform = engine::Matrix4F::concatenate(worldTransform, armature->readLocalToParentMatrix());
}

void Bone::stepFrame(float dt)
{
  // A moved parent moves this bone too, even when its own values are unchanged.
  if (parentBone != nullptr)
    transformDirty = transformDirty || parentBone->isTransformDirty();
  if (armatureParentBone != nullptr && !transformDirty)
    transformDirty = armatureParentBone->isTransformDirty();
  if (transformDirty)
    computeWorldTransform();

  const bool armatureDirty = armature != nullptr && armature->isArmatureTransformDirty();
  // A move of the armature alone refreshes the display without recomputing the bone's pose.
  BoneDisplayMaker::refreshDisplay(this, transformDirty || armatureDirty, dt);

  // A snapshot: a child's step may play movements that change the list.
  const engine::RefVector<Bone> children = childBones;
  for (Bone* child : children)
    child->stepFrame(dt);
  // Cleared last: the children, and the bones of an armature shown as the display, read this flag
  // during their own steps above.
  transformDirty = false;
}

engine::Matrix4F Bone::readLocalToWorldMatrix() const
{
  if (armature == nullptr)
    return worldTransform;
  return engine::Matrix4F::concatenate(armature->readLocalToWorldMatrix(), worldTransform);
}

void Bone::attachChildBone(Bone* child)
{
  if (child == nullptr)
    return;
  if (childBones.empty())
    childBones.reserve(4);
  // A bone in the list names this bone as its parent: the list is searched only then, so that a
  // parent of many children is filled in linear time.
  if (child->readParentBone() == this && childBones.contains(child))
    return;
  // The list now holds the child. A child that still has another parent is not taken out of that
  // parent's list here; releaseChildBone does that.
  childBones.append(child);
  child->assignParentBone(this);
}

void Bone::detachChildBone(Bone* child, bool recursive)
{
  if (child == nullptr || !childBones.contains(child))
    return;
  if (recursive)
  {
    // A copy is walked because each recursive call erases an entry from the child's own list.
    const engine::RefVector<Bone> grandchildren = child->childBones;
    for (Bone* grandchild : grandchildren)
      child->detachChildBone(grandchild, true);
  }
  child->assignParentBone(nullptr);
  child->displayManager->assignCurrentDisplay(nullptr);
  // Erased last, since the list may hold the final reference to the child.
  childBones.eraseAt(static_cast<std::size_t>(childBones.indexOf(child)));
}

void Bone::releaseChildBone(Bone* child)
{
  const std::int64_t index = childBones.indexOf(child);
  if (index < 0)
    return;
  // The parent link is cleared while the list still keeps the child alive.
  child->assignParentBone(nullptr);
  childBones.eraseAt(static_cast<std::size_t>(index));
}

void Bone::detachFromParentBone(bool recursive)
{
  if (parentBone != nullptr)
    parentBone->detachChildBone(this, recursive);
}

void Bone::showDisplayAt(std::int32_t index, bool force)
{
  displayManager->showDisplayAt(index, force);
}

engine::Node* Bone::readDisplayNode() const
{
  return displayManager->readDisplayNode();
}

std::int32_t Bone::readDisplayKind() const
{
  return displayManager->readDisplayKind();
}

} // namespace editor
