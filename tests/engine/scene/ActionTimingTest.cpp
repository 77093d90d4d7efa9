#include "tests/engine/scene/ActionTestSupport.h"

#include "engine/runtime/memory/Ref.h"

#include <gtest/gtest.h>

#include <vector>

namespace actiontest
{
namespace
{

class PlainAction : public engine::Action
{
};

TEST(Action, BaseDescribesItselfAndHasNoCopyOrReverse)
{
  engine::DeferredReleasePool pool("test");
  Held<PlainAction> action;
  EXPECT_EQ(action->describe(), "<Action | Tag = -1");
  action->assignTag(7);
  EXPECT_EQ(action->describe(), "<Action | Tag = 7");
  EXPECT_EQ(action->makeCopy(), nullptr);
  EXPECT_EQ(action->makeReversed(), nullptr);
  EXPECT_TRUE(action->isFinished());
  EXPECT_EQ(action->readFlags(), 0u);
}

TEST(Action, HaltKeepsTheStartTarget)
{
  Held<engine::Node> node;
  Held<ProgressRecorder> action(1.0f);
  action->startWithTarget(node);
  EXPECT_EQ(action->readTarget(), node.get());
  action->halt();
  EXPECT_EQ(action->readTarget(), nullptr);
  EXPECT_EQ(action->readStartTarget(), node.get());
}

TEST(ActionInterval, ProgressAndFinishAcrossSteps)
{
  struct Case
  {
    const char* name;
    float duration;
    std::vector<float> steps;
    std::vector<float> applied;
    std::vector<bool> finished; // after each step
  };
  const Case cases[] = {
      // The first step drops its dt and lands on 0, so five steps of a quarter are needed.
      {"quarters",
       1.0f,
       {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
       {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
       {false, false, false, false, true}},
      {"one long frame", 1.0f, {0.1f, 5.0f}, {0.0f, 1.0f}, {false, true}},
      {"zero duration", 0.0f, {0.1f}, {1.0f}, {true}},
      {"zero duration, zero dt", 0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, {true, true}},
      {"negative dt", 1.0f, {0.25f, -0.5f}, {0.0f, 0.0f}, {false, false}},
  };
  Held<engine::Node> node;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Held<ProgressRecorder> action(c.duration);
    action->startWithTarget(node);
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
      action->advance(c.steps[i]);
      EXPECT_EQ(action->isFinished(), c.finished[i]) << "after step " << i + 1;
    }
    EXPECT_EQ(action->applied, c.applied);
  }
}

TEST(ActionInterval, StartingAgainRestartsFromTheBeginning)
{
  Held<engine::Node> node;
  Held<ProgressRecorder> action(1.0f);
  // Started but never advanced: unfinished whatever the duration.
  action->startWithTarget(node);
  EXPECT_FALSE(action->isFinished());
  action->advance(0.0f);
  action->advance(2.0f);
  ASSERT_TRUE(action->isFinished());

  action->startWithTarget(node);
  EXPECT_FALSE(action->isFinished());
  action->advance(0.5f);
  action->advance(0.5f);
  EXPECT_EQ(action->applied, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
  EXPECT_FALSE(action->isFinished());
}

TEST(ActionInterval, PreparingWithADurationReadiesTheFirstStep)
{
  Held<engine::Node> node;
  Held<ProgressRecorder> action(1.0f);
  action->startWithTarget(node);
  action->advance(0.0f);
  action->advance(0.5f);
  EXPECT_TRUE(action->prepareWithDuration(2.0f));
  EXPECT_EQ(action->readDuration(), 2.0f);
  EXPECT_FALSE(action->isFinished());
  action->advance(1.0f);
  action->advance(1.0f);
  EXPECT_EQ(action->applied, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.5f}));
}

} // namespace
} // namespace actiontest
