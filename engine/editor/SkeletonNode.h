// The root of an editor-made skeleton: a bone that every bone below it belongs to. It keeps its bones
// by name, draws the skins of all of them after the bone tree in one order sorted by the bones' depths
// (so skins of different branches interleave), and draws a hub and all racks in one batch.
#pragma once

#include "engine/editor/BoneNode.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace editor::timeline
{

class SkeletonNode : public BoneNode
{
public:
  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static SkeletonNode* make();

  SkeletonNode();
  ~SkeletonNode() override;

  void emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                        std::uint32_t flags) override;
  void traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                std::uint32_t parentFlags) override;
  engine::Box2F readBoundingBox() const override;
  bool prepare() override;
  void refreshColourState() override;
  void refreshRackVertices() override;

  // Read-only views for inspection: the bones by name, and the bones whose skins are drawn, in
  // drawing order as of the last traversal.
  const std::unordered_map<std::string, BoneNode*>& readBoneMap() const { return boneMap; }
  const engine::RefVector<BoneNode>& readDrawOrder() const { return drawOrder; }

protected:
  friend class BoneNode;

  void rebuildDrawOrder();
  void sortDrawOrder();
  void fillRackBatch();
  // Serves the two dirty flags.
  void refreshDrawOrder();
  void markBoneListDirty()
  {
    boneListDirty = true;
    drawOrderDirty = true;
  }
  void markDrawOrderDirty() { drawOrderDirty = true; }
  // Enters the bone under its name unless the name is taken; true when entered.
  bool mapBone(const std::string& boneName, BoneNode* bone);
  // Erases the entry under the name, dropping its bone's reference; true when there was one.
  bool unmapName(const std::string& boneName);

  std::unordered_map<std::string, BoneNode*> boneMap;
  engine::Vector2F hubCorners[8];
  RackVertex hubVertices[8] = {};
  engine::RefVector<BoneNode> drawOrder;
  bool boneListDirty = true;
  bool drawOrderDirty = true;
  std::vector<RackVertex> rackBatch;
  std::int32_t batchedVertexCount = 0;
  engine::CustomCommand batchCommand;
};

} // namespace editor::timeline
