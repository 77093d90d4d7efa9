// The action timeline's clock: frames from elapsed time at 60 a second, the end of a range with and
// without loop, frame handlers in key order, named ranges, freezing, attaching timelines to the nodes
// of a tree by action tag, and copies.
#include "engine/editor/ActionTimeline.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace editor::timeline;
using timelinetest::positionAt;
using timelinetest::taggedNode;
using timelinetest::timelineOf;

constexpr float kInterval = 1.0f / 60.0f;

// An action timeline over a node whose x position equals the frame number from 0 to 60.
class ActionTimelineTest : public editortest::EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    node = taggedNode(1);
    action = ActionTimeline::make();
    action->assignDuration(60);
    action->attachTimeline(timelineOf(1, {positionAt(0, 0, 0), positionAt(60, 60, 0)}));
    action->assignLastFrameHandler([this] { ++lastFrameCalls; });
    action->startWithTarget(node);
  }

  float x() const { return node->readPosition().x; }

  engine::Node* node = nullptr;
  ActionTimeline* action = nullptr;
  int lastFrameCalls = 0;
};

TEST_F(ActionTimelineTest, WithoutLoopTheEndFrameIsShownOnceAndPlayingStops)
{
  action->playRange(0, 60, false);
  std::vector<int> handled;
  action->attachFrameHandler(60, "end", [&handled] { handled.push_back(60); });
  action->assignLastFrameHandler(
      [&]
      {
        // The frame's handlers ran before the last-frame handler, with the timelines at the end.
        EXPECT_EQ(handled, std::vector<int>{60});
        EXPECT_FLOAT_EQ(x(), 60.0f);
        ++lastFrameCalls;
      });
  action->advance(59.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 59);
  action->advance(2.0f * kInterval); // 61.5 frames: at least one interval past the end
  EXPECT_EQ(action->readCurrentFrame(), 60);
  EXPECT_FLOAT_EQ(x(), 60.0f);
  EXPECT_EQ(lastFrameCalls, 1);
  EXPECT_FALSE(action->isPlaybackOn());
  action->advance(5.0f * kInterval);
  EXPECT_EQ(lastFrameCalls, 1);
  EXPECT_EQ(handled.size(), 1u);
}

// A speed from a file can take the clock past every frame number: the frame saturates at the 32-bit
// limits instead of converting undefined (which gave the lowest frame for a clock past the highest).
TEST_F(ActionTimelineTest, AClockPastEveryFrameNumberSaturates)
{
  struct Case
  {
    const char* what;
    float speed;
    std::int32_t expected;
  };
  const Case cases[] = {
      // 35791396 s at 60 frames a second is frame 2147483705, past the last of 2147483647.
      {"past the highest frame", 35791396.0f, std::numeric_limits<std::int32_t>::max()},
      {"far below the first frame", -1e38f, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    lastFrameCalls = 0;
    action->assignDuration(std::numeric_limits<std::int32_t>::max());
    action->playRange(0, std::numeric_limits<std::int32_t>::max(), false);
    action->assignSpeed(c.speed);
    action->advance(1.0f);
    EXPECT_EQ(action->readCurrentFrame(), c.expected);
  }
}

TEST_F(ActionTimelineTest, NearTheEndTheLastFrameIsShownWhilePlayingGoesOnAndALoopRestarts)
{
  action->playRange(0, 60, true);
  action->advance(60.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 60);
  EXPECT_EQ(lastFrameCalls, 1);
  EXPECT_TRUE(action->isPlaybackOn());
  action->advance(1.0f * kInterval); // 61.5: past the end by more than one interval
  EXPECT_EQ(action->readCurrentFrame(), 0);
  EXPECT_FLOAT_EQ(x(), 0.0f);
  EXPECT_TRUE(action->isPlaybackOn());
  EXPECT_EQ(lastFrameCalls, 1);

  // Jumping from before the end to well past it restarts without the last-frame handler.
  action->advance(30.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 30);
  action->advance(40.0f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 0);
  EXPECT_EQ(lastFrameCalls, 1);
}

TEST_F(ActionTimelineTest, SmallStepsOnlyMoveTheClockAndSpeedScalesIt)
{
  action->playRange(0, 60, false);
  action->advance(0.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 0);
  EXPECT_GT(action->readTime(), 0.0);
  action->advance(0.6f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 1);
  EXPECT_FLOAT_EQ(x(), 1.0f);

  action->assignSpeed(2.0f);
  action->advance(5.0f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 11);

  action->assignSpeed(0.0f);
  action->advance(10.0f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 11);
  EXPECT_TRUE(action->isPlaybackOn());

  // Frozen, or with duration 0, steps do nothing.
  action->assignSpeed(1.0f);
  action->freezePlayback();
  action->advance(10.0f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 11);
  action->thawPlayback();
  action->assignDuration(0);
  action->advance(10.0f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 11);
}

TEST_F(ActionTimelineTest, FrameHandlersRunOnlyOnLandedFramesInKeyOrder)
{
  std::vector<std::string> calls;
  action->attachFrameHandler(30, "b", [&calls] { calls.push_back("b"); });
  action->attachFrameHandler(30, "ab", [&calls] { calls.push_back("ab"); });
  action->attachFrameHandler(30, "a",
                             [&]
                             {
                               calls.push_back("a");
                               // Changes made by a running handler wait for the next run.
                               action->detachFrameHandler(30, "b");
                               action->attachFrameHandler(30, "aa", [&calls] { calls.push_back("aa"); });
                             });
  action->attachFrameHandler(30, "none", {});
  action->playRangeAt(0, 60, 29, false);
  action->advance(2.5f * kInterval); // 29 -> 31
  EXPECT_EQ(action->readCurrentFrame(), 31);
  EXPECT_TRUE(calls.empty());

  action->playRangeAt(0, 60, 29, false);
  action->advance(1.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 30);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "ab", "b"}));

  calls.clear();
  action->fireFrameHandlers(30);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "aa", "ab"}));
  action->detachFrameHandlersAt(30);
  calls.clear();
  action->fireFrameHandlers(30);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ActionTimelineTest, NamedRangesKeepTheFirstRegistrationAndRunTheirEndHandler)
{
  int walkEnded = 0;
  action->registerAnimationRange({"walk", 10, 20, [&walkEnded] { ++walkEnded; }});
  action->registerAnimationRange({"walk", 30, 40, {}});
  ASSERT_TRUE(action->hasAnimationRange("walk"));
  EXPECT_EQ(action->readAnimationRange("walk").firstFrame, 10);

  action->playAnimationNamed("walk", false);
  EXPECT_EQ(action->readStartFrame(), 10);
  EXPECT_EQ(action->readEndFrame(), 20);
  EXPECT_FLOAT_EQ(x(), 10.0f);
  action->advance(10.5f * kInterval);
  EXPECT_EQ(action->readCurrentFrame(), 20);
  EXPECT_EQ(walkEnded, 1);

  int replaced = 0;
  action->assignRangeEndHandler("walk", [&replaced] { ++replaced; });
  action->assignRangeEndHandler("absent", [&replaced] { ++replaced; });
  action->fireFrameHandlers(20);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(walkEnded, 1);

  action->unregisterAnimationRange("walk");
  EXPECT_FALSE(action->hasAnimationRange("walk"));
  action->fireFrameHandlers(20);
  EXPECT_EQ(replaced, 1);
  action->playAnimationNamed("walk", true); // absent: nothing
  EXPECT_EQ(action->readStartFrame(), 10);
}

TEST_F(ActionTimelineTest, FreezingAtAFrameMovesTheStartFrameAndRefusesEarlierFrames)
{
  action->playRange(0, 60, false);
  action->freezeAtFrame(20);
  EXPECT_FALSE(action->isPlaybackOn());
  EXPECT_FLOAT_EQ(x(), 20.0f);
  action->assignCurrentFrame(10);
  EXPECT_EQ(action->readCurrentFrame(), 20);
  action->assignCurrentFrame(40);
  EXPECT_EQ(action->readCurrentFrame(), 40);
  EXPECT_FLOAT_EQ(x(), 20.0f); // no timeline moved

  action->startPlaying();
  EXPECT_TRUE(action->isPlaybackOn());
  EXPECT_TRUE(action->isLooping());
  EXPECT_EQ(action->readEndFrame(), 60);
  action->stopPlaying();
  EXPECT_FALSE(action->isPlaybackOn());
}

TEST_F(ActionTimelineTest, TimelinesAreAttachedOnceAndDetachedFromBothLists)
{
  Timeline* extra = timelineOf(7, {positionAt(0, 1, 1)});
  action->attachTimeline(extra);
  action->attachTimeline(extra);
  EXPECT_EQ(action->readTimelineList().size(), 2u);
  EXPECT_EQ(extra->readActionTimeline(), action);
  action->detachTimeline(extra);
  EXPECT_EQ(action->readTimelineList().size(), 1u);
  EXPECT_EQ(extra->readActionTimeline(), nullptr);
  action->detachTimeline(extra);
  EXPECT_EQ(action->readTimelineList().size(), 1u);
}

TEST_F(ActionTimelineTest, StartingFindsTaggedNodesInTheTreeAndTakesTheTargetsTag)
{
  engine::Node* root = engine::Node::make();
  root->assignTag(77);
  engine::Node* first = taggedNode(5);
  engine::Node* second = taggedNode(5);
  engine::Node* other = taggedNode(6);
  engine::Node* branch = engine::Node::make();
  root->attachChild(first);
  root->attachChild(branch);
  branch->attachChild(second);
  branch->attachChild(other);

  ActionTimeline* tree = ActionTimeline::make();
  tree->assignDuration(10);
  Timeline* five = timelineOf(5, {positionAt(0, 3, 3)});
  Timeline* six = timelineOf(6, {positionAt(0, 4, 4)});
  tree->attachTimeline(five);
  tree->attachTimeline(six);
  tree->attachTimeline(timelineOf(9, {positionAt(0, 5, 5)}));

  // Before a target, playing records the range and the clock but moves nothing.
  tree->playRange(0, 10, false);
  EXPECT_TRUE(tree->isPlaybackOn());
  EXPECT_FLOAT_EQ(second->readPosition().x, 0.0f);

  tree->startWithTarget(root);
  EXPECT_EQ(tree->readTag(), 77);
  EXPECT_EQ(five->readNode(), second); // the later of two nodes with one tag keeps the timeline
  EXPECT_EQ(six->readNode(), other);
  tree->seekFrame(0);
  EXPECT_FLOAT_EQ(second->readPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(first->readPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(other->readPosition().x, 4.0f);
}

TEST_F(ActionTimelineTest, ACopyHasTheTimelinesAndRangesButNoPlayState)
{
  int ended = 0;
  action->registerAnimationRange({"run", 5, 15, [&ended] { ++ended; }});
  action->attachFrameHandler(3, "other", [&ended] { ended += 100; });
  action->assignSpeed(0.5f);
  action->playRange(10, 20, true);

  ActionTimeline* copy = action->makeCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readDuration(), 60);
  EXPECT_FLOAT_EQ(copy->readSpeed(), 0.5f);
  EXPECT_FALSE(copy->isPlaybackOn());
  EXPECT_EQ(copy->readStartFrame(), 0);
  EXPECT_EQ(copy->readTarget(), nullptr);
  ASSERT_EQ(copy->readTimelineList().size(), 1u);
  EXPECT_NE(copy->readTimelineList()[0], action->readTimelineList()[0]);
  EXPECT_EQ(copy->readTimelineList()[0]->readActionTimeline(), copy);
  EXPECT_TRUE(copy->hasAnimationRange("run"));
  copy->fireFrameHandlers(15);
  EXPECT_EQ(ended, 1);
  copy->fireFrameHandlers(3);
  EXPECT_EQ(ended, 1);

  // The copy runs on its own node without moving the original's.
  engine::Node* own = taggedNode(1);
  copy->startWithTarget(own);
  copy->freezeAtFrame(30);
  EXPECT_FLOAT_EQ(own->readPosition().x, 30.0f);
  EXPECT_FLOAT_EQ(x(), 10.0f);
}

} // namespace
