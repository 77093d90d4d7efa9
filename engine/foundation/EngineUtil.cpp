#include "engine/foundation/EngineUtil.h"

#include <sys/time.h>

#include <cstring>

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

std::int64_t millisecondsNow()
{
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + static_cast<std::int64_t>(now.tv_usec) / 1000;
}

int languageOfCode(const char* code)
{
  static const char* const codes[] = {"zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja", "hu",
                                      "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg", "be"};
  if (code == nullptr)
  {
    return 0;
  }
  for (int i = 0; i < static_cast<int>(std::size(codes)); ++i)
  {
    if (std::strncmp(code, codes[i], 2) == 0)
    {
      return i + 1;
    }
  }
  return 0;
}

std::uint32_t nextPowerOfTwo(std::uint32_t x)
{
  std::uint32_t v = x - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

std::mt19937& randomEngine()
{
  static std::mt19937 engine(std::random_device("/dev/urandom")());
  return engine;
}

} // namespace engine::engineutil
