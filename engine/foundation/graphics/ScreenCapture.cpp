/*
 * Saves a drawn frame as a PNG. captureFrameToFile hands the command buffer a callback; when the
 * pixels arrive it calls writeCapturedImage, which checks its arguments, has captureWritePng
 * encode the pixels into a temporary file and renames that file to the final path.
 */
#include "engine/foundation/graphics/ScreenCapture.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace engine::engineutil
{

namespace
{

bool captureWritePng(std::FILE* file, const unsigned char* rgba, std::int32_t width, std::int32_t height)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr)
  {
    // Also reached when only the info struct failed, so the write struct is freed here too.
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y)
  {
    rows[static_cast<std::size_t>(y)] =
        rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
  }
  // With no error handler given, libpng reports a failure by jumping back here. The row table is
  // built before this point, so the jump skips no constructor and the return destroys it.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool writeCapturedImage(const unsigned char* rgba, std::int32_t width, std::int32_t height,
                        const std::string& path)
{
  // PNG limits a side to 2^31 - 1; a row must also fit in memory arithmetic.
  if (rgba == nullptr || width <= 0 || height <= 0 || path.empty() ||
      static_cast<std::uint64_t>(width) > std::numeric_limits<std::uint32_t>::max() / 4)
  {
    return false;
  }
  // Same directory as the target, so the rename stays within one file system; the process id keeps
  // two processes from sharing a partial file.
  const std::string partial = path + ".part-" + std::to_string(::getpid());
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr)
  {
    return false;
  }
  const bool written = captureWritePng(file, rgba, width, height);
  // fclose flushes buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(partial.c_str(), path.c_str()) != 0)
  {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

void captureFrameToFile(backend::CommandBuffer& commandBuffer, const std::string& path,
                        std::function<void(bool, const std::string&)> afterCaptured)
{
  // Path and callback are captured by value because the read-back may come after this function has
  // returned.
  commandBuffer.readBackFrame(
      [path, afterCaptured = std::move(afterCaptured)](const unsigned char* rgba, std::int32_t width,
                                                       std::int32_t height)
      {
        const bool saved = writeCapturedImage(rgba, width, height, path);
        // Calling an empty std::function would throw.
        if (afterCaptured)
        {
          afterCaptured(saved, path);
        }
      });
}

} // namespace engine::engineutil
