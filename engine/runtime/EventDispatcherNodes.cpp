/*
 * Ties listeners to scene nodes and works out the order and the cameras through which they are
 * reached. listenersByNode mirrors the node-bound entries of the id records and is kept in step by
 * binding and unbinding. Changes to nodes only mark them; the ranks are rebuilt from the scene
 * tree when an id is next sorted. Queued additions are not in listenersByNode yet, so the calls
 * that drop, pause or resume by node search the queue as well.
 */
#include "engine/runtime/EventDispatcher.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine
{

// Node-bound listeners follow the drawing order of the running scene: a higher global depth first,
// then the node drawn later first; listeners of one node keep their registration order.

Node* EventDispatcher::readRankingRoot()
{
  Director* director = Director::readExisting();
  // Null, for want of a director or a scene, makes sortListenersOfId keep the id marked and leave
  // the order as it is.
  return director == nullptr ? nullptr : director->readRunningScene();
}

void EventDispatcher::addListenerForNode(EventListener* listener, Node* node)
{
  if (listener == nullptr || node == nullptr || !listener->checkValidity())
  {
    return;
  }
  listener->assignNode(node);
  // Priority 0 is what sends the listener to the node-bound list in insertListener.
  listener->assignFixedPriority(0);
  listener->assignRegistered(true);
  enlistListener(listener);
}

// Runs when the listener is really inserted, which for one added during a dispatch is at the
// settle step. The stage is checked at that moment: a listener whose node is off stage starts
// paused and waits for resumeListenersOfNode.
void EventDispatcher::bindListenerToNode(EventListener* listener, Node* node)
{
  std::unique_ptr<std::vector<EventListener*>>& list = listenersByNode[node];
  if (!list)
  {
    list = std::make_unique<std::vector<EventListener*>>();
  }
  list->push_back(listener);
  if (!node->isOnStage())
  {
    listener->assignPaused(true);
  }
}

void EventDispatcher::unbindListenerFromNode(EventListener* listener, Node* node)
{
  auto found = listenersByNode.find(node);
  if (found == listenersByNode.end())
  {
    return;
  }
  std::vector<EventListener*>& list = *found->second;
  auto entry = std::find(list.begin(), list.end(), listener);
  if (entry != list.end())
  {
    list.erase(entry);
  }
  if (list.empty())
  {
    // Empty lists are removed, because markNodeDirty and rankNodes take the mere presence of a
    // node in the map to mean that it has listeners.
    listenersByNode.erase(found);
  }
}

void EventDispatcher::applyToNodeTree(Node* node, bool recursive, const std::function<void(Node*)>& action)
{
  action(node);
  if (!recursive)
  {
    return;
  }
  // A copy: the action may change the child list.
  const std::vector<Node*> children(node->readChildren().begin(), node->readChildren().end());
  for (Node* child : children)
  {
    applyToNodeTree(child, true, action);
  }
}

// Forgets the node's rank and dirty mark as well as its listeners, so no pointer to it lingers in
// those tables. With recursive set, the same is done for the whole subtree, parents first.
void EventDispatcher::dropListenersOfNode(Node* node, bool recursive)
{
  if (node == nullptr)
  {
    return;
  }
  applyToNodeTree(node, recursive,
                  [this](Node* target)
                  {
                    nodeRanks.erase(target);
                    dirtyNodes.erase(target);
                    auto found = listenersByNode.find(target);
                    if (found != listenersByNode.end())
                    {
                      // A copy is needed: dropListener unbinds each listener, which shrinks this
                      // very list and finally erases it from the map.
                      const std::vector<EventListener*> listeners = *found->second;
                      for (EventListener* listener : listeners)
                      {
                        dropListener(listener);
                      }
                    }
                    for (auto pending = pendingAdditions.begin(); pending != pendingAdditions.end();)
                    {
                      EventListener* listener = *pending;
                      if (listener->readNode() == target)
                      {
                        listener->assignNode(nullptr);
                        listener->assignRegistered(false);
                        pending = pendingAdditions.erase(pending);
                        listener->dropReference();
                      }
                      else
                      {
                        ++pending;
                      }
                    }
                  });
}

void EventDispatcher::pauseListenersOfNode(Node* node, bool recursive)
{
  if (node == nullptr)
  {
    return;
  }
  applyToNodeTree(node, recursive,
                  [this](Node* target)
                  {
                    auto found = listenersByNode.find(target);
                    if (found != listenersByNode.end())
                    {
                      for (EventListener* listener : *found->second)
                      {
                        listener->assignPaused(true);
                      }
                    }
                    for (EventListener* listener : pendingAdditions)
                    {
                      if (listener->readNode() == target)
                      {
                        listener->assignPaused(true);
                      }
                    }
                  });
}

void EventDispatcher::resumeListenersOfNode(Node* node, bool recursive)
{
  if (node == nullptr)
  {
    return;
  }
  applyToNodeTree(node, recursive,
                  [this](Node* target)
                  {
                    auto found = listenersByNode.find(target);
                    if (found != listenersByNode.end())
                    {
                      for (EventListener* listener : *found->second)
                      {
                        listener->assignPaused(false);
                      }
                    }
                    for (EventListener* listener : pendingAdditions)
                    {
                      if (listener->readNode() == target)
                      {
                        listener->assignPaused(false);
                      }
                    }
                    // The nodes may rank differently now, so their ids are sorted again at the
                    // next dispatch.
                    markNodeDirty(target);
                  });
}

// Walks the whole subtree, since moving a node also moves its descendants in the drawing order.
// Only nodes with bound listeners are stored, and the set absorbs repeats.
void EventDispatcher::markNodeDirty(Node* node)
{
  if (node == nullptr)
  {
    return;
  }
  if (listenersByNode.count(node) != 0)
  {
    dirtyNodes.insert(node);
  }
  for (Node* child : node->readChildren())
  {
    markNodeDirty(child);
  }
}

void EventDispatcher::sortNodeListeners(const std::string& listenerId, Node* root)
{
  ListenerLists* lists = findListenerLists(listenerId);
  if (lists == nullptr || !lists->nodeListeners)
  {
    return;
  }
  rankCounter = 0;
  nodeRanks.clear();
  rankNodes(root, true);
  auto rankOf = [this](Node* node)
  {
    auto found = nodeRanks.find(node);
    // Ranks start at 1, so a node that the walk did not reach, being outside the running scene,
    // gets 0 and sorts last.
    return found == nodeRanks.end() ? 0 : found->second;
  };
  std::stable_sort(lists->nodeListeners->begin(), lists->nodeListeners->end(),
                   [&](const EventListener* a, const EventListener* b)
                   { return rankOf(a->readNode()) > rankOf(b->readNode()); });
}

// Collects listening nodes in drawing order: children with negative local depth, the node, then
// the other children. The root call then numbers them, lower global depths first. Take a parent P
// with children a (local depth -1) and b (0), all at global depth 0: the ranks are a 1, P 2, b 3,
// and the descending sort offers b, P, a. With a at global depth 5 it becomes a, b, P.
void EventDispatcher::rankNodes(Node* node, bool isRoot)
{
  // The first loop stops at the first child that is not negative, so the children must be in order
  // before it starts.
  node->sortChildrenByDepth();
  const RefVector<Node>& children = node->readChildren();
  const bool hasListeners = listenersByNode.count(node) != 0;
  std::size_t i = 0;
  for (; i < children.size() && children[i]->readLocalDepth() < 0; ++i)
  {
    rankNodes(children[i], false);
  }
  if (hasListeners)
  {
    depthBuckets[node->readGlobalDepth()].push_back(node);
  }
  for (; i < children.size(); ++i)
  {
    rankNodes(children[i], false);
  }
  if (!isRoot)
  {
    return;
  }
  for (const auto& bucket : depthBuckets)
  {
    for (Node* ranked : bucket.second)
    {
      nodeRanks[ranked] = ++rankCounter;
    }
  }
  // The buckets are shared by the whole recursion and must be empty before the next ranking, or
  // old nodes would be numbered again.
  depthBuckets.clear();
}

// Goes through the visible cameras from the last in the scene's list to the first, offering each
// one the listeners whose node mask shares a bit with its flag. A node with mask 3 matches cameras
// with flags 1 and 2, so its listener is offered the event once for each.
bool EventDispatcher::walkNodeListenersByCamera(ListenerLists& lists, const Deliver& deliver)
{
  Director* director = Director::readExisting();
  Scene* scene = director == nullptr ? nullptr : director->readRunningScene();
  if (!lists.nodeListeners || scene == nullptr)
  {
    return false;
  }
  // Copied because a callback may start a nested dispatch that sorts the list again.
  std::vector<EventListener*> snapshot;
  for (EventListener* listener : *lists.nodeListeners)
  {
    if (listener->isEnabled() && !listener->isPaused() && listener->isRegistered())
    {
      snapshot.push_back(listener);
    }
  }
  // A copy: a callback may add or remove cameras.
  const std::vector<Camera*> cameras = scene->readCameras();
  bool stopped = false;
  for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera)
  {
    if (!(*camera)->readVisibility())
    {
      continue;
    }
    Camera::assignVisitingCamera(*camera);
    for (EventListener* listener : snapshot)
    {
      Node* node = listener->readNode();
      // Dropping a listener clears its node, so the null check skips those dropped by an earlier
      // callback in this walk.
      if (node != nullptr && (node->readCameraMask() & (*camera)->readCameraFlag()) != 0 && deliver(listener))
      {
        stopped = true;
        break;
      }
    }
  }
  // Reached after a stop as well as after a full walk, so no visiting camera stays set once the
  // callbacks are done.
  Camera::assignVisitingCamera(nullptr);
  return stopped;
}

} // namespace engine
