// The XML form of armature data: degrees and y-down in the file become radians and y-up records,
// key frames are laid end to end and expressed against the parent bone's key frames, and missing
// parts of a damaged document are skipped.
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include "engine/foundation/FileUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using namespace editor;
using engine::backend::BlendFactor;

class ArmatureXmlFormTest : public armatureformtest::FormFixture
{
protected:
  // A document with armature "knight" (bones "root" and "hand" under it) and one movement "m"
  // whose "root" bone movement has the given frame elements.
  void readFrames(const std::string& frames, const std::string& rootAttributes = "")
  {
    readXml("<skeleton " + rootAttributes +
            "><armatures><armature name=\"knight\">"
            "<b name=\"root\"/><b name=\"hand\" parent=\"root\"/></armature></armatures>"
            "<animations><animation name=\"knight\"><mov name=\"m\"><b name=\"root\">" +
            frames + "</b></mov></animation></animations></skeleton>");
  }
  void readXml(const std::string& text)
  {
    ReadContext context = contextFor("art/knight.xml");
    DataReaderHelper::readXmlText(text, context);
  }
  FrameData* rootFrame(int index)
  {
    MovementBoneData* frames = boneMovementOf("knight", "m", "root");
    if (frames == nullptr || index >= static_cast<int>(frames->frames.size()))
      return nullptr;
    return frames->frameAt(index);
  }
};

TEST_F(ArmatureXmlFormTest, FrameAttributesConvertAnglesAxisEasingAndBlend)
{
  struct Case
  {
    const char* attributes;
    const char* root;
    std::function<void(const FrameData&)> check;
  };
  const engine::BlendFactors normal{BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
  const Case cases[] = {
      {"kX=\"90\" kY=\"90\"", "",
       [](const FrameData& f)
       {
         EXPECT_NEAR(f.skewX, 1.5708f, 1e-4);
         EXPECT_NEAR(f.skewY, -1.5708f, 1e-4);
       }},
      {"x=\"3\" y=\"4\" engine_x=\"30\" engine_y=\"40\" cX=\"2\" cY=\"0.5\" z=\"7\" dI=\"2\" twR=\"1\"", "",
       [](const FrameData& f)
       {
         EXPECT_FLOAT_EQ(f.x, 3.0f);
         EXPECT_FLOAT_EQ(f.y, -4.0f);
         EXPECT_FLOAT_EQ(f.scaleX, 2.0f);
         EXPECT_FLOAT_EQ(f.scaleY, 0.5f);
         EXPECT_EQ(f.zOrder, 7);
         EXPECT_EQ(f.displayIndex, 2);
         EXPECT_FLOAT_EQ(f.tweenTurns, 1.0f);
       }},
      {"x=\"3\" y=\"4\" engine_x=\"30\" engine_y=\"40\"", "version=\"2.0\"",
       [](const FrameData& f)
       {
         EXPECT_FLOAT_EQ(f.x, 30.0f);
         EXPECT_FLOAT_EQ(f.y, -40.0f);
       }},
      {"twE=\"NaN\"", "", [](const FrameData& f) { EXPECT_EQ(f.easing, 0); }},
      {"twE=\"2\"", "", [](const FrameData& f) { EXPECT_EQ(f.easing, 3); }},
      {"twE=\"4\"", "", [](const FrameData& f) { EXPECT_EQ(f.easing, 4); }},
      {"bd=\"8\"", "",
       [](const FrameData& f) {
         EXPECT_EQ(f.blend, (engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::One}));
       }},
      {"bd=\"3\"", "",
       [](const FrameData& f)
       {
         EXPECT_EQ(f.blend,
                   (engine::BlendFactors{BlendFactor::DestinationColour, BlendFactor::OneMinusSourceAlpha}));
       }},
      {"bd=\"5\"", "",
       [](const FrameData& f) {
         EXPECT_EQ(f.blend, (engine::BlendFactors{BlendFactor::One, BlendFactor::OneMinusSourceColour}));
       }},
      {"bd=\"0\"", "", [normal](const FrameData& f) { EXPECT_EQ(f.blend, normal); }},
      {"bd=\"7\"", "", [normal](const FrameData& f) { EXPECT_EQ(f.blend, normal); }},
      {"tweenFrame=\"false\" evt=\"hit\" mov=\"swing\" sd=\"clang\" sdE=\"echo\"", "",
       [](const FrameData& f)
       {
         EXPECT_FALSE(f.isTween);
         EXPECT_EQ(f.eventName, "hit");
         EXPECT_EQ(f.movementName, "swing");
         EXPECT_EQ(f.soundName, "clang");
         EXPECT_EQ(f.soundEffectName, "echo");
       }},
      // Attributes that do not parse leave the defaults.
      {"x=\"left\" cX=\"wide\" dr=\"long\" twE=\"fast\"", "",
       [](const FrameData& f)
       {
         EXPECT_FLOAT_EQ(f.x, 0.0f);
         EXPECT_FLOAT_EQ(f.scaleX, 1.0f);
         EXPECT_EQ(f.duration, 1);
         EXPECT_EQ(f.easing, 0);
         EXPECT_FALSE(f.hasColor);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    readFrames(std::string("<f ") + c.attributes + "/>", c.root);
    const FrameData* frame = rootFrame(0);
    ASSERT_NE(frame, nullptr);
    c.check(*frame);
    store().unloadFile("art/knight.xml");
  }
}

TEST_F(ArmatureXmlFormTest, ColourTransformsAddPercentOffsetsTruncated)
{
  struct Case
  {
    const char* transform;
    int a, r, g, b;
  };
  const Case cases[] = {
      {"a=\"50\" aM=\"20\" r=\"100\" g=\"100\" rM=\"0\" gM=\"0\"", 101, 100, 100, 100},
      // 2.55 x 100 is just below 255 in double precision.
      {"a=\"0\" aM=\"100\" r=\"0\" g=\"0\" b=\"0\"", 254, 0, 0, 0},
      {"r=\"-10\" rM=\"-3\" bM=\"100\" b=\"1\"", 0, -17, 0, 255},
      // Offsets beyond the integer range saturate instead of overflowing.
      {"aM=\"2000000000\" a=\"2000000000\"", 2147483647, 0, 0, 100},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.transform);
    readFrames(std::string("<f><colorTransform ") + c.transform + "/></f>");
    const FrameData* frame = rootFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->hasColor);
    EXPECT_EQ(frame->a, c.a);
    EXPECT_EQ(frame->r, c.r);
    EXPECT_EQ(frame->g, c.g);
    EXPECT_EQ(frame->b, c.b);
    store().unloadFile("art/knight.xml");
  }
}

TEST_F(ArmatureXmlFormTest, DelayLosesOneFrameOnlyWhenPositive)
{
  const std::pair<const char*, float> cases[] = {{"3", 2.0f},     {"1.5", 0.5f}, {"0.5", -0.5f},
                                                 {"-0.3", -0.3f}, {"0", 0.0f},   {"soon", 0.0f}};
  for (const auto& [delay, expected] : cases)
  {
    SCOPED_TRACE(delay);
    readXml(std::string(
                "<s><armatures><armature name=\"knight\"><b name=\"root\"/></armature></armatures>"
                "<animations><animation name=\"knight\"><mov name=\"m\"><b name=\"root\" sc=\"2\" dl=\"") +
            delay + "\"><f/></b></mov></animation></animations></s>");
    MovementBoneData* frames = boneMovementOf("knight", "m", "root");
    ASSERT_NE(frames, nullptr);
    EXPECT_FLOAT_EQ(frames->delay, expected);
    EXPECT_FLOAT_EQ(frames->scale, 2.0f);
    store().unloadFile("art/knight.xml");
  }
}

TEST_F(ArmatureXmlFormTest, KeyFramesAreLaidEndToEndWithACopiedClosingFrame)
{
  readFrames("<f x=\"1\" dr=\"4\" twE=\"2\"/><f x=\"2\" dr=\"6\" evt=\"end\"/>");
  MovementBoneData* frames = boneMovementOf("knight", "m", "root");
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->frames.size(), 3u);
  EXPECT_EQ(frames->frameAt(0)->frameIndex, 0);
  EXPECT_EQ(frames->frameAt(1)->frameIndex, 4);
  EXPECT_FLOAT_EQ(frames->duration, 10.0f);
  const FrameData* closing = frames->frameAt(2);
  EXPECT_EQ(closing->frameIndex, 10);
  EXPECT_FLOAT_EQ(closing->x, 2.0f);
  EXPECT_EQ(closing->duration, 6);
  // The names are not part of the copy.
  EXPECT_EQ(closing->eventName, "");
}

TEST_F(ArmatureXmlFormTest, DurationsBeyondTheIntegerRangeSaturate)
{
  readFrames("<f dr=\"2147483647\"/><f dr=\"2147483647\"/><f/>");
  MovementBoneData* frames = boneMovementOf("knight", "m", "root");
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->frames.size(), 4u);
  EXPECT_EQ(frames->frameAt(1)->frameIndex, 2147483647);
  EXPECT_EQ(frames->frameAt(2)->frameIndex, 2147483647);
  EXPECT_EQ(frames->frameAt(3)->frameIndex, 2147483647);
}

TEST_F(ArmatureXmlFormTest, NeighbouringSkewsMoreThanHalfATurnApartTakeTheShortWay)
{
  // 171.8873 degrees is 3.0 radians.
  readFrames("<f kX=\"171.8873\" kY=\"-171.8873\"/><f kX=\"-171.8873\" kY=\"171.8873\"/><f kX=\"-160\"/>");
  MovementBoneData* frames = boneMovementOf("knight", "m", "root");
  ASSERT_NE(frames, nullptr);
  EXPECT_NEAR(frames->frameAt(0)->skewX, 3.0f - 6.2831853f, 1e-4);
  EXPECT_NEAR(frames->frameAt(0)->skewY, 3.0f - 6.2831853f, 1e-4);
  EXPECT_NEAR(frames->frameAt(1)->skewX, -3.0f, 1e-4);
  // kY is negated: the second frame's 171.9 degrees are -3.0 radians.
  EXPECT_NEAR(frames->frameAt(1)->skewY, -3.0f, 1e-4);
}

TEST_F(ArmatureXmlFormTest, ChildFramesAreExpressedAgainstTheParentFrameThatSpansTheirStart)
{
  // The parent's frames span 0-4 and 5-9; the child's start at 0, 3, 6, 9 and 12.
  readXml(
      "<s><armatures><armature name=\"knight\"><b name=\"root\"/><b name=\"hand\" parent=\"root\"/>"
      "</armature></armatures><animations><animation name=\"knight\"><mov name=\"m\">"
      "<b name=\"hand\"><f x=\"0\" dr=\"3\"/><f x=\"0\" dr=\"3\"/><f x=\"0\" dr=\"3\"/><f x=\"0\" dr=\"3\"/>"
      "<f x=\"0\" dr=\"3\"/></b>"
      "<b name=\"root\"><f x=\"10\" y=\"-5\" dr=\"5\"/><f x=\"100\" kX=\"90\" kY=\"90\" dr=\"5\"/></b>"
      "</mov></animation></animations></s>");
  MovementBoneData* hand = boneMovementOf("knight", "m", "hand");
  ASSERT_NE(hand, nullptr);
  ASSERT_EQ(hand->frames.size(), 6u);
  for (int i : {0, 1})
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(hand->frameAt(i)->x, -10.0f, 1e-4);
    EXPECT_NEAR(hand->frameAt(i)->y, -5.0f, 1e-4);
  }
  // Against the rotated parent at x 100: the child at the origin lies 100 along the parent's -y.
  for (int i : {2, 3, 4})
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(hand->frameAt(i)->x, 0.0f, 1e-3);
    EXPECT_NEAR(std::fabs(hand->frameAt(i)->y), 100.0f, 1e-3);
    EXPECT_NEAR(std::cos(hand->frameAt(i)->skewX), 0.0f, 1e-3);
  }
  // The root bone has no parent: its frames stay as read.
  EXPECT_FLOAT_EQ(boneMovementOf("knight", "m", "root")->frameAt(0)->x, 10.0f);
}

TEST_F(ArmatureXmlFormTest, BonesDisplaysMovementsAndTexturesAreRead)
{
  readXml("<s><armatures><armature name=\"knight\">"
          "<b name=\"root\" z=\"3\"><d name=\"a.png\"/><d name=\"rider\" isArmature=\"1\"/>"
          "<d name=\"b.png\" isArmature=\"0\"/><d name=\"c.png\" isArmature=\"yes\"/><d/></b>"
          "<b name=\"hand\" parent=\"root\"/></armature></armatures>"
          "<animations><animation name=\"knight\">"
          "<mov name=\"m\" dr=\"12\" to=\"3\" drTW=\"9\" lp=\"0\" twE=\"2\"><b name=\"root\"><f x=\"1\"/></b>"
          "<b name=\"root\"><f x=\"2\"/></b><b name=\"ghost\"><f/></b><b><f/></b></mov>"
          "<mov name=\"n\" lp=\"5\"/><mov dr=\"3\"/></animation></animations>"
          "<TextureAtlas><SubTexture name=\"a.png\" width=\"40\" height=\"40\" pX=\"10\" pY=\"30\">"
          "<con><con_vt x=\"5\" y=\"7\"/><con_vt/></con></SubTexture>"
          "<SubTexture name=\"flat.png\" pX=\"3\" pY=\"3\"/></TextureAtlas></s>");
  ArmatureData* armature = store().findArmature("knight");
  ASSERT_NE(armature, nullptr);
  BoneData* root = armature->findBone("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->zOrder, 3);
  ASSERT_EQ(root->displays.size(), 5u);
  const std::pair<int, const char*> displays[] = {{DisplaySprite, "a.png"},
                                                  {DisplayArmature, "rider"},
                                                  {DisplaySprite, "b.png"},
                                                  {DisplaySprite, "c.png"},
                                                  {DisplaySprite, ""}};
  for (std::size_t i = 0; i < root->displays.size(); ++i)
  {
    EXPECT_EQ(root->displays[i]->displayType, displays[i].first) << i;
    EXPECT_EQ(root->displays[i]->displayName, displays[i].second) << i;
  }
  EXPECT_EQ(armature->findBone("hand")->parentName, "root");

  AnimationData* animation = store().findAnimation("knight");
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"m", "n"}));
  const MovementData* m = animation->findMovement("m");
  EXPECT_EQ(m->duration, 12);
  EXPECT_EQ(m->transitionFrames, 3);
  EXPECT_EQ(m->tweenFrames, 9);
  EXPECT_FALSE(m->loop);
  EXPECT_EQ(m->easing, 3);
  EXPECT_TRUE(animation->findMovement("n")->loop);
  // The first bone movement of a name wins; bones the armature lacks and nameless ones are skipped.
  EXPECT_EQ(m->boneMovements.size(), 1u);
  EXPECT_FLOAT_EQ(m->findBoneMovement("root")->frameAt(0)->x, 1.0f);

  TextureData* texture = store().findTexture("a.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
  EXPECT_FLOAT_EQ(texture->width, 0.0f);
  EXPECT_FLOAT_EQ(texture->height, 0.0f);
  ASSERT_EQ(texture->contours.size(), 1u);
  const std::vector<engine::Vector2F>& vertices = texture->contours[0]->vertices;
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_FLOAT_EQ(vertices[0].x, 5.0f);
  EXPECT_FLOAT_EQ(vertices[0].y, -7.0f);
  EXPECT_FLOAT_EQ(vertices[1].x, 0.0f);
  EXPECT_FLOAT_EQ(vertices[1].y, 0.0f);
  // Without a size there is no fraction to take: the pivot stays in the middle.
  TextureData* flat = store().findTexture("flat.png");
  ASSERT_NE(flat, nullptr);
  EXPECT_FLOAT_EQ(flat->pivotX, 0.5f);
  EXPECT_FLOAT_EQ(flat->pivotY, 0.5f);

  const LoadedFileRecord& record = store().fileRecord("art/knight.xml");
  EXPECT_EQ(record.armatureNames, (std::vector<std::string>{"knight"}));
  EXPECT_EQ(record.animationNames, (std::vector<std::string>{"knight"}));
  EXPECT_EQ(record.textureNames, (std::vector<std::string>{"a.png", "flat.png"}));
}

TEST_F(ArmatureXmlFormTest, ToolVersionTwoReadsPrefixedPivots)
{
  readXml(
      "<s version=\"2.0\"><TextureAtlas><SubTexture name=\"t\" width=\"10\" height=\"20\" pX=\"1\" pY=\"1\" "
      "engine_pX=\"5\" engine_pY=\"5\"/></TextureAtlas></s>");
  TextureData* texture = store().findTexture("t");
  ASSERT_NE(texture, nullptr);
  EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
  EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);
}

TEST_F(ArmatureXmlFormTest, IncompleteDocumentsAddOnlyWhatIsWhole)
{
  const char* const documents[] = {
      "",
      "not xml at all",
      "<?xml version=\"1.0\"?>",
      "<s/>",
      "<s><armatures><armature/><armature><b name=\"x\"/></armature></armatures></s>",
      // The animation's armature was never loaded.
      "<s><animations><animation name=\"nobody\"><mov name=\"m\"/></animation></animations></s>",
      "<s><animations><animation><mov name=\"m\"/></animation></animations></s>",
  };
  for (const char* text : documents)
  {
    SCOPED_TRACE(text);
    readXml(text);
    const LoadedFileRecord& record = store().fileRecord("art/knight.xml");
    EXPECT_TRUE(record.armatureNames.empty());
    EXPECT_TRUE(record.animationNames.empty());
    EXPECT_EQ(store().findAnimation("nobody"), nullptr);
    store().unloadFile("art/knight.xml");
  }

  // Nameless bones are skipped, and a bone movement without frames stays empty.
  readXml("<s><armatures><armature name=\"knight\"><b/><b name=\"root\"/></armature></armatures>"
          "<animations><animation name=\"knight\"><mov name=\"m\"><b name=\"root\"/></mov></animation>"
          "</animations></s>");
  ASSERT_NE(store().findArmature("knight"), nullptr);
  EXPECT_EQ(store().findArmature("knight")->bones.size(), 1u);
  MovementBoneData* empty = boneMovementOf("knight", "m", "root");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->frames.empty());
}

} // namespace
