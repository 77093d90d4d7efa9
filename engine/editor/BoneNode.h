// One bone of an editor-made skeleton: a node whose child bones and skins (any other child) are kept
// in lists of their own, which shows skins by object or name, hands its blend function, colour and
// opacity to its skins, and can draw a "rack", a thin kite along its x axis, as an editing aid.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/RefVector.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace editor::timeline
{

class SkeletonNode;

// One vertex of a rack or hub as uploaded: position, then colour.
struct RackVertex
{
  engine::Vector3F position;
  engine::Color4F colour;
};
static_assert(sizeof(RackVertex) == 28);

class BoneNode : public engine::Node, public engine::BlendProtocol
{
public:
  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static BoneNode* make();

  BoneNode();
  ~BoneNode() override;

  // Node operations.
  void assignLocalDepth(std::int32_t depth) override;
  void assignAnchor(const engine::Vector2F& value) override;
  void assignContentExtent(const engine::Extent2F& value) override;
  void assignVisibility(bool on) override;
  void attachChild(engine::Node* child) override;
  void attachChildWithTag(engine::Node* child, std::int32_t depth, std::int32_t childTag) override;
  void attachChildWithName(engine::Node* child, std::int32_t depth, const std::string& childName) override;
  void detachChild(engine::Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void sortChildrenByDepth() override;
  void assignName(const std::string& value) override;
  void emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                        std::uint32_t flags) override;
  void traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                std::uint32_t parentFlags) override;
  engine::Box2F readBoundingBox() const override;
  void propagateParentOpacity(std::uint8_t parentOpacity) override;
  void propagateParentColour(const engine::ByteRGB& parentColour) override;
  bool prepare() override;
  void stopOpacityCascade() override;
  void stopColourCascade() override;
  void refreshColourState() override;

  const engine::RefVector<BoneNode>& readChildBones() const { return childBones; }
  engine::RefVector<BoneNode>& readChildBones() { return childBones; }
  SkeletonNode* readRootSkeleton() const { return rootSkeleton; }

  void attachSkin(engine::Node* skin, bool display) { attachSkin(skin, display, false); }
  // With hideOthers every skin already registered is hidden first.
  void attachSkin(engine::Node* skin, bool display, bool hideOthers);
  void displaySkin(engine::Node* skin, bool hideOthers);
  // Every skin of that exact name is shown.
  void displaySkinNamed(const std::string& skinName, bool hideOthers);
  engine::RefVector<engine::Node> readVisibleSkins() const;
  const engine::RefVector<engine::Node>& readSkins() const { return skins; }
  engine::RefVector<engine::Node>& readSkins() { return skins; }

  void assignBlend(const engine::BlendFactors& value) override;
  const engine::BlendFactors& readBlend() const override { return blend; }

  void assignRackShown(bool on) { rackShown = on; }
  bool isRackShown() const { return rackShown; }
  void assignRackLength(float value);
  float readRackLength() const { return rackLength; }
  void assignRackWidth(float value);
  float readRackWidth() const { return rackWidth; }
  void assignRackColour(const engine::Color4F& value);
  const engine::Color4F& readRackColour() const { return rackColour; }

  // The box of the visible skins in the bone's own coordinates; the zero box when none contributes.
  engine::Box2F readVisibleSkinsBox() const;

  void registerChild(engine::Node* child);
  void unregisterChild(engine::Node* child);
  void registerChildBone(BoneNode* bone);
  void unregisterChildBone(BoneNode* bone);
  void registerSkin(engine::Node* skin);
  void unregisterSkin(engine::Node* skin);

  virtual void refreshRackVertices();

  // Every bone below the given one (not the bone itself), depth first from the last child bone.
  static engine::RefVector<BoneNode> collectDescendantBones(const BoneNode* bone);

protected:
  friend class SkeletonNode;

  // The program state shared by the given commands, with the rack's vertex layout, and the rack
  // command's storage: vertexCount vertices and the fixed indices. False without a rack program.
  bool prepareRackDrawing(std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount);
  // Ascending by the node sort key (depth, then arrival), the order Node sorts its children in.
  template <typename T> static void sortBySortKey(engine::RefVector<T>& list)
  {
    std::vector<T*>& order = list.order();
    std::sort(order.begin(), order.end(), [](const T* a, const T* b) { return a->sortKey() < b->sortKey(); });
  }
  // Widens [minimum, maximum] by a box, or starts it with the box when nothing has started.
  static void widenBounds(const engine::Box2F& box, bool& started, engine::Vector2F& minimum,
                          engine::Vector2F& maximum);
  // Marks the transform and content as stale, as a change of content extent does.
  void markGeometryDirty();
  // The corners carried through the model-view matrix into the vertices' positions.
  void placeVertices(const engine::Vector2F* corners, RackVertex* vertices, std::size_t count,
                     const engine::Matrix4F& modelView) const;
  // The projection: the uploaded positions are already in model-view space.
  void storeRackMatrix();
  // For the skeleton: appends the bone's rack to the skeleton's batch.
  void batchRackOf(BoneNode* bone);
  // For the skeleton: draws the bone's skins under the bone's model-view matrix.
  void traverseSkinsOf(engine::Renderer* renderer, BoneNode* bone);

  engine::CustomCommand rackCommand;
  engine::backend::UniformPlace matrixPlace;
  engine::BlendFactors blend{engine::backend::BlendFactor::SourceAlpha,
                             engine::backend::BlendFactor::OneMinusSourceAlpha};
  bool rackShown = false;
  engine::Color4F rackColour{1.0f, 1.0f, 1.0f, 1.0f};
  float rackLength = 50.0f;
  float rackWidth = 20.0f;
  engine::RefVector<BoneNode> childBones;
  engine::RefVector<engine::Node> skins;
  SkeletonNode* rootSkeleton = nullptr;
  engine::Vector2F rackCorners[4];
  RackVertex rackVertices[4] = {};

private:
  void traverseChildRange(engine::Renderer* renderer, const engine::RefVector<engine::Node>& held,
                          std::size_t from, std::size_t to, std::uint32_t flags);
};

} // namespace editor::timeline
