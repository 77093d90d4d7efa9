/*
 * Keeps a bone's children in two extra lists, skins and child bones, and draws the bone's rack, a
 * small four-cornered marker. Attaching and detaching go through registerChild and
 * unregisterChild, which update those lists and, when the bone belongs to a skeleton, the
 * skeleton's name map and bone list. A loose bone draws its own rack and skins during traverse. A
 * bone inside a skeleton passes traversal on to child bones only; its rack and skins are handled
 * by batchRackOf and traverseSkinsOf, which use the model-view matrix already stored in the bone.
 */
#include "engine/editor/BoneNode.h"

#include "engine/editor/SkeletonNode.h"
#include "engine/foundation/Vector4F.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/VertexLayout.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <new>
#include <vector>

namespace editor::timeline
{

namespace bonedetail
{
// Two triangles that share the edge between corners 0 and 2 cover the four corners set in
// refreshRackVertices.
constexpr std::uint16_t rackIndices[6] = {0, 1, 2, 0, 2, 3};

bool isBone(const engine::Node* node)
{
  return dynamic_cast<const BoneNode*>(node) != nullptr;
}

} // namespace bonedetail

// The first box replaces the bounds instead of being merged with them. Merging a box that spans 10
// to 20 into zeroed bounds would wrongly stretch the result back to 0.
void BoneNode::widenBounds(const engine::Box2F& box, bool& started, engine::Vector2F& minimum,
                           engine::Vector2F& maximum)
{
  if (!started)
  {
    minimum = engine::Vector2F(box.leftEdge(), box.bottomEdge());
    maximum = engine::Vector2F(box.rightEdge(), box.topEdge());
    started = true;
    return;
  }
  minimum.x = std::min(minimum.x, box.leftEdge());
  minimum.y = std::min(minimum.y, box.bottomEdge());
  maximum.x = std::max(maximum.x, box.rightEdge());
  maximum.y = std::max(maximum.y, box.topEdge());
}

BoneNode* BoneNode::make()
{
  auto* bone = new (std::nothrow) BoneNode();
  if (bone == nullptr)
  {
    return nullptr;
  }
  // A bone whose drawing setup fails gives up its construction reference here, so callers get
  // either a fully prepared bone or null.
  if (!bone->prepare())
  {
    bone->dropReference();
    return nullptr;
  }
  bone->deferRelease();
  return bone;
}

BoneNode::BoneNode() = default;

BoneNode::~BoneNode()
{
  skins.clear();
  childBones.clear();
}

bool BoneNode::prepareRackDrawing(std::size_t vertexCount, const std::uint16_t* indices,
                                  std::size_t indexCount)
{
  // The built-in program that takes a position and a colour per vertex: the rack is drawn in its
  // rack colour.
  engine::backend::Program* program =
      engine::backend::Program::standardProgram(engine::backend::ProgramType::PositionColour);
  if (program == nullptr)
  {
    return false;
  }
  auto* state = new (std::nothrow) engine::backend::ProgramState(program);
  if (state == nullptr)
  {
    return false;
  }
  assignProgramState(state);
  state->dropReference(); // the node holds it now
  rackCommand.pipelineSetup.programState = state;
  matrixPlace = state->locateUniform("u_MVPMatrix");

  const std::shared_ptr<engine::backend::VertexLayout>& layout = state->readVertexLayout();
  const std::int32_t positionAt = program->locateAttribute("a_position");
  if (positionAt >= 0)
  {
    // The offsets describe RackVertex: three floats of position fill bytes 0 to 11 and four floats
    // of colour begin at 12. Reordering or widening that struct means changing these numbers too;
    // the stride follows by itself. An attribute the program does not have is left out of the
    // layout.
    layout->defineAttribute("a_position", static_cast<std::uint64_t>(positionAt),
                            engine::backend::VertexFormat::Float3, 0, false);
  }
  const std::int32_t colourAt = program->locateAttribute("a_color");
  if (colourAt >= 0)
  {
    layout->defineAttribute("a_color", static_cast<std::uint64_t>(colourAt),
                            engine::backend::VertexFormat::Float4, 12, false);
  }
  layout->setStrideBytes(sizeof(RackVertex));

  rackCommand.drawKind = engine::CustomCommand::DrawKind::Element;
  rackCommand.primitive = engine::backend::PrimitiveKind::Triangle;
  // Vertices are dynamic because emitDrawCommands uploads them again for each draw, while the
  // indices are uploaded once, here. The vertex count has to cover the whole rackVertices array
  // that is uploaded later.
  rackCommand.allocateVertexStorage(sizeof(RackVertex), vertexCount, engine::backend::BufferUpdate::Dynamic);
  rackCommand.allocateIndexStorage(engine::backend::IndexWidth::U16, indexCount,
                                   engine::backend::BufferUpdate::Static);
  rackCommand.uploadIndices(indices, indexCount * sizeof(std::uint16_t));
  return true;
}

bool BoneNode::prepare()
{
  rackLength = 50.0f;
  rackWidth = 20.0f;
  // Corners and colours are filled from the default sizes before the buffers are made, so the bone
  // has a complete rack even if no setter is ever called.
  refreshRackVertices();
  refreshColourState();
  return prepareRackDrawing(4, bonedetail::rackIndices, 6);
}

void BoneNode::markGeometryDirty()
{
  contentExtentDirty = true;
  markTransformDirty();
}

// The corners make a kite that points along x from the anchor. With the anchor at (0, 0), length
// 50 and width 20 they are (5, -10), (0, 0), (5, 10) and (50, 0). The widest point sits a tenth of
// the way along.
void BoneNode::refreshRackVertices()
{
  const float ax = anchorInPoints.x;
  const float ay = anchorInPoints.y;
  rackCorners[0] = engine::Vector2F(ax + 0.1f * rackLength, ay - rackWidth / 2.0f);
  rackCorners[1] = engine::Vector2F(ax, ay);
  rackCorners[2] = engine::Vector2F(ax + 0.1f * rackLength, ay + rackWidth / 2.0f);
  rackCorners[3] = engine::Vector2F(ax + rackLength, ay);
  markGeometryDirty();
}

// The colour is copied into the CPU-side vertices only; it reaches the screen with the next upload
// or batch copy.
void BoneNode::refreshColourState()
{
  for (RackVertex& vertex : rackVertices)
  {
    vertex.colour = rackColour;
  }
  markGeometryDirty();
}

void BoneNode::assignRackLength(float value)
{
  rackLength = value;
  refreshRackVertices();
}

void BoneNode::assignRackWidth(float value)
{
  rackWidth = value;
  refreshRackVertices();
}

void BoneNode::assignRackColour(const engine::Color4F& value)
{
  rackColour = value;
  refreshColourState();
}

// Skins that support blending follow the bone, while child bones keep their own factors. Skins
// attached later get the value in registerSkin, so the two places must agree.
void BoneNode::assignBlend(const engine::BlendFactors& value)
{
  if (value == blend)
  {
    return;
  }
  blend = value;
  for (engine::Node* skin : skins)
  {
    if (auto* target = dynamic_cast<engine::BlendProtocol*>(skin))
    {
      target->assignBlend(blend);
    }
  }
}

void BoneNode::attachSkin(engine::Node* skin, bool display, bool hideOthers)
{
  // The others are hidden before the new skin joins the list. A skin already on this bone is
  // hidden with them and then gets its requested state below. A null skin still hides the rest.
  if (hideOthers)
  {
    for (engine::Node* other : skins)
    {
      other->assignVisibility(false);
    }
  }
  attachChild(skin);
  // A skin the node refused belongs to another parent: its visibility is not this bone's to set.
  if (skin != nullptr && skin->readParent() == this)
  {
    skin->assignVisibility(display);
  }
}

// The skin is looked for among this bone's own skins. If it is not there and hideOthers is set,
// the bone ends up with no visible skin.
void BoneNode::displaySkin(engine::Node* skin, bool hideOthers)
{
  for (engine::Node* each : skins)
  {
    if (each == skin)
    {
      each->assignVisibility(true);
    }
    else if (hideOthers)
    {
      each->assignVisibility(false);
    }
  }
}

// Names need not be unique: every skin with this name is shown, not just the first one.
void BoneNode::displaySkinNamed(const std::string& skinName, bool hideOthers)
{
  for (engine::Node* each : skins)
  {
    if (each->readName() == skinName)
    {
      each->assignVisibility(true);
    }
    else if (hideOthers)
    {
      each->assignVisibility(false);
    }
  }
}

engine::RefVector<engine::Node> BoneNode::readVisibleSkins() const
{
  engine::RefVector<engine::Node> visibleSkins;
  for (engine::Node* skin : skins)
  {
    // This reads the skin's own switch, so a skin counts as visible even while the bone itself is
    // hidden.
    if (skin->readVisibility())
    {
      visibleSkins.append(skin);
    }
  }
  return visibleSkins;
}

void BoneNode::assignLocalDepth(std::int32_t depth)
{
  Node::assignLocalDepth(depth);
  // Inside a skeleton, skins are not drawn by the bone's own traversal, so a new depth has to be
  // reported to the skeleton to affect the order.
  if (rootSkeleton != nullptr)
  {
    rootSkeleton->markDrawOrderDirty();
  }
}

void BoneNode::assignAnchor(const engine::Vector2F& value)
{
  Node::assignAnchor(value);
  // The corners are measured from anchorInPoints, so the base call has to store the new anchor
  // before they are rebuilt.
  refreshRackVertices();
}

void BoneNode::assignContentExtent(const engine::Extent2F& value)
{
  Node::assignContentExtent(value);
  // The anchor in points depends on the content size as well, so a resize moves the rack corners
  // too.
  refreshRackVertices();
}

void BoneNode::assignVisibility(bool on)
{
  // Repeated calls with the same value stop here and do not mark the skeleton's bone list for
  // rebuilding.
  if (on == visible)
  {
    return;
  }
  Node::assignVisibility(on);
  if (rootSkeleton != nullptr)
  {
    rootSkeleton->markBoneListDirty();
  }
}

// A child is registered only once the node has taken it: a refused child (one with another parent,
// or this bone's own ancestor) must not enter the bone's lists or its skeleton.
void BoneNode::attachChild(engine::Node* child)
{
  if (child == nullptr)
  {
    Node::attachChild(child);
    return;
  }
  // Passing the child's own depth and name on to the named form keeps registration in one place,
  // so a plain attach cannot register a child twice.
  attachChildWithName(child, child->readLocalDepth(), child->readName());
}

void BoneNode::attachChildWithTag(engine::Node* child, std::int32_t depth, std::int32_t childTag)
{
  // Ownership is noted before the base call. Without it, a child that was already here would still
  // have this bone as its parent afterwards and would be entered in the lists a second time.
  const bool alreadyOurs = child != nullptr && child->readParent() == this;
  Node::attachChildWithTag(child, depth, childTag);
  if (!alreadyOurs && child != nullptr && child->readParent() == this)
  {
    registerChild(child);
  }
}

void BoneNode::attachChildWithName(engine::Node* child, std::int32_t depth, const std::string& childName)
{
  const bool alreadyOurs = child != nullptr && child->readParent() == this;
  Node::attachChildWithName(child, depth, childName);
  if (!alreadyOurs && child != nullptr && child->readParent() == this)
  {
    registerChild(child);
  }
}

void BoneNode::detachChild(engine::Node* child, bool cleanup)
{
  // A null or foreign child is ignored before anything is unregistered, so the lists and the
  // skeleton cannot lose a node that never belonged here.
  if (child == nullptr || !children.contains(child))
  {
    return;
  }
  // Held: unregistering may drop the last reference but the child list's.
  child->addReference();
  unregisterChild(child);
  Node::detachChild(child, cleanup);
  child->dropReference();
}

// Every child leaves the lists with the child list, so that no skin or bone that has gone stays
// drawn or in the skeleton.
void BoneNode::detachAllChildren(bool cleanup)
{
  // The copy holds a reference to each child, so none is destroyed while it is being unregistered.
  engine::RefVector<engine::Node> held(children);
  for (engine::Node* child : held)
  {
    unregisterChild(child);
  }
  Node::detachAllChildren(cleanup);
}

void BoneNode::sortChildrenByDepth()
{
  // Both lists are sorted under the same flag as the child list so that the orders agree.
  // traverseSkinsOf walks skins directly and relies on this for its drawing order.
  if (childOrderDirty)
  {
    sortBySortKey(childBones);
    sortBySortKey(skins);
  }
  Node::sortChildrenByDepth();
}

void BoneNode::assignName(const std::string& value)
{
  // The old name has to be copied before the base call overwrites it, because it is the key under
  // which the skeleton's map is searched.
  const std::string oldName = name;
  Node::assignName(value);
  if (rootSkeleton == nullptr || oldName == value)
  {
    return;
  }
  const auto entry = rootSkeleton->boneMap.find(oldName);
  if (entry == rootSkeleton->boneMap.end() || rootSkeleton->boneMap.count(value) != 0)
  {
    return;
  }
  BoneNode* mapped = entry->second;
  // The extra reference keeps the mapped bone alive between leaving the map under the old name and
  // entering it under the new one.
  mapped->addReference();
  rootSkeleton->unmapName(oldName);
  rootSkeleton->mapBone(value, mapped);
  mapped->dropReference();
}

void BoneNode::registerChild(engine::Node* child)
{
  if (child == nullptr)
  {
    return;
  }
  // A nested skeleton is also a BoneNode, so it goes to the bone list; everything that is not a
  // bone counts as a skin.
  if (auto* bone = dynamic_cast<BoneNode*>(child))
  {
    registerChildBone(bone);
  }
  else
  {
    registerSkin(child);
  }
}

void BoneNode::unregisterChild(engine::Node* child)
{
  if (child == nullptr)
  {
    return;
  }
  if (auto* bone = dynamic_cast<BoneNode*>(child))
  {
    unregisterChildBone(bone);
  }
  else
  {
    unregisterSkin(child);
  }
}

void BoneNode::registerSkin(engine::Node* skin)
{
  skins.append(skin);
  if (auto* target = dynamic_cast<engine::BlendProtocol*>(skin))
  {
    // The bone's blend factors replace whatever the skin arrived with, so a skin's own setting
    // does not survive attaching.
    if (!(target->readBlend() == blend))
    {
      target->assignBlend(blend);
    }
  }
}

void BoneNode::unregisterSkin(engine::Node* skin)
{
  const std::int64_t at = skins.indexOf(skin);
  if (at >= 0)
  {
    skins.eraseAt(static_cast<std::size_t>(at));
  }
}

void BoneNode::registerChildBone(BoneNode* bone)
{
  childBones.append(bone);
  SkeletonNode* skeleton = rootSkeleton;
  // Without a skeleton the bone is only listed. It is found later by collectDescendantBones, when
  // the branch it hangs on joins a skeleton.
  if (skeleton == nullptr)
  {
    return;
  }
  // A nested skeleton, or a bone that already has a root skeleton, keeps its own membership; this
  // skeleton only learns that its bone list has changed.
  if (dynamic_cast<SkeletonNode*>(bone) != nullptr || bone->rootSkeleton != nullptr)
  {
    skeleton->markBoneListDirty();
    return;
  }
  // A branch built loose joins as a whole. If A has child B and B has child C, attaching A brings
  // in B, C and then A, because the collected list leaves out its starting bone.
  engine::RefVector<BoneNode> joining = collectDescendantBones(bone);
  joining.append(bone);
  for (BoneNode* each : joining)
  {
    // The back pointer is set whatever mapBone answers; only the marking of the bone list depends
    // on the answer.
    each->rootSkeleton = skeleton;
    if (skeleton->mapBone(each->readName(), each))
    {
      skeleton->markBoneListDirty();
    }
  }
}

void BoneNode::unregisterChildBone(BoneNode* bone)
{
  const std::int64_t at = childBones.indexOf(bone);
  if (at < 0)
  {
    return;
  }
  if (SkeletonNode* skeleton = rootSkeleton)
  {
    if (dynamic_cast<SkeletonNode*>(bone) != nullptr)
    {
      skeleton->markBoneListDirty();
    }
    else
    {
      // The whole branch leaves with its top bone. A back pointer left behind would make a
      // detached bone go on reporting depth, name and visibility changes to a skeleton it no
      // longer belongs to.
      engine::RefVector<BoneNode> leaving = collectDescendantBones(bone);
      leaving.append(bone);
      for (BoneNode* each : leaving)
      {
        if (each->rootSkeleton == nullptr)
        {
          continue;
        }
        each->rootSkeleton = nullptr;
        if (skeleton->unmapName(each->readName()))
        {
          skeleton->markBoneListDirty();
        }
      }
    }
  }
  // The entry is removed last, so childBones still holds the bone while the branch above is being
  // walked.
  childBones.eraseAt(static_cast<std::size_t>(childBones.indexOf(bone)));
}

engine::RefVector<BoneNode> BoneNode::collectDescendantBones(const BoneNode* bone)
{
  engine::RefVector<BoneNode> found;
  if (bone == nullptr)
  {
    return found;
  }
  // An explicit stack replaces recursion, so a deep chain of bones cannot exhaust the call stack.
  // The last child comes out first: with children A and B, and C under A, the result is B, A, C.
  // The starting bone is not included.
  std::vector<BoneNode*> stack(bone->childBones.begin(), bone->childBones.end());
  while (!stack.empty())
  {
    BoneNode* next = stack.back();
    stack.pop_back();
    found.append(next);
    stack.insert(stack.end(), next->childBones.begin(), next->childBones.end());
  }
  return found;
}

// The parent's value is ignored: skins receive the bone's own shown opacity, and child bones are
// not reached from here.
void BoneNode::propagateParentOpacity(std::uint8_t)
{
  if (!opacityCascades)
  {
    return;
  }
  for (engine::Node* skin : skins)
  {
    skin->propagateParentOpacity(shownOpacity);
  }
}

void BoneNode::propagateParentColour(const engine::ByteRGB&)
{
  if (!colourCascades)
  {
    return;
  }
  // As with opacity, the skins get the bone's own shown colour rather than the one passed in.
  for (engine::Node* skin : skins)
  {
    skin->propagateParentColour(shownColour);
  }
}

void BoneNode::stopOpacityCascade()
{
  for (engine::Node* skin : skins)
  {
    // Full opacity is the neutral value, so each skin is left with nothing but its own opacity.
    skin->propagateParentOpacity(255);
  }
}

void BoneNode::stopColourCascade()
{
  for (engine::Node* skin : skins)
  {
    // White is neutral for colour in the same way as 255 is for opacity.
    skin->propagateParentColour(engine::ByteRGB(255, 255, 255));
  }
}

engine::Box2F BoneNode::readVisibleSkinsBox() const
{
  engine::Box2F result;
  bool started = false;
  engine::Vector2F minimum;
  engine::Vector2F maximum;
  if (rackShown && rootSkeleton != nullptr && rootSkeleton->rackShown)
  {
    minimum = engine::Vector2F(0.0f, 0.0f);
    maximum = engine::Vector2F(rackLength, rackWidth);
    started = true;
  }
  for (engine::Node* skin : skins)
  {
    if (!skin->readVisibility())
    {
      continue;
    }
    const engine::Box2F box = skin->readBoundingBox();
    // A skin with an empty box at the origin has no area to add, and merging it would drag the
    // bounds to (0, 0).
    if (box.nearlyEqual(engine::Box2F()))
    {
      continue;
    }
    widenBounds(box, started, minimum, maximum);
    // When no rack is counted, skins at (10, 10) sized 20 by 20 and at (40, 0) sized 10 by 10 give
    // corners (10, 0) and (50, 30), so the box is 40 wide and 30 high.
    result = engine::Box2F(minimum.x, minimum.y, maximum.x - minimum.x, maximum.y - minimum.y);
  }
  return result;
}

engine::Box2F BoneNode::readBoundingBox() const
{
  // The skins' box is in the bone's space; the result is the upright box around it in the parent's
  // space. Child bones do not count.
  return readLocalToParentAffine().boundsOfTransformedBox(readVisibleSkinsBox());
}

// Corners are moved into view space on the CPU, which is why storeRackMatrix supplies a projection
// alone. The divide by w is skipped when w is 0, so no infinite positions arise.
void BoneNode::placeVertices(const engine::Vector2F* corners, RackVertex* vertices, std::size_t count,
                             const engine::Matrix4F& modelView) const
{
  for (std::size_t i = 0; i < count; ++i)
  {
    engine::Vector4F point(corners[i].x, corners[i].y, positionZ, 1.0f);
    modelView.transformInPlace(point);
    if (point.w != 0.0f)
    {
      point.x /= point.w;
      point.y /= point.w;
      point.z /= point.w;
    }
    vertices[i].position = engine::Vector3F(point.x, point.y, point.z);
  }
}

void BoneNode::storeRackMatrix()
{
  engine::backend::ProgramState* state = readProgramState();
  if (state == nullptr)
  {
    return;
  }
  engine::Matrix4F projection;
  if (director != nullptr)
  {
    projection = director->readTopMatrix(engine::Director::Projection);
  }
  // The vertices already include the model-view transform; sending a combined matrix here would
  // apply it twice. Without a director, the default-constructed matrix is sent.
  state->storeUniformValue(matrixPlace, projection.m, sizeof projection.m);
}

void BoneNode::emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView, std::uint32_t)
{
  if (renderer == nullptr)
  {
    return;
  }
  rackCommand.setOrderAndBlend(blend, globalDepth);
  // The command is a member passed by address, so the vertices and matrix filled in below belong
  // to the very command that was submitted.
  renderer->submitCommand(&rackCommand);
  placeVertices(rackCorners, rackVertices, 4, modelView);
  rackCommand.uploadVertices(rackVertices, sizeof rackVertices);
  storeRackMatrix();
}

void BoneNode::traverseChildRange(engine::Renderer* renderer, const engine::RefVector<engine::Node>& held,
                                  std::size_t from, std::size_t to, std::uint32_t flags)
{
  for (std::size_t i = from; i < to; ++i)
  {
    engine::Node* child = held[i];
    // A child that an earlier sibling's traversal removed is still in the held copy, so its parent
    // is checked again. Inside a skeleton, skins are passed over here because traverseSkinsOf
    // draws them; otherwise they would appear twice.
    if (child->readParent() != this || (rootSkeleton != nullptr && !bonedetail::isBone(child)))
    {
      continue;
    }
    child->traverse(renderer, modelViewMatrix, flags);
  }
}

void BoneNode::traverse(engine::Renderer* renderer, const engine::Matrix4F& parentModelView,
                        std::uint32_t parentFlags)
{
  if (!visible)
  {
    return;
  }
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  // The pointer is read once, so the push here and the pop at the end go to the same director and
  // stay paired.
  engine::Director* const stacks = director;
  if (stacks != nullptr)
  {
    stacks->duplicateTopMatrix(engine::Director::ModelView);
    stacks->replaceTopMatrix(engine::Director::ModelView, modelViewMatrix);
  }
  // Only a bone outside any skeleton draws its rack here; within one, batchRackOf collects the
  // racks instead.
  const bool drawSelf = isSeenByVisitingCamera() && rackShown && rootSkeleton == nullptr;
  if (children.empty())
  {
    if (drawSelf)
    {
      emitDrawCommands(renderer, modelViewMatrix, flags);
    }
  }
  else
  {
    sortChildrenByDepth();
    // Traversing a child may change the child list, so the loops run over a copy that also keeps
    // each child alive.
    const engine::RefVector<engine::Node> held(children);
    std::size_t split = 0;
    // After sorting, negative depths come first. Depths -2, -1, 0 and 3 give a split of 2, so two
    // children are drawn behind the rack and two in front of it.
    while (split < held.size() && held[split]->readLocalDepth() < 0)
    {
      ++split;
    }
    traverseChildRange(renderer, held, 0, split, flags);
    if (drawSelf)
    {
      emitDrawCommands(renderer, modelViewMatrix, flags);
    }
    traverseChildRange(renderer, held, split, held.size(), flags);
  }
  if (stacks != nullptr)
  {
    stacks->discardTopMatrix(engine::Director::ModelView);
  }
}

// Works only when called on a skeleton, and appends the given bone's four vertices to that
// skeleton's batch. Each bone's vertices are transformed with its own matrix first, so racks of
// different bones can share one buffer. That matrix must already be current for this frame.
void BoneNode::batchRackOf(BoneNode* bone)
{
  auto* skeleton = dynamic_cast<SkeletonNode*>(this);
  if (skeleton == nullptr || bone == nullptr || !bone->isSeenByVisitingCamera())
  {
    return;
  }
  bone->placeVertices(bone->rackCorners, bone->rackVertices, 4, bone->modelViewMatrix);
  const std::size_t count = static_cast<std::size_t>(skeleton->batchedVertexCount);
  // Room for eight vertices is asked for although four are written. An empty batch grows to 100
  // entries, and at 96 used vertices the test 100 < 104 enlarges it to 196, so growth is needed
  // only now and then.
  if (skeleton->rackBatch.size() < count + 8)
  {
    skeleton->rackBatch.resize(count + 100);
  }
  std::copy(bone->rackVertices, bone->rackVertices + 4,
            skeleton->rackBatch.begin() + static_cast<std::ptrdiff_t>(count));
  skeleton->batchedVertexCount += 4;
}

void BoneNode::traverseSkinsOf(engine::Renderer* renderer, BoneNode* bone)
{
  // A hidden bone hides its skins too, and leaving before the push keeps the matrix stack
  // balanced.
  if (bone == nullptr || !bone->visible)
  {
    return;
  }
  engine::Director* const stacks = director;
  if (stacks != nullptr)
  {
    stacks->duplicateTopMatrix(engine::Director::ModelView);
    stacks->replaceTopMatrix(engine::Director::ModelView, bone->modelViewMatrix);
  }
  if (!bone->skins.empty())
  {
    bone->sortChildrenByDepth();
    const engine::RefVector<engine::Node> held(bone->skins);
    for (engine::Node* skin : held)
    {
      // The skins are told that the transform changed on every call, so they work from the bone's
      // current matrix even though the flags from the bone's own traversal are not available here.
      skin->traverse(renderer, bone->modelViewMatrix, engine::Node::kTransformChanged);
    }
  }
  if (stacks != nullptr)
  {
    stacks->discardTopMatrix(engine::Director::ModelView);
  }
}

} // namespace editor::timeline
