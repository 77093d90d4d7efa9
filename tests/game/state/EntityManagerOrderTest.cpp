#include "StateTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace statetest
{
namespace
{

using namespace components;

using StoreOrder = StoreTest;

template <typename Map> std::vector<uint32_t> idsOf(const Map& map)
{
  std::vector<uint32_t> ids;
  for (const auto& entry : map)
  {
    ids.push_back(entry.first);
  }
  return ids;
}

// Replays and peers must see entities in one order whatever order they were made in; a hash order
// would scatter ids like these.
TEST_F(StoreOrder, ComponentMapsIterateInAscendingIdWhateverTheInsertionOrder)
{
  const std::vector<uint32_t> manual = {977, 3, 65536, 12, 40000, 7, 1023, 511, 2, 90001, 64, 31};
  for (uint32_t id : manual)
  {
    ASSERT_TRUE(store.createEntityWithId(id, state::SavedEntity));
    add<TestComponent>(id, Facing, static_cast<int>(id));
  }
  // Automatic ids come after every manual one.
  const uint32_t automatic = store.createEntity();
  add<TestComponent>(automatic, Facing, 0);
  // Added to a second type in the reverse order.
  for (auto it = manual.rbegin(); it != manual.rend(); ++it)
  {
    add<TestComponent>(*it, HitPoints, 1);
  }

  std::vector<uint32_t> expected = manual;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(idsOf(store.componentMap(HitPoints)), expected);
  expected.push_back(automatic);
  EXPECT_EQ(idsOf(store.componentMap(Facing)), expected);

  // Removing and re-adding keeps the order by id, not by arrival.
  store.removeComponent(3, Facing);
  store.destroyEntity(977, systems::RemovalReason{});
  add<TestComponent>(3, Facing, 3);
  expected.erase(std::find(expected.begin(), expected.end(), 977u));
  EXPECT_EQ(idsOf(store.componentMap(Facing)), expected);
}

} // namespace
} // namespace statetest
