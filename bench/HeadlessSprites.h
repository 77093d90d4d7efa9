// The set-up shared by the benchmarks that draw sprites on the GL device: an offscreen 1280x720
// target on the software rasteriser (headless EGL), a 16x16 checker texture, a window-pixel
// projection and a grid of 16-point cells.
#pragma once

#include "engine/render/VertexRecords.h"
#include "engine/render/backend/DeviceMTL.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalCommands.h"

#include <cstdlib>
#include <vector>

namespace benchsprites
{

constexpr int targetWidth = 1280;
constexpr int targetHeight = 720;

// A 16-point quad with its bottom-left corner at (x, y), sampling the whole texture.
inline engine::ColourTexQuad quadAt(float x, float y)
{
  engine::ColourTexQuad quad;
  quad.topLeft = {x, y + 16, 0, 255, 255, 255, 255, 0, 0};
  quad.bottomLeft = {x, y, 0, 255, 255, 255, 255, 0, 1};
  quad.topRight = {x + 16, y + 16, 0, 255, 255, 255, 255, 1, 0};
  quad.bottomRight = {x + 16, y, 0, 255, 255, 255, 255, 1, 1};
  return quad;
}

// The grid cell of sprite i: 80 columns by 45 rows cover the target, later sprites overlap.
inline float spriteX(int i)
{
  return float(i % 80) * 16;
}
inline float spriteY(int i)
{
  return float((i / 80) % 45) * 16;
}

// Window pixels, y up (column-major).
inline constexpr float projection[16] = {
    2.0f / targetWidth, 0, 0, 0, 0, 2.0f / targetHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

// Makes the headless context and installs the GL device once; false when there is no GL.
inline bool ensureDevice()
{
  static const bool ready = []
  {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::metal::Layer::shared().assignDrawableSize(targetWidth, targetHeight);
    if (!platform::metal::makeHeadlessContext())
      return false;
    engine::backend::DeviceMTL* device = engine::backend::DeviceMTL::make();
    engine::backend::Device::installSingleton(device);
    device->dropReference();
    return true;
  }();
  return ready;
}

// 16x16 RGBA texels in 4x4 checks of grey and white.
inline std::vector<unsigned char> checkerTexels()
{
  std::vector<unsigned char> texels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
    {
      const unsigned char v = ((x / 4 + y / 4) % 2) ? 255 : 64;
      texels.insert(texels.end(), {v, v, v, 255});
    }
  return texels;
}

} // namespace benchsprites
