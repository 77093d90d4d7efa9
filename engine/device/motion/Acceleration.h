// One accelerometer sample (axes already turned to the interface orientation, timestamp in seconds),
// filled by the accelerometer glue and copied into the engine's acceleration events.
#pragma once

#include "engine/runtime/memory/Ref.h"

namespace engine
{

class Acceleration : public Ref
{
public:
  Acceleration() = default;
  Acceleration(double x, double y, double z, double timestamp);
  // Copies the four readings; the copy starts with its own single reference.
  Acceleration(const Acceleration& other);
  Acceleration& operator=(const Acceleration& other);

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double timestamp = 0.0;
};

} // namespace engine
