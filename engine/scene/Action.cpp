#include "engine/scene/Action.h"

#include "engine/foundation/TextConv.h"

#include <algorithm>
#include <cmath>

namespace engine
{

std::string Action::describe() const
{
  return textconv::formatToString("<Action | Tag = %d", tag);
}

Action* Action::makeCopy() const
{
  return nullptr;
}

Action* Action::makeReversed() const
{
  return nullptr;
}

bool Action::isFinished() const
{
  return true;
}

void Action::startWithTarget(Node* node)
{
  startTarget = node;
  target = node;
}

void Action::halt()
{
  target = nullptr;
}

void Action::advance(float)
{
}

void Action::applyProgress(float)
{
}

bool ActionInterval::prepareWithDuration(float seconds)
{
  duration = seconds;
  elapsed = 0.0f;
  firstStep = true;
  done = false;
  return true;
}

void ActionInterval::startWithTarget(Node* node)
{
  Action::startWithTarget(node);
  elapsed = 0.0f;
  firstStep = true;
  done = false;
}

bool ActionInterval::isFinished() const
{
  return done;
}

void ActionInterval::advance(float dt)
{
  float numerator = 0.0f;
  if (firstStep)
  {
    // The first step after a start lands on time 0 whatever this frame's dt.
    firstStep = false;
    elapsed = 0.0f;
  }
  else
  {
    elapsed += dt;
    numerator = elapsed;
  }
  float progress = numerator / duration;
  // 0 / 0 from a zero duration counts as the end, like any positive number over 0.
  progress = std::isnan(progress) ? 1.0f : std::min(progress, 1.0f);
  progress = std::max(progress, 0.0f);
  applyProgress(progress);
  done = elapsed >= duration;
}

} // namespace engine
