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

} // namespace
