/*
 * Keeps the scene tree: attaching and detaching, stage entry and exit, depth order, lookup by name
 * or tag, and the traversal that emits drawing. A parent's list holds a reference to its children,
 * while a child points back without owning. Attaching and depth changes just mark the order dirty,
 * and traverse sorts before it visits. Walks that call hooks go over a held copy and check that a
 * child still belongs to the node before visiting it.
 */
#include "engine/scene/Node.h"

#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>
#include <regex>
#include <vector>

namespace engine
{

std::uint32_t Node::arrivalCounter = 0;

namespace
{

// A held copy of a child list: every listed child keeps one extra reference until the copy goes, so
// hooks that detach siblings while the children are visited neither free a node in use nor disturb
// the iteration. The copies share one stack of storage, so traversal does not allocate once warm.
class HeldChildren
{
public:
  // Remembers an index into the shared stack and not an address, because a nested copy may push
  // and make the vector move its storage.
  explicit HeldChildren(const RefVector<Node>& children) : first(storage().size())
  {
    for (Node* child : children)
    {
      child->addReference();
      storage().push_back(child);
    }
    count = storage().size() - first;
  }
  // A duplicate would drop the same references and pop the same entries twice.
  HeldChildren(const HeldChildren&) = delete;
  HeldChildren& operator=(const HeldChildren&) = delete;
  // Copies must end in the reverse order of their creation, because each pops its entries off the
  // end of the shared stack; block scope gives that order. The stack has no lock, so tree walks
  // belong on one thread.
  ~HeldChildren()
  {
    // Leave the stack first: a dropped node's destructor may hold children of its own.
    std::vector<Node*>& stack = storage();
    for (std::size_t i = count; i-- > 0;)
    {
      Node* child = stack[first + i];
      stack.pop_back();
      child->dropReference();
    }
  }

  std::size_t size() const { return count; }
  Node* operator[](std::size_t index) const { return storage()[first + index]; }

private:
  static std::vector<Node*>& storage()
  {
    static std::vector<Node*> stack;
    return stack;
  }

  std::size_t first;
  std::size_t count = 0;
};

// Splits a pattern at its first "/".
void splitHead(const std::string& pattern, std::string& head, std::string& tail, bool& hasTail)
{
  // "a/b/c" becomes "a" and "b/c"; "a/" still has a tail, an empty one.
  const std::size_t slash = pattern.find('/');
  hasTail = slash != std::string::npos;
  head = hasTail ? pattern.substr(0, slash) : pattern;
  tail = hasTail ? pattern.substr(slash + 1) : std::string();
}

// The first segment of the pattern that is not a valid regular expression, with the reason.
bool findBadSegment(const std::string& pattern, std::string& reason)
{
  std::string rest = pattern;
  while (true)
  {
    std::string head;
    std::string tail;
    bool hasTail = false;
    splitHead(rest, head, tail, hasTail);
    try
    {
      std::regex compiled(head, std::regex::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
      reason = error.what();
      return true;
    }
    if (!hasTail)
    {
      return false;
    }
    rest = tail;
  }
}

} // namespace

Node::Node()
{
  // The node takes references on the three services but not on the Director. Without a Director it
  // gets none of them, so the methods below test these pointers before use.
  director = Director::singleton();
  if (director == nullptr)
  {
    return;
  }
  scheduler = director->readScheduler();
  if (scheduler != nullptr)
  {
    scheduler->addReference();
  }
  actionManager = director->readActionManager();
  if (actionManager != nullptr)
  {
    actionManager->addReference();
  }
  eventDispatcher = director->readEventDispatcher();
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->addReference();
  }
}

Node::~Node()
{
  if (userObject != nullptr)
  {
    userObject->dropReference();
    userObject = nullptr;
  }
  // Children referenced from elsewhere outlive this node, so their back pointers are cleared
  // before the list lets them go at the end.
  for (Node* child : children)
  {
    child->parent = nullptr;
  }
  detachAllComponents();
  components.reset();
  // The managers must forget this target while the node still holds them; the references dropped
  // next may be the last ones.
  if (actionManager != nullptr)
  {
    actionManager->haltAllForTarget(this);
  }
  if (scheduler != nullptr)
  {
    scheduler->cancelAllForTarget(this);
  }
  if (actionManager != nullptr)
  {
    actionManager->dropReference();
  }
  if (scheduler != nullptr)
  {
    scheduler->dropReference();
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->dropListenersOfNode(this, false);
    eventDispatcher->dropReference();
  }
  extraTransform.reset();
  if (programState != nullptr)
  {
    programState->dropReference();
  }
  enterHook = nullptr;
  leaveHook = nullptr;
  enterTransitionDoneHook = nullptr;
  exitTransitionStartHook = nullptr;
  children.clear();
}

Node* Node::make()
{
  Node* node = new (std::nothrow) Node();
  if (node == nullptr)
  {
    return nullptr;
  }
  if (!node->prepare())
  {
    node->dropReference();
    return nullptr;
  }
  node->deferRelease();
  return node;
}

std::string Node::describe() const
{
  return "<Node | Tag = " + std::to_string(tag);
}

void Node::assignLocalDepth(std::int32_t depth)
{
  // An unchanged depth returns here, so assigning it again neither restamps the arrival order nor
  // asks for a sort.
  if (readLocalDepth() == depth)
  {
    return;
  }
  storeLocalDepth(depth);
  if (parent != nullptr)
  {
    parent->changeChildDepth(this, depth);
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->markNodeDirty(this);
  }
}

void Node::assignGlobalDepth(float depth)
{
  if (globalDepth != depth)
  {
    globalDepth = depth;
    if (eventDispatcher != nullptr)
    {
      eventDispatcher->markNodeDirty(this);
    }
  }
}

void Node::changeChildDepth(Node* child, std::int32_t depth)
{
  childOrderDirty = true;
  child->stampArrivalOrder();
  child->storeLocalDepth(depth);
}

void Node::sortChildrenByDepth()
{
  if (!childOrderDirty)
  {
    return;
  }
  // std::sort does not keep the order of equal keys, so a tie between children of the same depth
  // has to be settled inside sortKey.
  std::vector<Node*>& order = children.order();
  std::sort(order.begin(), order.end(),
            [](const Node* a, const Node* b) { return a->sortKey() < b->sortKey(); });
  childOrderDirty = false;
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->markNodeDirty(this);
  }
}

bool Node::isSelfOrAncestor(const Node* node) const
{
  for (const Node* at = this; at != nullptr; at = at->parent)
  {
    if (at == node)
    {
      return true;
    }
  }
  return false;
}

void Node::attachChild(Node* child)
{
  if (child == nullptr)
  {
    printLog("Node: attaching a null child is refused");
    return;
  }
  attachChildCommon(child, child->localDepth, -1, child->name, false);
}

void Node::attachChildAtDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
  {
    printLog("Node: attaching a null child is refused");
    return;
  }
  attachChildWithName(child, depth, child->name);
}

void Node::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  attachChildCommon(child, depth, childTag, std::string(), true);
}

void Node::attachChildWithName(Node* child, std::int32_t depth, const std::string& childName)
{
  attachChildCommon(child, depth, -1, childName, false);
}

void Node::attachChildCommon(Node* child, std::int32_t depth, std::int32_t childTag,
                             const std::string& childName, bool useTag)
{
  if (child == nullptr)
  {
    printLog("Node: attaching a null child is refused");
    return;
  }
  if (child->parent != nullptr)
  {
    printLog("Node: child %s already has a parent; attaching it again is refused", child->describe().c_str());
    return;
  }
  // A cycle would make walks along the parent pointers, such as the one in readScene, run forever.
  if (isSelfOrAncestor(child))
  {
    printLog("Node: attaching %s below itself is refused", child->describe().c_str());
    return;
  }
  if (children.empty() && children.capacity() < 4)
  {
    children.reserve(4);
  }
  transformUpdated = true;
  childOrderDirty = true;
  children.append(child);
  child->storeLocalDepth(depth);
  // With a tag the name stays untouched. Otherwise names are compared by address: attachChild
  // passes the child's own name back, and then no rename is needed.
  if (useTag)
  {
    child->assignTag(childTag);
  }
  else if (&childName != &child->name)
  {
    child->assignName(childName);
  }
  // Comes before enterStage, because an entering child may look for its scene through the parent,
  // as lights do.
  child->assignParent(this);
  child->stampArrivalOrder();
  // A child attached while this node is still entering is not entered here, since onStage is set
  // at the end of enterStage, which picks such children up itself. If this node's transition has
  // not finished, the second call comes later, from its own afterEnterTransition.
  if (onStage)
  {
    child->enterStage();
    if (enterTransitionDone)
    {
      child->afterEnterTransition();
    }
  }
  // Only the new child takes this node's cascade while this node's own shown colour and opacity
  // still follow its parent: refreshing them would walk every earlier child again, which makes
  // filling a wide parent quadratic. A node whose values no longer follow (it left a cascading
  // parent) refreshes them and its children as a whole.
  if (colourCascades)
  {
    if (shownColourFollowsParent())
    {
      child->propagateParentColour(shownColour);
    }
    else
    {
      refreshCascadedColour();
    }
  }
  if (opacityCascades)
  {
    if (shownOpacityFollowsParent())
    {
      child->propagateParentOpacity(shownOpacity);
    }
    else
    {
      refreshCascadedOpacity();
    }
  }
}

Node* Node::findChildByTag(std::int32_t value) const
{
  for (Node* child : children)
  {
    if (child->tag == value)
    {
      return child;
    }
  }
  return nullptr;
}

Node* Node::findChildByName(const std::string& value) const
{
  // Comparing hashes first spares string comparisons; the text is still compared, since different
  // names can share a hash.
  const std::uint64_t hash = std::hash<std::string>()(value);
  for (Node* child : children)
  {
    if (child->nameHash == hash && child->name == value)
    {
      return child;
    }
  }
  return nullptr;
}

void Node::visitChildrenMatching(const std::string& pattern, const MatchCallback& callback)
{
  std::string rest = pattern;
  bool recursive = false;
  Node* start = this;
  // A leading "//" searches the whole subtree, and a trailing "/.." starts from the parent:
  // "item/.." looks for item among the parent's children. The length tests leave a bare "//" or
  // "/.." as an ordinary pattern.
  if (rest.size() > 2 && rest.compare(0, 2, "//") == 0)
  {
    recursive = true;
    rest.erase(0, 2);
  }
  if (pattern.size() > 3 && rest.size() >= 3 && rest.compare(rest.size() - 3, 3, "/..") == 0)
  {
    if (parent == nullptr)
    {
      return;
    }
    start = parent;
    rest.erase(rest.size() - 3);
  }
  std::string reason;
  // Checks the segments up front, so a bad pattern is reported once, even when the walk would not
  // get as far as the invalid segment or would meet it many times.
  if (findBadSegment(rest, reason))
  {
    printLog("Node: name pattern \"%s\" is not a valid regular expression (%s); nothing matches",
             pattern.c_str(), reason.c_str());
    return;
  }
  if (recursive)
  {
    visitMatchingRecursive(start, rest, callback);
  }
  else
  {
    start->visitMatchingAtLevel(rest, callback);
  }
}

bool Node::visitMatchingAtLevel(const std::string& pattern, const MatchCallback& callback)
{
  if (children.empty())
  {
    return false;
  }
  std::string head;
  std::string tail;
  bool hasTail = false;
  splitHead(pattern, head, tail, hasTail);
  std::regex compiled;
  try
  {
    compiled.assign(head, std::regex::ECMAScript);
  }
  catch (const std::regex_error& error)
  {
    printLog("Node: name pattern \"%s\" is not a valid regular expression (%s); nothing matches",
             head.c_str(), error.what());
    return false;
  }
  HeldChildren held(children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    Node* child = held[i];
    // The callback may have detached this child since the copy was made. regex_match needs the
    // whole name to fit: "item" does not match "item1".
    if (child->parent != this || !std::regex_match(child->name, compiled))
    {
      continue;
    }
    // Earlier segments descend and the last one calls back; true from the callback ends the entire
    // search.
    if (hasTail ? child->visitMatchingAtLevel(tail, callback) : callback(child))
    {
      return true;
    }
  }
  return false;
}

bool Node::visitMatchingRecursive(Node* node, const std::string& pattern, const MatchCallback& callback)
{
  // Tries the pattern from this node first and then from each child in turn, so on one branch
  // nearer matches come before deeper ones.
  if (node->visitMatchingAtLevel(pattern, callback))
  {
    return true;
  }
  HeldChildren held(node->children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    if (held[i]->parent == node && visitMatchingRecursive(held[i], pattern, callback))
    {
      return true;
    }
  }
  return false;
}

void Node::assignParent(Node* node)
{
  parent = node;
  markTransformDirty();
}

void Node::detachFromParentWithCleanup(bool cleanup)
{
  if (parent != nullptr)
  {
    parent->detachChild(this, cleanup);
  }
}

void Node::detachChild(Node* child, bool cleanup)
{
  if (children.empty() || child == nullptr || !children.contains(child))
  {
    return;
  }
  // The hooks below may detach this child themselves, or free it with its last other reference.
  child->addReference();
  if (onStage)
  {
    child->beforeExitTransition();
    child->leaveStage();
  }
  // Without cleanup, actions and scheduled calls are not cancelled, so a child that is attached
  // again can still have them.
  if (cleanup)
  {
    child->releaseRunningWork();
  }
  // Looked up after the hooks, which may have moved the child or removed it; an index from before
  // them could erase a sibling.
  const std::int64_t index = children.indexOf(child);
  if (index >= 0 && child->parent == this)
  {
    child->assignParent(nullptr);
    children.eraseAt(static_cast<std::size_t>(index));
  }
  child->dropReference();
}

void Node::detachChildWithTag(std::int32_t value, bool cleanup)
{
  if (Node* child = findChildByTag(value))
  {
    detachChild(child, cleanup);
  }
}

void Node::detachChildWithName(const std::string& value, bool cleanup)
{
  if (Node* child = findChildByName(value))
  {
    detachChild(child, cleanup);
  }
}

void Node::detachAllChildren(bool cleanup)
{
  // Hooks run while children leave may detach siblings or attach new ones: repeat on what is left
  // until every child that still names this node as its parent has gone.
  while (!children.empty())
  {
    {
      HeldChildren held(children);
      for (std::size_t i = 0; i < held.size(); ++i)
      {
        Node* child = held[i];
        if (child->parent != this)
        {
          continue;
        }
        if (onStage)
        {
          child->beforeExitTransition();
          child->leaveStage();
        }
        if (cleanup)
        {
          child->releaseRunningWork();
        }
        if (child->parent == this)
        {
          child->assignParent(nullptr);
        }
      }
    }
    // Splits the list by who still names this node as parent. With A and B leaving and a hook
    // attaching C meanwhile, C stays for the next round, where it leaves in the same way.
    std::vector<Node*>& order = children.order();
    std::vector<Node*> staying;
    std::vector<Node*> leaving;
    for (Node* child : order)
    {
      (child->parent == this ? staying : leaving).push_back(child);
    }
    // The list is replaced before the references are dropped, so that destructors run by the drops
    // do not meet a list that still names those children. The plain vector is edited here, so the
    // list's references are released by hand.
    order.swap(staying);
    for (Node* child : leaving)
    {
      child->dropReference();
    }
  }
}

void Node::assignName(const std::string& value)
{
  // nameHash must change together with the name: findChildByName skips a child whose hash differs.
  name = value;
  nameHash = std::hash<std::string>()(value);
}

void Node::assignUserObject(Ref* object)
{
  // Taken before the old one is dropped, so assigning the same object again cannot free it.
  if (object != nullptr)
  {
    object->addReference();
  }
  if (userObject != nullptr)
  {
    userObject->dropReference();
  }
  userObject = object;
}

void Node::assignVisibility(bool on)
{
  if (on == visible)
  {
    return;
  }
  visible = on;
  // traverse leaves a hidden node before combining transforms, so changes made above it in the
  // meantime went unseen; hence the dirty mark when it is shown again.
  if (visible)
  {
    markTransformDirty();
  }
}

void Node::enterStage()
{
  if (enterHook)
  {
    enterHook();
  }
  if (components != nullptr && !components->isEmpty())
  {
    components->ownerEntered();
  }
  enterTransitionDone = false;
  {
    HeldChildren held(children);
    for (std::size_t i = 0; i < held.size(); ++i)
    {
      if (held[i]->parent == this)
      {
        held[i]->enterStage();
      }
    }
  }
  // Children attached by a child's hook while the others entered were not in the held copy.
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    Node* child = children[i];
    if (!child->onStage)
    {
      // Held by hand, as the child's hook may detach it and so drop the list's reference.
      child->addReference();
      child->enterStage();
      child->dropReference();
    }
  }
  resumeWork();
  onStage = true;
}

void Node::afterEnterTransition()
{
  if (enterTransitionDoneHook)
  {
    enterTransitionDoneHook();
  }
  // Set between the hook and the copy so that a new child gets the call once: one attached by the
  // hook is in the copy, and one attached by a visited child's hook gets it from
  // attachChildCommon.
  enterTransitionDone = true;
  HeldChildren held(children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    if (held[i]->parent == this)
    {
      held[i]->afterEnterTransition();
    }
  }
}

void Node::leaveStage()
{
  if (leaveHook)
  {
    leaveHook();
  }
  if (components != nullptr && !components->isEmpty())
  {
    components->ownerLeft();
  }
  pauseWork();
  // Cleared before the children leave, so a child attached by one of their hooks is not entered.
  onStage = false;
  HeldChildren held(children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    if (held[i]->parent == this)
    {
      held[i]->leaveStage();
    }
  }
}

void Node::beforeExitTransition()
{
  if (exitTransitionStartHook)
  {
    exitTransitionStartHook();
  }
  HeldChildren held(children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    if (held[i]->parent == this)
    {
      held[i]->beforeExitTransition();
    }
  }
}

void Node::releaseRunningWork()
{
  if (actionManager != nullptr)
  {
    actionManager->haltAllForTarget(this);
  }
  if (scheduler != nullptr)
  {
    scheduler->cancelAllForTarget(this);
  }
  HeldChildren held(children);
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    if (held[i]->parent == this)
    {
      held[i]->releaseRunningWork();
    }
  }
}

void Node::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  (void)renderer;
  (void)modelView;
  (void)flags;
}

void Node::emitDrawCommandsDefault()
{
  emitDrawCommands(director != nullptr ? director->readRenderer() : nullptr, modelViewMatrix,
                   kTransformChanged);
}

void Node::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
  {
    return;
  }
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  // Drawing code below reads the Director's model-view top (layers, draw nodes): it must be this node's
  // while this node and its subtree draw, and the parent's again afterwards.
  Director* const stacks = director;
  if (stacks != nullptr)
  {
    stacks->duplicateTopMatrix(Director::ModelView);
    stacks->replaceTopMatrix(Director::ModelView, modelViewMatrix);
  }
  // The camera mask decides about this node's own drawing; its children are traversed regardless
  // and tested for themselves.
  const bool seen = isSeenByVisitingCamera();
  if (children.empty())
  {
    if (seen)
    {
      emitDrawCommands(renderer, modelViewMatrix, flags);
    }
    if (stacks != nullptr)
    {
      stacks->discardTopMatrix(Director::ModelView);
    }
    return;
  }
  sortChildrenByDepth();
  HeldChildren held(children);
  std::size_t i = 0;
  for (; i < held.size(); ++i)
  {
    Node* child = held[i];
    // Relies on the sort: children with negative depth draw first, behind this node. With depths
    // -1, 0 and 2 the order is -1, this node, 0, 2, and i carries over into the second loop.
    if (child->localDepth >= 0)
    {
      break;
    }
    if (child->parent == this)
    {
      child->traverse(renderer, modelViewMatrix, flags);
    }
  }
  if (seen)
  {
    emitDrawCommands(renderer, modelViewMatrix, flags);
  }
  for (; i < held.size(); ++i)
  {
    Node* child = held[i];
    if (child->parent == this)
    {
      child->traverse(renderer, modelViewMatrix, flags);
    }
  }
  if (stacks != nullptr)
  {
    stacks->discardTopMatrix(Director::ModelView);
  }
}

void Node::traverseDefault()
{
  if (director == nullptr)
  {
    traverse(nullptr, Matrix4F(), kTransformChanged);
    return;
  }
  // Copied: the traversal pushes onto the very stack whose top would otherwise be passed by reference.
  const Matrix4F top = director->readTopMatrix(Director::ModelView);
  traverse(director->readRenderer(), top, kTransformChanged);
}

bool Node::isSeenByVisitingCamera() const
{
  const Camera* camera = Camera::readVisitingCamera();
  // One shared bit is enough: a camera with flag 2 sees a node with mask 3 but not one with mask
  // 4. With no visiting camera, nodes count as seen.
  return camera == nullptr || (camera->readCameraFlag() & cameraMask) != 0;
}

void Node::assignCameraMask(std::uint16_t mask, bool applyToChildren)
{
  cameraMask = mask;
  if (!applyToChildren)
  {
    return;
  }
  // Copied down once; a child attached later keeps its own mask.
  for (Node* child : children)
  {
    child->assignCameraMask(mask, true);
  }
}

void Node::assignProgramState(backend::ProgramState* state)
{
  if (state == programState)
  {
    return;
  }
  if (state != nullptr)
  {
    // The node takes its own reference, so a creator can drop its one right after this call, as
    // LayerColor does.
    state->addReference();
  }
  if (programState != nullptr)
  {
    programState->dropReference();
  }
  programState = state;
}

Scene* Node::readScene() const
{
  if (parent == nullptr)
  {
    return nullptr;
  }
  // Climbs to the topmost ancestor, starting at the parent. A node without a parent gets null,
  // even a scene asking about itself, and so does one in a tree whose root is not a scene.
  const Node* root = parent;
  while (root->parent != nullptr)
  {
    root = root->parent;
  }
  return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

Box2F Node::readBoundingBox() const
{
  // Given in the parent's space and made from this node's own extent; children that stick out are
  // not included.
  return readLocalToParentAffine().boundsOfTransformedBox(
      Box2F(0.0f, 0.0f, contentExtent.width, contentExtent.height));
}

} // namespace engine
