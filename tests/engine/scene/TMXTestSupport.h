// Shared helpers of the tile-map tests: a folder of its own per test with a generated tileset image,
// map texts of a chosen orientation and size, and the fixture maps copied beside their images.
#pragma once

#include "tests/support/PngPicture.h"
#include "tests/support/ScopedFileService.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tmxtest
{

// The base colour of tile number n (1-based) of a generated tileset.
inline std::vector<int> tileColour(int number)
{
  static const std::vector<std::vector<int>> colours = {
      {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
      {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 128, 0, 255}, {128, 128, 128, 255},
  };
  return colours[static_cast<std::size_t>(number - 1) % colours.size()];
}
const std::vector<int> markWhite = {255, 255, 255, 255};
const std::vector<int> markBlack = {0, 0, 0, 255};

// A PNG of columns x rows square tiles of the given side: each tile its base colour (from the
// palette when one is given), with its top-left quarter white and its top-right quarter black, so
// that flips and turns show.
inline bool writeTilesetImage(const std::string& path, int columns, int rows, int side,
                              const std::vector<std::vector<int>>& palette = {})
{
  const int width = columns * side;
  const int height = rows * side;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const int number = (y / side) * columns + x / side + 1;
      std::vector<int> colour = palette.empty()
                                    ? tileColour(number)
                                    : palette[static_cast<std::size_t>(number - 1) % palette.size()];
      if (y % side < side / 2)
        colour = x % side < side / 2 ? markWhite : markBlack;
      for (int i = 0; i < 4; ++i)
        rgba[static_cast<std::size_t>((y * width + x) * 4 + i)] = static_cast<unsigned char>(colour[i]);
    }
  return testsupport::writePngFile(path, rgba, width, height);
}

// The platform's file service for the test's lifetime: maps and images are read through it.
using ScopedFileService = testsupport::ScopedFileService;

// A folder of the test's own, removed at its end.
class TempFolder
{
public:
  TempFolder()
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("tmx_") + (info ? info->test_suite_name() : "x") + "_" + (info ? info->name() : "y");
    for (char& c : name)
      if (c == '/')
        c = '_';
    path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder()
  {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::string folder() const { return path.string() + "/"; }

  std::filesystem::path path;
};

inline std::string readFixture(const std::string& name)
{
  std::ifstream in(std::string(TARVEL_FIXTURES_DIR) + "/tmx/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A map text of one tileset "tiles.png" (8 tiles of the given side, 4 columns) and the given layers.
inline std::string mapText(const std::string& mapAttributes, int side, const std::string& layers,
                           const std::string& tilesetExtra = "")
{
  const std::string s = std::to_string(side);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" " + mapAttributes +
         " tilewidth=\"" + s + "\" tileheight=\"" + s +
         "\">\n <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"" + s + "\" tileheight=\"" + s +
         "\" tilecount=\"8\" columns=\"4\">" + tilesetExtra + "<image source=\"tiles.png\" width=\"" +
         std::to_string(4 * side) + "\" height=\"" + std::to_string(2 * side) + "\"/></tileset>\n" + layers +
         "</map>\n";
}

// A CSV layer of the given gids (row by row).
inline std::string csvLayer(const std::string& name, int width, int height,
                            const std::vector<std::uint32_t>& gids, const std::string& extra = "")
{
  std::string data;
  for (std::size_t i = 0; i < gids.size(); ++i)
    data += (i ? "," : "") + std::to_string(gids[i]);
  return " <layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\"" + extra + "><data encoding=\"csv\">" + data + "</data></layer>\n";
}

} // namespace tmxtest
