// Animations of the older widget documents: frames read from both forms, the played sequence at the
// unit time, easing (the Bezier curve among them), the state applied at a chosen time, and a
// rotation that crosses 360 degrees.
#include "engine/editor/ActionFrame.h"
#include "engine/editor/ActionManagerEx.h"
#include "engine/editor/ActionNode.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/WidgetPropertiesReader.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/PropertyActions.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace legacyactions
{

using editor::ActionFrame;
using editor::ActionManagerEx;
using editor::ActionNode;
using editor::ActionObject;

::testing::AssertionResult nearPoint(const engine::Vector2F& a, float x, float y)
{
  // Allows 0.001 on each axis and puts both points in the failure message. A coordinate that is
  // not a number fails too, since its comparison is false.
  if (std::abs(a.x - x) <= 1e-3f && std::abs(a.y - y) <= 1e-3f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") != (" << x << ", " << y << ")";
}

// A layout root holding one button with action tag 5 under a plain widget, with an animation.
std::string animatedDocument(const std::string& animation)
{
  // The argument is pasted in as it stands, so it must be a complete JSON object. The sizes matter
  // to the tests: the button's parent is 40 by 20, and half of that is the shift that older files
  // get.
  return "{\"designWidth\":200,\"designHeight\":100,\"widgetTree\":{\"classname\":\"Panel\",\"options\":{},"
         "\"children\":[{\"classname\":\"Widget\",\"options\":{\"ignoreSize\":false,\"width\":40,\"height\":"
         "20,"
         "\"actiontag\":4},\"children\":[{\"classname\":\"Button\",\"options\":{\"name\":\"hero\","
         "\"actiontag\":5}}]}]},"
         "\"animation\":" +
         animation + "}";
}

// At a unit time of 0.1 the frames fall at 0, 1 and 3 s. The middle frame alone has easing, a
// Bezier curve with its four controls, so the step from 100 to 300 runs evenly.
const char* const moveTrack = "{\"ActionTag\":5,\"actionframelist\":["
                              "{\"frameid\":0,\"positionx\":0,\"positiony\":0},"
                              "{\"frameid\":10,\"positionx\":100,\"positiony\":0,\"tweenType\":-1,"
                              "\"tweenParameter\":[0.25,0.1,0.25,1]},"
                              "{\"frameid\":30,\"positionx\":300,\"positiony\":0}]}";

// Builds the same document from JSON or from its binary form, so that one test body can run over
// both and show where they differ.
class LegacyUIActionsTest : public editortest::EditorFixture
{
protected:
  // The parsed document ends with this call while the widgets and their animations live on, so
  // nothing that was built may point into it.
  engine::ui::Widget* buildJson(const std::string& json, const std::string& fileName)
  {
    rapidjson::Document document;
    document.Parse(json.c_str());
    EXPECT_FALSE(document.HasParseError());
    return editor::WidgetPropertiesReader0300::make()->buildDocument(document, "", fileName);
  }
  engine::ui::Widget* buildBinary(const std::string& json, const std::string& fileName)
  {
    // Kept in the fixture because the binary document is prepared over these bytes and read
    // afterwards. A second call replaces both.
    bytes = armatureformtest::BinaryFromJson::bytes(json);
    EXPECT_TRUE(binary.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return editor::WidgetPropertiesReader0300::make()->buildBinaryDocument(binary, binary.root(), fileName);
  }
  // Finds the button by position, as the first child of the root's first child. It works only for
  // trees built from animatedDocument, since front() on an empty list is undefined.
  static engine::Node* hero(engine::ui::Widget* root)
  {
    return root->readChildren().front()->readChildren().front();
  }

  std::string bytes;
  editor::BinaryJsonDocument binary;
};

TEST_F(LegacyUIActionsTest, AnimationsAreKeptPerFileWithTheirTracksTargetsAndTimes)
{
  // Three animations: "walk" with one track for the button and one for a tag that no widget has,
  // "still" without tracks, and one without a name.
  const std::string json = animatedDocument(
      std::string("{\"actionlist\":[{\"name\":\"walk\",\"loop\":true,\"unittime\":0.1,\"actionnodelist\":[") +
      moveTrack +
      ",{\"ActionTag\":77,\"actionframelist\":[{\"frameid\":0,\"rotation\":5}]}]},"
      "{\"name\":\"still\",\"actionnodelist\":[]},{\"loop\":true}]}");
  for (const bool binaryForm : {false, true})
  {
    SCOPED_TRACE(binaryForm ? "binary" : "json");
    const std::string fileName = binaryForm ? "ui/anim.csb" : "ui/anim.json";
    engine::ui::Widget* root = nullptr;
    const std::string log = testsupport::capturedLog(
        [&] { root = binaryForm ? buildBinary(json, fileName) : buildJson(json, fileName); });
    ASSERT_NE(root, nullptr);
    ActionObject* walk =
        ActionManagerEx::singleton()->findAction("anim" + std::string(binaryForm ? ".csb" : ".json"), "walk");
    ASSERT_NE(walk, nullptr) << "kept under the file name after its folder";
    EXPECT_TRUE(walk->readLoop());
    EXPECT_FLOAT_EQ(walk->readUnitTime(), 0.1f);
    // The last frame index is 30, and 30 times 0.1 s gives 3 s.
    EXPECT_NEAR(walk->readTotalTime(), 3.0f, 1e-5f);
    ASSERT_EQ(walk->readTracks().size(), 2u);
    ActionNode* track = walk->readTracks()[0];
    EXPECT_EQ(track->targetNode(), hero(root));
    EXPECT_EQ(track->readTrack(ActionNode::trackMove).size(), 3u);
    EXPECT_EQ(track->earliestFrameIndex(), 0);
    EXPECT_EQ(track->latestFrameIndex(), 30);
    EXPECT_EQ(walk->readTracks()[1]->targetNode(), nullptr) << "no widget has action tag 77";
    // A track without a target keeps its place in the list but builds no action, so callers must
    // be ready for null.
    EXPECT_EQ(walk->readTracks()[1]->rebuildActions(), nullptr);

    // Looked up by the full path this time, where "walk" was found by the bare file name. Both
    // must lead to the same entry.
    ActionObject* still = ActionManagerEx::singleton()->findAction(fileName, "still");
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->readLoop());
    if (!binaryForm)
    {
      // The nameless animation is dropped with a log line, which leaves two. This is checked for
      // the JSON form only.
      EXPECT_EQ(ActionManagerEx::singleton()->readActionsOf(fileName)->size(), 2u);
      EXPECT_NE(log.find("an animation without a name"), std::string::npos) << log;
    }
  }
}

TEST_F(LegacyUIActionsTest, FramesOfEveryGroupAreReadInBothForms)
{
  // The first frame has every group, with colour values outside the range of a byte. The second
  // has only part of the scale and colour groups and no tweenType, which is where the two forms
  // part ways.
  const std::string json =
      animatedDocument("{\"actionlist\":[{\"name\":\"all\",\"unittime\":0.5,\"actionnodelist\":[{"
                       "\"ActionTag\":5,\"actionframelist\":["
                       "{\"frameid\":2,\"tweenType\":7,\"positionx\":3,\"positiony\":4,\"scalex\":2,"
                       "\"scaley\":3,\"rotation\":45,"
                       "\"opacity\":128,\"colorg\":256,\"colorb\":-1,\"colorr\":300},"
                       "{\"frameid\":6,\"scalex\":1.5,\"opacity\":64,\"colorr\":1}]}]}]}");
  for (const bool binaryForm : {false, true})
  {
    SCOPED_TRACE(binaryForm ? "binary" : "json");
    engine::ui::Widget* root = binaryForm ? buildBinary(json, "groups.csb") : buildJson(json, "groups.json");
    ASSERT_NE(root, nullptr);
    ActionObject* all =
        ActionManagerEx::singleton()->findAction(binaryForm ? "groups.csb" : "groups.json", "all");
    ASSERT_NE(all, nullptr);
    ActionNode* track = all->readTracks()[0];
    const auto& moves = track->readTrack(ActionNode::trackMove);
    ASSERT_EQ(moves.size(), 1u);
    // The frames are held by their base type. The cast relies on the move track holding nothing
    // but move frames.
    auto* move = static_cast<editor::ActionMoveFrame*>(moves.front());
    EXPECT_TRUE(nearPoint(move->position, 3, 4)) << "version 1600 files get no anchor correction";
    EXPECT_EQ(move->readFrameIndex(), 2);
    EXPECT_EQ(move->readEasingType(), 7);

    // The JSON form makes a group's frame from its first key (the others default to 0); the binary
    // form only at the group's last key.
    const auto& scales = track->readTrack(ActionNode::trackScale);
    ASSERT_EQ(scales.size(), binaryForm ? 1u : 2u);
    // Takes the last scale frame of either form. For binary that is the only one, frame 2 with 2
    // and 3. For JSON it is frame 6, with 1.5 and a vertical scale left at 0.
    auto* scale = static_cast<editor::ActionScaleFrame*>(scales[scales.size() - 1]);
    EXPECT_FLOAT_EQ(scale->scaleX, binaryForm ? 2.0f : 1.5f);
    EXPECT_FLOAT_EQ(scale->scaleY, binaryForm ? 3.0f : 0.0f);
    const auto& fades = track->readTrack(ActionNode::trackFade);
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<editor::ActionFadeFrame*>(fades[1])->opacity, 64.0f);
    EXPECT_EQ(fades[1]->readFrameIndex(), 6);
    EXPECT_EQ(fades[1]->readEasingType(), binaryForm ? 7 : 0) << "the binary form carries the easing over";

    ASSERT_EQ(track->readTrack(ActionNode::trackRotation).size(), 1u);

    const auto& tints = track->readTrack(ActionNode::trackTint);
    ASSERT_EQ(tints.size(), 2u);
    // Values outside a byte keep their low eight bits: red 300 becomes 300 - 256 = 44, green 256
    // becomes 0 and blue -1 becomes 255.
    EXPECT_EQ(static_cast<editor::ActionTintFrame*>(tints[0])->colour, engine::ByteRGB(44, 0, 255));
    // The second frame has only red: the binary form resets green and blue to -1 (255) per frame
    // element, the JSON form defaults them to 0.
    EXPECT_EQ(static_cast<editor::ActionTintFrame*>(tints[1])->colour,
              binaryForm ? engine::ByteRGB(1, 255, 255) : engine::ByteRGB(1, 0, 0));
  }
}

TEST_F(LegacyUIActionsTest, OlderFilesPlaceMovesRelativeToTheParentsAnchor)
{
  // The document has no animations of its own, so that readActions can be called below with a
  // version chosen by the test.
  const std::string json = animatedDocument(std::string("{\"actionlist\":[]}"));
  engine::ui::Widget* root = buildJson(json, "old.json");
  ASSERT_NE(root, nullptr);
  rapidjson::Document animation;
  animation.Parse((std::string("{\"actionlist\":[{\"name\":\"a\",\"unittime\":0.1,\"actionnodelist\":[") +
                   moveTrack + "]}]}")
                      .c_str());
  struct Case
  {
    int version;
    float shift;
  };
  // Below version 1600 half of the parent's 40 by 20 is added: the second frame at (100, 0) moves
  // to (120, 10). From 1600 on it stays where it is. Both passes use the same file name, so the
  // second also shows that reading a file again replaces what was kept for it.
  for (const Case& c : {Case{1599, 20.0f}, Case{1600, 0.0f}})
  {
    ActionManagerEx::singleton()->readActions("old.json", animation, root, c.version);
    ActionObject* object = ActionManagerEx::singleton()->findAction("old.json", "a");
    ASSERT_NE(object, nullptr);
    auto* second =
        static_cast<editor::ActionMoveFrame*>(object->readTracks()[0]->readTrack(ActionNode::trackMove)[1]);
    EXPECT_TRUE(nearPoint(second->position, 100 + c.shift, c.shift / 2)) << c.version;
  }
}

TEST_F(LegacyUIActionsTest, ATrackPlaysItsStepsInSequenceAtTheUnitTime)
{
  engine::ui::Widget* root =
      buildJson(animatedDocument(
                    std::string("{\"actionlist\":[{\"name\":\"walk\",\"unittime\":0.1,\"actionnodelist\":[") +
                    moveTrack + "]}]}"),
                "play.json");
  ASSERT_NE(root, nullptr);
  ActionNode* track = ActionManagerEx::singleton()->findAction("play.json", "walk")->readTracks()[0];
  engine::Spawn* spawn = track->readSpawnAction();
  ASSERT_NE(spawn, nullptr);
  EXPECT_NEAR(spawn->readDuration(), 3.0f, 1e-5f) << "1 s from frame 0 to 10, then 2 s to frame 30";

  engine::Node* target = hero(root);
  // The move starts from wherever the target stands, so the position is set before playing.
  target->assignPosition(engine::Vector2F(0, 0));
  EXPECT_TRUE(track->hasFinished()) << "nothing plays yet";
  track->startPlaying();
  ASSERT_NE(track->readPlayAction(), nullptr);
  EXPECT_FALSE(track->hasFinished());
  engine::ActionManager* actions = target->readActionManager();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->countForTarget(target), 1);
  actions->thawTarget(target); // the widget is not on a stage, where it would run by itself
  // Forty steps of 0.1 s are 4 s, enough for a track of 3 s. The bound ends the test if the track
  // never finishes.
  for (int i = 0; i < 40 && !track->hasFinished(); ++i)
  {
    actions->stepFrame(0.1f);
  }
  EXPECT_TRUE(track->hasFinished());
  EXPECT_TRUE(nearPoint(target->readPosition(), 300, 0));

  // Halfway through the second step: the first step is done (100), the second is half its time in.
  target->assignPosition(engine::Vector2F(0, 0));
  // Works on a copy, so that the track's own action is not disturbed. The position is reset
  // beforehand because an action takes its starting values from the target when it starts.
  auto* probe = static_cast<engine::ActionInterval*>(spawn->makeCopy());
  probe->startWithTarget(target);
  // Two thirds of 3 s is 2 s, which is 1 s into the second step of 2 s. Half the way from 100 to
  // 300 gives 200.
  probe->applyProgress(2.0f / 3.0f);
  EXPECT_TRUE(nearPoint(target->readPosition(), 200, 0));

  track->startPlaying();
  // Stopping must take the action off the action manager, not just mark the track as finished.
  track->stopPlaying();
  EXPECT_EQ(actions->countForTarget(target), 0);
}

TEST_F(LegacyUIActionsTest, ASingleFrameJumpsAtOnce)
{
  // The only frame has index 12, but the track does not wait 1.2 s for it: with no earlier frame
  // to move from, the duration is 0.
  engine::ui::Widget* root = buildJson(
      animatedDocument(
          "{\"actionlist\":[{\"name\":\"jump\",\"unittime\":0.1,\"actionnodelist\":[{\"ActionTag\":5,"
          "\"actionframelist\":[{\"frameid\":12,\"scalex\":3,\"scaley\":2}]}]}]}"),
      "jump.json");
  ASSERT_NE(root, nullptr);
  ActionNode* track = ActionManagerEx::singleton()->findAction("jump.json", "jump")->readTracks()[0];
  ASSERT_NE(track->readSpawnAction(), nullptr);
  EXPECT_FLOAT_EQ(track->readSpawnAction()->readDuration(), 0.0f);
  track->startPlaying();
  hero(root)->readActionManager()->thawTarget(hero(root));
  // A step of zero and a short one are enough, because there is no time to play through.
  hero(root)->readActionManager()->stepFrame(0.0f);
  hero(root)->readActionManager()->stepFrame(0.016f);
  EXPECT_FLOAT_EQ(hero(root)->readScaleX(), 3.0f);
  EXPECT_FLOAT_EQ(hero(root)->readScaleY(), 2.0f);
  EXPECT_TRUE(track->hasFinished());
}

TEST_F(LegacyUIActionsTest, EasingTypesWrapTheFrameActionAndTheBezierTakesItsFourControls)
{
  // Pairs an easing type and its parameters with a check on the resulting action, since each
  // easing shows itself only by its class and, for some, by its settings.
  struct Case
  {
    int type;
    std::vector<float> parameters;
    std::function<bool(engine::ActionInterval*)> isExpected;
  };
  const auto plainMove = [](engine::ActionInterval* a)
  { return dynamic_cast<engine::MoveTo*>(a) != nullptr; };
  // Types without an easing give the bare move: 0, and 31, just past the highest eased type tried
  // here. Type -1 is the Bezier curve and depends on its parameters: with two it falls back to the
  // bare move, with four it takes them in order.
  const Case cases[] = {
      {0, {}, plainMove},
      {1, {}, [](engine::ActionInterval* a) { return dynamic_cast<engine::EaseSineIn*>(a) != nullptr; }},
      {11,
       {},
       [](engine::ActionInterval* a) { return dynamic_cast<engine::EaseQuadraticActionOut*>(a) != nullptr; }},
      {12,
       {},
       [](engine::ActionInterval* a) { return dynamic_cast<engine::EaseQuarticActionInOut*>(a) != nullptr; }},
      {23,
       {},
       [](engine::ActionInterval* a)
       {
         auto* e = dynamic_cast<engine::EaseElasticOut*>(a);
         // No parameter is given in this case, so 0.3 is the period that the easing must come with
         // by default.
         return e != nullptr && std::abs(e->readPeriod() - 0.3f) < 1e-6f;
       }},
      {30,
       {},
       [](engine::ActionInterval* a) { return dynamic_cast<engine::EaseBounceInOut*>(a) != nullptr; }},
      {31, {}, plainMove},
      {-1, {0.25f, 0.1f}, plainMove}, // too few controls: uneased
      {-1,
       {0.25f, 0.1f, 0.25f, 1.0f},
       [](engine::ActionInterval* a)
       {
         auto* e = dynamic_cast<engine::EaseBezierAction*>(a);
         return e != nullptr && e->readControl(0) == 0.25f && e->readControl(1) == 0.1f &&
                e->readControl(2) == 0.25f && e->readControl(3) == 1.0f;
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    editor::ActionMoveFrame* frame = editor::ActionMoveFrame::make();
    // Type and parameters must be set before makeAction, which reads them when it builds and wraps
    // the move.
    frame->assignEasingType(c.type);
    frame->assignEasingParameters(c.parameters);
    EXPECT_TRUE(c.isExpected(frame->makeAction(1.0f)));
  }
  editor::ActionFrame* bare = new editor::ActionFrame();
  // Made with plain new, so its reference is handed to the pool here instead of being released by
  // hand.
  bare->deferRelease();
  const std::string log = testsupport::capturedLog([&] { EXPECT_EQ(bare->makeAction(1.0f), nullptr); });
  EXPECT_NE(log.find("Need a definition of <getAction> for ActionFrame"), std::string::npos) << log;
  // Null passes through the easing unchanged, so a frame kind without an action of its own yields
  // null rather than an easing around nothing.
  EXPECT_EQ(bare->applyEasing(nullptr), nullptr);
}

TEST_F(LegacyUIActionsTest, UpdateToTimeAppliesTheFramesAroundTheTime)
{
  engine::ui::Widget* root =
      buildJson(animatedDocument(
                    std::string("{\"actionlist\":[{\"name\":\"walk\",\"unittime\":0.1,\"actionnodelist\":[") +
                    "{\"ActionTag\":5,\"actionframelist\":[{\"frameid\":5,\"positionx\":50,\"positiony\":7},"
                    "{\"frameid\":10,\"positionx\":100,\"positiony\":0},{\"frameid\":30,\"positionx\":300,"
                    "\"positiony\":20}]}]}]}"),
                "time.json");
  ASSERT_NE(root, nullptr);
  ActionNode* track = ActionManagerEx::singleton()->findAction("time.json", "walk")->readTracks()[0];
  engine::Node* target = hero(root);
  struct Case
  {
    float t;
    bool flag;
    engine::Vector2F position;
  };
  // The frames lie at 0.5, 1 and 3 s. At 2 s the index is 20, halfway from 10 to 30, so x is 100 +
  // 0.5 * 200 = 200 and y is 0.5 * 20 = 10.
  const Case cases[] = {
      {2.0f, true, {200, 10}}, // frame 10 fully, then frame 30 at progress 0.5
      {0.1f, false, {50, 7}},  // before the first frame: the first frame, flag off
      {0.5f, true, {50, 7}},   // exactly on the first frame
      {1.0f, true, {100, 0}},  // exactly on a later frame
      {3.0f, true, {300, 20}}, // exactly on the last frame
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.t);
    // No case expects (-1, -1), so a target that was not moved shows up. It also keeps one case
    // from leaning on the position left by the one before.
    target->assignPosition(engine::Vector2F(-1, -1));
    EXPECT_EQ(track->updateToTime(c.t), c.flag);
    EXPECT_TRUE(nearPoint(target->readPosition(), c.position.x, c.position.y));
  }
  target->assignPosition(engine::Vector2F(-1, -1));
  // False does not tell whether the target was touched: before the first frame that frame is
  // applied, after the last one nothing is.
  EXPECT_FALSE(track->updateToTime(9.0f)) << "after the last frame nothing changes";
  EXPECT_TRUE(nearPoint(target->readPosition(), -1, -1));
}

TEST_F(LegacyUIActionsTest, ARotationAcross360TurnsByTheDifferenceWhileThePlayedStepRotatesTo)
{
  engine::ui::Widget* root = buildJson(
      animatedDocument(
          "{\"actionlist\":[{\"name\":\"spin\",\"unittime\":0.1,\"actionnodelist\":[{\"ActionTag\":5,"
          "\"actionframelist\":[{\"frameid\":10,\"rotation\":350},{\"frameid\":20,\"rotation\":10}]}]}]}"),
      "spin.json");
  ASSERT_NE(root, nullptr);
  ActionNode* track = ActionManagerEx::singleton()->findAction("spin.json", "spin")->readTracks()[0];
  engine::Node* target = hero(root);
  target->assignRotation(0.0f);
  EXPECT_TRUE(track->updateToTime(1.0f));
  const float atFirst = target->readRotation();
  // Compared as an angle, because 350 and -10 are the same turn and the stored value may be
  // either.
  EXPECT_NEAR(std::remainder(atFirst - 350.0f, 360.0f), 0.0f, 1e-3f) << atFirst;
  // Starts again from the same rotation as the first call, so that atFirst is the right base for
  // the second.
  target->assignRotation(0.0f);
  EXPECT_TRUE(track->updateToTime(1.5f));
  // The turn is the plain difference 10 - 350 = -340, not the short way of 20 degrees. Half of it
  // is -170, so a first value of 350 would end at 180.
  EXPECT_NEAR(target->readRotation(), atFirst - 0.5f * 340.0f, 1e-3f) << "350, then half of -340";

  const auto& frames = track->readTrack(ActionNode::trackRotation);
  // Without a frame before it the action turns to an absolute angle; with one it turns by the
  // difference. A null frame counts as none.
  EXPECT_NE(dynamic_cast<engine::RotateTo*>(frames[1]->makeAction(1.0f)), nullptr);
  EXPECT_NE(dynamic_cast<engine::RotateBy*>(frames[1]->makeActionFrom(1.0f, frames[0])), nullptr);
  EXPECT_NE(dynamic_cast<engine::RotateTo*>(frames[1]->makeActionFrom(1.0f, nullptr)), nullptr);
}

TEST_F(LegacyUIActionsTest, ATrackWhoseRootIsNotAWidgetReadsNothing)
{
  rapidjson::Document track;
  // The track text is a JSON object by itself, so it can be read without a document around it.
  track.Parse(moveTrack);
  ActionNode* node = ActionNode::make();
  // The root is a plain node and not a widget, so the whole track is passed over: not only is the
  // target missing, the frames are not read either.
  node->readJson(track, engine::Node::make());
  EXPECT_TRUE(node->readTrack(ActionNode::trackMove).empty());
  EXPECT_EQ(node->targetNode(), nullptr);
  // Starting an empty track must do nothing and leave it finished, so that code waiting for the
  // end does not wait forever.
  node->startPlaying();
  EXPECT_TRUE(node->hasFinished());
  EXPECT_FALSE(node->updateToTime(1.0f));
}

} // namespace legacyactions
