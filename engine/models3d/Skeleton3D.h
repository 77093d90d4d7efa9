// The skeleton of a skinned model: a tree of named bones built from a model's skeleton nodes. Bones
// keep the file's pose; running animations deposit weighted blend states that a bone merges into its
// local matrix when the world matrices are next refreshed.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/models3d/ModelData.h"
#include "engine/runtime/memory/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Bone3D : public Ref
{
public:
  struct BlendState
  {
    Vector3F translation{0.0f, 0.0f, 0.0f};
    Rotation4F rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3F scale{1.0f, 1.0f, 1.0f};
    float weight = 1.0f;
    // Names the depositing animation; compared by identity, never dereferenced.
    const void* owner = nullptr;
  };

  explicit Bone3D(std::string name);
  ~Bone3D() override;

  const std::string& readName() const { return name; }
  Bone3D* readParent() const { return parent; }
  const std::vector<Bone3D*>& readChildren() const { return children; }
  const Matrix4F& readInitialPose() const { return initialPose; }
  const Matrix4F& readLocalMatrix() const { return localMatrix; }
  const std::vector<BlendState>& readBlendStates() const { return blendStates; }
  bool isWorldDirty() const { return worldDirty; }

  // The world matrix, recomputed first when the bone is dirty.
  const Matrix4F& readWorldMatrix();
  // Each channel is null or 3 floats (translation, scale) or 4 floats (rotation x, y, z, w). An
  // owner's second deposit before the next refresh overwrites the channels it gives and the weight.
  void assignAnimationValue(const float* translation, const float* rotation, const float* scale,
                            const void* owner, float weight);
  // The local matrix becomes the initial pose, on this bone and every descendant.
  void restoreOriginalPose();
  void markWorldDirty(bool dirty);
  void refreshWorldMatrices();
  // Appends the bone to a bone list and takes a reference on it.
  static void attachChildBone(std::vector<Bone3D*>& list, Bone3D* bone);

private:
  friend class Skeleton3D;

  void blendLocalMatrix();

  std::string name;
  Matrix4F initialPose;
  Bone3D* parent = nullptr;
  std::vector<Bone3D*> children;
  bool worldDirty = true;
  Matrix4F worldMatrix;
  Matrix4F localMatrix;
  std::vector<BlendState> blendStates;
};

class Skeleton3D : public Ref
{
public:
  // Built from a model's skeleton roots and handed to the deferred-release pool.
  static Skeleton3D* make(const std::vector<std::unique_ptr<NodeData>>& skeletonRoots);
  ~Skeleton3D() override;

  // The first bone of that name in post-order; null when none.
  Bone3D* findBone(const std::string& name) const;
  void refreshBoneMatrices();

  // Every bone, each after all of its descendants.
  const std::vector<Bone3D*>& readBones() const { return bones; }
  const std::vector<Bone3D*>& readRootBones() const { return rootBones; }

private:
  Skeleton3D() = default;
  Bone3D* buildBone(const NodeData& node);

  std::vector<Bone3D*> bones;
  std::vector<Bone3D*> rootBones;
};

} // namespace engine
