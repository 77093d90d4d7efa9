/*
 * Checks the event bus: which handler shapes an event accepts, in what order raise delivers, and
 * what unsubscribing releases. Helpers pair the events with their fitting subscribe operation and
 * record type, so that all combinations can be tried in one loop. Most tests append to a trace or
 * a counter captured by reference and compare it after raise, which works because delivery is
 * finished when raise returns. LogCapture is set up before the calls whose warnings or debug lines
 * are checked. The last test leaves the bus aside and looks at how a single EventSubscriber is
 * destroyed.
 */
#include "game/scripting/EventManager.h"

#include "LogCapture.h"
#include "game/gamerules/EventReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace scripting;
using scriptingtest::LogCapture;
using scriptingtest::LogLevelScope;

namespace
{

const char* const mismatch = "EventManager subscribe: Signature mismatch.";

// Records every event the script sink receives.
class RecordingSink : public ScriptSink
{
public:
  // The trace is optional. When given, it is shared with the handlers of the test, so the sink's
  // place in the delivery order becomes visible.
  explicit RecordingSink(std::vector<std::string>* trace = nullptr) : trace(trace) {}

  void onEvent(const EventData& event, const EventDescriptor& descriptor) override
  {
    events.push_back(event.event);
    lastDescriptor = &descriptor;
    if (trace != nullptr)
      trace->push_back("sink");
  }

  std::vector<int32_t> events;
  const EventDescriptor* lastDescriptor = nullptr;
  std::vector<std::string>* trace;
};

// The ten subscribe operations, in table order.
enum Op
{
  OpNone,
  OpU,
  OpUU,
  OpUII,
  OpUUI,
  OpHit,
  OpUUS,
  OpUUUS,
  OpUUSII,
  OpUUSIII,
  OpCount,
};

// Which operation fits each event (-1: none, CloseCombat), from the lists of events each one fits.
int opOfEvent(int32_t event)
{
  // Together the lists hold 50 different indices from 0 to 50. The one left out is 19, for which
  // the function returns -1. An event added to the bus needs an entry here too, or it will be
  // treated like CloseCombat.
  static const std::vector<std::pair<int, std::vector<int32_t>>> fits = {
      {OpNone, {0, 1, 2, 3, 4, 5, 6, 7, 45, 46}},
      {OpU, {10, 13, 16, 18, 30, 37, 39, 40, 41, 42, 43, 47, 50}},
      {OpUU, {8, 9, 12, 15, 23, 26, 31, 32, 34, 35, 36, 38, 44, 48, 49}},
      {OpUII, {11, 22, 25}},
      {OpUUI, {24, 27, 33}},
      {OpHit, {14}},
      {OpUUS, {28, 29}},
      {OpUUUS, {17}},
      {OpUUSII, {20}},
      {OpUUSIII, {21}},
  };
  for (const auto& [op, list] : fits)
  {
    if (std::find(list.begin(), list.end(), event) != list.end())
      return op;
  }
  return -1;
}

// Raises event with a record of the shape its operation takes (records are plain stack values).
void raiseWithRecord(EventManager& bus, int32_t event)
{
  // The records are temporaries that live until raise returns. Those for Hit, Fire and CloseCombat
  // take no event index as argument, unlike the others.
  switch (opOfEvent(event))
  {
  case OpNone:
    return bus.raise(EventData(event));
  case OpU:
    return bus.raise(EventDataU(event, 1));
  case OpUU:
    return bus.raise(EventDataUU(event, 1, 2));
  case OpUII:
    return bus.raise(EventDataUII(event, 1, -2, 3));
  case OpUUI:
    return bus.raise(EventDataUUI(event, 1, 2, -3));
  case OpHit:
    return bus.raise(EventDataHit(1, 2, "gun", 3, 0, 1, 1.5f, 2.5f, 3.5f, 1, -4));
  case OpUUS:
    return bus.raise(EventDataUUS(event, 1, 2, "s"));
  case OpUUUS:
    return bus.raise(EventDataFire(1, 2, 3, "w"));
  case OpUUSII:
    return bus.raise(EventDataUUSII(event, 1, 2, "s", 4, 5));
  case OpUUSIII:
    return bus.raise(EventDataUUSIII(event, 1, 2, "s", 4, 5, 6));
  // The -1 of CloseCombat ends up here, as would any index that is in none of the lists.
  default:
    return bus.raise(EventDataCloseCombat(7, 1, 2, 3, 4));
  }
}

// Subscribes a handler of operation op to event that appends op to calls.
void subscribeOp(EventManager& bus, int op, int32_t event, const void* owner, std::vector<int>* calls)
{
  // The handler pushes its own operation, so calls shows which shape was really run and how often.
  // The handler keeps the calls pointer, so the vector must stay in place as long as the bus can
  // still raise the event.
  switch (op)
  {
  case OpNone:
    bus.subscribe(event, owner, [calls] { calls->push_back(OpNone); });
    break;
  case OpU:
    bus.subscribeU(event, owner, [calls](uint32_t) { calls->push_back(OpU); });
    break;
  case OpUU:
    bus.subscribeUU(event, owner, [calls](uint32_t, uint32_t) { calls->push_back(OpUU); });
    break;
  case OpUII:
    bus.subscribeUII(event, owner, [calls](uint32_t, int32_t, int32_t) { calls->push_back(OpUII); });
    break;
  case OpUUI:
    bus.subscribeUUI(event, owner, [calls](uint32_t, uint32_t, int32_t) { calls->push_back(OpUUI); });
    break;
  case OpHit:
    bus.subscribeHit(event, owner,
                     [calls](uint32_t, uint32_t, const std::string&, int32_t, uint32_t, uint32_t, float,
                             float, float, uint32_t, int32_t) { calls->push_back(OpHit); });
    break;
  case OpUUS:
    bus.subscribeUUS(event, owner,
                     [calls](uint32_t, uint32_t, const std::string&) { calls->push_back(OpUUS); });
    break;
  case OpUUUS:
    bus.subscribeUUUS(event, owner,
                      [calls](uint32_t, uint32_t, uint32_t, const std::string&)
                      { calls->push_back(OpUUUS); });
    break;
  case OpUUSII:
    bus.subscribeUUSII(event, owner,
                       [calls](uint32_t, uint32_t, const std::string&, int32_t, int32_t)
                       { calls->push_back(OpUUSII); });
    break;
  case OpUUSIII:
    bus.subscribeUUSIII(event, owner,
                        [calls](uint32_t, uint32_t, const std::string&, int32_t, int32_t, int32_t)
                        { calls->push_back(OpUUSIII); });
    break;
  }
}

} // namespace

TEST(EventManagerSubscribe, EachEventAcceptsOnlyTheHandlerShapeOfItsSignature)
{
  EventManager bus;
  int owner = 0;
  // Sized once for all events and not resized afterwards, because the handlers hold pointers to
  // its elements.
  std::vector<std::vector<int>> calls(events::COUNT);
  LogCapture log;
  // 51 events times 10 operations make 510 attempts. 50 events accept one operation and
  // CloseCombat accepts none, which leaves 460 warnings.
  for (int32_t event = 0; event < events::COUNT; ++event)
    for (int op = 0; op < OpCount; ++op)
      subscribeOp(bus, op, event, &owner, &calls[event]);

  // Every operation but the one that fits is refused, each with a warning.
  EXPECT_EQ(log.count(mismatch),
            static_cast<std::size_t>(int{events::COUNT} * int{OpCount} - (int{events::COUNT} - 1)));

  for (int32_t event = 0; event < events::COUNT; ++event)
  {
    raiseWithRecord(bus, event);
    const int op = opOfEvent(event);
    // CloseCombat refused all ten handlers, so its list stays empty. The other events must have
    // run their one accepted handler exactly once.
    if (op < 0)
      EXPECT_TRUE(calls[event].empty()) << EventManager::eventName(event);
    else
      EXPECT_EQ(calls[event], std::vector<int>{op}) << EventManager::eventName(event);
  }
}

TEST(EventManagerSubscribe, MismatchedHandlerIsRefusedWithWarningAndNeverCalled)
{
  EventManager bus;
  int owner = 0;
  bool called = false;
  LogCapture log;
  // StartTurn carries no arguments, so a handler that wants two is turned away at subscription,
  // before anything is raised.
  bus.subscribeUU(events::StartTurn, &owner, [&](uint32_t, uint32_t) { called = true; });
  EXPECT_EQ(log.count(mismatch), 1u);
  EXPECT_TRUE(log.contains("warning : EventManager subscribe: Signature mismatch."));

  bus.raise(EventData(events::StartTurn));
  EXPECT_FALSE(called);
}

TEST(EventManagerSubscribe, UnknownEventIndexIsRefused)
{
  EventManager bus;
  int owner = 0;
  LogCapture log;
  // COUNT is one past the last event and -1 is below the first, so both ends of the range are
  // tried.
  bus.subscribe(events::COUNT, &owner, [] {});
  bus.subscribe(-1, &owner, [] {});
  // Unsubscribing from an unknown event adds no mismatch warning, hence two warnings for three
  // calls.
  bus.unsubscribe(events::COUNT, &owner);
  EXPECT_EQ(log.count(mismatch), 2u);
}

TEST(EventManagerRaise, DeliversTypedHandlersInOrderThenSinkThenRawListeners)
{
  EventManager bus;
  std::vector<std::string> trace;
  RecordingSink sink(&trace);
  int ownerA = 0;
  int ownerB = 0;
  bus.setScriptSink(&sink);
  // Subscribed before the typed handlers on purpose: it still runs last, so the order depends on
  // the kind of listener and not on when it was added.
  bus.subscribeAll([&](const EventData* event) { trace.push_back("raw" + std::to_string(event->event)); });
  bus.subscribeUUUS(events::Fire, &ownerA,
                    [&](uint32_t attacker, uint32_t defender, uint32_t muzzle, const std::string& weapon)
                    {
                      trace.push_back("A:" + std::to_string(attacker) + "," + std::to_string(defender) + "," +
                                      std::to_string(muzzle) + "," + weapon);
                    });
  bus.subscribeUUUS(events::Fire, &ownerB,
                    [&](uint32_t, uint32_t, uint32_t, const std::string&) { trace.push_back("B"); });

  bus.raise(EventDataFire(3, 4, 1, "cannon"));

  // A comes before B because it subscribed first; the sink and then the raw listener follow. The
  // 17 is the index of Fire.
  EXPECT_EQ(trace, (std::vector<std::string>{"A:3,4,1,cannon", "B", "sink", "raw17"}));
}

TEST(EventManagerRaise, EventsWithoutSubscribersStillReachSinkAndRawListeners)
{
  EventManager bus;
  RecordingSink sink;
  std::vector<int32_t> raw;
  bus.setScriptSink(&sink);
  bus.subscribeAll([&](const EventData* event) { raw.push_back(event->event); });

  bus.raise(EventData(events::StartTurn));
  // CloseCombat cannot have a typed handler, so the sink and the raw listeners are its only
  // receivers.
  bus.raise(EventDataCloseCombat(12, 1, 2, 3, 4));

  EXPECT_EQ(sink.events, (std::vector<int32_t>{events::StartTurn, events::CloseCombat}));
  EXPECT_EQ(raw, (std::vector<int32_t>{events::StartTurn, events::CloseCombat}));

  // Null detaches the sink. The next event then reaches just the raw listener, which is why the
  // counts differ, 2 against 3.
  bus.setScriptSink(nullptr);
  bus.raise(EventData(events::EndTurn));
  EXPECT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(raw.size(), 3u);
}

TEST(EventManagerRaise, HandlerArgumentsArriveDecodedForEachShape)
{
  EventManager bus;
  int owner = 0;
  std::string seen;
  bus.subscribeHit(
      events::Hit, &owner,
      [&](uint32_t causedBy, uint32_t hit, const std::string& weapon, int32_t type, uint32_t flank,
          uint32_t indirect, float x, float y, float z, uint32_t primary, int32_t delta)
      {
        seen = std::to_string(causedBy) + " " + std::to_string(hit) + " " + weapon + " " +
               std::to_string(type) + " " + std::to_string(flank) + " " + std::to_string(indirect) + " " +
               std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
               std::to_string(primary) + " " + std::to_string(delta);
      });
  // All eleven arguments differ in type or place, and the negative ones would show a mix-up of
  // signed and unsigned. The three floats are exact in binary, so their six decimals are certain.
  bus.raise(EventDataHit(1, 2, "gun", -3, 1, 0, 1.5f, 2.25f, -0.5f, 1, -7));
  EXPECT_EQ(seen, "1 2 gun -3 1 0 1.500000 2.250000 -0.500000 1 -7");

  bus.subscribeUII(events::ChangeHexes, &owner,
                   [&](uint32_t entity, int32_t from, int32_t to) {
                     seen = std::to_string(entity) + " " + std::to_string(from) + " " + std::to_string(to);
                   });
  // The -1 has to arrive as a signed value; read as unsigned it would print as 4294967295.
  bus.raise(EventDataUII(events::ChangeHexes, 9, -1, 40));
  EXPECT_EQ(seen, "9 -1 40");
}

TEST(EventManagerRaise, RecordOfAnotherShapeOrUnknownEventIsRefused)
{
  EventManager bus;
  RecordingSink sink;
  int owner = 0;
  int calls = 0;
  bus.setScriptSink(&sink);
  // The raw listener and the typed handler share one counter, so a single check for 0 shows that
  // neither was called.
  bus.subscribeAll([&](const EventData*) { ++calls; });
  bus.subscribeUU(events::EntitySpawned, &owner, [&](uint32_t, uint32_t) { ++calls; });

  LogCapture log;
  // EntitySpawned takes two unsigned arguments and this record holds one. The whole event is
  // refused, for the sink and raw listeners as well, since reading a second argument would go past
  // the record.
  bus.raise(EventDataU(events::EntitySpawned, 5));
  bus.raise(EventData(events::COUNT));
  bus.raise(EventData(-4));

  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(sink.events.empty());
  EXPECT_TRUE(log.contains("EventManager: Event EntitySpawned raised with a record of another shape"));
  EXPECT_TRUE(log.contains("EventManager: Unknown event 51"));
  EXPECT_TRUE(log.contains("EventManager: Unknown event -4"));
}

TEST(EventManagerRaise, NestedRaiseIsDeliveredCompletelyFirst)
{
  EventManager bus;
  int owner = 0;
  std::vector<std::string> trace;
  bus.subscribe(events::StartTurn, &owner,
                [&]
                {
                  // Pushed before the nested raise, so the trace shows where the inner event cuts
                  // into the outer one.
                  trace.push_back("turn1");
                  bus.raise(EventDataU(events::Morph, 8));
                });
  bus.subscribe(events::StartTurn, &owner, [&] { trace.push_back("turn2"); });
  bus.subscribeU(events::Morph, &owner, [&](uint32_t id) { trace.push_back("morph" + std::to_string(id)); });
  bus.subscribeAll([&](const EventData* event) { trace.push_back("raw" + std::to_string(event->event)); });

  bus.raise(EventData(events::StartTurn));

  // Morph goes through its handler and the raw listener (raw16) before the second StartTurn
  // handler gets its turn. A raw listener therefore sees the inner event before the outer one
  // (raw2).
  EXPECT_EQ(trace, (std::vector<std::string>{"turn1", "morph8", "raw16", "turn2", "raw2"}));
}

TEST(EventManagerUnsubscribe, RemovesEveryEntryOfTheOwnerAndKeepsTheOthersInOrder)
{
  EventManager bus;
  // The owners serve as addresses that identify a subscriber; their values are never read.
  int owner1 = 0;
  int owner2 = 0;
  int owner3 = 0;
  std::vector<std::string> trace;
  // name is copied into the handler, because the parameter is gone once record returns, while
  // trace lives as long as the test and is captured by reference.
  auto record = [&](const char* name)
  { return [&trace, name](uint32_t, uint32_t) { trace.push_back(name); }; };
  bus.subscribeUU(events::EntitySpawned, &owner1, record("x"));
  bus.subscribeUU(events::EntitySpawned, &owner2, record("y"));
  bus.subscribeUU(events::EntitySpawned, &owner1, record("z"));
  bus.subscribeUU(events::EntitySpawned, &owner3, record("w"));
  bus.subscribeUU(events::EntityDestroyed, &owner1, record("d"));

  // Takes out x and z in one call. The entry d has the same owner but belongs to another event, so
  // it stays and shows up in the trace.
  bus.unsubscribe(events::EntitySpawned, &owner1);
  bus.raise(EventDataUU(events::EntitySpawned, 1, 0));
  bus.raise(EventDataUU(events::EntityDestroyed, 1, 2));

  EXPECT_EQ(trace, (std::vector<std::string>{"y", "w", "d"}));
}

TEST(EventManagerUnsubscribe, ReleasesWhatTheHandlersCaptured)
{
  EventManager bus;
  int owner = 0;
  // The four handlers below hold copies of this pointer. The weak pointer shows when the last copy
  // is gone without keeping the value alive itself.
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> watch = token;
  bus.subscribe(events::StartGame, &owner, [token] {});
  bus.subscribeUU(events::EntityDestroyed, &owner, [token](uint32_t, uint32_t) {});
  bus.subscribeHit(events::Hit, &owner,
                   [token](uint32_t, uint32_t, const std::string&, int32_t, uint32_t, uint32_t, float, float,
                           float, uint32_t, int32_t) {});
  bus.subscribeUUSIII(events::StartMuzzleFlash, &owner,
                      [token](uint32_t, uint32_t, const std::string&, int32_t, int32_t, int32_t) {});
  // Gives up the test's own reference, so from here on the handlers alone keep the value alive.
  token.reset();

  bus.unsubscribe(events::StartGame, &owner);
  bus.unsubscribe(events::EntityDestroyed, &owner);
  bus.unsubscribe(events::Hit, &owner);
  // Three of the four handlers are gone, and the one for StartMuzzleFlash still holds the value.
  // The shapes differ, so the release is checked for more than one handler type.
  EXPECT_FALSE(watch.expired());
  bus.unsubscribe(events::StartMuzzleFlash, &owner);
  EXPECT_TRUE(watch.expired());
}

TEST(EventManagerUnsubscribe, HandlerRemovedDuringDeliveryIsNotCalledAndSelfRemovalIsSafe)
{
  EventManager bus;
  int ownerA = 0;
  int ownerB = 0;
  std::vector<std::string> trace;
  // A removes itself and B; its own captured state must stay valid until it returns.
  auto text = std::make_shared<std::string>("A");
  // text is captured by value while the rest is captured by reference, so the string belongs to
  // the handler itself and would go away with it.
  bus.subscribe(events::EndTurn, &ownerA,
                [&, text]
                {
                  bus.unsubscribe(events::EndTurn, &ownerA);
                  bus.unsubscribe(events::EndTurn, &ownerB);
                  // Reads the captured pointer after the handler has removed itself. This works as
                  // long as the bus keeps the running handler alive until it returns.
                  trace.push_back(*text);
                });
  bus.subscribe(events::EndTurn, &ownerB, [&] { trace.push_back("B"); });

  bus.raise(EventData(events::EndTurn));
  // A second raise shows that both removals last: the trace still holds one A and no B.
  bus.raise(EventData(events::EndTurn));

  EXPECT_EQ(trace, std::vector<std::string>{"A"});
}

TEST(EventManagerRawListeners, ListenerAddedDuringDeliveryDoesNotBreakIt)
{
  EventManager bus;
  int calls = 0;
  // Adding eight listeners from inside a listener can make a growing container move its elements
  // while the bus is walking through them.
  bus.subscribeAll(
      [&](const EventData*)
      {
        ++calls;
        for (int i = 0; i < 8; ++i)
          bus.subscribeAll([&](const EventData*) { ++calls; });
      });
  bus.raise(EventData(events::StartGame));
  // The lower bound leaves open whether listeners added during a delivery already take part in it.
  // The first one must have run, so 1 is the least possible count.
  EXPECT_GE(calls, 1);
}

TEST(EventManagerReports, PublishedToEveryListenerInOrder)
{
  EventManager bus;
  std::vector<std::string> trace;
  // Reports have their own listener list and are sent with publishReport, not raise, so they need
  // no event index or signature.
  bus.subscribeReports([&](const gamerules::EventReport& report)
                       { trace.push_back("1:" + report.lines.at(0)); });
  bus.subscribeReports([&](const gamerules::EventReport& report)
                       { trace.push_back("2:" + report.lines.at(0)); });

  gamerules::EventReport report;
  report.lines.push_back("Volley");
  bus.publishReport(report);

  EXPECT_EQ(trace, (std::vector<std::string>{"1:Volley", "2:Volley"}));
}

TEST(EventManagerNames, ByIndex)
{
  EXPECT_STREQ(EventManager::eventName(events::StartGame), "StartGame");
  EXPECT_STREQ(EventManager::eventName(events::CollisionWarning), "CollisionWarning");
  EXPECT_STREQ(EventManager::eventName(events::IterateEntity), "IterateEntity");
  // COUNT itself has a name in the table although it cannot be raised, so the first unknown index
  // above the events is 52 and not 51.
  EXPECT_STREQ(EventManager::eventName(events::COUNT), "COUNT");
  EXPECT_STREQ(EventManager::eventName(52), "[Unknown Event]");
  EXPECT_STREQ(EventManager::eventName(-1), "[Unknown Event]");
}

TEST(EventManagerLogging, DebugLinesNameTheEventAndTwoUnsignedArguments)
{
  EventManager bus;
  int owner = 0;
  bus.subscribeUU(events::EntityDestroyed, &owner, [](uint32_t, uint32_t) {});
  bus.subscribeUU(events::EntityWillMove, &owner, [](uint32_t, uint32_t) {});
  bus.subscribeU(events::Morph, &owner, [](uint32_t) {});

  {
    // This capture sits in a block of its own, so the one further down starts empty.
    LogCapture log;
    bus.raise(EventDataUU(events::EntityDestroyed, 5, 7));
    EXPECT_EQ(log.text(), "") << "debug lines are dropped at the default level";
  }

  // Debug lines have to be switched on before the raises below, as they are dropped at the default
  // level.
  LogLevelScope debug(LOG_LEVEL_DEBUG);
  LogCapture log;
  bus.raise(EventDataUU(events::EntityDestroyed, 5, 7));
  bus.raise(EventDataUU(events::CollisionWarning, 1, 2)); // no subscribers, still detailed
  bus.raise(EventDataUU(events::EntityWillMove, 3, 4));   // parameters without names
  bus.raise(EventDataUU(events::EntitySpawned, 6, 0));    // no subscribers: name only
  bus.raise(EventDataU(events::Morph, 9));
  // A pair of unsigned arguments is written out when the event has subscribers, with names if it
  // has any. CollisionWarning gets the details without subscribers too, while EntitySpawned
  // without subscribers and Morph with its single argument show the name alone.
  const std::string text = log.text();
  EXPECT_NE(text.find("debug : Event: EntityDestroyed {entityID=5, attackerID=7}\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("debug : Event: CollisionWarning {movingID=1, staticID=2}\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("debug : Event: EntityWillMove {3, 4}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("debug : Event: EntitySpawned\n"), std::string::npos) << text;
  EXPECT_NE(text.find("debug : Event: Morph\n"), std::string::npos) << text;
}

TEST(EventSubscriberRecord, EmptyOrUnknownRecordsAreDestroyedSafely)
{
  LogCapture log;
  {
    // The block ends the record's life before the log is checked. A known signature with no
    // handler set must be destroyed without a message.
    EventSubscriber empty(signatureUU);
    EXPECT_EQ(empty.owner, nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(empty.handler));
  }
  EXPECT_FALSE(log.contains("EventSubscriber"));

  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  {
    // A code that matches no signature makes the destructor log a warning.
    EventSubscriber unknown(0x12345u);
    unknown.handler = EventHandler([token] {});
    // Leaves the copy inside the handler as the last reference, so watch expires exactly when the
    // record lets go of its handler.
    token.reset();
  }
  EXPECT_EQ(log.count("warning : EventSubscriber: unrecognised function."), 1u);
  EXPECT_TRUE(watch.expired()) << "the handler is released whatever the code";
}
