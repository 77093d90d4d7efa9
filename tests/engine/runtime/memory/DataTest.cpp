#include "engine/runtime/memory/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

unsigned char* heapCopy(const char* text)
{
  const std::size_t length = std::strlen(text);
  auto* block = static_cast<unsigned char*>(std::malloc(length));
  std::memcpy(block, text, length);
  return block;
}

engine::Data dataOf(const char* text)
{
  engine::Data data;
  data.adoptBytes(heapCopy(text), static_cast<std::int64_t>(std::strlen(text)));
  return data;
}

TEST(DataTest, NewBufferIsEmptyAndSharedEmptyIsEmpty)
{
  engine::Data data;
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ(data.readBytes(), nullptr);
  EXPECT_EQ(data.readLength(), 0);
  EXPECT_TRUE(engine::Data::sharedEmpty.isEmpty());
}

TEST(DataTest, AdoptedBlockIsOwnedWithoutCopying)
{
  unsigned char* block = heapCopy("abc");
  engine::Data data;
  data.adoptBytes(block, 3);
  EXPECT_FALSE(data.isEmpty());
  EXPECT_EQ(data.readBytes(), block);
  EXPECT_EQ(data.readLength(), 3);
  // Freed by the destructor; the leak checker reports the block otherwise.
}

TEST(DataTest, EmptinessIsANullBlockOrAZeroLength)
{
  engine::Data zeroLength;
  zeroLength.adoptBytes(static_cast<unsigned char*>(std::malloc(4)), 0);
  EXPECT_TRUE(zeroLength.isEmpty());
  engine::Data nullBlock;
  nullBlock.adoptBytes(nullptr, 5);
  EXPECT_TRUE(nullBlock.isEmpty());
}

TEST(DataTest, CopyDuplicatesTheBytes)
{
  engine::Data original = dataOf("hello");
  engine::Data copy(original);
  ASSERT_EQ(copy.readLength(), 5);
  EXPECT_NE(copy.readBytes(), original.readBytes());
  EXPECT_EQ(std::memcmp(copy.readBytes(), "hello", 5), 0);
  copy.readBytes()[0] = 'J';
  EXPECT_EQ(original.readBytes()[0], 'h');
}

TEST(DataTest, CopyOfZeroLengthOrNegativeLengthIsEmptyWithNullBlock)
{
  for (std::int64_t length : {std::int64_t{0}, std::int64_t{-3}})
  {
    engine::Data source;
    source.adoptBytes(static_cast<unsigned char*>(std::malloc(4)), length);
    engine::Data copy(source);
    EXPECT_EQ(copy.readBytes(), nullptr) << length;
    EXPECT_EQ(copy.readLength(), 0) << length;
    // A negative length is still owned and freed with its buffer.
  }
}

TEST(DataTest, MoveHandsTheBlockOver)
{
  engine::Data source = dataOf("xyz");
  unsigned char* block = source.readBytes();
  engine::Data moved(std::move(source));
  EXPECT_EQ(moved.readBytes(), block);
  EXPECT_EQ(moved.readLength(), 3);
  EXPECT_TRUE(source.isEmpty());
  EXPECT_EQ(source.readBytes(), nullptr);
  EXPECT_EQ(source.readLength(), 0);
}

TEST(DataTest, MoveAssignmentFreesTheOldBlockAndTakesTheNew)
{
  engine::Data target = dataOf("old");
  engine::Data source = dataOf("newer");
  unsigned char* block = source.readBytes();
  target = std::move(source);
  EXPECT_EQ(target.readBytes(), block);
  EXPECT_EQ(target.readLength(), 5);
  EXPECT_TRUE(source.isEmpty());
  // The old block was freed: the leak checker would report it otherwise.
}

TEST(DataTest, MoveAssignmentIntoItselfChangesNothing)
{
  engine::Data data = dataOf("same");
  unsigned char* block = data.readBytes();
  engine::Data& alias = data;
  data = std::move(alias);
  EXPECT_EQ(data.readBytes(), block);
  EXPECT_EQ(data.readLength(), 4);
}

TEST(DataTest, FreeBytesEmptiesAndTheBufferCanAdoptAgain)
{
  engine::Data data = dataOf("one");
  data.freeBytes();
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ(data.readBytes(), nullptr);
  data.adoptBytes(heapCopy("two!"), 4);
  EXPECT_EQ(data.readLength(), 4);
  EXPECT_EQ(std::memcmp(data.readBytes(), "two!", 4), 0);
}

TEST(DataTest, AdoptingNullLetsGoOfTheBlockWithoutFreeingIt)
{
  engine::Data data = dataOf("kept");
  unsigned char* block = data.readBytes();
  data.adoptBytes(nullptr, 0);
  EXPECT_TRUE(data.isEmpty());
  // The caller took the block over; it is still valid.
  EXPECT_EQ(std::memcmp(block, "kept", 4), 0);
  std::free(block);
}

} // namespace
