// Timed behaviour built from other actions: Sequence runs two one after the other, Spawn two at the
// same time, RepeatForever restarts one without end, DelayTime only waits and ExtraAction stands in
// where a composite needs a second action. Longer chains are left-nested pairs. A composite drives
// its children through start, progress and halt only.
#pragma once

#include "engine/scene/Action.h"
#include "engine/scene/RefVector.h"

#include <cstdint>

namespace engine
{

class Sequence : public ActionInterval
{
public:
  Sequence() = default;
  ~Sequence() override;

  // Null, with a log line, when either action is null.
  static Sequence* makeWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
  // The further actions end at the first null: ((first, a), b), ...; first alone is paired with an
  // ExtraAction.
  template <typename... More> static Sequence* makeFromList(FiniteTimeAction* first, More... more)
  {
    FiniteTimeAction* const rest[] = {static_cast<FiniteTimeAction*>(more)..., nullptr};
    return makeFromNullEnded(first, rest);
  }
  static Sequence* makeFromNullEnded(FiniteTimeAction* first, FiniteTimeAction* const* rest);
  // Null for an empty list; one action is paired with an ExtraAction.
  static Sequence* makeFromArray(const RefVector<FiniteTimeAction>& actions);

  bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
  bool prepareFromArray(const RefVector<FiniteTimeAction>& actions);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void halt() override;
  void applyProgress(float progress) override;

  FiniteTimeAction* readFirst() const { return first; }
  FiniteTimeAction* readSecond() const { return second; }

private:
  FiniteTimeAction* first = nullptr;
  FiniteTimeAction* second = nullptr;
  // The first action's share of the total time, computed at each start.
  float split = 0.0f;
  // The child driven last: -1 none, 0 first, 1 second.
  std::int32_t lastIndex = -1;
};

// Runs two actions together over the longer one's duration; the shorter one is followed by a delay.
class Spawn : public ActionInterval
{
public:
  Spawn() = default;
  ~Spawn() override;

  // Null for an empty list; one action runs beside an ExtraAction; longer lists nest to the left.
  static Spawn* makeFromArray(const RefVector<FiniteTimeAction>& actions);

  bool initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
  bool prepareFromArray(const RefVector<FiniteTimeAction>& actions);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void halt() override;
  void applyProgress(float progress) override;

  FiniteTimeAction* readOne() const { return one; }
  FiniteTimeAction* readTwo() const { return two; }

private:
  FiniteTimeAction* one = nullptr;
  FiniteTimeAction* two = nullptr;
};

// Restarts its inner action whenever it finishes, carrying the time over; never finishes itself.
class RepeatForever : public ActionInterval
{
public:
  RepeatForever() = default;
  ~RepeatForever() override;

  // Null, with a log line, for a null inner action.
  static RepeatForever* make(ActionInterval* inner);
  bool initWithAction(ActionInterval* inner);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  // Leaves the inner action as it is.
  void halt() override;
  void advance(float dt) override;
  bool isFinished() const override;
  void applyProgress(float progress) override;

  ActionInterval* readInnerAction() const { return inner; }

private:
  ActionInterval* inner = nullptr;
};

// Waits for its duration.
class DelayTime : public ActionInterval
{
public:
  explicit DelayTime(float seconds) { prepareWithDuration(seconds); }

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void applyProgress(float progress) override;
};

// Does nothing and is finished at once.
class ExtraAction : public FiniteTimeAction
{
public:
  ExtraAction() = default;

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void advance(float dt) override;
  bool isFinished() const override;
};

} // namespace engine
