// Delayed work: when entries fall due, the order they run in, work added or cancelled while a tick
// runs, ids, and command texts run or refused.

#include "game/scripting/Timer.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/ParserContext.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using scripting::Timer;

// Lets a test add delayed work and read from ran what was run and in which order. frame() clears
// ran before it ticks; tests that tick game steps clear it themselves.
class TimerTest : public ::testing::Test
{
protected:
  // A callback that notes its name when it runs.
  std::function<void()> note(const std::string& name)
  {
    // The name is captured by value because the callback runs after note has returned.
    return [this, name] { ran.push_back(name); };
  }
  // Ticks the frame queue and returns what ran in that tick.
  std::vector<std::string> frame()
  {
    ran.clear();
    timer.tickFrame();
    return ran;
  }

  // Members are built in this order: commands needs parser, and timer needs commands.
  testsupport::LogLines log;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  Timer timer{commands};
  std::vector<std::string> ran;
};

// A delay below 1 counts as 1, down to INT32_MIN, so those entries join "one" in the first tick.
// Entries run once, and the fourth tick finds nothing left.
TEST_F(TimerTest, EntriesRunAtTheirTickInTheOrderTheyWereAdded)
{
  timer.addFrameCallback(3, note("three"));
  timer.addFrameCallback(1, note("one"));
  timer.addFrameCallback(2, note("two-a"));
  timer.addFrameCallback(2, note("two-b"));
  timer.addFrameCallback(0, note("zero"));
  timer.addFrameCallback(-5, note("negative"));
  timer.addFrameCallback(INT32_MIN, note("smallest"));
  EXPECT_EQ(frame(), (std::vector<std::string>{"one", "zero", "negative", "smallest"}));
  EXPECT_EQ(frame(), (std::vector<std::string>{"two-a", "two-b"}));
  EXPECT_EQ(frame(), (std::vector<std::string>{"three"}));
  EXPECT_TRUE(frame().empty());
}

TEST_F(TimerTest, StepAndFrameQueuesCountTheirOwnTicks)
{
  timer.addGameStepCallback(2, note("step"));
  timer.addFrameCallback(2, note("frame"));
  timer.tickFrame();
  timer.tickFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"frame"}));
  // The two frame ticks have not moved the step queue, so its entry still needs two ticks of its
  // own.
  timer.tickGameStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"frame"}));
  timer.tickGameStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"frame", "step"}));
}

TEST_F(TimerTest, WorkAddedOrCancelledWhileATickRunsWaitsForTheNextTick)
{
  uint32_t sameTick = 0;
  uint32_t later = 0;
  // The ids are captured by reference: they are still 0 here and get their values below, before
  // the tick runs.
  timer.addGameStepCallback(1,
                            [&]
                            {
                              ran.push_back("first");
                              timer.addGameStepCallback(1, note("added"));
                              timer.cancel(sameTick);
                              timer.cancel(later);
                            });
  sameTick = timer.addGameStepCallback(1, note("same tick"));
  later = timer.addGameStepCallback(2, note("later"));
  timer.tickGameStep();
  // An entry due in this very tick still runs after being cancelled. Cancelling later does work,
  // as it falls due one tick on.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "same tick"}));
  ran.clear();
  timer.tickGameStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"added"}));
}

TEST_F(TimerTest, IdsAreSharedAcrossQueuesAndCancellingTwiceChangesNothing)
{
  const uint32_t a = timer.addFrameCallback(1, note("a"));
  const uint32_t b = timer.addGameStepCallback(1, note("b"));
  const uint32_t c = timer.addFrameCommand(1, "");
  // Ids run on across both queues, so cancel needs only the id and not the queue.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  timer.cancel(b);
  timer.cancel(b);
  timer.cancel(12345);
  timer.tickGameStep();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));
}

TEST_F(TimerTest, CommandTextsRunAllTheirCommandsOrAreDroppedWithAWarning)
{
  commands.registerCommandU(
      "mark", [this](uint32_t n) { ran.push_back("mark " + std::to_string(n)); }, "", this);
  timer.addFrameCommand(1, "mark(1); mark(2);");
  // Without parentheses the text does not parse, so it is dropped for good.
  timer.addFrameCommand(1, "mark 3");
  EXPECT_EQ(frame(), (std::vector<std::string>{"mark 1", "mark 2"}));
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind from position 0 matches only at the start, and the size check below it makes sure a
  // reason follows the prefix.
  EXPECT_EQ(log.warnings()[0].rfind("Can't parse timer callback: ", 0), 0u) << log.warnings()[0];
  EXPECT_GT(log.warnings()[0].size(), std::string("Can't parse timer callback: ").size());
  EXPECT_TRUE(frame().empty());
}

} // namespace
