#include "engine/runtime/EventDispatcher.h"

#include <algorithm>

namespace engine
{

// Node-bound listeners follow the drawing order of the running scene. Until scenes exist no scene
// runs: the node order stays dirty and the camera walk has no node-bound step.

Node* EventDispatcher::readRankingRoot()
{
  return nullptr;
}

bool EventDispatcher::walkNodeListenersByCamera(ListenerLists&, const Deliver&)
{
  return false;
}

void EventDispatcher::sortNodeListeners(const std::string&, Node*)
{
}

void EventDispatcher::bindListenerToNode(EventListener* listener, Node* node)
{
  std::unique_ptr<std::vector<EventListener*>>& list = listenersByNode[node];
  if (!list)
  {
    list = std::make_unique<std::vector<EventListener*>>();
  }
  list->push_back(listener);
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
    listenersByNode.erase(found);
  }
}

} // namespace engine
