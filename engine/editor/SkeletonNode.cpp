/*
 * Runs the root of a bone tree: it maps bones by name, keeps a draw order and submits the drawing.
 * Two dirty flags govern that order, one for which bones are in it and one for how they are
 * sorted, and both are served lazily before it is used. Traversal goes through the children first,
 * then the skins in draw order, then the hub and the batched racks. Bones are held by reference in
 * the name map until they are unmapped or the skeleton is destroyed.
 */
#include "engine/editor/SkeletonNode.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <new>
#include <vector>

namespace editor::timeline
{

namespace skeletondetail
{
// Four triangles over the eight hub corners: 0 to 3 form an upright rhombus and 4 to 7 a flat one
// crossing it.
constexpr std::uint16_t hubIndices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
} // namespace skeletondetail

SkeletonNode* SkeletonNode::make()
{
  auto* skeleton = new (std::nothrow) SkeletonNode();
  if (skeleton == nullptr)
  {
    return nullptr;
  }
  if (!skeleton->prepare())
  {
    // Dropping the initial reference destroys the half-prepared skeleton; it has not been handed
    // to the release pool yet.
    skeleton->dropReference();
    return nullptr;
  }
  skeleton->deferRelease();
  return skeleton;
}

SkeletonNode::SkeletonNode() = default;

// Back pointers are cleared while the map's references still keep the mapped bones alive; only
// then are those references dropped.
SkeletonNode::~SkeletonNode()
{
  // No bone may keep pointing at a skeleton that has gone: the mapped ones, and those left out of the
  // map because another bone holds their name.
  for (auto& entry : boneMap)
  {
    if (entry.second->rootSkeleton == this)
    {
      entry.second->rootSkeleton = nullptr;
    }
  }
  // Base classes are destroyed after this body, so the child tree can still be walked here.
  for (BoneNode* bone : collectDescendantBones(this))
  {
    if (bone->rootSkeleton == this)
    {
      bone->rootSkeleton = nullptr;
    }
  }
  drawOrder.clear();
  std::unordered_map<std::string, BoneNode*> mapped;
  // The map is emptied before any reference is dropped, so a bone destroyed by the drop cannot be
  // found in it.
  mapped.swap(boneMap);
  for (auto& entry : mapped)
  {
    entry.second->dropReference();
  }
}

bool SkeletonNode::prepare()
{
  rackLength = 20.0f;
  rackWidth = 20.0f;
  // The corners derive from the rack sizes, so the sizes must be set first.
  refreshRackVertices();
  if (!prepareRackDrawing(8, skeletondetail::hubIndices, 12))
  {
    return false;
  }
  batchCommand.pipelineSetup.programState = readProgramState();
  batchCommand.drawKind = engine::CustomCommand::DrawKind::Element;
  batchCommand.primitive = engine::backend::PrimitiveKind::Triangle;
  // A skeleton is its own root, unlike an ordinary bone, which points to the skeleton above it.
  rootSkeleton = this;
  return true;
}

// Corners lie around the anchor in local space. With length and width 20 and the anchor at (0, 0),
// the upright rhombus spans y from -10 to 10 but x only from -2.5 to 2.5; the flat one has these
// spans exchanged.
void SkeletonNode::refreshRackVertices()
{
  const float ax = anchorInPoints.x;
  const float ay = anchorInPoints.y;
  const float hl = rackLength / 2.0f;
  const float hw = rackWidth / 2.0f;
  hubCorners[0] = engine::Vector2F(ax, ay - hw);
  hubCorners[1] = engine::Vector2F(ax + hl / 4.0f, ay);
  hubCorners[2] = engine::Vector2F(ax - hl / 4.0f, ay);
  hubCorners[3] = engine::Vector2F(ax, ay + hw);
  hubCorners[4] = engine::Vector2F(ax, ay - hw / 4.0f);
  hubCorners[5] = engine::Vector2F(ax - hl, ay);
  hubCorners[6] = engine::Vector2F(ax + hl, ay);
  hubCorners[7] = engine::Vector2F(ax, ay + hw / 4.0f);
  markGeometryDirty();
}

void SkeletonNode::refreshColourState()
{
  for (RackVertex& vertex : hubVertices)
  {
    vertex.colour = rackColour;
  }
  markGeometryDirty();
}

// The name is tested before the reference is taken, so a refused bone keeps its count unchanged.
// An accepted one stays referenced until unmapName or the destructor lets it go.
bool SkeletonNode::mapBone(const std::string& boneName, BoneNode* bone)
{
  if (boneMap.count(boneName) != 0)
  {
    return false;
  }
  bone->addReference();
  boneMap.emplace(boneName, bone);
  return true;
}

bool SkeletonNode::unmapName(const std::string& boneName)
{
  const auto entry = boneMap.find(boneName);
  if (entry == boneMap.end())
  {
    return false;
  }
  BoneNode* bone = entry->second;
  // The entry goes before the reference does, because the drop may destroy the bone and the map
  // must not hold a dead pointer.
  boneMap.erase(entry);
  bone->dropReference();
  return true;
}

// Walks the tree with an explicit stack instead of recursion. A hidden bone is not pushed, so its
// whole subtree is left out. Later siblings are popped first, and the order by depth comes from
// sortDrawOrder.
void SkeletonNode::rebuildDrawOrder()
{
  drawOrder.clear();
  std::vector<BoneNode*> stack;
  // A nested skeleton draws its own bones' skins and racks when it is traversed: taking it or its
  // bones in here as well would draw them twice.
  const auto pushVisibleChildBones = [&stack](const BoneNode* parentBone)
  {
    for (BoneNode* child : parentBone->childBones)
    {
      if (child->readVisibility() && dynamic_cast<const SkeletonNode*>(child) == nullptr)
      {
        stack.push_back(child);
      }
    }
  };
  pushVisibleChildBones(this);
  while (!stack.empty())
  {
    BoneNode* bone = stack.back();
    stack.pop_back();
    drawOrder.append(bone);
    pushVisibleChildBones(bone);
  }
}

void SkeletonNode::sortDrawOrder()
{
  sortBySortKey(drawOrder);
}

// The rebuild must precede the sort, since it leaves the list in stack order. markBoneListDirty
// raises both flags for this reason, while a mere depth change needs only the second.
void SkeletonNode::refreshDrawOrder()
{
  if (boneListDirty)
  {
    rebuildDrawOrder();
    boneListDirty = false;
  }
  if (drawOrderDirty)
  {
    sortDrawOrder();
    drawOrderDirty = false;
  }
}

void SkeletonNode::emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                                    std::uint32_t)
{
  if (renderer == nullptr)
  {
    return;
  }
  rackCommand.setOrderAndBlend(blend, globalDepth);
  renderer->submitCommand(&rackCommand);
  // The local corners stay as they are; the transformed copies in hubVertices are what gets
  // uploaded.
  placeVertices(hubCorners, hubVertices, 8, modelView);
  rackCommand.uploadVertices(hubVertices, sizeof hubVertices);
  storeRackMatrix();
}

// Gathers the racks of the bones in draw order into one vertex list and indexes each group of four
// vertices as two triangles. Three racks give 12 vertices and 18 indices; the third starts at
// vertex 8 and uses 8, 9, 10 and 8, 10, 11.
void SkeletonNode::fillRackBatch()
{
  refreshDrawOrder();
  batchedVertexCount = 0;
  for (BoneNode* bone : drawOrder)
  {
    batchRackOf(bone);
  }
  const std::size_t count = static_cast<std::size_t>(batchedVertexCount);
  if (count == 0)
  {
    batchCommand.indexDrawCount = 0;
    return;
  }
  batchCommand.allocateVertexStorage(sizeof(RackVertex), count, engine::backend::BufferUpdate::Dynamic);
  batchCommand.uploadVertices(rackBatch.data(), count * sizeof(RackVertex));
  std::vector<std::uint16_t> indices;
  indices.reserve(count / 4 * 6);
  for (std::size_t k = 0; k < count / 4; ++k)
  {
    const auto first = static_cast<std::uint16_t>(4 * k);
    for (const std::uint16_t corner : {0, 1, 2, 0, 2, 3})
    {
      indices.push_back(static_cast<std::uint16_t>(first + corner));
    }
  }
  batchCommand.allocateIndexStorage(engine::backend::IndexWidth::U16, indices.size(),
                                    engine::backend::BufferUpdate::Dynamic);
  batchCommand.uploadIndices(indices.data(), indices.size() * sizeof(std::uint16_t));
}

void SkeletonNode::traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                            std::uint32_t parentFlags)
{
  if (!visible)
  {
    return;
  }
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  engine::Director* const stacks = director;
  if (stacks != nullptr)
  {
    // This push is matched by the discard at the end; a return added between them would leave the
    // matrix stack unbalanced.
    stacks->duplicateTopMatrix(engine::Director::ModelView);
    stacks->replaceTopMatrix(engine::Director::ModelView, modelViewMatrix);
  }
  if (!children.empty())
  {
    sortChildrenByDepth();
    // Iterates over a copy that holds references, since a child's traversal may change the child
    // list. The parent test then skips a child removed in the meantime.
    const engine::RefVector<engine::Node> held(children);
    for (engine::Node* child : held)
    {
      if (child->readParent() == this)
      {
        child->traverse(renderer, modelViewMatrix, flags);
      }
    }
  }
  // Refreshed after the children, so that changes made during their traversal count in this frame.
  refreshDrawOrder();
  for (BoneNode* bone : engine::RefVector<BoneNode>(drawOrder))
  {
    traverseSkinsOf(renderer, bone);
  }
  if (rackShown)
  {
    emitDrawCommands(renderer, modelViewMatrix, flags);
    fillRackBatch();
    // Submitted only with racks in it: an empty batch has no buffers to draw from.
    if (renderer != nullptr && batchedVertexCount > 0)
    {
      batchCommand.setOrderAndBlend(blend, globalDepth);
      renderer->submitCommand(&batchCommand);
    }
  }
  if (stacks != nullptr)
  {
    stacks->discardTopMatrix(engine::Director::ModelView);
  }
}

// Joins the visible skins of this node and its descendants in local space, then carries the result
// into the parent's space. Boxes (0, 0, 10, 10) and (20, 5, 10, 10) join to (0, 0, 30, 15). With
// nothing visible the joined box is zero.
engine::Box2F SkeletonNode::readBoundingBox() const
{
  bool started = false;
  engine::Vector2F minimum;
  engine::Vector2F maximum;
  const engine::Box2F ownSkins = readVisibleSkinsBox();
  if (!ownSkins.nearlyEqual(engine::Box2F()))
  {
    widenBounds(ownSkins, started, minimum, maximum);
  }
  for (BoneNode* bone : collectDescendantBones(this))
  {
    // A bone without visible skins adds nothing: its zero box carried to the bone's place would
    // otherwise stretch the bounds to that place. A bone of a nested skeleton is carried into this
    // skeleton's space, not its own root's.
    const engine::Box2F own = bone->readVisibleSkinsBox();
    if (own.nearlyEqual(engine::Box2F()))
    {
      continue;
    }
    const engine::Box2F carried = bone->readLocalToAncestorAffine(this).boundsOfTransformedBox(own);
    if (!carried.nearlyEqual(engine::Box2F()))
    {
      widenBounds(carried, started, minimum, maximum);
    }
  }
  const engine::Box2F bounds =
      started ? engine::Box2F(minimum.x, minimum.y, maximum.x - minimum.x, maximum.y - minimum.y)
              : engine::Box2F();
  return readLocalToParentAffine().boundsOfTransformedBox(bounds);
}

} // namespace editor::timeline
