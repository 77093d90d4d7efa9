// A scene node that follows one bone of a 3D sprite's skeleton: what hangs below it moves with the
// bone as animations pose the skeleton.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/scene/Node.h"

namespace engine
{

class Bone3D;

class AttachNode : public Node
{
public:
  // Deferred-released; the node is not prepared and keeps the node defaults.
  static AttachNode* make(Bone3D* bone);

  // Always recomputes the subtree's model-view matrices: the bone may move without marking the node.
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  // Bone world matrix x the node's own position, rotation and scale.
  const Matrix4F& readLocalToParentMatrix() const override;

  Bone3D* readBone() const { return bone; }

private:
  explicit AttachNode(Bone3D* followed) : bone(followed) {}

  // Not a reference: the owning sprite removes its attachment nodes before it drops the skeleton.
  Bone3D* bone = nullptr;
  mutable Matrix4F boneRelativeTransform;
};

} // namespace engine
