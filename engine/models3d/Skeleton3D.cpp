#include "engine/models3d/Skeleton3D.h"

#include "engine/foundation/LoadBudget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine
{

Bone3D::Bone3D(std::string boneName) : name(std::move(boneName))
{
}

Bone3D::~Bone3D()
{
  for (Bone3D* child : children)
  {
    child->dropReference();
  }
}

void Bone3D::attachChildBone(std::vector<Bone3D*>& list, Bone3D* bone)
{
  list.push_back(bone);
  bone->addReference();
}

void Bone3D::assignAnimationValue(const float* translation, const float* rotation, const float* scale,
                                  const void* owner, float weight)
{
  BlendState* state = nullptr;
  for (BlendState& candidate : blendStates)
  {
    if (candidate.owner == owner)
    {
      state = &candidate;
      break;
    }
  }
  if (state == nullptr)
  {
    blendStates.emplace_back();
    state = &blendStates.back();
    state->owner = owner;
  }
  if (translation != nullptr)
  {
    state->translation = Vector3F(translation[0], translation[1], translation[2]);
  }
  if (rotation != nullptr)
  {
    state->rotation = Rotation4F(rotation[0], rotation[1], rotation[2], rotation[3]);
  }
  if (scale != nullptr)
  {
    state->scale = Vector3F(scale[0], scale[1], scale[2]);
  }
  state->weight = weight;
}

void Bone3D::blendLocalMatrix()
{
  if (blendStates.empty())
  {
    return;
  }
  Vector3F translation;
  Rotation4F rotation;
  Vector3F scale;
  if (blendStates.size() == 1)
  {
    translation = blendStates[0].translation;
    rotation = blendStates[0].rotation;
    scale = blendStates[0].scale;
  }
  else
  {
    float total = 0.0f;
    for (const BlendState& state : blendStates)
    {
      total += state.weight;
    }
    if (total == 0.0f)
    {
      // Nothing to weigh the states by: keep the last pose rather than divide by zero.
      blendStates.clear();
      return;
    }
    rotation = Rotation4F(0.0f, 0.0f, 0.0f, 0.0f);
    for (const BlendState& state : blendStates)
    {
      const float share = state.weight / total;
      translation.x += share * state.translation.x;
      translation.y += share * state.translation.y;
      translation.z += share * state.translation.z;
      scale.x += share * state.scale.x;
      scale.y += share * state.scale.y;
      scale.z += share * state.scale.z;
      // q and -q are the same rotation: a state on the far hemisphere from what is summed so far
      // joins with its sign flipped, so that the two do not cancel.
      const Rotation4F& q = state.rotation;
      const float dot = q.x * rotation.x + q.y * rotation.y + q.z * rotation.z + q.w * rotation.w;
      const float signedShare = !rotation.isZero() && dot < 0.0f ? -share : share;
      rotation.x += signedShare * q.x;
      rotation.y += signedShare * q.y;
      rotation.z += signedShare * q.z;
      rotation.w += signedShare * q.w;
    }
    rotation.makeUnit();
  }
  Matrix4F::buildTranslation(translation, localMatrix);
  localMatrix.applyRotation(rotation);
  localMatrix.applyScale(scale);
  blendStates.clear();
}

const Matrix4F& Bone3D::readWorldMatrix()
{
  if (!worldDirty)
  {
    return worldMatrix;
  }
  blendLocalMatrix();
  if (parent != nullptr)
  {
    Matrix4F::product(parent->readWorldMatrix(), localMatrix, worldMatrix);
  }
  else
  {
    worldMatrix = localMatrix;
  }
  worldDirty = false;
  return worldMatrix;
}

void Bone3D::restoreOriginalPose()
{
  localMatrix = initialPose;
  for (Bone3D* child : children)
  {
    child->restoreOriginalPose();
  }
}

void Bone3D::markWorldDirty(bool dirty)
{
  worldDirty = dirty;
  for (Bone3D* child : children)
  {
    child->markWorldDirty(dirty);
  }
}

void Bone3D::refreshWorldMatrices()
{
  readWorldMatrix();
  for (Bone3D* child : children)
  {
    child->refreshWorldMatrices();
  }
}

namespace
{

// The number of nodes under a root (itself included) and the depth of its deepest one, counted
// without recursion.
std::pair<std::size_t, std::size_t> skeletonTreeSize(const NodeData& root)
{
  std::size_t count = 0;
  std::size_t deepest = 0;
  std::vector<std::pair<const NodeData*, std::size_t>> pending{{&root, 1}};
  while (!pending.empty())
  {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    ++count;
    deepest = std::max(deepest, depth);
    for (const std::unique_ptr<NodeData>& child : node->children)
    {
      if (child)
      {
        pending.emplace_back(child.get(), depth + 1);
      }
    }
  }
  return {count, deepest};
}

} // namespace

Skeleton3D* Skeleton3D::make(const std::vector<std::unique_ptr<NodeData>>& skeletonRoots)
{
  // Bone updates walk the trees: a skeleton deeper or larger than one load may build is refused as a
  // whole (it gets no bones), before any bone is made.
  LoadScope load;
  bool admitted = true;
  for (const std::unique_ptr<NodeData>& root : skeletonRoots)
  {
    if (root)
    {
      const auto [count, depth] = skeletonTreeSize(*root);
      const std::string name = "skeleton '" + root->id + "'";
      admitted = admitted && load.budget().admitsDepth(depth, name) && load.budget().chargeNodes(count, name);
    }
  }
  auto* skeleton = new Skeleton3D();
  for (const std::unique_ptr<NodeData>& root : skeletonRoots)
  {
    if (!root || !admitted)
    {
      continue;
    }
    Bone3D* bone = skeleton->buildBone(*root);
    bone->restoreOriginalPose();
    Bone3D::attachChildBone(skeleton->rootBones, bone);
  }
  skeleton->deferRelease();
  return skeleton;
}

Bone3D* Skeleton3D::buildBone(const NodeData& root)
{
  // On an explicit stack, so that no file can make the build exhaust the call stack. Each bone is
  // finished (listed in bones, given its pose and attached to its parent) after its children, in
  // the order a depth-first walk gives.
  struct Pending
  {
    const NodeData* node;
    Bone3D* bone;
    std::size_t next;
  };
  std::vector<Pending> pending;
  auto start = [&pending](const NodeData& node)
  {
    auto* bone = new Bone3D(node.id);
    bone->deferRelease();
    pending.push_back(Pending{&node, bone, 0});
    return bone;
  };
  Bone3D* top = start(root);
  while (!pending.empty())
  {
    const NodeData* node = pending.back().node;
    std::size_t& next = pending.back().next;
    while (next < node->children.size() && !node->children[next])
    {
      ++next;
    }
    if (next < node->children.size())
    {
      const NodeData& child = *node->children[next++];
      start(child);
      continue;
    }
    Bone3D* bone = pending.back().bone;
    pending.pop_back();
    Bone3D::attachChildBone(bones, bone);
    bone->initialPose = node->transform;
    if (!pending.empty())
    {
      Bone3D* parent = pending.back().bone;
      Bone3D::attachChildBone(parent->children, bone);
      bone->parent = parent;
    }
  }
  return top;
}

Skeleton3D::~Skeleton3D()
{
  for (Bone3D* bone : bones)
  {
    bone->dropReference();
  }
  for (Bone3D* bone : rootBones)
  {
    bone->dropReference();
  }
}

Bone3D* Skeleton3D::findBone(const std::string& boneName) const
{
  for (Bone3D* bone : bones)
  {
    if (bone->readName() == boneName)
    {
      return bone;
    }
  }
  return nullptr;
}

void Skeleton3D::refreshBoneMatrices()
{
  for (Bone3D* root : rootBones)
  {
    root->markWorldDirty(true);
    root->refreshWorldMatrices();
  }
}

} // namespace engine
