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

double secondsNow()
{
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

} // namespace engine::engineutil
