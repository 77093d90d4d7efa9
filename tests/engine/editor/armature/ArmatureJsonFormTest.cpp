// The JSON form of armature data: content scale, byte-order marks, the rules that change with the
// data version, blend constants, display kinds, contour order and the sprite sheets it names.
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace editor;
using engine::backend::BlendFactor;

// Feeds JSON text to DataReaderHelper::readJsonText under a chosen path, then looks up the
// resulting records in the shared ArmatureDataManager and compares them with worked values. The
// path goes through contextFor, so the fixture unloads its records when a test ends. Tests that
// read several documents under one path also unload between rounds; otherwise a lookup could be
// answered by what an earlier round left behind.
class ArmatureJsonFormTest : public armatureformtest::FormFixture
{
protected:
  // The default path matters beyond naming the record: its directory, "anim/", becomes the base
  // directory that relative file names in the document are joined to.
  void readJson(const std::string& text, const std::string& path = "anim/hero.json")
  {
    ReadContext context = contextFor(path);
    DataReaderHelper::readJsonText(text, context);
  }
  // A document of armature "hero" at the version with one movement "m" whose bone "b" has the
  // given frames.
  void readFrames(const std::string& version, const std::string& frames, const std::string& extra = "")
  {
    // The version is pasted in unquoted, so it has to be a JSON number. The extra text lands after
    // the closed "animation_data" array, so a non-empty one must begin with a comma.
    readJson("{\"armature_data\":[{\"name\":\"hero\",\"version\":" + version +
             ",\"bone_data\":[{\"name\":\"b\"}]}],\"animation_data\":[{\"name\":\"hero\",\"mov_data\":[{"
             "\"name\":\"m\",\"mov_bone_data\":[{\"name\":\"b\",\"frame_data\":[" +
             frames + "]}]}]}]" + extra + "}");
  }
  // Looks the bone's frames up afresh on every call, so it follows an unload and a new read. It
  // gives null when the armature's animation, the movement or the bone is absent.
  MovementBoneData* frames() { return boneMovementOf("hero", "m", "b"); }
};

TEST_F(ArmatureJsonFormTest, AByteOrderMarkIsSkipped)
{
  const std::string document = "{\"armature_data\":[{\"name\":\"hero\"}]}";
  for (const std::string& text : {document, "\xEF\xBB\xBF" + document})
  {
    readJson(text);
    // The size tells the two rounds apart in a failure: 35 bytes without the mark, 38 with it.
    EXPECT_NE(store().findArmature("hero"), nullptr) << text.size();
    // Without this the second round could find the first round's "hero", and the null check at the
    // end would fail.
    store().unloadFile("anim/hero.json");
  }
  // A mark alone is no document.
  readJson("\xEF\xBB\xBF");
  EXPECT_EQ(store().findArmature("hero"), nullptr);
}

TEST_F(ArmatureJsonFormTest, ContentScaleScalesPositionsOnly)
{
  // With a content scale of 2, the bone's (3, -4) becomes (6, -8), the skin's (5, 6) becomes (10,
  // 12) and the frame's (7, 8) becomes (14, 16). Scales and skews keep the numbers in the text.
  readJson(R"({"content_scale":2,
    "armature_data":[{"name":"hero","version":0.5,"bone_data":[{"name":"b","x":3,"y":-4,"cX":0.5,"kX":0.25,
      "display_data":[{"name":"s.png","skin_data":[{"x":5,"y":6,"cX":3,"kX":0.5,"kY":0.5}]}]}]}],
    "animation_data":[{"name":"hero","mov_data":[{"name":"m","mov_bone_data":[{"name":"b",
      "frame_data":[{"x":7,"y":8,"cY":2,"kY":0.75}]}]}]}],
    "texture_data":[{"name":"s.png","width":10,"height":12}]})");
  BoneData* bone = store().findArmature("hero")->findBone("b");
  EXPECT_FLOAT_EQ(bone->x, 6.0f);
  EXPECT_FLOAT_EQ(bone->y, -8.0f);
  EXPECT_FLOAT_EQ(bone->scaleX, 0.5f);
  EXPECT_FLOAT_EQ(bone->skewX, 0.25f);
  // The static cast relies on a display without a "displayType" being read as a sprite, which
  // DisplayKindsPickTheirRecords checks with a dynamic cast.
  const auto* skin = static_cast<SpriteDisplayData*>(bone->displays[0]);
  EXPECT_FLOAT_EQ(skin->skinTransform.x, 10.0f);
  EXPECT_FLOAT_EQ(skin->skinTransform.y, 12.0f);
  EXPECT_FLOAT_EQ(skin->skinTransform.scaleX, 3.0f);
  EXPECT_FLOAT_EQ(skin->skinTransform.skewX, 0.5f);
  const FrameData* frame = frames()->frameAt(0);
  EXPECT_FLOAT_EQ(frame->x, 14.0f);
  EXPECT_FLOAT_EQ(frame->y, 16.0f);
  EXPECT_FLOAT_EQ(frame->scaleY, 2.0f);
  EXPECT_FLOAT_EQ(frame->skewY, 0.75f);
  // The texture's size is not a position, so it stays 10 by 12.
  EXPECT_FLOAT_EQ(store().findTexture("s.png")->width, 10.0f);
  EXPECT_FLOAT_EQ(store().findTexture("s.png")->height, 12.0f);
}

TEST_F(ArmatureJsonFormTest, OldVersionsLayFramesEndToEndAndNewerOnesGiveTheirIndex)
{
  // The "dr" and "fi" values disagree on purpose, so the resulting indices show which of the two
  // members was used.
  const std::string threeFrames = R"({"dr":4,"fi":50,"x":1},{"dr":6,"fi":60,"x":2},{"dr":2,"fi":70,"x":3})";
  readFrames("0.25", threeFrames);
  ASSERT_NE(frames(), nullptr);
  ASSERT_EQ(frames()->frames.size(), 4u);
  // Each frame starts where the durations before it end: 0, then 0 + 4 = 4, then 4 + 6 = 10. A
  // fourth frame that is not in the text closes the movement at 10 + 2 = 12.
  const int laidOut[] = {0, 4, 10, 12};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(frames()->frameAt(i)->frameIndex, laidOut[i]) << i;
  EXPECT_FLOAT_EQ(frames()->duration, 12.0f);
  // The closing frame is a copy of the last one given, with its x of 3 and its duration of 2.
  EXPECT_FLOAT_EQ(frames()->frameAt(3)->x, 3.0f);
  EXPECT_EQ(frames()->frameAt(3)->duration, 2);
  store().unloadFile("anim/hero.json");

  readFrames("0.5", threeFrames);
  ASSERT_EQ(frames()->frames.size(), 3u);
  // From 0.5 on, "fi" is taken as it stands and no closing frame is added. "dr" is ignored, so
  // every frame keeps a duration of 1 and the bone's total stays 0.
  const int given[] = {50, 60, 70};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(frames()->frameAt(i)->frameIndex, given[i]) << i;
    EXPECT_EQ(frames()->frameAt(i)->duration, 1) << i;
  }
  EXPECT_FLOAT_EQ(frames()->duration, 0.0f);
}

TEST_F(ArmatureJsonFormTest, TheLastArmaturesVersionRulesEveryMovement)
{
  // The two versions call for different layouts. Under 0.25 the frame would sit at index 0 with a
  // closing frame at 4; under 0.5 there is a single frame at index 9.
  readJson(R"({"armature_data":[{"name":"old","version":0.25},{"name":"hero","version":0.5}],
    "animation_data":[{"name":"hero","mov_data":[{"name":"m","mov_bone_data":[{"name":"b",
      "frame_data":[{"dr":4,"fi":9}]}]}]}]})");
  ASSERT_NE(frames(), nullptr);
  ASSERT_EQ(frames()->frames.size(), 1u);
  EXPECT_EQ(frames()->frameAt(0)->frameIndex, 9);
  // Each armature still keeps its own version in its record; only the rule applied to the
  // movements comes from the last one.
  EXPECT_FLOAT_EQ(store().findArmature("old")->dataVersion, 0.25f);
}

TEST_F(ArmatureJsonFormTest, SkewsAreUnwrappedBelowVersionOne)
{
  // Going from 3 to -3 is a step of 6 radians, more than half a turn. Below 1.0 the first frame is
  // moved by a full turn to 3 - 6.2832 = -3.2832, only 0.2832 away from its neighbour. Version 1.0
  // itself already leaves the skew at 3.
  const std::pair<const char*, float> cases[] = {{"0.9", 3.0f - 6.2831853f}, {"1.0", 3.0f}};
  for (const auto& [version, expected] : cases)
  {
    SCOPED_TRACE(version);
    readFrames(version, R"({"kX":3.0,"kY":-3.0},{"kX":-3.0,"kY":3.0})");
    ASSERT_NE(frames(), nullptr);
    EXPECT_NEAR(frames()->frameAt(0)->skewX, expected, 1e-5);
    // The y skews mirror the x skews, so this covers the opposite direction: -3 becomes 3.2832.
    EXPECT_NEAR(frames()->frameAt(0)->skewY, -expected, 1e-5);
    store().unloadFile("anim/hero.json");
  }
}

TEST_F(ArmatureJsonFormTest, ColourObjectsCountFromVersionOnePointOne)
{
  struct Case
  {
    const char* version;
    const char* color;
    bool hasColor;
    int a, r, g, b;
  };
  // The first row also shows that channels missing from a colour object default to 255. In the
  // last two rows the colour is ignored, and the frame keeps opaque white with hasColor false,
  // whether the value is an object or an array.
  const Case cases[] = {
      {"1.2", R"({"a":128})", true, 128, 255, 255, 255},
      {"1.1", R"({"a":1,"r":2,"g":3,"b":4})", true, 1, 2, 3, 4},
      {"1.0", R"({"a":128})", false, 255, 255, 255, 255},
      {"0.5", R"([{"a":1}])", false, 255, 255, 255, 255},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.version) + " " + c.color);
    readFrames(c.version, std::string("{\"color\":") + c.color + "}");
    const FrameData* frame = frames()->frameAt(0);
    EXPECT_EQ(frame->hasColor, c.hasColor);
    EXPECT_EQ(frame->a, c.a);
    EXPECT_EQ(frame->r, c.r);
    EXPECT_EQ(frame->g, c.g);
    EXPECT_EQ(frame->b, c.b);
    store().unloadFile("anim/hero.json");
  }
}

TEST_F(ArmatureJsonFormTest, FrameMembersBlendAndEasingParameters)
{
  // The blend members are GL constants: 770 is GL_SRC_ALPHA and 1 is GL_ONE. The empty second
  // object shows what a frame holds when nothing is given.
  readFrames("0.5", R"({"bd_src":770,"bd_dst":1,"twE":2,"dI":3,"tweenFrame":false,"evt":"step","z":4,
                        "twEP":[0.25,0.75]},{})");
  const FrameData* frame = frames()->frameAt(0);
  EXPECT_EQ(frame->blend, (engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::One}));
  EXPECT_EQ(frame->easing, 2);
  EXPECT_EQ(frame->displayIndex, 3);
  EXPECT_FALSE(frame->isTween);
  EXPECT_EQ(frame->eventName, "step");
  EXPECT_EQ(frame->zOrder, 4);
  ASSERT_EQ(frame->easingParamCount, 2);
  EXPECT_FLOAT_EQ(frame->easingParams[0], 0.25f);
  EXPECT_FLOAT_EQ(frame->easingParams[1], 0.75f);
  // The easing parameters sit behind a pointer with a separate count, so a copy has to carry both
  // across.
  FrameData copy;
  copy.copyFrom(*frame);
  ASSERT_EQ(copy.easingParamCount, 2);
  EXPECT_FLOAT_EQ(copy.easingParams[1], 0.75f);

  const FrameData* plain = frames()->frameAt(1);
  // The default is the blend for premultiplied alpha.
  EXPECT_EQ(plain->blend, (engine::BlendFactors{BlendFactor::One, BlendFactor::OneMinusSourceAlpha}));
  EXPECT_TRUE(plain->isTween);
  EXPECT_EQ(plain->easingParamCount, 0);
  EXPECT_EQ(plain->easingParams, nullptr);
}

TEST_F(ArmatureJsonFormTest, MovementScaleNeedsADuration)
{
  // "short" has a scale but no "dr", so its scale is dropped and stays 1; "long" gives both and
  // keeps its 2. A movement that says nothing about looping loops.
  readJson(R"({"animation_data":[{"name":"hero","mov_data":[
      {"name":"short","sc":2},{"name":"long","sc":2,"dr":30,"to":4,"drTW":20,"lp":false,"twE":2},{"name":"plain"}]}]})");
  AnimationData* animation = store().findAnimation("hero");
  ASSERT_NE(animation, nullptr);
  EXPECT_FLOAT_EQ(animation->findMovement("short")->scale, 1.0f);
  const MovementData* full = animation->findMovement("long");
  EXPECT_FLOAT_EQ(full->scale, 2.0f);
  EXPECT_EQ(full->duration, 30);
  EXPECT_EQ(full->transitionFrames, 4);
  EXPECT_EQ(full->tweenFrames, 20);
  EXPECT_FALSE(full->loop);
  EXPECT_EQ(full->easing, 2);
  EXPECT_TRUE(animation->findMovement("plain")->loop);
}

TEST_F(ArmatureJsonFormTest, DisplayKindsPickTheirRecords)
{
  readJson(R"({"armature_data":[{"name":"hero","bone_data":[{"name":"b","display_data":[
      {"displayType":2,"plist":"fx/fire.plist","name":"ignored"},
      {"displayType":1,"name":"rider"},
      {"name":"bare.png"},
      {"displayType":0,"name":"skinned.png","skin_data":[{}]},
      {"displayType":0,"name":"empty-skin.png","skin_data":[]},
      {"displayType":7,"name":"odd"}]}]}]})");
  const BoneData* bone = store().findArmature("hero")->findBone("b");
  ASSERT_EQ(bone->displays.size(), 6u);
  EXPECT_NE(dynamic_cast<ParticleDisplayData*>(bone->displays[0]), nullptr);
  // A particle display takes its name from "plist", joined to the base directory "anim/"; its
  // "name" member is not used.
  EXPECT_EQ(bone->displays[0]->displayName, "anim/fx/fire.plist");
  EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(bone->displays[1]), nullptr);
  EXPECT_EQ(bone->displays[1]->displayName, "rider");
  const auto* bare = dynamic_cast<SpriteDisplayData*>(bone->displays[2]);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->displayName, "bare.png");
  EXPECT_FLOAT_EQ(bare->skinTransform.skewX, 0.0f);
  // An empty skin object gives the skin's own defaults: the skews default to 1, not 0.
  const auto* skinned = static_cast<SpriteDisplayData*>(bone->displays[3]);
  EXPECT_FLOAT_EQ(skinned->skinTransform.skewX, 1.0f);
  EXPECT_FLOAT_EQ(skinned->skinTransform.skewY, 1.0f);
  EXPECT_FLOAT_EQ(skinned->skinTransform.scaleX, 1.0f);
  // An empty "skin_data" array holds no skin object to read, so the skews stay 0 as for a display
  // without the member, unlike the 1 that an empty object gives.
  EXPECT_FLOAT_EQ(static_cast<SpriteDisplayData*>(bone->displays[4])->skinTransform.skewX, 0.0f);
  // An unknown kind falls back to a sprite record that keeps the number 7 but leaves the name
  // unread.
  const auto* odd = dynamic_cast<SpriteDisplayData*>(bone->displays[5]);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->displayType, 7);
  EXPECT_EQ(odd->displayName, "");
}

TEST_F(ArmatureJsonFormTest, TexturesKeepTheirPivotAndReverseTheirContours)
{
  readJson(R"({"texture_data":[{"name":"t","width":8,"height":6,"pX":0.25,"pY":0.75,
      "contour_data":[{"vertex":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}]}]},{"name":"u"}]})");
  const TextureData* texture = store().findTexture("t");
  ASSERT_NE(texture, nullptr);
  EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);
  const std::vector<engine::Vector2F>& vertices = texture->contours[0]->vertices;
  ASSERT_EQ(vertices.size(), 3u);
  // The vertices (0,0), (1,0), (1,1) come back last to first.
  const float expected[3][2] = {{1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FLOAT_EQ(vertices[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(vertices[i].y, expected[i][1]) << i;
  }
  EXPECT_FLOAT_EQ(store().findTexture("u")->pivotX, 0.0f);
  EXPECT_FLOAT_EQ(store().findTexture("u")->pivotY, 0.0f);
}

TEST_F(ArmatureJsonFormTest, SheetsLoadOnlyWhenPlistAndImageExistAndAreNoEffect)
{
  // "effect" has both an image and a plist, but the particleLifespan key marks that plist as a
  // particle effect. "lonely" has an image and no plist.
  writePage("format2.png", spritesheettest::Page(64, 64));
  writePage("effect.png", spritesheettest::Page(4, 4));
  writeBytes("effect.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>particleLifespan</key>"
                             "<real>1</real></dict></plist>");
  writePage("lonely.png", spritesheettest::Page(4, 4));
  // Sheets load only once some file was loaded through the store.
  store().loadFile(remember(folder.path("switch-on.json")));
  const std::string base = folder.path("");
  // Of these entries only "format2.png" yields a sheet, and naming it twice records it once. The
  // list also holds a name without an extension and a number, which have to be passed over without
  // ending the loop.
  readJson(
      R"({"config_file_path":["format2.png","effect.png","lonely.png","format1.png","noext",7,"format2.png"]})",
      base + "hero.json");
  EXPECT_EQ(store().fileRecord(base + "hero.json").plistFiles,
            (std::vector<std::string>{base + "format2.plist"}));
  // The record alone would not show that the sheet was loaded; a frame of it in the cache does.
  EXPECT_NE(cache()->lookupFrameNamed("hill.png"), nullptr);
}

TEST_F(ArmatureJsonFormTest, DocumentsWithoutTheArraysAddNothing)
{
  // These cover text that does not parse, roots that are not objects, a member of the wrong type,
  // and an array whose elements are not objects.
  for (const char* text :
       {"", "[]", "{", "{\"armature_data\":{}}", "{\"armature_data\":[1,\"x\",null]}", "7"})
  {
    SCOPED_TRACE(text);
    readJson(text);
    const LoadedFileRecord& record = store().fileRecord("anim/hero.json");
    // The array of three non-objects may add three armatures with empty names; the other texts add
    // none.
    EXPECT_TRUE(record.armatureNames.empty() || record.armatureNames == std::vector<std::string>(3, ""));
    EXPECT_TRUE(record.animationNames.empty());
    store().unloadFile("anim/hero.json");
  }
}

} // namespace
