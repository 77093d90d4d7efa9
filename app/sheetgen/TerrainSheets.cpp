// Draws the sample mod's map terrain art and writes each sheet as a PNG page and a property list (with
// aliases) beside it:
//   tarvel-terrainsheets <bundle folder> <art folder>
// writes, below <art folder> (the bundle's art/sd):
//   core-ingame-5551-summer/   whole-hex ground tiles: open, beach, water, cliff, marsh, fields,
//                              impassable ground and hill edges, one frame per six-side mask
//   core-ingame-4444-summer/   woods, scrub and rocks overlays, road and stream overlays, trees
//   core-ingame-4444/          hex-side pieces (fences, walls, farm walls, hedges, the river), the
//                              bridges a scenario places over water, the static items (church, farmhouse,
//                              orchard, windmill, cemetery, depot, and the outpost of the fire-team and
//                              space mods) and, since the game loads this one sheet for both, the
//                              units' status overlays, which follow the bundle's data (<bundle folder>/data)
//   windmill/                  the windmill's turning sails
// Tiles are pointy-topped hexagons 64 x 56 in flat colours; a side whose neighbour does not join gets
// a dark outline, a side towards lower ground a dark slope band. Shapes are sampled 4 x 4 per pixel.
#include "app/sheetgen/MapPreview.h"
#include "app/sheetgen/MarkerArt.h"
#include "app/sheetgen/OverlayIcons.h"
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

constexpr int kTileWidth = 64;
constexpr int kTileHeight = 56;

// The corners of the tile, 0 the top one, then clockwise (frame pixels, y downwards).
const std::array<Point, 6> kCorners{{{32, 0}, {64, 14}, {64, 42}, {32, 56}, {0, 42}, {0, 14}}};
const Point kCentre{32, 28};

// The direction whose side a mask bit stands for: bit b is direction (b + 4) mod 6.
bool maskHasDirection(int mask, int direction)
{
  return (mask & (1 << ((direction + 2) % 6))) != 0;
}

Point midpoint(Point a, Point b)
{
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Side d runs from corner d to corner d + 1.
Point sideStart(int d)
{
  return kCorners[static_cast<std::size_t>(d % 6)];
}
Point sideEnd(int d)
{
  return kCorners[static_cast<std::size_t>((d + 1) % 6)];
}

// Signed distance to the tile's outline, negative inside.
float hexDistance(float x, float y)
{
  float inside = -1e9f;
  for (int d = 0; d < 6; ++d)
  {
    const Point a = sideStart(d);
    const Point b = sideEnd(d);
    // Outward normal of a clockwise outline in y-down coordinates.
    float nx = b.y - a.y;
    float ny = a.x - b.x;
    const float length = std::hypot(nx, ny);
    nx /= length;
    ny /= length;
    inside = std::max(inside, (x - a.x) * nx + (y - a.y) * ny);
  }
  return inside;
}

// A ground tile: the fill with a sparse fleck pattern; sides whose bit is clear get an outline, and
// with hills set they get a slope band instead (the neighbour there is lower).
Shader groundTile(Colour fill, Colour fleck, int mask, bool hills)
{
  return [=](float x, float y) -> Colour
  {
    const float d = hexDistance(x, y);
    if (d > 0.0f)
      return clearColour;
    for (int side = 0; side < 6; ++side)
    {
      if (maskHasDirection(mask, side))
        continue;
      const float toSide = distanceToSegment(x, y, sideStart(side), sideEnd(side));
      if (hills && toSide < 7.0f)
        return shadeOf(fill, 0.55f + 0.06f * toSide);
      if (!hills && toSide < 1.5f)
        return shadeOf(fill, 0.6f);
    }
    return groundFleck(x, y, fill, fleck);
  };
}

// Spots of a colour scattered over the tile, for overlays that lie on a ground tile.
Shader spots(Colour colour, float radius, int count, unsigned seed)
{
  std::vector<Point> centres;
  unsigned state = seed;
  while (static_cast<int>(centres.size()) < count)
  {
    state = state * 1103515245u + 12345u;
    const float x = 8 + static_cast<float>((state >> 8) % 48);
    state = state * 1103515245u + 12345u;
    const float y = 8 + static_cast<float>((state >> 8) % 40);
    if (hexDistance(x, y) < -radius - 2)
      centres.push_back({x, y});
  }
  return [=](float x, float y) -> Colour
  {
    for (const Point& c : centres)
    {
      const float d = std::hypot(x - c.x, y - c.y);
      if (d < radius)
        return colour;
      if (d < radius + 1.2f)
        return outlineColour;
    }
    return clearColour;
  };
}

// A band of colour from the tile centre to the midpoint of every side in the mask.
Shader spokes(Colour colour, float halfWidth, int mask)
{
  return [=](float x, float y) -> Colour
  {
    float nearest = 1e9f;
    for (int side = 0; side < 6; ++side)
    {
      if (maskHasDirection(mask, side))
        nearest =
            std::min(nearest, distanceToSegment(x, y, kCentre, midpoint(sideStart(side), sideEnd(side))));
    }
    if (nearest < halfWidth)
      return colour;
    if (nearest < halfWidth + 1.0f)
      return shadeOf(colour, 0.6f);
    return clearColour;
  };
}

// A bridge across the tile from the midpoint of side d to the opposite one, drawn over the water and the
// road that the hex carries: a tile-sized frame, so that it sits on the hex's centre.
Shader bridgeTile(int d)
{
  const Point end = midpoint(sideStart(d), sideEnd(d));
  const float halfLength = std::hypot(end.x - kCentre.x, end.y - kCentre.y);
  const Point axis{(end.x - kCentre.x) / halfLength, (end.y - kCentre.y) / halfLength};
  return [=](float x, float y) -> Colour
  {
    const float dx = x - kCentre.x;
    const float dy = y - kCentre.y;
    return bridgeColour(dx * axis.x + dy * axis.y, dy * axis.x - dx * axis.y, halfLength, 9.0f);
  };
}

// A piece along one side of a tile, in a frame centred on the side's midpoint.
Shader sidePiece(int side, Colour colour, float halfWidth, int width, int height, bool dashed)
{
  const Point a = sideStart(side);
  const Point b = sideEnd(side);
  const Point m = midpoint(a, b);
  const Point offset{width / 2.0f - m.x, height / 2.0f - m.y};
  const Point from{a.x + offset.x, a.y + offset.y};
  const Point to{b.x + offset.x, b.y + offset.y};
  return [=](float x, float y) -> Colour
  {
    const float d = distanceToSegment(x, y, from, to);
    if (dashed)
    {
      const float along = std::hypot(x - from.x, y - from.y);
      if (static_cast<int>(along / 4) % 2 == 1 && d < halfWidth + 1)
        return clearColour;
    }
    if (d < halfWidth)
      return colour;
    if (d < halfWidth + 1.0f)
      return outlineColour;
    return clearColour;
  };
}

// Half-borders from a corner (the frame's centre) along the given directions, each shifted a little
// to the side of the hex that carries it.
struct HalfBorder
{
  Point towards; // unit direction from the corner (y downwards)
  Point shift;   // towards the carrying hex
};

Shader cornerPiece(std::vector<HalfBorder> borders, Colour colour, int size)
{
  const Point centre{size / 2.0f, size / 2.0f};
  return [=](float x, float y) -> Colour
  {
    for (const HalfBorder& border : borders)
    {
      const Point a{centre.x + border.shift.x, centre.y + border.shift.y};
      const Point b{a.x + border.towards.x * 18, a.y + border.towards.y * 18};
      const float d = distanceToSegment(x, y, a, b);
      if (d < 2.2f)
        return colour;
      if (d < 3.2f)
        return outlineColour;
    }
    return clearColour;
  };
}

Point unit(Point from, Point to)
{
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  return {(to.x - from.x) / length, (to.y - from.y) / length};
}

// The walls meeting at corner 0 (top, bit 6 set) or corner 3 (bottom) of a hex, by pattern: two bits per
// border, one for each hex that may carry it.
Shader wallCorner(int pattern, Colour colour)
{
  const bool top = (pattern & 64) != 0;
  std::vector<HalfBorder> borders;
  const auto add = [&](int bits, Point towards, Point shiftFirst, Point shiftSecond)
  {
    if ((pattern & bits & 0x15) != 0)
      borders.push_back({towards, shiftFirst});
    if ((pattern & bits & 0x2A) != 0)
      borders.push_back({towards, shiftSecond});
  };
  if (top)
  {
    // Up between neighbours 5 and 0; down-right along side 0; down-left along side 5.
    add(1 | 2, {0, -1}, {-1.5f, 0}, {1.5f, 0});
    add(4 | 8, unit(kCorners[0], kCorners[1]), {0.8f, -1.3f}, {-0.8f, 1.3f});
    add(16 | 32, unit(kCorners[0], kCorners[5]), {0.8f, 1.3f}, {-0.8f, -1.3f});
  }
  else
  {
    // Up-right along side 2; down between neighbours 2 and 3; up-left along side 3.
    add(1 | 2, unit(kCorners[3], kCorners[2]), {-0.8f, -1.3f}, {0.8f, 1.3f});
    add(4 | 8, {0, 1}, {1.5f, 0}, {-1.5f, 0});
    add(16 | 32, unit(kCorners[3], kCorners[4]), {-0.8f, 1.3f}, {0.8f, -1.3f});
  }
  return cornerPiece(borders, colour, 40);
}

// River pieces, in tile-sized frames centred on a hex: a disc at corner d (ends, bends, junctions) or
// a band along side d.
// Water at a distance from a river piece's middle: blue within reach, a dark bank a pixel beyond.
Colour riverWater(float distance, float reach)
{
  if (distance < reach)
    return Colour{60, 110, 200, 255};
  if (distance < reach + 1)
    return Colour{30, 60, 120, 255};
  return clearColour;
}

Shader riverCorner(int d, float radius)
{
  const Point c = kCorners[static_cast<std::size_t>(d)];
  return [=](float x, float y) { return riverWater(std::hypot(x - c.x, y - c.y), radius); };
}

Shader riverSide(int d, float halfWidth)
{
  const Point a = sideStart(d);
  const Point b = sideEnd(d);
  return [=](float x, float y) { return riverWater(distanceToSegment(x, y, a, b), halfWidth); };
}

Shader tree(Colour crown, float crownRadius)
{
  return [=](float x, float y) -> Colour
  {
    const float cx = 8, cy = 7;
    if (std::fabs(x - cx) < 1.5f && y > cy && y < 17)
      return Colour{90, 60, 30, 255};
    const float d = std::hypot(x - cx, y - cy);
    if (d < crownRadius)
      return d < crownRadius * 0.45f && x < cx ? shadeOf(crown, 1.25f) : crown;
    if (d < crownRadius + 1.2f)
      return outlineColour;
    return clearColour;
  };
}

// A box with an outline, optionally with a ridge roof of another colour on top.
Shader building(int width, int height, Colour walls, Colour roof, int roofHeight)
{
  return [=](float x, float y) -> Colour
  {
    const float left = 2, right = width - 2.0f, bottom = height - 2.0f, top = 2;
    const float eaves = top + roofHeight;
    if (x < left || x > right || y < top || y > bottom)
      return clearColour;
    const bool edge = x < left + 1 || x > right - 1 || y > bottom - 1;
    if (y < eaves)
    {
      // A gable: narrower towards the top.
      const float inset = (eaves - y) * 0.6f;
      if (x < left + inset || x > right - inset)
        return clearColour;
      if (x < left + inset + 1 || x > right - inset - 1 || y < top + 1)
        return outlineColour;
      return roof;
    }
    if (edge || std::fabs(y - eaves) < 0.6f)
      return outlineColour;
    // Windows.
    if (static_cast<int>(x) % 8 >= 3 && static_cast<int>(x) % 8 <= 5 && y > eaves + 4 && y < eaves + 8)
      return outlineColour;
    return walls;
  };
}

// A flat patch of ground in an ellipse.
Shader patch(int width, int height, Colour fill)
{
  return [=](float x, float y) -> Colour
  {
    const float dx = (x - width / 2.0f) / (width / 2.0f - 1);
    const float dy = (y - height / 2.0f) / (height / 2.0f - 1);
    const float d = dx * dx + dy * dy;
    if (d < 0.85f)
      return fill;
    if (d < 1.0f)
      return shadeOf(fill, 0.6f);
    return clearColour;
  };
}

Shader layered(std::vector<Shader> shaders)
{
  return [=](float x, float y) -> Colour
  {
    for (const Shader& shader : shaders)
    {
      const Colour c = shader(x, y);
      if (c.a != 0)
        return c;
    }
    return clearColour;
  };
}

// A small walled post seen from the front and a little above: a back wall, a blockhouse with a flat
// roof and a slit, a flag on a pole over it, and side and front walls with merlons that enclose it.
// Plain stone and a plain flag, so that it reads as a post in any era.
Shader walledPost(Colour walls, Colour blockhouse, Colour flag)
{
  // A filled box with a one-pixel outline; clear outside it.
  const auto box = [](float x, float y, float left, float top, float right, float bottom, Colour fill)
  {
    if (x < left || x > right || y < top || y > bottom)
      return clearColour;
    if (x < left + 1 || x > right - 1 || y < top + 1 || y > bottom - 1)
      return outlineColour;
    return fill;
  };
  return [=](float x, float y) -> Colour
  {
    // The flag flies from the pole's top, to the right of it, with a darker stripe along its middle.
    const float poleX = 26;
    if (x >= poleX + 1 && x <= 37 && y >= 2 && y <= 10)
    {
      if (x > 36 || y < 3 || y > 9)
        return outlineColour;
      return y >= 5 && y <= 7 ? shadeOf(flag, 0.7f) : flag;
    }
    if (std::fabs(x - poleX) < 1.0f && y >= 1 && y <= 17)
      return outlineColour;
    // The front wall, its stones jointed every nine pixels, and its merlons standing above it.
    if (const Colour front = box(x, y, 2, 33, 38, 42, walls); front.a != 0)
      return std::fmod(x - 2, 9.0f) < 0.8f && y > 34 ? shadeOf(walls, 0.75f) : front;
    for (float merlon = 3; merlon + 4 <= 38; merlon += 6)
    {
      if (const Colour top = box(x, y, merlon, 29, merlon + 4, 34, walls); top.a != 0)
        return top;
    }
    // The side walls run back from the front wall's ends.
    if (const Colour left = box(x, y, 2, 20, 6, 34, shadeOf(walls, 0.85f)); left.a != 0)
      return left;
    if (const Colour right = box(x, y, 34, 20, 38, 34, shadeOf(walls, 0.85f)); right.a != 0)
      return right;
    // The blockhouse: a flat roof slab over walls with a dark firing slit.
    if (const Colour roof = box(x, y, 11, 12, 29, 17, shadeOf(blockhouse, 0.6f)); roof.a != 0)
      return roof;
    if (const Colour house = box(x, y, 12, 16, 28, 32, blockhouse); house.a != 0)
      return x > 15 && x < 25 && y > 20 && y < 23 ? outlineColour : house;
    // The back wall, seen over the yard behind the blockhouse.
    return box(x, y, 2, 18, 38, 23, shadeOf(walls, 0.9f));
  };
}

// Four sails turned by an angle around the frame's centre.
Shader sails(float angle)
{
  return [=](float x, float y) -> Colour
  {
    const float cx = 20, cy = 20;
    for (int k = 0; k < 4; ++k)
    {
      const float a = angle + k * 1.5707963f;
      const Point tip{cx + std::cos(a) * 18, cy + std::sin(a) * 18};
      const float d = distanceToSegment(x, y, {cx, cy}, tip);
      if (d < 2.5f)
        return Colour{235, 230, 215, 255};
      if (d < 3.5f)
        return outlineColour;
    }
    if (std::hypot(x - cx, y - cy) < 3)
      return outlineColour;
    return clearColour;
  };
}
// Frame names "<prefix><name><mask>.png" for every mask.
std::vector<std::string> allMasks(const std::string& prefix, const std::string& name)
{
  std::vector<std::string> names;
  for (int mask = 0; mask < 64; ++mask)
    names.push_back(prefix + name + paddedNumber(mask, 2) + ".png");
  return names;
}

std::vector<Frame> groundSheet()
{
  struct Ground
  {
    const char* name;
    Colour fill;
    Colour fleck;
  };
  const Ground grounds[] = {
      {"open", {112, 168, 72, 255}, {88, 140, 56, 255}},
      {"beach", {226, 206, 150, 255}, {200, 178, 120, 255}},
      {"water", {70, 120, 200, 255}, {110, 160, 230, 255}},
      {"cliff", {150, 130, 110, 255}, {110, 95, 80, 255}},
      {"marsh", {96, 140, 110, 255}, {60, 110, 150, 255}},
      {"fields-a", {196, 186, 88, 255}, {170, 150, 60, 255}},
      {"fields-b", {170, 150, 80, 255}, {140, 120, 60, 255}},
      {"impassable", {120, 110, 100, 255}, {80, 70, 60, 255}},
  };
  std::vector<Frame> frames;
  for (const Ground& ground : grounds)
  {
    for (int mask = 0; mask < 64; ++mask)
      frames.push_back({std::string("core-ingame-5551/") + ground.name + paddedNumber(mask, 2) + ".png",
                        kTileWidth, kTileHeight, groundTile(ground.fill, ground.fleck, mask, false)});
  }
  for (int mask = 0; mask < 63; ++mask)
    frames.push_back({"core-ingame-5551/hills" + paddedNumber(mask, 2) + ".png", kTileWidth, kTileHeight,
                      groundTile({132, 170, 80, 255}, {104, 142, 60, 255}, mask, true)});
  return frames;
}

std::vector<Frame> overlaySheet()
{
  std::vector<Frame> frames;
  // Woods lie as a darker floor under their trees; scrub and rocks as scattered spots. One frame each,
  // every mask an alias of it.
  struct Overlay
  {
    const char* name;
    Shader shade;
  };
  const Overlay overlays[] = {
      {"lightwoods", spots({84, 132, 60, 255}, 3.0f, 6, 7)},
      {"densewoods", spots({52, 100, 44, 255}, 4.0f, 9, 11)},
      {"scrub", spots({120, 150, 70, 255}, 2.2f, 9, 5)},
      {"rocks", spots({160, 156, 150, 255}, 2.6f, 7, 3)},
  };
  for (const Overlay& overlay : overlays)
  {
    std::vector<std::string> names = allMasks("core-ingame-4444/", overlay.name);
    const std::string first = names.front();
    names.erase(names.begin());
    frames.push_back({first, kTileWidth, kTileHeight, overlay.shade, names});
  }
  for (int mask = 1; mask < 64; ++mask)
  {
    frames.push_back({"core-ingame-4444/road" + paddedNumber(mask, 2) + ".png", kTileWidth, kTileHeight,
                      spokes({186, 150, 100, 255}, 2.5f, mask)});
    frames.push_back({"core-ingame-4444/stream" + paddedNumber(mask, 2) + ".png", kTileWidth, kTileHeight,
                      spokes({70, 130, 220, 255}, 2.0f, mask)});
  }
  for (int k = 0; k < 3; ++k)
  {
    frames.push_back({"core-ingame-4444/tree-a" + std::to_string(k) + ".png", 17, 19,
                      tree(shadeOf({46, 96, 40, 255}, 1.0f + 0.1f * k), 6.5f - 0.5f * k)});
    frames.push_back({"core-ingame-4444/tree-b" + std::to_string(k) + ".png", 17, 19,
                      tree(shadeOf({96, 150, 56, 255}, 1.0f + 0.1f * k), 5.5f - 0.5f * k)});
  }
  return frames;
}

std::vector<Frame> commonSheet()
{
  std::vector<Frame> frames;
  // Fences: one piece per side, whatever joins at its ends.
  for (int side = 0; side < 3; ++side)
  {
    std::vector<std::string> names;
    for (int bits = 1; bits < 16; ++bits)
      names.push_back("core-ingame-4444/fence-" + paddedNumber(16 * side + bits, 2) + ".png");
    frames.push_back({"core-ingame-4444/fence-" + paddedNumber(16 * side, 2) + ".png", 40, 40,
                      sidePiece(side, {150, 110, 70, 255}, 1.0f, 40, 40, true), names});
    frames.push_back({"core-ingame-4444/farmwall-" + std::string(1, static_cast<char>('a' + side)) + "-0.png",
                      40, 40, sidePiece(side, {176, 170, 160, 255}, 1.8f, 40, 40, false)});
    frames.push_back({"core-ingame-4444/hedge-" + std::string(1, static_cast<char>('a' + side)) + "-0.png",
                      40, 40, sidePiece(side, {60, 120, 50, 255}, 2.4f, 40, 40, false)});
    // The mod leaves the edge stream at its default drawing, a piece per side.
    frames.push_back(
        {"core-ingame-4444/edgestream-" + std::string(1, static_cast<char>('a' + side)) + "-0.png", 40, 40,
         sidePiece(side, {70, 130, 220, 255}, 1.6f, 40, 40, false)});
  }
  // Stone walls, and the palisades the mod leaves at their default drawing.
  for (int pattern :
       {1, 2, 4, 6, 8, 9, 16, 18, 24, 32, 33, 36, 65, 66, 68, 70, 72, 73, 80, 82, 88, 96, 97, 100})
  {
    frames.push_back({"core-ingame-4444/defensivewall" + paddedNumber(pattern, 3) + ".png", 40, 40,
                      wallCorner(pattern, {190, 186, 176, 255})});
    frames.push_back({"core-ingame-4444/palisade" + paddedNumber(pattern, 3) + ".png", 40, 40,
                      wallCorner(pattern, {140, 100, 60, 255})});
  }
  for (int d = 0; d < 6; ++d)
  {
    const std::string k = std::to_string(d);
    frames.push_back(
        {"core-ingame-4444/edgestream-t2-" + k + ".png", kTileWidth, kTileHeight, riverCorner(d, 3.5f)});
    frames.push_back(
        {"core-ingame-4444/edgestream-c2-" + k + ".png", kTileWidth, kTileHeight, riverCorner(d, 4.0f)});
    frames.push_back(
        {"core-ingame-4444/edgestream-c3-" + k + ".png", kTileWidth, kTileHeight, riverCorner(d, 4.5f)});
    frames.push_back(
        {"core-ingame-4444/edgestream-e1-" + k + ".png", kTileWidth, kTileHeight, riverSide(d, 3.0f)});
    frames.push_back(
        {"core-ingame-4444/edgestream-e2-" + k + ".png", kTileWidth, kTileHeight, riverSide(d, 3.0f)});
  }
  // Bridges without art of their own, one frame per axis: the letter of direction d mod 3.
  for (int d = 0; d < 3; ++d)
  {
    frames.push_back({"core-ingame-4444/bridge-" + std::string(1, static_cast<char>('a' + d)) + ".png",
                      kTileWidth, kTileHeight, bridgeTile(d)});
  }
  // Static items: the frame names their specifications give.
  frames.push_back({"church-yard.png", 56, 34, patch(56, 34, {168, 160, 140, 255})});
  frames.push_back(
      {"church-nave.png", 34, 40, building(34, 40, {214, 206, 190, 255}, {150, 70, 60, 255}, 14)});
  frames.push_back({"farmhouse-yard.png", 50, 30, patch(50, 30, {176, 150, 100, 255})});
  frames.push_back(
      {"farmhouse-roof.png", 30, 28, building(30, 28, {224, 214, 180, 255}, {170, 90, 60, 255}, 10)});
  frames.push_back({"orchard.png", 52, 40,
                    layered({spots({110, 160, 60, 255}, 4.0f, 6, 19), patch(52, 40, {140, 176, 90, 255})})});
  frames.push_back({"windmill-base.png", 30, 18, patch(30, 18, {160, 140, 110, 255})});
  // A cemetery: pale headstones on a grass plot; a depot: a storehouse over a yard of stacked stores.
  frames.push_back({"cemetery.png", 52, 40,
                    layered({spots({222, 220, 212, 255}, 2.0f, 9, 23), patch(52, 40, {118, 150, 96, 255})})});
  frames.push_back({"depot-yard.png", 52, 34,
                    layered({spots({150, 112, 64, 255}, 2.6f, 7, 31), patch(52, 34, {170, 156, 120, 255})})});
  frames.push_back(
      {"depot-store.png", 32, 26, building(32, 26, {196, 170, 128, 255}, {110, 96, 84, 255}, 9)});
  // An outpost: a walled post with a flag over a yard of trodden earth.
  frames.push_back({"outpost-yard.png", 60, 40, patch(60, 40, {172, 160, 128, 255})});
  frames.push_back({"outpost-post.png", 40, 44,
                    walledPost({184, 180, 168, 255}, {150, 146, 134, 255}, {236, 184, 40, 255})});
  frames.push_back(
      {"windmill-tower.png", 18, 36, building(18, 36, {200, 190, 170, 255}, {120, 90, 70, 255}, 10)});
  return frames;
}

std::vector<Frame> windmillSheet()
{
  std::vector<Frame> frames;
  for (int k = 0; k < 24; ++k)
  {
    frames.push_back(
        {"windmill_sails" + paddedNumber(k, 4) + ".png", 40, 40, sails(k * 3.14159265f / 2 / 24)});
  }
  return frames;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <bundle folder> <art folder>\n", argv[0]);
    return 2;
  }
  const std::string bundle = argv[1];
  const std::string art = argv[2];
  std::vector<Frame> common = commonSheet();
  if (!appendOverlayFrames(bundle, "core-ingame-4444", common))
    return 1;
  // The battle map's marker art: facing turn buttons, loss-expectation meters and their icons.
  for (Frame& frame : markerOverlayFrames())
    common.push_back(std::move(frame));
  const bool written =
      writeSheet(art + "/core-ingame-5551-summer", "core-ingame-5551-summer", "core-ingame-5551-summer",
                 groundSheet(), {1024}) &&
      writeSheet(art + "/core-ingame-4444-summer", "core-ingame-4444-summer", "core-ingame-4444-summer",
                 overlaySheet(), {1024}) &&
      writeSheet(art + "/core-ingame-4444", "core-ingame-4444", "core-ingame-4444", common, {1024}) &&
      // The static-item animation "windmill_sails" is read from the sheet its folder rule names.
      writeSheet(art + "/windmill", "windmill_sail", "windmill_sails", windmillSheet(), {256});
  return written ? 0 : 1;
}
