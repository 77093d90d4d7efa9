// The map chooser's preview shows the map as the battle does: water blue and beaches sandy, the first row
// of hexes at the bottom and odd rows half a hex to the left, a scenario's bridges drawn across their
// water along their axes; the previews the bundle keeps are the ones the generator draws of the maps as
// they are.
#include "app/sheetgen/MapPreview.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <png.h>
#include <rapidjson/document.h>

#include <algorithm>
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

// The bridges' planks and rails: colours no terrain of the preview has.
constexpr sheetgen::Colour kPlank{170, 112, 58, 255};
constexpr sheetgen::Colour kRail{88, 58, 34, 255};

// How the pixels of a colour lie: their covariance of x and y (y downwards) and their spread each way.
struct Spread
{
  int pixels = 0;
  double covariance = 0.0;
  double width = 0.0;
  double height = 0.0;
};

Spread spreadOf(const std::vector<std::uint8_t>& page, int size, sheetgen::Colour colour)
{
  const Spot spot = spotOf(page, size, colour);
  Spread spread;
  spread.pixels = spot.pixels;
  int minX = size, maxX = -1, minY = size, maxY = -1;
  for (int y = 0; y < size; ++y)
  {
    for (int x = 0; x < size; ++x)
    {
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      if (page[i] == colour.r && page[i + 1] == colour.g && page[i + 2] == colour.b)
      {
        spread.covariance += (x - spot.x) * (y - spot.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (spot.pixels > 0)
  {
    spread.covariance /= spot.pixels;
    spread.width = maxX - minX + 1;
    spread.height = maxY - minY + 1;
  }
  return spread;
}

std::vector<std::uint8_t> drawnPreview(const rapidjson::Value& map, int size,
                                       const std::vector<sheetgen::MapBridge>& bridges)
{
  const sheetgen::Frame frame("preview.png", size, size, sheetgen::mapPreview(map, size, bridges));
  std::vector<std::uint8_t> page(static_cast<std::size_t>(size * size * 4), 0);
  sheetgen::drawFrame(frame, page, size);
  return page;
}

// A scenario's bridges come from its state's entities: those with a bridge and a position.
TEST(MapPreview, BridgesAreTheStatesEntitiesWithABridgeAndAPosition)
{
  rapidjson::Document state;
  state.Parse(R"({"entities": [
      7, {"brid": 4, "pos": [1.1547, 2.0, 0.0]},
      8, {"brid": 1},
      9, {"brid": "1", "pos": [0.0, 0.0, 0.0]},
      10, {"cp": {}, "pos": [0.0, 0.0, 0.0]},
      11, {"brid": 8, "pos": [2.3094, 1]}]})");
  ASSERT_FALSE(state.HasParseError());
  const std::vector<sheetgen::MapBridge> bridges = sheetgen::bridgesOf(state);
  ASSERT_EQ(bridges.size(), 2u);
  EXPECT_FLOAT_EQ(bridges[0].x, 1.1547f);
  EXPECT_FLOAT_EQ(bridges[0].y, 2.0f);
  EXPECT_EQ(bridges[0].direction, 4);
  EXPECT_EQ(bridges[1].direction, 2) << "a direction past 5 turns round";
  rapidjson::Document empty;
  empty.Parse(R"({"entities": 3})");
  EXPECT_TRUE(sheetgen::bridgesOf(empty).empty());
}

// A pool of water in the middle of three rows of land, with a bridge over it: the preview draws its
// planks and rails over the water, lying along the bridge's axis, and nothing of them where there is no
// bridge.
TEST(MapPreview, ABridgeLiesOverItsWaterAlongItsAxis)
{
  rapidjson::Document map;
  map.Parse(R"({"cols": 3, "rows": 3, "hexes": [{}, {}, {}, {}, {"t": 2}, {}, {}, {}, {}]})");
  ASSERT_FALSE(map.HasParseError());
  constexpr int size = 160;
  // The middle hex: column 1 of row 1 (an odd row, half a hex to the left).
  const float x = 0.5f * 1.1547f;
  const float y = 1.0f;
  const std::vector<std::uint8_t> plain = drawnPreview(map, size, {});
  EXPECT_EQ(spotOf(plain, size, kPlank).pixels, 0);
  const Spot water = spotOf(plain, size, sheetgen::Colour{70, 120, 196, 255});

  struct Case
  {
    int direction;
    const char* axis;
  };
  // Directions 1 and 4 run left and right; 0 and 3 up to the right (y downwards: x and y against each
  // other); 2 and 5 down to the right.
  for (const Case c : {Case{1, "level"}, Case{4, "level"}, Case{0, "rising"}, Case{3, "rising"},
                       Case{2, "falling"}, Case{5, "falling"}})
  {
    SCOPED_TRACE(c.direction);
    const std::vector<std::uint8_t> page = drawnPreview(map, size, {{x, y, c.direction}});
    const Spread planks = spreadOf(page, size, kPlank);
    ASSERT_GT(planks.pixels, 80);
    EXPECT_GT(spotOf(page, size, kRail).pixels, 20);
    // Over the water's hex.
    const Spot middle = spotOf(page, size, kPlank);
    EXPECT_NEAR(middle.x, water.x, 3.0);
    EXPECT_NEAR(middle.y, water.y, 3.0);
    if (std::string(c.axis) == "level")
    {
      EXPECT_GT(planks.width, 2.0 * planks.height);
    }
    else if (std::string(c.axis) == "rising")
    {
      EXPECT_LT(planks.covariance, -10.0);
    }
    else
    {
      EXPECT_GT(planks.covariance, 10.0);
    }
  }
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

// River Bend's bridge stands over the river on the map chooser's preview, as the army builder's
// players are told to hold it; the Ebersdorf ford has no bridge and stays plain river on the briefing's.
TEST(MapPreview, TheBundledBridgesShowOnTheirMapsPreviewsAndTheFordDoesNot)
{
  const char* bundle = std::getenv("BUNDLE_DIR");
  ASSERT_NE(bundle, nullptr);
  std::vector<sheetgen::PreviewSheet> sheets;
  ASSERT_TRUE(sheetgen::dataPackPreviewSheets(bundle, sheets));
  ASSERT_TRUE(sheetgen::scenarioPreviewSheets(bundle, sheets));
  const auto planksOf = [&](const std::string& name) -> int
  {
    for (const sheetgen::PreviewSheet& sheet : sheets)
    {
      for (const sheetgen::Frame& frame : sheet.frames)
      {
        if (frame.name != name)
        {
          continue;
        }
        std::vector<std::uint8_t> page(static_cast<std::size_t>(frame.width * frame.height * 4), 0);
        sheetgen::Frame alone = frame;
        alone.x = 0;
        alone.y = 0;
        sheetgen::drawFrame(alone, page, frame.width);
        return spotOf(page, frame.width, kPlank).pixels;
      }
    }
    ADD_FAILURE() << "no preview " << name;
    return -1;
  };
  EXPECT_GT(planksOf("map-preview-rhine/river-bend.png"), 100);
  // The large battle's map is drawn small: its three bridges are short planks across its river.
  EXPECT_GT(planksOf("map-preview-scenarios/marchfeld.png"), 15);
  EXPECT_EQ(planksOf("map-preview-scenarios/crossing.png"), 0);
}

} // namespace
