// Draws the sample mod's mask sheets for the map's alpha-mask programs and writes each as a PNG page
// and a format 2 property list beside it:
//   tarvel-masksheets <output folder>
// writes core-ingame-alpha (the hex highlight marks), core-ingame-alpha-height (one height map per
// not-lower side mask, 00 to 63), core-ingame-alpha-fow (one fog tile per fog mask, 00 to 63) and the
// looping fog animations fogdrift, fogswirl and fogfar (each <name>/<name>.png and .plist). The
// programs read only the red channel: a mask's red is its shape, a height map's red the height (1 on
// the hex's own level, falling to 0 towards the sides whose neighbour is lower). Pages are opaque
// grey so that loading them does not scale the red by an alpha.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One tile: a pointy-topped hex, squashed to the map's view, filling the frame.
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 56;

struct Point
{
  float x, y;
};

struct Colour
{
  std::uint8_t r, g, b, a;
};

// The corners in frame pixels (y downwards), side d running from corner d to corner d + 1: side 0
// faces up-right, then clockwise.
const Point kCorners[7] = {{32, 0}, {64, 14}, {64, 42}, {32, 56}, {0, 42}, {0, 14}, {32, 0}};

// The side masks weigh directions 0-5 as 4, 8, 16, 32, 1, 2.
int sideBit(int direction)
{
  return 1 << ((direction + 2) % 6);
}

// How far inside side d the point lies, as a share of the centre's distance (0 on the side, 1 at the
// centre, negative outside).
float inside(float x, float y, int d)
{
  const Point a = kCorners[d];
  const Point b = kCorners[d + 1];
  // The inward normal of a clockwise outline in y-down pixels.
  const float nx = -(b.y - a.y);
  const float ny = b.x - a.x;
  const float centre = (kTileWidth / 2.0f - a.x) * nx + (kTileHeight / 2.0f - a.y) * ny;
  return ((x - a.x) * nx + (y - a.y) * ny) / centre;
}

float coverage(float x, float y)
{
  float least = 1.0f;
  for (int d = 0; d < 6; ++d)
    least = std::min(least, inside(x, y, d));
  return least;
}

float clamp01(float v)
{
  return std::clamp(v, 0.0f, 1.0f);
}

// A shape's value (0-1) at a point of the frame.
using Shape = std::function<float(float x, float y)>;

struct Frame
{
  std::string name;
  Shape shape;
  // Height maps are sampled point by point; masks are smoothed at their edges.
  bool smooth = true;
  int x = 0;
  int y = 0;
  int width = kTileWidth;
  int height = kTileHeight;
  // Fog animation frames carry their own colour and alpha; the others are opaque grey.
  std::function<Colour(float x, float y)> colour;
};

Frame maskFrame(const std::string& name, Shape shape, bool smooth = true)
{
  Frame frame;
  frame.name = name;
  frame.shape = std::move(shape);
  frame.smooth = smooth;
  return frame;
}

Shape highlight(int style)
{
  return [style](float x, float y)
  {
    const float c = coverage(x, y);
    if (c < 0)
      return 0.0f;
    const bool rim = c < 0.12f;
    if (style == 1 && rim)
    {
      // No-shoot: a dashed rim.
      const float along = std::atan2(y - kTileHeight / 2.0f, x - kTileWidth / 2.0f);
      return std::fmod(along + 4.0f * 3.14159265f, 0.5f) < 0.25f ? 1.0f : 0.25f;
    }
    if (rim)
      return 1.0f;
    if (style == 2)
    {
      // Charge: a chevron pointing up the map.
      const float cx = std::fabs(x - kTileWidth / 2.0f);
      const float band = y - 18.0f - cx * 0.6f;
      if (band > 0 && band < 6 && cx < 16)
        return 0.9f;
    }
    return style == 1 ? 0.2f : 0.35f;
  };
}

Shape heightMap(int notLower)
{
  return [notLower](float x, float y)
  {
    float h = 1.0f;
    for (int d = 0; d < 6; ++d)
      if ((notLower & sideBit(d)) == 0)
        h = std::min(h, clamp01(inside(x, y, d) / 0.6f));
    return h;
  };
}

Shape fogTile(int mask)
{
  return [mask](float x, float y)
  {
    const float c = coverage(x, y);
    if (c < 0)
      return 0.0f;
    if (mask == 63)
      return 1.0f;
    // A fringe along each side whose neighbour is hidden, fading towards the centre.
    float f = 0.0f;
    for (int d = 0; d < 6; ++d)
      if ((mask & sideBit(d)) == 0)
        f = std::max(f, clamp01(1.0f - inside(x, y, d) / 0.55f));
    return f;
  };
}

// A grid of equal frames with a 4-pixel gap; the width the grid needs.
// Soft haze drifting across the frame, looping after the last frame: a few round puffs that move
// one frame width over the animation (wrapping around), lighter or denser for far fog.
constexpr int kFogFrameWidth = 48;
constexpr int kFogFrameHeight = 40;
constexpr int kFogFrameCount = 16;

std::function<Colour(float, float)> fogPuffs(int frame, bool far, int seed)
{
  return [=](float x, float y)
  {
    const float phase = static_cast<float>(frame) / kFogFrameCount;
    float density = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
      const float baseX = std::fmod(7.0f + 13.0f * static_cast<float>(k * 3 + seed), kFogFrameWidth);
      const float cx = std::fmod(baseX + phase * kFogFrameWidth, static_cast<float>(kFogFrameWidth));
      const float cy = 10.0f + 7.0f * static_cast<float>((k + seed) % 3) +
                       2.0f * std::sin(6.2831853f * (phase + 0.25f * k));
      // Distances wrap around the frame's width so that the loop has no seam.
      float dx = std::fabs(x - cx);
      dx = std::min(dx, kFogFrameWidth - dx);
      const float dy = y - cy;
      const float r = 11.0f + 2.0f * static_cast<float>(k % 2);
      density = std::max(density, clamp01(1.0f - (dx * dx + dy * dy) / (r * r)));
    }
    // Fade towards the frame's edges, so that neighbouring puffs overlap without seams.
    const float edge =
        clamp01(std::min(y, kFogFrameHeight - y) / 8.0f) * clamp01(std::min(x, kFogFrameWidth - x) / 10.0f);
    const float alpha = density * edge * (far ? 0.8f : 0.55f);
    const float shade = far ? 150.0f : 215.0f;
    // Stored premultiplied-ready: straight colour, alpha as coverage.
    return Colour{static_cast<std::uint8_t>(shade), static_cast<std::uint8_t>(shade),
                  static_cast<std::uint8_t>(shade + 10.0f),
                  static_cast<std::uint8_t>(std::lround(alpha * 255))};
  };
}

std::vector<Frame> fogAnimation(const std::string& name, bool far, int seed)
{
  std::vector<Frame> frames;
  for (int k = 0; k < kFogFrameCount; ++k)
  {
    char index[16];
    std::snprintf(index, sizeof index, "%04d", k);
    Frame frame = maskFrame(name + "/" + index + ".png", nullptr, false);
    frame.width = kFogFrameWidth;
    frame.height = kFogFrameHeight;
    frame.colour = fogPuffs(k, far, seed);
    frames.push_back(frame);
  }
  return frames;
}

int placeFrames(std::vector<Frame>& frames, int perRow)
{
  const int w = frames.front().width;
  const int h = frames.front().height;
  for (std::size_t i = 0; i < frames.size(); ++i)
  {
    frames[i].x = 2 + static_cast<int>(i % perRow) * (w + 4);
    frames[i].y = 2 + static_cast<int>(i / perRow) * (h + 4);
  }
  return perRow * (w + 4);
}

int powerOfTwo(int n)
{
  int p = 1;
  while (p < n)
    p *= 2;
  return p;
}

void drawFrame(const Frame& frame, std::vector<std::uint8_t>& page, int pageWidth)
{
  const int samples = frame.smooth ? 4 : 1;
  for (int py = 0; py < frame.height; ++py)
  {
    for (int px = 0; px < frame.width; ++px)
    {
      std::uint8_t* out = &page[(static_cast<std::size_t>(frame.y + py) * pageWidth + frame.x + px) * 4];
      if (frame.colour)
      {
        const Colour c = frame.colour(px + 0.5f, py + 0.5f);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
        continue;
      }
      float sum = 0;
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx)
          sum += frame.shape(px + (sx + 0.5f) / samples, py + (sy + 0.5f) / samples);
      const auto v = static_cast<std::uint8_t>(std::lround(clamp01(sum / (samples * samples)) * 255));
      out[0] = out[1] = out[2] = v;
    }
  }
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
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
  for (int row = 0; row < height; ++row)
    png_write_row(png, &rgba[static_cast<std::size_t>(row) * width * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

std::string plistText(const std::vector<Frame>& frames, const std::string& textureName, int width, int height)
{
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const Frame& frame : frames)
  {
    const std::string w = std::to_string(frame.width);
    const std::string h = std::to_string(frame.height);
    text += "    <key>" + frame.name + "</key>\n    <dict>\n";
    text += "      <key>frame</key>\n      <string>{{" + std::to_string(frame.x) + "," +
            std::to_string(frame.y) + "},{" + w + "," + h + "}}</string>\n";
    text += "      <key>offset</key>\n      <string>{0,0}</string>\n";
    text += "      <key>rotated</key>\n      <false/>\n";
    text += "      <key>sourceSize</key>\n      <string>{" + w + "," + h + "}</string>\n    </dict>\n";
  }
  text += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key>\n    <integer>2</integer>\n";
  text += "    <key>size</key>\n    <string>{" + std::to_string(width) + "," + std::to_string(height) +
          "}</string>\n";
  text += "    <key>textureFileName</key>\n    <string>" + textureName +
          "</string>\n  </dict>\n</dict>\n</plist>\n";
  return text;
}

bool writeSheet(const std::string& folder, const std::string& sheet, std::vector<Frame> frames, int perRow)
{
  const int width = powerOfTwo(placeFrames(frames, perRow));
  const int rows = (static_cast<int>(frames.size()) + perRow - 1) / perRow;
  const int height = powerOfTwo(rows * (frames.front().height + 4));
  // Masks: opaque black between frames, no shape and no height; fog animations: clear.
  std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 3; i < page.size() && !frames.front().colour; i += 4)
    page[i] = 255;
  for (const Frame& frame : frames)
    drawFrame(frame, page, width);
  if (!writePng(folder + "/" + sheet + ".png", page, width, height))
  {
    std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), sheet.c_str());
    return false;
  }
  std::ofstream plist(folder + "/" + sheet + ".plist");
  plist << plistText(frames, sheet + ".png", width, height);
  return static_cast<bool>(plist);
}

std::string twoDigits(int n)
{
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<Frame> marks = {maskFrame("core-ingame-alpha/hex-highlight.png", highlight(0)),
                              maskFrame("core-ingame-alpha/hex-highlight-no-shoot.png", highlight(1)),
                              maskFrame("core-ingame-alpha/hex-highlight-charge.png", highlight(2))};
  std::vector<Frame> heights;
  std::vector<Frame> fog;
  for (int mask = 0; mask < 64; ++mask)
  {
    heights.push_back(
        maskFrame("core-ingame-alpha-height/height" + twoDigits(mask) + ".png", heightMap(mask), false));
    fog.push_back(maskFrame("core-ingame-alpha-fow/fow" + twoDigits(mask) + ".png", fogTile(mask)));
  }
  bool written = writeSheet(folder, "core-ingame-alpha", marks, 3) &&
                 writeSheet(folder, "core-ingame-alpha-height", heights, 8) &&
                 writeSheet(folder, "core-ingame-alpha-fow", fog, 8);
  // The animated fog: each animation is a sheet of its own in a folder of its name.
  const struct
  {
    const char* name;
    bool far;
    int seed;
  } animations[] = {{"fogdrift", false, 0}, {"fogswirl", false, 5}, {"fogfar", true, 2}};
  for (const auto& animation : animations)
  {
    const std::string sub = folder + "/" + animation.name;
    std::filesystem::create_directories(sub);
    written = written &&
              writeSheet(sub, animation.name, fogAnimation(animation.name, animation.far, animation.seed), 4);
  }
  return written ? 0 : 1;
}
