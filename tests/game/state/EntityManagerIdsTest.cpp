/*
 * Checks how the store hands out entity ids: automatic ones count up from 2147483648, and ids
 * chosen by the caller are accepted or refused by value and spawn type. An accepted id above that
 * limit pushes the counter past itself, a refused one leaves it alone, and destroying the highest
 * entity lowers it again. The tests mostly read the counter through the next createEntity call,
 * which itself uses up an id, so the order of calls matters.
 */
#include "StateTestSupport.h"

namespace statetest
{
namespace
{

using components::Position;
using state::FIRST_AUTOMATIC_ID;
using state::NO_ENTITY;

using EntityIds = StoreTest;

TEST_F(EntityIds, AutomaticIdsCountUpFromTheLimitAndRestartAfterClear)
{
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID);
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID + 1);
  store.clear();
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID);
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID + 1);
}

TEST_F(EntityIds, ManualIdAboveTheLimitIsAllowedOnlyForSomeSpawnTypes)
{
  // Spawn types 0, 2, 4 and 7 must use ids below 0x80000000; others, and unknown types, may not.
  const bool allowed[] = {false, true, false, true, false, true, true, false, true, true};
  for (uint32_t spawnType = 0; spawnType < 10; ++spawnType)
  {
    // Each round asks for the same id, so without clearing, a round after an accepted one would be
    // refused because the id is taken.
    store.clear();
    LogCapture log;
    const bool created = store.createEntityWithId(FIRST_AUTOMATIC_ID + 5, spawnType);
    const std::string text = log.text();
    EXPECT_EQ(created, allowed[spawnType]) << "spawn type " << spawnType;
    EXPECT_EQ(store.entityExists(FIRST_AUTOMATIC_ID + 5), allowed[spawnType]) << "spawn type " << spawnType;
    if (allowed[spawnType])
    {
      // The counter jumps past the accepted id, from the limit to limit + 6, and does not fill the
      // five ids skipped below it.
      EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID + 6) << "spawn type " << spawnType;
    }
    else
    {
      EXPECT_NE(
          text.find("Tried to create entity with manually-assigned ID 2147483653, which is greater than "
                    "or equal to the limit (2147483648)."),
          std::string::npos)
          << text;
      EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID) << "spawn type " << spawnType;
    }
  }
}

TEST_F(EntityIds, ManualIdsAreRefusedForTheSentinelAndForTakenIds)
{
  struct Case
  {
    uint32_t id;
    uint32_t spawnType;
    const char* message;
  };
  // Takes id 7 for the last two cases. Spawn types 1 and 9 may go above the limit, so the sentinel
  // is refused for its own sake and not for its size.
  ASSERT_TRUE(store.createEntityWithId(7, 9));
  const Case cases[] = {
      {NO_ENTITY, 1, "Tried to create entity with sentinel value (used to mean \"none\")"},
      {NO_ENTITY, 9, "Tried to create entity with sentinel value (used to mean \"none\")"},
      {7, 1, "There is already an entity with the ID 7"},
      {7, 0, "There is already an entity with the ID 7"},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(store.createEntityWithId(c.id, c.spawnType));
    const std::string text = log.text();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("warning"), std::string::npos) << text;
  }
  // A manual id below the limit leaves the automatic ids alone.
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID);
}

// Automatic ids and ids from saved states reach 2^31 and beyond: messages print them unsigned.
TEST_F(EntityIds, IdsFromTwoToThe31stUpArePrintedUnsigned)
{
  // 2147483648 is the first value a signed 32-bit integer cannot hold. Printed as signed it would
  // come out as -2147483648, and 0xFFFFFFFE as -2.
  ASSERT_TRUE(store.createEntityWithId(0x80000000, state::SavedEntity));
  const struct
  {
    uint32_t id;
    uint32_t spawnType;
    const char* message;
  } cases[] = {
      {0x80000000, state::SavedEntity, "There is already an entity with the ID 2147483648"},
      {0xFFFFFFFE, state::ScenarioEntity,
       "Tried to create entity with manually-assigned ID 4294967294, which is greater than or equal to the "
       "limit (2147483648)."},
  };
  for (const auto& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(store.createEntityWithId(c.id, c.spawnType));
    const std::string text = log.text();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

TEST_F(EntityIds, RunningOutOfIdsCreatesNothing)
{
  // The highest usable id: the next count would be the sentinel, so createEntity has to log and
  // return NO_ENTITY without making a record.
  ASSERT_TRUE(store.createEntityWithId(0xFFFFFFFE, state::SavedEntity));
  LogCapture log;
  EXPECT_EQ(store.createEntity(), NO_ENTITY);
  EXPECT_NE(log.text().find("Run out of entity IDs!"), std::string::npos);
  EXPECT_FALSE(store.entityExists(NO_ENTITY));
}

TEST_F(EntityIds, DestroyingTheNewestAutomaticEntityReusesItsId)
{
  const uint32_t first = store.createEntity();
  const uint32_t second = store.createEntity();
  const uint32_t third = store.createEntity();
  // The ids so far are limit + 0, + 1 and + 2. Removing + 2 leaves + 1 as the highest, so + 2 is
  // given out again.
  store.destroyEntity(third, systems::RemovalReason::Destroyed);
  EXPECT_EQ(store.createEntity(), third);

  // Destroying an older one does not lower the counter.
  store.destroyEntity(first, systems::RemovalReason::Destroyed);
  // Entity + 2 still exists, so the count goes on to + 3 and the gap at + 0 is not filled.
  EXPECT_EQ(store.createEntity(), third + 1);

  // With every automatic entity gone the count starts over.
  store.destroyEntity(third + 1, systems::RemovalReason::Destroyed);
  store.destroyEntity(third, systems::RemovalReason::Destroyed);
  store.destroyEntity(second, systems::RemovalReason::Destroyed);
  // Entity 12 is now the only one left. Ids below the limit do not count towards the highest, so
  // the next automatic id is the limit and not 13.
  ASSERT_TRUE(store.createEntityWithId(12, state::ScenarioEntity));
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID);
}

TEST_F(EntityIds, DestroyingASavedEntityAboveTheLimitLowersTheCounterToTheHighestLeft)
{
  ASSERT_TRUE(store.createEntityWithId(FIRST_AUTOMATIC_ID + 3, state::SavedEntity));
  ASSERT_TRUE(store.createEntityWithId(FIRST_AUTOMATIC_ID + 9, state::SavedEntity));
  store.destroyEntity(FIRST_AUTOMATIC_ID + 9, systems::RemovalReason::Retired);
  // With + 9 gone the highest left is + 3, so the counter falls from + 10 to + 4, neither staying
  // put nor dropping back to the limit.
  EXPECT_EQ(store.createEntity(), FIRST_AUTOMATIC_ID + 4);
}

} // namespace
} // namespace statetest
