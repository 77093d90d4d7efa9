/*
 * Exercises how the store takes entities away, one at a time or all together, and what the
 * registered systems are told meanwhile. Tests fill the store with test components and child
 * links, trigger a removal and compare the recorder's lines, in order, with text built by the
 * fixture's helpers. Because those lines carry the existence and component count seen at that
 * moment, they show both the order of removal and the store's state during it.
 */
#include "StateTestSupport.h"

#include "game/components/ChildLinksComponent.h"

namespace statetest
{
namespace
{

using namespace components;
using systems::RemovalReason;

class StoreRemoval : public StoreTest
{
protected:
  // The children need not exist, so tests can link missing ids. The ChildLinks component counts as
  // one of the parent's own components.
  void link(uint32_t parent, std::vector<uint32_t> children)
  {
    auto links = std::make_unique<ChildLinksComponent>();
    for (uint32_t child : children)
    {
      ChildLink slot;
      slot.entity = child;
      links->links.push_back(slot);
    }
    store.addComponent(std::move(links), parent);
  }

  // The reason appears as its enum's number, so Destroyed shows as 0 and Retired as 2.
  std::string will(uint32_t id, uint32_t reason, int components)
  {
    return "will " + std::to_string(id) + " reason=" + std::to_string(reason) +
           " exists=1 components=" + std::to_string(components);
  }
  std::string removed(uint32_t id) { return "removed " + std::to_string(id) + " exists=0 components=0"; }
};

TEST_F(StoreRemoval, ChildrenGoFirstAndSystemsHearBeforeAndAfter)
{
  const uint32_t parent = 1;
  const uint32_t child1 = 2;
  const uint32_t child2 = 3;
  add<TestComponent>(child1, Position, 0);
  add<TestComponent>(child2, Position, 0);
  add<TestComponent>(child2, Facing, 0);
  add<TestComponent>(parent, Position, 0);
  // An empty slot and a slot naming a missing entity are passed over.
  link(parent, {child1, state::NO_ENTITY, 77, child2});

  store.destroyEntity(parent, RemovalReason::Retired);

  // Child2 has Position and Facing, the parent Position and ChildLinks, so both report 2
  // components.
  const std::vector<std::string> expected = {
      will(child1, 2, 1), removed(child1),    will(child2, 2, 2),
      removed(child2),    will(parent, 2, 2), removed(parent),
  };
  EXPECT_EQ(recorder.lines, expected);
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    EXPECT_TRUE(store.componentMap(static_cast<ComponentType>(t)).empty());
  }
}

TEST_F(StoreRemoval, UnknownIdTellsNoSystem)
{
  store.destroyEntity(123, RemovalReason::Destroyed);
  EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(StoreRemoval, DeletesEveryComponentOfTheEntity)
{
  int deletions = 0;
  add<TestComponent>(4, Position, 0, &deletions);
  add<TestComponent>(4, Camera, 0, &deletions);
  add<TestComponent>(5, Camera, 0, &deletions);
  store.destroyEntity(4, RemovalReason::Removed);
  EXPECT_EQ(deletions, 2);
  EXPECT_TRUE(store.entityExists(5));
  EXPECT_NE(store.getComponent(5, Camera), nullptr);
}

TEST_F(StoreRemoval, LinkCyclesEndWithEachEntityRemovedOnce)
{
  // 1 -> 2 -> 3 -> 1, and 4 links to itself.
  link(1, {2});
  link(2, {3});
  link(3, {1});
  link(4, {4});

  // The walk goes down 1, 2, 3, meets 1 again and stops, so 3 is removed first and 1 last.
  store.destroyEntity(1, RemovalReason::Destroyed);
  const std::vector<std::string> expected = {
      will(3, 0, 1), removed(3), will(2, 0, 1), removed(2), will(1, 0, 1), removed(1),
  };
  EXPECT_EQ(recorder.lines, expected);

  recorder.lines.clear();
  store.destroyEntity(4, RemovalReason::Destroyed);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{will(4, 0, 1), removed(4)}));
  EXPECT_FALSE(store.entityExists(4));
}

TEST_F(StoreRemoval, ClearResetsTheSystemsFirstThenDeletesEverything)
{
  int deletions = 0;
  const uint32_t a = store.createEntity();
  const uint32_t b = store.createEntity();
  add<TestComponent>(a, Position, 0, &deletions);
  add<TestComponent>(b, Move, 0, &deletions);
  link(a, {b});
  recorder.watched = {a, b};

  store.clear();

  // Both watched entities still exist when the reset arrives, and no per-entity removal lines are
  // recorded.
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"reset exists=2"}));
  EXPECT_EQ(deletions, 2);
  EXPECT_FALSE(store.entityExists(a));
  EXPECT_FALSE(store.entityExists(b));
  EXPECT_TRUE(store.componentMap(ChildLinks).empty());
  // Numbering starts again, so a cleared store hands out the first automatic id once more.
  EXPECT_EQ(store.createEntity(), state::FIRST_AUTOMATIC_ID);
}

TEST_F(StoreRemoval, EntityChangeReachesEverySystem)
{
  RecordingSystem second{store};
  systemManager.addSystem(&second);
  // Entity 9 was never created; the notice is passed on by id alone.
  store.notifyEntityChanged(9);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"morphed 9"}));
  EXPECT_EQ(second.lines, (std::vector<std::string>{"morphed 9"}));
}

} // namespace
} // namespace statetest
