// Helpers of the map-view drawing tests: small textures made from a texel function, and colour checks
// that ignore the frame's alpha channel (blending leaves it at values no test cares about).
#pragma once

#include "engine/render/Texture2D.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace mapviewtest
{

struct Texel
{
  unsigned char r, g, b, a;
};

// A texture of w x h texels (top row first), sampled without smoothing; straight (not premultiplied)
// alpha unless asked. The caller owns the reference.
inline engine::Texture2D* makeTexture(int32_t w, int32_t h,
                                      const std::function<Texel(int32_t, int32_t)>& texel,
                                      bool premultiplied = false)
{
  std::vector<unsigned char> bytes;
  for (int32_t y = 0; y < h; ++y)
  {
    for (int32_t x = 0; x < w; ++x)
    {
      const Texel t = texel(x, y);
      bytes.insert(bytes.end(), {t.r, t.g, t.b, t.a});
    }
  }
  auto* texture = new engine::Texture2D;
  EXPECT_TRUE(texture->prepareFromData(bytes.data(), static_cast<int32_t>(bytes.size()),
                                       engine::backend::PixelFormat::RGBA8888,
                                       engine::backend::PixelFormat::RGBA8888, w, h, {}, premultiplied));
  texture->useNearestFiltering();
  return texture;
}

// Whether the pixel's red, green and blue lie within the tolerance of the expected ones.
inline ::testing::AssertionResult colourIs(const testsupport::Frame& frame, int32_t x, int32_t y,
                                           std::vector<int> rgb, int tolerance = 3)
{
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
  {
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the frame";
  }
  const unsigned char* p = frame.at(x, y);
  for (std::size_t i = 0; i < 3; ++i)
  {
    if (std::abs(int(p[i]) - rgb[i]) > tolerance)
    {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
             << ", expected " << rgb[0] << " " << rgb[1] << " " << rgb[2];
    }
  }
  return ::testing::AssertionSuccess();
}

} // namespace mapviewtest
