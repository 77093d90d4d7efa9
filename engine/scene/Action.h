// Actions: reference-counted timed changes of one node, bound to the node when the action manager
// starts them and stepped once per frame until they report themselves finished. ActionInterval holds
// the one timing rule every timed action follows.
#pragma once

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Clonable.h"

#include <cstdint>
#include <string>

namespace engine
{

class Node;

class Action : public Ref, public Clonable
{
public:
  ~Action() override = default;

  // "<Action | Tag = %d", without a closing bracket, for every kind of action.
  virtual std::string describe() const;
  // A new, unstarted action with the same settings, owed to the release pool; null in the base.
  Action* makeCopy() const override;
  // A new action that plays this one backwards, owed to the release pool; null when the kind has none.
  virtual Action* makeReversed() const;
  // An action that overrides nothing is done after its first step.
  virtual bool isFinished() const;
  // Binds the action to the node it changes.
  virtual void startWithTarget(Node* target);
  // Unbinds the action from its node; the start target stays.
  virtual void halt();
  // One frame of the action.
  virtual void advance(float dt);
  // Applies progress 0..1 to the target.
  virtual void applyProgress(float progress);

  std::int32_t readTag() const { return tag; }
  void assignTag(std::int32_t value) { tag = value; }
  std::uint32_t readFlags() const { return flags; }
  void assignFlags(std::uint32_t value) { flags = value; }
  // Neither pointer holds a reference: an action never keeps its node alive.
  Node* readTarget() const { return target; }
  Node* readStartTarget() const { return startTarget; }

protected:
  Action() = default;

  Node* startTarget = nullptr;
  Node* target = nullptr;

private:
  std::int32_t tag = -1;
  std::uint32_t flags = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action
{
public:
  float readDuration() const { return duration; }
  void assignDuration(float seconds) { duration = seconds; }

protected:
  FiniteTimeAction() = default;

  float duration = 0.0f;
};

// The base of every timed action. The first step after a start counts no time; progress is elapsed /
// duration clamped to 0..1, and a zero duration gives 1.
class ActionInterval : public FiniteTimeAction
{
public:
  // Sets the duration and readies the first step; always true.
  bool prepareWithDuration(float seconds);

  void startWithTarget(Node* target) override;
  // The result of the last advance; not recomputed, so a started action never advanced is unfinished.
  bool isFinished() const override;
  void advance(float dt) override;

  float readElapsed() const { return elapsed; }

protected:
  ActionInterval() = default;

private:
  float elapsed = 0.0f;
  bool firstStep = false;
  bool done = false;
};

// The class of actions that complete in one step; it adds nothing.
class ActionInstant : public FiniteTimeAction
{
protected:
  ActionInstant() = default;
};

// Hands a newly built action to the current release pool and returns it as its own type.
template <typename T> T* deferredAction(T* action)
{
  if (action != nullptr)
  {
    action->deferRelease();
  }
  return action;
}

} // namespace engine
