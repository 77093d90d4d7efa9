/*
 * Checks that the store keeps its table for each component type and the bit mask of each entity in
 * step while components are added, removed or moved in as a draft. Ownership passes to the store
 * with an add, and a second component of a type is deleted and logged, leaving the first in place.
 * The later tests read that state back through mask queries, the recorded blueprint and the search
 * for a side's action points. Asking about an unknown id must not create it, except through
 * entityRecord, which inserts.
 */
#include "StateTestSupport.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentSlots.h"

namespace statetest
{
namespace
{

using namespace components;

// The one is widened to 64 bits before the shift, because shifting a plain int would be undefined
// for types from 32 up. A type must stay below 64 to have a bit.
constexpr uint64_t bit(ComponentType type)
{
  return uint64_t{1} << type;
}

using StoreComponents = StoreTest;

TEST_F(StoreComponents, SecondComponentOfATypeIsRefusedDeletedAndLogged)
{
  const uint32_t id = store.createEntity();
  int deletions = 0;
  add<TestComponent>(id, Position, 1, &deletions);
  // Made after the first add, so that the text holds only what the second one logs.
  LogCapture log;
  add<TestComponent>(id, Position, 2, &deletions);
  const std::string text = log.text();

  // Automatic ids start at 2147483648 and are printed as the unsigned numbers they are.
  ASSERT_EQ(id, 2147483648u);
  EXPECT_NE(text.find("Entity 2147483648 already has a Position"), std::string::npos) << text;
  EXPECT_EQ(deletions, 1) << "the refused component must be deleted";
  // Both components share the deletion counter, so the count of 1 alone does not tell which one
  // went. Value 1 still being there shows it was the second.
  EXPECT_EQ(static_cast<TestComponent*>(store.getComponent(id, Position))->value(), 1);
}

TEST_F(StoreComponents, AddingToAnUnknownIdCreatesARecordWithJustThatBit)
{
  add<TestComponent>(42, Move, 0);
  ASSERT_TRUE(store.entityExists(42));
  EXPECT_EQ(store.entityRecord(42).mask, bit(Move));
  EXPECT_EQ(store.blueprintOf(42), nullptr);
}

TEST_F(StoreComponents, RemovingDeletesTheComponentAndClearsItsBit)
{
  const uint32_t id = store.createEntity();
  int deletions = 0;
  add<TestComponent>(id, Position, 1, &deletions);
  // A second component lets the mask check show that only the Position bit is cleared and the
  // Facing bit stays.
  add<TestComponent>(id, Facing, 1);
  store.removeComponent(id, Position);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(store.getComponent(id, Position), nullptr);
  EXPECT_EQ(store.entityRecord(id).mask, bit(Facing));

  // Removing what is not there changes nothing.
  store.removeComponent(id, Position);
  // Entity 99 was never made, and removing from it must not insert a record the way an add does.
  store.removeComponent(99, Facing);
  EXPECT_FALSE(store.entityExists(99));
}

TEST_F(StoreComponents, DraftIsMovedInWholeAndLeftEmpty)
{
  ComponentSlots draft;
  draft[Facing] = std::make_unique<TestComponent>(Facing, 3);
  draft[AirSupport] = std::make_unique<TestComponent>(AirSupport, 4);
  const uint32_t id = store.createEntity();
  // The draft is taken by reference and emptied slot by slot, so the caller keeps the array but
  // none of its components.
  store.addComponents(draft, id);

  EXPECT_EQ(store.entityRecord(id).mask, bit(Facing) | bit(AirSupport));
  EXPECT_EQ(static_cast<TestComponent*>(store.getComponent(id, AirSupport))->value(), 4);
  EXPECT_EQ(draft[Facing], nullptr);
  EXPECT_EQ(draft[AirSupport], nullptr);
  EXPECT_EQ(store.componentMap(Facing).count(id), 1u);
}

// A whole entity added below ids already in the tables, and one whose draft repeats a component
// it already has: the component lands where lookups and the walks in id order find it, and a
// repeated one is refused, deleted and logged as a single add is.
TEST_F(StoreComponents, DraftsBelowTheHighestIdAndOverAnExistingComponent)
{
  // The order covers three places for an insert: 30 into empty tables, 10 before everything, and
  // 20 between the two. Each value is derived from its id (20 gives Facing 20 and Move 21), so a
  // component filed under the wrong id would show.
  for (const uint32_t id : {30u, 10u, 20u})
  {
    ComponentSlots draft;
    draft[Facing] = std::make_unique<TestComponent>(Facing, static_cast<int>(id));
    draft[Move] = std::make_unique<TestComponent>(Move, static_cast<int>(id) + 1);
    store.addComponents(draft, id);
    EXPECT_EQ(store.entityRecord(id).mask, bit(Facing) | bit(Move)) << id;
  }
  std::vector<uint32_t> order;
  for (const auto& [id, component] : store.componentMap(Move))
  {
    order.push_back(id);
    EXPECT_EQ(static_cast<TestComponent*>(component.get())->value(), static_cast<int>(id) + 1);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{10, 20, 30}));

  int deletions = 0;
  ComponentSlots again;
  // This draft is mixed: entity 20 already has a Facing but no Position. Refusing the first must
  // not keep the second from being added.
  again[Facing] = std::make_unique<TestComponent>(Facing, 99, &deletions);
  again[Position] = std::make_unique<TestComponent>(Position, 5);
  LogCapture log;
  store.addComponents(again, 20);
  const std::string text = log.text();
  EXPECT_NE(text.find("Entity 20 already has a Facing"), std::string::npos) << text;
  EXPECT_EQ(deletions, 1) << "the refused component must be deleted";
  // The slot is emptied even though its component was refused, so the caller is never left with a
  // pointer to a deleted object.
  EXPECT_EQ(again[Facing], nullptr);
  EXPECT_EQ(static_cast<TestComponent*>(store.getComponent(20, Facing))->value(), 20);
  EXPECT_EQ(static_cast<TestComponent*>(store.getComponent(20, Position))->value(), 5);
  EXPECT_EQ(store.entityRecord(20).mask, bit(Facing) | bit(Move) | bit(Position));
}

TEST_F(StoreComponents, MaskQueries)
{
  const uint32_t id = store.createEntity();
  add<TestComponent>(id, Position, 0);
  add<TestComponent>(id, Move, 0);
  const uint32_t missing = 5;

  struct Case
  {
    uint32_t id;
    uint64_t mask;
    bool all;
    bool any;
    bool none;
  };
  // An empty mask is the edge case. An existing entity has all of nothing and none of nothing but
  // not any, giving true, false, true. A missing entity fails "all" even for mask 0, so that query
  // also tells whether the entity exists, while "none" is true for it.
  const Case cases[] = {
      {id, 0, true, false, true},
      {id, bit(Position), true, true, false},
      {id, bit(Position) | bit(Move), true, true, false},
      {id, bit(Position) | bit(Allegiance), false, true, false},
      {id, bit(Allegiance), false, false, true},
      {missing, 0, false, false, true},
      {missing, bit(Position), false, false, true},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(store.hasAllComponents(c.id, c.mask), c.all) << c.id << " " << c.mask;
    EXPECT_EQ(store.hasAnyComponent(c.id, c.mask), c.any) << c.id << " " << c.mask;
    EXPECT_EQ(store.hasNoneOfComponents(c.id, c.mask), c.none) << c.id << " " << c.mask;
  }
  EXPECT_FALSE(store.entityExists(missing));
}

TEST_F(StoreComponents, EntityRecordInsertsAnEmptyRecord)
{
  EXPECT_FALSE(store.entityExists(8));
  // Looking up a record creates it when absent, which is why the other tests ask entityExists
  // about ids that should be missing.
  state::EntityRecord& record = store.entityRecord(8);
  EXPECT_EQ(record.mask, 0u);
  EXPECT_EQ(record.blueprint, nullptr);
  EXPECT_TRUE(store.entityExists(8));
}

TEST_F(StoreComponents, BlueprintIsRecordedAsItsNearestNamedAncestor)
{
  // All three blueprints carry a text, but only this one has a nonzero last argument, and it is
  // the only one the store records. The derived one resolves to it through its parent pointer.
  Blueprint named({}, nullptr, {}, "infantry", 1);
  Blueprint derived({}, &named, {}, "reserve", 0);
  Blueprint unnamed({}, nullptr, {}, "loose", 0);
  const uint32_t id = store.createEntity();

  EXPECT_EQ(store.setBlueprint(id, &derived), &named);
  EXPECT_EQ(store.blueprintOf(id), &named);
  // With no named blueprint up the chain the result is null, and it replaces the one recorded
  // before instead of leaving it.
  EXPECT_EQ(store.setBlueprint(id, &unnamed), nullptr);
  EXPECT_EQ(store.blueprintOf(id), nullptr);

  // No record: nothing stored, no record made.
  EXPECT_EQ(store.setBlueprint(77, &named), nullptr);
  EXPECT_FALSE(store.entityExists(77));
  EXPECT_EQ(store.blueprintOf(77), nullptr);
}

TEST_F(StoreComponents, FindsTheActionPointsOfASideThroughTheirAllegiance)
{
  // Without allegiance the side argument is not used: budget 30 is passed side 3 but stores it
  // nowhere, so a search for side 3 must find nothing.
  const auto addBudget = [&](uint32_t id, bool withAllegiance, uint32_t side, uint32_t perTurn)
  {
    auto points = std::make_unique<ActionPointsComponent>();
    points->perTurn = perTurn;
    store.addComponent(std::move(points), id);
    if (withAllegiance)
    {
      auto allegiance = std::make_unique<AllegianceComponent>();
      allegiance->side = side;
      store.addComponent(std::move(allegiance), id);
    }
  };
  addBudget(10, true, 1, 11);
  addBudget(20, true, 2, 22);
  addBudget(30, false, 3, 33);

  // Asserted, not just expected, because the next line reads through the pointer.
  ASSERT_NE(store.findSideActionPoints(1), nullptr);
  EXPECT_EQ(store.findSideActionPoints(1)->perTurn, 11u);
  ASSERT_NE(store.findSideActionPoints(2), nullptr);
  EXPECT_EQ(store.findSideActionPoints(2)->perTurn, 22u);
  EXPECT_EQ(store.findSideActionPoints(3), nullptr) << "a budget without allegiance names no side";
  EXPECT_EQ(store.findSideActionPoints(4), nullptr);
}

} // namespace
} // namespace statetest
