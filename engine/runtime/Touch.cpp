/*
 * Records successive reports of one touch and converts its stored points to scene coordinates on
 * request.
 */
#include "engine/runtime/Touch.h"

#include "engine/runtime/Director.h"

namespace engine
{

void Touch::assignTouchInfo(std::int32_t id, float x, float y, float newForce, float maximumForce)
{
  touchId = id;
  force = newForce;
  maxForce = maximumForce;
  previousPoint = point;
  point = Vector2F(x, y);
  // A first report at (10, 20) sets start, previous and current alike; a second at (15, 20) leaves
  // previous at (10, 20).
  if (!startCaptured)
  {
    startPoint = point;
    previousPoint = point;
    startCaptured = true;
  }
}

namespace
{

Vector2F toScene(const Vector2F& viewPoint)
{
  Director* director = Director::readExisting();
  return director == nullptr ? Vector2F() : director->mapScreenToScene(viewPoint);
}

} // namespace

Vector2F Touch::currentPointInScene() const
{
  return toScene(point);
}

Vector2F Touch::previousPointInScene() const
{
  return toScene(previousPoint);
}

} // namespace engine
