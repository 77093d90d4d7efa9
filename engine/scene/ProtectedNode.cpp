/*
 * Runs a second list of children beside a node's ordinary ones, through the same stage, cleanup,
 * colour, opacity, camera-mask and drawing steps. The attach methods funnel into
 * attachProtectedChildWithTag, which checks the child, stores it and replays the stage hooks this
 * node has already passed. Stage and cleanup hooks do Node's part first and then walk a held copy
 * of the list, because a hook may change the list itself. A depth change only marks the order
 * dirty; traverse sorts both lists before it draws and weaves them around the node's own commands.
 */
#include "engine/scene/ProtectedNode.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <new>
#include <vector>

namespace engine
{

namespace protectednodedetail
{

// Depth fills the high 32 bits, so an arrival order that fits the low 32 decides only between
// equal depths. The signed result puts negative depths first: depth -1 with arrival 5 gives
// 0xFFFFFFFF00000005, a negative number, and sorts before depth 0 with arrival 1, which gives 1.
// Going through unsigned types avoids shifting a negative value.
std::int64_t sortKeyOf(const Node* node)
{
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node->readLocalDepth())) << 32) |
      node->readArrivalOrder());
}

// A copy of a list whose members each keep one extra reference until the copy goes: hooks run on
// one child may detach its siblings without freeing a node still to be visited.
class HeldList
{
public:
  explicit HeldList(const RefVector<Node>& list) : nodes(list.begin(), list.end())
  {
    for (Node* node : nodes)
      node->addReference();
  }
  // A copied object would later drop references it never took, so copying is barred.
  HeldList(const HeldList&) = delete;
  HeldList& operator=(const HeldList&) = delete;
  ~HeldList()
  {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      (*it)->dropReference();
  }

  std::vector<Node*> nodes;
};

} // namespace protectednodedetail

ProtectedNode::~ProtectedNode()
{
  // Clear alone would drop the references but leave the parent pointers of children held elsewhere
  // aimed at this node. Within a destructor the virtual call reaches this class's version, not
  // that of a derived class.
  detachAllProtectedChildren(true);
  protectedChildren.clear();
}

ProtectedNode* ProtectedNode::make()
{
  ProtectedNode* node = new (std::nothrow) ProtectedNode();
  if (node == nullptr)
    return nullptr;
  if (!node->prepare())
  {
    node->dropReference();
    return nullptr;
  }
  // The first reference now belongs to the release pool, so a caller that wants to keep the node
  // must take one of its own.
  node->deferRelease();
  return node;
}

// Children attached while the calls run are not in the copy and are not visited. The parent test
// skips a child that an earlier call detached or moved to another node.
template <typename Call> void ProtectedNode::forEachProtected(Call call)
{
  protectednodedetail::HeldList held(protectedChildren);
  for (Node* child : held.nodes)
    if (child->readParent() == this)
      call(child);
}

void ProtectedNode::attachProtectedChild(Node* child)
{
  if (child == nullptr)
  {
    printLog("ProtectedNode: attaching a null child is refused");
    return;
  }
  // All attachment goes through this one virtual method, so a derived class that overrides it sees
  // the shorter forms too.
  attachProtectedChildWithTag(child, child->readLocalDepth(), child->readTag());
}

void ProtectedNode::attachProtectedChildAtDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
  {
    printLog("ProtectedNode: attaching a null child is refused");
    return;
  }
  attachProtectedChildWithTag(child, depth, child->readTag());
}

void ProtectedNode::attachProtectedChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  if (child == nullptr)
  {
    printLog("ProtectedNode: attaching a null child is refused");
    return;
  }
  // The graph stays a tree: a node with a parent, this node or an ancestor cannot come below it.
  if (child->readParent() != nullptr)
  {
    printLog("ProtectedNode: child %s already has a parent; attaching it again is refused",
             child->describe().c_str());
    return;
  }
  for (const Node* at = this; at != nullptr; at = at->readParent())
  {
    if (at == child)
    {
      printLog("ProtectedNode: attaching %s below itself is refused", child->describe().c_str());
      return;
    }
  }
  if (protectedChildren.empty() && protectedChildren.capacity() < 4)
    protectedChildren.reserve(4);
  protectedOrderDirty = true;
  protectedChildren.append(child);
  child->assignLocalDepth(depth);
  child->assignTag(childTag);
  child->assignGlobalDepth(globalDepth);
  child->assignParent(this);
  child->stampArrivalOrder();
  // A child attached while this node is on stage missed the hooks its siblings got, so they are
  // replayed in the same order. The parent is assigned before this point, so a hook can already
  // read it.
  if (onStage)
  {
    child->enterStage();
    if (enterTransitionDone)
      child->afterEnterTransition();
  }
  if (colourCascades)
    refreshCascadedColour();
  if (opacityCascades)
    refreshCascadedOpacity();
}

// With duplicate tags the first in list order wins, which after a sort is the one of lowest depth.
Node* ProtectedNode::findProtectedChildByTag(std::int32_t value) const
{
  for (Node* child : protectedChildren)
    if (child != nullptr && child->readTag() == value)
      return child;
  return nullptr;
}

void ProtectedNode::detachProtectedChild(Node* child, bool cleanup)
{
  if (child == nullptr || !protectedChildren.contains(child))
    return;
  // Keeps the child alive to the end of the method: a hook may detach it, and eraseAt may drop the
  // last other reference.
  child->addReference();
  if (onStage)
  {
    child->beforeExitTransition();
    child->leaveStage();
  }
  if (cleanup)
    child->releaseRunningWork();
  // The index is looked up only now because the hooks above may have shifted the list or removed
  // the child. An index of -1 or another parent means the detaching is already done.
  const std::int64_t index = protectedChildren.indexOf(child);
  if (index >= 0 && child->readParent() == this)
  {
    child->assignParent(nullptr);
    protectedChildren.eraseAt(static_cast<std::size_t>(index));
  }
  child->dropReference();
}

void ProtectedNode::detachProtectedChildWithTag(std::int32_t value, bool cleanup)
{
  if (Node* child = findProtectedChildByTag(value))
    detachProtectedChild(child, cleanup);
}

void ProtectedNode::detachAllProtectedChildren(bool cleanup)
{
  forEachProtected(
      [&](Node* child)
      {
        if (onStage)
        {
          child->beforeExitTransition();
          child->leaveStage();
        }
        if (cleanup)
          child->releaseRunningWork();
        // A hook may have given the child a new parent, and that link must survive.
        if (child->readParent() == this)
          child->assignParent(nullptr);
      });
  // Children attached by the hooks above stay; the rest go.
  RefVector<Node> staying;
  for (Node* child : protectedChildren)
    if (child->readParent() == this)
      staying.append(child);
  // The assignment takes its new references before it drops the old ones, so staying children
  // survive it, while a detached child may be destroyed here.
  protectedChildren = staying;
}

void ProtectedNode::changeProtectedChildDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
    return;
  protectedOrderDirty = true;
  // A fresh stamp ranks the child among those of its new depth as if it had just been attached.
  // The sorting itself waits for the next traverse.
  child->stampArrivalOrder();
  child->assignLocalDepth(depth);
}

void ProtectedNode::sortProtectedChildrenByDepth()
{
  if (!protectedOrderDirty)
    return;
  std::vector<Node*>& order = protectedChildren.order();
  // std::sort may reorder elements with equal keys; the arrival order within the key is what
  // settles children of equal depth.
  std::sort(order.begin(), order.end(),
            [](const Node* a, const Node* b)
            { return protectednodedetail::sortKeyOf(a) < protectednodedetail::sortKeyOf(b); });
  protectedOrderDirty = false;
}

void ProtectedNode::assignGlobalDepth(float depth)
{
  Node::assignGlobalDepth(depth);
  for (Node* child : protectedChildren)
    child->assignGlobalDepth(depth);
}

void ProtectedNode::enterStage()
{
  Node::enterStage();
  forEachProtected([](Node* child) { child->enterStage(); });
}

void ProtectedNode::afterEnterTransition()
{
  Node::afterEnterTransition();
  forEachProtected([](Node* child) { child->afterEnterTransition(); });
}

void ProtectedNode::leaveStage()
{
  Node::leaveStage();
  forEachProtected([](Node* child) { child->leaveStage(); });
}

void ProtectedNode::beforeExitTransition()
{
  Node::beforeExitTransition();
  forEachProtected([](Node* child) { child->beforeExitTransition(); });
}

void ProtectedNode::releaseRunningWork()
{
  Node::releaseRunningWork();
  forEachProtected([](Node* child) { child->releaseRunningWork(); });
}

void ProtectedNode::assignCameraMask(std::uint16_t mask, bool applyToChildren)
{
  Node::assignCameraMask(mask, applyToChildren);
  if (applyToChildren)
    for (Node* child : protectedChildren)
      child->assignCameraMask(mask, true);
}

void ProtectedNode::propagateParentOpacity(std::uint8_t parentOpacity)
{
  // Node's step cascades to ordinary children only when the flag is on; own parts always follow.
  Node::propagateParentOpacity(parentOpacity);
  // The children are handed this node's shown opacity rather than parentOpacity, so Node's step
  // has to come first to bring that value up to date.
  for (Node* child : protectedChildren)
    child->propagateParentOpacity(shownOpacity);
}

void ProtectedNode::propagateParentColour(const ByteRGB& parentColour)
{
  Node::propagateParentColour(parentColour);
  for (Node* child : protectedChildren)
    child->propagateParentColour(shownColour);
}

void ProtectedNode::stopOpacityCascade()
{
  Node::stopOpacityCascade();
  // 255 is a fully opaque parent, which leaves each child at its own opacity.
  for (Node* child : protectedChildren)
    child->propagateParentOpacity(255);
}

void ProtectedNode::stopColourCascade()
{
  Node::stopColourCascade();
  for (Node* child : protectedChildren)
    child->propagateParentColour(ByteRGB(255, 255, 255));
}

// With ordinary depths -1 and 2 and protected depths -3 and 0, the drawing order is ordinary -1,
// protected -3, the node itself, protected 0, ordinary 2. Depth orders each list within itself,
// not one against the other.
void ProtectedNode::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
    return;
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  // Read once, so that the pop at the end goes to the same Director as the push and happens
  // exactly when the push did.
  Director* const stacks = director;
  if (stacks != nullptr)
  {
    stacks->duplicateTopMatrix(Director::ModelView);
    stacks->replaceTopMatrix(Director::ModelView, modelViewMatrix);
  }
  sortChildrenByDepth();
  sortProtectedChildrenByDepth();
  // The copies are made after sorting, and drawing a child may then change the real lists without
  // upsetting i and j.
  protectednodedetail::HeldList ordinary(children);
  protectednodedetail::HeldList own(protectedChildren);
  std::size_t i = 0;
  // Stopping at the first depth that is not negative relies on the sort above. The later loops
  // carry on from the same i and j, so no entry is visited twice.
  for (; i < ordinary.nodes.size() && ordinary.nodes[i]->readLocalDepth() < 0; ++i)
    if (ordinary.nodes[i]->readParent() == this)
      ordinary.nodes[i]->traverse(renderer, modelViewMatrix, flags);
  std::size_t j = 0;
  for (; j < own.nodes.size() && own.nodes[j]->readLocalDepth() < 0; ++j)
    if (own.nodes[j]->readParent() == this)
      own.nodes[j]->traverse(renderer, modelViewMatrix, flags);
  if (isSeenByVisitingCamera())
    emitDrawCommands(renderer, modelViewMatrix, flags);
  for (; j < own.nodes.size(); ++j)
    if (own.nodes[j]->readParent() == this)
      own.nodes[j]->traverse(renderer, modelViewMatrix, flags);
  for (; i < ordinary.nodes.size(); ++i)
    if (ordinary.nodes[i]->readParent() == this)
      ordinary.nodes[i]->traverse(renderer, modelViewMatrix, flags);
  if (stacks != nullptr)
    stacks->discardTopMatrix(Director::ModelView);
}

} // namespace engine
