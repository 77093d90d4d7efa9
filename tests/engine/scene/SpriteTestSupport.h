// Shared helpers of the sprite and sprite batch tests: a Director on the recording device with a release
// pool, textures of a chosen size, and readers of quad corners.
#pragma once

#include "engine/render/Texture2D.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/PolygonMesh.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace spritetest
{

namespace be = engine::backend;

// A width x height RGBA texture of one colour, owned by the release pool.
inline engine::Texture2D* solidTexture(std::int32_t width, std::int32_t height, bool premultiplied = false,
                                       std::vector<unsigned char> rgba = {255, 255, 255, 255})
{
  std::vector<unsigned char> texels;
  for (std::int32_t i = 0; i < width * height; ++i)
    texels.insert(texels.end(), rgba.begin(), rgba.end());
  auto* texture = new engine::Texture2D;
  EXPECT_TRUE(texture->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                       be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, width, height,
                                       {}, premultiplied));
  texture->deferRelease();
  return texture;
}

// Positions of a quad's corners in the order bottom-left, bottom-right, top-left, top-right.
inline std::vector<float> cornersOf(const engine::TexturedQuad& quad)
{
  return {quad.bottomLeft.x, quad.bottomLeft.y, quad.bottomRight.x, quad.bottomRight.y,
          quad.topLeft.x,    quad.topLeft.y,    quad.topRight.x,    quad.topRight.y};
}

// Texture coordinates of a quad's corners in the same order.
inline std::vector<float> texCoordsOf(const engine::TexturedQuad& quad)
{
  return {quad.bottomLeft.u, quad.bottomLeft.v, quad.bottomRight.u, quad.bottomRight.v,
          quad.topLeft.u,    quad.topLeft.v,    quad.topRight.u,    quad.topRight.v};
}

inline ::testing::AssertionResult floatsNear(const std::vector<float>& actual,
                                             const std::vector<float>& expected, float tolerance = 1e-5f)
{
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < actual.size(); ++i)
  {
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
    {
      auto failure = ::testing::AssertionFailure();
      failure << "element " << i << " is " << actual[i] << ", expected " << expected[i] << "; all:";
      for (float value : actual)
        failure << " " << value;
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

class SpriteFixture : public testsupport::DirectorFixture
{
protected:
  engine::DeferredReleasePool pool{"sprite test"};
};

} // namespace spritetest
