// Routes every engine event to the listeners registered under its listener id: fixed-priority
// listeners (negative before node-bound ones, positive after) and node-bound listeners ordered by the
// drawing order of their nodes. Listeners added or removed from inside a callback take effect when
// the outermost dispatch ends. Main thread only.
#pragma once

#include "engine/runtime/Event.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class EventDispatcher : public Ref
{
public:
  struct ListenerLists
  {
    std::unique_ptr<std::vector<EventListener*>> fixedListeners;
    std::unique_ptr<std::vector<EventListener*>> nodeListeners;
    std::int32_t negativeCount = 0;

    bool isEmpty() const
    {
      return (!fixedListeners || fixedListeners->empty()) && (!nodeListeners || nodeListeners->empty());
    }
  };

  EventDispatcher();
  ~EventDispatcher() override;

  void assignEnabled(bool on) { enabled = on; }
  bool isEnabled() const { return enabled; }

  void addListenerForNode(EventListener* listener, Node* node);
  // The priority must not be 0, the mark of node-bound listeners; such a call is refused.
  void addListenerWithPriority(EventListener* listener, std::int32_t priority);
  EventListenerCustom* addCustomListener(const std::string& name, EventListenerCustom::NamedCallback callback);

  void dropListener(EventListener* listener);
  void dropListenersOfNode(Node* node, bool recursive);
  void dropListenersWithId(const std::string& listenerId);
  void dropAllListeners();

  void pauseListenersOfNode(Node* node, bool recursive);
  void resumeListenersOfNode(Node* node, bool recursive);
  void markNodeDirty(Node* node);

  void dispatchEvent(Event* event);
  void dispatchNamedEvent(const std::string& name, void* userData);

  static std::string listenerIdOf(const Event* event);
  ListenerLists* findListenerLists(const std::string& listenerId);

private:
  // Offers one listener the event; true stops the walk.
  using Deliver = std::function<bool(EventListener*)>;

  void enlistListener(EventListener* listener);
  void insertListener(EventListener* listener);
  void bindListenerToNode(EventListener* listener, Node* node);
  void unbindListenerFromNode(EventListener* listener, Node* node);
  void markIdDirty(const std::string& listenerId, std::int32_t flags);
  void flushDirtyNodes();
  void sortListenersOfId(const std::string& listenerId);
  void sortFixedListeners(const std::string& listenerId);
  void sortNodeListeners(const std::string& listenerId, Node* root);
  void rankNodes(Node* node, bool isRoot);
  void walkListeners(ListenerLists& lists, const Deliver& deliver);
  // The fixed-priority walks before and after the node-bound listeners; true when told to stop.
  bool walkNegativeListeners(ListenerLists& lists, std::size_t& fixedStart, const Deliver& deliver);
  bool walkPositiveListeners(ListenerLists& lists, std::size_t fixedStart, const Deliver& deliver);
  // The running scene whose drawing order ranks node-bound listeners, or null.
  static Node* readRankingRoot();
  // The node-bound step of the camera walk; true when told to stop.
  bool walkNodeListenersByCamera(ListenerLists& lists, const Deliver& deliver);
  void walkListenersByCamera(ListenerLists& lists, const Deliver& deliver);
  void settleListeners(Event* event);
  void purgeUnregistered(const std::string& listenerId);
  void releaseDroppedListeners();
  void eraseEmptyRecords();
  void dispatchTouchEvent(EventTouch* event);
  void applyToNodeTree(Node* node, bool recursive, const std::function<void(Node*)>& action);

  std::unordered_map<std::string, std::unique_ptr<ListenerLists>> listenersById;
  std::unordered_map<std::string, std::int32_t> dirtyFlagsById;
  std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> listenersByNode;
  std::unordered_map<Node*, std::int32_t> nodeRanks;
  // Keyed by depth; std::map orders the keys and treats 0 and -0 as one.
  std::map<float, std::vector<Node*>> depthBuckets;
  std::vector<EventListener*> pendingAdditions;
  std::vector<EventListener*> droppedListeners;
  std::set<Node*> dirtyNodes;
  std::int32_t dispatchDepth = 0;
  bool enabled = false;
  std::int32_t rankCounter = 0;
  std::set<std::string> keptIds;
};

} // namespace engine
