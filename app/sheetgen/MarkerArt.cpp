#include "app/sheetgen/MarkerArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace sheetgen
{

namespace
{

constexpr float kPi = 3.14159265f;
// Arrow pieces: a regular hex seen from above; the map's perspective flattens them when drawn. The
// centre lies in the middle of the frame; a side's midpoint is kSideDistance away.
constexpr int kPieceSize = 60;
constexpr float kCentre = kPieceSize / 2.0f;
constexpr float kSideDistance = 27.7f;
constexpr float kBodyHalfWidth = 3.5f;
constexpr float kOutlineHalfWidth = 5.5f;

float clamp01(float v)
{
  return std::clamp(v, 0.0f, 1.0f);
}

using Shape = std::function<float(float x, float y)>;

Frame maskOf(const std::string& name, int width, int height, Shape shape)
{
  return Frame(name, width, height,
               [shape = std::move(shape)](float x, float y)
               {
                 const auto v = static_cast<std::uint8_t>(std::lround(clamp01(shape(x, y)) * 255));
                 return Colour{v, v, v, 255};
               });
}

// Side s of a piece (0 up-right, then clockwise) at a share of the way from the centre, in frame
// pixels (y downwards).
Point towardSide(int side, float share)
{
  const float angle = kPi / 3.0f - static_cast<float>(side) * kPi / 3.0f;
  return {kCentre + share * kSideDistance * std::cos(angle),
          kCentre - share * kSideDistance * std::sin(angle)};
}

// The curve from a through the control point to b, as short segments.
std::vector<Point> curve(Point a, Point control, Point b)
{
  std::vector<Point> points;
  for (int i = 0; i <= 16; ++i)
  {
    const float t = static_cast<float>(i) / 16.0f;
    const float u = 1.0f - t;
    points.push_back({u * u * a.x + 2 * u * t * control.x + t * t * b.x,
                      u * u * a.y + 2 * u * t * control.y + t * t * b.y});
  }
  return points;
}

float distanceToLine(float x, float y, const std::vector<Point>& line)
{
  float least = 1e9f;
  for (std::size_t i = 1; i < line.size(); ++i)
    least = std::min(least, distanceToSegment(x, y, line[i - 1], line[i]));
  return least;
}

// Inside the triangle whose tip lies at side s (at share tipShare), widened by grow pixels.
bool inHead(float x, float y, int side, float tipShare, float grow)
{
  const Point tip = towardSide(side, tipShare);
  const Point base = towardSide(side, tipShare - 0.45f);
  const float dx = tip.x - base.x;
  const float dy = tip.y - base.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / length;
  const float uy = dy / length;
  // Along the arrow from the base, and across it.
  const float along = (x - base.x) * ux + (y - base.y) * uy;
  const float across = std::fabs(-(x - base.x) * uy + (y - base.y) * ux);
  const float halfBase = 10.0f;
  return along >= -grow && along <= length + grow && across <= halfBase * (1.0f - along / length) + grow;
}

// A piece: the route line, an optional head towards a side and an optional dot at the centre.
Shape piece(std::vector<Point> line, int headSide, bool dot, bool outline)
{
  const float half = outline ? kOutlineHalfWidth : kBodyHalfWidth;
  const float grow = outline ? 2.0f : 0.0f;
  return [=](float x, float y)
  {
    if (distanceToLine(x, y, line) <= half)
      return 1.0f;
    if (headSide >= 0 && inHead(x, y, headSide, 0.95f, grow))
      return 1.0f;
    if (dot)
    {
      const float d = std::sqrt((x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre));
      if (d <= 6.0f + grow)
        return 1.0f;
    }
    return 0.0f;
  };
}

void addPiece(std::vector<Frame>& frames, const std::string& name, const std::vector<Point>& line,
              int headSide, bool dot)
{
  const std::string folder = "core-ingame-alpha/arrow";
  frames.push_back(maskOf(folder + name + "t.png", kPieceSize, kPieceSize, piece(line, headSide, dot, true)));
  frames.push_back(maskOf(folder + name + ".png", kPieceSize, kPieceSize, piece(line, headSide, dot, false)));
}

const Point kMiddle{kCentre, kCentre};

// A fat arrow pointing up the frame, as a share of coverage.
float upArrow(float x, float y, float width, float height, float shaftHalf, float headHeight)
{
  const float cx = width / 2.0f;
  const float dx = std::fabs(x - cx);
  if (y >= headHeight && y <= height - 1.0f)
    return dx <= shaftHalf ? 1.0f : 0.0f;
  if (y >= 1.0f && y < headHeight)
    return dx <= (width / 2.0f - 1.0f) * (y - 1.0f) / (headHeight - 1.0f) ? 1.0f : 0.0f;
  return 0.0f;
}

Colour white(float coverage)
{
  return Colour{255, 255, 255, static_cast<std::uint8_t>(std::lround(clamp01(coverage) * 255))};
}

// A ring of dashes, so that its turning shows.
Shader ring(float size, float radius, float thickness)
{
  return [=](float x, float y) -> Colour
  {
    const float c = size / 2.0f;
    const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
    if (std::fabs(d - radius) > thickness / 2.0f)
      return clearColour;
    const float angle = std::atan2(y - c, x - c) + kPi;
    const bool gap = std::fmod(angle, kPi / 3.0f) < 0.22f;
    return gap ? clearColour : white(1.0f);
  };
}

// A round button: a dark ring around a fill, with a white chevron pointing left or right.
Shader turnButton(bool right, bool pressed)
{
  return [=](float x, float y) -> Colour
  {
    const float size = 26.0f;
    const float c = size / 2.0f;
    const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
    if (d > c - 0.5f)
      return clearColour;
    if (d > c - 2.5f)
      return outlineColour;
    // The chevron: two strokes meeting at the point it turns towards.
    const float tipX = right ? c + 5.0f : c - 5.0f;
    const float backX = right ? c - 3.0f : c + 3.0f;
    if (distanceToSegment(x, y, {backX, c - 7.0f}, {tipX, c}) < 2.0f ||
        distanceToSegment(x, y, {backX, c + 7.0f}, {tipX, c}) < 2.0f)
      return Colour{255, 255, 255, 255};
    return pressed ? Colour{30, 60, 150, 255} : Colour{60, 110, 220, 255};
  };
}

// A flat bar with a dark edge: a meter at full value.
Shader meterBar(Colour fill)
{
  return [=](float x, float y) -> Colour
  {
    if (y < 1.0f || y > 5.0f)
      return outlineColour;
    (void)x;
    return fill;
  };
}

Shader badgeIcon(Colour fill, const std::function<bool(float, float)>& mark, Colour markColour)
{
  return [=](float x, float y) -> Colour
  {
    const float size = 18.0f;
    const float c = size / 2.0f;
    const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
    if (d > c - 0.5f)
      return clearColour;
    if (d > c - 2.0f)
      return outlineColour;
    if (mark((x - c) / (c - 2.0f), (c - y) / (c - 2.0f)))
      return markColour;
    return fill;
  };
}

} // namespace

std::vector<Frame> markerMaskFrames()
{
  std::vector<Frame> frames;
  // Through the hex: straight, a wide bend and a sharp bend, each between side 0 and the side named.
  addPiece(frames, "0", {towardSide(0, 1.0f), towardSide(3, 1.0f)}, -1, false);
  addPiece(frames, "1", curve(towardSide(0, 1.0f), kMiddle, towardSide(2, 1.0f)), -1, false);
  addPiece(frames, "2", curve(towardSide(0, 1.0f), kMiddle, towardSide(1, 1.0f)), -1, false);
  // The first hex: from a dot at the centre out through side 0.
  addPiece(frames, "3", {kMiddle, towardSide(0, 1.0f)}, -1, true);
  // The last hex: in through side 0 straight to a head at side 3; in through side 2 bending to a
  // head at side 0; its mirror, in through side 3 to a head at side 5.
  addPiece(frames, "4", {towardSide(0, 1.0f), towardSide(3, 0.5f)}, 3, false);
  addPiece(frames, "5", curve(towardSide(2, 1.0f), kMiddle, towardSide(0, 0.5f)), 0, false);
  const std::vector<Point> mirrored = curve(towardSide(3, 1.0f), kMiddle, towardSide(5, 0.5f));
  frames.push_back(
      maskOf("core-ingame-alpha/arrow5t-f.png", kPieceSize, kPieceSize, piece(mirrored, 5, false, true)));
  frames.push_back(
      maskOf("core-ingame-alpha/arrow5-f.png", kPieceSize, kPieceSize, piece(mirrored, 5, false, false)));
  frames.push_back(maskOf("core-ingame-alpha/off-screen-unit-arrow.png", 32, 40,
                          [](float x, float y) { return upArrow(x, y, 32.0f, 40.0f, 6.0f, 18.0f); }));
  return frames;
}

std::vector<Frame> tintedMarkerFrames()
{
  std::vector<Frame> frames;
  // The facing arrow starts at the frame's middle (the unit) and points up; a dark rim keeps it
  // readable over any ground once tinted.
  frames.push_back(Frame("core-ingame-la8/facing-arrow.png", 36, 120,
                         [](float x, float y) -> Colour
                         {
                           const auto outer = [](float px, float py)
                           { return py <= 60.0f && upArrow(px, py, 36.0f, 61.0f, 6.0f, 22.0f) > 0.0f; };
                           if (!outer(x, y))
                             return clearColour;
                           const bool inner = outer(x - 2.0f, y) && outer(x + 2.0f, y) &&
                                              outer(x, y - 2.0f) && outer(x, y + 2.0f);
                           return inner ? white(1.0f) : Colour{60, 60, 60, 255};
                         }));
  frames.push_back(Frame("core-ingame-la8/unit-selection-ring.png", 60, 60, ring(60.0f, 26.0f, 4.0f)));
  frames.push_back(
      Frame("core-ingame-la8/unit-selection-ring-large.png", 150, 150, ring(150.0f, 70.0f, 5.0f)));
  return frames;
}

std::vector<Frame> markerOverlayFrames()
{
  std::vector<Frame> frames;
  frames.push_back(Frame("core-ingame-4444/button-facing-left.png", 26, 26, turnButton(false, false)));
  frames.push_back(Frame("core-ingame-4444/button-facing-left-pressed.png", 26, 26, turnButton(false, true)));
  frames.push_back(Frame("core-ingame-4444/button-facing-right.png", 26, 26, turnButton(true, false)));
  frames.push_back(Frame("core-ingame-4444/button-facing-right-pressed.png", 26, 26, turnButton(true, true)));
  frames.push_back(Frame("core-ingame-4444/loss-expectation.png", 30, 6, meterBar({214, 40, 36, 255})));
  frames.push_back(
      Frame("core-ingame-4444/loss-expectation-attacker.png", 30, 6, meterBar({236, 196, 52, 255})));
  frames.push_back(
      Frame("core-ingame-4444/icon-cannot-damage.png", 18, 18,
            badgeIcon({200, 200, 200, 255}, [](float u, float v) { return std::fabs(u - v) < 0.28f; },
                      {214, 40, 36, 255})));
  frames.push_back(Frame("core-ingame-4444/will-evade.png", 18, 18,
                         badgeIcon(
                             {236, 196, 52, 255},
                             [](float u, float v)
                             {
                               // An arrow running away to the right.
                               return (std::fabs(v) < 0.18f && u > -0.6f && u < 0.3f) ||
                                      (u >= 0.2f && u < 0.7f && std::fabs(v) < 0.7f - u + 0.05f);
                             },
                             outlineColour)));
  frames.push_back(Frame("core-ingame-4444/radar-dot.png", 10, 10,
                         [](float x, float y) -> Colour
                         {
                           const float d = std::sqrt((x - 5.0f) * (x - 5.0f) + (y - 5.0f) * (y - 5.0f));
                           if (d > 4.5f)
                             return clearColour;
                           return d > 3.2f ? outlineColour : Colour{90, 230, 90, 255};
                         }));
  return frames;
}

} // namespace sheetgen
