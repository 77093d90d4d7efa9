// Draws the sample mod's mask sheets for the map's alpha-mask programs and writes each as a PNG page
// and a property list beside it:
//   tarvel-masksheets <output folder>
// writes core-ingame-alpha (the hex highlight marks and area outline pieces), core-ingame-alpha-height (one
// height map per not-lower side mask, 00 to 63), core-ingame-alpha-fow (one fog tile per fog mask, 00 to 63)
// and the looping fog animations fogdrift, fogswirl and fogfar (each <name>/<name>.png and .plist). The
// programs read only the red channel: a mask's red is its shape, a height map's red the height (1 on
// the hex's own level, falling to 0 towards the sides whose neighbour is lower). Pages are opaque
// grey so that loading them does not scale the red by an alpha.
#include "app/sheetgen/MarkerArt.h"
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace sheetgen;

// One tile: a pointy-topped hex, squashed to the map's view, filling the frame.
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 56;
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
// A mask frame: the shape's value as an opaque grey. Height maps are sampled point by point; masks are
// smoothed at their edges.
Frame maskFrame(const std::string& name, Shape shape, bool smooth = true)
{
  Frame frame(name, kTileWidth, kTileHeight,
              [shape = std::move(shape)](float x, float y)
              {
                const auto v = static_cast<std::uint8_t>(std::lround(clamp01(shape(x, y)) * 255));
                return Colour{v, v, v, 255};
              });
  frame.samples = smooth ? 4 : 1;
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

// Area outline piece: a solid band inside every side whose neighbour is not in the outlined set
// (its bit clear in the set mask), so that neighbouring pieces join into one border.
Shape outlinePiece(int setMask)
{
  return [setMask](float x, float y)
  {
    if (coverage(x, y) < 0)
      return 0.0f;
    float v = 0.0f;
    for (int d = 0; d < 6; ++d)
      if ((setMask & sideBit(d)) == 0)
        v = std::max(v, clamp01((0.16f - inside(x, y, d)) / 0.05f));
    return v;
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
// Soft haze drifting across the frame, looping after the last frame: a few round puffs that move
// one frame width over the animation (wrapping around), over a still veil for near fog, lighter or
// denser for far fog.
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
    // Near haze keeps a steady veil over the middle of its hex, so that a lone hidden hex among seen
    // ones reads as hidden whatever the drifting puffs do.
    if (!far)
    {
      const float across = (x - kFogFrameWidth * 0.5f) / 16.0f;
      const float down = (y - kFogFrameHeight * 0.5f) / 14.0f;
      density = std::max(density, 0.8f * clamp01(1.0f - (across * across + down * down)));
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
// Fog animation frames carry their own colour and alpha, one sample a pixel.
std::vector<Frame> fogAnimation(const std::string& name, bool far, int seed)
{
  std::vector<Frame> frames;
  for (int k = 0; k < kFogFrameCount; ++k)
  {
    Frame frame(name + "/" + paddedNumber(k, 4) + ".png", kFogFrameWidth, kFogFrameHeight,
                fogPuffs(k, far, seed));
    frame.samples = 1;
    frames.push_back(frame);
  }
  return frames;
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
  // The battle map's markers: path arrow pieces and the off-screen arrow.
  for (Frame& frame : markerMaskFrames())
    marks.push_back(std::move(frame));
  // Area outline pieces, one per set mask 00 to 62 (a hex surrounded by the set has none).
  for (int mask = 0; mask < 63; ++mask)
    marks.push_back(
        maskFrame("core-ingame-alpha/outline" + paddedNumber(mask, 2) + ".png", outlinePiece(mask)));
  std::vector<Frame> heights;
  std::vector<Frame> fog;
  for (int mask = 0; mask < 64; ++mask)
  {
    heights.push_back(maskFrame("core-ingame-alpha-height/height" + paddedNumber(mask, 2) + ".png",
                                heightMap(mask), false));
    fog.push_back(maskFrame("core-ingame-alpha-fow/fow" + paddedNumber(mask, 2) + ".png", fogTile(mask)));
  }
  // Masks lie on opaque black, no shape and no height; frames 4 pixels apart so that filtering at a
  // frame's edge never reaches its neighbour.
  const Colour black{0, 0, 0, 255};
  bool written =
      writeSheet(folder, "core-ingame-alpha", "core-ingame-alpha", marks, {512, 4, true, black}) &&
      writeSheet(folder, "core-ingame-alpha-height", "core-ingame-alpha-height", heights,
                 {1024, 4, true, black}) &&
      writeSheet(folder, "core-ingame-alpha-fow", "core-ingame-alpha-fow", fog, {1024, 4, true, black}) &&
      // The markers the views tint: white shapes on a clear page.
      writeSheet(folder, "core-ingame-la8", "core-ingame-la8", tintedMarkerFrames(), {256, 2, true});
  // The animated fog: each animation is a sheet of its own in a folder of its name, on a clear page.
  const struct
  {
    const char* name;
    bool far;
    int seed;
  } animations[] = {{"fogdrift", false, 0}, {"fogswirl", false, 5}, {"fogfar", true, 2}};
  for (const auto& animation : animations)
  {
    written =
        written && writeSheet(folder + "/" + animation.name, animation.name, animation.name,
                              fogAnimation(animation.name, animation.far, animation.seed), {256, 4, true});
  }
  return written ? 0 : 1;
}
