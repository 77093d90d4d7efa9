// Writes RGBA pixels (top row first) as a PNG under "pictures/" in the working folder (the build
// folder under ctest), so that a person can look at what a drawing test drew.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{

// Writes RGBA pixels (top row first) as a PNG file at the path.
inline bool writePngFile(const std::string& path, const std::vector<unsigned char>& rgba, std::int32_t width,
                         std::int32_t height)
{
  if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * static_cast<std::size_t>(height) * 4)
    return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t row = 0; row < height; ++row)
    png_write_row(png, rgba.data() + std::size_t(row) * static_cast<std::size_t>(width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

inline bool writePicture(const std::string& name, const std::vector<unsigned char>& rgba, std::int32_t width,
                         std::int32_t height)
{
  std::error_code error;
  std::filesystem::create_directories("pictures", error);
  return writePngFile("pictures/" + name + ".png", rgba, width, height);
}

} // namespace testsupport
