// Draws the campaign selection map of the sample mod and what the map window reads beside it:
//   tarvel-campaignmapart <bundle folder>
// writes
//   art/sd/campaign-selection/map.png: the map picture (land, the river, the regions' borders);
//   art/sd/campaign-selection-alpha/campaign-selection-alpha.{png,plist}: per region a white frame
//     "campaign-selection-alpha/<region>" of the map's size, opaque inside the region, which the
//     window tints by the region's progress;
//   art/hd/campaign-selection-alpha/map-<region>.png.dat: the region's mask, one bit per 4 x 4 points
//     (origin and size in cells, then the bits row by row, least significant first);
//   art/sd/campaign-selection/campaign-selection.{png,plist}: the region icon, the play-as buttons of
//     the sides, the medal and the pop-up's panel.
// The overlay and the mask come from the same cells, so that what is tinted is what a click finds.
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

constexpr int kMapWidth = 1280;
constexpr int kMapHeight = 900;
constexpr int kCell = 4;
constexpr int kColumns = kMapWidth / kCell;
constexpr int kRows = kMapHeight / kCell;

struct Region
{
  const char* name;
  std::vector<Point> outline; // map points, y downwards
};

// The sample mod's one campaign region: the Danube's crossings.
const std::vector<Region>& regions()
{
  static const std::vector<Region> all = {
      {"danube", {{420, 380}, {700, 330}, {870, 450}, {830, 640}, {560, 710}, {380, 580}}},
  };
  return all;
}

bool insidePolygon(const std::vector<Point>& polygon, float x, float y)
{
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
  {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
    {
      inside = !inside;
    }
  }
  return inside;
}

// A cell belongs to the region when its centre lies inside the outline.
std::vector<bool> regionCells(const Region& region)
{
  std::vector<bool> cells(static_cast<std::size_t>(kColumns * kRows));
  for (int row = 0; row < kRows; ++row)
  {
    for (int column = 0; column < kColumns; ++column)
    {
      cells[static_cast<std::size_t>(row * kColumns + column)] =
          insidePolygon(region.outline, column * kCell + kCell / 2.0f, row * kCell + kCell / 2.0f);
    }
  }
  return cells;
}

// The river's centre line: a gentle wave across the map.
float riverY(float x)
{
  return 440.0f + 60.0f * std::sin(x / 170.0f) + 25.0f * std::sin(x / 61.0f);
}

Colour mapColour(float x, float y)
{
  for (const Region& region : regions())
  {
    const std::size_t n = region.outline.size();
    for (std::size_t i = 0; i < n; ++i)
    {
      if (distanceToSegment(x, y, region.outline[i], region.outline[(i + 1) % n]) < 2.0f)
      {
        return Colour{70, 52, 34, 255};
      }
    }
  }
  const float river = std::fabs(y - riverY(x));
  if (river < 9.0f)
  {
    return Colour{64, 112, 178, 255};
  }
  if (river < 11.0f)
  {
    return Colour{44, 78, 120, 255};
  }
  // Low hills as soft darker patches on the plain.
  const float hills = std::sin(x / 97.0f) * std::cos(y / 83.0f);
  const Colour plain = hills > 0.55f ? Colour{150, 160, 104, 255} : Colour{172, 182, 122, 255};
  return groundFleck(x, y, plain, Colour{150, 158, 106, 255});
}

bool writeMap(const std::filesystem::path& bundle)
{
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kMapWidth * kMapHeight * 4));
  for (int y = 0; y < kMapHeight; ++y)
  {
    for (int x = 0; x < kMapWidth; ++x)
    {
      const Colour c = mapColour(x + 0.5f, y + 0.5f);
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kMapWidth + x) * 4)];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  const std::filesystem::path folder = bundle / "art/sd/campaign-selection";
  std::filesystem::create_directories(folder);
  return writePng(folder / "map.png", pixels, kMapWidth, kMapHeight);
}

void putInt(std::ofstream& out, std::int32_t value)
{
  const auto bits = static_cast<std::uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                         static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
  out.write(bytes, 4);
}

// The cells within the region's bounding box, as the window reads them.
bool writeMask(const std::filesystem::path& folder, const Region& region, const std::vector<bool>& cells)
{
  int left = kColumns, top = kRows, right = -1, bottom = -1;
  for (int row = 0; row < kRows; ++row)
  {
    for (int column = 0; column < kColumns; ++column)
    {
      if (cells[static_cast<std::size_t>(row * kColumns + column)])
      {
        left = std::min(left, column);
        right = std::max(right, column);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
  }
  if (right < 0)
  {
    std::fprintf(stderr, "region %s has no cells\n", region.name);
    return false;
  }
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>((width * height + 7) / 8));
  for (int row = 0; row < height; ++row)
  {
    for (int column = 0; column < width; ++column)
    {
      if (cells[static_cast<std::size_t>((row + top) * kColumns + column + left)])
      {
        const int index = column + row * width;
        bits[static_cast<std::size_t>(index / 8)] |= static_cast<std::uint8_t>(1u << (index % 8));
      }
    }
  }
  const std::filesystem::path path = folder / (std::string("map-") + region.name + ".png.dat");
  std::ofstream out(path, std::ios::binary);
  putInt(out, left);
  putInt(out, top);
  putInt(out, width);
  putInt(out, height);
  out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  if (!out.flush())
  {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

Shader rounded(int width, int height, Colour fill, Colour line)
{
  return [=](float x, float y) -> Colour
  {
    const float edge = std::min(std::min(x, width - x), std::min(y, height - y));
    if (edge < 1.0f)
      return clearColour;
    return edge < 3.0f ? line : fill;
  };
}

Shader playAs(Colour side)
{
  return [=](float x, float y) -> Colour
  {
    const float edge = std::min(std::min(x, 160.0f - x), std::min(y, 44.0f - y));
    if (edge < 2.0f)
      return outlineColour;
    // A flag square at the left, the side's colour over the rest in a lighter shade.
    if (x > 10.0f && x < 38.0f && y > 10.0f && y < 34.0f)
      return side;
    return shadeOf(side, 1.35f);
  };
}

Shader pin(Colour fill)
{
  return [=](float x, float y) -> Colour
  {
    const float dx = x - 24.0f;
    const float dy = y - 18.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < 11.0f)
      return fill;
    if (d < 14.0f)
      return outlineColour;
    // The pin's point below the head.
    if (y > 28.0f && y < 46.0f && std::fabs(dx) < (46.0f - y) * 0.35f)
      return outlineColour;
    return clearColour;
  };
}

Shader medal()
{
  return [](float x, float y) -> Colour
  {
    const float dx = x - 14.0f;
    const float dy = y - 14.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < 9.0f)
      return Colour{226, 184, 58, 255};
    if (d < 12.0f)
      return Colour{120, 86, 24, 255};
    return clearColour;
  };
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <bundle folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path bundle = argv[1];
  bool ok = writeMap(bundle);

  const std::filesystem::path maskFolder = bundle / "art/hd/campaign-selection-alpha";
  std::filesystem::create_directories(maskFolder);
  std::vector<Frame> overlays;
  for (const Region& region : regions())
  {
    const std::vector<bool> cells = regionCells(region);
    ok = writeMask(maskFolder, region, cells) && ok;
    Frame overlay(std::string("campaign-selection-alpha/") + region.name, kMapWidth, kMapHeight,
                  [cells](float x, float y) -> Colour
                  {
                    const int column = std::clamp(static_cast<int>(x) / kCell, 0, kColumns - 1);
                    const int row = std::clamp(static_cast<int>(y) / kCell, 0, kRows - 1);
                    return cells[static_cast<std::size_t>(row * kColumns + column)]
                               ? Colour{255, 255, 255, 110}
                               : clearColour;
                  });
    overlay.samples = 1;
    overlays.push_back(std::move(overlay));
  }
  PageLayout overlayPage;
  overlayPage.width = kMapWidth + 4;
  ok = writeSheet(bundle / "art/sd/campaign-selection-alpha", "campaign-selection-alpha",
                  "campaign-selection-alpha", overlays, overlayPage) &&
       ok;

  std::vector<Frame> pieces = {
      Frame("core-start-4444/map-icon-unlocked.png", 48, 48, pin(Colour{196, 64, 52, 255})),
      Frame("core-start-4444/button-play-as-fr.png", 160, 44, playAs(Colour{52, 84, 170, 255})),
      Frame("core-start-4444/button-play-as-br.png", 160, 44, playAs(Colour{186, 48, 44, 255})),
      Frame("core-start-4444/medal.png", 28, 28, medal()),
      Frame("campaign-selection/popup.png", 32, 32,
            rounded(32, 32, Colour{34, 44, 62, 235}, Colour{196, 176, 120, 255})),
  };
  PageLayout piecesPage;
  piecesPage.width = 256;
  ok = writeSheet(bundle / "art/sd/campaign-selection", "campaign-selection", "campaign-selection", pieces,
                  piecesPage) &&
       ok;
  return ok ? 0 : 1;
}
