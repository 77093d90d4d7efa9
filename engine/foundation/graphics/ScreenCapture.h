// Screen capture helpers: the frame a command buffer is recording, read back once drawn and written
// as a PNG file.
#pragma once

#include "engine/render/backend/CommandBuffer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine::engineutil
{

// Writes RGBA pixels (top row first) as a PNG file. The file takes its name only when complete, so
// a failed write leaves an older file at the path as it was. False on any failure.
bool writeCapturedImage(const unsigned char* rgba, std::int32_t width, std::int32_t height,
                        const std::string& path);

// Asks for the frame being recorded; once it has been drawn, writes it to the path and calls
// back with whether that worked and the path, on the thread where the read-back arrives.
void captureFrameToFile(backend::CommandBuffer& commandBuffer, const std::string& path,
                        std::function<void(bool, const std::string&)> afterCaptured);

} // namespace engine::engineutil
