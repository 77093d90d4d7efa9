#include "app/sheetgen/UnitPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace sheetgen
{

namespace
{

constexpr Colour skin{232, 194, 158, 255};
constexpr Colour dark{44, 38, 34, 255};
constexpr Colour white{236, 232, 220, 255};
constexpr Colour steel{176, 180, 188, 255};
constexpr Colour wood{122, 84, 48, 255};
constexpr Colour bronze{150, 112, 56, 255};
constexpr Colour bay{128, 82, 46, 255};
constexpr Colour grey{196, 192, 184, 255};
constexpr Colour canvas{222, 210, 176, 255};
constexpr Colour gold{236, 196, 52, 255};
constexpr Colour olive{96, 110, 70, 255};

// A shape as a signed distance: below 0 inside, the outline band just outside it.
using Distance = std::function<float(float x, float y)>;

struct Shape
{
  Distance distance;
  Colour colour;
};

Distance circle(float cx, float cy, float r)
{
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Distance ellipse(float cx, float cy, float rx, float ry)
{
  return [=](float x, float y)
  { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * std::min(rx, ry); };
}

Distance bar(Point a, Point b, float halfWidth)
{
  return [=](float x, float y) { return distanceToSegment(x, y, a, b) - halfWidth; };
}

Distance box(float left, float top, float right, float bottom)
{
  return [=](float x, float y)
  {
    const float dx = std::max(left - x, x - right);
    const float dy = std::max(top - y, y - bottom);
    return dx > 0 || dy > 0 ? std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) : std::max(dx, dy);
  };
}

// A ring between two radii (a wheel's rim).
Distance ring(float cx, float cy, float outer, float inner)
{
  return [=](float x, float y)
  {
    const float d = std::hypot(x - cx, y - cy);
    return std::max(d - outer, inner - d);
  };
}

// The shapes from front to back: a point takes the colour of the first shape it lies in, or the
// outline colour when it lies in that shape's outline band; the front shapes' outlines part them
// from what lies behind.
Shader layered(std::vector<Shape> shapes)
{
  return [shapes = std::move(shapes)](float x, float y) -> Colour
  {
    for (const Shape& shape : shapes)
    {
      const float d = shape.distance(x, y);
      if (d < 0)
        return shape.colour;
      if (d < 0.9f)
        return outlineColour;
    }
    return clearColour;
  };
}

// A horse standing to the right, its back at y 15, hooves on y 29, the given coat.
void addHorse(std::vector<Shape>& shapes, Colour coat)
{
  shapes.push_back({ellipse(28.0f, 10.5f, 2.6f, 1.7f), coat});
  shapes.push_back({bar({22.5f, 16.0f}, {27.0f, 10.5f}, 1.9f), coat});
  shapes.push_back({ellipse(15.5f, 18.5f, 9.0f, 4.2f), coat});
  for (const float leg : {9.0f, 12.0f, 19.0f, 22.0f})
    shapes.push_back({bar({leg, 20.0f}, {leg, 28.5f}, 0.8f), coat});
  shapes.push_back({bar({6.8f, 16.5f}, {4.0f, 24.0f}, 0.9f), dark});
}

// A rider seated on the horse's back, body in the coat, with a head and the given hat.
void addRider(std::vector<Shape>& shapes, Colour coat, Shape hat)
{
  shapes.push_back(std::move(hat));
  shapes.push_back({circle(15.0f, 6.6f, 2.1f), skin});
  shapes.push_back({bar({19.0f, 18.0f}, {18.5f, 22.5f}, 1.0f), white});
  shapes.push_back({box(12.5f, 9.0f, 17.5f, 16.5f), coat});
}

} // namespace

UnitKind unitKindOf(const std::string& name)
{
  // A unit's form with a general joined to it is pictured as the unit: the panel shows the battalion.
  constexpr std::string_view joined = "-leader";
  if (name.size() > joined.size() && name.ends_with(joined))
    return unitKindOf(name.substr(0, name.size() - joined.size()));
  const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
  if (has("general") || has("leader"))
    return UnitKind::General;
  if (has("tank"))
    return UnitKind::Tank;
  if (has("wagon") || has("supply") || has("train"))
    return UnitKind::Wagon;
  if (has("hussar") || has("dragoon") || has("cavalry") || has("lancer") || has("cuirassier") ||
      has("cataphract") || has("horse"))
    return UnitKind::Cavalry;
  if (has("battery") || has("gun") || has("howitzer") || has("cannon") || has("artillery"))
    return UnitKind::Artillery;
  return UnitKind::Infantry;
}

Colour coatOf(const std::string& name)
{
  if (name.rfind("br-", 0) == 0)
    return {186, 40, 38, 255};
  if (name.rfind("fr-", 0) == 0)
    return {44, 74, 164, 255};
  const std::size_t hash = std::hash<std::string>{}(name.substr(0, 2));
  return {static_cast<std::uint8_t>(70 + hash % 140), static_cast<std::uint8_t>(70 + (hash / 13) % 140),
          static_cast<std::uint8_t>(70 + (hash / 169) % 140), 255};
}

Shader unitPicture(Colour coat, UnitKind kind)
{
  std::vector<Shape> shapes;
  switch (kind)
  {
  case UnitKind::Infantry:
    // A standing soldier, musket shouldered with its bayonet up, in a tall hat and cross belts.
    shapes.push_back({bar({22.5f, 1.5f}, {22.5f, 5.0f}, 0.5f), steel});
    shapes.push_back({bar({22.5f, 5.0f}, {22.5f, 24.0f}, 0.8f), wood});
    shapes.push_back({box(13.0f, 2.0f, 19.0f, 7.5f), dark});
    shapes.push_back({circle(16.0f, 10.0f, 2.6f), skin});
    shapes.push_back({bar({20.0f, 14.0f}, {22.0f, 19.5f}, 1.2f), coat});
    shapes.push_back({bar({12.0f, 14.0f}, {10.5f, 20.5f}, 1.2f), coat});
    shapes.push_back({bar({12.8f, 13.5f}, {19.2f, 20.5f}, 0.6f), white});
    shapes.push_back({bar({19.2f, 13.5f}, {12.8f, 20.5f}, 0.6f), white});
    shapes.push_back({box(12.5f, 13.0f, 19.5f, 21.0f), coat});
    shapes.push_back({box(12.8f, 27.0f, 15.4f, 29.5f), dark});
    shapes.push_back({box(16.6f, 27.0f, 19.2f, 29.5f), dark});
    shapes.push_back({box(12.8f, 21.0f, 15.4f, 27.0f), white});
    shapes.push_back({box(16.6f, 21.0f, 19.2f, 27.0f), white});
    break;
  case UnitKind::Cavalry:
    // A rider with a raised sabre on a bay horse.
    shapes.push_back({bar({18.0f, 10.0f}, {25.0f, 2.5f}, 0.6f), steel});
    shapes.push_back({bar({17.0f, 11.0f}, {18.5f, 10.0f}, 1.0f), coat});
    addRider(shapes, coat, {box(13.2f, 1.5f, 16.8f, 5.0f), dark});
    addHorse(shapes, bay);
    break;
  case UnitKind::General:
    // A mounted officer in a bicorne with a gold sash, on a grey horse.
    shapes.push_back({bar({13.0f, 9.8f}, {17.0f, 15.8f}, 0.8f), gold});
    addRider(shapes, coat, {ellipse(15.0f, 4.2f, 4.2f, 1.5f), dark});
    addHorse(shapes, grey);
    break;
  case UnitKind::Artillery:
    // A field gun: a bronze barrel over a spoked wheel, the trail on the ground behind.
    shapes.push_back({circle(12.0f, 21.5f, 1.3f), dark});
    shapes.push_back({bar({12.0f, 15.5f}, {12.0f, 27.5f}, 0.5f), wood});
    shapes.push_back({bar({6.0f, 21.5f}, {18.0f, 21.5f}, 0.5f), wood});
    shapes.push_back({ring(12.0f, 21.5f, 6.5f, 5.2f), wood});
    shapes.push_back({bar({9.0f, 17.5f}, {29.0f, 12.0f}, 2.0f), bronze});
    shapes.push_back({bar({12.0f, 21.5f}, {2.5f, 28.5f}, 1.3f), coat});
    break;
  case UnitKind::Wagon:
    // A covered supply wagon on two wheels.
    shapes.push_back({circle(9.5f, 23.5f, 1.0f), dark});
    shapes.push_back({circle(23.0f, 23.5f, 1.0f), dark});
    shapes.push_back({ring(9.5f, 23.5f, 4.5f, 3.3f), wood});
    shapes.push_back({ring(23.0f, 23.5f, 4.5f, 3.3f), wood});
    shapes.push_back({box(4.0f, 15.0f, 28.0f, 20.5f), coat});
    shapes.push_back({ellipse(16.0f, 15.0f, 11.0f, 7.5f), canvas});
    break;
  case UnitKind::Tank:
    // A tank: tracks with road wheels, the hull in the coat, a turret and its gun.
    for (const float wheel : {8.0f, 13.0f, 18.0f, 23.0f})
      shapes.push_back({circle(wheel, 24.0f, 1.6f), grey});
    shapes.push_back({box(4.0f, 21.0f, 28.0f, 27.0f), dark});
    shapes.push_back({bar({20.0f, 13.5f}, {30.0f, 13.5f}, 0.9f), olive});
    shapes.push_back({box(11.0f, 10.5f, 21.0f, 16.5f), coat});
    shapes.push_back({box(3.0f, 16.0f, 29.0f, 21.0f), coat});
    break;
  }
  return layered(std::move(shapes));
}

} // namespace sheetgen
