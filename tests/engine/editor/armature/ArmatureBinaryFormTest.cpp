// The binary form of armature data, in documents written by the test-side writer: document order,
// positional children, values as text, and where it differs from the JSON form.
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace editor;
using armatureformtest::BinaryFromJson;
using engine::backend::BlendFactor;

// Turns JSON text into a binary document, reads it into the shared store and checks the records
// found there. The document is read once from front to back, so the order of members in these
// texts is part of what is tested: a content scale or an armature version affects what comes after
// it. Most tests use the same file path and names, so a test that reads several documents unloads
// the file in between, or an earlier result could pass for the new one.
class ArmatureBinaryFormTest : public armatureformtest::FormFixture
{
protected:
  // The path does more than name the record: sheet and particle names in the document are resolved
  // against its folder, here "anim/".
  void readBinary(const std::string& json, bool compressed = false, const std::string& path = "anim/hero.csb")
  {
    ReadContext context = contextFor(path);
    DataReaderHelper::readBinaryDocument(BinaryFromJson::bytes(json, compressed), context);
  }
  static std::string armature(const std::string& version, const std::string& bones = "[]",
                              const std::string& name = "hero")
  {
    // The order of the members matters, since the children are read by position. The version and
    // the bones go in as raw JSON, so the caller has to pass valid text.
    return "{\"__type\":\"ArmatureData\",\"version\":" + version + ",\"name\":\"" + name +
           "\",\"bone_data\":" + bones + "}";
  }
  // A document of armature "hero" at the version and one movement "m" whose bone "b" has the frames.
  void readFrames(const std::string& version, const std::string& frames)
  {
    // The armature comes before the animation, because the frames are read by the rules of the
    // version met last.
    readBinary("{\"armature_data\":[" + armature(version, "[{\"name\":\"b\"}]") +
               "],\"animation_data\":[{\"name\":\"hero\",\"mov_data\":[{\"name\":\"m\",\"mov_bone_data\":[{"
               "\"name\":\"b\",\"frame_data\":[" +
               frames + "]}]}]}]}");
  }
  // Looks the bone movement up anew on each call, so it must follow the read; a pointer kept from
  // before an unload would be stale.
  MovementBoneData* frames() { return boneMovementOf("hero", "m", "b"); }
};

// The content scale of 2 doubles positions only: bone x 1.5 becomes 3 and frame x 4 becomes 8,
// while skews and scales stay as written.
TEST_F(ArmatureBinaryFormTest, BonesAndFramesReadTheirMembersFromText)
{
  for (const bool compressed : {false, true})
  {
    SCOPED_TRACE(compressed);
    readBinary(
        R"({"content_scale":2,"armature_data":[)" +
            armature(
                "0.5",
                R"([{"name":"b","parent":"root","x":1.5,"y":-2,"z":3,"kX":0.5,"kY":-0.5,"cX":2,"cY":3}])") +
            R"(],"animation_data":[{"name":"hero","mov_data":[{"name":"m","dr":20,"to":2,"drTW":8,"twE":2,
                 "mov_bone_data":[{"name":"b","dl":0.5,"frame_data":[
                   {"x":4,"fi":6,"dr":9,"twE":5,"dI":1,"bd_src":770,"bd_dst":1,"tweenFrame":false,"evt":"kick"}]}]}]}]})",
        compressed);
    const BoneData* bone = store().findArmature("hero")->findBone("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->parentName, "root");
    EXPECT_FLOAT_EQ(bone->x, 3.0f);
    EXPECT_FLOAT_EQ(bone->y, -4.0f);
    EXPECT_EQ(bone->zOrder, 3);
    EXPECT_FLOAT_EQ(bone->skewX, 0.5f);
    EXPECT_FLOAT_EQ(bone->skewY, -0.5f);
    EXPECT_FLOAT_EQ(bone->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(bone->scaleY, 3.0f);
    EXPECT_FALSE(bone->hasColor);
    const MovementData* movement = store().findAnimation("hero")->findMovement("m");
    EXPECT_EQ(movement->duration, 20);
    EXPECT_EQ(movement->transitionFrames, 2);
    EXPECT_EQ(movement->tweenFrames, 8);
    EXPECT_EQ(movement->easing, 2);
    EXPECT_FLOAT_EQ(frames()->delay, 0.5f);
    const FrameData* frame = frames()->frameAt(0);
    EXPECT_FLOAT_EQ(frame->x, 8.0f);
    EXPECT_EQ(frame->frameIndex, 6);
    // At this version the frame keeps its own index of 6, and the "dr" of 9 is not taken over: the
    // duration stays 1.
    EXPECT_EQ(frame->duration, 1);
    EXPECT_EQ(frame->easing, 5);
    EXPECT_EQ(frame->displayIndex, 1);
    EXPECT_EQ(frame->blend, (engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::One}));
    EXPECT_FALSE(frame->isTween);
    EXPECT_EQ(frame->eventName, "kick");
    store().unloadFile("anim/hero.csb");
  }
}

// The comparison is with the text "1" alone, so the word "true" in quotes gives false, while a
// missing member keeps the default of true.
TEST_F(ArmatureBinaryFormTest, LoopIsTrueOnlyForTheTextOneOrNoText)
{
  const std::pair<const char*, bool> cases[] = {{R"("lp":"1",)", true},    {R"("lp":true,)", true},
                                                {R"("lp":"0",)", false},   {R"("lp":"true",)", false},
                                                {R"("lp":false,)", false}, {"", true}};
  for (const auto& [member, loops] : cases)
  {
    SCOPED_TRACE(member);
    readBinary(std::string(R"({"animation_data":[{"name":"hero","mov_data":[{)") + member +
               R"("name":"m"}]}]})");
    ASSERT_NE(store().findAnimation("hero"), nullptr);
    EXPECT_EQ(store().findAnimation("hero")->findMovement("m")->loop, loops);
    store().unloadFile("anim/hero.csb");
  }
}

// The movement has a scale but no "dr", and texture "t" has no pivot members, so it shows the
// default of 0.5 where "u" shows its own values.
TEST_F(ArmatureBinaryFormTest, ScaleIsReadWithoutADurationAndPivotsKeepTheirDefault)
{
  readBinary(R"({"animation_data":[{"name":"hero","mov_data":[{"name":"m","sc":2}]}],
                 "texture_data":[{"name":"t","width":10,"height":20},{"name":"u","pX":0.25,"pY":0.75}]})");
  EXPECT_FLOAT_EQ(store().findAnimation("hero")->findMovement("m")->scale, 2.0f);
  const TextureData* texture = store().findTexture("t");
  ASSERT_NE(texture, nullptr);
  EXPECT_FLOAT_EQ(texture->width, 10.0f);
  EXPECT_FLOAT_EQ(texture->height, 20.0f);
  EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.5f);
  EXPECT_FLOAT_EQ(store().findTexture("u")->pivotX, 0.25f);
  EXPECT_FLOAT_EQ(store().findTexture("u")->pivotY, 0.75f);
}

// The same bone is read twice. With the scale at the end x stays 5, and with the scale in front it
// becomes 5 * 3 = 15.
TEST_F(ArmatureBinaryFormTest, ContentScaleAppliesOnlyToWhatFollowsIt)
{
  const std::string bone = R"([{"name":"b","x":5}])";
  readBinary("{\"armature_data\":[" + armature("0.5", bone) + "],\"content_scale\":3}");
  EXPECT_FLOAT_EQ(store().findArmature("hero")->findBone("b")->x, 5.0f);
  store().unloadFile("anim/hero.csb");
  readBinary("{\"content_scale\":3,\"armature_data\":[" + armature("0.5", bone) + "]}");
  EXPECT_FLOAT_EQ(store().findArmature("hero")->findBone("b")->x, 15.0f);
}

TEST_F(ArmatureBinaryFormTest, ColourShapesByVersion)
{
  struct Case
  {
    const char* version;
    const char* frame;
    bool hasColor;
    int a, r, g, b;
  };
  // A colour is taken by position, so the long names in the second row work as well as the short
  // ones. With fewer than four members the frame still counts as coloured, but the four channels
  // stay at 255. In the last row x comes first and has no members, so no colour is found.
  const Case cases[] = {
      {"1.2", R"({"color":{"a":1,"r":2,"g":3}})", true, 255, 255, 255, 255},
      {"1.2", R"({"color":{"alpha":10,"red":20,"green":30,"blue":40}})", true, 10, 20, 30, 40},
      {"1.2", R"({"x":1})", false, 255, 255, 255, 255},
      // Older documents: the node's first child, when it has members, holds the colour.
      {"1.0", R"({"color":{"a":5,"r":6,"g":7,"b":8},"x":1})", true, 5, 6, 7, 8},
      {"1.0", R"({"color":{"a":5,"r":6},"x":1})", true, 255, 255, 255, 255},
      {"1.0", R"({"x":1,"color":{"a":5,"r":6,"g":7,"b":8}})", false, 255, 255, 255, 255},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.version) + " " + c.frame);
    readFrames(c.version, c.frame);
    ASSERT_NE(frames(), nullptr);
    const FrameData* frame = frames()->frameAt(0);
    EXPECT_EQ(frame->hasColor, c.hasColor);
    EXPECT_EQ(frame->a, c.a);
    EXPECT_EQ(frame->r, c.r);
    EXPECT_EQ(frame->g, c.g);
    EXPECT_EQ(frame->b, c.b);
    store().unloadFile("anim/hero.csb");
  }
}

// Each index is the sum of the durations before it: 0, 4, 4 + 6 = 10, 10 + 2 = 12 and 12 + 1 = 13.
// The "fi" of 40 is ignored, and a fifth frame is added to close the movement at 13.
TEST_F(ArmatureBinaryFormTest, OldVersionsLayFramesEndToEnd)
{
  readFrames("0.25", R"({"dr":4,"fi":40,"x":1},{"dr":6,"x":2},{"dr":2,"x":3,"kX":3.0},{"dr":"","kX":-3.0})");
  ASSERT_NE(frames(), nullptr);
  ASSERT_EQ(frames()->frames.size(), 5u);
  const int laidOut[] = {0, 4, 10, 12, 13};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(frames()->frameAt(i)->frameIndex, laidOut[i]) << i;
  // An empty "dr" counts one frame.
  EXPECT_EQ(frames()->frameAt(3)->duration, 1);
  EXPECT_FLOAT_EQ(frames()->duration, 13.0f);
  // The step from 3.0 to -3.0 is longer than half a turn, so the earlier frame is moved by a full
  // turn to about -3.283, and the tween takes the short way.
  EXPECT_NEAR(frames()->frameAt(2)->skewX, 3.0f - 6.2831853f, 1e-5);
  // The closing frame repeats the skew of the last one written.
  EXPECT_FLOAT_EQ(frames()->frameAt(4)->skewX, -3.0f);
}

TEST_F(ArmatureBinaryFormTest, EachAnimationFollowsTheVersionOfTheArmatureBeforeIt)
{
  // The armature list appears twice, with the animation between. The animation has to follow the
  // 0.25 in front of it: its "fi" of 9 is ignored, and the "dr" of 4 gives frames at 0 and 4. The
  // 0.5 that comes later applies to "hero" alone.
  readBinary("{\"armature_data\":[" + armature("0.25", "[]", "first") +
             R"(],"animation_data":[{"name":"hero","mov_data":[{"name":"m","mov_bone_data":[{"name":"b",
               "frame_data":[{"dr":4,"fi":9}]}]}]}],"texture_data":[],"armature_data":[)" +
             armature("0.5") + "]}");
  ASSERT_NE(frames(), nullptr);
  ASSERT_EQ(frames()->frames.size(), 2u);
  EXPECT_EQ(frames()->frameAt(0)->frameIndex, 0);
  EXPECT_EQ(frames()->frameAt(1)->frameIndex, 4);
  EXPECT_FLOAT_EQ(store().findArmature("hero")->dataVersion, 0.5f);
}

TEST_F(ArmatureBinaryFormTest, EasingParametersAreCopiedWithTheirFrame)
{
  readFrames("0.5", R"({"twEP":[0.5,-1.25]})");
  const FrameData* frame = frames()->frameAt(0);
  ASSERT_EQ(frame->easingParamCount, 2);
  EXPECT_FLOAT_EQ(frame->easingParams[0], 0.5f);
  EXPECT_FLOAT_EQ(frame->easingParams[1], -1.25f);
  FrameData copy;
  copy.copyFrom(*frame);
  ASSERT_EQ(copy.easingParamCount, 2);
  // The copy has to hold its own array, so that the two frames don't depend on each other's
  // lifetime.
  EXPECT_NE(copy.easingParams.get(), frame->easingParams.get());
  EXPECT_FLOAT_EQ(copy.easingParams[1], -1.25f);
}

TEST_F(ArmatureBinaryFormTest, DisplaysAreReadByPosition)
{
  // Name and kind are expected as the first two members. An armature display takes its name from
  // the node's own text, so "rider" wins over "ignored", and a particle takes its plist, resolved
  // against the document's folder.
  readBinary(R"({"content_scale":2,"armature_data":[)" + armature("0.5", R"([{"name":"b","display_data":[
               {"name":"s.png","displayType":0,"skin_data":{"x":1,"y":2,"cX":3,"cY":4,"kX":0.5,"kY":0.25}},
               {"@text":"rider","name":"ignored","displayType":1},
               {"name":"fx","displayType":2,"plist":"fx/fire.plist"},
               {"displayType":0,"name":"swapped.png"},
               {"name":"odd","displayType":9},
               {"name":"bare.png","displayType":"0"}]}])") +
             "]}");
  const BoneData* bone = store().findArmature("hero")->findBone("b");
  ASSERT_NE(bone, nullptr);
  // The display whose second member is not its kind is left out.
  ASSERT_EQ(bone->displays.size(), 5u);
  const auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->displays[0]);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->displayName, "s.png");
  // The content scale applies to the skin's position, 1 * 2 = 2, but not to its scale or skew.
  EXPECT_FLOAT_EQ(sprite->skinTransform.x, 2.0f);
  EXPECT_FLOAT_EQ(sprite->skinTransform.y, 4.0f);
  EXPECT_FLOAT_EQ(sprite->skinTransform.scaleX, 3.0f);
  EXPECT_FLOAT_EQ(sprite->skinTransform.scaleY, 4.0f);
  EXPECT_FLOAT_EQ(sprite->skinTransform.skewX, 0.5f);
  EXPECT_FLOAT_EQ(sprite->skinTransform.skewY, 0.25f);
  EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(bone->displays[1]), nullptr);
  EXPECT_EQ(bone->displays[1]->displayName, "rider");
  EXPECT_NE(dynamic_cast<ParticleDisplayData*>(bone->displays[2]), nullptr);
  EXPECT_EQ(bone->displays[2]->displayName, "anim/fx/fire.plist");
  // An unknown kind still gives a sprite display, which keeps the number 9 but gets no name.
  EXPECT_EQ(bone->displays[3]->displayType, 9);
  EXPECT_EQ(bone->displays[3]->displayName, "");
  EXPECT_NE(dynamic_cast<SpriteDisplayData*>(bone->displays[3]), nullptr);
  const auto* bare = static_cast<SpriteDisplayData*>(bone->displays[4]);
  EXPECT_EQ(bare->displayName, "bare.png");
  // Without skin data the transform stays neutral, with skew 0 and scale 1.
  EXPECT_FLOAT_EQ(bare->skinTransform.skewX, 0.0f);
  EXPECT_FLOAT_EQ(bare->skinTransform.scaleX, 1.0f);
}

TEST_F(ArmatureBinaryFormTest, ContourVerticesAreReversedByPosition)
{
  readBinary(R"({"texture_data":[{"name":"t","contour_data":[{"vertex":[[0,0],{"x":1,"y":0},[1,1],[]]}]}]})");
  const TextureData* texture = store().findTexture("t");
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->contours.size(), 1u);
  const std::vector<engine::Vector2F>& vertices = texture->contours[0]->vertices;
  ASSERT_EQ(vertices.size(), 4u);
  // The list is read from its end: the empty vertex comes first and counts as (0, 0), then (1, 1),
  // (1, 0) and (0, 0). Arrays and objects give the same result, since the names x and y aren't
  // needed.
  const float expected[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ(vertices[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(vertices[i].y, expected[i][1]) << i;
  }
}

TEST_F(ArmatureBinaryFormTest, SheetsAreNamedWithoutCheckingTheirFiles)
{
  store().loadFile(remember("switch-on.csb"));
  readBinary(R"({"config_file_path":["sheets/hero.png","plain"],"armature_data":[]})");
  // The image extension is replaced by ".plist", and a name without an extension gets it added.
  // Both are resolved against the folder of the document.
  EXPECT_EQ(store().fileRecord("anim/hero.csb").plistFiles,
            (std::vector<std::string>{"anim/sheets/hero.plist", "anim/plain.plist"}));
}

TEST_F(ArmatureBinaryFormTest, ShortContentAndOtherRootsAddNothing)
{
  // An array root whose element would read as the armature list, were roots not checked.
  readBinary(R"([{"@text":"armature_data","a":{"__type":"A","version":0.5,"name":"hero","bone_data":[]}}])");
  const std::string whole = BinaryFromJson::bytes("{\"armature_data\":[" + armature("0.5") + "]}");
  // Tries an empty document and two cut short at different depths. Read as a whole, the same bytes
  // would add "hero", so a reader that kept what it had before the cut would fail below.
  for (const std::string& bytes : {std::string(), whole.substr(0, 10), whole.substr(0, 87)})
  {
    // Goes past readBinary, which takes JSON and would write a complete document from it.
    ReadContext context = contextFor("anim/hero.csb");
    DataReaderHelper::readBinaryDocument(bytes, context);
  }
  EXPECT_EQ(store().findArmature("hero"), nullptr);
  // The file's own record has to stay empty too, or a later unload would try to remove names that
  // were not added.
  EXPECT_TRUE(store().fileRecord("anim/hero.csb").armatureNames.empty());
}

} // namespace
