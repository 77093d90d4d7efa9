/*
 * Builds an armature from named data records, keeps its bones and player in step, and draws the
 * bones' displays itself. prepareWithName looks the records up in the data manager, makes the
 * bones parent first and poses them, after which refreshOffsetPoint measures the result. Every
 * bone is a direct child node of the armature for drawing order, while the skeleton's hierarchy
 * lives in the bones and in the list of top bones. In each step the player advances before the
 * bones do, and traversal then goes to the displays instead of the bone nodes.
 */
#include "engine/editor/armature/Armature.h"

#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/editor/armature/ColliderDetector.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Skin.h"
#include "engine/editor/armature/Tween.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace editor
{

namespace
{

// Stands for "nobody chose a blend": chooseSkinBlend compares against it, so it has to equal the
// initial value of the armature's blend member.
const engine::BlendFactors kArmatureDefaultBlend{engine::backend::BlendFactor::One,
                                                 engine::backend::BlendFactor::OneMinusSourceAlpha};
const engine::BlendFactors kStraightAlphaBlend{engine::backend::BlendFactor::SourceAlpha,
                                               engine::backend::BlendFactor::OneMinusSourceAlpha};

// The armature arrives with the one reference from new. Failure drops it, which destroys the
// half-built armature, and success hands it to the release pool, so a caller that wants to keep
// the result must take its own reference.
Armature* finishArmature(Armature* armature, bool prepared)
{
  if (!prepared)
  {
    armature->dropReference();
    return nullptr;
  }
  armature->deferRelease();
  return armature;
}

// A bone's own blend wins, then the armature's; with both at the default, a texture whose colours
// are not premultiplied blends by its alpha.
engine::BlendFactors chooseSkinBlend(const Bone& bone, const engine::BlendFactors& armatureBlend,
                                     const Skin& skin)
{
  if (!(bone.readBlend() == kArmatureDefaultBlend))
    return bone.readBlend();
  if (!(armatureBlend == kArmatureDefaultBlend))
    return armatureBlend;
  // A skin without a texture falls through to the straight alpha blend, as does one whose texture
  // is not premultiplied.
  if (skin.readTexture() != nullptr && skin.readTexture()->alphaIsPremultiplied())
    return armatureBlend;
  return kStraightAlphaBlend;
}

} // namespace

Armature::Armature() = default;

Armature::~Armature()
{
  // A bone someone else still holds must not point at this armature or its player.
  for (const auto& entry : boneDictionary)
  {
    // Display parents are cleared before the bone loses its armature, while the bones are still
    // listed in the dictionary. Once the dictionary is empty, replaceAnimation has no tweens left
    // to repoint and just lets go of the player.
    releaseDisplayParents(entry.second);
    entry.second->assignArmature(nullptr);
  }
  boneDictionary.clear();
  topBones.clear();
  replaceAnimation(nullptr);
}

Armature* Armature::make()
{
  auto* armature = new (std::nothrow) Armature();
  if (armature == nullptr)
    return nullptr;
  return finishArmature(armature, armature->prepare());
}

Armature* Armature::makeWithParentBone(const std::string& name, Bone* parentBone)
{
  auto* armature = new (std::nothrow) Armature();
  if (armature == nullptr)
    return nullptr;
  return finishArmature(armature, armature->prepareWithParentBone(name, parentBone));
}

bool Armature::prepareWithParentBone(const std::string& name, Bone* bone)
{
  // Set before the build, so that bones made by prepareWithName already find the parent bone on
  // their armature.
  parentBone = bone;
  return prepareWithName(name);
}

void Armature::releaseDisplayParents(Bone* bone)
{
  for (DecorativeDisplay* display : bone->readDisplayManager()->readDisplayList())
  {
    engine::Node* node = display->readDisplay();
    // Only a display that names this armature as parent without being in its child list is cleared
    // here; real children lose their parent pointer when they are detached.
    if (node != nullptr && node->readParent() == this && !children.contains(node))
      node->assignParent(nullptr);
  }
}

namespace
{

// How many armatures are being prepared, one inside another's bone display, on this thread.
thread_local std::size_t armatureNesting = 0;

// Counts through its lifetime, so the level is given back on every return path of prepareWithName.
struct ArmatureNestingLevel
{
  ArmatureNestingLevel() { ++armatureNesting; }
  ~ArmatureNestingLevel() { --armatureNesting; }
};

// The longest parent chain among the armature's bones, found without recursion and in linear time
// (each bone's depth is kept once known). A chain that loops ends where it closes.
std::size_t longestBoneChain(const ArmatureData& data)
{
  // 0 marks a bone on the walk under way.
  std::unordered_map<std::string, std::size_t> depthOf;
  // Holds pointers into the map keys and parent names of the data, which must therefore stay
  // unchanged during the walk.
  std::vector<const std::string*> walk;
  std::size_t longest = 0;
  for (const auto& entry : data.bones)
  {
    walk.clear();
    std::size_t base = 0;
    const std::string* name = &entry.first;
    for (;;)
    {
      const auto known = depthOf.find(*name);
      if (known != depthOf.end())
      {
        // Either a depth from an earlier walk or 0 for a bone of this walk. With a and b as each
        // other's parents, starting at a stops at the second a with base 0, giving b 1 and a 2.
        base = known->second;
        break;
      }
      const BoneData* bone = data.findBone(*name);
      if (bone == nullptr)
        break;
      depthOf.emplace(*name, 0);
      walk.push_back(name);
      if (bone->parentName.empty())
        break;
      name = &bone->parentName;
    }
    // Depths are handed out from the top end back to the starting bone. For c under b under a, the
    // walk is c, b, a and the depths become a 1, b 2, c 3; a later start at b finds 2 at once.
    for (std::size_t i = walk.size(); i-- > 0;)
      depthOf[*walk[i]] = ++base;
    longest = std::max(longest, base);
  }
  return longest;
}

// Charges an armature, its bones and their displays (each a node) to the load's budget, with the
// depth of its bone chains and of its nesting in other armatures' displays.
bool admitsArmature(engine::LoadBudget& budget, const ArmatureData& data, const std::string& fileName)
{
  // Three bones with two displays each are charged as 1 + 3 + 6 = 10 nodes. The charge comes
  // before any bone is made, and the chain walk runs only if the nesting and the node count were
  // admitted.
  std::size_t nodes = 1 + data.bones.size();
  for (const auto& entry : data.bones)
    nodes += entry.second->displays.size();
  return budget.admitsDepth(armatureNesting, fileName) && budget.chargeNodes(nodes, fileName) &&
         budget.admitsDepth(longestBoneChain(data), fileName);
}

} // namespace

bool Armature::prepareWithName(const std::string& name)
{
  // The scope must stay open for the whole build, because armatures prepared inside it for bone
  // displays charge the same budget.
  engine::LoadScope load;
  const ArmatureNestingLevel level;
  // Runs while the old bones are still in the dictionary, since detaching the children does not
  // reach displays that merely point here as their parent.
  for (const auto& entry : boneDictionary)
    releaseDisplayParents(entry.second);
  detachAllChildrenAndCleanup();
  auto* player = new ArmatureAnimation();
  player->prepareWithArmature(this);
  replaceAnimation(player);
  // replaceAnimation took the armature's own reference, so the one from new is given up here.
  player->dropReference();
  boneDictionary.clear();
  topBones.clear();
  blend = kArmatureDefaultBlend;
  assignName(name);

  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  if (!name.empty())
  {
    AnimationData* animationData = manager != nullptr ? manager->findAnimation(name) : nullptr;
    animation->assignAnimationData(animationData);
    armatureData = manager != nullptr ? manager->findArmature(name) : nullptr;
    // Displays that nest armatures in armatures, and long bone chains, are bounded by the one budget
    // of the outermost armature's load.
    if (armatureData != nullptr &&
        !admitsArmature(load.budget(), *armatureData, manager->fileOfArmature(name)))
    {
      engine::printLog("Armature: '%s' is refused: it builds more than one load may", name.c_str());
      armatureData = nullptr;
      return false;
    }

    // Bones start in the pose of the first movement's first frame.
    const MovementData* firstMovement = nullptr;
    if (animationData != nullptr && !animationData->movementNames.empty())
      firstMovement = animationData->findMovement(animationData->movementNames.front());
    if (armatureData != nullptr)
    {
      for (const auto& entry : armatureData->bones)
      {
        // A bone may exist already because an earlier entry needed it as a parent; makeBone then
        // returns that one, and the pose is still applied to it here.
        Bone* bone = makeBone(entry.first);
        if (bone == nullptr || firstMovement == nullptr)
          continue;
        const MovementBoneData* boneMovement = firstMovement->findBoneMovement(bone->readName());
        if (boneMovement == nullptr || boneMovement->frames.empty())
          continue;
        const FrameData* first = boneMovement->frameAt(0);
        // makeBone leaves the bone at display index -1, so the first frame has to supply both the
        // pose and the display to show. Bones without frames in the first movement keep -1.
        bone->readTweenData()->copyFrom(*first);
        bone->showDisplayAt(first->displayIndex, false);
      }
    }
    // Making the bones can spend more of the shared budget than was charged up front, so it is
    // checked again once they exist, by the outermost load alone.
    if (load.isOutermost() && load.budget().isExhausted())
    {
      engine::printLog("Armature: '%s' is refused: it builds more than one load may", name.c_str());
      return false;
    }
    // A step of zero time brings the bones into the starting pose first, since refreshOffsetPoint
    // measures their displays.
    stepFrame(0.0f);
    refreshOffsetPoint();
  }
  else
  {
    assignName(kNewArmatureName);
    auto* emptyArmature = new ArmatureData();
    emptyArmature->name = kNewArmatureName;
    auto* emptyAnimation = new AnimationData();
    emptyAnimation->name = kNewArmatureName;
    if (manager != nullptr)
    {
      manager->addArmature(kNewArmatureName, emptyArmature, "");
      manager->addAnimation(kNewArmatureName, emptyAnimation, "");
    }
    armatureData = emptyArmature;
    animation->assignAnimationData(emptyAnimation);
    // The player holds its own reference on the animation data, but the armature keeps only a
    // plain pointer to the armature data. Without a manager nothing else holds that record after
    // this drop, so the pointer is cleared below.
    emptyArmature->dropReference();
    emptyAnimation->dropReference();
    if (manager == nullptr)
      armatureData = nullptr;
  }
  assignOpacityCascading(true);
  assignColourCascading(true);
  return true;
}

// Returns the bone of that name, making it and any missing ancestors from the armature data. The
// result is null when the name is unknown or no data is assigned.
Bone* Armature::makeBone(const std::string& boneName)
{
  if (Bone* existing = boneDictionary.find(boneName))
    return existing;
  BoneData* data = armatureData != nullptr ? armatureData->findBone(boneName) : nullptr;
  if (data == nullptr)
    return nullptr;

  // The bone's parent chain up to the first bone already made, walked without recursion since a
  // file can make the chain as long as it likes; then made from the top down. A chain that comes
  // back to one of its own bones would never end: the bone whose parent closes it is a top bone.
  std::vector<std::pair<std::string, BoneData*>> chain{{boneName, data}};
  std::unordered_set<std::string> onChain{boneName};
  bool cyclic = false;
  for (;;)
  {
    const std::string& parentName = chain.back().second->parentName;
    if (parentName.empty() || boneDictionary.find(parentName) != nullptr)
      break;
    if (onChain.count(parentName) != 0)
    {
      cyclic = true;
      break;
    }
    BoneData* parentData = armatureData->findBone(parentName);
    if (parentData == nullptr)
      break;
    chain.emplace_back(parentName, parentData);
    onChain.insert(parentName);
  }

  Bone* made = nullptr;
  // For c under b under a the chain is c, b, a, so the bones are made as a, b, c and the last pass
  // leaves the requested bone in the result. An ancestor that cannot be made is skipped, and its
  // child then becomes a top bone in attachBone.
  for (std::size_t i = chain.size(); i-- > 0;)
  {
    const auto& [name, boneData] = chain[i];
    if (boneDictionary.find(name) != nullptr)
    {
      made = boneDictionary.find(name);
      continue;
    }
    made = Bone::make(name);
    if (made == nullptr)
      continue;
    // The last chain entry is the one that closes a loop. If a and b name each other and a is
    // asked for, b gets an empty parent name and becomes a top bone with a below it. Attaching
    // comes before the data, so the bone already has its armature when its data is assigned.
    attachBone(made, cyclic && i + 1 == chain.size() ? std::string() : boneData->parentName);
    made->assignBoneData(boneData);
    made->readDisplayManager()->showDisplayAt(-1, false);
  }
  return made;
}

// The parent has to be in the dictionary already, or the bone lands among the top bones. Whatever
// its place in the skeleton, the bone also becomes a child node of the armature at its own local
// depth, which is what sorts the drawing.
void Armature::attachBone(Bone* bone, const std::string& parentName)
{
  if (bone == nullptr)
    return;
  Bone* parent = parentName.empty() ? nullptr : boneDictionary.find(parentName);
  if (parent != nullptr)
    parent->attachChildBone(bone);
  else
    topBones.append(bone);
  bone->assignArmature(this);
  boneDictionary.insert(bone->readName(), bone);
  attachChildAtDepth(bone, bone->readLocalDepth());
}

Bone* Armature::findBone(const std::string& boneName) const
{
  return boneDictionary.find(boneName);
}

void Armature::detachBone(Bone* bone, bool recursive)
{
  if (bone == nullptr)
    return;
  // Keeps the bone alive while the lists, the dictionary and the child list below let go of it one
  // after another.
  bone->addReference();
  releaseDisplayParents(bone);
  // The player stops driving the bone's tween before the bone may go.
  if (animation != nullptr)
    animation->releaseTween(bone->readTween());
  bone->assignArmature(nullptr);
  bone->detachFromParentBone(recursive);
  const std::int64_t topIndex = topBones.indexOf(bone);
  if (topIndex >= 0)
    topBones.eraseAt(static_cast<std::size_t>(topIndex));
  // The name may by now belong to another bone, whose entry must stay.
  if (boneDictionary.find(bone->readName()) == bone)
    boneDictionary.erase(bone->readName());
  detachChild(bone, true);
  bone->dropReference();
}

void Armature::reparentBone(Bone* bone, const std::string& parentName)
{
  if (bone == nullptr)
    return;
  if (Bone* oldParent = bone->readParentBone())
    oldParent->releaseChildBone(bone);
  if (parentName.empty())
    return;
  Bone* parent = boneDictionary.find(parentName);
  const std::int64_t topIndex = topBones.indexOf(bone);
  if (parent != nullptr && parent != bone)
  {
    // The new parent takes the bone before the top list lets go of it.
    parent->attachChildBone(bone);
    if (topIndex >= 0)
      topBones.eraseAt(static_cast<std::size_t>(topIndex));
  }
  else if (topIndex < 0)
  {
    // Reached when the name is unknown or is the bone's own; a bone already among the top bones is
    // not listed twice.
    topBones.append(bone);
  }
}

void Armature::assignParentBone(Bone* bone)
{
  // Stored without a reference and before the loop, so a bone that looks up the parent bone while
  // taking its armature sees the new one.
  parentBone = bone;
  for (const auto& entry : boneDictionary)
    entry.second->assignArmature(this);
}

void Armature::assignAnimation(ArmatureAnimation* replacement)
{
  replaceAnimation(replacement);
}

void Armature::replaceAnimation(ArmatureAnimation* replacement)
{
  if (replacement == animation)
    return;
  // The new player is held before the old one is dropped. Passing the current player again changes
  // nothing.
  if (replacement != nullptr)
    replacement->addReference();
  ArmatureAnimation* previous = animation;
  animation = replacement;
  // The tweens queue their frame events with the player that now drives them.
  for (const auto& entry : boneDictionary)
    entry.second->readTween()->assignAnimation(animation);
  if (previous == nullptr)
    return;
  // Whoever else still holds the old player finds it driving nothing.
  if (previous->readArmature() == this)
    previous->prepareWithArmature(nullptr);
  previous->dropReference();
}

void Armature::stepFrame(float dt)
{
  // The tweens move first, so the bones work from this step's values. Only top bones are stepped
  // from here, and the dirty flag is cleared last so that they can still read it during their
  // step.
  if (animation != nullptr)
    animation->advance(dt);
  // A snapshot: a step may play movements of nested armatures, never change this list, but stay safe.
  const engine::RefVector<Bone> bones = topBones;
  for (Bone* bone : bones)
    bone->stepFrame(dt);
  armatureTransformDirty = false;
}

const engine::Matrix4F& Armature::readLocalToParentMatrix() const
{
  // Looked at before the base call, which may rebuild the matrix and reset its own flag. The
  // armature's flag remains set until the end of the next stepFrame.
  if (localToParentDirty)
    armatureTransformDirty = true;
  return Node::readLocalToParentMatrix();
}

void Armature::enterStage()
{
  Node::enterStage();
  startPerFrameUpdate();
}

void Armature::leaveStage()
{
  Node::leaveStage();
  stopPerFrameUpdate();
}

void Armature::traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                        std::uint32_t parentFlags)
{
  if (!visible)
    return;
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  if (!isSeenByVisitingCamera())
    return;
  engine::Director* shown = director != nullptr ? director : engine::Director::singleton();
  if (shown == nullptr)
    return;
  // Every early return lies above this line, so the pushed matrix is always matched by the discard
  // at the end.
  shown->duplicateTopMatrix(engine::Director::ModelView);
  shown->replaceTopMatrix(engine::Director::ModelView, modelViewMatrix);
  // Bones are drawn in child order, so the sort has to come before emitDrawCommands.
  sortChildrenByDepth();
  emitDrawCommands(renderer, modelViewMatrix, flags);
  shown->discardTopMatrix(engine::Director::ModelView);
}

void Armature::emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                                std::uint32_t flags)
{
  for (engine::Node* child : children)
  {
    if (child == nullptr)
      continue;
    auto* bone = dynamic_cast<Bone*>(child);
    if (bone == nullptr)
    {
      child->traverse(renderer, modelView, flags);
      continue;
    }
    engine::Node* display = bone->readDisplayNode();
    // The bone node itself is never traversed; without a display it draws nothing.
    if (display == nullptr)
      continue;
    switch (bone->readDisplayKind())
    {
    case DisplayArmature:
      // Its bones already carry the parent bone's transform: its own traversal is bypassed.
      display->emitDrawCommands(renderer, modelView, flags);
      break;
    case DisplaySprite:
      if (auto* skin = dynamic_cast<Skin*>(display))
      {
        // Transform and blend are set anew for each draw, so changes to the bone, the armature's
        // blend or the texture show in the same frame.
        skin->refreshTransformRecursive();
        skin->assignBlend(chooseSkinBlend(*bone, blend, *skin));
        skin->emitDrawCommands(renderer, modelView, flags);
      }
      break;
    default:
      display->traverse(renderer, modelView, flags);
      break;
    }
  }
}

// Joins the boxes of the bones' displays and maps the result through the armature's own matrix.
// Boxes from (10, 10) to (30, 30) and from (25, 5) to (35, 15) give origin (10, 5) and size 25 by
// 25 before the mapping.
engine::Box2F Armature::readBoundingBox() const
{
  bool first = true;
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 0.0f;
  float maxY = 0.0f;
  for (engine::Node* child : children)
  {
    const auto* bone = dynamic_cast<const Bone*>(child);
    if (bone == nullptr)
      continue;
    const engine::Box2F box = bone->readDisplayManager()->readBoundingBox();
    // A bone with an empty box is left out, or it would stretch the union to the origin. The first
    // flag serves the same end, as the edges start at zero.
    if (box.nearlyEqual(engine::Box2F()))
      continue;
    if (first)
    {
      minX = box.leftEdge();
      minY = box.bottomEdge();
      maxX = box.rightEdge();
      maxY = box.topEdge();
      first = false;
      continue;
    }
    minX = std::min(minX, box.leftEdge());
    minY = std::min(minY, box.bottomEdge());
    maxX = std::max(maxX, box.rightEdge());
    maxY = std::max(maxY, box.topEdge());
  }
  const engine::Box2F united(minX, minY, maxX - minX, maxY - minY);
  return engine::Matrix4F::boundsOfTransformedBox(united, readLocalToParentMatrix());
}

// A box with origin (-20, -10) and size 100 by 50 gives the offset (20, 10) and the anchor (0.2,
// 0.2). Extent and offset must be stored before assignAnchor, which computes with both; a box with
// a zero side leaves the anchor alone to avoid dividing by zero.
void Armature::refreshOffsetPoint()
{
  const engine::Box2F box = readBoundingBox();
  assignContentExtent(box.size);
  offsetPoint = engine::Vector2F(-box.origin.x, -box.origin.y);
  if (box.size.width != 0.0f && box.size.height != 0.0f)
    assignAnchor(engine::Vector2F(offsetPoint.x / box.size.width, offsetPoint.y / box.size.height));
}

void Armature::assignAnchor(const engine::Vector2F& value)
{
  if (std::fabs(value.x - anchor.x) <= FLT_EPSILON && std::fabs(value.y - anchor.y) <= FLT_EPSILON)
    return;
  anchor = value;
  // Two versions are kept: this one, less the offset, belongs to the node's transform, and the
  // other is what readAnchorInPoints reports. With extent 100 by 50, offset (20, 10) and anchor
  // (0.2, 0.2) they are (0, 0) and (20, 10).
  anchorInPoints = engine::Vector2F(contentExtent.width * value.x - offsetPoint.x,
                                    contentExtent.height * value.y - offsetPoint.y);
  realAnchorInPoints = engine::Vector2F(contentExtent.width * value.x, contentExtent.height * value.y);
  markTransformDirty();
}

void Armature::drawContour()
{
  for (const auto& entry : boneDictionary)
  {
    ColliderDetector* detector = entry.second->readColliderDetector();
    if (detector == nullptr)
      continue;
    for (ColliderBody* body : detector->readBodies())
    {
      const std::vector<engine::Vector2F> points = body->readCalculatedVertices();
      (void)points;
      engine::printLog("TODO in %s %s %d", __FILE__, "drawContour", __LINE__);
    }
  }
}

} // namespace editor
