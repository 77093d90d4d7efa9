// The walk over a chain of order filters (goal list, best list and the tie rule, the last filter's
// choice) and the order in which the computer player considers its units.

#include "game/ai/OrderFilterNode.h"
#include "game/ai/UnitOrderList.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "tests/game/ai/Candidates.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using aitest::fire;
using aitest::morph;
using aitest::move;

// Writes fixed scores (by position) and remembers which candidates it was given.
class FixedScores final : public ai::OrderFilterNode
{
public:
  // Scores are matched to candidates by position. Positions beyond the given scores keep their 0,
  // so FixedScores({}) leaves the candidates tied and the whole list goes on to the next filter.
  explicit FixedScores(std::vector<float> scores, std::string name = "fixed")
      : scores_(std::move(scores)), name_(std::move(name))
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t, int32_t,
                   const staticmodel::World&) override
  {
    seen = candidates;
    for (std::size_t i = 0; i < scores.size() && i < scores_.size(); ++i)
    {
      EXPECT_EQ(scores[i], 0.0f) << "scores start at 0";
      scores[i] = scores_[i];
    }
  }
  std::string name() const override { return name_; }

  orders::PossibleOrderList seen;
  // Gives 1 once a non-empty candidate list has arrived and 0 before that: it tells whether the
  // filter was asked, not how often.
  int calls() const { return static_cast<int>(!seen.empty()); }

private:
  std::vector<float> scores_;
  std::string name_;
};

class OrderChoice : public ::testing::Test
{
protected:
  OrderChoice() { rules.makeWorld(4, 4); }
  const staticmodel::World& world() const { return *rules.world; }
  rulestest::RulesWorld rules;
};

// Four moves scored by the first filter; the second filter sees what passed.
struct SplitCase
{
  const char* what;
  std::vector<float> scores;
  // Positions of the candidates that survive the first filter, in candidate order. With a single
  // entry the survivor is chosen at once and the second filter gets nothing.
  std::vector<int> passedOn;
};

TEST_F(OrderChoice, SplitsCandidatesIntoGoalsAndTheBestOthers)
{
  // The tie rule is not symmetric. A later score lower by no more than 2^-23 (about 1.19e-7) joins
  // the best list, but a later score higher by any amount starts a new list. So 0.49999994 after
  // 0.5, about 6e-8 lower, joins it, while 0.50000006 after 0.5, about 6e-8 higher, is left alone.
  const std::vector<SplitCase> cases = {
      {"goals go on, the rest is dropped", {-1.0f, -1.0f, 5.0f, 0.0f}, {0, 1}},
      {"equal zeros all go on", {0.0f, 0.0f, 0.0f}, {0, 1, 2}},
      {"a score within 2^-23 of the best joins it", {0.5f, 0.49999994f, 0.2f}, {0, 1}},
      {"a strictly higher score empties the list", {0.5f, 0.50000006f, 0.2f}, {1}},
      {"zeros within 2^-23 of a tiny best stay", {1e-8f, 0.0f, 0.0f}, {0, 1, 2}},
      {"a lower best dropped after a higher one", {1.0f, 1.0f, 3.0f, 3.0f}, {2, 3}},
      {"any negative is a goal whatever its size", {-0.001f, 7.0f, -50.0f}, {0, 2}},
  };
  for (const SplitCase& c : cases)
  {
    orders::PossibleOrderList candidates;
    for (std::size_t i = 0; i < c.scores.size(); ++i)
    {
      candidates.push_back(move(1, static_cast<int32_t>(i)));
    }
    FixedScores first(c.scores);
    FixedScores second({});
    FixedScores third({});
    // Both links lead to the same filter, so goals and others alike end up in second.seen.
    first.setNext(&second, &second);
    second.setNext(&third, &third);
    first.chooseOrder(candidates, 1, 0, world());

    std::vector<int> passed;
    for (const auto& candidate : second.seen)
    {
      passed.push_back(ai::destinationOf(*candidate));
    }
    if (c.passedOn.size() == 1)
    {
      EXPECT_TRUE(passed.empty()) << c.what << ": a single survivor is chosen without the next filter";
    }
    else
    {
      EXPECT_EQ(passed, c.passedOn) << c.what;
    }
  }
}

TEST_F(OrderChoice, SingleSurvivorIsChosenWithoutAskingTheNextFilter)
{
  const orders::PossibleOrderList candidates = {move(1, 0), move(1, 1), move(1, 2)};
  // Two ways to leave one survivor, both at position 1: the single goal -1 beats the higher 9, and
  // 2 is the single best score where no goal exists.
  for (const std::vector<float>& scores :
       {std::vector<float>{3.0f, -1.0f, 9.0f}, std::vector<float>{1.0f, 2.0f, 0.0f}})
  {
    FixedScores first(scores);
    FixedScores second({-1.0f, -1.0f, -1.0f});
    first.setNext(&second, &second);
    const auto chosen = first.chooseOrder(candidates, 1, 0, world());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(ai::destinationOf(*chosen), 1);
    EXPECT_EQ(second.calls(), 0);
  }
}

TEST_F(OrderChoice, GoalsAndOthersFollowTheirOwnLinks)
{
  const orders::PossibleOrderList candidates = {move(1, 0), move(1, 1), move(1, 2)};
  FixedScores goalSide({0.0f, 7.0f});
  FixedScores otherSide({0.0f, 0.0f});

  FixedScores withGoals({-1.0f, 2.0f, -1.0f});
  // The first link takes the goals, the second the others. Positions 0 and 2 are goals, so
  // goalSide scores destinations 0 and 2 with 0 and 7, and 7 gives destination 2.
  withGoals.setNext(&goalSide, &otherSide);
  const auto fromGoals = withGoals.chooseOrder(candidates, 1, 0, world());
  ASSERT_EQ(goalSide.seen.size(), 2u);
  EXPECT_EQ(otherSide.calls(), 0);
  ASSERT_NE(fromGoals, nullptr);
  EXPECT_EQ(ai::destinationOf(*fromGoals), 2) << "the goal filter's single best of the two";

  // A fresh goal filter is needed because goalSide already holds candidates, so its calls() would
  // give 1. otherSide was checked as unasked and can serve here.
  FixedScores goalSide2({});
  FixedScores withoutGoals({2.0f, 2.0f, 1.0f});
  withoutGoals.setNext(&goalSide2, &otherSide);
  withoutGoals.chooseOrder(candidates, 1, 0, world());
  EXPECT_EQ(goalSide2.calls(), 0);
  EXPECT_EQ(otherSide.seen.size(), 2u);
}

TEST_F(OrderChoice, LastFilterTakesTheFirstGoalOrTheLastNonMorph)
{
  const auto mv = move(1, 5);
  const auto m1 = morph(1);
  const auto shot = fire(1, 9, 1.0f);
  const auto m2 = morph(1);

  FixedScores last({0.0f, 0.0f, 0.0f, 0.0f});
  // The four tie at 0 and no link follows, so the last candidate that is no morph is taken: m2 is
  // passed over and shot stands before it.
  EXPECT_EQ(last.chooseOrder({mv, m1, shot, m2}, 1, 0, world()), shot);

  FixedScores onlyMorphs({0.0f, 0.0f});
  // With nothing but morphs the choice falls on the first one, not the last.
  EXPECT_EQ(onlyMorphs.chooseOrder({m1, m2}, 1, 0, world()), m1);

  FixedScores goals({0.0f, -1.0f, -1.0f, 0.0f});
  EXPECT_EQ(goals.chooseOrder({mv, m1, shot, m2}, 1, 0, world()), m1) << "the first goal, even a morph";

  FixedScores empty({});
  EXPECT_EQ(empty.chooseOrder({}, 1, 0, world()), nullptr);
}

TEST_F(OrderChoice, EmptyCandidatesRunDownTheNonGoalLinksToNothing)
{
  FixedScores first({});
  FixedScores second({});
  first.setNext(&second, &second);
  // An empty list holds no goal, so the walk takes the second link; the last filter then answers
  // null, which callers must expect.
  EXPECT_EQ(first.chooseOrder({}, 1, 0, world()), nullptr);
}

TEST_F(OrderChoice, ExplainsTheWalkOnlyForTheTracedUnit)
{
  const orders::PossibleOrderList candidates = {move(22, 0), move(22, 1), move(22, 2)};
  {
    testsupport::LogLines log;
    FixedScores first({-1.0f, -1.0f, 0.0f}, "first");
    FixedScores second({0.0f, 3.0f}, "second");
    first.setNext(&second, &second);
    // The unit passed to chooseOrder decides whether the walk is explained, not the unit inside
    // the orders: these belong to 22, yet nothing is logged for 23.
    first.chooseOrder(candidates, 23, 0, world());
    EXPECT_TRUE(log.at(LOG_LEVEL_INFO).empty());
  }
  testsupport::LogLines log;
  FixedScores first({-1.0f, -1.0f, 0.0f}, "first");
  FixedScores second({0.0f, 3.0f}, "second");
  FixedScores third({}, "third");
  first.setNext(&second, &second);
  second.setNext(&third, &third);
  first.chooseOrder(candidates, 22, 0, world());
  // Two scores for three candidates leave the third at 0, so destinations 0 and 1 tie at 2. The
  // last non-morph of the tie is destination 1, which the final message names.
  FixedScores last({2.0f, 2.0f}, "last");
  last.chooseOrder(candidates, 22, 0, world());
  // "third" is linked but does not appear, because 3 is the single best score in "second" and ends
  // the walk there. The adjacent literals at the end join into one message.
  const std::vector<std::string> expected = {
      "Passing 2 goal orders for 'first' to next filter.",
      "Choosing the one non-goal order for 'second' (order \"Move 22 to 1\").",
      "[NULL-NA] Choosing one of the 2 non-goal orders for 'last'. (Order \"Move 22 to 1\", should have "
      "score "
      "2.000000.)"};
  EXPECT_EQ(log.at(LOG_LEVEL_INFO), expected);
}

// The unit order list over an 8x1 strip: side 1's units and side 2's enemies.
class UnitOrder : public ::testing::Test
{
protected:
  UnitOrder()
  {
    rules.makeWorld(8, 1);
    counterEntity = rules.store.createEntity();
    rules.add<components::TurnCounterComponent>(counterEntity).gameTurn = 1;
  }
  // A unit is listed when it has the list's side and a behaviour tree; passing false for tree
  // builds one that fails the second condition.
  uint32_t unitAt(int32_t hex, uint32_t side, bool tree = true)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    if (tree)
    {
      rules.add<components::BehaviourTreeComponent>(id);
    }
    return id;
  }
  uint32_t offMap(uint32_t side)
  {
    const uint32_t id = unitAt(0, side);
    // The unit starts on hex 0 to get its position component, which is then set to a point outside
    // the map.
    rules.get<components::PositionComponent>(id, components::Position)->position = {-500.0f, -500.0f, 0.0f};
    return id;
  }
  std::vector<uint32_t> listed(const ai::UnitOrderList& list) const
  {
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < list.count(); ++i)
    {
      ids.push_back(list.unitAt(i));
    }
    return ids;
  }
  components::TurnCounterComponent& counter()
  {
    return *rules.get<components::TurnCounterComponent>(counterEntity, components::TurnCounter);
  }
  rulestest::RulesWorld rules;
  uint32_t counterEntity = 0;
};

TEST_F(UnitOrder, OffMapUnitsFirstThenNearestToTheEnemy)
{
  // The distances to the enemy on hex 7 are 7, 2 and 4. The units are created in another order
  // than the expected one, so creation order alone cannot pass.
  const uint32_t far = unitAt(0, 1);
  const uint32_t near = unitAt(5, 1);
  const uint32_t middle = unitAt(3, 1);
  unitAt(4, 1, false); // no behaviour tree: never ordered
  const uint32_t waiting = offMap(1);
  unitAt(7, 2);
  ai::UnitOrderList list(rules.store, *rules.world, 1);
  list.refresh();
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{waiting, near, middle, far}));
}

TEST_F(UnitOrder, RebuildsOncePerGameTurn)
{
  const uint32_t a = unitAt(0, 1);
  const uint32_t b = unitAt(5, 1);
  const uint32_t enemy = unitAt(7, 2);
  ai::UnitOrderList list(rules.store, *rules.world, 1);
  list.refresh();
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{b, a}));

  // The enemy moves next to a; within the turn the list stays.
  rules.get<components::PositionComponent>(enemy, components::Position)->position =
      rules.get<components::PositionComponent>(a, components::Position)->position;
  // By distance the order would now be a at 0, then b at 5. refresh goes by the game turn, still
  // 1, so the old list stays until the counter reads 2.
  list.refresh();
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{b, a}));

  counter().gameTurn = 2;
  list.refresh();
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{a, b}));
}

TEST_F(UnitOrder, WithoutEnemiesEveryUnitIsEquallyFar)
{
  const uint32_t a = unitAt(6, 1);
  const uint32_t b = unitAt(1, 1);
  ai::UnitOrderList list(rules.store, *rules.world, 1);
  list.refresh();
  // The distances tie, and a tie keeps the order of creation: a on hex 6 stands before b on hex 1.
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{a, b}));
}

TEST_F(UnitOrder, AppendsOnlyNewUnitsOfItsSide)
{
  const uint32_t a = unitAt(0, 1);
  ai::UnitOrderList list(rules.store, *rules.world, 1);
  list.refresh();
  const uint32_t spawned = unitAt(2, 1);
  const uint32_t enemy = unitAt(3, 2);
  const uint32_t treeless = unitAt(4, 1, false);
  // addUnit drops the other side's unit, the one without a tree, the listed a and the repeated
  // spawned. What it accepts goes to the end unsorted: spawned is 1 hex from the enemy and a is 3,
  // yet a stays first.
  for (const uint32_t id : {spawned, enemy, treeless, a, spawned})
  {
    list.addUnit(id);
  }
  EXPECT_EQ(listed(list), (std::vector<uint32_t>{a, spawned}));
}

TEST_F(UnitOrder, WithoutTurnCounterNothingIsBuilt)
{
  unitAt(0, 1);
  // The counter is removed before the refresh, so even a unit that would qualify stays out of the
  // list.
  rules.store.removeComponent(counterEntity, components::TurnCounter);
  ai::UnitOrderList list(rules.store, *rules.world, 1);
  list.refresh();
  EXPECT_EQ(list.count(), 0);
}

} // namespace
