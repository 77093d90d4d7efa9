// The quad array of a texture atlas: insertion, removal, capacity changes and refused indices.
#include "engine/render/TextureAtlas.h"
#include "tests/engine/render/RenderTestKit.h"

#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;

// Quads told apart by their red channel; 0 is an untouched (zeroed) quad.
std::vector<int> reds(const TextureAtlas& atlas)
{
  // Reads only the quads in use, so whatever lies in the storage past the count stays out of the
  // result.
  std::vector<int> values;
  for (std::uint64_t i = 0; i < atlas.quadCount(); ++i)
    values.push_back(atlas.readQuads()[i].topLeft.r);
  return values;
}

using testsupport::capturedLog;

// The atlas is reference counted and the fixture holds the one reference made by new. The
// destructor body drops it while the device member still exists.
class TextureAtlasTest : public ::testing::Test
{
protected:
  TextureAtlasTest() : atlas(new TextureAtlas) {}
  ~TextureAtlasTest() override { atlas->dropReference(); }

  // Overwrites from index 0 up and never lowers the count. The capacity must cover the list, since
  // writes beyond it are refused.
  void fill(std::initializer_list<std::uint8_t> values)
  {
    std::uint64_t i = 0;
    for (std::uint8_t red : values)
      atlas->writeQuad(rendertest::quadAt(0, 0, red), i++);
  }

  // Declared before the atlas so that the device is in place when the atlas is made.
  testsupport::ScopedRecordingDevice device;
  TextureAtlas* atlas;
};

TEST_F(TextureAtlasTest, PreparationFillsTheIndexPatternAndHoldsTheTexture)
{
  auto* texture = new Texture2D;
  ASSERT_TRUE(atlas->prepare(texture, 2));
  EXPECT_EQ(texture->readReferenceCount(), 2u);
  // Six indices make two triangles for each quad's four corners: 0, 1, 2 and 3, 2, 1. The next
  // quad repeats the pattern with 4 added.
  EXPECT_EQ(std::vector<std::uint16_t>(atlas->readIndices(), atlas->readIndices() + 12),
            (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
  EXPECT_TRUE(atlas->isDirty());
  EXPECT_EQ(atlas->quadCount(), 0u);
  atlas->assignTexture(nullptr);
  EXPECT_EQ(texture->readReferenceCount(), 1u);
  texture->dropReference();

  // Capacity 0 is a valid request: it succeeds and leaves both arrays null.
  ASSERT_TRUE(atlas->prepare(nullptr, 0));
  EXPECT_EQ(atlas->readQuads(), nullptr);
  EXPECT_EQ(atlas->readIndices(), nullptr);
}

TEST_F(TextureAtlasTest, WritingBeyondTheCountRaisesItAndLeavesTheGapZero)
{
  ASSERT_TRUE(atlas->prepare(nullptr, 10));
  // Preparation leaves the atlas dirty, so the flag is cleared first to show that the write sets
  // it.
  atlas->assignDirty(false);
  atlas->writeQuad(rendertest::quadAt(0, 0, 9), 5);
  EXPECT_EQ(atlas->quadCount(), 6u);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{0, 0, 0, 0, 0, 9}));
  EXPECT_TRUE(atlas->isDirty());
}

TEST_F(TextureAtlasTest, InsertAndRemoveShiftTheFollowingQuads)
{
  ASSERT_TRUE(atlas->prepare(nullptr, 8));
  fill({1, 2, 3});
  atlas->placeQuadAt(rendertest::quadAt(0, 0, 7), 1);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 7, 2, 3}));
  // An index equal to the count appends; 4 is valid here with four quads in use.
  atlas->placeQuadAt(rendertest::quadAt(0, 0, 8), 4);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 7, 2, 3, 8}));
  atlas->removeQuad(0);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{7, 2, 3, 8}));
  // Removing the last quad has nothing to shift and only lowers the count.
  atlas->removeQuad(3);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{7, 2, 3}));
  atlas->dropAllQuads();
  EXPECT_EQ(atlas->quadCount(), 0u);
}

TEST_F(TextureAtlasTest, CapacityGrowsWithZeroedQuadsAndShrinksTheCountInUse)
{
  ASSERT_TRUE(atlas->prepare(nullptr, 2));
  fill({1, 2});
  ASSERT_TRUE(atlas->changeCapacity(10));
  EXPECT_EQ(atlas->capacity(), 10u);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 2}));
  EXPECT_EQ(atlas->readQuads()[9].bottomRight.u, 0.0f);
  // Growth must extend the index pattern too. Entry 57 is the fourth index of quad 9, whose
  // corners start at 36, so it holds 39.
  EXPECT_EQ(atlas->readIndices()[6 * 9 + 3], 4 * 9 + 3);
  fill({1, 2, 3, 4, 5, 6, 7});
  // Seven quads are in use; shrinking cuts the count to the new capacity and keeps the first four.
  ASSERT_TRUE(atlas->changeCapacity(4));
  EXPECT_EQ(atlas->quadCount(), 4u);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_TRUE(atlas->changeCapacity(0));
  EXPECT_EQ(atlas->quadCount(), 0u);
  EXPECT_EQ(atlas->readQuads(), nullptr);
}

TEST_F(TextureAtlasTest, IndicesOutsideTheStorageOrTheQuadsInUseAreRefusedAndLogged)
{
  ASSERT_TRUE(atlas->prepare(nullptr, 3));
  fill({1, 2});
  // The limits differ: a write may go up to the capacity of 3, while insertion and removal are
  // bound by the 2 quads in use. Adding 2 to the count would make 4 and pass the capacity.
  const std::string log = capturedLog(
      [&]
      {
        atlas->writeQuad(rendertest::quadAt(0, 0, 9), 3);
        atlas->placeQuadAt(rendertest::quadAt(0, 0, 9), 3); // beyond the count
        atlas->removeQuad(2);
        atlas->addToQuadCount(2);
      });
  EXPECT_NE(log.find("refused to write quad 3 beyond the capacity of 3"), std::string::npos) << log;
  EXPECT_NE(log.find("refused to insert a quad at 3 with 2 of 3 quads in use"), std::string::npos) << log;
  EXPECT_NE(log.find("refused to remove quad 2 with 2 quads in use"), std::string::npos) << log;
  EXPECT_NE(log.find("refused 2 more quads"), std::string::npos) << log;
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 2}));

  // A full atlas refuses an insertion even at a valid index.
  atlas->writeQuad(rendertest::quadAt(0, 0, 3), 2);
  // Index 0 is within the quads in use, but with 3 of 3 taken the shift would push the last quad
  // out of the storage.
  const std::string full = capturedLog([&] { atlas->placeQuadAt(rendertest::quadAt(0, 0, 9), 0); });
  EXPECT_NE(full.find("refused to insert"), std::string::npos);
  EXPECT_EQ(reds(*atlas), (std::vector<int>{1, 2, 3}));
}

TEST_F(TextureAtlasTest, DescriptionNamesTheQuadCount)
{
  ASSERT_TRUE(atlas->prepare(nullptr, 4));
  fill({1, 2, 3});
  EXPECT_EQ(atlas->describe(), "<TextureAtlas | totalQuads = 3>");
}

} // namespace
