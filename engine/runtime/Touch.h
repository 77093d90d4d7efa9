// One finger on the screen: where it began, where it is and where it was at the previous report, in
// view points (origin top left, y down). The platform view creates and updates it; the event
// dispatcher delivers it; the scene points come from the Director's conversion.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>

namespace engine
{

class Touch : public Ref
{
public:
  Touch() = default;
  ~Touch() override = default;

  // The platform view's report: the first one also fixes the start point; each later one moves the
  // current point to the previous one.
  void assignTouchInfo(std::int32_t id, float x, float y, float force = 0.0f, float maximumForce = 0.0f);

  std::int32_t readId() const { return touchId; }
  const Vector2F& readPoint() const { return point; }
  const Vector2F& readPreviousPoint() const { return previousPoint; }
  const Vector2F& readStartPoint() const { return startPoint; }
  float readForce() const { return force; }
  float readMaxForce() const { return maxForce; }

  Vector2F currentPointInScene() const;
  Vector2F previousPointInScene() const;

private:
  std::int32_t touchId = 0;
  bool startCaptured = false;
  Vector2F startPoint;
  Vector2F point;
  Vector2F previousPoint;
  float force = 0.0f;
  float maxForce = 0.0f;
};

} // namespace engine
