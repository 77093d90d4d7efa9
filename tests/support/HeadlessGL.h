// The headless OpenGL context of a test binary (EGL surfaceless on the software rasteriser), made
// once, and the graphics device over it installed for a test's lifetime. Tests that need a GPU call
// TARVEL_REQUIRE_GL() first: they skip only where no EGL display exists at all.
#pragma once

#include "engine/render/backend/CommandBufferMTL.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/DeviceMTL.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalDevice.h"
#include "tests/support/ContinuousIntegration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport
{

enum class GLAvailability
{
  Ready,
  NoEglDisplay,
  Broken,
};

// Makes the context on the first call; later calls give the first answer.
inline GLAvailability headlessGL(std::string* reason = nullptr)
{
  static std::string why;
  static const GLAvailability availability = []
  {
    // The software rasteriser gives the same pixels on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (platform::metal::makeHeadlessContext(&why))
      return GLAvailability::Ready;
    return why == "no EGL display" || why == "EGL has no surfaceless platform" ? GLAvailability::NoEglDisplay
                                                                               : GLAvailability::Broken;
  }();
  if (reason)
    *reason = why;
  return availability;
}

#define TARVEL_REQUIRE_GL()                                                                                  \
  do                                                                                                         \
  {                                                                                                          \
    std::string glReason;                                                                                    \
    const auto glAvailability = testsupport::headlessGL(&glReason);                                          \
    if (glAvailability == testsupport::GLAvailability::NoEglDisplay &&                                       \
        !testsupport::requireOrSkip(false, "no EGL display on this machine: " + glReason))                   \
      return;                                                                                                \
    ASSERT_EQ(glAvailability, testsupport::GLAvailability::Ready) << glReason;                               \
  } while (false)

// The binary's one GL device, made on first use and kept for the process.
inline engine::backend::DeviceMTL* sharedGLDevice()
{
  static engine::backend::DeviceMTL* device = nullptr;
  if (!device && headlessGL() == GLAvailability::Ready)
  {
    device = engine::backend::DeviceMTL::make();
    // At exit the device, its caches and their GL objects go while the context still exists.
    std::atexit(
        []
        {
          engine::backend::Device::installSingleton(nullptr);
          device->dropReference();
        });
  }
  return device;
}

// Installs the GL device with a drawable of the given size for the test's lifetime.
class ScopedGLDevice
{
public:
  explicit ScopedGLDevice(std::uint32_t width = 64, std::uint32_t height = 64)
  {
    platform::metal::Layer::shared().assignDrawableSize(width, height);
    engine::backend::Device::installSingleton(sharedGLDevice());
  }
  ~ScopedGLDevice() = default;
  ScopedGLDevice(const ScopedGLDevice&) = delete;
  ScopedGLDevice& operator=(const ScopedGLDevice&) = delete;

  engine::backend::DeviceMTL* operator->() const { return sharedGLDevice(); }
};

// A frame's pixels: RGBA, top row first.
struct Frame
{
  std::vector<unsigned char> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;

  const unsigned char* at(std::int32_t x, std::int32_t y) const
  {
    return pixels.data() +
           (std::size_t(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  // Whether the pixel at (x, y) (top row 0) matches within the tolerance.
  ::testing::AssertionResult pixelIs(std::int32_t x, std::int32_t y, std::vector<int> rgba,
                                     int tolerance = 2) const
  {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the frame";
    const unsigned char* p = at(x, y);
    for (int i = 0; i < 4; ++i)
      if (std::abs(int(p[i]) - rgba[static_cast<std::size_t>(i)]) > tolerance)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
               << " " << int(p[3]) << ", expected " << rgba[0] << " " << rgba[1] << " " << rgba[2] << " "
               << rgba[3];
    return ::testing::AssertionSuccess();
  }
};

// Asks the command buffer for the frame being recorded; the frame arrives when it is closed.
inline void captureInto(engine::backend::CommandBuffer& commandBuffer, Frame& frame)
{
  commandBuffer.readBackFrame(
      [&frame](const unsigned char* bytes, std::int32_t width, std::int32_t height)
      {
        frame.width = width;
        frame.height = height;
        if (bytes)
          frame.pixels.assign(bytes, bytes + std::size_t(width) * static_cast<std::size_t>(height) * 4);
      });
}

} // namespace testsupport
