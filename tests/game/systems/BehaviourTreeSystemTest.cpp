// The behaviour-tree system's step: which trees tick and in what order, the acting set and the
// ActionStarted/ActionCompleted timing, the duration cut-off, arrival roots of spawned entities, the
// work deferred to the end of the step and the request queues.

#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/LogLines.h"

#include "game/behaviours/PrioritySelector.h"
#include "game/behaviours/SequenceSelector.h"
#include "game/scripting/EventData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using behaviours::NodeStatus;
using behaviourtest::ScriptedNode;
using behaviourtest::TreeWorld;
namespace events = scripting::events;

// The turn counter has an entity of its own with an id that no test uses for a unit, so it can be
// destroyed without removing a tree.
constexpr uint32_t kCounter = 1;

// A world with a turn counter and one shared tree whose root is a scripted node; an optional
// scripted arrival root.
class TreeSteps : public ::testing::Test
{
protected:
  // Builds the shared tree. Both nodes write to the same list, as "root:4" or "arrival:7", so the
  // order of ticks can be read across entities and roots.
  TreeSteps()
  {
    world.addTurnCounter(kCounter);
    std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes;
    nodes.push_back(std::make_unique<ScriptedNode>(0, "root", ticks));
    nodes.push_back(std::make_unique<ScriptedNode>(1, "arrival", ticks));
    // The plain pointers are taken before the vector is moved into the tree. The nodes live on the
    // heap, so their addresses survive the move, and the tree owns them from then on.
    root = static_cast<ScriptedNode*>(nodes[0].get());
    arrival = static_cast<ScriptedNode*>(nodes[1].get());
    tree = behaviourtest::treeOf(std::move(nodes), arrival);
  }

  void script(uint32_t entity, std::initializer_list<NodeStatus> statuses)
  {
    // Appends, so a second call for the same entity extends its script. Each tick of the root uses
    // up one status, which makes the position in the list the number of the step.
    root->script[entity].insert(root->script[entity].end(), statuses);
  }
  // Refers to the live set inside the turn counter, so it must not be used once that entity has
  // been destroyed.
  std::set<uint32_t>& acting() { return world.turnCounter()->actingEntities; }

  TreeWorld world;
  std::vector<std::string> ticks;
  ScriptedNode* root = nullptr;
  ScriptedNode* arrival = nullptr;
  std::unique_ptr<behaviours::BehaviourTree> tree;
};

// The trees are given out of order on purpose. The id 0x80000001 is 2147483649 unsigned but
// negative as a signed number, so it would come first if the ids were compared as signed.
TEST_F(TreeSteps, TreesTickInAscendingEntityId)
{
  for (uint32_t entity : {9u, 3u, 0x80000001u, 5u})
  {
    world.giveTree(entity, *tree);
  }
  world.step();
  EXPECT_EQ(ticks, (std::vector<std::string>{"root:3", "root:5", "root:9", "root:2147483649"}));
}

TEST_F(TreeSteps, ActionStartsWithTheFirstActingStepAndCompletesOneStepAfterTheLast)
{
  world.giveTree(4, *tree);
  // Three acting steps, then one that stops. The set empties during step 4, and the completion is
  // raised at the start of step 5.
  script(4, {NodeStatus::Running, NodeStatus::Running, NodeStatus::Running, NodeStatus::NotApplicable});
  const int32_t stepsBefore = world.turnCounter()->stepIndex;

  std::vector<std::string> timeline;
  for (int step = 1; step <= 5; ++step)
  {
    // Cleared before every step, so the counts in the timeline belong to that step alone.
    world.raised.clear();
    world.step();
    timeline.push_back(std::to_string(step) + ": started " +
                       std::to_string(world.count(events::ActionStarted)) + " completed " +
                       std::to_string(world.count(events::ActionCompleted)) + " acting " +
                       std::to_string(acting().size()));
  }
  EXPECT_EQ(timeline, (std::vector<std::string>{
                          "1: started 1 completed 0 acting 1",
                          "2: started 0 completed 0 acting 1",
                          "3: started 0 completed 0 acting 1",
                          "4: started 0 completed 0 acting 0",
                          "5: started 0 completed 1 acting 0",
                      }));
  // One action started.
  EXPECT_EQ(world.turnCounter()->stepIndex, stepsBefore + 1);
}

TEST_F(TreeSteps, AHandOverInOnePassRaisesStartedAgainOnlyWhenTheSetEmptiedBetween)
{
  // The stopping entity is ticked first: the set empties, then a new action starts in the same pass,
  // and the earlier action's completion is not raised.
  world.giveTree(2, *tree);
  world.giveTree(6, *tree);
  // In step 1 entity 2 acts alone. In step 2 it is ticked first and leaves the set empty, then
  // entity 6 fills it again, which counts as a new action.
  script(2, {NodeStatus::Running, NodeStatus::NotApplicable});
  script(6, {NodeStatus::NotApplicable, NodeStatus::Running, NodeStatus::Running});
  world.step();
  world.raised.clear();
  world.step();
  EXPECT_EQ(world.count(events::ActionStarted), 1);
  world.raised.clear();
  world.step();
  // The completion owed to entity 2 would have been raised at the start of this step, but entity 6
  // is acting by then.
  EXPECT_EQ(world.count(events::ActionCompleted), 0);
  EXPECT_EQ(acting(), (std::set<uint32_t>{6}));
}

TEST_F(TreeSteps, AHandOverToALowerIdKeepsTheActionGoing)
{
  world.giveTree(2, *tree);
  world.giveTree(6, *tree);
  // In step 2 entity 2 is ticked first and joins while 6 is still in the set; only then does 6
  // leave. The set goes from {6} to {2, 6} to {2} and is never empty, so it stays one action.
  script(2, {NodeStatus::NotApplicable, NodeStatus::Running, NodeStatus::Running});
  script(6, {NodeStatus::Running, NodeStatus::NotApplicable});
  world.step();
  world.raised.clear();
  world.step();
  world.step();
  // The record was cleared after the first step, so this covers both the step of the hand-over and
  // the one after it.
  EXPECT_EQ(world.count(events::ActionStarted), 0);
  EXPECT_EQ(world.count(events::ActionCompleted), 0);
  EXPECT_EQ(acting(), (std::set<uint32_t>{2}));
}

TEST_F(TreeSteps, WithoutATurnCounterNoTreeTicksButAPendingCompletionIsRaised)
{
  world.giveTree(4, *tree);
  script(4, {NodeStatus::Running, NodeStatus::NotApplicable});
  world.step();
  world.step();
  // The set has just emptied: the completion is due at the start of the next step.
  world.store.destroyEntity(kCounter, systems::RemovalReason::Removed);
  ticks.clear();
  world.raised.clear();
  world.step();
  // The completion was owed from the step before and does not depend on the counter; the ticking
  // of trees does.
  EXPECT_EQ(world.count(events::ActionCompleted), 1);
  EXPECT_TRUE(ticks.empty());
}

TEST_F(TreeSteps, AnActionRunningTooLongIsCutOffAndTheNextGetsTheWholeLimit)
{
  // The order and the node data are there so that the cut-off can be seen to discard them.
  world.giveTree(5, *tree).order = std::make_shared<behaviourtest::TestOrder>(orders::Move, 5);
  world.treeComponent(5)->nodeData[3] = std::make_unique<behaviours::SequenceSelectorData>();
  // Succeeded keeps an entity in the acting set just as Running does, so this one never goes idle
  // by itself.
  root->repeat[5] = NodeStatus::Succeeded;
  testsupport::LogLines log;

  // 600 steps of 1/6 add up to 99.99964 in single precision: not above the limit.
  for (int step = 0; step < 600; ++step)
  {
    world.step();
  }
  EXPECT_EQ(acting(), (std::set<uint32_t>{5}));
  EXPECT_TRUE(log.warnings().empty());

  // Step 601 adds another sixth of a second to 99.99964, giving about 100.166, the first sum above
  // the limit of 100.
  world.step();
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"Action duration limit 100.000000 exceeded, active: 5"}));
  EXPECT_TRUE(acting().empty());
  EXPECT_EQ(world.treeComponent(5)->order, nullptr);
  EXPECT_TRUE(world.treeComponent(5)->nodeData.empty());

  // The unit acts again at once; its new action is not cut off with the old one's time.
  world.raised.clear();
  // One step does both: it first raises the completion owed for the action cut off, then ticks the
  // tree, which starts a new action.
  world.step();
  EXPECT_EQ(world.count(events::ActionCompleted), 1);
  EXPECT_EQ(world.count(events::ActionStarted), 1);
  EXPECT_EQ(acting(), (std::set<uint32_t>{5}));
  // A single step length shows that the time was reset at the cut-off; otherwise the limit would
  // be exceeded again at once.
  EXPECT_FLOAT_EQ(world.system.actingTime(), systems::STEP_LENGTH);
  EXPECT_EQ(log.warnings().size(), 1u);
}

TEST_F(TreeSteps, TheActingTimeRestartsWheneverAPassEndsIdle)
{
  world.giveTree(5, *tree);
  // Failed in step 3 takes the entity out of the acting set, so that pass ends idle and the time
  // returns to exactly zero before step 4 counts one step length.
  script(5, {NodeStatus::Running, NodeStatus::Running, NodeStatus::Failed, NodeStatus::Running});
  world.step();
  world.step();
  EXPECT_FLOAT_EQ(world.system.actingTime(), 2 * systems::STEP_LENGTH);
  world.step();
  EXPECT_EQ(world.system.actingTime(), 0.0f);
  world.step();
  EXPECT_FLOAT_EQ(world.system.actingTime(), systems::STEP_LENGTH);
}

TEST_F(TreeSteps, ASpawnedEntityRunsItsArrivalRootOnceBeforeItsRoot)
{
  world.giveTree(7, *tree);
  world.giveTree(8, *tree);
  // The second value is the spawn type. Entity 7 comes with type 7 and runs the arrival root,
  // while entity 8 with type 3 goes straight to its root.
  world.events.raise(scripting::EventDataUU(events::EntitySpawned, 7, 7));
  world.events.raise(scripting::EventDataUU(events::EntitySpawned, 8, 3));
  world.step();
  // The arrival root does not use up the step: the normal root of entity 7 is ticked right after
  // it, before entity 8 has its turn.
  EXPECT_EQ(ticks, (std::vector<std::string>{"arrival:7", "root:7", "root:8"}));
  ticks.clear();
  world.step();
  EXPECT_EQ(ticks, (std::vector<std::string>{"root:7", "root:8"}));
}

TEST_F(TreeSteps, AnEntitySpawnedDuringAPassArrivesInTheNextStep)
{
  // The tree of entity 3 spawns entity 9 (spawn type 2) while it is ticked.
  class SpawningNode : public behaviours::BehaviourNode
  {
  public:
    SpawningNode(TreeWorld& world, const behaviours::BehaviourTree& spawned)
        : BehaviourNode(0), world_(world), spawned_(spawned)
    {
    }
    uint32_t nodeType() const override { return behaviours::StartGame; }
    NodeStatus tick(components::BehaviourTreeComponent&, behaviours::BehaviourContext&, uint32_t,
                    float) const override
    {
      // The node is ticked in every step, so without this check the second step would give entity
      // 9 its tree and announce it again.
      if (!world_.store.entityExists(9))
      {
        world_.giveTree(9, spawned_);
        world_.events.raise(scripting::EventDataUU(events::EntitySpawned, 9, 2));
      }
      // The spawning entity never joins the acting set, so no action gets mixed into what the test
      // observes.
      return NodeStatus::NotApplicable;
    }

  private:
    TreeWorld& world_;
    const behaviours::BehaviourTree& spawned_;
  };
  std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes;
  nodes.push_back(std::make_unique<SpawningNode>(world, *tree));
  const auto spawner = behaviourtest::treeOf(std::move(nodes));
  world.giveTree(3, *spawner);

  world.step();
  // The spawning node writes nothing to the list, so an empty list means that entity 9 was not
  // ticked, although its id is higher than 3 and the pass had yet to get that far.
  EXPECT_TRUE(ticks.empty());
  world.step();
  EXPECT_EQ(ticks, (std::vector<std::string>{"arrival:9", "root:9"}));
}

TEST_F(TreeSteps, AReplacementWaitsUntilTheEntityIsIdle)
{
  world.giveTree(4, *tree);
  script(4, {NodeStatus::Running, NodeStatus::Running, NodeStatus::NotApplicable});
  world.step();
  auto replacement = std::make_unique<components::BehaviourTreeComponent>();
  replacement->tree = tree.get();
  replacement->doneForTurn = true;
  // Kept before ownership moves into the queue, so the test can tell by address whether this very
  // component was installed.
  const components::BehaviourTreeComponent* installed = replacement.get();
  world.system.queueReplacement(4, std::move(replacement));

  // The second status is still Running, so the replacement stays queued.
  world.step();
  EXPECT_NE(world.treeComponent(4), installed);
  testsupport::LogLines log;
  // The third status makes the entity idle, and the replacement goes in within this same step, not
  // in the one after.
  world.step();
  EXPECT_EQ(world.treeComponent(4), installed);
  EXPECT_EQ(log.at(LOG_LEVEL_INFO), (std::vector<std::string>{"Replaced the BehaviourTreeComponent for 4"}));
}

TEST_F(TreeSteps, AReplacementForAnEntityDestroyedMeanwhileDoesNotBringItBack)
{
  world.giveTree(4, *tree);
  auto replacement = std::make_unique<components::BehaviourTreeComponent>();
  replacement->tree = tree.get();
  world.system.queueReplacement(4, std::move(replacement));
  world.store.destroyEntity(4, systems::RemovalReason::Destroyed);
  world.step();
  EXPECT_FALSE(world.store.entityExists(4));
  // Installing the component regardless would leave an entry under id 4 again, so the map is
  // checked as well as the entity.
  EXPECT_TRUE(world.store.componentMap(components::BehaviourTree).empty());
}

TEST_F(TreeSteps, QueuedDestructionsAndEventsRunAtTheEndOfTheStepInOrder)
{
  world.giveTree(4, *tree);
  world.giveTree(5, *tree);
  // Entity 4 is queued twice, by 0 and then by 5. It is destroyed once, with the later attacker,
  // and the destructions run by ascending id, not in the order of queueing.
  world.system.queueDestruction(5, 4);
  world.system.queueDestruction(4, 0);
  world.system.queueDestruction(4, 5);
  world.system.queueEvent(std::make_shared<scripting::EventDataU>(events::EntityRemoved, 77));
  world.system.queueEvent(std::make_shared<scripting::EventData>(events::StartTurn));

  std::vector<std::string> destroyed;
  world.events.subscribeUU(events::EntityDestroyed, this,
                           [&](uint32_t entity, uint32_t attacker) {
                             destroyed.push_back(std::to_string(entity) + " by " + std::to_string(attacker));
                           });
  world.raised.clear();
  world.step();
  // Both trees were still ticked in this step.
  EXPECT_EQ(ticks, (std::vector<std::string>{"root:4", "root:5"}));
  EXPECT_EQ(destroyed, (std::vector<std::string>{"4 by 5", "5 by 4"}));
  EXPECT_FALSE(world.store.entityExists(4));
  // Reads the last two events raised, which shows that the queued events come after the
  // destructions and keep their own order.
  const std::vector<int32_t> tail(world.raised.end() - 2, world.raised.end());
  EXPECT_EQ(tail, (std::vector<int32_t>{events::EntityRemoved, events::StartTurn}));

  world.raised.clear();
  // A further step shows that the queue was emptied once it had run.
  world.step();
  EXPECT_EQ(world.count(events::EntityRemoved), 0);
}

TEST_F(TreeSteps, AnActingEntityThatDisappearsEndsTheAction)
{
  world.giveTree(4, *tree);
  // The node would keep the entity acting for ever, so the action can end here only because the
  // entity is destroyed.
  root->repeat[4] = NodeStatus::Running;
  world.step();
  // Destroying the entity takes it out of the acting set at once, as the next check shows, but the
  // completion still waits for the following step.
  world.store.destroyEntity(4, systems::RemovalReason::Destroyed);
  EXPECT_TRUE(acting().empty());
  world.raised.clear();
  world.step();
  EXPECT_EQ(world.count(events::ActionCompleted), 1);
}

TEST_F(TreeSteps, TheRemoveByAirCommandMarksTheEntity)
{
  ASSERT_TRUE(world.commands.runText("removeByAir(12);"));
  // The mark is stored under the command's name and needs no existing entity; nothing with id 12
  // was created here.
  EXPECT_EQ(world.system.context().entityMarks["removeByAir"], (std::set<uint32_t>{12}));
}

TEST_F(TreeSteps, TheLoadedWorldIsInTheContextUntilTheGameCloses)
{
  const auto map = staticmodel::testing::makeWorld(world.mod, 2, 2);
  EXPECT_EQ(world.system.context().world, nullptr);
  // Goes through the system manager instead of calling the system, so it also shows that the
  // system is registered there. The context holds a plain pointer, and the map stays owned by the
  // test.
  world.systemManager.scenarioLoaded(*map);
  EXPECT_EQ(world.system.context().world, map.get());
  world.systemManager.gameClosed();
  EXPECT_EQ(world.system.context().world, nullptr);
}

// The queue holds 256 entries. A push beyond that returns false and must neither raise the count
// nor overwrite the last entry, whose shooter stays 255.
TEST(RequestQueues, AFullQueueRejectsTheRequestAndKeepsItsEntries)
{
  TreeWorld world;
  auto& queue = world.system.context().fireRequests;
  for (uint32_t i = 0; i < 256; ++i)
  {
    ASSERT_TRUE(queue.push({i, i, 0, 1, -1, nullptr}));
  }
  EXPECT_FALSE(queue.push({999, 999, 0, 1, -1, nullptr}));
  EXPECT_EQ(queue.count, 256u);
  EXPECT_EQ(queue.entries[255].shooter, 255u);

  // Puts something into a second queue, so that closing the game can be seen to empty both.
  world.system.turnRequests().push({3, 1.0f, 0.0f, 1.0f});
  world.system.gameClosed();
  EXPECT_EQ(queue.count, 0u);
  EXPECT_EQ(world.system.turnRequests().count, 0u);
  // After closing, the queue takes requests again, so being full leaves no lasting state behind.
  EXPECT_TRUE(queue.push({1, 1, 0, 1, -1, nullptr}));
}

} // namespace
