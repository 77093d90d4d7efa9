/*
 * Reads values, texts and matrices from byte arrays through BundleReader and checks its cursor at
 * the edges of the data. attach() must come before any read and can be called again to start on
 * other bytes. A read that runs short reports failure and uses up the rest, so later reads fail
 * too instead of starting in the middle of a value.
 */
#include "engine/models3d/BundleReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using engine::BundleReader;

TEST(BundleReader, ReadItemsCountsOnlyWholeItems)
{
  const unsigned char bytes[14] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0};
  BundleReader reader;
  reader.attach(bytes, sizeof(bytes));
  std::uint32_t values[2] = {};
  EXPECT_EQ(reader.readItems(values, 4, 2), 2);
  EXPECT_EQ(values[1], 2u);
  EXPECT_EQ(reader.readPosition(), 8);
  // Six bytes remain: one whole item arrives, the half item is not counted as read, and the cursor
  // moves to the end so nothing later reads the stray bytes.
  std::uint32_t more[2] = {};
  EXPECT_EQ(reader.readItems(more, 4, 2), 1);
  EXPECT_EQ(more[0], 3u);
  EXPECT_EQ(reader.readPosition(), 14);
  EXPECT_EQ(reader.readItems(more, 4, 1), 0);

  BundleReader empty;
  EXPECT_EQ(empty.readItems(more, 4, 1), 0);
  // Without attached data even position 0 cannot be sought.
  EXPECT_FALSE(empty.seekTo(0, 0));
}

TEST(BundleReader, TextLongerThanTheDataIsRefused)
{
  // Count 10, but only 5 bytes follow.
  const unsigned char cut[9] = {10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'};
  BundleReader reader;
  reader.attach(cut, sizeof(cut));
  std::string text = "stale";
  EXPECT_FALSE(reader.readTextChecked(text));
  EXPECT_TRUE(text.empty());
  std::uint32_t next = 0;
  // Five bytes follow the count, enough for this value, yet it fails: a refused text leaves
  // nothing to read.
  EXPECT_FALSE(reader.readValue(next));

  const unsigned char whole[10] = {2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0};
  reader.attach(whole, sizeof(whole));
  EXPECT_EQ(reader.readText(), "hi");
  // A count of 0 is a valid empty text; the next call fails because no count is left.
  EXPECT_TRUE(reader.readTextChecked(text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(reader.readTextChecked(text));
}

TEST(BundleReader, MatrixNeedsAllSixtyFourBytes)
{
  unsigned char bytes[64];
  for (int i = 0; i < 16; ++i)
  {
    const float value = static_cast<float>(i);
    std::memcpy(bytes + 4 * i, &value, 4);
  }
  BundleReader reader;
  engine::Matrix4F matrix;
  reader.attach(bytes, 64);
  ASSERT_TRUE(reader.readMatrix4F(matrix));
  EXPECT_EQ(matrix.m[0], 0.0f);
  EXPECT_EQ(matrix.m[15], 15.0f);
  // 63 and 61 bytes still hold 15 whole floats, but a matrix is read entirely or refused.
  for (int size : {63, 61, 10})
  {
    SCOPED_TRACE(size);
    reader.attach(bytes, size);
    EXPECT_FALSE(reader.readMatrix4F(matrix));
    EXPECT_EQ(reader.readRemaining(), 0);
  }
}

TEST(BundleReader, SeeksStayInsideTheData)
{
  const unsigned char bytes[8] = {};
  BundleReader reader;
  reader.attach(bytes, 8);
  // The second argument is the origin: 0 the start, 1 the current position, 2 the end. So 6 - 2
  // gives 4, and 8 - 8 gives 0.
  EXPECT_TRUE(reader.seekTo(6, 0));
  EXPECT_TRUE(reader.seekTo(-2, 1));
  EXPECT_EQ(reader.readPosition(), 4);
  EXPECT_TRUE(reader.seekTo(-8, 2));
  EXPECT_EQ(reader.readPosition(), 0);
  EXPECT_TRUE(reader.seekTo(8, 0));
  EXPECT_FALSE(reader.seekTo(9, 0));
  EXPECT_FALSE(reader.seekTo(1, 2));
  EXPECT_FALSE(reader.seekTo(-1, 0));
  EXPECT_FALSE(reader.seekTo(0, 3));
  // Refused seeks leave the cursor where the last good one put it, at the end.
  EXPECT_EQ(reader.readPosition(), 8);
  EXPECT_TRUE(reader.canHold(0, 4));
  reader.seekTo(0, 0);
  EXPECT_TRUE(reader.canHold(2, 4));
  EXPECT_FALSE(reader.canHold(3, 4));
  // In 32 bits this product would wrap to 0xFFFFFFFC, which is -4 as a signed number and would
  // seem to fit.
  EXPECT_FALSE(reader.canHold(0xFFFFFFFFu, 4));
}

} // namespace
