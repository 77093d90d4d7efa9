/*
 * Checks the actions that combine others: sequences, spawns, endless repeats, delays and the
 * ExtraAction that fills an empty place. Recorder actions stand in for real children and write
 * each start, progress value and halt to a shared event list or to their own fields. The tests
 * drive the outer action with time steps or direct progress and compare what reached the children.
 * Others look only at the tree the factories build, or at the errors logged for null children and
 * targets.
 */
#include "tests/engine/scene/ActionTestSupport.h"

#include "engine/scene/CompositeActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace actiontest
{
namespace
{

using engine::DelayTime;
using engine::ExtraAction;
using engine::FiniteTimeAction;
using engine::RefVector;
using engine::RepeatForever;
using engine::Sequence;
using engine::Spawn;
using Events = std::vector<std::string>;

// Holds what the tests share: a pool for the actions the factories make, a target node, and the
// event list that recorders write to through a pointer.
class CompositeActionsTest : public testing::Test
{
protected:
  // Steps the action as the manager would, from its start, with one dt per step.
  static void run(engine::Action* action, engine::Node* target, const std::vector<float>& steps)
  {
    // An action must be started before it is advanced. Calling run again on the same action
    // restarts it, which the repeat test uses.
    action->startWithTarget(target);
    for (float dt : steps)
    {
      action->advance(dt);
    }
  }

  engine::DeferredReleasePool pool{"test"};
  Held<engine::Node> node;
  Events events;
};

TEST_F(CompositeActionsTest, SequenceHandsOverAtTheSplit)
{
  // Equal lengths put the split at half of the sequence's progress.
  Sequence* sequence = Sequence::makeWithTwoActions(ProgressRecorder::make(1.0f, &events, "a"),
                                                    ProgressRecorder::make(1.0f, &events, "b"));
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->readDuration(), 2.0f);
  sequence->startWithTarget(node);
  // The children are not started with the sequence.
  EXPECT_TRUE(events.empty());
  std::vector<bool> finished;
  for (int step = 0; step < 5; ++step)
  {
    // The first advance only gives progress 0 and its dt is not counted. A sequence of 2 seconds
    // therefore needs five steps of 0.5 to finish.
    sequence->advance(0.5f);
    finished.push_back(sequence->isFinished());
  }
  // Progress 0, .25, .5, .75, 1: 0.5 is not below the split, so the first child ends and the second
  // starts in the third step.
  EXPECT_EQ(events, (Events{"a start", "a 0", "a 0.5", "a 1", "a halt", "b start", "b 0", "b 0.5", "b 1"}));
  EXPECT_EQ(finished, (std::vector<bool>{false, false, false, false, true}));
  // The second child has reached 1 but is still running. It is halted only when the sequence is.
  sequence->halt();
  EXPECT_EQ(events.back(), "b halt");
  EXPECT_EQ(sequence->readTarget(), nullptr);
}

TEST_F(CompositeActionsTest, SequenceJumpsOverAFirstChildWithoutLength)
{
  Sequence* sequence = Sequence::makeWithTwoActions(ProgressRecorder::make(0.0f, &events, "a"),
                                                    ProgressRecorder::make(1.0f, &events, "b"));
  // The split is 0, so progress 0 already belongs to the second child. The first is started, taken
  // to 1 and halted within that same step, so its end state is still applied.
  run(sequence, node, {0.1f});
  EXPECT_EQ(events, (Events{"a start", "a 1", "a halt", "b start", "b 0"}));

  // Both children without length: the split stays 0 and everything goes to the second.
  events.clear();
  Sequence* empty = Sequence::makeWithTwoActions(ProgressRecorder::make(0.0f, &events, "c"),
                                                 ProgressRecorder::make(0.0f, &events, "d"));
  run(empty, node, {0.1f});
  // With a total length of 0 the very first step gives progress 1, so d goes straight to its end
  // and the sequence is finished at once.
  EXPECT_EQ(events, (Events{"c start", "c 1", "c halt", "d start", "d 1"}));
  EXPECT_TRUE(empty->isFinished());
}

TEST_F(CompositeActionsTest, SequenceGoingBackwardsResetsTheSecondChild)
{
  Sequence* sequence = Sequence::makeWithTwoActions(ProgressRecorder::make(1.0f, &events, "a"),
                                                    ProgressRecorder::make(1.0f, &events, "b"));
  sequence->startWithTarget(node);
  // Progress is set directly, without the clock, since time steps alone could never go backwards.
  // 0.75 is past the split, so b is running and a has been halted.
  sequence->applyProgress(0.75f);
  events.clear();
  // As an overshooting ease around the sequence would.
  sequence->applyProgress(0.25f);
  // The second child is taken back to its start and halted before the first one starts again. The
  // first then gets 0.25 / 0.5 = 0.5.
  EXPECT_EQ(events, (Events{"b 0", "b halt", "a start", "a 0.5"}));
}

TEST_F(CompositeActionsTest, SequenceFactoriesBuildLeftNestedPairs)
{
  // Lengths of 1, 2 and 4 give a different sum for every combination, so a total of 7 shows that
  // each child was counted once.
  auto* a = ProgressRecorder::make(1.0f);
  auto* b = ProgressRecorder::make(2.0f);
  auto* c = ProgressRecorder::make(4.0f);

  // A sequence needs two children, so a single action is paired with an ExtraAction that adds no
  // length.
  Sequence* single = Sequence::makeFromList(a);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->readFirst(), a);
  EXPECT_NE(dynamic_cast<ExtraAction*>(single->readSecond()), nullptr);
  EXPECT_EQ(single->readDuration(), 1.0f);

  // The closing nullptr ends the list and does not count as a child. Pairs nest to the left, ((a,
  // b), c), so the last action is the outermost second child.
  Sequence* three = Sequence::makeFromList(a, b, c, nullptr);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->readDuration(), 7.0f);
  EXPECT_EQ(three->readSecond(), c);
  auto* inner = dynamic_cast<Sequence*>(three->readFirst());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->readFirst(), a);
  EXPECT_EQ(inner->readSecond(), b);

  RefVector<FiniteTimeAction> one;
  one.append(a);
  Sequence* fromOne = Sequence::makeFromArray(one);
  ASSERT_NE(fromOne, nullptr);
  EXPECT_NE(dynamic_cast<ExtraAction*>(fromOne->readSecond()), nullptr);
  EXPECT_EQ(fromOne->readDuration(), 1.0f);

  RefVector<FiniteTimeAction> list;
  for (FiniteTimeAction* action : {static_cast<FiniteTimeAction*>(a), static_cast<FiniteTimeAction*>(b),
                                   static_cast<FiniteTimeAction*>(c)})
  {
    list.append(action);
  }
  Sequence* fromArray = Sequence::makeFromArray(list);
  ASSERT_NE(fromArray, nullptr);
  EXPECT_EQ(fromArray->readSecond(), c);
  EXPECT_NE(dynamic_cast<Sequence*>(fromArray->readFirst()), nullptr);
  EXPECT_EQ(fromArray->readDuration(), 7.0f);

  // With no actions at all there is nothing to pair, and both factories return null instead of an
  // empty sequence.
  EXPECT_EQ(Sequence::makeFromArray(RefVector<FiniteTimeAction>()), nullptr);
  EXPECT_EQ(Sequence::makeFromList(nullptr), nullptr);
}

TEST_F(CompositeActionsTest, MissingChildrenAreLogged)
{
  LogCapture log;
  EXPECT_EQ(Sequence::makeWithTwoActions(ProgressRecorder::make(1.0f), nullptr), nullptr);
  EXPECT_EQ(RepeatForever::make(nullptr), nullptr);
  // A sequence whose children have no reverse cannot be reversed.
  Sequence* sequence = Sequence::makeWithTwoActions(ProgressRecorder::make(1.0f, nullptr, "", false),
                                                    ProgressRecorder::make(1.0f, nullptr, "", false));
  EXPECT_EQ(sequence->makeReversed(), nullptr);
  // Nor a repeat whose inner action has none.
  RepeatForever* repeat = RepeatForever::make(ProgressRecorder::make(1.0f, nullptr, "", false));
  EXPECT_EQ(repeat->makeReversed(), nullptr);
  sequence->startWithTarget(nullptr);
  // The five messages follow the order of the calls. Lines three and four come from the two
  // reversals, which hand the null reverses to the same factories and so log the same errors as
  // the direct calls.
  EXPECT_EQ(log.text(), "Sequence::initWithTwoActions error: action is nullptr!!\n"
                        "RepeatForever::initWithAction error:action is nullptr!\n"
                        "Sequence::initWithTwoActions error: action is nullptr!!\n"
                        "RepeatForever::initWithAction error:action is nullptr!\n"
                        "Sequence::startWithTarget error: target is nullptr!\n");
  EXPECT_EQ(sequence->readTarget(), nullptr);
}

TEST_F(CompositeActionsTest, SequenceCopiesAndReversesItsChildren)
{
  Sequence* sequence = Sequence::makeWithTwoActions(ProgressRecorder::make(1.0f, &events, "a"),
                                                    ProgressRecorder::make(3.0f, &events, "b"));
  // Reversing swaps the children and reverses each one: the 3 second child comes first, with its
  // name marked by ~, and the 1 second child second.
  auto* reversed = dynamic_cast<Sequence*>(sequence->makeReversed());
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(static_cast<ProgressRecorder*>(reversed->readFirst())->readName(), "b~");
  EXPECT_EQ(reversed->readSecond()->readDuration(), 1.0f);
  auto* copy = dynamic_cast<Sequence*>(sequence->makeCopy());
  ASSERT_NE(copy, nullptr);
  // A copy keeps the order but copies the children as well, which the added ' in the name shows.
  EXPECT_EQ(static_cast<ProgressRecorder*>(copy->readFirst())->readName(), "a'");
  EXPECT_EQ(copy->readDuration(), 4.0f);
}

TEST_F(CompositeActionsTest, SpawnLengthensTheShorterAction)
{
  auto* shorter = ProgressRecorder::make(1.0f, &events, "short");
  auto* longer = ProgressRecorder::make(3.0f, &events, "long");
  RefVector<FiniteTimeAction> list;
  list.append(shorter);
  list.append(longer);
  Spawn* spawn = Spawn::makeFromArray(list);
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->readDuration(), 3.0f);
  // Both sides of a spawn must last equally long. The 1 second action is wrapped in a sequence
  // with a delay of 3 - 1 = 2 seconds, while the longer one is used as it is.
  auto* lengthened = dynamic_cast<Sequence*>(spawn->readOne());
  ASSERT_NE(lengthened, nullptr);
  auto* delay = dynamic_cast<DelayTime*>(lengthened->readSecond());
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(delay->readDuration(), 2.0f);
  EXPECT_EQ(spawn->readTwo(), longer);

  // The steps give progress 0, 1/6 and 1/3. The short action's sequence splits at 1/3, so it sees
  // 0, (1/6) / (1/3) = 0.5 and then 1, where it is also halted.
  run(spawn, node, {0.5f, 0.5f, 0.5f});
  // The short action reaches its end at a third of the way; the long one takes the progress as is.
  EXPECT_EQ(shorter->applied, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(shorter->halts, 1);
  ASSERT_EQ(longer->applied.size(), 3u);
  EXPECT_FLOAT_EQ(longer->applied[2], 1.0f / 3.0f);

  // Reversed, the delay comes first and the short action plays in the last part.
  auto* reversed = dynamic_cast<Spawn*>(spawn->makeReversed());
  ASSERT_NE(reversed, nullptr);
  // The first side is still the lengthened one after the reversal; only the order inside its
  // sequence is turned round.
  auto* reversedOne = dynamic_cast<Sequence*>(reversed->readOne());
  ASSERT_NE(reversedOne, nullptr);
  EXPECT_NE(dynamic_cast<DelayTime*>(reversedOne->readFirst()), nullptr);
  EXPECT_EQ(reversed->readDuration(), 3.0f);
}

TEST_F(CompositeActionsTest, SpawnOfOneAndOfThreeActions)
{
  auto* a = ProgressRecorder::make(2.0f);
  RefVector<FiniteTimeAction> one;
  one.append(a);
  Spawn* single = Spawn::makeFromArray(one);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->readOne(), a);
  // The stand-in has no length, so it is lengthened like any shorter action.
  auto* standIn = dynamic_cast<Sequence*>(single->readTwo());
  ASSERT_NE(standIn, nullptr);
  EXPECT_NE(dynamic_cast<ExtraAction*>(standIn->readFirst()), nullptr);
  EXPECT_EQ(standIn->readSecond()->readDuration(), 2.0f);
  EXPECT_EQ(single->readDuration(), 2.0f);

  RefVector<FiniteTimeAction> three;
  three.append(a);
  three.append(ProgressRecorder::make(1.0f));
  three.append(ProgressRecorder::make(5.0f));
  // Spawns nest to the left too: the first two form a spawn of 2 seconds, which is then lengthened
  // by 3 to match the third action's 5.
  Spawn* nested = Spawn::makeFromArray(three);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->readDuration(), 5.0f);
  auto* lengthened = dynamic_cast<Sequence*>(nested->readOne());
  ASSERT_NE(lengthened, nullptr);
  EXPECT_NE(dynamic_cast<Spawn*>(lengthened->readFirst()), nullptr);
  EXPECT_EQ(Spawn::makeFromArray(RefVector<FiniteTimeAction>()), nullptr);

  LogCapture log;
  // This spawn is made without a factory and so has no children, a state the factories do not
  // give.
  Held<Spawn> bare;
  bare->startWithTarget(node);
  // The children are still missing here, yet the message names the target, so the target is
  // checked first.
  bare->startWithTarget(nullptr);
  EXPECT_EQ(log.text(), "Spawn::startWithTarget error: _one or _two is nullptr!\n"
                        "Spawn::startWithTarget error: target is nullptr!\n");
}

TEST_F(CompositeActionsTest, RepeatForeverKeepsItsPhaseAcrossRestarts)
{
  auto* inner = ProgressRecorder::make(1.0f);
  RepeatForever* repeat = RepeatForever::make(inner);
  ASSERT_NE(repeat, nullptr);
  // The steps add up to 0, 0.4, 0.8 and 1.2 seconds of a 1 second action. The 0.2 left over after
  // the first round goes into the next one, so the phase does not drift.
  run(repeat, node, {0.4f, 0.4f, 0.4f, 0.4f});
  // The fourth step ends the round at 1, restarts at 0 and carries the rest of the step over.
  ASSERT_EQ(inner->applied.size(), 6u);
  const float expected[] = {0.0f, 0.4f, 0.8f, 1.0f, 0.0f, 0.2f};
  for (std::size_t i = 0; i < 6; ++i)
  {
    EXPECT_NEAR(inner->applied[i], expected[i], 1e-6f) << "at " << i;
  }
  EXPECT_FALSE(repeat->isFinished());

  // A frame longer than two rounds keeps only the remainder.
  run(repeat, node, {0.0f, 2.5f});
  EXPECT_NEAR(inner->applied.back(), 0.5f, 1e-6f);
  EXPECT_FALSE(repeat->isFinished());

  // Halting the repeat leaves the inner action bound.
  repeat->halt();
  EXPECT_EQ(repeat->readTarget(), nullptr);
  EXPECT_EQ(inner->readTarget(), node.get());
  EXPECT_EQ(inner->halts, 0);
}

TEST_F(CompositeActionsTest, DelayAndExtraActions)
{
  RefVector<FiniteTimeAction> one;
  one.append(ProgressRecorder::make(1.0f));
  Sequence* sequence = Sequence::makeFromArray(one);
  FiniteTimeAction* extra = sequence->readSecond();
  // It counts as finished without ever being started, so it cannot hold up the sequence it fills.
  EXPECT_TRUE(extra->isFinished());
  EXPECT_NE(dynamic_cast<ExtraAction*>(extra->makeCopy()), nullptr);
  EXPECT_NE(dynamic_cast<ExtraAction*>(extra->makeReversed()), nullptr);

  Held<DelayTime> delay(1.5f);
  // A delay played backwards is the same wait, so the reverse is another delay of equal length.
  auto* delayCopy = dynamic_cast<DelayTime*>(delay->makeReversed());
  ASSERT_NE(delayCopy, nullptr);
  EXPECT_EQ(delayCopy->readDuration(), 1.5f);
  // The first step does not count, so the elapsed time is 0, 1 and then 2 seconds, which is past
  // 1.5.
  run(delay, node, {0.0f, 1.0f, 1.0f});
  EXPECT_TRUE(delay->isFinished());
}

} // namespace
} // namespace actiontest
