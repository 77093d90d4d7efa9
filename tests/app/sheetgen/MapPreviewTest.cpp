// The map chooser's preview shows the map as the battle does: water blue and beaches sandy, the first row
// of hexes at the bottom and odd rows half a hex to the left; the previews the bundle keeps are the ones
// the generator draws of the maps as they are.
#include "app/sheetgen/MapPreview.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <png.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Spot
{
  int pixels = 0;
  double x = 0.0;
  double y = 0.0;
};

// Where the pixels of the colour lie in the frame: how many, and their middle.
Spot spotOf(const std::vector<std::uint8_t>& page, int size, sheetgen::Colour colour)
{
  Spot spot;
  for (int y = 0; y < size; ++y)
  {
    for (int x = 0; x < size; ++x)
    {
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      if (page[i] == colour.r && page[i + 1] == colour.g && page[i + 2] == colour.b)
      {
        ++spot.pixels;
        spot.x += x;
        spot.y += y;
      }
    }
  }
  if (spot.pixels > 0)
  {
    spot.x /= spot.pixels;
    spot.y /= spot.pixels;
  }
  return spot;
}

TEST(MapPreview, HexesStandWhereTheBattleShowsThemInTheirTerrainsColours)
{
  // Three columns, two rows: water in the middle of the first row, a beach above it in the second.
  rapidjson::Document map;
  map.Parse(R"({"cols": 3, "rows": 2, "hexes": [{}, {"t": 2}, {}, {}, {"t": 1}, {}]})");
  ASSERT_FALSE(map.HasParseError());
  constexpr int size = 120;
  const sheetgen::Frame frame("preview.png", size, size, sheetgen::mapPreview(map, size));
  std::vector<std::uint8_t> page(static_cast<std::size_t>(size * size * 4), 0);
  sheetgen::drawFrame(frame, page, size);

  const Spot water = spotOf(page, size, sheetgen::Colour{70, 120, 196, 255});
  const Spot beach = spotOf(page, size, sheetgen::Colour{206, 186, 132, 255});
  ASSERT_GT(water.pixels, 300);
  ASSERT_GT(beach.pixels, 300);
  // The first row at the bottom; the second row (odd) half a hex to the left of the first.
  EXPECT_GT(water.y - beach.y, 20.0);
  EXPECT_GT(water.x - beach.x, 8.0);
  EXPECT_LT(water.x - beach.x, 24.0);
}

// The RGBA pixels of a PNG file, top row first; empty when it does not read.
std::vector<std::uint8_t> readPng(const std::string& path, int& width, int& height)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
  {
    return {};
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
  {
    return {};
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

std::string fileText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each sheet of previews in the bundle's art is the page the generator draws today of the maps its
// scenarios name, frame for frame: a map changed, or the drawing mended, without the previews drawn
// again leaves a briefing showing another map than the battle's.
TEST(MapPreview, EveryBundledPreviewIsWhatTheGeneratorDrawsOfItsMapNow)
{
  const char* bundle = std::getenv("BUNDLE_DIR");
  ASSERT_NE(bundle, nullptr);
  std::vector<sheetgen::PreviewSheet> sheets;
  ASSERT_TRUE(sheetgen::dataPackPreviewSheets(bundle, sheets));
  ASSERT_TRUE(sheetgen::scenarioPreviewSheets(bundle, sheets));
  ASSERT_FALSE(sheets.empty());
  for (sheetgen::PreviewSheet& sheet : sheets)
  {
    SCOPED_TRACE(sheet.name);
    int height = 0;
    const std::vector<std::uint8_t> drawn = sheetgen::drawPage(sheet.frames, sheet.layout, height);
    ASSERT_GT(height, 0);
    testsupport::writePicture("map-preview-sheet-" + sheet.name, drawn, sheet.layout.width, height);

    const std::string folder = std::string(bundle) + "/art/sd/" + sheet.name + "/" + sheet.name;
    EXPECT_EQ(fileText(folder + ".plist"),
              sheetgen::plistText(sheet.frames, sheet.name + ".png", sheet.layout.width, height))
        << "the frames' names or places differ from the generator's";
    int keptWidth = 0;
    int keptHeight = 0;
    const std::vector<std::uint8_t> kept = readPng(folder + ".png", keptWidth, keptHeight);
    ASSERT_EQ(keptWidth, sheet.layout.width);
    ASSERT_EQ(keptHeight, height);
    // Every frame compared on its own, so that the message names the map that is out of date.
    for (const sheetgen::Frame& frame : sheet.frames)
    {
      int differing = 0;
      for (int y = frame.y; y < frame.y + frame.height; ++y)
      {
        for (int x = frame.x; x < frame.x + frame.width; ++x)
        {
          const std::size_t i = static_cast<std::size_t>((y * sheet.layout.width + x) * 4);
          for (std::size_t c = 0; c < 4; ++c)
          {
            if (std::abs(static_cast<int>(drawn[i + c]) - static_cast<int>(kept[i + c])) > 8)
            {
              ++differing;
              break;
            }
          }
        }
      }
      // A few pixels of a shape's edge may round the other way under another build's arithmetic.
      EXPECT_LE(differing, frame.width * frame.height / 1000)
          << frame.name << ": " << differing << " pixels differ from what the generator draws";
    }
  }
}

} // namespace
