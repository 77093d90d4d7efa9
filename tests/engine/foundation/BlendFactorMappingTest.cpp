// GL blend constants read from effect and layout files become the backend's blend-factor numbers.
#include "engine/foundation/EngineUtil.h"

#include <gtest/gtest.h>

namespace
{

TEST(GlBlendFactorToBackend, EveryGLFactorHasItsBackendNumberAndOthersBecomeOne)
{
  struct Case
  {
    std::int32_t gl;
    std::int32_t backend;
  };
  const Case cases[] = {{0, 0},       {1, 1},       {0x300, 2},   {0x301, 3},   {0x302, 4},   {0x303, 5},
                        {0x304, 8},   {0x305, 9},   {0x306, 6},   {0x307, 7},   {0x308, 11},  {0x8003, 10},
                        {0x8004, 12}, {0x8005, 13}, {0x8001, 1},  {2, 1},       {-1, 1},      {770, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(engine::engineutil::glBlendFactorToBackend(c.gl), c.backend) << c.gl;
}

} // namespace
