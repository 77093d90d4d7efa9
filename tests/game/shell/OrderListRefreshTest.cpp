// The local side's possible orders on the headless root follow the game without a new selection: an
// action that starts or ends and a new turn rebuild them, as the battle screen does for its side.

#include "game/components/TurnCounterComponent.h"
#include "game/gameui/InGameUI.h"
#include "game/orders/Order.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using core::testing::BATTERY;
using core::testing::FRENCH;
using core::testing::RIDGE;

namespace ev = scripting::events;

class OrderListRefresh : public core::testing::BundledRootTest
{
protected:
  // Starts the ridge skirmish on a root with the given stand-ins; the French battery is selected.
  orders::PossibleOrders* start(core::GameRootOptions options)
  {
    root = std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock(std::move(options)));
    if (!searched || !root->isBuilt() || !root->game().startScenario(core::testing::bundleRoot() + RIDGE))
    {
      return nullptr;
    }
    // The battery's guns walk out to their places first: nothing may be ordered while they do.
    root->game().runFrames(40);
    orders::PossibleOrders* list = root->game().players.localPossibleOrders();
    if (list == nullptr || list->side() != FRENCH)
    {
      return nullptr;
    }
    list->selectEntity(BATTERY);
    return list;
  }

  components::TurnCounterComponent& counter()
  {
    const auto& counters = root->game().store.componentMap(components::TurnCounter);
    return static_cast<components::TurnCounterComponent&>(*counters.begin()->second);
  }

  // The kinds of the listed orders, in the list's order.
  static std::vector<int32_t> kinds(const orders::PossibleOrders& list)
  {
    std::vector<int32_t> types;
    for (const auto& entry : list.orders())
    {
      types.push_back(entry->order->type());
    }
    return types;
  }

  void raise(int32_t event) { root->game().events.raise(scripting::EventData(event)); }

  // A battle screen of the caller's; it outlives the root that holds it.
  gameui::InGameUI screen;
  std::unique_ptr<core::GameRoot> root;
};

TEST_F(OrderListRefresh, ActionsAndTurnsRebuildTheLocalSidesOrders)
{
  orders::PossibleOrders* list = start({});
  ASSERT_NE(list, nullptr);
  const std::vector<int32_t> idle = kinds(*list);
  ASSERT_GT(idle.size(), 2u) << "the end-turn entries and the battery's own orders";
  ASSERT_EQ(idle[0], orders::EndTurn);

  for (int32_t event : {ev::ActionStarted, ev::ActionCompleted, ev::StartTurn})
  {
    SCOPED_TRACE(event);
    // While a unit acts nothing may be ordered: the event brings the list up to date.
    counter().actingEntities.insert(BATTERY);
    ASSERT_EQ(kinds(*list), idle) << "nothing rebuilt it yet";
    raise(event);
    EXPECT_TRUE(list->orders().empty());
    EXPECT_EQ(list->selectedEntity(), static_cast<int64_t>(BATTERY));
    // Once nothing acts the same orders come back.
    counter().actingEntities.clear();
    raise(event);
    EXPECT_EQ(kinds(*list), idle);
  }
}

// A battle screen handed in by the caller follows these events itself.
TEST_F(OrderListRefresh, TheCallersBattleScreenKeepsTheListItself)
{
  core::GameRootOptions options;
  options.inGameUI = &screen;
  orders::PossibleOrders* list = start(std::move(options));
  ASSERT_NE(list, nullptr);
  const std::vector<int32_t> idle = kinds(*list);
  counter().actingEntities.insert(BATTERY);
  raise(ev::ActionStarted);
  EXPECT_EQ(kinds(*list), idle);
  counter().actingEntities.clear();
}

} // namespace
