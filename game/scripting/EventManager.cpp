/*
 * Passes each raised event on, synchronously, to those registered for it. A fixed catalogue gives
 * every event number its name, argument shape and script parameter names; the constructor turns it
 * into descriptors, against which subscriptions and raised records are checked. raise then serves
 * the event's typed subscribers first, the script sink second and the raw listeners last. Reports
 * travel apart from events, through a listener list of their own.
 */
#include "game/scripting/EventManager.h"

#include "game/core/log/Logger.h"

#include <utility>

namespace scripting
{

namespace
{

struct CatalogueEntry
{
  const char* name;
  // Compared with the handler's code on subscribing and with the record's code on raising, so a
  // change here has to be matched by the event's raisers and subscribers.
  uint32_t code;
  // Script names of the parameters in order; null for a parameter scripts cannot read by name.
  std::array<const char*, maxSignatureParams> parameters;
};

// Index order is the event number.
const std::array<CatalogueEntry, events::COUNT> catalogue = {{
    {"StartGame", signatureNone, {}},
    {"StartGameTurn", signatureNone, {}},
    {"StartTurn", signatureNone, {}},
    {"EndTurn", signatureNone, {}},
    {"EndGameTurn", signatureNone, {}},
    {"GameOver", signatureNone, {}},
    {"ActionStarted", signatureNone, {}},
    {"ActionCompleted", signatureNone, {}},
    {"EntityWillBeDestroyed", signatureUU, {"entityID", "attackerID"}},
    {"EntityDestroyed", signatureUU, {"entityID", "attackerID"}},
    {"EntityRemoved", signatureU, {}},
    {"ChangeHexes", signatureUII, {}},
    {"ControlPointCapture", signatureUU, {"capturedControlPoint", "unitID"}},
    {"FogOfWarChange", signatureU, {}},
    {"Hit",
     signatureHit,
     {"entityThatCausedHit", "hitEntity", "weaponSpec", "type", "flankAttack", "indirectFire", "hitx", "hity",
      "hitz", "primaryHitEvent", "deltaStrength"}},
    {"EntitySpawned", signatureUU, {"entityID", "spawnType"}},
    {"Morph", signatureU, {"entityID"}},
    {"Fire", signatureUUUS, {"attackerID", "defenderID", "muzzleIndex", "weapon"}},
    {"SpawnedOnMorph", signatureU, {}},
    {"CloseCombat", signatureCloseCombat, {"hexIndex", "attackerID", "defenderID", "retreat", "hits"}},
    {"PreFire", signatureUUSII, {}},
    {"StartMuzzleFlash", signatureUUSIII, {}},
    {"LeadershipTest", signatureUII, {}},
    {"CollisionWarning", signatureUU, {"movingID", "staticID"}},
    {"AutoRout", signatureUUI, {"attackerID", "defenderID", "hexIndex"}},
    {"FormationChanged", signatureUII, {}},
    {"MountDismount", signatureUU, {"unitID", "mount"}},
    {"AttackOrdered", signatureUUI, {"attackerID", "defenderID", "targetHexID"}},
    {"Miss", signatureUUS, {"entityThatMissed", "target", "weaponSpec"}},
    {"UnitEnteredArea", signatureUUS, {"unitID", "sideID", "areaName"}},
    {"ChangeSides", signatureU, {"unitID"}},
    {"LoadUnit", signatureUU, {"loadedUnitID", "containerUnitID"}},
    {"EntityWillMove", signatureUU, {}},
    {"BuffAdded", signatureUUI, {"entityID", "attackerID", "buffIndex"}},
    {"Join", signatureUU, {"leaderEntityID", "entityID"}},
    {"Unjoin", signatureUU, {"leaderEntityID", "entityID"}},
    {"MoraleTest", signatureUU, {}},
    {"EnterDeployment", signatureU, {"side"}},
    {"Deployment", signatureUU, {"entityID", "hexIndex"}},
    {"ChangeMorale", signatureU, {}},
    {"AmmoStatusChange", signatureU, {}},
    {"DoorOpenClose", signatureU, {}},
    {"AirSupportDeparture", signatureU, {"entityID"}},
    {"EntitySelected", signatureU, {"entityID"}},
    {"Rally", signatureUU, {"leaderEntityID", "entityID"}},
    {"MoveCompleted", signatureNone, {}},
    {"PreGameStart", signatureNone, {}},
    {"ChangeQuality", signatureU, {"entityID"}},
    {"LeaderSurvived", signatureUU, {"unitID", "attackerUnitID"}},
    {"UnloadUnit", signatureUU, {"unloadedUnitID", "containerUnitID"}},
    {"IterateEntity", signatureU, {"entityID"}},
}};

bool isEvent(int32_t index)
{
  return index >= 0 && index < events::COUNT;
}

// Does nothing when the subscriber holds another handler type or an empty function, which would
// throw std::bad_function_call if called.
template <class Handler, class... Args> void call(const EventSubscriber& subscriber, const Args&... args)
{
  if (const Handler* handler = std::get_if<Handler>(&subscriber.handler); handler != nullptr && *handler)
    (*handler)(args...);
}

} // namespace

// Turns each row's list of names into a map from name to argument position, so Miss yields
// entityThatMissed 0, target 1 and weaponSpec 2. Slots a row leaves out are null and get no name.
EventManager::EventManager()
{
  for (int32_t index = 0; index < events::COUNT; ++index)
  {
    const CatalogueEntry& entry = catalogue[index];
    EventDescriptor& descriptor = descriptors[index];
    descriptor.signature = entry.code;
    for (uint32_t parameter = 0; parameter < maxSignatureParams; ++parameter)
    {
      if (entry.parameters[parameter] != nullptr)
        descriptor.parameters.emplace(entry.parameters[parameter], parameter);
    }
  }
  // EntityDestroyed's first argument is also read as unitID.
  descriptors[events::EntityDestroyed].parameters.emplace("unitID", 0);
}

EventManager::~EventManager() = default;

// Accepts any number: 51 gives "COUNT", while -1 or 52 gives the unknown text.
const char* EventManager::eventName(int32_t index)
{
  if (isEvent(index))
    return catalogue[index].name;
  if (index == events::COUNT)
    return "COUNT";
  return "[Unknown Event]";
}

// Common end of the typed subscribe operations. A refused handler is dropped with only a log line,
// so the caller gets no sign of it. An owner may subscribe repeatedly; each accepted call adds
// another record, and handlers run in the order they were added.
template <class Handler>
void EventManager::add(int32_t event, uint32_t code, const void* owner, Handler handler)
{
  // The range test must come first because descriptors is indexed by event. subscribeU on Hit
  // fails the second test, and so does every typed operation here on CloseCombat, whose code none
  // of them passes.
  if (!isEvent(event) || descriptors[event].signature != code)
  {
    logger_log(LOG_LEVEL_WARNING, "EventManager subscribe: Signature mismatch.");
    return;
  }
  auto subscription = std::make_shared<Subscription>(code);
  subscription->record.owner = owner;
  subscription->record.handler = std::move(handler);
  subscribers[event].push_back(std::move(subscription));
}

// The code passed on must belong to the handler type: deliver selects the type by the event's
// code, so a handler stored under the wrong code would silently not be called. The same holds for
// the variants below.
void EventManager::subscribe(int32_t event, const void* owner, EventHandler handler)
{
  add(event, signatureNone, owner, std::move(handler));
}

void EventManager::subscribeU(int32_t event, const void* owner, EventHandlerU handler)
{
  add(event, signatureU, owner, std::move(handler));
}

void EventManager::subscribeUU(int32_t event, const void* owner, EventHandlerUU handler)
{
  add(event, signatureUU, owner, std::move(handler));
}

void EventManager::subscribeUII(int32_t event, const void* owner, EventHandlerUII handler)
{
  add(event, signatureUII, owner, std::move(handler));
}

void EventManager::subscribeUUI(int32_t event, const void* owner, EventHandlerUUI handler)
{
  add(event, signatureUUI, owner, std::move(handler));
}

void EventManager::subscribeHit(int32_t event, const void* owner, EventHandlerHit handler)
{
  add(event, signatureHit, owner, std::move(handler));
}

void EventManager::subscribeUUS(int32_t event, const void* owner, EventHandlerUUS handler)
{
  add(event, signatureUUS, owner, std::move(handler));
}

void EventManager::subscribeUUUS(int32_t event, const void* owner, EventHandlerUUUS handler)
{
  add(event, signatureUUUS, owner, std::move(handler));
}

void EventManager::subscribeUUSII(int32_t event, const void* owner, EventHandlerUUSII handler)
{
  add(event, signatureUUSII, owner, std::move(handler));
}

void EventManager::subscribeUUSIII(int32_t event, const void* owner, EventHandlerUUSIII handler)
{
  add(event, signatureUUSIII, owner, std::move(handler));
}

// Removes all of the owner's records for this one event; a null owner matches the records
// subscribed with null.
void EventManager::unsubscribe(int32_t event, const void* owner)
{
  if (!isEvent(event))
    return;
  SubscriberList& list = subscribers[event];
  // Walking backwards suits erase, which returns the element after the erased one: that was
  // already examined, and the next step moves to the one before.
  for (auto it = list.end(); it != list.begin();)
  {
    --it;
    // A delivery in progress walks its own copy of the list, so erasing alone would not stop it;
    // the flag makes it skip the record.
    if ((*it)->record.owner == owner)
    {
      (*it)->removed = true;
      it = list.erase(it);
    }
  }
}

// A listener added by a handler during raise still receives that event, since raise runs this list
// last and rereads its size.
void EventManager::subscribeAll(RawListener listener)
{
  rawListeners.push_back(std::move(listener));
}

// Replaces the previous sink; null turns script delivery off. The pointer is not owned, so it has
// to stay valid until replaced.
void EventManager::setScriptSink(ScriptSink* sink)
{
  scriptSink = sink;
}

void EventManager::subscribeReports(ReportListener listener)
{
  reportListeners.push_back(std::move(listener));
}

void EventManager::publishReport(const gamerules::EventReport& report)
{
  // By index and through a copy: a listener may register further listeners.
  for (std::size_t index = 0; index < reportListeners.size(); ++index)
  {
    // Adding to the vector may move its elements and destroy the function object in the middle of
    // its own call; the copy stays put.
    ReportListener listener = reportListeners[index];
    if (listener)
      listener(report);
  }
}

std::string EventManager::parameterPrefix(int32_t event, uint32_t index) const
{
  // Names are visited in sorted order, so a position with two names takes the first: argument 0 of
  // EntityDestroyed prints as entityID, not unitID.
  for (const auto& [name, parameter] : descriptors[event].parameters)
  {
    if (parameter == index)
      return name + "=";
  }
  // Unnamed arguments print bare: EntityWillMove with 5 and 7 logs {5, 7}.
  return {};
}

void EventManager::raise(const EventData& event)
{
  const int32_t index = event.event;
  if (!isEvent(index))
  {
    logger_log(LOG_LEVEL_WARNING, "EventManager: Unknown event %d", static_cast<int>(index));
    return;
  }
  const EventDescriptor& descriptor = descriptors[index];
  // The casts further on depend on this: an EventDataU raised as Join would otherwise be read for
  // a second argument it does not have.
  if (event.recordSignature() != descriptor.signature)
  {
    logger_log(LOG_LEVEL_WARNING, "EventManager: Event %s raised with a record of another shape",
               eventName(index));
    return;
  }

  // Delivery walks the list as it was when it began; see Subscription.
  const SubscriberList snapshot = subscribers[index];
  // Without subscribers only the name is logged. CollisionWarning goes on to the next branch, so
  // its two arguments are logged even when nobody subscribed.
  if (snapshot.empty() && index != events::CollisionWarning)
  {
    logger_log(LOG_LEVEL_DEBUG, "Event: %s", eventName(index));
  }
  else if (descriptor.signature == signatureUU)
  {
    const auto& record = static_cast<const EventDataUU&>(event);
    logger_log(LOG_LEVEL_DEBUG, "Event: %s {%s%u, %s%u}", eventName(index), parameterPrefix(index, 0).c_str(),
               record.arg0, parameterPrefix(index, 1).c_str(), record.arg1);
    deliver(event, snapshot);
  }
  else
  {
    deliver(event, snapshot);
  }

  // Reached even when there are no subscribers or deliver returned early.
  if (scriptSink != nullptr)
    scriptSink->onEvent(event, descriptor);

  // By index and through a copy: a listener may register further listeners.
  for (std::size_t listener = 0; listener < rawListeners.size(); ++listener)
  {
    RawListener call = rawListeners[listener];
    // Every event arrives here through the base type, so a listener has to look at the event
    // number or shape before casting.
    if (call)
      call(&event);
  }
}

// Expects an index and shape already checked by raise. A handler may raise another event, which is
// then delivered completely before this loop goes on.
void EventManager::deliver(const EventData& event, const SubscriberList& snapshot)
{
  const uint32_t code = descriptors[event.event].signature;
  // Events with two unsigned arguments were already logged with their values in raise.
  if (code != signatureUU)
  {
    if (!EventSubscriber::isKnownSignature(code))
    {
      logger_log(LOG_LEVEL_WARNING, "EventManager: Unhandled signature");
      return;
    }
    logger_log(LOG_LEVEL_DEBUG, "Event: %s", eventName(event.event));
  }

  // Each handler is looked at just before its call, so one removed by an earlier handler of this
  // delivery is skipped; the snapshot keeps every record alive until the delivery ends.
  for (const auto& subscription : snapshot)
  {
    if (subscription->removed)
      continue;
    const EventSubscriber& subscriber = subscription->record;
    // There is no default: a code without a case calls nobody, so a new shape needs a case here as
    // well as a subscribe operation.
    switch (code)
    {
    case signatureNone:
      call<EventHandler>(subscriber);
      break;
    case signatureU:
    {
      const auto& e = static_cast<const EventDataU&>(event);
      call<EventHandlerU>(subscriber, e.arg0);
      break;
    }
    case signatureUU:
    {
      const auto& e = static_cast<const EventDataUU&>(event);
      call<EventHandlerUU>(subscriber, e.arg0, e.arg1);
      break;
    }
    case signatureUII:
    {
      const auto& e = static_cast<const EventDataUII&>(event);
      call<EventHandlerUII>(subscriber, e.arg0, e.arg1, e.arg2);
      break;
    }
    case signatureUUI:
    {
      const auto& e = static_cast<const EventDataUUI&>(event);
      call<EventHandlerUUI>(subscriber, e.arg0, e.arg1, e.arg2);
      break;
    }
    case signatureHit:
    {
      const auto& e = static_cast<const EventDataHit&>(event);
      call<EventHandlerHit>(subscriber, e.entityThatCausedHit, e.hitEntity, e.weaponSpec, e.type,
                            e.flankAttack, e.indirectFire, e.hitx, e.hity, e.hitz, e.primaryHitEvent,
                            e.deltaStrength);
      break;
    }
    case signatureUUS:
    {
      const auto& e = static_cast<const EventDataUUS&>(event);
      call<EventHandlerUUS>(subscriber, e.arg0, e.arg1, e.arg2);
      break;
    }
    // EventDataFire is the record of this shape, and its constructor fixes the event number to
    // Fire.
    case signatureUUUS:
    {
      const auto& e = static_cast<const EventDataFire&>(event);
      call<EventHandlerUUUS>(subscriber, e.attackerID, e.defenderID, e.muzzleIndex, e.weapon);
      break;
    }
    case signatureUUSII:
    {
      const auto& e = static_cast<const EventDataUUSII&>(event);
      call<EventHandlerUUSII>(subscriber, e.arg0, e.arg1, e.arg2, e.arg3, e.arg4);
      break;
    }
    case signatureUUSIII:
    {
      const auto& e = static_cast<const EventDataUUSIII&>(event);
      call<EventHandlerUUSIII>(subscriber, e.arg0, e.arg1, e.arg2, e.arg3, e.arg4, e.arg5);
      break;
    }
    }
  }
}

} // namespace scripting
