// Turn-phase and organisation nodes: pre-game deployment, action-point rolls, a leader joining and
// leaving a unit, disruption, the force-march fatigue roll, a transport's door, the script mark and
// the turret condition.

#include "game/behaviours/OrganisationActions.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/PrioritySelector.h"
#include "game/behaviours/SequenceSelector.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::NodeStatus;
namespace ev = scripting::events;
using turntest::loadDie;

// Fixture for the nodes in this file. It sets up two sides and a turn entity on which side A goes
// first, and gives the nodes a real event log, so that a test can compare the entries a roll
// leaves behind.
class OrganisationTest : public ::testing::Test
{
protected:
  OrganisationTest()
  {
    rig.side(SIDE_A, 0);
    rig.side(SIDE_B, 0);
    rig.turnEntity(0, SIDE_A);
    // The action-point node rolls for firstSide when it hears StartGame, whichever side is phasing
    // then; setting it here makes side A the one that rolls.
    rig.counter().firstSide = SIDE_A;
  }
  // Sets a unit's morale points, reusing the component when the unit already has one, so that
  // calling it twice for one unit changes the numbers instead of adding a second component.
  components::MoralePointsComponent& morale(uint32_t id, uint32_t current, uint32_t full)
  {
    auto* held = rig.rules.get<components::MoralePointsComponent>(id, components::MoralePoints);
    auto& m = held != nullptr ? *held : rig.rules.add<components::MoralePointsComponent>(id);
    m.current = current;
    m.full = full;
    return m;
  }
  // Dereferences the lookup unchecked, so it may be called just for a side that has action points,
  // such as the two set up in the constructor. A side like 7, used further down to stand for one
  // without points, would give a null pointer here.
  components::ActionPointsComponent& points(uint32_t side)
  {
    return *rig.rules.store.findSideActionPoints(side);
  }
  // The leader flag is all that sets this entity apart from a plain rig unit; it gets no morale
  // and no child links.
  uint32_t leader(int32_t hex, uint32_t side)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::QualityComponent>(id).leader = true;
    return id;
  }
  // A unit that a leader may join: Napoleonic defence of the troop type, morale, and a free slot.
  uint32_t joinable(int32_t hex, uint32_t side, staticmodel::NapoleonicTroopType type, bool withLinks = true)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::NapoleonicDefenceComponent>(id).troopType = type;
    morale(id, 2, 2);
    // With withLinks false the unit gets no ChildLinksComponent at all, so the caller can test
    // that state or add a list of its own without this free slot in it.
    if (withLinks)
    {
      components::ChildLink slot;
      // A slot that is not permanent is one a leader can take. Its entity is left at the default,
      // which makes it empty; permanent links stand for a unit's own guns or figures and are never
      // offered.
      slot.permanent = false;
      rig.rules.add<components::ChildLinksComponent>(id).links.push_back(slot);
    }
    return id;
  }
  // A leader with no ParentLinkComponent and one whose link names nobody both read as NO_ENTITY,
  // so tests need not care which of the two a node leaves behind.
  uint32_t parentOf(uint32_t id)
  {
    const auto* link = rig.rules.get<components::ParentLinkComponent>(id, components::ParentLink);
    return link != nullptr ? link->parent : state::NO_ENTITY;
  }
  // Null when the unit has no child links. Callers that dereference the result at once must know
  // that the unit was given some.
  components::ChildLinksComponent* linksOf(uint32_t id)
  {
    return rig.rules.get<components::ChildLinksComponent>(id, components::ChildLinks);
  }

  // Members are constructed in the order of declaration. The two analyses are built from parts of
  // the rig and the event log from the rig and both analyses, so the rig has to come first and the
  // log last.
  turntest::TurnRig rig;
  gameui::SpaceRangedAnalysis rangedAnalysis{rig.rules.store, rig.entityInfo, rig.combatInfo,
                                             rig.rules.positions, *rig.rules.mod};
  gameui::SpaceCloseAnalysis closeAnalysis{rig.rules.store, rig.entityInfo};
  gameui::EventLogView eventLog{rig.config,     rangedAnalysis, closeAnalysis,       rig.rules.store,
                                *rig.rules.mod, rig.combatInfo, rig.rules.positions, rig.entityInfo,
                                rig.replay,     rig.events};
};

TEST_F(OrganisationTest, PreGameDeploymentOpensOnlyForLocalUnitsDeployedBeforePlay)
{
  // Side B is played by the computer, which leaves side A as the local side whose units count.
  rig.setUpGame({SIDE_B});
  behaviours::PreGameDeploymentAction node(0, &rig.players);
  // The three units add one condition at a time. This one is on the right side but deploys in turn
  // 1, the next deploys in turn 0 but belongs to side B, and the last has both the side and the
  // turn, so the node applies just for that one.
  const uint32_t later = rig.unit(0, SIDE_A);
  rig.rules.add<components::DeploymentComponent>(later).turn = 1;
  EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::NotApplicable);
  EXPECT_EQ(rig.count(ev::EnterDeployment), 0);

  const uint32_t enemyNow = rig.unit(1, SIDE_B);
  rig.rules.add<components::DeploymentComponent>(enemyNow).turn = 0;
  EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::NotApplicable);

  const uint32_t now = rig.unit(2, SIDE_A);
  rig.rules.add<components::DeploymentComponent>(now).turn = 0;
  EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::Succeeded);
  EXPECT_TRUE(rig.counter().deploymentEntered);
  EXPECT_EQ(rig.counter().deploymentPhase, 1u);
  // takeRaised() also empties the list. The exact comparison shows that entering the deployment
  // raises this one event and no other.
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EnterDeployment}));
  // Entered once: the next tick does not apply.
  EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::NotApplicable);
}

// In a network game each machine enters the phasing side's deployment, whichever side it plays: the
// peer then counts the same step and lists that side's set-up orders as they arrive.
TEST_F(OrganisationTest, InANetworkGameEveryMachineFollowsThePhasingSideIntoItsDeployment)
{
  const uint32_t deployable = rig.unit(2, SIDE_A);
  rig.rules.add<components::DeploymentComponent>(deployable).turn = 0;
  behaviours::PreGameDeploymentAction node(0, &rig.players);
  // Runs the same set-up as seen from two machines: anna plays the phasing side A, bert the
  // waiting side B. Both must get the same result.
  for (const char* user : {"anna", "bert"})
  {
    SCOPED_TRACE(user);
    rig.loggedInUser = user;
    // The players object is shared by both passes, so the game of the pass before is closed before
    // the next is set up for the other user.
    rig.players.gameClosed();
    rig.setUpGame({}, {{SIDE_A, "anna"}, {SIDE_B, "bert"}});
    ASSERT_TRUE(rig.players.isNetworkGame());
    // Puts the counter back to the state before play. Without this the second pass would start in
    // phase 1, which the first pass reached, and the check for phase 1 would prove nothing.
    rig.counter().state = 0;
    rig.counter().deploymentPhase = 0;
    rig.counter().phasingSide = SIDE_A;
    // Drops events raised so far, so that the comparison below sees just those of this tick.
    rig.takeRaised();
    EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::Succeeded);
    EXPECT_EQ(rig.counter().deploymentPhase, 1u);
    EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EnterDeployment}));
  }
}

// The set-up part of the turn tree (pre-game deployment before the start of play) run step by step.
// A computer player cannot end a deployment outside a network game, so a deployment must never wait
// for one: the game starts by itself when the computer plays the phasing side.
TEST_F(OrganisationTest, SetUpNeverWaitsForAComputerSideToEndItsDeployment)
{
  std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes;
  nodes.push_back(std::make_unique<behaviours::PrioritySelector>(0));
  nodes.push_back(std::make_unique<behaviours::PreGameDeploymentAction>(1, &rig.players));
  nodes.push_back(std::make_unique<behaviours::StartGameAction>(2));
  // The order of the children matters: the selector tries the deployment first and comes to the
  // start of the game when the deployment does not hold it back.
  nodes[0]->addChild(nodes[1].get());
  nodes[0]->addChild(nodes[2].get());
  // Taken before the vector is moved into the tree. The move hands over the owning pointers but
  // leaves the nodes where they are, so this raw pointer stays good afterwards.
  behaviours::BehaviourNode* root = nodes[0].get();
  const behaviours::BehaviourTree tree(std::move(nodes), root, nullptr, "set-up");
  // The turn entity's record holds a plain pointer to this local tree, so the system must not be
  // stepped after the tree has gone out of scope.
  rig.treeOf(rig.turn).tree = &tree;
  const uint32_t deployable = rig.unit(2, SIDE_A);
  rig.rules.add<components::DeploymentComponent>(deployable).turn = 0;
  // Steps the whole system rather than ticking one node, so the tree runs as it does in play. Ten
  // steps give a wrongly started game time to show: in the waiting case the state must still be 0
  // after the last.
  const auto run = [this]
  {
    for (int i = 0; i < 10; ++i)
    {
      rig.system.update(false, systems::STEP_LENGTH);
    }
  };

  struct Case
  {
    const char* name;
    std::set<uint32_t> aiSides;
    // Whether the AI test mode is on, in which the computer plays a side that is otherwise a
    // player's.
    bool testAI;
    // True when the deployment is entered and the game then waits in state 0; false when play
    // reaches state 1 with no deployment entered.
    bool deploys;
  };
  const Case cases[] = {
      {"a player deploys and the game waits for the panel", {}, false, true},
      {"a computer side in test mode starts at once", {}, true, false},
      {"the computer plays the phasing side, a player the other", {SIDE_A}, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    rig.players.gameClosed();
    rig.setUpGame(c.aiSides);
    // The mode can just be toggled, not set, so the current value is compared first. That keeps a
    // case independent of what the case before left on.
    if (c.testAI != rig.players.aiTestMode())
    {
      rig.players.toggleAITest();
    }
    rig.counter().state = 0;
    rig.counter().deploymentPhase = 0;
    rig.takeRaised();
    run();
    // A case checks both halves: a waiting game has state 0 and one EnterDeployment, a started
    // game has state 1 and none, so a deployment that is opened and closed at once would be
    // noticed.
    EXPECT_EQ(rig.counter().state, c.deploys ? 0u : 1u);
    EXPECT_EQ(rig.count(ev::EnterDeployment), c.deploys ? 1 : 0);
  }

  // A computer that takes over a side in the middle of its deployment ends it, and play begins.
  rig.players.gameClosed();
  rig.setUpGame();
  ASSERT_FALSE(rig.players.aiTestMode());
  rig.counter().state = 0;
  rig.counter().deploymentPhase = 0;
  run();
  ASSERT_EQ(rig.counter().state, 0u) << "a player is deploying";
  // The switch comes while side A's deployment is open. The two assertions after it make sure that
  // the toggle alone leaves phase 1 in place, so that ending the deployment is the work of the
  // steps run next.
  rig.players.toggleAITest();
  ASSERT_TRUE(rig.players.hasTestAIPlayer(SIDE_A));
  ASSERT_EQ(rig.counter().deploymentPhase, 1u);
  testsupport::LogLines log;
  run();
  EXPECT_EQ(rig.counter().state, 1u);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), ::testing::Contains("Ending Deployment Phase"));
}

TEST_F(OrganisationTest, ActionPointsAreTheBaseLessDeductionPlusAD3)
{
  struct Case
  {
    // The base for the turn. The deduction is taken from it, but not below zero, before the roll
    // is added.
    uint32_t perTurn;
    uint32_t deduction;
    int roll;
    uint32_t expected;
  };
  using Entry = gameui::EventLogView::Entry;
  behaviours::PointsDeterminationAction node(0, rig.die, &eventLog);
  testsupport::LogLines log;
  std::vector<Entry> told;
  // Traced: 3 less 5 stops at 0, plus 2 gives 2; 4 less 1 is 3, plus 3 gives 6; 0 plus 1 gives 1.
  // The fields are unsigned, so the first case would come out as a huge number if the deduction
  // were not capped.
  for (const Case& c : {Case{3, 5, 2, 2}, Case{4, 1, 3, 6}, Case{0, 0, 1, 1}})
  {
    points(SIDE_A).perTurn = c.perTurn;
    points(SIDE_A).deduction = c.deduction;
    // A marker value for the side that is not rolling; it must still be 9 after the tick.
    points(SIDE_B).available = 9;
    // The pair is the number of sides of the die and the result it will show, here a three-sided
    // die showing c.roll.
    loadDie(rig.die, {{3, c.roll}});
    EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::Succeeded);
    EXPECT_EQ(points(SIDE_A).available, c.expected);
    EXPECT_EQ(points(SIDE_B).available, 9u);
    EXPECT_EQ(log.at(LOG_LEVEL_INFO).back(), "Side 1, Rolled: " + std::to_string(c.roll) +
                                                 ", Available Action Points: " + std::to_string(c.expected));
    // The event log hears the points carried over and the roll.
    told.push_back({Entry::Kind::ActionPoints, static_cast<int64_t>(c.expected) - c.roll, c.roll});
    EXPECT_EQ(eventLog.entries(), told);
  }
  // At the start of the game the first side rolls although another side is phasing.
  rig.counter().phasingSide = SIDE_B;
  rig.counter().firstSide = SIDE_A;
  points(SIDE_A).perTurn = 2;
  points(SIDE_A).deduction = 0;
  loadDie(rig.die, {{3, 1}});
  const scripting::EventData start(ev::StartGame);
  // The roll at the start of the game comes through handleEvent, not through a tick, so the node
  // is handed the event directly.
  node.handleEvent(&start, rig.treeOf(rig.turn), rig.context(), rig.turn);
  EXPECT_EQ(points(SIDE_A).available, 3u);
  EXPECT_EQ(points(SIDE_B).available, 9u);
  told.push_back({Entry::Kind::ActionPoints, 2, 1});
  EXPECT_EQ(eventLog.entries(), told);
}

// The nodes that a tree file names get the library's event log.
TEST_F(OrganisationTest, TreeFilesHandTheirRollsToTheLibrarysEventLog)
{
  using Entry = gameui::EventLogView::Entry;
  behaviours::BehaviourTreeLibrary library{rig.blueprints, &rig.replay,     *rig.rules.mod,  rig.events,
                                           rig.weapons,    rig.rules.store, &rig.combatInfo, &rig.spawner,
                                           &eventLog,      rig.die};
  // The library looks a tree up by the file's name without its ending, so the file has to be
  // written before tree("rolls") is asked for.
  rig.rules.bundle.write("data/behaviours/rolls.json",
                         R"({"type": "Sequence", "children": [{"type": "PointsDetermination"},
                                                              {"type": "PostForceMarchRoll"}]})");
  const behaviours::BehaviourTree* tree = library.tree("rolls");
  ASSERT_NE(tree, nullptr);
  const uint32_t unit = rig.unit(0, SIDE_A);
  // An unmarched unit is not rolled for, and then the second entry expected below would be
  // missing.
  rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->forceMarched = true;
  morale(unit, 3, 3);
  points(SIDE_A).perTurn = 2;
  points(SIDE_A).deduction = 0;
  // The results are queued in the order of the sequence: the three-sided roll for the action
  // points, then the six-sided one for fatigue.
  loadDie(rig.die, {{3, 2}, {6, 1}});
  // A fatigue roll of 1 does no harm and the node reports NotApplicable for it; as the last child
  // it gives the whole sequence that status. Both rolls have been made by then.
  EXPECT_EQ(tree->root().tick(rig.treeOf(unit), rig.context(), unit, systems::STEP_LENGTH),
            NodeStatus::NotApplicable);
  EXPECT_EQ(eventLog.entries(), (std::vector<Entry>{{Entry::Kind::ActionPoints, 2, 2},
                                                    {Entry::Kind::PostMarchFatigue, unit, 1}}));
}

TEST_F(OrganisationTest, PointsDeterminationDoesNotApplyWithoutPointsToRoll)
{
  behaviours::PointsDeterminationAction node(0, rig.die, &eventLog);
  // No side 7 was set up, so the node finds no action points to fill. It must neither fail nor
  // report a roll.
  rig.counter().phasingSide = 7;
  EXPECT_EQ(rig.tick(node, rig.turn), NodeStatus::NotApplicable);
  EXPECT_TRUE(eventLog.entries().empty());
}

TEST_F(OrganisationTest, LeaveGameRetiresTheUnit)
{
  behaviours::LeaveGameAction node(0);
  const uint32_t unit = rig.unit(0, SIDE_A);
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Succeeded);
  EXPECT_FALSE(rig.rules.store.entityExists(unit));
  // Leaving raises the removal alone. A unit that is destroyed raises EntityWillBeDestroyed and
  // EntityDestroyed as well, as the last case of the force-march test shows.
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EntityRemoved}));
}

// Both nodes take their unit out of the game and succeed; the sequence they stand in must end there,
// since the order condition after them would read the unit's freed component.
TEST_F(OrganisationTest, ASequenceEndsWhenItsUnitLeavesOrIsDestroyed)
{
  behaviours::LeaveGameAction leave(1);
  // Built without an event log: the node still rolls and applies the result when there is nobody
  // to tell.
  behaviours::PostForceMarchRollAction fatigue(1, rig.die, nullptr);
  for (const behaviours::BehaviourNode* remover : {static_cast<const behaviours::BehaviourNode*>(&leave),
                                                   static_cast<const behaviours::BehaviourNode*>(&fatigue)})
  {
    SCOPED_TRACE(behaviours::nodeTypeName(remover->nodeType()));
    behaviours::SequenceSelector sequence(0, false);
    behaviours::HaveOrderCondition condition(2, orders::Move);
    // The loop holds the nodes as const pointers, while addChild() takes a mutable one. Both nodes
    // are non-const locals, so casting the const away is allowed.
    sequence.addChild(const_cast<behaviours::BehaviourNode*>(remover));
    sequence.addChild(&condition);

    const uint32_t unit = rig.unit(0, SIDE_A);
    rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->forceMarched = true;
    // One point left and a roll of 5 destroy the unit in the fatigue node. The leaving node needs
    // neither, but the same set-up serves both passes.
    morale(unit, 1, 3);
    loadDie(rig.die, {{6, 5}});
    // The order is deliberately not the Move that the condition looks for. If the sequence went on
    // to the condition it would not succeed, so the status below tells that it stopped at the
    // first child.
    rig.treeOf(unit).order = std::make_shared<orders::EndTurnOrder>(unit);
    EXPECT_EQ(rig.tick(sequence, unit), NodeStatus::Succeeded);
    EXPECT_FALSE(rig.rules.store.entityExists(unit));
  }
}

// Adds the two leader nodes. Side A is the computer's and side B a player's, so a test picks the
// way of joining by the leader's side: a leader of side A chooses a unit himself, one of side B
// follows a JoinOrder.
class JoinTest : public OrganisationTest
{
protected:
  JoinTest() { rig.setUpGame({SIDE_A}); }
  behaviours::JoinAction join{
      0, behaviours::MorphServices{rig.blueprints, &rig.replay, &rig.spawner, *rig.rules.mod}, &rig.players};
  // Unlike joining, separating needs no players: there is no choice to make for a computer side.
  behaviours::UnjoinAction unjoin{
      0, behaviours::MorphServices{rig.blueprints, &rig.replay, &rig.spawner, *rig.rules.mod}};
};

TEST_F(JoinTest, ComputerLeaderJoinsTheFirstNonArtilleryUnitElseTheLastGun)
{
  using T = staticmodel::NapoleonicTroopType;
  struct Case
  {
    const char* name;
    std::vector<T> types;
    // Index into types of the unit that takes the leader, or -1 when he stays free.
    int chosen;
  };
  // Foot goes before guns wherever it stands in the list. Gun, foot, foot gives 1, the first of
  // the two foot units; two guns give 1 as well, but there because it is the last gun.
  for (const Case& c : {Case{"alone", {}, -1}, Case{"two guns", {T::Artillery, T::Artillery}, 1},
                        Case{"gun then foot", {T::Artillery, T::Infantry, T::Infantry}, 1},
                        Case{"foot first", {T::Infantry, T::Artillery}, 0}})
  {
    SCOPED_TRACE(c.name);
    // The column is the number of units, so "two guns" and "foot first" share a hex, and the
    // earlier units are not removed. The later choice is not affected, since a foot unit is
    // preferred to any gun.
    const int32_t hex = rig.rules.at(static_cast<int32_t>(c.types.size()), 4);
    const uint32_t general = leader(hex, SIDE_A);
    std::vector<uint32_t> units;
    for (T type : c.types)
    {
      units.push_back(joinable(hex, SIDE_A, type));
    }
    rig.takeRaised();
    EXPECT_EQ(rig.tick(join, general), NodeStatus::Succeeded);
    // Finding nobody to join is not a failure: the node succeeds, links nothing and raises no
    // event.
    if (c.chosen < 0)
    {
      EXPECT_EQ(parentOf(general), state::NO_ENTITY);
      EXPECT_EQ(rig.count(ev::Join), 0);
      continue;
    }
    const uint32_t host = units[static_cast<std::size_t>(c.chosen)];
    // The link is stored in three places that must agree: the leader's parent, the host's leader
    // field and the slot that holds him. A change to joining has to keep them together.
    EXPECT_EQ(parentOf(general), host);
    EXPECT_EQ(linksOf(host)->leader, general);
    EXPECT_EQ(linksOf(host)->links[0].entity, general);
    EXPECT_EQ(rig.count(ev::Join), 1);
  }
}

// A unit with no free slot for a leader (no links at all, a battery's links that are all its guns, or its
// one place taken) holds nobody: the order is done and the leader stays free, rather than linked to a unit
// that does not hold him, where he would be drawn nowhere and no save of the battle would load.
TEST_F(JoinTest, JoinOrderOnAUnitWithNoFreeSlotLinksNothingAndIsDone)
{
  struct Case
  {
    const char* name;
    bool withLinks;
    std::vector<components::ChildLink> slots;
  };
  // Left permanent by default, so it can never take a leader, whatever entity it names. The ids
  // 900 and 901 belong to no unit of this test; they just make the slots recognisable afterwards.
  components::ChildLink gun;
  gun.entity = 900;
  components::ChildLink taken;
  taken.entity = 901;
  taken.permanent = false;
  for (const Case& c : {Case{"no links", false, {}}, Case{"only its guns", true, {gun, gun}},
                        Case{"its place taken", true, {taken}}})
  {
    SCOPED_TRACE(c.name);
    const uint32_t general = leader(0, SIDE_B);
    // Made without links, because joinable() would otherwise add the very free slot that this test
    // must do without.
    const uint32_t unit = joinable(0, SIDE_B, staticmodel::NapoleonicTroopType::Infantry, false);
    if (c.withLinks)
    {
      rig.rules.add<components::ChildLinksComponent>(unit).links = c.slots;
    }
    rig.takeRaised();
    rig.tree(general).order = std::make_shared<orders::JoinOrder>(general, unit);
    EXPECT_EQ(rig.tick(join, general), NodeStatus::Succeeded);
    EXPECT_EQ(parentOf(general), state::NO_ENTITY);
    EXPECT_EQ(rig.count(ev::Join), 0);
    // The order is cleared although nothing was linked; kept, it would be carried out again in the
    // next tick with the same result.
    EXPECT_EQ(rig.tree(general).order, nullptr);
    if (c.withLinks)
    {
      // The refusal must leave no half-made link: the leader field stays empty and the slots still
      // name the entities they had.
      EXPECT_EQ(linksOf(unit)->leader, state::NO_ENTITY);
      for (std::size_t i = 0; i < c.slots.size(); ++i)
      {
        EXPECT_EQ(linksOf(unit)->links[i].entity, c.slots[i].entity);
      }
    }
  }
}

TEST_F(JoinTest, JoinedUnitMorphsIntoItsLeaderVariantAndBackOnUnjoin)
{
  // The two blueprints differ in name and in morale, 2 against 3 points. The unit starts as
  // "foot", and the tests below compare blueprints to see which form it has.
  rig.blueprint("foot",
                R"("ndef": {"tt": "Infantry", "f": "Line"}, "hp": {"c": 3, "f": 3}, "mp": {"c": 2, "f": 2})");
  rig.blueprint("foot-leader",
                R"("ndef": {"tt": "Infantry", "f": "Line"}, "hp": {"c": 3, "f": 3}, "mp": {"c": 3, "f": 3})");
  const uint32_t general = leader(0, SIDE_B);
  const uint32_t unit = rig.unitOf("foot", 0, SIDE_B);
  // unitOf() builds the unit from its blueprint, which names no links, so the free slot has to be
  // added before the join.
  components::ChildLink slot;
  slot.permanent = false;
  rig.rules.add<components::ChildLinksComponent>(unit).links.push_back(slot);
  rig.tree(general).order = std::make_shared<orders::JoinOrder>(general, unit);

  EXPECT_EQ(rig.tick(join, general), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("foot-leader"));
  EXPECT_EQ(rig.count(ev::Join), 1);

  // Run by the unit: the pair separates and the unit goes back to its plain form.
  rig.takeRaised();
  // The order goes to the unit, not to the leader, so the node has to find the leader through the
  // unit's links in order to clear his parent.
  rig.tree(unit).order = std::make_shared<orders::UnjoinOrder>(unit);
  EXPECT_EQ(rig.tick(unjoin, unit), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("foot"));
  EXPECT_EQ(parentOf(general), state::NO_ENTITY);
  // Two changes of form lie behind the unit by now. Its links must have survived both, with the
  // slot emptied but still there for another leader.
  ASSERT_NE(linksOf(unit), nullptr);
  EXPECT_EQ(linksOf(unit)->leader, state::NO_ENTITY);
  EXPECT_EQ(linksOf(unit)->links[0].entity, state::NO_ENTITY);
  EXPECT_EQ(rig.count(ev::Unjoin), 1);
  EXPECT_EQ(rig.tree(unit).order, nullptr);
}

TEST_F(JoinTest, UnjoinOfAnUnjoinedLeaderChangesNothing)
{
  const uint32_t general = leader(0, SIDE_B);
  // With no parent and no links there is nothing to undo, and the node still reports success, so a
  // sequence may run it without checking first.
  EXPECT_EQ(rig.tick(unjoin, general), NodeStatus::Succeeded);
  EXPECT_EQ(rig.count(ev::Unjoin), 0);
}

TEST_F(OrganisationTest, GoDisruptedTakesTheLastPointOfASteadyOnePointUnit)
{
  behaviours::GoDisruptedAction node(0, *rig.rules.mod);
  const uint32_t strong = rig.unit(0, SIDE_A);
  // The unit at 2 of 2 keeps its points; the one at 1 of 1 drops to 0. Both ticks succeed, but the
  // single ChangeMorale at the end shows that just the second changed anything.
  morale(strong, 2, 2);
  const uint32_t steady = rig.unit(1, SIDE_A);
  morale(steady, 1, 1);
  EXPECT_EQ(rig.tick(node, strong), NodeStatus::Succeeded);
  EXPECT_EQ(rig.tick(node, steady), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.get<components::MoralePointsComponent>(strong, components::MoralePoints)->current, 2u);
  // The unit is disrupted at 0 points, not destroyed: its morale component is still there to read
  // and no removal was raised.
  EXPECT_EQ(rig.rules.get<components::MoralePointsComponent>(steady, components::MoralePoints)->current, 0u);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::ChangeMorale}));
}

TEST_F(OrganisationTest, PostForceMarchRollDepletesOnFourToSix)
{
  struct Case
  {
    const char* name;
    bool forceMarched;
    uint32_t current;
    int roll;
    NodeStatus status;
    // Morale points after the tick; 0 stands for a unit that no longer exists, not for one that
    // stays in play with no points.
    uint32_t after;
    std::vector<int32_t> events;
  };
  const std::vector<int32_t> destroyed = {ev::EntityWillBeDestroyed, ev::EntityDestroyed};
  behaviours::PostForceMarchRollAction node(0, rig.die, &eventLog);
  // Rolls of 3 and 4 lie on either side of the limit. At 3 the unit keeps its 3 points and the
  // node reports NotApplicable; at 4 it goes from 3 to 2 with a Hit. With one point left the same
  // 4 destroys it, and no Hit is raised.
  for (const Case& c : {Case{"not marched", false, 3, 6, NodeStatus::Succeeded, 3, {}},
                        Case{"roll 3", true, 3, 3, NodeStatus::NotApplicable, 3, {}},
                        Case{"roll 4", true, 3, 4, NodeStatus::Succeeded, 2, {ev::Hit}},
                        Case{"last point", true, 1, 4, NodeStatus::Succeeded, 0, destroyed}})
  {
    SCOPED_TRACE(c.name);
    const uint32_t unit = rig.unit(0, SIDE_A);
    rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->forceMarched = c.forceMarched;
    morale(unit, c.current, 3);
    loadDie(rig.die, {{6, c.roll}});
    rig.takeRaised();
    // The log is shared by the cases and keeps growing, so the test compares its size before and
    // after instead of the whole list.
    const size_t toldBefore = eventLog.entries().size();
    EXPECT_EQ(rig.tick(node, unit), c.status);
    // Every roll reaches the event log, whatever it does to the unit.
    if (c.forceMarched)
    {
      ASSERT_EQ(eventLog.entries().size(), toldBefore + 1);
      EXPECT_EQ(
          eventLog.entries().back(),
          (gameui::EventLogView::Entry{gameui::EventLogView::Entry::Kind::PostMarchFatigue, unit, c.roll}));
    }
    else
    {
      EXPECT_EQ(eventLog.entries().size(), toldBefore);
    }
    std::vector<int32_t> raised = rig.takeRaised();
    // Removal events are taken out before comparing, so that the expected lists hold just what the
    // roll itself causes.
    raised.erase(std::remove(raised.begin(), raised.end(), ev::EntityRemoved), raised.end());
    EXPECT_EQ(raised, c.events);
    if (c.after > 0)
    {
      EXPECT_EQ(rig.rules.get<components::MoralePointsComponent>(unit, components::MoralePoints)->current,
                c.after);
      // A survivor is removed by hand, since the next case puts its unit in the same hex.
      rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
    }
    else
    {
      EXPECT_FALSE(rig.rules.store.entityExists(unit));
    }
  }
  // Plain rig units have no morale component. Without one the node fails, which keeps this apart
  // from the unmarched unit, for which it succeeds.
  const uint32_t noMorale = rig.unit(1, SIDE_A);
  EXPECT_EQ(rig.tick(node, noMorale), NodeStatus::Failed);
}

class DoorTest : public OrganisationTest
{
protected:
  // A transport at (1, 2) facing along +x (direction 1 of the hex grid), water at (3, 2).
  DoorTest()
  {
    std::vector<staticmodel::testing::HexValues> hexes(36);
    // Changed before the world is rebuilt, and the boat is placed after that, so it stands in the
    // new 6 by 6 world.
    hexes[static_cast<std::size_t>(rig.rules.at(3, 2))].terrain = 2;
    rig.remakeWorld(6, 6, hexes, {});
    boat = rig.unit(rig.rules.at(1, 2), SIDE_A);
    rig.rules.get<components::FacingComponent>(boat, components::Facing)->direction =
        engine::Vector2F(1.0f, 0.0f);
    // The open or shut state of the door is kept in the child links, so the boat needs the
    // component even though it carries nobody.
    rig.rules.add<components::ChildLinksComponent>(boat);
  }
  bool doorsOpen()
  {
    return rig.rules.get<components::ChildLinksComponent>(boat, components::ChildLinks)->doorsOpen;
  }

  uint32_t boat = 0;
  behaviours::DoorOpenCloseAction open{0, true};
  behaviours::DoorOpenCloseAction close{0, false};
};

TEST_F(DoorTest, DoorOpensOnlyTowardsOpenGroundOrBeach)
{
  // From (1, 2) facing +x the hex two ahead is (3, 2), the water. The node succeeds all the same,
  // with the door shut and no event, so a refused door does not stop a sequence.
  EXPECT_EQ(rig.tick(open, boat), NodeStatus::Succeeded);
  EXPECT_FALSE(doorsOpen());
  EXPECT_EQ(rig.count(ev::DoorOpenClose), 0);

  // Turned the other way the hex two ahead is open ground: the door opens, with no model to wait for.
  rig.rules.get<components::FacingComponent>(boat, components::Facing)->direction =
      engine::Vector2F(-1.0f, 0.0f);
  // From (3, 3) facing -x the hex two ahead is (1, 3), which was left as open ground.
  rig.place(boat, rig.rules.at(3, 3));
  EXPECT_EQ(rig.tick(open, boat), NodeStatus::Succeeded);
  EXPECT_TRUE(doorsOpen());
  EXPECT_EQ(rig.count(ev::DoorOpenClose), 1);

  EXPECT_EQ(rig.tick(close, boat), NodeStatus::Succeeded);
  EXPECT_FALSE(doorsOpen());
  // Closing a shut door succeeds silently. The count is still 2 from the opening and the first
  // closing, as the events are not cleared in between.
  EXPECT_EQ(rig.tick(close, boat), NodeStatus::Succeeded);
  EXPECT_EQ(rig.count(ev::DoorOpenClose), 2);
}

TEST_F(DoorTest, ModelWithoutDoorAnimationFinishesAtOnceInsteadOfRepeating)
{
  art::ArtInfo artInfo;
  art::FrameAnimationManager frameSets{artInfo};
  rapidjson::Document document;
  // An empty description gives the model no door animation; the assertion further down makes sure
  // that its duration is not above zero.
  document.Parse("{}");
  const staticmodel::ModelSpec spec(document, "boat", artInfo);
  art::ModelResource resource(spec, artInfo, frameSets);
  // The boat of the test before had no model at all. Here there is one, so the node has a duration
  // to look at and must treat zero as already finished rather than stay running.
  rig.rules.add<components::ModelDrawComponent>(boat).modelResource = &resource;
  rig.rules.get<components::FacingComponent>(boat, components::Facing)->direction =
      engine::Vector2F(-1.0f, 0.0f);
  rig.place(boat, rig.rules.at(3, 3));
  ASSERT_LE(spec.getDoorOpenDuration(), 0.0f);

  EXPECT_EQ(rig.tick(open, boat), NodeStatus::Succeeded);
  EXPECT_EQ(rig.tick(close, boat), NodeStatus::Succeeded);
  EXPECT_EQ(rig.count(ev::DoorOpenClose), 2);
}

TEST_F(OrganisationTest, ScriptMarkLetsTheConditionSucceedOncePerEntity)
{
  behaviours::ScriptCondition node(0, "removeByAir");
  const uint32_t unit = rig.unit(0, SIDE_A);
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Failed);
  rig.system.markForRemovalByAir(unit);
  // Success uses the mark up: the next tick fails until the unit is marked again.
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Succeeded);
  EXPECT_EQ(rig.tick(node, unit), NodeStatus::Failed);
}

TEST_F(OrganisationTest, TurretConditionComparesTheFiringEntityWithTheUnit)
{
  rapidjson::Document document;
  document.Parse(R"({"projectile": "ball", "attacks": [{"byrange": [1]}]})");
  const staticmodel::RangedWeaponSpec gun(document, "gun", true);
  const uint32_t unit = rig.unit(0, SIDE_A);
  // Stands in the same hex as the unit and differs from it by its id, which is what the condition
  // compares.
  const uint32_t turret = rig.unit(0, SIDE_A);
  struct Case
  {
    bool turretFlag;
    uint32_t firing;
    NodeStatus expected;
  };
  // The flag asks whether the firing entity must be someone other than the unit. The node succeeds
  // when flag and fact agree: false with the unit itself, true with the turret.
  for (const Case& c : {Case{false, unit, NodeStatus::Succeeded}, Case{true, unit, NodeStatus::Failed},
                        Case{true, turret, NodeStatus::Succeeded}, Case{false, turret, NodeStatus::Failed}})
  {
    behaviours::AttackingWithTurretCondition node(0, c.turretFlag);
    rig.tree(unit).order = std::make_shared<orders::RangedAttackOrder>(unit, c.firing, 99u, 0, gun);
    EXPECT_EQ(rig.tick(node, unit), c.expected);
  }
  // With no order the node fails even for the flag false; a unit that is not attacking does not
  // count as attacking without a turret.
  rig.tree(unit).order.reset();
  EXPECT_EQ(rig.tick(behaviours::AttackingWithTurretCondition(0, false), unit), NodeStatus::Failed);
}

} // namespace
