/*
 * Implements timed actions that change a node's position, rotation, scale, opacity or colour. The
 * makers store the settings, startWithTarget captures the node's current values, and applyProgress
 * writes a value interpolated from them, so starting must come before progress. The By actions
 * store a relative change and can be reversed; the To actions store an absolute end, work out the
 * change at start or at each step, and return null from makeReversed.
 */
#include "engine/scene/PropertyActions.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace
{

// Shared by the makers, which allocate with nothrow: a failed allocation passes through as null,
// and each maker tests for that before filling in its fields.
template <typename T> T* prepared(T* action, float duration)
{
  if (action == nullptr)
  {
    return nullptr;
  }
  action->prepareWithDuration(duration);
  return deferredAction(action);
}

// Brings the start within one turn, keeping its sign, and picks the change that turns at most one
// correction of a full turn towards the destination.
void turnTowards(float current, float destination, float& start, float& change)
{
  // From 350 towards 10 the change is -340, which becomes 20, so the node turns forward to 370
  // instead of almost a full turn back. Only one correction is made: from 0 towards 720 the change
  // is still 360.
  start = std::fmod(current, current > 0.0f ? 360.0f : -360.0f);
  change = destination - start;
  if (change > 180.0f)
  {
    change -= 360.0f;
  }
  if (change < -180.0f)
  {
    change += 360.0f;
  }
}

} // namespace

// Interpolates a byte channel and cuts off the fraction: from 200 to 100 at 0.25 gives 175. The
// result is limited to 0 to 255, since progress outside 0 to 1 can overshoot and converting an
// out-of-range float to a byte is undefined.
std::uint8_t levelAt(std::uint8_t from, std::uint8_t to, float progress)
{
  const int span = static_cast<int>(to) - static_cast<int>(from);
  const float level = static_cast<float>(span) * progress + static_cast<float>(from);
  // Written as a negated comparison so that NaN also ends up as 0.
  if (!(level > 0.0f))
  {
    return 0;
  }
  return static_cast<std::uint8_t>(std::min(level, 255.0f));
}

// MoveBy and MoveTo.

MoveBy* MoveBy::make3D(float duration, const Vector3F& delta)
{
  MoveBy* action = prepared(new (std::nothrow) MoveBy(), duration);
  if (action != nullptr)
  {
    action->delta = delta;
  }
  return action;
}

// Copies only the settings, not the captured start, so the copy has to be started on a node of its
// own.
Action* MoveBy::makeCopy() const
{
  return make3D(duration, delta);
}

Action* MoveBy::makeReversed() const
{
  return make3D(duration, Vector3F(-delta.x, -delta.y, -delta.z));
}

void MoveBy::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  start = node->readPosition3D();
  previous = start;
}

// Adds whatever moved the node since the last step to start, so that other movement is kept. If
// this action wrote x = 50 and something else moved the node to 60, start shifts by 10 and the
// following positions include it.
void MoveBy::applyProgress(float progress)
{
  if (target == nullptr)
  {
    return;
  }
  const Vector3F current = target->readPosition3D();
  start = Vector3F(start.x + (current.x - previous.x), start.y + (current.y - previous.y),
                   start.z + (current.z - previous.z));
  const Vector3F position(start.x + delta.x * progress, start.y + delta.y * progress,
                          start.z + delta.z * progress);
  target->assignPosition3D(position);
  previous = position;
}

// The two-dimensional form has an end z of 0, so a node at another depth is moved to 0 as well.
MoveTo* MoveTo::make(float duration, const Vector2F& position)
{
  return make3D(duration, Vector3F(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::make3D(float duration, const Vector3F& position)
{
  MoveTo* action = prepared(new (std::nothrow) MoveTo(), duration);
  if (action != nullptr)
  {
    action->end = position;
  }
  return action;
}

Action* MoveTo::makeCopy() const
{
  return make3D(duration, end);
}

Action* MoveTo::makeReversed() const
{
  return nullptr;
}

// Turns the absolute end into a delta, after which MoveBy's stepping applies. Movement from
// elsewhere during the action therefore shifts the final position away from end by the same
// amount.
void MoveTo::startWithTarget(Node* node)
{
  MoveBy::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  const Vector3F from = node->readPosition3D();
  delta = Vector3F(end.x - from.x, end.y - from.y, end.z - from.z);
}

// RotateTo and RotateBy.

RotateTo* RotateTo::make(float duration, float angle)
{
  RotateTo* action = prepared(new (std::nothrow) RotateTo(), duration);
  if (action != nullptr)
  {
    action->destinationX = angle;
    action->destinationY = angle;
  }
  return action;
}

Action* RotateTo::makeCopy() const
{
  RotateTo* copy = make(duration, destinationX);
  if (copy != nullptr)
  {
    // make gave both axes destinationX, so the y value has to be put back for actions whose axes
    // differ.
    copy->destinationY = destinationY;
  }
  return copy;
}

Action* RotateTo::makeReversed() const
{
  return nullptr;
}

void RotateTo::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  turnTowards(node->readRotationSkewX(), destinationX, startX, changeX);
  turnTowards(node->readRotationSkewY(), destinationY, startY, changeY);
}

// While both axes have the same start and change, the two calls end on equal values, and the
// node's quaternion then takes in the z turn. Between the calls the skews may differ for a moment.
void RotateTo::applyProgress(float progress)
{
  if (target == nullptr)
  {
    return;
  }
  target->assignRotationSkewX(startX + changeX * progress);
  target->assignRotationSkewY(startY + changeY * progress);
}

RotateBy* RotateBy::make(float duration, float angle)
{
  return makeXY(duration, angle, angle);
}

RotateBy* RotateBy::makeXY(float duration, float angleX, float angleY)
{
  RotateBy* action = prepared(new (std::nothrow) RotateBy(), duration);
  if (action != nullptr)
  {
    action->deltaX = angleX;
    action->deltaY = angleY;
  }
  return action;
}

Action* RotateBy::makeCopy() const
{
  return makeXY(duration, deltaX, deltaY);
}

Action* RotateBy::makeReversed() const
{
  return makeXY(duration, -deltaX, -deltaY);
}

void RotateBy::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  startX = node->readRotationSkewX();
  startY = node->readRotationSkewY();
}

// Works from the captured start without reducing the angle, so a delta of 720 makes two full
// turns. Rotation set by others in the meantime is overwritten.
void RotateBy::applyProgress(float progress)
{
  if (target == nullptr)
  {
    return;
  }
  target->assignRotationSkewX(startX + deltaX * progress);
  target->assignRotationSkewY(startY + deltaY * progress);
}

// ScaleTo.

ScaleTo* ScaleTo::make(float duration, float scaleX, float scaleY)
{
  ScaleTo* action = prepared(new (std::nothrow) ScaleTo(), duration);
  if (action != nullptr)
  {
    action->endX = scaleX;
    action->endY = scaleY;
    // The maker takes no z scale, so the action brings the node's z scale to 1; makeCopy carries
    // endZ over separately.
    action->endZ = 1.0f;
  }
  return action;
}

Action* ScaleTo::makeCopy() const
{
  ScaleTo* copy = make(duration, endX, endY);
  if (copy != nullptr)
  {
    copy->endZ = endZ;
  }
  return copy;
}

Action* ScaleTo::makeReversed() const
{
  return nullptr;
}

// The changes are fixed at start: going from 1 to 3 stores a change of 2, and progress 0.5 then
// gives a scale of 2.
void ScaleTo::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  startX = node->readScaleX();
  startY = node->readScaleY();
  startZ = node->readScaleZ();
  changeX = endX - startX;
  changeY = endY - startY;
  changeZ = endZ - startZ;
}

void ScaleTo::applyProgress(float progress)
{
  if (target == nullptr)
  {
    return;
  }
  target->assignScaleX(startX + changeX * progress);
  target->assignScaleY(startY + changeY * progress);
  target->assignScaleZ(startZ + changeZ * progress);
}

// FadeTo and TintTo.

FadeTo* FadeTo::make(float duration, std::uint8_t opacity)
{
  FadeTo* action = prepared(new (std::nothrow) FadeTo(), duration);
  if (action != nullptr)
  {
    action->toOpacity = opacity;
  }
  return action;
}

Action* FadeTo::makeCopy() const
{
  return make(duration, toOpacity);
}

Action* FadeTo::makeReversed() const
{
  return nullptr;
}

void FadeTo::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (node != nullptr)
  {
    fromOpacity = node->readOpacity();
  }
}

void FadeTo::applyProgress(float progress)
{
  if (target != nullptr)
  {
    target->assignOpacity(levelAt(fromOpacity, toOpacity, progress));
  }
}

TintTo* TintTo::make(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
  TintTo* action = prepared(new (std::nothrow) TintTo(), duration);
  if (action != nullptr)
  {
    action->toColour = ByteRGB(red, green, blue);
  }
  return action;
}

Action* TintTo::makeCopy() const
{
  return make(duration, toColour.r, toColour.g, toColour.b);
}

Action* TintTo::makeReversed() const
{
  return nullptr;
}

void TintTo::startWithTarget(Node* node)
{
  ActionInterval::startWithTarget(node);
  if (target != nullptr)
  {
    fromColour = target->readColour();
  }
}

// Each channel is interpolated on its own from the colour captured at start, so rounding does not
// build up from step to step.
void TintTo::applyProgress(float progress)
{
  if (target == nullptr)
  {
    return;
  }
  target->assignColour(ByteRGB(levelAt(fromColour.r, toColour.r, progress),
                               levelAt(fromColour.g, toColour.g, progress),
                               levelAt(fromColour.b, toColour.b, progress)));
}

} // namespace engine
