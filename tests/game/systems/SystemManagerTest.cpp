// The system manager's order of updates and notifications, and the speed controller's steps per
// frame for each game speed and fast mode, with the timers it advances and the speed it clamps.

#include "game/systems/SystemManager.h"
#include "game/core/Config.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/ParserContext.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/World.h"
#include "game/systems/SpeedController.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Notes every operation it receives, prefixed with its name, into a shared log.
class NotingSystem : public systems::System
{
public:
  // The log is held by reference, so several systems write into one vector and the order between
  // them can be compared. The vector must outlive each system that uses it.
  NotingSystem(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  // The step length is compared exactly. A matching dt adds nothing to the line, while any other
  // value appends " dt?" and so breaks the comparison with the expected log.
  void update(bool moreStepsFollow, float dt) override
  {
    log_.push_back(name_ + " update " + (moreStepsFollow ? "more" : "last") +
                   (dt == systems::STEP_LENGTH ? "" : " dt?"));
  }
  void reset() override { log_.push_back(name_ + " reset"); }
  void entityWillBeRemoved(uint32_t entity, systems::RemovalReason reason) override
  {
    // The reason is logged as the number behind the enumerator, which is why Replaced appears as 3
    // in "move will 5/3".
    log_.push_back(name_ + " will " + std::to_string(entity) + "/" +
                   std::to_string(static_cast<int>(reason)));
  }
  void entityRemoved(uint32_t entity) override
  {
    log_.push_back(name_ + " removed " + std::to_string(entity));
  }
  void scenarioLoaded(const staticmodel::World& world) override
  {
    log_.push_back(name_ + " loaded " + std::to_string(world.hexCount()));
  }
  void gameClosed() override { log_.push_back(name_ + " closed"); }
  void collectResources(std::set<std::string>& resources) override { resources.insert(name_ + ".png"); }
  void entityMorphed(uint32_t entity) override
  {
    log_.push_back(name_ + " morphed " + std::to_string(entity));
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A system that keeps every default.
class QuietSystem : public systems::System
{
public:
  // These overrides do nothing. entityWillBeRemoved, collectResources and entityMorphed are left
  // to the base class, so broadcasting them to this system runs the inherited versions.
  void update(bool, float) override {}
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World&) override {}
  void gameClosed() override {}
};

TEST(SystemManager, UpdatesAndBroadcastsReachEverySystemInRegistrationOrder)
{
  core::testing::LogCapture capture;
  std::vector<std::string> log;
  NotingSystem move("move", log), trees("trees", log), draw("draw", log);
  QuietSystem quiet;
  systems::SystemManager manager;
  manager.addSystem(&move);
  // A null system takes no place in the order: the expected log goes from move straight to trees.
  manager.addSystem(nullptr);
  manager.addSystem(&trees);
  // Placed between two noting systems, so that draw's entries show each broadcast carrying on past
  // a system that keeps the defaults.
  manager.addSystem(&quiet);
  manager.addSystem(&draw);

  manager.update(true, systems::STEP_LENGTH);
  manager.resetAll();
  manager.entityWillBeRemoved(5, systems::RemovalReason::Replaced);
  manager.entityRemoved(5);
  manager.entityMorphed(6);
  staticmodel::testing::ModBundle bundle;
  const auto mod = bundle.buildMinimalWith("{}");
  // A world of 3 by 2 has 6 hexes, the number in the "loaded 6" entries.
  const auto world = staticmodel::testing::makeWorld(*mod, 3, 2);
  manager.scenarioLoaded(*world);
  manager.gameClosed();
  std::set<std::string> resources;
  manager.collectResources(resources);

  // Seven operations reach three noting systems, which makes 21 entries. They are grouped by
  // operation: every system gets one call before the next operation starts. collectResources
  // leaves no entry, since it fills the set instead.
  const std::vector<std::string> expected = {
      "move update more", "trees update more", "draw update more", "move reset",      "trees reset",
      "draw reset",       "move will 5/3",     "trees will 5/3",   "draw will 5/3",   "move removed 5",
      "trees removed 5",  "draw removed 5",    "move morphed 6",   "trees morphed 6", "draw morphed 6",
      "move loaded 6",    "trees loaded 6",    "draw loaded 6",    "move closed",     "trees closed",
      "draw closed"};
  EXPECT_EQ(log, expected);
  // The set sorts its names, so this checks who contributed but not in what order they were asked.
  EXPECT_EQ(resources, (std::set<std::string>{"draw.png", "move.png", "trees.png"}));
}

// Systems built after the rest take their places in the fixed order: before a named system, or at the end
// when the named one is not registered.
TEST(SystemManager, AnInsertedSystemUpdatesJustBeforeTheSystemItIsPlacedBefore)
{
  std::vector<std::string> log;
  NotingSystem move("move", log), replay("replay", log), deploy("deploy", log), draw("draw", log),
      stats("stats", log), sound("sound", log), late("late", log);
  NotingSystem stranger("stranger", log);
  systems::SystemManager manager;
  manager.addSystem(&move);
  manager.addSystem(&replay);
  manager.addSystem(&deploy);
  // Each insertion lands directly in front of the named system, behind those placed there earlier.
  // Draw gives move, draw, replay, deploy; stats then goes between draw and replay, and sound
  // between replay and deploy.
  manager.insertSystemBefore(&draw, &replay);
  manager.insertSystemBefore(&stats, &replay);
  manager.insertSystemBefore(&sound, &deploy);
  // A null system is ignored here as well, even though the system named as its place is
  // registered.
  manager.insertSystemBefore(nullptr, &deploy);
  // The stranger was never added, so late goes to the end. Naming the stranger does not register
  // it either: it has no entry in the expected log.
  manager.insertSystemBefore(&late, &stranger);

  manager.update(false, systems::STEP_LENGTH);

  const std::vector<std::string> expected = {"move update last",   "draw update last",  "stats update last",
                                             "replay update last", "sound update last", "deploy update last",
                                             "late update last"};
  EXPECT_EQ(log, expected);
}

class SpeedControllerTest : public ::testing::Test
{
protected:
  // The members are already initialised when this body runs, so the controller exists before the
  // system is added and the timers are armed.
  SpeedControllerTest()
  {
    manager.addSystem(&system);
    armStepTimer();
    armFrameTimer();
  }

  // Re-arming timers that note each tick of their queue.
  void armStepTimer()
  {
    // A callback fires once, so it arms its successor itself. The successor waits for the next
    // tick of the queue, which keeps it to one "step timer" entry for each step.
    timer.addGameStepCallback(1,
                              [this]
                              {
                                log.push_back("step timer");
                                armStepTimer();
                              });
  }
  void armFrameTimer()
  {
    timer.addFrameCallback(1,
                           [this]
                           {
                             log.push_back("frame timer");
                             armFrameTimer();
                           });
  }

  // Runs one frame and returns what happened in it.
  std::vector<std::string> frame(bool runSteps = true)
  {
    // Clearing first limits the result to this frame. The log is returned by value, so a caller's
    // copy survives the next clearing.
    log.clear();
    controller->tick(runSteps);
    return log;
  }
  // The number of steps in each of the next frames.
  std::vector<int> stepsPerFrame(int frames)
  {
    std::vector<int> steps;
    for (int i = 0; i < frames; ++i)
    {
      int n = 0;
      for (const std::string& line : frame())
      {
        // Searching backwards from position 0 is a test for a prefix: it counts both "system
        // update more" and "system update last" and passes over the timer entries.
        n += line.rfind("system update", 0) == 0 ? 1 : 0;
      }
      steps.push_back(n);
    }
    return steps;
  }

  core::testing::LogCapture capture;
  core::testing::WritableFolder folder;
  core::Config config;
  std::vector<std::string> log;
  NotingSystem system{"system", log};
  systems::SystemManager manager;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  scripting::Timer timer{commands};
  // Declared last because it is built from the manager, the timer and the config, and members are
  // initialised in the order of declaration. The pointer lets a test destroy this controller and
  // make another.
  std::unique_ptr<core::SpeedController> controller =
      std::make_unique<core::SpeedController>(manager, timer, config);
};

TEST_F(SpeedControllerTest, StepsPerFrameFollowTheGameSpeedAndFastMode)
{
  struct Row
  {
    int speed;
    bool fast;
    std::vector<int> steps;
  };
  // Fast mode gives four times the normal rate. Speed 0 takes one step every second frame,
  // starting with a frame that has none, and its fast rate is 2 a frame; speed 1 goes from 1 to 4
  // and speed 2 from 2 to 8.
  const std::vector<Row> rows = {
      {0, false, {0, 1, 0, 1}}, {0, true, {2, 2, 2, 2}},  {1, false, {1, 1, 1, 1}},
      {1, true, {4, 4, 4, 4}},  {2, false, {2, 2, 2, 2}}, {2, true, {8, 8, 8, 8}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE("speed " + std::to_string(row.speed) + (row.fast ? " fast" : ""));
    config.setInt("game-speed", row.speed);
    controller->setFastMode(row.fast);
    // Start each row with the half-rate phase cleared.
    controller->setFastMode(true);
    // This frame's log is dropped; only its effect on the phase is wanted. With a phase left over,
    // the row for speed 0 could read 1, 0, 1, 0.
    frame(true);
    controller->setFastMode(row.fast);
    EXPECT_EQ(stepsPerFrame(4), row.steps);
  }
}

TEST_F(SpeedControllerTest, EachStepIsFollowedByTheStepTimersAndTheFrameEndsWithTheFrameTimers)
{
  config.setInt("game-speed", 2);
  // Of the two steps only the first is told that more follow. The step timers tick after each
  // step, the frame timers once after both.
  EXPECT_EQ(frame(), (std::vector<std::string>{"system update more", "step timer", "system update last",
                                               "step timer", "frame timer"}));
  config.setInt("game-speed", 1);
  EXPECT_EQ(frame(), (std::vector<std::string>{"system update last", "step timer", "frame timer"}));
  // Without steps the frame timers still advance.
  EXPECT_EQ(frame(false), (std::vector<std::string>{"frame timer"}));
  config.setInt("game-speed", 0);
  // The half-rate frame that takes no step still advances the frame timers; the step timers wait
  // for the step in the next frame.
  EXPECT_EQ(frame(), (std::vector<std::string>{"frame timer"}));
  EXPECT_EQ(frame(), (std::vector<std::string>{"system update last", "step timer", "frame timer"}));
}

TEST_F(SpeedControllerTest, FastModeAtSpeedZeroClearsTheHalfRatePhase)
{
  config.setInt("game-speed", 0);
  // One frame without a step leaves the phase halfway, so the next normal frame would step.
  EXPECT_EQ(stepsPerFrame(1), (std::vector<int>{0}));
  controller->setFastMode(true);
  EXPECT_EQ(stepsPerFrame(2), (std::vector<int>{2, 2}));
  controller->setFastMode(false);
  // A phase kept through the fast frames would give 1, 0, 1 here; starting again with 0 shows that
  // it was cleared.
  EXPECT_EQ(stepsPerFrame(3), (std::vector<int>{0, 1, 0}));
}

TEST_F(SpeedControllerTest, AnOutOfRangeSpeedIsClampedAndWrittenBack)
{
  struct Row
  {
    const char* stored;
    int speed;
    const char* writtenBack;
  };
  // Valid speeds run from 0 to 2. Values above become 2, negative ones 0, and text that is no
  // number counts as 0, with "0" replacing it in the config.
  const std::vector<Row> rows = {
      {"5", 2, "2"}, {"-1", 0, "0"}, {"3", 2, "2"}, {"1", 1, "1"}, {"fast", 0, "0"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.stored);
    config.setString("game-speed", row.stored);
    EXPECT_EQ(controller->gameSpeed(), row.speed);
    // Read after gameSpeed() has been called, so a write-back made during that call is seen too.
    EXPECT_EQ(config.getString("game-speed"), row.writtenBack);
  }
  // A controller made later reads the stored speed.
  config.setString("game-speed", "7");
  // The fixture's controller is destroyed first, so the fresh one alone answers for the stored 7,
  // which it must bring down to 2.
  controller.reset();
  core::SpeedController fresh(manager, timer, config);
  EXPECT_EQ(fresh.gameSpeed(), 2);
  EXPECT_EQ(config.getString("game-speed"), "2");
}

} // namespace
