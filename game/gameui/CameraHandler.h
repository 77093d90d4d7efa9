#pragma once
// Where each side looks on the battle map. Headless games have no view: a scripted pan is recorded
// (side, target) and the per-frame update of the screen's layer carries it out.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>

namespace gameui
{

class CameraHandler
{
public:
  static constexpr int32_t NO_PAN = -1;

  CameraHandler() = default;
  virtual ~CameraHandler() = default;
  CameraHandler(const CameraHandler&) = delete;
  CameraHandler& operator=(const CameraHandler&) = delete;

  // Starts a pan of the side's camera towards the map point; a new pan replaces a running one.
  virtual void startPan(int32_t side, const engine::Vector2F& target)
  {
    panSide_ = side;
    panTarget_ = target;
  }

  // Whether a map position (map units) shows on the screen; with no view, everything counts as seen.
  virtual bool isInView(const engine::Vector3F& position) const
  {
    (void)position;
    return true;
  }

  // The side whose camera is panning, NO_PAN when none; and where it is heading.
  int32_t panSide() const { return panSide_; }
  const engine::Vector2F& panTarget() const { return panTarget_; }

private:
  int32_t panSide_ = NO_PAN;
  engine::Vector2F panTarget_;
};

} // namespace gameui
