/*
 * Stateless helpers for rendering and timing: a normal matrix, a blend-factor table and a wall
 * clock.
 */
#include "engine/foundation/EngineUtil.h"

#include <sys/time.h>

namespace engine::engineutil
{

std::array<float, 9> normalMatrixOf(const Matrix4F& modelView)
{
  Matrix4F m(modelView);
  m.m[12] = m.m[13] = m.m[14] = 0.0f;
  m.invertInPlace();
  m.transposeInPlace();
  return {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
}

std::int32_t glBlendFactorToBackend(std::int32_t glFactor)
{
  switch (glFactor)
  {
  case 0:
    return 0;
  case 0x300:
    return 2;
  case 0x301:
    return 3;
  case 0x302:
    return 4;
  case 0x303:
    return 5;
  case 0x304:
    return 8;
  case 0x305:
    return 9;
  case 0x306:
    return 6;
  case 0x307:
    return 7;
  case 0x308:
    return 11;
  case 0x8003:
    return 10;
  case 0x8004:
    return 12;
  case 0x8005:
    return 13;
  // GL's own number for "one" is 1 and lands here too, so it shares the result of unknown numbers.
  default:
    return 1;
  }
}

double secondsNow()
{
  timeval now{};
  gettimeofday(&now, nullptr);
  // 5 seconds and 250000 microseconds give 5.25; the value jumps when the system clock is set.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

} // namespace engine::engineutil
