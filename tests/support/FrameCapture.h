// Reads a drawn frame back into a test's Frame through the renderer's capture command.
#pragma once

#include "engine/render/RenderCommands.h"
#include "tests/support/HeadlessGL.h"

#include <cstddef>
#include <cstdint>

namespace testsupport
{

// Arms the capture command, queued at the given global order, to copy what it reads into frame.
inline void captureInto(engine::CaptureScreenCallbackCommand& capture, Frame& frame, float globalOrder)
{
  capture.assignGlobalOrder(globalOrder);
  capture.callable = [&frame](const unsigned char* bytes, std::int32_t width, std::int32_t height)
  {
    frame.width = width;
    frame.height = height;
    if (bytes)
      frame.pixels.assign(bytes, bytes + std::size_t(width) * static_cast<std::size_t>(height) * 4);
  };
}

} // namespace testsupport
