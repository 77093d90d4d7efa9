// The selectors and the order condition ticked for one entity: which children run, what status the
// node reports and where a sequence resumes; the subtree search and event forwarding.

#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/PrioritySelector.h"
#include "game/behaviours/SequenceSelector.h"
#include "game/scripting/EventData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using behaviours::BehaviourNode;
using behaviours::NodeStatus;
using behaviourtest::ScriptedNode;
using behaviourtest::TreeWorld;

// Tests that compare tick logs expect this number after the child's name: "a:7" is child a ticked
// for entity 7.
constexpr uint32_t kUnit = 7;

// A leaf that counts the events handed to it and reacts to one event index.
class ListeningNode : public BehaviourNode
{
public:
  ListeningNode(uint32_t id, int& received) : BehaviourNode(id), received_(received) {}
  uint32_t nodeType() const override { return behaviours::FaceAttacker; }
  // The tree gathers its event set from here, so listing only Hit is what makes the tree drop a
  // Fire before it reaches any node.
  void collectEvents(std::set<int32_t>& events) const override { events.insert(scripting::events::Hit); }
  NodeStatus tick(components::BehaviourTreeComponent&, behaviours::BehaviourContext&, uint32_t,
                  float) const override
  {
    return NodeStatus::NotApplicable;
  }
  void handleEvent(const scripting::EventData*, components::BehaviourTreeComponent&,
                   behaviours::BehaviourContext&, uint32_t) const override
  {
    // Counts without looking at the event's index, so an event the tree should have held back
    // would show in the total.
    ++received_;
  }

private:
  // Refers to the test's own counter, which several listeners can share; the counter has to
  // outlive the nodes.
  int& received_;
};

// A leaf that removes its entity from the game, as leaving the map or a fatal roll does, and reports
// the given status.
class RemovingNode : public BehaviourNode
{
public:
  RemovingNode(uint32_t id, NodeStatus status) : BehaviourNode(id), status_(status) {}
  uint32_t nodeType() const override { return behaviours::LeaveGame; }
  NodeStatus tick(components::BehaviourTreeComponent&, behaviours::BehaviourContext& context, uint32_t entity,
                  float) const override
  {
    // The entity goes before the status is returned, so the calling selector holds a component
    // reference that may no longer be used and has to notice the removal before it ticks another
    // child.
    context.entities.destroyEntity(entity, systems::RemovalReason::Retired);
    return status_;
  }

private:
  NodeStatus status_;
};

class Selectors : public ::testing::Test
{
protected:
  Selectors() { world.store.entityRecord(kUnit); }

  // A selector of the given kind over scripted children named a, b, c ... each with its statuses.
  template <typename Selector, typename... Args>
  Selector& build(const std::vector<std::vector<NodeStatus>>& scripts, Args... args)
  {
    // Every selector built here has id 0 and its children count up from 1, so ids repeat between
    // builds. A test that ticks a built selector under another one gives the outer nodes ids of
    // their own, such as 10 and 11.
    auto selector = std::make_unique<Selector>(0, args...);
    for (size_t i = 0; i < scripts.size(); ++i)
    {
      auto child =
          std::make_unique<ScriptedNode>(static_cast<uint32_t>(i + 1), std::string(1, 'a' + i), ticks);
      // One inner list belongs to one child and holds its statuses in tick order. An empty inner
      // list still makes a child, which suits tests that look at the structure and never tick it.
      child->script[kUnit].assign(scripts[i].begin(), scripts[i].end());
      // The selector is handed a bare pointer and the fixture keeps the ownership. Moving the
      // unique_ptr afterwards does not move the node, so the pointer stays good.
      selector->addChild(child.get());
      owned.push_back(std::move(child));
    }
    // Taken before the move, which leaves the local pointer null.
    Selector& held = *selector;
    owned.push_back(std::move(selector));
    return held;
  }

  NodeStatus tick(const BehaviourNode& node)
  {
    return node.tick(component, world.system.context(), kUnit, systems::STEP_LENGTH);
  }

  TreeWorld world;
  // Shared by all ticks made through the helper, so what a sequence stores in one tick is there
  // for the next. It is separate from the components the world holds for its entities.
  components::BehaviourTreeComponent component;
  std::vector<std::string> ticks;
  // Declared after the tick log so that the nodes, which were given that log, are destroyed before
  // it.
  std::vector<std::unique_ptr<BehaviourNode>> owned;
};

TEST_F(Selectors, PriorityReportsTheFirstBusyOrDoneChildElseTheLastStatus)
{
  const NodeStatus N = NodeStatus::NotApplicable, R = NodeStatus::Running, S = NodeStatus::Succeeded,
                   F = NodeStatus::Failed;
  struct Row
  {
    std::vector<NodeStatus> children;
    NodeStatus expected;
    std::vector<std::string> ticked;
  };
  // Without children the result is Failed. Not applicable and failed children are passed over, and
  // the last one's status is the result: N, F, N gives N, while N, F gives F. Running or Succeeded
  // ends the search, so in F, S, R the third child is never ticked.
  const std::vector<Row> rows = {
      {{}, F, {}},
      {{N, F, N}, N, {"a:7", "b:7", "c:7"}},
      {{F, N}, N, {"a:7", "b:7"}},
      {{N, F}, F, {"a:7", "b:7"}},
      {{R, S}, R, {"a:7"}},
      {{F, S, R}, S, {"a:7", "b:7"}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::PrintToString(row.ticked));
    std::vector<std::vector<NodeStatus>> scripts;
    for (NodeStatus status : row.children)
    {
      scripts.push_back({status});
    }
    ticks.clear();
    // Each row gets a new selector whose children have exactly one status scripted, enough for the
    // single tick.
    EXPECT_EQ(tick(build<behaviours::PrioritySelector>(scripts)), row.expected);
    EXPECT_EQ(ticks, row.ticked);
  }
  // The selector keeps nothing for the entity.
  EXPECT_TRUE(component.nodeData.empty());
}

TEST_F(Selectors, TheWatchedEntitysBusyActionIsTraced)
{
  testsupport::LogLines log;
  auto priority = std::make_unique<behaviours::PrioritySelector>(0);
  auto sequence = std::make_unique<behaviours::SequenceSelector>(1, false);
  auto action = std::make_unique<ScriptedNode>(2, "action", ticks);
  // Both entities get the same busy answer, so the entity alone decides whether a line is logged.
  action->repeat[kUnit] = NodeStatus::Running;
  action->repeat[behaviours::kWatchedEntity] = NodeStatus::Running;
  sequence->addChild(action.get());
  priority->addChild(sequence.get());

  // Another entity's decisions leave no trace.
  EXPECT_EQ(tick(*priority), NodeStatus::Running);
  EXPECT_TRUE(log.at(LOG_LEVEL_INFO).empty());
  // The watched entity's busy action is named once: selectors between are not.
  EXPECT_EQ(
      priority->tick(component, world.system.context(), behaviours::kWatchedEntity, systems::STEP_LENGTH),
      NodeStatus::Running);
  // The line carries the action's node type and id, not the scripted name "action". The sequence
  // with id 1 is Running too, yet it adds no line.
  EXPECT_EQ(log.at(LOG_LEVEL_INFO), (std::vector<std::string>{"  Entity -1 behaviour: PathMove (node 2)"}));
}

TEST_F(Selectors, ASequenceResumesAtARunningChildAndStartsOverWhenDone)
{
  // The first tick takes a's first Succeeded and stops at b's Running. The second resumes at b,
  // leaving a alone, and finishes with c. The third begins at a again, so a and c need two
  // statuses each and b needs three.
  const auto& sequence = build<behaviours::SequenceSelector>(
      {{NodeStatus::Succeeded, NodeStatus::Succeeded},
       {NodeStatus::Running, NodeStatus::Succeeded, NodeStatus::Succeeded},
       {NodeStatus::Succeeded, NodeStatus::Succeeded}},
      false);
  EXPECT_EQ(tick(sequence), NodeStatus::Running);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7", "b:7"}));
  ticks.clear();
  EXPECT_EQ(tick(sequence), NodeStatus::Succeeded);
  EXPECT_EQ(ticks, (std::vector<std::string>{"b:7", "c:7"}));
  ticks.clear();
  EXPECT_EQ(tick(sequence), NodeStatus::Succeeded);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7", "b:7", "c:7"}));
}

TEST_F(Selectors, ASequenceStopsAtAFailureOrANotApplicableChildAndForgetsItsPlace)
{
  // The first tick passes a and ends at b, which does not apply. Had the sequence kept its place,
  // the second tick would start at b; instead it takes a's second status, Running.
  const auto& sequence = build<behaviours::SequenceSelector>(
      {{NodeStatus::Succeeded, NodeStatus::Running, NodeStatus::Succeeded},
       {NodeStatus::NotApplicable},
       {NodeStatus::Succeeded}},
      false);
  EXPECT_EQ(tick(sequence), NodeStatus::NotApplicable);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7", "b:7"}));
  ticks.clear();
  // Starts at the first child again; its Running is kept as the place to resume.
  EXPECT_EQ(tick(sequence), NodeStatus::Running);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7"}));

  const auto& failing =
      build<behaviours::SequenceSelector>({{NodeStatus::Failed}, {NodeStatus::Succeeded}}, false);
  ticks.clear();
  EXPECT_EQ(tick(failing), NodeStatus::Failed);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7"}));

  // A sequence with no children fails, just as the priority selector does, rather than counting as
  // done.
  EXPECT_EQ(tick(build<behaviours::SequenceSelector>({}, false)), NodeStatus::Failed);
}

TEST_F(Selectors, IgnoringChildSequenceFailureGoesOnOnlyPastAFailedSequence)
{
  // A child sequence that fails, then a plain child that runs.
  auto makeWithFailingChildSequence = [&](bool laterChild) -> behaviours::SequenceSelector&
  {
    // The inner sequence is built without the flag, so its child's failure comes out as its own
    // and it is the outer one that has to step over it.
    auto& inner = build<behaviours::SequenceSelector>({{NodeStatus::Failed}}, false);
    auto outer = std::make_unique<behaviours::SequenceSelector>(10, true);
    outer->addChild(&inner);
    if (laterChild)
    {
      auto after = std::make_unique<ScriptedNode>(11, "after", ticks);
      after->script[kUnit] = {NodeStatus::Running};
      outer->addChild(after.get());
      owned.push_back(std::move(after));
    }
    auto& held = *outer;
    owned.push_back(std::move(outer));
    return held;
  };
  EXPECT_EQ(tick(makeWithFailingChildSequence(true)), NodeStatus::Running);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7", "after:7"}));
  ticks.clear();
  // With nothing after the failed child sequence, the failure is still the result: stepping over
  // it does not turn it into a success.
  EXPECT_EQ(tick(makeWithFailingChildSequence(false)), NodeStatus::Failed);

  // A failing child that is not a sequence still stops it.
  const auto& plain =
      build<behaviours::SequenceSelector>({{NodeStatus::Failed}, {NodeStatus::Running}}, true);
  ticks.clear();
  EXPECT_EQ(tick(plain), NodeStatus::Failed);
  EXPECT_EQ(ticks, (std::vector<std::string>{"a:7"}));
}

// The entity's component goes with the entity, so whatever follows the removing child must not run:
// the order condition after it reads the component.
TEST_F(Selectors, NoChildRunsAfterOneHasRemovedTheEntity)
{
  enum class Kind
  {
    Sequence,
    SequenceIgnoringChildSequenceFailure,
    Priority
  };
  struct Row
  {
    const char* name;
    Kind kind;
    NodeStatus removerStatus;
  };
  const Row rows[] = {
      {"sequence after a success", Kind::Sequence, NodeStatus::Succeeded},
      {"sequence going on past a failed child sequence", Kind::SequenceIgnoringChildSequenceFailure,
       NodeStatus::Failed},
      {"priority after a failure", Kind::Priority, NodeStatus::Failed},
      {"priority after not applying", Kind::Priority, NodeStatus::NotApplicable},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<std::unique_ptr<BehaviourNode>> nodes;
    if (row.kind == Kind::Priority)
    {
      nodes.push_back(std::make_unique<behaviours::PrioritySelector>(0));
    }
    else
    {
      // Priority was handled above, so the flag is true only for the kind that ignores a child
      // sequence's failure.
      nodes.push_back(std::make_unique<behaviours::SequenceSelector>(0, row.kind != Kind::Sequence));
    }
    // Kept now because back() names other nodes after later pushes. The vector may grow, but the
    // nodes themselves stay where they are.
    BehaviourNode* root = nodes.back().get();
    auto remover = std::make_unique<RemovingNode>(1, row.removerStatus);
    if (row.kind == Kind::SequenceIgnoringChildSequenceFailure)
    {
      // The remover sits in a child sequence whose failure the outer one would step over.
      nodes.push_back(std::make_unique<behaviours::SequenceSelector>(3, false));
      nodes.back()->addChild(remover.get());
      root->addChild(nodes.back().get());
    }
    else
    {
      root->addChild(remover.get());
    }
    nodes.push_back(std::move(remover));
    nodes.push_back(std::make_unique<behaviours::HaveOrderCondition>(4, orders::Move));
    root->addChild(nodes.back().get());
    auto after = std::make_unique<ScriptedNode>(5, "after", ticks);
    root->addChild(after.get());
    nodes.push_back(std::move(after));
    const auto tree = behaviourtest::treeOf(std::move(nodes));

    constexpr uint32_t kLeaving = 20;
    // Each row gives entity 20 a tree anew, since the row before removed it. The tick uses the
    // world's component for it, not the fixture's, because only that one disappears with the
    // entity.
    world.giveTree(kLeaving, *tree);
    ticks.clear();
    tree->root().tick(*world.treeComponent(kLeaving), world.system.context(), kLeaving, systems::STEP_LENGTH);
    EXPECT_FALSE(world.store.entityExists(kLeaving));
    EXPECT_TRUE(ticks.empty()) << ::testing::PrintToString(ticks);
  }
}

TEST_F(Selectors, HaveOrderSucceedsOnlyForItsOrderType)
{
  // Three cases in turn: no order at all fails, a Move order fails, and only a Face order
  // succeeds.
  const behaviours::HaveOrderCondition face(0, orders::Face);
  EXPECT_EQ(tick(face), NodeStatus::Failed);
  component.order = std::make_shared<behaviourtest::TestOrder>(orders::Move, kUnit);
  EXPECT_EQ(tick(face), NodeStatus::Failed);
  component.order = std::make_shared<behaviourtest::TestOrder>(orders::Face, kUnit);
  EXPECT_EQ(tick(face), NodeStatus::Succeeded);
}

TEST_F(Selectors, ContainsSearchesTheSubtreeOnly)
{
  auto& inner = build<behaviours::SequenceSelector>({{}}, false);
  const BehaviourNode* grandchild = (*inner.children())[0];
  auto& outer = build<behaviours::PrioritySelector>({{}});
  // The outer selector now holds its own scripted child and the inner sequence, which puts the
  // grandchild two levels down.
  outer.addChild(&inner);
  auto& other = build<behaviours::PrioritySelector>({{}});

  EXPECT_TRUE(outer.contains(&outer));
  EXPECT_TRUE(outer.contains(&inner));
  EXPECT_TRUE(outer.contains(grandchild));
  EXPECT_FALSE(outer.contains((*other.children())[0]));
  // A leaf does not contain even itself, whereas a selector does count itself.
  EXPECT_FALSE(grandchild->contains(grandchild));
}

TEST_F(Selectors, EventsReachEveryChildAndATreeOnlyPassesTheEventsItsNodesListen)
{
  int received = 0;
  std::vector<std::unique_ptr<BehaviourNode>> nodes;
  nodes.push_back(std::make_unique<behaviours::SequenceSelector>(0, false));
  nodes.push_back(std::make_unique<ListeningNode>(1, received));
  nodes.push_back(std::make_unique<behaviours::PrioritySelector>(2));
  nodes.push_back(std::make_unique<ListeningNode>(3, received));
  // One listener sits directly under the root and the other a level deeper below a priority
  // selector, so a Hit has to pass through both kinds of selector.
  nodes[0]->addChild(nodes[1].get());
  nodes[0]->addChild(nodes[2].get());
  nodes[2]->addChild(nodes[3].get());
  const auto tree = behaviourtest::treeOf(std::move(nodes));

  // Both listeners name Hit, and the set holds it once.
  EXPECT_EQ(tree->events(), (std::set<int32_t>{scripting::events::Hit}));
  const scripting::EventData hit(scripting::events::Hit);
  const scripting::EventData fire(scripting::events::Fire);
  tree->dispatchEvent(&fire, component, world.system.context(), kUnit);
  EXPECT_EQ(received, 0);
  tree->dispatchEvent(&hit, component, world.system.context(), kUnit);
  // Two from a single Hit: forwarding does not stop at the first listener, unlike a tick, which
  // may end at an early child.
  EXPECT_EQ(received, 2);
  // Selectors set no type bit of their own.
  behaviours::NodeTypeSet expected;
  // The one expected bit comes from the listeners' node type, which both share.
  expected.set(behaviours::FaceAttacker);
  EXPECT_EQ(tree->nodeTypes(), expected);
}

} // namespace
