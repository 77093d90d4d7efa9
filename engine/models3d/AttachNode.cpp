/*
 * Places a node in the space of a skeleton bone by multiplying the bone's current world matrix
 * into the node's own transform whenever that transform is read.
 */
#include "engine/models3d/AttachNode.h"

#include "engine/models3d/Skeleton3D.h"

#include <new>

namespace engine
{

AttachNode* AttachNode::make(Bone3D* bone)
{
  auto* node = new (std::nothrow) AttachNode(bone);
  if (node != nullptr)
    node->deferRelease();
  return node;
}

void AttachNode::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t)
{
  Node::traverse(renderer, parentModelView, kTransformChanged | kContentChanged);
}

const Matrix4F& AttachNode::readLocalToParentMatrix() const
{
  const Matrix4F& own = Node::readLocalToParentMatrix();
  // Computed on every call, since nothing reports a moved bone. The returned reference names a
  // member that the next call overwrites.
  boneRelativeTransform = bone != nullptr ? Matrix4F::concatenate(bone->readWorldMatrix(), own) : own;
  return boneRelativeTransform;
}

} // namespace engine
