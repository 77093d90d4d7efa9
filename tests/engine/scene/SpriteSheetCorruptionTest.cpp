// Sprite sheets come from mods: cut, bit-flipped and value-mangled sheets must load only frames that
// lie inside their texture and meshes whose indices name their own vertices, never crash, and leave
// the default pixel format as it was.
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine
{
namespace
{

using spritesheettest::Page;

// The order matters: MangledSheetValues parses the sheets in this order and uses one index for
// both the parsed dictionary and its file name.
const char* const corruptionSheets[] = {"format0.plist", "format1.plist",   "format2.plist",
                                        "format3.plist", "shadowing.plist", "ninepatch.plist"};

// Feeds damaged sheets to the cache and checks what comes out. Both random tests draw their damage
// from next() and pass each load to loadAndCheck, which runs checkFrame on every collected frame.
class SpriteSheetCorruptionTest : public spritesheettest::SheetFixture
{
protected:
  void SetUp() override
  {
    SheetFixture::SetUp();
    Page page(32, 32);
    for (int x = 3; x <= 6; ++x)
      page.paint(x, 0);
    writePage("ninepatch.png", page);
    Page large(64, 64); // every fixture frame fits, so the mutations reach the frames' own keys
    for (int y = 2; y <= 7; ++y)
      large.paint(0, y);
    writePage("mutated.png", large);
  }

  // A linear congruential generator with a fixed start. The test framework builds a new fixture
  // for each test, so a round number in a failure message names the same damage on every run. The
  // low eight bits are dropped because they repeat after short periods; the lowest one simply
  // alternates.
  std::uint32_t next()
  {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }

  // Loads through a fresh cache and checks every frame that came in.
  void loadAndCheck(const std::function<void(std::vector<SpriteFrame*>*)>& loadInto, const std::string& what)
  {
    // Without a fresh cache, frames kept from an earlier round could hide what this load did.
    SpriteFrameCache::discardSingleton();
    std::vector<SpriteFrame*> collected;
    loadInto(&collected);
    EXPECT_EQ(Texture2D::defaultPixelFormat(), savedFormat) << what;
    for (const SpriteFrame* frame : collected)
    {
      checkFrame(*frame, what);
    }
    // Thousands of loads would pile up objects waiting for release, so the pool is emptied after
    // every 64th. This comes after the checks because the collected pointers are plain ones and
    // hold no reference.
    if (++loads % 64 == 0)
    {
      pool->drain();
    }
  }

  // The ASSERT macros return from this function only, so one bad frame does not stop the remaining
  // frames from being checked.
  static void checkFrame(const SpriteFrame& frame, const std::string& what)
  {
    const Texture2D* texture = frame.readTexture();
    ASSERT_NE(texture, nullptr) << what;
    const Box2F& r = frame.rectInPixels;
    // A rotated frame keeps its upright size but lies turned in the texture: 20 x 10 covers 10
    // across and 20 down, so the sides are swapped before the bounds test.
    const float w = frame.rotated ? r.size.height : r.size.width;
    const float h = frame.rotated ? r.size.width : r.size.height;
    // Touching the far edge is allowed, for example x 40 with width 24 in a 64 wide texture. A NaN
    // fails as well, since comparisons with it are false.
    EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && w >= 0 && h >= 0 &&
                r.origin.x + w <= texture->pixelWidth() && r.origin.y + h <= texture->pixelHeight())
        << what;
    const PolygonMesh& mesh = frame.readPolygonMesh();
    // Whole triangles only. A frame without a mesh has no indices and passes both this and the
    // loop.
    EXPECT_EQ(mesh.indexCount % 3, 0u) << what;
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i)
    {
      ASSERT_LT(mesh.indices[i], mesh.vertexCount) << what;
    }
  }

  // Every value of the tree, so that one can be picked and replaced.
  static void gatherValues(Value& value, std::vector<Value*>& out)
  {
    // A parent is added before its children, so the root is at position 0, which lets the caller
    // leave it out.
    out.push_back(&value);
    if (value.readKind() == Value::Kind::StringMap)
    {
      for (auto& entry : value.stringMapRef())
        gatherValues(entry.second, out);
    }
    else if (value.readKind() == Value::Kind::List)
    {
      for (Value& item : value.listRef())
        gatherValues(item, out);
    }
  }

  // Picks one of sixteen replacements: extreme numbers, text that parses to odd or huge values,
  // and containers of the wrong kind. Cases 12 and 13 wrap the original instead, so valid data
  // turns up one level too deep. The default covers only the remaining value, 15.
  Value replacementFor(const Value& original)
  {
    switch (next() % 16)
    {
    case 0:
      return Value(0);
    case 1:
      return Value(-1);
    case 2:
      return Value(std::numeric_limits<std::int32_t>::max());
    case 3:
      return Value(std::numeric_limits<std::int32_t>::min());
    case 4:
      return Value(3.0e38f);
    case 5:
      return Value("nan");
    case 6:
      return Value("{{-5,3},{1e9,2}}");
    case 7:
      return Value("{{2147483647,3},{1e30,1e30}}");
    case 8:
      return Value("0 1 99999 -4 65536");
    case 9:
      return Value("{inf,-inf}");
    case 10:
      return Value(ValueList{});
    case 11:
      return Value(ValueStringMap{});
    case 12:
      return Value(ValueStringMap{{"frames", original}, {"metadata", original}});
    case 13:
      return Value(ValueList{original, original});
    case 14:
      return Value(true);
    default:
      return Value("");
    }
  }

  std::uint32_t seed = 20261215u;
  int loads = 0;
};

TEST_F(SpriteSheetCorruptionTest, CutAndFlippedSheetFiles)
{
  testing::internal::CaptureStdout();
  // The property-list parser and the sheet reader, as a load runs them, without the file round trip.
  auto loadBytes = [this](const std::string& bytes, const std::string& what)
  {
    const ValueStringMap dictionary =
        FileUtils::shared()->readValueMapFromData(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // cache() is called inside the inner lambda, so it runs after loadAndCheck has discarded the
    // old singleton.
    loadAndCheck([&](std::vector<SpriteFrame*>* collected)
                 { cache()->readSheetDictionary(dictionary, "mutated.png", "mutated.plist", collected); },
                 what);
  };
  // Every length of the richest sheet; every fourth length of the others.
  for (const char* name : corruptionSheets)
  {
    const std::string bytes = fixture(name);
    const std::size_t step = std::string(name) == "format3.plist" ? 1 : 4;
    // Starts at length 0, so empty input is covered, and stops before the full length, which would
    // be no cut at all.
    for (std::size_t length = 0; length < bytes.size(); length += step)
    {
      loadBytes(bytes.substr(0, length), std::string(name) + " cut at " + std::to_string(length));
    }
  }
  for (int round = 0; round < 1500; ++round)
  {
    const char* name = corruptionSheets[next() % std::size(corruptionSheets)];
    std::string bytes = fixture(name);
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < flips; ++i)
    {
      // Flips one bit of one byte. The right side is evaluated first, so the bit number is drawn
      // before the position. Two flips can hit the same bit and cancel out.
      bytes[next() % bytes.size()] ^= static_cast<char>(1u << (next() % 8));
    }
    loadBytes(bytes, std::string(name) + " flipped, round " + std::to_string(round));
  }
  // Ends the capture and drops the text that the damaged sheets caused to be logged.
  testing::internal::GetCapturedStdout();
}

TEST_F(SpriteSheetCorruptionTest, MangledSheetValues)
{
  std::vector<ValueStringMap> dictionaries;
  for (const char* name : corruptionSheets)
  {
    const std::string bytes = fixture(name);
    dictionaries.push_back(
        FileUtils::shared()->readValueMapFromData(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    // A dictionary with at least one entry also guarantees that the tree has a value besides the
    // root, without which the modulo in the mangling loop would divide by zero.
    ASSERT_FALSE(dictionaries.back().empty()) << name;
  }
  testing::internal::CaptureStdout();
  for (int round = 0; round < 2000; ++round)
  {
    const std::size_t pick = next() % dictionaries.size();
    Value root(dictionaries[pick]);
    const int changes = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < changes; ++i)
    {
      // Gathered again for every change, because replacing a container destroys the values inside
      // it and leaves earlier pointers to them dangling.
      std::vector<Value*> values;
      gatherValues(root, values);
      // With five values the expression yields 1 to 4.
      Value* target = values[1 + next() % (values.size() - 1)]; // never the root itself
      *target = replacementFor(*target);
    }
    if (root.readKind() != Value::Kind::StringMap)
    {
      continue;
    }
    const std::string plist = corruptionSheets[pick];
    loadAndCheck(
        [&](std::vector<SpriteFrame*>* collected)
        {
          cache()->readSheetDictionary(root.stringMapRef(),
                                       plist == "ninepatch.plist" ? "ninepatch.png" : "page.png", plist,
                                       collected);
        },
        plist + " mangled, round " + std::to_string(round));
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(SpriteSheetCorruptionTest, TheSmallestOriginalWidthReadsAsItsMagnitude)
{
  // The trimmed 4 x 4 region is ordinary and fits the page, so only the original size is put to
  // the test.
  ValueStringMap frame = {{"x", Value(0)},
                          {"y", Value(0)},
                          {"width", Value(4)},
                          {"height", Value(4)},
                          {"originalWidth", Value(std::numeric_limits<std::int32_t>::min())},
                          {"originalHeight", Value(-4)}};
  const ValueStringMap sheet = {{"frames", Value(ValueStringMap{{"edge.png", Value(frame)}})}};
  cache()->readSheetDictionary(sheet, "page.png", "edge.plist", nullptr);
  const SpriteFrame* edge = cache()->lookupFrameNamed("edge.png");
  ASSERT_NE(edge, nullptr);
  // The magnitude of the smallest 32-bit integer is 2147483648, one more than that type can hold,
  // so negating it as an integer would overflow. As a power of two it is exact in a float.
  EXPECT_FLOAT_EQ(edge->untrimmedSizeInPixels.width, 2147483648.0f);
  EXPECT_FLOAT_EQ(edge->untrimmedSizeInPixels.height, 4.0f);
}

} // namespace
} // namespace engine
