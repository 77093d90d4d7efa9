// Keyframes and timelines: seeking and advancing through keyframes, the tweens of each kind, easing
// kinds, event frames fired while walking past them, and inner actions played on a nested timeline.
#include "engine/editor/Timeline.h"
#include "engine/editor/ActionTimeline.h"
#include "engine/editor/TimelineFrame.h"
#include "engine/scene/Easing.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace
{

using namespace editor::timeline;
using timelinetest::eventAt;
using timelinetest::positionAt;
using timelinetest::taggedNode;
using timelinetest::timelineOf;

// Works the frame classes at three levels: single frames driven by hand, a Timeline that picks the
// key frames itself, and an ActionTimeline that moves its timelines over a playing range. A node
// has to be assigned first, because enterFrame writes the start value to it, and applyProgress
// then adds the eased share of the difference to the next frame. Results are read back from the
// node, so the tests fix what it ends up with.
class TimelineTest : public editortest::EditorFixture
{
};

// Both ways of moving have to give the same pose: frame 5 is halfway from index 0 to 10, so (0, 0)
// to (10, 20) gives (5, 10).
TEST_F(TimelineTest, PositionFramesAreSeekedAndAdvancedBetweenKeyframes)
{
  engine::Node* node = engine::Node::make();
  Timeline* timeline = timelineOf(0, {positionAt(0, 0, 0), positionAt(10, 10, 20)});
  timeline->assignNode(node);

  timeline->seekFrame(5);
  EXPECT_FLOAT_EQ(node->readPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(node->readPosition().y, 10.0f);

  // A second timeline with its own node, so that the key frame found by the seek above can't help
  // the advance.
  Timeline* played = timelineOf(0, {positionAt(0, 0, 0), positionAt(10, 10, 20)});
  engine::Node* other = engine::Node::make();
  played->assignNode(other);
  played->advanceToFrame(0);
  EXPECT_FLOAT_EQ(other->readPosition().x, 0.0f);
  played->advanceToFrame(5);
  EXPECT_FLOAT_EQ(other->readPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(other->readPosition().y, 10.0f);
  played->advanceToFrame(10);
  EXPECT_FLOAT_EQ(other->readPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(other->readPosition().y, 20.0f);
  EXPECT_EQ(played->readCurrentKeyFrame(), played->readFrames()[1]);
}

// With tweening on, frame 5 would write x 5. With it off, the first frame writes when it is
// entered at 0 and then leaves the node alone.
TEST_F(TimelineTest, AFrameThatIsNotTweenedChangesTheNodeOnlyOnEntry)
{
  engine::Node* node = engine::Node::make();
  PositionFrame* first = positionAt(0, 0, 0);
  first->assignTweened(false);
  Timeline* timeline = timelineOf(0, {first, positionAt(10, 10, 20)});
  timeline->assignNode(node);
  timeline->advanceToFrame(0);
  // A value that no tween between the two key frames could give, so a later write would show.
  node->assignPosition(engine::Vector2F(99, 99));
  timeline->advanceToFrame(5);
  EXPECT_FLOAT_EQ(node->readPosition().x, 99.0f);
}

TEST_F(TimelineTest, SeekingOutsideTheKeyframesEntersTheEdgeFramesOnlyWhenNeeded)
{
  engine::Node* node = engine::Node::make();
  auto* low = AlphaFrame::make();
  low->assignIndex(10);
  low->assignAlpha(200);
  auto* high = AlphaFrame::make();
  high->assignIndex(20);
  high->assignAlpha(100);
  Timeline* timeline = timelineOf(0, {low, high});
  timeline->assignNode(node);

  // Before the first keyframe: it is entered with itself as next, so only its own alpha is set.
  timeline->seekFrame(5);
  EXPECT_EQ(node->readOpacity(), 200);
  EXPECT_EQ(timeline->readCurrentKeyFrame(), low);

  // At or past the last keyframe: entered because it was not current.
  timeline->seekFrame(25);
  EXPECT_EQ(node->readOpacity(), 100);
  // Already current and not firing when passed: not entered again, progress 0 keeps its own alpha.
  node->assignOpacity(7);
  timeline->seekFrame(30);
  EXPECT_EQ(node->readOpacity(), 100);

  // Between them, at the middle.
  timeline->seekFrame(15);
  // Going back also works: frame 15 is 5 of the 10 frames after index 10, so 200 + (100 - 200) *
  // 0.5 = 150.
  EXPECT_EQ(node->readOpacity(), 150);
}

// The frames are driven without a timeline here: enterFrame takes the next frame as the target and
// applyProgress gets the progress directly.
TEST_F(TimelineTest, AlphaAndColourTweensTruncateAndKeepTheLowEightBits)
{
  engine::Node* node = engine::Node::make();
  auto* from = AlphaFrame::make();
  from->assignAlpha(200);
  auto* to = AlphaFrame::make();
  to->assignIndex(10);
  to->assignAlpha(100);
  from->assignNode(node);
  from->enterFrame(to, 0);
  from->applyProgress(0.5f);
  EXPECT_EQ(node->readOpacity(), 150);

  // Back-out overshoots: 200 + 55 * 1.0x > 255 wraps to the low byte.
  auto* rising = AlphaFrame::make();
  rising->assignAlpha(200);
  auto* top = AlphaFrame::make();
  top->assignAlpha(255);
  rising->assignEasingKind(26);
  rising->assignNode(node);
  rising->enterFrame(top, 0);
  const float eased = engine::evaluateEasing(26, nullptr, 0.8f);
  // Guards the test's own premise. The bound is 256 and not 255, because a sum such as 255.6 would
  // truncate to 255 without wrapping. It takes an eased value above 56 / 55, about 1.018.
  ASSERT_GT(200.0f + 55.0f * eased, 256.0f);
  rising->applyProgress(0.8f);
  // Truncates in 64 bits and masks afterwards, since converting a float of 256 or more straight to
  // eight bits is undefined. A sum of 257.5, for example, becomes 257 and leaves 1.
  const auto expected = static_cast<std::uint8_t>(static_cast<std::int64_t>(55.0f * eased + 200.0f) & 0xff);
  EXPECT_EQ(node->readOpacity(), expected);

  auto* red = ColorFrame::make();
  red->assignColour(engine::ByteRGB(255, 0, 0));
  auto* blue = ColorFrame::make();
  blue->assignColour(engine::ByteRGB(0, 0, 255));
  red->assignNode(node);
  red->enterFrame(blue, 0);
  red->applyProgress(0.5f);
  // Half of 255 is 127.5, cut to 127 in the falling red as in the rising blue; rounding would give
  // 128.
  EXPECT_EQ(node->readColour(), engine::ByteRGB(127, 0, 127));
}

// Curve points from a file can take the tween anywhere: values past the 64-bit range saturate (the
// low byte of the largest is 255, of the smallest 0) and a progress that is not a number keeps the
// starting channel, instead of an undefined conversion.
TEST_F(TimelineTest, TweensDrivenPastEveryRangeSaturateInsteadOfConvertingUndefined)
{
  struct Case
  {
    const char* what;
    std::uint8_t from;
    std::uint8_t to;
    std::vector<float> curve; // a custom curve; none for a linear tween
    float progress;
    std::uint8_t expected;
  };
  // Still a finite float, but halfway the curve gives 0.375 * 1e38 twice, about 7.5e37, and 100
  // times that is beyond the largest float, about 3.4e38.
  const float huge = 1e38f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The sign decides the low byte: a rising tween on positive points ends at the upper limit,
  // while a falling tween or negative points end at the lower one. The last row takes the same
  // path with plain numbers: 0.375 + 0.375 + 0.125 = 0.875, and 100 + 100 * 0.875 = 187.5, cut to
  // 187.
  const std::vector<Case> cases = {
      {"curve points of 1e38 upward", 100, 200, {0, 0, 0.25f, huge, 0.75f, huge, 1, 1}, 0.5f, 255},
      {"curve points of 1e38 downward", 200, 100, {0, 0, 0.25f, huge, 0.75f, huge, 1, 1}, 0.5f, 0},
      {"curve points of -1e38 upward", 100, 200, {0, 0, 0.25f, -huge, 0.75f, -huge, 1, 1}, 0.5f, 0},
      {"progress that is not a number", 100, 200, {}, nan, 100},
      {"ordinary progress", 100, 200, {0, 0, 0.25f, 1, 0.75f, 1, 1, 1}, 0.5f, 187},
  };
  engine::Node* node = engine::Node::make();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto* from = AlphaFrame::make();
    from->assignAlpha(c.from);
    auto* to = AlphaFrame::make();
    to->assignAlpha(c.to);
    auto* red = ColorFrame::make();
    red->assignColour(engine::ByteRGB(c.from, 0, 0));
    auto* redder = ColorFrame::make();
    redder->assignColour(engine::ByteRGB(c.to, 0, 0));
    for (Frame* frame : {static_cast<Frame*>(from), static_cast<Frame*>(red)})
    {
      if (!c.curve.empty())
      {
        frame->assignEasingKind(-1);
        frame->assignEasingParameters(c.curve);
      }
      frame->assignNode(node);
    }
    from->enterFrame(to, 0);
    from->applyProgress(c.progress);
    EXPECT_EQ(node->readOpacity(), c.expected);
    red->enterFrame(redder, 0);
    red->applyProgress(c.progress);
    EXPECT_EQ(node->readColour().r, c.expected);
  }
}

// The x position runs from 0 to 1, so the node ends up with the eased progress itself.
TEST_F(TimelineTest, EasingKindsSelectTheirCurves)
{
  struct Case
  {
    std::int32_t kind;
    std::vector<float> parameters;
    float progress;
    float expected;
  };
  // The quadratic row is 0.5 * 0.5 = 0.25. The short list holds two points, so y0 is 0, y1 is 1,
  // and the missing y2 and y3 count as 0.
  const std::vector<Case> cases = {
      {0, {}, 0.25f, 0.25f},                                              // linear: not consulted
      {10000, {}, 0.25f, 0.25f},                                          // none
      {4, {}, 0.5f, 0.25f},                                               // quadratic in
      {31, {}, 0.25f, engine::evaluateSineInOut(0.25f)},                  // outside the table: sine in-out
      {-7, {}, 0.25f, engine::evaluateSineInOut(0.25f)},                  // likewise below it
      {-1, {}, 0.3f, 0.3f},                                               // custom without points: linear
      {-1, {0, 0, 0.25f, 1, 0.75f, 1, 1, 1}, 0.5f, 0.875f},               // custom Bezier on y0..y3
      {-1, {0, 0, 0, 1}, 0.5f, engine::evaluateBezier(0, 1, 0, 0, 0.5f)}, // short list: padded, not over-read
  };
  engine::Node* node = engine::Node::make();
  for (const Case& c : cases)
  {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    auto* from = PositionFrame::make();
    auto* to = PositionFrame::make();
    to->assignPosition(engine::Vector2F(1, 0));
    from->assignEasingKind(c.kind);
    from->assignEasingParameters(c.parameters);
    from->assignNode(node);
    from->enterFrame(to, 0);
    from->applyProgress(c.progress);
    EXPECT_NEAR(node->readPosition().x, c.expected, 1e-5f);
  }
}

// What counts is the stretch between two advances: the step from 3 to 40 passes indexes 10 and 20
// but not 50.
TEST_F(TimelineTest, EventFramesFireWhenPassedAndWhenEnteredInsideTheRange)
{
  engine::Node* root = taggedNode(3);
  ActionTimeline* action = ActionTimeline::make();
  action->assignDuration(60);
  action->attachTimeline(
      timelineOf(3, {eventAt(0, "a"), eventAt(10, "b"), eventAt(20, "c"), eventAt(50, "d")}));
  std::vector<std::string> fired;
  // The cast is valid because the timeline holds event frames only. The lambda refers to a local
  // vector, which has to live as long as the action may call it.
  action->assignFrameEventHandler([&fired](Frame* frame)
                                  { fired.push_back(static_cast<EventFrame*>(frame)->readEventName()); });
  action->startWithTarget(root);
  action->playRange(0, 60, false);
  // Drops whatever the start at frame 0 reported, so the check covers the two advances alone.
  fired.clear();

  action->advanceToFrame(3);
  action->advanceToFrame(40);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));

  // An event frame past the end of the playing range does not fire.
  action->playRange(0, 30, false);
  fired.clear();
  action->advanceToFrame(55);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));
}

// Entering a frame of the outer action has to find the inner action on the same node and set its
// range, looping and playback. The frames the outer action has left limit the inner range.
TEST_F(TimelineTest, InnerActionFramesPlayAndFreezeTheNestedTimeline)
{
  struct Case
  {
    std::int32_t kind;
    std::string name;
    std::int32_t expectedStart, expectedEnd;
    bool expectedLoop, expectedPlaying;
  };
  const std::vector<Case> cases = {
      {LoopRange, "-- ALL --", 0, 10, true, true}, // whole inner range cut to the 10 frames left
      {OnceRange, "walk", 4, 8, false, true},      // a known range fits in what is left
      {OnceRange, "long", 20, 30, false, true},    // a known range cut: 20 + (40 - 30)
      {LoopRange, "absent", 0, 0, true, true},     // unknown name keeps the stored range
      {HoldFrame, "walk", 7, 0, false, false},     // freezes at the hold frame
      {5, "walk", 0, 0, false, false},             // any other kind does nothing
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name + " kind " + std::to_string(c.kind));
    engine::Node* nested = taggedNode(1);
    // Two tags are in play: action tag 1 in the extension record ties the outer timeline to this
    // node, and the node's own tag 42 is the one the inner action is found under.
    nested->assignTag(42);
    ActionTimeline* inner = ActionTimeline::make();
    inner->assignDuration(100);
    inner->registerAnimationRange({"walk", 4, 8, {}});
    inner->registerAnimationRange({"long", 20, 90, {}});
    nested->startAction(inner);
    ASSERT_EQ(nested->findActionByTag(42), inner);

    ActionTimeline* outer = ActionTimeline::make();
    // With the frame index of 30 this leaves 40 - 30 = 10 frames, the limit used in the table.
    outer->assignDuration(40);
    auto* frame = InnerActionFrame::make();
    frame->assignIndex(30);
    frame->assignKind(c.kind);
    // Set in each row, so a kind that wrongly used it would show a start of 7.
    frame->assignHoldFrame(7);
    frame->assignAnimationName(c.name);
    outer->attachTimeline(timelineOf(1, {frame}));
    // Comes before enterFrame, because starting gives the frame its node.
    outer->startWithTarget(nested);
    frame->enterFrame(frame, 30);

    EXPECT_EQ(inner->readStartFrame(), c.expectedStart);
    if (c.kind != HoldFrame)
    {
      EXPECT_EQ(inner->readEndFrame(), c.expectedEnd);
      EXPECT_EQ(inner->isLooping(), c.expectedLoop);
    }
    else
    {
      EXPECT_EQ(inner->readCurrentFrame(), 7);
    }
    EXPECT_EQ(inner->isPlaybackOn(), c.expectedPlaying);
    nested->haltAllActions();
  }
}

TEST_F(TimelineTest, TextureFramesSwapTheImageButNeverTheBlend)
{
  writeSheet("sheet", {{"dot", 0, 0, 8, 8}});
  engine::SpriteFrameCache::singleton()->loadSheet("sheet.plist");
  writePage("plain.png", spritesheettest::Page(16, 16));
  engine::Sprite* sprite = engine::Sprite::make();
  // An unusual pair of factors, so that a swap which reset the blend would show.
  const engine::BlendFactors custom{engine::backend::BlendFactor::DestinationColour,
                                    engine::backend::BlendFactor::Zero};
  sprite->assignBlend(custom);

  auto* byFrame = TextureFrame::make();
  byFrame->assignTextureName("dot");
  byFrame->assignNode(sprite);
  byFrame->enterFrame(byFrame, 0);
  EXPECT_EQ(sprite->readFrame()->readTexture(),
            engine::SpriteFrameCache::singleton()->lookupFrameNamed("dot")->readTexture());
  EXPECT_EQ(sprite->readBlend(), custom);

  auto* byFile = TextureFrame::make();
  byFile->assignTextureName("plain.png");
  byFile->assignNode(sprite);
  byFile->enterFrame(byFile, 0);
  ASSERT_NE(sprite->readTexture(), nullptr);
  EXPECT_EQ(sprite->readTexture()->pixelWidth(), 16);
  EXPECT_EQ(sprite->readBlend(), custom);

  // A plain node is not a sprite: nothing happens.
  auto* onNode = TextureFrame::make();
  onNode->assignTextureName("dot");
  onNode->assignNode(engine::Node::make());
  // There is nothing to compare: the test passes if the call returns normally.
  onNode->enterFrame(onNode, 0);
}

// Each frame is entered with itself as next, so there is no difference to tween and just the
// stored values reach the sprite.
TEST_F(TimelineTest, OtherKindsSetTheirPropertyOnEntry)
{
  engine::Sprite* sprite = engine::Sprite::make();
  auto* visible = VisibleFrame::make();
  visible->assignVisible(false);
  auto* depth = ZOrderFrame::make();
  depth->assignDepth(9);
  // Nothing is assigned to this one: the factors expected below are those a new frame holds.
  auto* blend = BlendFuncFrame::make();
  auto* scale = ScaleFrame::make();
  scale->assignScales(2, 3);
  auto* skew = RotationSkewFrame::make();
  skew->assignAngles(10, 20);
  auto* anchor = AnchorPointFrame::make();
  anchor->assignAnchor(engine::Vector2F(0, 1));
  for (Frame* frame : std::vector<Frame*>{visible, depth, blend, scale, skew, anchor})
  {
    frame->assignNode(sprite);
    frame->enterFrame(frame, 0);
  }
  EXPECT_FALSE(sprite->readVisibility());
  EXPECT_EQ(sprite->readLocalDepth(), 9);
  EXPECT_EQ(sprite->readBlend(), (engine::BlendFactors{engine::backend::BlendFactor::One,
                                                       engine::backend::BlendFactor::OneMinusSourceAlpha}));
  EXPECT_FLOAT_EQ(sprite->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(sprite->readScaleY(), 3.0f);
  EXPECT_FLOAT_EQ(sprite->readRotationSkewX(), 10.0f);
  EXPECT_FLOAT_EQ(sprite->readAnchor().y, 1.0f);
}

TEST_F(TimelineTest, ACopyHasEqualDistinctFramesAndNoNode)
{
  auto* inner = InnerActionFrame::make();
  inner->assignIndex(4);
  inner->assignRange(2, 9);
  inner->assignKind(OnceRange);
  auto* first = positionAt(0, 3, 4);
  first->assignEasingKind(-1);
  first->assignEasingParameters({0, 0, 1, 1});
  first->assignTweened(false);
  Timeline* timeline = timelineOf(5, {first, inner});
  // Gives the original a node, without which the null checks on the copy would prove nothing.
  timeline->assignNode(engine::Node::make());

  Timeline* copy = timeline->makeCopy();
  ASSERT_EQ(copy->readFrames().size(), 2u);
  EXPECT_EQ(copy->readActionTag(), 5);
  EXPECT_EQ(copy->readNode(), nullptr);
  auto* copiedFirst = dynamic_cast<PositionFrame*>(copy->readFrames()[0]);
  ASSERT_NE(copiedFirst, nullptr);
  EXPECT_NE(copiedFirst, first);
  // The copied frame has to point to its new owner and not back to the original timeline.
  EXPECT_EQ(copiedFirst->readTimeline(), copy);
  EXPECT_EQ(copiedFirst->readNode(), nullptr);
  EXPECT_FLOAT_EQ(copiedFirst->readPosition().y, 4.0f);
  EXPECT_FALSE(copiedFirst->isTweened());
  EXPECT_EQ(copiedFirst->readEasingKind(), -1);
  EXPECT_EQ(copiedFirst->readEasingParameters(), first->readEasingParameters());
  auto* copiedInner = dynamic_cast<InnerActionFrame*>(copy->readFrames()[1]);
  ASSERT_NE(copiedInner, nullptr);
  EXPECT_FALSE(copiedInner->isEnteringByName());
  EXPECT_EQ(copiedInner->readRangeEnd(), 9);
  EXPECT_EQ(copiedInner->readKind(), OnceRange);
  EXPECT_EQ(copiedInner->readIndex(), 4u);
}

// The indexes run 10, 0, 30, 5, 5, so the search for the current key frame can rely on neither
// sorted nor distinct values.
TEST_F(TimelineTest, FramesOutOfOrderOrDetachedNeverLeaveTheList)
{
  engine::Node* node = engine::Node::make();
  Timeline* timeline = timelineOf(0, {positionAt(10, 1, 1), positionAt(0, 2, 2), positionAt(30, 3, 3),
                                      positionAt(5, 4, 4), positionAt(5, 5, 5)});
  timeline->assignNode(node);
  // Advancing climbs from 0 to 39 while seeking falls from 39 to 0, so the position jumps back and
  // forth. The loop has no expectations; it checks that the walk gets through.
  for (std::uint32_t f = 0; f < 40; ++f)
  {
    timeline->advanceToFrame(f);
    timeline->seekFrame(39 - f);
  }
  Frame* last = timeline->readFrames()[4];
  timeline->detachFrame(last);
  EXPECT_EQ(last->readTimeline(), nullptr);
  // Leaves indexes 10, 0 and 30. The next advance has to work even if a removed frame was the
  // current one.
  timeline->detachFrame(timeline->readFrames()[3]);
  timeline->advanceToFrame(35);
  timeline->insertFrameAt(positionAt(40, 6, 6), 99);
  EXPECT_EQ(timeline->readFrames().back()->readIndex(), 40u);
  timeline->assignNode(node);
  // Frame 45 is past the last index of 40, so that frame is entered and sets x to 6.
  timeline->advanceToFrame(45);
  EXPECT_FLOAT_EQ(node->readPosition().x, 6.0f);
}

} // namespace
