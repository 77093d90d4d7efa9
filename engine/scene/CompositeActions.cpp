/*
 * Combines actions by mapping one progress value from 0 to 1 onto children. Sequence cuts that
 * range at a split point and hands each part to one child, while Spawn gives the same value to
 * both children after padding the shorter one to equal length. RepeatForever works on elapsed time
 * instead and restarts its child from advance. The factories return objects owed to the release
 * pool, so a composite takes its own reference on each child and drops it in its destructor.
 */
#include "engine/scene/CompositeActions.h"

#include "engine/runtime/PrintLog.h"

#include <cmath>
#include <limits>
#include <new>

namespace engine
{

namespace
{

// A share of the total time is only taken when the total is above this.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// Frees a half-made action when its set-up failed, otherwise hands it to the release pool.
template <typename T> T* finishMaking(T* action, bool ready)
{
  if (action == nullptr)
  {
    return nullptr;
  }
  if (!ready)
  {
    // The set-up takes its child references only once nothing can fail any more, so dropping the
    // half-made object releases no child.
    action->dropReference();
    return nullptr;
  }
  return deferredAction(action);
}

DelayTime* makeDelay(float seconds)
{
  return deferredAction(new (std::nothrow) DelayTime(seconds));
}

ExtraAction* makeExtra()
{
  return deferredAction(new (std::nothrow) ExtraAction());
}

template <typename T> T* copyOf(const Action* action)
{
  // Gives null both when the action has no copy and when the copy is of another type; the init
  // methods then reject that null. The copy belongs to the pool until a composite references it.
  return dynamic_cast<T*>(action->makeCopy());
}

template <typename T> T* reverseOf(const Action* action)
{
  return dynamic_cast<T*>(action->makeReversed());
}

void dropIfHeld(Action* action)
{
  // A composite whose set-up failed is destroyed with null children.
  if (action != nullptr)
  {
    action->dropReference();
  }
}

} // namespace

// Sequence.

Sequence::~Sequence()
{
  dropIfHeld(first);
  dropIfHeld(second);
}

Sequence* Sequence::makeWithTwoActions(FiniteTimeAction* firstAction, FiniteTimeAction* secondAction)
{
  auto* sequence = new (std::nothrow) Sequence();
  return finishMaking(sequence,
                      sequence != nullptr && sequence->initWithTwoActions(firstAction, secondAction));
}

Sequence* Sequence::makeFromNullEnded(FiniteTimeAction* firstAction, FiniteTimeAction* const* rest)
{
  if (firstAction == nullptr)
  {
    return nullptr;
  }
  if (rest[0] == nullptr)
  {
    return makeWithTwoActions(firstAction, makeExtra());
  }
  // Left-nested: a failed link makes every later link fail with its own log line.
  Sequence* chain = nullptr;
  FiniteTimeAction* left = firstAction;
  for (FiniteTimeAction* const* next = rest; *next != nullptr; ++next)
  {
    // For a, b, c the first round makes (a, b) and the second ((a, b), c), which is returned.
    chain = makeWithTwoActions(left, *next);
    left = chain;
  }
  return chain;
}

Sequence* Sequence::makeFromArray(const RefVector<FiniteTimeAction>& actions)
{
  auto* sequence = new (std::nothrow) Sequence();
  return finishMaking(sequence, sequence != nullptr && sequence->prepareFromArray(actions));
}

bool Sequence::initWithTwoActions(FiniteTimeAction* firstAction, FiniteTimeAction* secondAction)
{
  if (firstAction == nullptr || secondAction == nullptr)
  {
    printLog("Sequence::initWithTwoActions error: action is nullptr!!");
    return false;
  }
  prepareWithDuration(firstAction->readDuration() + secondAction->readDuration());
  firstAction->addReference();
  secondAction->addReference();
  first = firstAction;
  second = secondAction;
  return true;
}

bool Sequence::prepareFromArray(const RefVector<FiniteTimeAction>& actions)
{
  const std::size_t count = actions.size();
  if (count == 0)
  {
    return false;
  }
  if (count == 1)
  {
    return initWithTwoActions(actions[0], makeExtra());
  }
  FiniteTimeAction* chain = actions[0];
  // Stops before the last action, which this object takes itself. With four actions the loop
  // builds ((a0, a1), a2) and this sequence becomes that chain followed by a3. A failed link turns
  // the chain null, and the next pairing refuses it.
  for (std::size_t i = 1; i + 1 < count; ++i)
  {
    chain = makeWithTwoActions(chain, actions[i]);
  }
  return initWithTwoActions(chain, actions[count - 1]);
}

Action* Sequence::makeCopy() const
{
  if (first == nullptr || second == nullptr)
  {
    return nullptr;
  }
  // A pair, not a null-ended list: a child without a copy must fail the copy, not end the list early.
  return makeWithTwoActions(copyOf<FiniteTimeAction>(first), copyOf<FiniteTimeAction>(second));
}

Action* Sequence::makeReversed() const
{
  if (first == nullptr || second == nullptr)
  {
    return nullptr;
  }
  // Both the order and the children are reversed: 2 s of a then 3 s of b becomes 3 s of reversed b
  // then 2 s of reversed a, and the split moves from 0.4 to 0.6.
  return makeWithTwoActions(reverseOf<FiniteTimeAction>(second), reverseOf<FiniteTimeAction>(first));
}

void Sequence::startWithTarget(Node* node)
{
  if (node == nullptr)
  {
    printLog("Sequence::startWithTarget error: target is nullptr!");
    return;
  }
  if (first == nullptr || second == nullptr)
  {
    printLog("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
    return;
  }
  // A sequence without length keeps the split of its last start.
  if (duration > kEpsilon)
  {
    split = first->readDuration() > kEpsilon ? first->readDuration() / duration : 0.0f;
  }
  ActionInterval::startWithTarget(node);
  // Marks both children as not started, so the next progress call starts one even when the
  // sequence is run again.
  lastIndex = -1;
}

void Sequence::halt()
{
  // Only the child driven last can be running: the other was never started or was halted when
  // progress crossed the split.
  if (lastIndex == 0)
  {
    first->halt();
  }
  else if (lastIndex == 1)
  {
    second->halt();
  }
  Action::halt();
}

// Turns overall progress into the local progress of one child. With children of 2 s and 3 s the
// split is 0.4, so progress 0.2 gives the first child 0.2 / 0.4 = 0.5, and progress 0.7 gives the
// second (0.7 - 0.4) / 0.6 = 0.5. Crossing the split closes one child before the other starts.
// Needs a successful init and start.
void Sequence::applyProgress(float progress)
{
  std::int32_t found = 0;
  float local = 0.0f;
  if (progress < split)
  {
    local = split != 0.0f ? progress / split : 1.0f;
    if (lastIndex == 1)
    {
      // Progress went back from the second action into the first.
      second->applyProgress(0.0f);
      second->halt();
    }
  }
  else
  {
    found = 1;
    // A split of 1 leaves the second child no share of the time; it is sent straight to its end,
    // which also avoids dividing by zero.
    local = split == 1.0f ? 1.0f : (progress - split) / (1.0f - split);
    if (lastIndex == -1)
    {
      // The first action was jumped over: it still runs to its end before the second starts.
      first->startWithTarget(target);
      first->applyProgress(1.0f);
      first->halt();
    }
    else if (lastIndex == 0)
    {
      // The last step usually stopped short of the split, so the first action is brought to its
      // exact end before the second starts from there.
      first->applyProgress(1.0f);
      first->halt();
    }
  }
  FiniteTimeAction* child = found == 0 ? first : second;
  // An ExtraAction reports finished at all times, so it is driven once, in the call that starts
  // it, and skipped afterwards.
  if (lastIndex == found && child->isFinished())
  {
    return;
  }
  if (lastIndex != found)
  {
    child->startWithTarget(target);
  }
  child->applyProgress(local);
  lastIndex = found;
}

// Spawn.

Spawn::~Spawn()
{
  dropIfHeld(one);
  dropIfHeld(two);
}

Spawn* Spawn::makeFromArray(const RefVector<FiniteTimeAction>& actions)
{
  auto* spawn = new (std::nothrow) Spawn();
  return finishMaking(spawn, spawn != nullptr && spawn->prepareFromArray(actions));
}

bool Spawn::initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b)
{
  if (a == nullptr || b == nullptr)
  {
    printLog("Spawn::initWithTwoActions error: action is nullptr!");
    return false;
  }
  const float d1 = a->readDuration();
  const float d2 = b->readDuration();
  prepareWithDuration(d1 < d2 ? d2 : d1);
  FiniteTimeAction* lengthenedOne = a;
  FiniteTimeAction* lengthenedTwo = b;
  // The shorter action is followed by a delay, so both take the same progress and each still ends
  // at its own time.
  if (d1 > d2)
  {
    // With a of 3 s and b of 1 s, b becomes a sequence of b and a 2 s delay. Its split is 1/3, so
    // b reaches its end when the shared progress is 1/3, after 1 s.
    lengthenedTwo = Sequence::makeWithTwoActions(b, makeDelay(d1 - d2));
  }
  else if (d1 < d2)
  {
    lengthenedOne = Sequence::makeWithTwoActions(a, makeDelay(d2 - d1));
  }
  // Padding can fail too. Checking before taking references leaves both members null on failure.
  if (lengthenedOne == nullptr || lengthenedTwo == nullptr)
  {
    return false;
  }
  lengthenedOne->addReference();
  lengthenedTwo->addReference();
  one = lengthenedOne;
  two = lengthenedTwo;
  return true;
}

bool Spawn::prepareFromArray(const RefVector<FiniteTimeAction>& actions)
{
  const std::size_t count = actions.size();
  if (count == 0)
  {
    return false;
  }
  if (count == 1)
  {
    return initWithTwoActions(actions[0], makeExtra());
  }
  FiniteTimeAction* previous = actions[0];
  for (std::size_t i = 1; i + 1 < count; ++i)
  {
    auto* link = new (std::nothrow) Spawn();
    // Nests as Sequence does: a0 to a3 give ((a0, a1), a2) here, and this spawn adds a3. A null
    // link makes the following init fail.
    previous = finishMaking(link, link != nullptr && link->initWithTwoActions(previous, actions[i]));
  }
  return initWithTwoActions(previous, actions[count - 1]);
}

Action* Spawn::makeCopy() const
{
  if (one == nullptr || two == nullptr)
  {
    return nullptr;
  }
  auto* spawn = new (std::nothrow) Spawn();
  return finishMaking(spawn, spawn != nullptr && spawn->initWithTwoActions(copyOf<FiniteTimeAction>(one),
                                                                           copyOf<FiniteTimeAction>(two)));
}

Action* Spawn::makeReversed() const
{
  if (one == nullptr || two == nullptr)
  {
    return nullptr;
  }
  auto* spawn = new (std::nothrow) Spawn();
  // The children already include their padding, so a shorter action followed by a delay turns into
  // the delay followed by the reversed action: it now starts late and ends together with the
  // longer one.
  return finishMaking(spawn, spawn != nullptr && spawn->initWithTwoActions(reverseOf<FiniteTimeAction>(one),
                                                                           reverseOf<FiniteTimeAction>(two)));
}

void Spawn::startWithTarget(Node* node)
{
  if (node == nullptr)
  {
    printLog("Spawn::startWithTarget error: target is nullptr!");
    return;
  }
  if (one == nullptr || two == nullptr)
  {
    printLog("Spawn::startWithTarget error: _one or _two is nullptr!");
    return;
  }
  ActionInterval::startWithTarget(node);
  one->startWithTarget(node);
  two->startWithTarget(node);
}

void Spawn::halt()
{
  if (one != nullptr)
  {
    one->halt();
  }
  if (two != nullptr)
  {
    two->halt();
  }
  Action::halt();
}

// The second child is applied after the first, so where both set the same property the second
// one's value stays.
void Spawn::applyProgress(float progress)
{
  if (one != nullptr)
  {
    one->applyProgress(progress);
  }
  if (two != nullptr)
  {
    two->applyProgress(progress);
  }
}

// RepeatForever.

RepeatForever::~RepeatForever()
{
  dropIfHeld(inner);
}

RepeatForever* RepeatForever::make(ActionInterval* innerAction)
{
  auto* repeat = new (std::nothrow) RepeatForever();
  return finishMaking(repeat, repeat != nullptr && repeat->initWithAction(innerAction));
}

bool RepeatForever::initWithAction(ActionInterval* innerAction)
{
  if (innerAction == nullptr)
  {
    printLog("RepeatForever::initWithAction error:action is nullptr!");
    return false;
  }
  innerAction->addReference();
  inner = innerAction;
  return true;
}

Action* RepeatForever::makeCopy() const
{
  // If the inner action has no copy, make receives null, logs it and returns null.
  return inner == nullptr ? nullptr : make(copyOf<ActionInterval>(inner));
}

Action* RepeatForever::makeReversed() const
{
  return inner == nullptr ? nullptr : make(reverseOf<ActionInterval>(inner));
}

void RepeatForever::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (inner != nullptr)
  {
    inner->startWithTarget(node);
  }
}

void RepeatForever::halt()
{
  Action::halt();
}

void RepeatForever::advance(float dt)
{
  // Needs an inner action, which a successful init guarantees.
  inner->advance(dt);
  const float innerDuration = inner->readDuration();
  // An inner action without length is never restarted; there is no round to carry time into, and
  // fmod by zero would give NaN.
  if (!inner->isFinished() || !(innerDuration > 0.0f))
  {
    return;
  }
  // The time past the end starts the next round, so the phase survives long frames.
  float over = inner->readElapsed() - innerDuration;
  if (over > innerDuration)
  {
    // Whole missed rounds are dropped. With a 2 s inner action at 5.5 s elapsed, 3.5 s are over
    // and 1.5 s go into the new round. An overrun of exactly one round is kept, where fmod would
    // make it 0.
    over = std::fmod(over, innerDuration);
  }
  inner->startWithTarget(target);
  inner->advance(0.0f);
  inner->advance(over);
}

bool RepeatForever::isFinished() const
{
  // Repeating ends only when something outside halts or discards the action.
  return false;
}

// Time reaches the inner action through advance alone. Inside a Sequence or Spawn, which pass on
// progress, the inner action is started but not moved.
void RepeatForever::applyProgress(float)
{
}

// DelayTime and ExtraAction.

Action* DelayTime::makeCopy() const
{
  return makeDelay(duration);
}

Action* DelayTime::makeReversed() const
{
  // Waiting is the same in both directions, so the reverse is a plain copy.
  return makeDelay(duration);
}

// The wait lies entirely in the duration, which a parent composite counts into its own.
void DelayTime::applyProgress(float)
{
}

Action* ExtraAction::makeCopy() const
{
  return makeExtra();
}

Action* ExtraAction::makeReversed() const
{
  return makeExtra();
}

void ExtraAction::advance(float)
{
}

bool ExtraAction::isFinished() const
{
  // True even before any start, so whoever drives it has nothing to wait for.
  return true;
}

} // namespace engine
