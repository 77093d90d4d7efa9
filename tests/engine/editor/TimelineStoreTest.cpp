// The timeline store: actions built from the animation tables of a binary layout (timelines sorted by
// property, keys read with their defaults, blend numbers mapped, ranges registered), the JSON form's
// defaults, and the cache that parses a file once and hands each caller its own copy.
#include "engine/editor/TimelineStore.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/support/DeepJson.h"

#include "engine/editor/LayoutFile_generated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace editor;
using namespace editor::timeline;
namespace fb = flatbuffers;

// A document of the given timelines and ranges, with the speed only when given.
std::vector<std::uint8_t>
actionDocument(const std::function<std::vector<fb::Offset<CsbTimeline>>(fb::FlatBufferBuilder&)>& timelines,
               const std::vector<std::tuple<std::string, int, int>>& ranges, std::optional<float> speed,
               int duration = 60)
{
  // FlatBuffers cannot build one table while another is open, so strings, vectors and child tables
  // are all finished before the table that refers to them is started: timelines and ranges first,
  // then the action, then the document.
  fb::FlatBufferBuilder builder;
  auto list = builder.CreateVector(timelines(builder));
  std::vector<fb::Offset<CsbAnimationInfo>> infos;
  for (const auto& [name, first, last] : ranges)
  {
    infos.push_back(CreateCsbAnimationInfo(builder, builder.CreateString(name), first, last));
  }
  auto infoList = builder.CreateVector(infos);
  CsbActionBuilder action(builder);
  action.add_duration(duration);
  // Left out entirely when not given, so that a test can see what the reader makes of a missing
  // speed.
  if (speed)
  {
    action.add_speed(*speed);
  }
  action.add_timelines(list);
  auto actionOffset = action.Finish();
  CsbDocumentBuilder document(builder);
  document.add_action(actionOffset);
  document.add_animation_list(infoList);
  builder.Finish(document.Finish());
  // Copies the bytes out, because the builder owns its buffer and frees it on return.
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// Makes a timeline with a single position key. The index serves as both the key's frame index and
// its x value, and the tag lets a test recognise the timeline after sorting.
fb::Offset<CsbTimeline> positionTimeline(fb::FlatBufferBuilder& b, const std::string& property, int tag,
                                         int index)
{
  const CsbVec2 point(static_cast<float>(index), 2.0f);
  auto key = CreateCsbPositionKey(b, index, true, &point);
  std::vector<fb::Offset<CsbFrame>> frames{CreateCsbFrame(b, key)};
  return CreateCsbTimeline(b, b.CreateString(property), tag, b.CreateVector(frames));
}

// The store's cache lives as long as the process: every file name a test uses is made unique.
class TimelineStoreTest : public editortest::EditorFixture
{
protected:
  static std::string uniqueName(const std::string& name)
  {
    // Shared by all tests in the process, so the same short name gives a different path at each
    // call: "store-test/1/ranges.csb", then "store-test/2/junk.csb".
    static int serial = 0;
    return "store-test/" + std::to_string(++serial) + "/" + name;
  }

  ActionTimeline* build(const std::vector<std::uint8_t>& bytes)
  {
    // Builds straight from the bytes with no file name, so these tests do not depend on what the
    // cache holds.
    return TimelineStore::singleton()->buildActionFromCsb(editortest::dataOf(bytes));
  }
};

TEST_F(TimelineStoreTest, TimelinesAreAttachedInPropertyOrderAndEmptyPropertiesSkipped)
{
  auto bytes = actionDocument(
      [](fb::FlatBufferBuilder& b)
      {
        return std::vector<fb::Offset<CsbTimeline>>{
            positionTimeline(b, "Scale", 1, 0),    positionTimeline(b, "Position", 2, 1),
            positionTimeline(b, "", 9, 0),         positionTimeline(b, "Alpha", 3, 0),
            positionTimeline(b, "Position", 4, 2), positionTimeline(b, "Unknown", 5, 0)};
      },
      {}, 1.5f);
  ActionTimeline* action = build(bytes);
  ASSERT_NE(action, nullptr);
  std::vector<int> tags;
  for (Timeline* timeline : action->readTimelineList())
  {
    tags.push_back(timeline->readActionTag());
  }
  // By property name: Alpha (3), Position (2, 4), Scale (1), Unknown (5). The two Position
  // timelines keep the order they were written in, and tag 9 is missing because its property is
  // empty.
  EXPECT_EQ(tags, (std::vector<int>{3, 2, 4, 1, 5}));
  EXPECT_EQ(action->readDuration(), 60);
  EXPECT_FLOAT_EQ(action->readSpeed(), 1.5f);
  // "Scale" reads the two-value slot, which these keys leave absent; "Unknown" reads nothing.
  EXPECT_TRUE(action->readTimelineList()[3]->readFrames().empty());
  EXPECT_TRUE(action->readTimelineList()[4]->readFrames().empty());
  // Entry 2 is the timeline with tag 4, whose key was written with index 2.
  auto* position = dynamic_cast<PositionFrame*>(action->readTimelineList()[2]->readFrames()[0]);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->readIndex(), 2u);
  EXPECT_FLOAT_EQ(position->readPosition().y, 2.0f);
}

TEST_F(TimelineStoreTest, KeysAreReadWithTheirDefaults)
{
  // The sheet has no frames at all; a texture key needs only the file to exist for its frame name
  // to be kept.
  writeBytes("sheet.plist", "<plist/>");
  writePage("image.png", spritesheettest::Page(4, 4));
  auto bytes = actionDocument(
      [](fb::FlatBufferBuilder& b)
      {
        std::vector<fb::Offset<CsbTimeline>> list;
        // Adds a timeline with one key. Timelines of equal property keep the order of these calls
        // after sorting, which the numbered lookups below rely on.
        const auto one = [&b, &list](const char* property, fb::Offset<CsbFrame> frame)
        {
          std::vector<fb::Offset<CsbFrame>> frames{frame};
          list.push_back(CreateCsbTimeline(b, b.CreateString(property), 0, b.CreateVector(frames)));
        };
        // An alpha key without a value and a boolean key without a value.
        CsbIntKeyBuilder alpha(b);
        alpha.add_frame_index(4);
        auto alphaKey = alpha.Finish();
        // A frame has one slot for each kind of key, and the zeros are null offsets for the unused
        // ones. The slots run position, scale, colour, texture, event, integer, boolean, inner
        // action, blend, so the alpha key goes in the sixth.
        one("Alpha", CreateCsbFrame(b, 0, 0, 0, 0, 0, alphaKey));
        CsbBoolKeyBuilder visible(b);
        auto visibleKey = visible.Finish();
        one("VisibleForFrame", CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, visibleKey));
        // An easing table without a kind or points; a key with a custom curve.
        CsbEasingBuilder plain(b);
        auto plainEasing = plain.Finish();
        const CsbVec2 scale(2, 3);
        one("Scale", CreateCsbFrame(b, 0, CreateCsbScaleKey(b, 1, false, &scale, plainEasing)));
        std::vector<CsbVec2> points{CsbVec2(0, 0), CsbVec2(0.25f, 0.5f)};
        auto curve = CreateCsbEasing(b, 7, b.CreateVectorOfStructs(points));
        one("RotationSkew", CreateCsbFrame(b, 0, CreateCsbScaleKey(b, 2, true, &scale, curve)));
        // The temporary blend struct lives until the end of the whole expression, long enough for
        // its values to be copied into the buffer.
        one("BlendFunc",
            CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0, 0,
                           CreateCsbBlendKey(b, 0, true, std::make_unique<CsbBlendFunc>(770, 771).get())));
        // A blend key with nothing in it, to compare with the filled one just before.
        CsbBlendKeyBuilder noBlend(b);
        auto noBlendKey = noBlend.Finish();
        one("BlendFunc", CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, noBlendKey));
        const auto texture = [&](const char* path, const char* sheet, int type)
        {
          auto resource = CreateCsbResource(b, b.CreateString(path), b.CreateString(sheet), type);
          one("FileData", CreateCsbFrame(b, 0, 0, 0, CreateCsbTextureKey(b, 0, true, resource)));
        };
        // Five cases, read back in this order: a frame of an existing sheet, a frame of a missing
        // sheet, an existing file, a missing file, and an existing file under a type that is
        // neither 0 nor 1.
        texture("dot", "sheet.plist", 1);
        texture("dot", "missing.plist", 1);
        texture("image.png", "", 0);
        texture("nothing.png", "", 0);
        texture("image.png", "", 2);
        // The arguments are alpha, red, green, blue, so 9 is the alpha.
        const CsbColor colour(9, 10, 20, 30);
        one("CColor", CreateCsbFrame(b, 0, 0, CreateCsbColorKey(b, 0, true, &colour)));
        one("ActionValue", CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0,
                                          CreateCsbInnerActionKey(b, 3, true, 1, b.CreateString("run"), 6)));
        one("ZOrder", CreateCsbFrame(b, 0, 0, 0, 0, 0, CreateCsbIntKey(b, 0, true, -4)));
        one("FrameEvent",
            CreateCsbFrame(b, 0, 0, 0, 0, CreateCsbEventKey(b, 0, true, b.CreateString("hit"))));
        return list;
      },
      {}, std::nullopt);
  ActionTimeline* action = build(bytes);
  ASSERT_NE(action, nullptr);
  EXPECT_FLOAT_EQ(action->readSpeed(), 0.0f); // no speed written: the action does not advance
  // Gives the first key of the timeline at a sorted position. It checks no bounds, so the list's
  // size is asserted before the first use.
  const auto frameOf = [action](std::size_t i) { return action->readTimelineList()[i]->readFrames()[0]; };
  // Sorted: ActionValue, Alpha, BlendFunc x2, CColor, FileData x5, FrameEvent, RotationSkew, Scale,
  // VisibleForFrame, ZOrder.
  ASSERT_EQ(action->readTimelineList().size(), 15u);

  auto* inner = dynamic_cast<InnerActionFrame*>(frameOf(0));
  ASSERT_NE(inner, nullptr);
  // The key's kind was written as the number 1, with 6 as the frame to hold.
  EXPECT_EQ(inner->readKind(), OnceRange);
  EXPECT_EQ(inner->readHoldFrame(), 6);
  EXPECT_TRUE(inner->isEnteringByName());
  EXPECT_EQ(inner->readAnimationName(), "run");
  EXPECT_EQ(inner->readIndex(), 3u);

  auto* alpha = dynamic_cast<AlphaFrame*>(frameOf(1));
  ASSERT_NE(alpha, nullptr);
  // The key wrote only its frame index: the missing value reads as 0, and the missing tween flag
  // as on.
  EXPECT_EQ(alpha->readAlpha(), 0);
  EXPECT_EQ(alpha->readIndex(), 4u);
  EXPECT_TRUE(alpha->isTweened());

  auto* blend = dynamic_cast<BlendFuncFrame*>(frameOf(2));
  ASSERT_NE(blend, nullptr);
  // 770 and 771 are OpenGL's numbers for source alpha and one minus source alpha.
  EXPECT_EQ(blend->readBlend(), (engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                                      engine::backend::BlendFactor::OneMinusSourceAlpha}));
  // The empty key gets One and OneMinusSourceAlpha instead of two zero factors.
  EXPECT_EQ(dynamic_cast<BlendFuncFrame*>(frameOf(3))->readBlend(),
            (engine::BlendFactors{engine::backend::BlendFactor::One,
                                  engine::backend::BlendFactor::OneMinusSourceAlpha}));

  // The key's alpha of 9 has no place in the colour, which keeps red, green and blue only.
  EXPECT_EQ(dynamic_cast<ColorFrame*>(frameOf(4))->readColour(), engine::ByteRGB(10, 20, 30));

  const std::vector<std::string> textures = {dynamic_cast<TextureFrame*>(frameOf(5))->readTextureName(),
                                             dynamic_cast<TextureFrame*>(frameOf(6))->readTextureName(),
                                             dynamic_cast<TextureFrame*>(frameOf(7))->readTextureName(),
                                             dynamic_cast<TextureFrame*>(frameOf(8))->readTextureName(),
                                             dynamic_cast<TextureFrame*>(frameOf(9))->readTextureName()};
  EXPECT_EQ(textures[0], "dot");
  EXPECT_EQ(textures[1], "");
  EXPECT_EQ(textures[2], engine::FileUtils::shared()->resolveFullPath("image.png"));
  // If the file were not found, both sides of the check before this could be empty and still
  // agree; this one rules that out.
  EXPECT_NE(textures[2], "");
  EXPECT_EQ(textures[3], "");
  EXPECT_EQ(textures[4], "");

  EXPECT_EQ(dynamic_cast<EventFrame*>(frameOf(10))->readEventName(), "hit");

  auto* skew = dynamic_cast<RotationSkewFrame*>(frameOf(11));
  ASSERT_NE(skew, nullptr);
  EXPECT_EQ(skew->readEasingKind(), 7);
  // The two curve points are flattened into x, y pairs, so two points give four numbers.
  EXPECT_EQ(skew->readEasingParameters(), (std::vector<float>{0, 0, 0.25f, 0.5f}));

  auto* scale = dynamic_cast<ScaleFrame*>(frameOf(12));
  ASSERT_NE(scale, nullptr);
  EXPECT_FALSE(scale->isTweened());
  // An easing table that names no kind reads as -1, which keeps it apart from kind 0.
  EXPECT_EQ(scale->readEasingKind(), -1);
  EXPECT_TRUE(scale->readEasingParameters().empty());
  EXPECT_FLOAT_EQ(scale->readScaleY(), 3.0f);

  auto* visible = dynamic_cast<VisibleFrame*>(frameOf(13));
  ASSERT_NE(visible, nullptr);
  // An absent boolean reads as visible, whereas the absent alpha above reads as 0.
  EXPECT_TRUE(visible->isVisible());

  EXPECT_EQ(dynamic_cast<ZOrderFrame*>(frameOf(14))->readDepth(), -4);
}

TEST_F(TimelineStoreTest, RangesKeepTheFirstOfOneNameAndRequestsGiveCopiesOfOneParse)
{
  auto bytes =
      actionDocument([](fb::FlatBufferBuilder& b)
                     { return std::vector<fb::Offset<CsbTimeline>>{positionTimeline(b, "Position", 1, 0)}; },
                     {{"walk", 0, 10}, {"walk", 20, 30}, {"run", 5, 9}}, 1.0f);
  TimelineStore* store = TimelineStore::singleton();
  const std::string ranges = uniqueName("ranges.csb");
  const std::string junkName = uniqueName("junk.csb");
  ActionTimeline* first = store->makeActionFromCsbData(editortest::dataOf(bytes), ranges);
  ASSERT_NE(first, nullptr);
  // "walk" was listed as 0 to 10 and then as 20 to 30; the later range is ignored.
  EXPECT_EQ(first->readAnimationRange("walk").lastFrame, 10);
  EXPECT_TRUE(first->hasAnimationRange("run"));

  // The second request does not read its bytes: empty bytes still give the cached action's copy.
  ActionTimeline* second = store->makeActionFromCsbData(engine::Data(), ranges);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The copy goes deeper than the action: its timelines are separate objects too.
  EXPECT_NE(first->readTimelineList()[0], second->readTimelineList()[0]);
  first->assignSpeed(9.0f);
  // The first caller's change to 9 reaches neither the cached action nor later copies, which still
  // have the document's speed of 1.
  EXPECT_FLOAT_EQ(store->makeActionFromCsbData(engine::Data(), ranges)->readSpeed(), 1.0f);

  // Bytes that are not a layout give nothing and cache nothing.
  const std::vector<std::uint8_t> junk{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(store->makeActionFromCsbData(editortest::dataOf(junk), junkName), nullptr);
  // The same name works once good bytes arrive, which shows that the failed attempt was not
  // remembered.
  EXPECT_NE(store->makeActionFromCsbData(editortest::dataOf(bytes), junkName), nullptr);
}

TEST_F(TimelineStoreTest, JsonActionsCarryOnlyTheirDurationAndSpeed)
{
  struct Case
  {
    std::string text;
    int duration;
    float speed;
  };
  // A missing speed reads as 1 here, unlike the binary form, where it reads as 0. Broken or empty
  // text gives an action of duration 0 and speed 1. The last two cases lie on either side of the
  // nesting limit: with 300000 arrays even the duration of 9 is lost, with 254 it is read.
  const std::vector<Case> cases = {
      {R"({"action":{"duration":40,"speed":0.5,"timelines":[{"frameType":"PositionFrame","frames":[{}]}]}})",
       40, 0.5f},
      {R"({"action":{"duration":12}})", 12, 1.0f},
      {R"({"action":)", 0, 1.0f},
      {"", 0, 1.0f},
      // Nested past the readers' limit the action is made empty; just within it, it reads.
      {R"({"action":{"duration":9,"timelines":)" + testsupport::nestedArrays(300000) + "}}", 0, 1.0f},
      {R"({"action":{"duration":9,"x":)" + testsupport::nestedArrays(254) + "}}", 9, 1.0f},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    // Cut short because one of the texts holds hundreds of thousands of brackets.
    SCOPED_TRACE(c.text.substr(0, 80));
    const std::string name = uniqueName("action" + std::to_string(n++) + ".json");
    ActionTimeline* action = TimelineStore::singleton()->makeActionFromJsonText(name, c.text);
    // Unlike the binary form, text that cannot be parsed still gives an action, so callers get an
    // empty one and not null.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->readDuration(), c.duration);
    EXPECT_FLOAT_EQ(action->readSpeed(), c.speed);
    // This holds for the first case too, although its text lists a timeline.
    EXPECT_TRUE(action->readTimelineList().empty());
    // Cached under the name: other text is not read again.
    EXPECT_EQ(TimelineStore::singleton()->makeActionFromJsonText(name, "{}")->readDuration(), c.duration);
  }
}

} // namespace
