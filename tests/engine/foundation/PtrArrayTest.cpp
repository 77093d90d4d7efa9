#include "engine/foundation/PtrArray.h"
#include "engine/runtime/memory/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records its own destruction so the tests can see which reference was the last.
struct Counted : engine::Ref
{
  Counted(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  ~Counted() override { log.push_back(name); }
  std::vector<std::string>& log;
  std::string name;
};

TEST(PtrArrayTest, HoldsOneReferencePerEntryAndReleasesLastToFirst)
{
  std::vector<std::string> destroyed;
  engine::PtrArray* array = engine::PtrArray::make(0);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->capacity, 7);
  ASSERT_TRUE(array->reserveExtra(9));
  EXPECT_EQ(array->capacity, 14);
  for (const char* name : {"a", "b", "c"})
  {
    auto* object = new Counted(destroyed, name);
    array->append(object);
    object->dropReference();
  }
  EXPECT_EQ(array->indexOf(array->items[1]), 1);
  EXPECT_FALSE(array->holds(nullptr));

  array->eraseIndex(0, true);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a"}));
  ASSERT_EQ(array->count, 2);
  EXPECT_EQ(static_cast<Counted*>(array->items[0])->name, "b");

  engine::PtrArray::destroy(array);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "c", "b"}));
}

TEST(PtrArrayTest, EraseWithoutReleaseLeavesTheObjectAlive)
{
  std::vector<std::string> destroyed;
  engine::PtrArray* array = engine::PtrArray::make(2);
  auto* object = new Counted(destroyed, "kept");
  array->append(object);
  array->eraseIndex(0, false);
  EXPECT_EQ(array->count, 0);
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(object->readReferenceCount(), 2u);
  object->dropReference();
  object->dropReference();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"kept"}));
  engine::PtrArray::destroy(array);
}

TEST(RawPtrArrayTest, InsertsInPlaceAndDoublesWhenTheNextInsertWouldFillIt)
{
  engine::RawPtrArray* array = engine::RawPtrArray::make(0);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->capacity, 7);
  int values[8] = {};
  for (int i = 0; i < 6; ++i)
  {
    ASSERT_TRUE(array->insertAt(&values[i], array->count));
  }
  EXPECT_EQ(array->capacity, 7);
  // The seventh value (count 6 before it) doubles the capacity first.
  ASSERT_TRUE(array->insertAt(&values[6], 0));
  EXPECT_EQ(array->capacity, 14);
  EXPECT_EQ(array->count, 7);
  EXPECT_EQ(array->items[0], &values[6]);
  EXPECT_EQ(array->items[1], &values[0]);
  EXPECT_EQ(array->items[6], &values[5]);
  ASSERT_TRUE(array->insertAt(&values[7], 3));
  EXPECT_EQ(array->items[3], &values[7]);
  EXPECT_EQ(array->items[4], &values[2]);

  ASSERT_TRUE(array->eraseAt(0));
  EXPECT_EQ(array->items[0], &values[0]);
  ASSERT_TRUE(array->eraseAt(array->count - 1));
  EXPECT_EQ(array->count, 6);
  EXPECT_EQ(array->items[5], &values[4]);
  engine::RawPtrArray::destroy(array);
  engine::RawPtrArray::destroy(nullptr);
}

TEST(RawPtrArrayTest, IndexesOutsideTheArrayAreRefused)
{
  engine::RawPtrArray* array = engine::RawPtrArray::make(2);
  int value = 0;
  EXPECT_FALSE(array->insertAt(&value, 1));
  EXPECT_FALSE(array->insertAt(&value, -1));
  EXPECT_FALSE(array->eraseAt(0));
  ASSERT_TRUE(array->insertAt(&value, 0));
  EXPECT_FALSE(array->eraseAt(1));
  EXPECT_FALSE(array->eraseAt(-1));
  EXPECT_EQ(array->count, 1);
  engine::RawPtrArray::destroy(array);
}

} // namespace
