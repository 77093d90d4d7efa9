#include "game/scripting/Timer.h"

#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scripting;
using scriptingtest::LogCapture;

namespace
{

class TimerTest : public ::testing::Test
{
protected:
  TimerTest()
  {
    commands.registerCommandS(
        "note", [this](const std::string& text) { ran.push_back(text); }, "", nullptr);
  }

  std::function<void()> note(const std::string& text)
  {
    return [this, text] { ran.push_back(text); };
  }

  // Ticks the frame queue n times, recording the tick number before each.
  void frames(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      ran.push_back("tick");
      timer.tickFrame();
    }
  }

  QueryManager queries;
  CommandManager commands{queries};
  Timer timer{commands};
  std::vector<std::string> ran;
};

} // namespace

TEST_F(TimerTest, EntriesRunAfterTheirDelayInTheOrderAdded)
{
  timer.addFrameCallback(3, note("a3"));
  timer.addFrameCallback(1, note("b1"));
  timer.addFrameCallback(2, note("c2"));
  timer.addFrameCallback(2, note("d2"));
  timer.addFrameCallback(0, note("e0"));
  timer.addFrameCallback(-5, note("f-5"));
  frames(4);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"tick", "b1", "e0", "f-5", "tick", "c2", "d2", "tick", "a3", "tick"}));
}

TEST_F(TimerTest, StepAndFrameQueuesCountTheirOwnTicks)
{
  timer.addGameStepCallback(1, note("step"));
  timer.addFrameCallback(2, note("frame"));
  frames(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "tick", "frame"}));
  timer.tickGameStep();
  EXPECT_EQ(ran.back(), "step");
}

TEST_F(TimerTest, WorkAddedWhileTickingWaitsForTheNextTick)
{
  timer.addGameStepCallback(1,
                            [this]
                            {
                              ran.push_back("first");
                              timer.addGameStepCallback(1, note("added"));
                            });
  timer.tickGameStep();
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  timer.tickGameStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "added"}));
  timer.tickGameStep();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TimerTest, Cancel)
{
  const int32_t kept = timer.addFrameCallback(2, note("kept"));
  const int32_t cancelled = timer.addFrameCallback(2, note("cancelled"));
  const int32_t step = timer.addGameStepCallback(1, note("step"));
  EXPECT_NE(kept, cancelled);
  EXPECT_NE(cancelled, step);
  timer.cancel(cancelled);
  timer.cancel(cancelled);
  timer.cancel(12345);
  timer.cancel(step);
  frames(2);
  timer.tickGameStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "tick", "kept"}));
  timer.cancel(kept); // already run
}

// Entries that fell due together have all left the queue: cancelling one from another does not
// stop it, while cancelling one not yet due does.
TEST_F(TimerTest, CancelFromARunningEntry)
{
  int32_t sameTick = -1;
  int32_t later = -1;
  timer.addFrameCallback(1,
                         [&]
                         {
                           timer.cancel(sameTick);
                           timer.cancel(later);
                         });
  sameTick = timer.addFrameCallback(1, note("same tick"));
  later = timer.addFrameCallback(2, note("later"));
  frames(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "same tick", "tick"}));
}

TEST_F(TimerTest, CommandTexts)
{
  timer.addFrameCommand(1, "note(\"a\"); note(\"b\")");
  LogCapture log;
  timer.addFrameCommand(1, "note(\"c\"; note(\"d\")");
  timer.addFrameCommand(1, "note(1 + )");
  timer.addFrameCommand(1, "");
  frames(2);
  // The first statement of the second text stops inside its parentheses: it parses as note() with
  // no parameter, which the command manager refuses, and the next statement runs.
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "a", "b", "d", "tick"}));
  EXPECT_TRUE(log.contains("Can't parse timer callback: Line 1, col 10: While parsing Command: Can't parse "
                           "expression: too few input values."));
  // A text that failed is dropped, not retried.
  EXPECT_EQ(log.count("Can't parse timer callback"), 1u);
}

// A text holding a printf directive reaches the log as plain text.
TEST_F(TimerTest, CommandTextIsNeverAFormat)
{
  LogCapture log;
  timer.addFrameCommand(1, "%s%n(");
  timer.tickFrame();
  EXPECT_TRUE(
      log.contains("Can't parse timer callback: Line 1, col 5: Command: Expected ( after identifier\n"));
}
