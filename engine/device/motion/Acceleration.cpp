/*
 * Builds and copies accelerometer samples by their four readings alone; assignment leaves the Ref
 * base untouched, so the target keeps its own reference count.
 */
#include "engine/device/motion/Acceleration.h"

namespace engine
{

Acceleration::Acceleration(double x, double y, double z, double timestamp)
    : x(x), y(y), z(z), timestamp(timestamp)
{
}

Acceleration::Acceleration(const Acceleration& other)
    : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp)
{
}

Acceleration& Acceleration::operator=(const Acceleration& other)
{
  x = other.x;
  y = other.y;
  z = other.z;
  timestamp = other.timestamp;
  return *this;
}

} // namespace engine
