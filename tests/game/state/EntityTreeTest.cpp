// Removing a destroyed unit with its dependants: carried units and escaping leaders, the emptied
// transport that leaves with the unit it unloaded, the side's loss tally, and link cycles.

#include "StateTestSupport.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityTree.h"

#include <limits>
#include <pthread.h>
#include <string>
#include <type_traits>
#include <vector>

namespace statetest
{
namespace
{

using namespace components;

// Passed as the attacker to each removal and echoed as the second number of the recorded events.
// No entity with this id is created.
constexpr uint32_t kAttacker = 99;
constexpr uint32_t kNone = 0xFFFFFFFF;

// Runs whole-tree removals over a store with two sides and records the raised events as text, such
// as "EntityDestroyed 10 99", so tests can compare their exact order. Its helpers build units,
// leaders, transports and the links between them.
class EntityTree : public StoreTest
{
protected:
  EntityTree()
  {
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The cast is unchecked, so any event raised through this manager in these tests must
          // carry two unsigned arguments.
          const auto* pair = static_cast<const scripting::EventDataUU*>(event);
          raised.push_back(std::string(scripting::EventManager::eventName(event->event)) + " " +
                           std::to_string(pair->arg0) + " " + std::to_string(pair->arg1));
        });
    // Sides 1 and 2.
    for (uint32_t side : {1u, 2u})
    {
      // A side's number is also the id of the entity holding its tally, so units in these tests
      // use ids from 10 up.
      add<SideComponent>(side);
    }
  }

  SideComponent& side(uint32_t id) { return *static_cast<SideComponent*>(store.getComponent(id, Side)); }

  void unit(uint32_t id, uint32_t sideNumber)
  {
    auto allegiance = std::make_unique<AllegianceComponent>();
    allegiance->side = sideNumber;
    store.addComponent(std::move(allegiance), id);
  }

  // A unit that can escape as a leader when the flag allows it.
  void leader(uint32_t id, uint32_t sideNumber, float speed)
  {
    unit(id, sideNumber);
    auto quality = std::make_unique<QualityComponent>();
    quality->leader = true;
    store.addComponent(std::move(quality), id);
    auto mobility = std::make_unique<MobilityComponent>();
    mobility->speed = speed;
    store.addComponent(std::move(mobility), id);
  }

  // Gives the parent a ChildLinks component with the links and the children their ParentLinks.
  ChildLinksComponent& link(uint32_t parent, std::vector<ChildLink> links)
  {
    auto component = std::make_unique<ChildLinksComponent>();
    component->links = std::move(links);
    for (const ChildLink& l : component->links)
    {
      // A child keeps its first parent. In the cycle 50, 51, 52, unit 52 is linked under 51 first,
      // so its later link to itself leaves that parent unchanged.
      if (l.entity != kNone && store.getComponent(l.entity, ParentLink) == nullptr)
      {
        add<ParentLinkComponent>(l.entity, parent);
      }
    }
    // Moving the unique_ptr leaves the component at the same address, so this reference can still
    // be used to adjust it inside the store.
    ChildLinksComponent& result = *component;
    store.addComponent(std::move(component), parent);
    return result;
  }

  static ChildLink carried(uint32_t entity) { return ChildLink{entity, -1, {0.0f, 1.0f}, false}; }
  // Differs from a carried link only in the last flag, which marks a permanent part instead of a
  // passenger.
  static ChildLink fixed(uint32_t entity) { return ChildLink{entity, -1, {0.0f, 1.0f}, true}; }

  // A transport that leaves the map after unloading, last having unloaded the given unit.
  ChildLinksComponent& leavingTransport(uint32_t id, uint32_t sideNumber, uint32_t lastUnloaded,
                                        std::vector<ChildLink> links)
  {
    unit(id, sideNumber);
    add<PositionComponent>(id);
    add<MoveComponent>(id);
    add<MobilityComponent>(id);
    // The links are returned so that a test can switch off a single condition, as the test of
    // transports that stay does.
    ChildLinksComponent& transport = link(id, std::move(links));
    transport.transport = true;
    transport.leavesMapOnUnload = true;
    transport.lastUnloaded = lastUnloaded;
    return transport;
  }

  void destroy(uint32_t id, bool leadersMaySurvive = false)
  {
    state::destroyEntityTree(id, kAttacker, store, events, leadersMaySurvive);
  }

  scripting::EventManager events;
  std::vector<std::string> raised;
};

TEST_F(EntityTree, CountsTheLossWithVictoryPointsAndMergedUnits)
{
  unit(10, 1);
  auto points = std::make_unique<VictoryPointsComponent>();
  points->value = 2.7f;
  points->mergedValue = 1.6f;
  points->mergedCount = 2;
  store.addComponent(std::move(points), 10);
  // Starting at 4 shows that the fraction is dropped after each addition: one sum, 2.7 + 1.6 + 4 =
  // 8.3, would end at 8 instead of 7.
  side(1).lossesVictoryPoints = 4;

  destroy(10);
  EXPECT_FALSE(store.entityExists(10));
  EXPECT_EQ(side(1).lossesCount, 3);
  // int(2.7 + 4) = 6, then int(1.6 + 6) = 7.
  EXPECT_EQ(side(1).lossesVictoryPoints, 7);
  EXPECT_EQ(side(2).lossesCount, 0);
  EXPECT_EQ(raised, (std::vector<std::string>{"EntityWillBeDestroyed 10 99", "EntityDestroyed 10 99"}));
}

TEST_F(EntityTree, LossesThatCountNothing)
{
  unit(10, 1);
  static_cast<AllegianceComponent*>(store.getComponent(10, Allegiance))->uncounted = true;
  unit(11, 7);                // side 7 has no Side component
  add<PositionComponent>(12); // no Allegiance

  for (uint32_t id : {10u, 11u, 12u})
  {
    destroy(id);
    EXPECT_FALSE(store.entityExists(id));
  }
  EXPECT_EQ(side(1).lossesCount, 0);
  // Both events are raised for each of the three units even though no loss is counted.
  EXPECT_EQ(raised.size(), 6u);

  raised.clear();
  destroy(12);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EntityTree, ACarriedUnitDiesWithItsTransportAndItsEventsComeFirst)
{
  unit(20, 1);
  unit(21, 1);
  add<PositionComponent>(22); // a carried child without a side: left to the store
  unit(23, 1);                // a permanent part: left to the store, its loss not counted
  link(20, {fixed(23), carried(21), carried(22)});

  destroy(20);
  for (uint32_t id : {20u, 21u, 22u, 23u})
  {
    EXPECT_FALSE(store.entityExists(id)) << id;
  }
  // Unit 21's pair sits inside unit 20's, because passengers are removed between the two events of
  // their transport. Units 22 and 23 disappear without events of their own.
  EXPECT_EQ(raised, (std::vector<std::string>{"EntityWillBeDestroyed 20 99", "EntityWillBeDestroyed 21 99",
                                              "EntityDestroyed 21 99", "EntityDestroyed 20 99"}));
  EXPECT_EQ(side(1).lossesCount, 2);
}

TEST_F(EntityTree, AMovingLeaderEscapesOnlyFromRangedFire)
{
  // The last case has a speed above zero that is still too small to count as moving.
  const struct
  {
    bool ranged;
    float speed;
    bool escapes;
  } cases[] = {{true, 1.0f, true}, {false, 1.0f, false}, {true, 1.0e-7f, false}};
  for (const auto& item : cases)
  {
    SCOPED_TRACE(std::to_string(item.ranged) + " " + std::to_string(item.speed));
    // Clearing also drops the sides, so side 1 is added again with a fresh tally. The recorded
    // events live in the fixture and need their own reset.
    store.clear();
    raised.clear();
    add<SideComponent>(1);
    unit(30, 1);
    leader(31, 1, item.speed);
    link(30, {carried(31)});

    destroy(30, item.ranged);
    EXPECT_FALSE(store.entityExists(30));
    EXPECT_EQ(store.entityExists(31), item.escapes);
    if (item.escapes)
    {
      // The escaped leader keeps its ParentLink component, now naming no entity.
      EXPECT_EQ(static_cast<ParentLinkComponent*>(store.getComponent(31, ParentLink))->parent, kNone);
      EXPECT_EQ(raised, (std::vector<std::string>{"EntityWillBeDestroyed 30 99", "LeaderSurvived 31 99",
                                                  "EntityDestroyed 30 99"}));
      EXPECT_EQ(side(1).lossesCount, 1);
    }
    else
    {
      EXPECT_EQ(side(1).lossesCount, 2);
    }
  }
}

TEST_F(EntityTree, AnEmptiedTransportLeavesWithTheUnitItLastUnloaded)
{
  unit(40, 1);
  // Empty slots, permanent or not, do not count as cargo, so this transport is free to leave.
  leavingTransport(41, 1, 40, {fixed(kNone), carried(kNone)});

  destroy(40);
  EXPECT_FALSE(store.entityExists(41));
  // Unlike a passenger's, the transport's events follow the finished pair of unit 40.
  EXPECT_EQ(raised, (std::vector<std::string>{"EntityWillBeDestroyed 40 99", "EntityDestroyed 40 99",
                                              "EntityWillBeDestroyed 41 99", "EntityDestroyed 41 99"}));
  EXPECT_EQ(side(1).lossesCount, 2);
}

// Each transport fails one condition for leaving: side, cargo, either flag, the unit last unloaded
// or the Move component. Destroying unit 40 must therefore leave them all in place.
TEST_F(EntityTree, TransportsThatStay)
{
  unit(40, 1);
  unit(49, 1);
  leavingTransport(41, 2, 40, {});            // another side
  leavingTransport(42, 1, 40, {carried(49)}); // still carries a unit
  leavingTransport(43, 1, 40, {}).leavesMapOnUnload = false;
  leavingTransport(44, 1, 48, {}); // unloaded another unit
  leavingTransport(45, 1, 40, {}).transport = false;
  leavingTransport(46, 1, 40, {});
  store.removeComponent(46, Move);

  destroy(40);
  for (uint32_t id : {41u, 42u, 43u, 44u, 45u, 46u, 49u})
  {
    EXPECT_TRUE(store.entityExists(id)) << id;
  }
}

TEST_F(EntityTree, ALinkCycleEndsAndEachUnitIsCountedOnce)
{
  unit(50, 1);
  unit(51, 1);
  unit(52, 1);
  link(50, {carried(51)});
  link(51, {carried(52)});
  // Closes the cycle back to 50 and adds a self-link, so the walk meets both a unit already under
  // removal and the unit it is standing on.
  link(52, {carried(50), carried(52)});

  destroy(50);
  for (uint32_t id : {50u, 51u, 52u})
  {
    EXPECT_FALSE(store.entityExists(id)) << id;
  }
  EXPECT_EQ(side(1).lossesCount, 3);
  EXPECT_EQ(raised, (std::vector<std::string>{"EntityWillBeDestroyed 50 99", "EntityWillBeDestroyed 51 99",
                                              "EntityWillBeDestroyed 52 99", "EntityDestroyed 52 99",
                                              "EntityDestroyed 51 99", "EntityDestroyed 50 99"}));
}

TEST_F(EntityTree, AnUnknownIdDoesNothing)
{
  destroy(12345);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(side(1).lossesCount, 0);
}

// A side whose saved loss count already stands at the top of the range keeps it there.
TEST_F(EntityTree, LossCountsSaturateInsteadOfOverflowing)
{
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  // Top - 1 + 1 + 5 passes the limit and is held there, while top - 3 + 1 + 2 lands on it exactly.
  // In the -4 case the true sum, -4 + 1 + 4294967295 = 4294967292, is beyond the signed 32-bit
  // range and is held at 2147483647.
  const struct
  {
    int32_t before;
    uint32_t merged;
    int32_t after;
  } cases[] = {{kTop, 0, kTop}, {kTop - 1, 5, kTop}, {kTop - 3, 2, kTop}, {-4, 0xFFFFFFFFu, kTop}, {5, 2, 8}};
  for (const auto& item : cases)
  {
    SCOPED_TRACE(std::to_string(item.before) + " + 1 + " + std::to_string(item.merged));
    side(1).lossesCount = item.before;
    unit(10, 1);
    auto points = std::make_unique<VictoryPointsComponent>();
    points->mergedCount = item.merged;
    store.addComponent(std::move(points), 10);
    destroy(10);
    EXPECT_EQ(side(1).lossesCount, item.after);
  }
}

// Each unit carries the next one. The removal runs on a thread with a small stack, so a removal that
// used the call stack for every level of the chain would overflow it.
TEST_F(EntityTree, ALongChainOfCarriedUnitsIsRemovedWithoutDeepRecursion)
{
  constexpr uint32_t kFirst = 1000;
  constexpr uint32_t kLength = 3000;
  for (uint32_t id = kFirst; id < kFirst + kLength; ++id)
  {
    unit(id, 1);
  }
  // Stops one short, since the last unit, 3999, carries nothing.
  for (uint32_t id = kFirst; id + 1 < kFirst + kLength; ++id)
  {
    link(id, {carried(id + 1)});
  }

  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // 262144 bytes over 3000 levels leaves about 87 bytes a level, too little for a nested call at
  // each one.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  using Self = std::remove_pointer_t<decltype(this)>;
  // Thread entry points are plain function pointers, so the lambda captures nothing and receives
  // the fixture as its argument.
  auto run = [](void* self) -> void*
  {
    static_cast<Self*>(self)->destroy(kFirst);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, this), 0);
  // Joining first means the store and the event list are read only once the removal has finished.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);

  for (uint32_t id : {kFirst, kFirst + 1, kFirst + kLength / 2, kFirst + kLength - 1})
  {
    EXPECT_FALSE(store.entityExists(id)) << id;
  }
  EXPECT_EQ(side(1).lossesCount, static_cast<int32_t>(kLength));
  // Depth first: every announcement down the chain, then the removals from its far end back.
  ASSERT_EQ(raised.size(), 2 * kLength);
  // Indexes 0 to 2999 hold the announcements for 1000 to 3999, so the removals start at index 3000
  // with unit 3999.
  EXPECT_EQ(raised[1], "EntityWillBeDestroyed 1001 99");
  EXPECT_EQ(raised[kLength - 1], "EntityWillBeDestroyed " + std::to_string(kFirst + kLength - 1) + " 99");
  EXPECT_EQ(raised[kLength], "EntityDestroyed " + std::to_string(kFirst + kLength - 1) + " 99");
  EXPECT_EQ(raised.back(), "EntityDestroyed 1000 99");
}

} // namespace
} // namespace statetest
