/*
 * Builds the node a bone shows and keeps it in step with the bone. On creation, makeDisplay
 * chooses by display type; a sprite goes on through makeSpriteDisplay to prepareSpriteDisplay,
 * which adds the anchor and the collision contours. In each frame Bone::stepFrame calls
 * refreshDisplay, which treats the shown node by its kind and then moves its collider. Nothing is
 * stored here: all state lives in the bone, the display and the node.
 */
#include "engine/editor/armature/BoneDisplayMaker.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/ColliderDetector.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Skin.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <string>

namespace editor::BoneDisplayMaker
{

namespace
{

// Whether the armature of that name already holds the bone, at any depth of nesting: showing it
// again inside itself would nest without end.
bool nestsWithinItself(const Bone* bone, const std::string& armatureName)
{
  // Climbs from the bone's own armature through the bone that shows it to the next armature out,
  // comparing names. For a bone in "hand", shown in "arm", shown in "body", the name "arm" matches
  // on the second step. A null bone nests in nothing.
  for (const Armature* holder = bone != nullptr ? bone->readArmature() : nullptr; holder != nullptr;)
  {
    if (holder->readName() == armatureName)
      return true;
    const Bone* outerBone = holder->readParentBone();
    holder = outerBone != nullptr ? outerBone->readArmature() : nullptr;
  }
  return false;
}

std::string withoutExtension(const std::string& name)
{
  // Only the last extension goes: "arm.left.psd" becomes "arm.left", and a name without a dot is
  // returned unchanged.
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

void makeDisplay(Bone* bone, DecorativeDisplay* display)
{
  DisplayData* data = display->readDisplayData();
  if (data == nullptr)
    return;
  switch (data->displayType)
  {
  case DisplaySprite:
    makeSpriteDisplay(bone, display);
    break;
  case DisplayArmature:
    // When the name is already among the holders, no armature is made and the display is left as
    // it was.
    if (!nestsWithinItself(bone, data->displayName))
      display->assignDisplay(Armature::makeWithParentBone(data->displayName, bone));
    break;
  case DisplayParticle:
  {
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::makeFromFile(data->displayName);
    if (system == nullptr)
      break;
    system->detachFromParent();
    system->releaseRunningWork();
    // The armature draws the system; it only points at the armature for its position in the tree.
    if (bone != nullptr && bone->readArmature() != nullptr)
      system->assignParent(bone->readArmature());
    display->assignDisplay(system);
    break;
  }
  default:
    break;
  }
}

void makeSpriteDisplay(Bone* bone, DecorativeDisplay* display)
{
  // The data must not be null here; makeDisplay has checked that before calling.
  DisplayData* data = display->readDisplayData();
  const std::string textureName = withoutExtension(data->displayName);
  // Frames are looked up as .png whatever extension the data carry, so "hand.psd" asks for
  // "hand.png". A name with nothing before the extension gets a skin without a frame.
  Skin* skin = textureName.empty() ? Skin::make() : Skin::makeFromFrameName(textureName + ".png");
  display->assignDisplay(skin);
  if (skin == nullptr)
    return;
  skin->assignBone(bone);
  prepareSpriteDisplay(bone, display, data->displayName.c_str(), skin);
  Armature* armature = bone != nullptr ? bone->readArmature() : nullptr;
  if (armature == nullptr)
    return;
  const ArmatureData* armatureData = armature->readArmatureData();
  const auto* spriteData = dynamic_cast<const SpriteDisplayData*>(data);
  // The skin's offset has two sources. From version 0.3 on, it is the sprite's own skin transform;
  // for older data, the bone's record serves. The bone cannot be null in either branch, because
  // the armature was read from it.
  if (armatureData != nullptr && armatureData->dataVersion >= BoneTransformMath::kRestPoseVersion)
  {
    if (spriteData != nullptr)
      skin->assignSkinData(spriteData->skinTransform);
  }
  else if (bone->readBoneData() != nullptr)
  {
    skin->assignSkinData(*bone->readBoneData());
  }
}

void prepareSpriteDisplay(Bone* bone, DecorativeDisplay* display, const char* displayName, Skin* skin)
{
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (manager == nullptr || skin == nullptr)
    return;
  // Textures are found by name without extension. An unknown one leaves the skin's anchor as it
  // was and makes no collider.
  TextureData* texture = manager->findTexture(withoutExtension(displayName != nullptr ? displayName : ""));
  if (texture == nullptr)
    return;
  skin->assignAnchor(engine::Vector2F(texture->pivotX, texture->pivotY));
  if (texture->contours.empty())
    return;
  // Made only for a texture with contours. It starts inactive and maps no vertices until it is
  // switched on.
  ColliderDetector* detector = ColliderDetector::make(bone);
  if (detector == nullptr)
    return;
  detector->addContours(texture->contours);
  display->assignColliderDetector(detector);
}

void refreshDisplay(Bone* bone, bool dirty, float dt)
{
  engine::Node* node = bone->readDisplayNode();
  if (node == nullptr)
    return;
  switch (bone->readDisplayKind())
  {
  case DisplaySprite:
    // A sprite depends on the transform alone, so a clean frame ends here; the collider below
    // would not move either.
    if (!dirty)
      return;
    if (auto* skin = dynamic_cast<Skin*>(node))
      skin->refreshArmatureTransform();
    break;
  case DisplayArmature:
    // Runs even when nothing is dirty, since a nested armature has its own animation to advance.
    // The children are sorted first, so the step meets them in depth order.
    node->sortChildrenByDepth();
    node->stepFrame(dt);
    break;
  case DisplayParticle:
    refreshParticleDisplay(bone, node, dt);
    break;
  default:
    // Other nodes receive the bone's matrix on top of their own transform.
    node->assignExtraTransformMatrix(bone->readLocalToArmatureMatrix());
    break;
  }

  DecorativeDisplay* current = bone->readDisplayManager()->readCurrentDisplay();
  ColliderDetector* detector = current != nullptr ? current->readColliderDetector() : nullptr;
  if (!dirty || detector == nullptr || bone->readArmature() == nullptr)
    return;
  // Contours are measured from the display's anchor point.
  engine::Matrix4F matrix = node->readLocalToParentMatrix();
  const engine::Vector2F anchor = engine::Matrix4F::mapPoint2D(node->readAnchorInPoints(), matrix);
  // Replaces the translation by the mapped anchor, so contour point (0, 0) falls on it. With an
  // unturned, unscaled node at (100, 50) and its anchor at (20, 10) points, the origin becomes
  // (120, 60) and contour point (5, 0) lands on (125, 60), before the armature's matrix is
  // applied.
  matrix.m[12] = anchor.x;
  matrix.m[13] = anchor.y;
  detector->refreshTransform(
      engine::Matrix4F::concatenate(bone->readArmature()->readLocalToParentMatrix(), matrix));
}

void refreshParticleDisplay(Bone* bone, engine::Node* node, float dt)
{
  BaseData record;
  // The matrix is split because the system is given position and scale separately. The skews are
  // not passed on, and the scales are never negative, as they come from square roots. The step
  // then runs in every frame so that the particles keep moving.
  BoneTransformMath::matrixToRecord(bone->readLocalToArmatureMatrix(), record);
  node->assignPositionXY(record.x, record.y);
  node->assignScaleX(record.scaleX);
  node->assignScaleY(record.scaleY);
  node->stepFrame(dt);
}

} // namespace editor::BoneDisplayMaker
