/*
 * Keeps listeners in one record per listener id, sorts a record only when its flags say it is
 * stale, and walks it for each event. A dispatch turns marks on moved nodes into marks on ids,
 * sorts, walks, and then settles. While dispatchDepth is above 0, additions wait in
 * pendingAdditions and removals only clear the registered mark, so a walk by index never loses its
 * place. The dispatcher holds one counted reference for each listener it lists or queues, and each
 * way out gives that reference back.
 */
#include "engine/runtime/EventDispatcher.h"

#include "engine/runtime/Touch.h"

#include <algorithm>

namespace engine
{

namespace
{

// All three marks are read again just before a listener is offered the event, so a callback that
// pauses, disables or drops a later listener takes effect within the same walk.
bool isEligible(const EventListener* listener)
{
  return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

bool eraseFrom(std::vector<EventListener*>& list, EventListener* listener)
{
  auto found = std::find(list.begin(), list.end(), listener);
  if (found == list.end())
  {
    return false;
  }
  list.erase(found);
  return true;
}

bool holds(const std::unique_ptr<std::vector<EventListener*>>& list, EventListener* listener)
{
  return list && std::find(list->begin(), list->end(), listener) != list->end();
}

} // namespace

EventDispatcher::EventDispatcher()
{
  pendingAdditions.reserve(50);
  droppedListeners.reserve(50);
  keptIds = {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"};
}

EventDispatcher::~EventDispatcher()
{
  // Emptying the kept ids first lets dropAllListeners reach those records as well; otherwise their
  // listeners would keep the reference held here.
  keptIds.clear();
  dropAllListeners();
  // Listeners still queued (a dispatch never settled) lose the dispatcher's reference too.
  for (EventListener* listener : pendingAdditions)
  {
    listener->assignRegistered(false);
    listener->dropReference();
  }
  pendingAdditions.clear();
  releaseDroppedListeners();
}

// The result is the key into listenersById. Touch events belong to two ids at once and have no
// case here, so dispatchEvent and settleListeners branch on them before calling. A custom event
// uses its own name as the id, and the cast relies on the kind matching the real type.
std::string EventDispatcher::listenerIdOf(const Event* event)
{
  switch (event->readKind())
  {
  case Event::Keyboard:
    return kKeyboardListenerId;
  case Event::Acceleration:
    return kAccelerationListenerId;
  case Event::Mouse:
    return kMouseListenerId;
  case Event::Focus:
    return kFocusListenerId;
  case Event::GameController:
    return kControllerListenerId;
  case Event::Custom:
    return static_cast<const EventCustom*>(event)->readEventName();
  default:
    return std::string();
  }
}

EventDispatcher::ListenerLists* EventDispatcher::findListenerLists(const std::string& listenerId)
{
  auto found = listenersById.find(listenerId);
  return found == listenersById.end() ? nullptr : found->second.get();
}

void EventDispatcher::addListenerWithPriority(EventListener* listener, std::int32_t priority)
{
  if (listener == nullptr || priority == 0 || !listener->checkValidity())
  {
    return;
  }
  // These marks must be set before enlistListener, because insertListener picks the list by the
  // priority. Without a node, the event's current target will be null for this listener.
  listener->assignNode(nullptr);
  listener->assignFixedPriority(priority);
  listener->assignRegistered(true);
  listener->assignPaused(false);
  enlistListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomListener(const std::string& name,
                                                        EventListenerCustom::NamedCallback callback)
{
  EventListenerCustom* listener = EventListenerCustom::make(name, std::move(callback));
  if (listener != nullptr)
  {
    // Priority 1 places the listener after the negative and the node-bound ones. When make gives
    // null, nothing is registered and the caller receives that null.
    addListenerWithPriority(listener, 1);
  }
  return listener;
}

void EventDispatcher::enlistListener(EventListener* listener)
{
  if (dispatchDepth > 0)
  {
    pendingAdditions.push_back(listener);
  }
  else
  {
    insertListener(listener);
  }
  // One reference is taken on either path. When settleListeners later moves a queued listener into
  // its list, the reference moves with it, so insertListener must not take another.
  listener->addReference();
}

// Files the listener under its id, creating the record and only the list it needs; a null list
// means there are none of that kind. The new entry goes to the end and the id is marked, so the
// order is put right at the next dispatch. Priority 0 requires a node, since bindListenerToNode
// reads it.
void EventDispatcher::insertListener(EventListener* listener)
{
  std::unique_ptr<ListenerLists>& lists = listenersById[listener->readListenerId()];
  if (!lists)
  {
    lists = std::make_unique<ListenerLists>();
  }
  auto makeList = []
  {
    auto list = std::make_unique<std::vector<EventListener*>>();
    list->reserve(100);
    return list;
  };
  if (listener->readFixedPriority() != 0)
  {
    if (!lists->fixedListeners)
    {
      lists->fixedListeners = makeList();
    }
    lists->fixedListeners->push_back(listener);
    markIdDirty(listener->readListenerId(), 1);
    return;
  }
  if (!lists->nodeListeners)
  {
    lists->nodeListeners = makeList();
  }
  lists->nodeListeners->push_back(listener);
  markIdDirty(listener->readListenerId(), 2);
  bindListenerToNode(listener, listener->readNode());
}

// Flag 1 asks for the fixed list to be sorted, flag 2 for the node-bound list. They add up: 1 and
// then 2 gives 3, and sortListenersOfId does both. An id seen for the first time starts from 0.
void EventDispatcher::markIdDirty(const std::string& listenerId, std::int32_t flags)
{
  dirtyFlagsById[listenerId] |= flags;
}

void EventDispatcher::eraseEmptyRecords()
{
  for (auto entry = listenersById.begin(); entry != listenersById.end();)
  {
    if (entry->second->isEmpty())
    {
      // The flags go first, because the key is read from the entry that the next line destroys.
      dirtyFlagsById.erase(entry->first);
      entry = listenersById.erase(entry);
    }
    else
    {
      ++entry;
    }
  }
}

// Searches the records and then the queue of additions. Outside a dispatch the entry and its
// reference go at once. During one, the entry stays in its list, unregistered, and is noted in
// droppedListeners until the outermost dispatch settles. Null, or a listener already noted there,
// changes nothing, so a second drop cannot release the reference twice.
void EventDispatcher::dropListener(EventListener* listener)
{
  if (listener == nullptr ||
      std::find(droppedListeners.begin(), droppedListeners.end(), listener) != droppedListeners.end())
  {
    return;
  }
  bool found = false;
  for (auto entry = listenersById.begin(); entry != listenersById.end() && !found;)
  {
    ListenerLists& lists = *entry->second;
    const std::string& listenerId = entry->first;
    auto takeOut = [&](std::unique_ptr<std::vector<EventListener*>>& list, std::int32_t dirtyFlag)
    {
      if (found || !holds(list, listener))
      {
        return;
      }
      found = true;
      // This extra reference keeps the listener alive through the removal below and is given back
      // once the search is over.
      listener->addReference();
      listener->assignRegistered(false);
      if (listener->readNode() != nullptr)
      {
        // Unbinding needs the node, so the node is cleared only afterwards.
        unbindListenerFromNode(listener, listener->readNode());
        listener->assignNode(nullptr);
      }
      if (dispatchDepth > 0)
      {
        droppedListeners.push_back(listener);
      }
      else
      {
        eraseFrom(*list, listener);
        listener->dropReference();
      }
      markIdDirty(listenerId, dirtyFlag);
    };
    takeOut(lists.nodeListeners, 2);
    takeOut(lists.fixedListeners, 1);
    if (lists.isEmpty())
    {
      // listenerId refers to the key inside the record, so it must be used before the record is
      // erased.
      dirtyFlagsById.erase(listenerId);
      entry = listenersById.erase(entry);
    }
    else
    {
      ++entry;
    }
  }
  if (found)
  {
    listener->dropReference();
    return;
  }
  if (eraseFrom(pendingAdditions, listener))
  {
    listener->assignRegistered(false);
    listener->dropReference();
  }
}

// Drops a whole id, listed and queued. Outside a dispatch, references are released and the record
// is erased. During one, the entries are put back in the same order with the registered mark
// cleared and are not noted in droppedListeners; purgeUnregistered finds them by that mark when an
// event of this id settles.
void EventDispatcher::dropListenersWithId(const std::string& listenerId)
{
  ListenerLists* lists = findListenerLists(listenerId);
  if (lists != nullptr)
  {
    for (std::unique_ptr<std::vector<EventListener*>>* list : {&lists->nodeListeners, &lists->fixedListeners})
    {
      if (!*list)
      {
        continue;
      }
      std::vector<EventListener*> kept;
      for (EventListener* listener : **list)
      {
        listener->assignRegistered(false);
        if (listener->readNode() != nullptr)
        {
          unbindListenerFromNode(listener, listener->readNode());
          listener->assignNode(nullptr);
        }
        if (dispatchDepth > 0)
        {
          kept.push_back(listener);
        }
        else
        {
          listener->dropReference();
        }
      }
      (*list)->swap(kept);
    }
    dirtyFlagsById.erase(listenerId);
    // A walk further up the call stack may still hold a pointer to this record, so it is erased
    // only when no dispatch is running.
    if (dispatchDepth == 0)
    {
      listenersById.erase(listenerId);
    }
  }
  for (auto pending = pendingAdditions.begin(); pending != pendingAdditions.end();)
  {
    EventListener* listener = *pending;
    if (listener->readListenerId() == listenerId)
    {
      listener->assignRegistered(false);
      pending = pendingAdditions.erase(pending);
      // The listener has left the queue before its reference is dropped, because that may be the
      // last one.
      listener->dropReference();
    }
    else
    {
      ++pending;
    }
  }
}

void EventDispatcher::dropAllListeners()
{
  // The ids are copied first, since dropping an id can erase its record and would upset a loop
  // over the map itself.
  std::vector<std::string> ids;
  for (const auto& entry : listenersById)
  {
    if (keptIds.count(entry.first) == 0)
    {
      ids.push_back(entry.first);
    }
  }
  for (const std::string& listenerId : ids)
  {
    dropListenersWithId(listenerId);
  }
}

// Turns each marked node into flag 2 on the ids of its listeners. A node with a keyboard and a
// mouse listener marks both ids, and each is sorted only when an event of its own kind arrives. A
// node that has lost its listeners since it was marked is passed over.
void EventDispatcher::flushDirtyNodes()
{
  if (dirtyNodes.empty())
  {
    return;
  }
  for (Node* node : dirtyNodes)
  {
    auto found = listenersByNode.find(node);
    if (found == listenersByNode.end())
    {
      continue;
    }
    for (EventListener* listener : *found->second)
    {
      markIdDirty(listener->readListenerId(), 2);
    }
  }
  dirtyNodes.clear();
}

void EventDispatcher::sortListenersOfId(const std::string& listenerId)
{
  auto found = dirtyFlagsById.find(listenerId);
  if (found == dirtyFlagsById.end() || found->second == 0)
  {
    return;
  }
  const std::int32_t flags = found->second;
  // Cleared before sorting, so that a mark set further down, as when there is no scene to rank by,
  // is not wiped out.
  found->second = 0;
  if ((flags & 1) != 0)
  {
    sortFixedListeners(listenerId);
  }
  if ((flags & 2) != 0)
  {
    Node* root = readRankingRoot();
    if (root != nullptr)
    {
      sortNodeListeners(listenerId, root);
    }
    else
    {
      // Ranked again at a dispatch that has a running scene.
      dirtyFlagsById[listenerId] = 2;
    }
  }
}

// Sorts ascending, with equal priorities left in the order they were added, then counts the
// entries below 0. Priorities 5, -2, 1, -7 become -7, -2, 1, 5 with a negativeCount of 2, which is
// where the two fixed walks divide the list.
void EventDispatcher::sortFixedListeners(const std::string& listenerId)
{
  ListenerLists* lists = findListenerLists(listenerId);
  if (lists == nullptr || !lists->fixedListeners)
  {
    return;
  }
  std::vector<EventListener*>& list = *lists->fixedListeners;
  std::stable_sort(list.begin(), list.end(),
                   [](const EventListener* a, const EventListener* b)
                   { return a->readFixedPriority() < b->readFixedPriority(); });
  lists->negativeCount = static_cast<std::int32_t>(std::find_if(list.begin(), list.end(),
                                                                [](const EventListener* l)
                                                                { return l->readFixedPriority() >= 0; }) -
                                                   list.begin());
}

void EventDispatcher::walkListeners(ListenerLists& lists, const Deliver& deliver)
{
  std::size_t fixedStart = 0;
  if (walkNegativeListeners(lists, fixedStart, deliver))
  {
    return;
  }
  if (lists.nodeListeners)
  {
    // By index: additions wait for the settle step, removals only unregister.
    for (std::size_t i = 0; i < lists.nodeListeners->size(); ++i)
    {
      EventListener* listener = (*lists.nodeListeners)[i];
      if (isEligible(listener) && deliver(listener))
      {
        return;
      }
    }
  }
  walkPositiveListeners(lists, fixedStart, deliver);
}

// Leaves in fixedStart the index where walkPositiveListeners must begin. With -7, -2, 1, 5 it
// offers indexes 0 and 1 and leaves 2. With no negative entries it leaves 0, so the later walk
// covers the whole list.
bool EventDispatcher::walkNegativeListeners(ListenerLists& lists, std::size_t& fixedStart,
                                            const Deliver& deliver)
{
  fixedStart = 0;
  if (!lists.fixedListeners || lists.fixedListeners->empty() || lists.negativeCount <= 0)
  {
    return false;
  }
  // The count is read afresh at every step.
  for (; fixedStart < static_cast<std::size_t>(lists.negativeCount); ++fixedStart)
  {
    EventListener* listener = (*lists.fixedListeners)[fixedStart];
    if (isEligible(listener) && deliver(listener))
    {
      return true;
    }
  }
  return false;
}

bool EventDispatcher::walkPositiveListeners(ListenerLists& lists, std::size_t fixedStart,
                                            const Deliver& deliver)
{
  if (!lists.fixedListeners)
  {
    return false;
  }
  for (std::size_t i = fixedStart; i < lists.fixedListeners->size(); ++i)
  {
    EventListener* listener = (*lists.fixedListeners)[i];
    if (isEligible(listener) && deliver(listener))
    {
      return true;
    }
  }
  return false;
}

// Applies what callbacks put off. It runs before dispatchEvent lowers the depth, so the outermost
// dispatch sees 1 and a nested one sees 2 or more and leaves the work to it. Purging comes before
// erasing records, as it is what empties them, and insertion follows so that new listeners get a
// fresh or surviving record.
void EventDispatcher::settleListeners(Event* event)
{
  if (dispatchDepth > 1)
  {
    return;
  }
  if (event->readKind() == Event::Touch)
  {
    purgeUnregistered(kTouchOneByOneListenerId);
    purgeUnregistered(kTouchAllAtOnceListenerId);
  }
  else
  {
    purgeUnregistered(listenerIdOf(event));
  }
  eraseEmptyRecords();
  if (!pendingAdditions.empty())
  {
    // Insertion may run callbacks of nobody, but take the list first so nothing sees it half done.
    std::vector<EventListener*> additions;
    additions.swap(pendingAdditions);
    for (EventListener* listener : additions)
    {
      insertListener(listener);
    }
  }
  if (!droppedListeners.empty())
  {
    // The purge above covers only the ids of this event. A mouse listener dropped from a keyboard
    // callback is still in its own list and is removed here.
    releaseDroppedListeners();
  }
}

void EventDispatcher::purgeUnregistered(const std::string& listenerId)
{
  ListenerLists* lists = findListenerLists(listenerId);
  if (lists == nullptr)
  {
    return;
  }
  for (std::unique_ptr<std::vector<EventListener*>>* list : {&lists->nodeListeners, &lists->fixedListeners})
  {
    if (!*list)
    {
      continue;
    }
    std::vector<EventListener*> kept;
    std::vector<EventListener*> gone;
    for (EventListener* listener : **list)
    {
      (listener->isRegistered() ? kept : gone).push_back(listener);
    }
    (*list)->swap(kept);
    for (EventListener* listener : gone)
    {
      // Taken off droppedListeners too, or releaseDroppedListeners would drop the same reference a
      // second time.
      eraseFrom(droppedListeners, listener);
      listener->dropReference();
    }
    if ((*list)->empty())
    {
      list->reset();
    }
  }
  // The fixed order lost entries: the negative count must follow.
  if (lists->fixedListeners)
  {
    // If -7 leaves the list -7, -2, 1, the count falls from 2 to 1. A stale 2 would let the
    // listener with priority 1 run before the node-bound ones. dropListenersWithId clears the id's
    // flags, so a later sort cannot be relied on to recount.
    const auto& fixed = *lists->fixedListeners;
    lists->negativeCount = static_cast<std::int32_t>(std::find_if(fixed.begin(), fixed.end(),
                                                                  [](const EventListener* l)
                                                                  { return l->readFixedPriority() >= 0; }) -
                                                     fixed.begin());
  }
  else
  {
    lists->negativeCount = 0;
  }
}

void EventDispatcher::releaseDroppedListeners()
{
  std::vector<EventListener*> dropped;
  // The list is swapped out first, so a listener dropped while references are being released goes
  // into a fresh list and does not disturb this loop.
  dropped.swap(droppedListeners);
  for (EventListener* listener : dropped)
  {
    ListenerLists* lists = findListenerLists(listener->readListenerId());
    if (lists != nullptr)
    {
      for (std::unique_ptr<std::vector<EventListener*>>* list :
           {&lists->nodeListeners, &lists->fixedListeners})
      {
        if (*list && eraseFrom(**list, listener) && (*list)->empty())
        {
          list->reset();
        }
      }
    }
    listener->dropReference();
  }
}

void EventDispatcher::dispatchEvent(Event* event)
{
  if (!enabled || event == nullptr)
  {
    return;
  }
  // Must come before the sort, which looks only at the flags of ids and knows nothing of marked
  // nodes.
  flushDirtyNodes();
  ++dispatchDepth;
  if (event->readKind() == Event::Touch)
  {
    dispatchTouchEvent(static_cast<EventTouch*>(event));
  }
  else
  {
    const std::string listenerId = listenerIdOf(event);
    sortListenersOfId(listenerId);
    ListenerLists* lists = findListenerLists(listenerId);
    if (lists != nullptr)
    {
      // The target is set anew for each listener before its callback runs. A stop request ends the
      // walk after the callback that made it.
      auto deliver = [event](EventListener* listener)
      {
        event->assignCurrentTarget(listener->readNode());
        listener->readEventCallback()(event);
        return event->isStopped();
      };
      if (event->readKind() == Event::Mouse)
      {
        walkListenersByCamera(*lists, deliver);
      }
      else
      {
        walkListeners(*lists, deliver);
      }
    }
    settleListeners(event);
  }
  --dispatchDepth;
}

void EventDispatcher::dispatchNamedEvent(const std::string& name, void* userData)
{
  // The event lives on the stack and the dispatch finishes before this returns, so a callback must
  // not keep a pointer to it.
  EventCustom event(name);
  event.userData = userData;
  dispatchEvent(&event);
}

} // namespace engine

namespace engine
{

// Differs from walkListeners in the middle step only: node-bound listeners are reached through the
// cameras of the running scene. Without a scene they are skipped, while the fixed ones still run.
void EventDispatcher::walkListenersByCamera(ListenerLists& lists, const Deliver& deliver)
{
  std::size_t fixedStart = 0;
  if (walkNegativeListeners(lists, fixedStart, deliver) || walkNodeListenersByCamera(lists, deliver))
  {
    return;
  }
  walkPositiveListeners(lists, fixedStart, deliver);
}

// Offers each touch singly to the one-by-one listeners, then hands those not swallowed to the
// all-at-once listeners as a batch. Both ids are sorted beforehand. A stopped event is settled
// inside the walk, and the checks after each walk then return so that it is not settled twice.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
  sortListenersOfId(kTouchOneByOneListenerId);
  sortListenersOfId(kTouchAllAtOnceListenerId);
  ListenerLists* oneByOne = findListenerLists(kTouchOneByOneListenerId);
  ListenerLists* allAtOnce = findListenerLists(kTouchAllAtOnceListenerId);
  if (oneByOne == nullptr && allAtOnce == nullptr)
  {
    return;
  }
  const bool needsRemaining = oneByOne != nullptr && allAtOnce != nullptr;
  std::vector<Touch*> remaining = event->touches;
  // The index in remaining of the touch now on offer. With touches A, B, C and B swallowed, B is
  // erased at 1 and the position stays at 1, which is then C.
  std::size_t position = 0;

  if (oneByOne != nullptr && !event->touches.empty())
  {
    // The event's own list, copied: a callback may not change what this batch offers.
    const std::vector<Touch*> touches = event->touches;
    for (Touch* touch : touches)
    {
      bool swallowed = false;
      auto offer = [&](EventListener* base)
      {
        // The camera walk works from a snapshot, so an earlier callback may have dropped this
        // listener. Its memory is still held, as references are released only at the settle step.
        if (!base->isRegistered())
        {
          return false;
        }
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        event->assignCurrentTarget(listener->readNode());
        bool claimed = false;
        std::vector<Touch*>& held = listener->heldTouches;
        if (event->phase == EventTouch::Began)
        {
          if (listener->onBegan)
          {
            claimed = listener->onBegan(touch, event);
            // A listener that dropped itself in onBegan will get no end for this touch, so the
            // touch is not recorded as held.
            if (claimed && listener->isRegistered())
            {
              held.push_back(touch);
            }
          }
        }
        else if (std::find(held.begin(), held.end(), touch) != held.end())
        {
          // Later phases go only to listeners that claimed the touch when it began. The claim
          // stands even without an onMoved callback, so a swallowing listener keeps withholding
          // the touch from the batch.
          claimed = true;
          if (event->phase == EventTouch::Moved)
          {
            if (listener->onMoved)
            {
              listener->onMoved(touch, event);
            }
          }
          else if (event->phase == EventTouch::Ended || event->phase == EventTouch::Cancelled)
          {
            const auto& callback =
                event->phase == EventTouch::Ended ? listener->onEnded : listener->onCancelled;
            if (callback)
            {
              callback(touch, event);
            }
            if (listener->isRegistered())
            {
              // Looked up again, because the callback may have changed the held touches.
              auto found = std::find(held.begin(), held.end(), touch);
              if (found != held.end())
              {
                held.erase(found);
              }
            }
          }
        }
        if (event->isStopped())
        {
          // Settling may free this listener and its record. Returning true straight away makes the
          // walks leave without reading either again.
          settleListeners(event);
          return true;
        }
        if (claimed && listener->isRegistered() && listener->isSwallowing())
        {
          if (needsRemaining && position < remaining.size())
          {
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
            swallowed = true;
          }
          // A swallowed touch goes to no further one-by-one listener, whether or not there is a
          // batch to remove it from.
          return true;
        }
        return false;
      };
      walkListenersByCamera(*oneByOne, offer);
      if (event->isStopped())
      {
        return;
      }
      if (!swallowed)
      {
        ++position;
      }
    }
  }

  // The settle step of a stopped one-by-one walk may have freed the record: look it up again.
  allAtOnce = findListenerLists(kTouchAllAtOnceListenerId);
  // When every touch was swallowed there is nothing left to deliver, and the all-at-once listeners
  // are not called.
  if (allAtOnce != nullptr && !remaining.empty())
  {
    auto offerAll = [&](EventListener* listener)
    {
      if (!listener->isRegistered())
      {
        return false;
      }
      event->assignCurrentTarget(listener->readNode());
      // The kind is checked before the cast, and a listener of another kind under this id is
      // passed over.
      if (listener->readKind() == EventListener::TouchAllAtOnce)
      {
        static_cast<EventListenerTouchAllAtOnce*>(listener)->deliverTouches(event->phase, remaining, event);
      }
      if (event->isStopped())
      {
        settleListeners(event);
        return true;
      }
      return false;
    };
    walkListenersByCamera(*allAtOnce, offerAll);
    if (event->isStopped())
    {
      return;
    }
  }
  settleListeners(event);
}

} // namespace engine
