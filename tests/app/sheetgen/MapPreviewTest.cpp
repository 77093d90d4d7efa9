// The map chooser's preview shows the map as the battle does: water blue and beaches sandy, the first row
// of hexes at the bottom and odd rows half a hex to the left.
#include "app/sheetgen/MapPreview.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdint>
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

} // namespace
