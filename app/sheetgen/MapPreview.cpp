#include "app/sheetgen/MapPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheetgen
{

// A map's preview for the map chooser: its hexes from above as the battle shows them (rows of hexes with
// a point at the top, odd rows half a hex to the left, the first row at the bottom), each in the colour
// of its terrain (the sample mod's order: open, beach, water, cliff, blocked) or of its second terrain
// (woods, marsh, rocks, fields), lighter with height.
Shader mapPreview(const rapidjson::Value& map, int size)
{
  struct Hex
  {
    float x, y;
    Colour colour;
  };
  std::vector<Hex> hexes;
  const int cols = map.HasMember("cols") && map["cols"].IsInt() ? map["cols"].GetInt() : 0;
  const int rows = map.HasMember("rows") && map["rows"].IsInt() ? map["rows"].GetInt() : 0;
  const Colour terrains[] = {{132, 168, 92, 255},
                             {206, 186, 132, 255},
                             {70, 120, 196, 255},
                             {120, 120, 120, 255},
                             {60, 60, 60, 255}};
  // By second terrain: none, light woods, dense woods, marsh, scrub, rocks, impassable, fields.
  const Colour secondary[] = {{132, 168, 92, 255},  {78, 126, 64, 255},  {52, 96, 48, 255},
                              {112, 142, 118, 255}, {110, 140, 80, 255}, {140, 136, 128, 255},
                              {90, 90, 90, 255},    {176, 180, 96, 255}};
  if (cols > 0 && rows > 0 && map.HasMember("hexes") && map["hexes"].IsArray())
  {
    // In row units: a hex is 2/sqrt(3) wide, rows lie 1 apart, a point reaches 2/3 above its centre.
    constexpr float width = 1.1547f;
    constexpr float reach = 0.6667f;
    // A little room around the map, so that no hex touches the frame's edge.
    constexpr float margin = 0.3f;
    const float spanX = (static_cast<float>(cols) + 0.5f) * width + 2.0f * margin;
    const float spanY = static_cast<float>(rows - 1) + 2.0f * reach + 2.0f * margin;
    const float scale = static_cast<float>(size) / std::max(spanX, spanY);
    const float left = (static_cast<float>(size) - spanX * scale) * 0.5f;
    const float top = (static_cast<float>(size) - spanY * scale) * 0.5f;
    int index = 0;
    for (const rapidjson::Value& hex : map["hexes"].GetArray())
    {
      const int col = index % cols;
      const int row = index / cols;
      ++index;
      if (row >= rows)
      {
        break;
      }
      const int terrain = hex.IsObject() && hex.HasMember("t") && hex["t"].IsInt() ? hex["t"].GetInt() : 0;
      const int second = hex.IsObject() && hex.HasMember("t2") && hex["t2"].IsInt() ? hex["t2"].GetInt() : 0;
      const int height = hex.IsObject() && hex.HasMember("e") && hex["e"].IsInt() ? hex["e"].GetInt() : 0;
      Colour colour = terrains[std::clamp(terrain, 0, 4)];
      if (terrain == 0 && second > 0)
      {
        colour = secondary[std::clamp(second, 0, 7)];
      }
      colour = shadeOf(colour, 1.0f + 0.18f * static_cast<float>(std::clamp(height, 0, 3)));
      const float x = margin + (static_cast<float>(2 * col - row % 2) * 0.5f + 1.0f) * width;
      const float y = margin + reach + static_cast<float>(rows - 1 - row);
      hexes.push_back({left + x * scale, top + y * scale, colour});
    }
    const float inside = 0.58f * width * scale;
    const float seam = 0.05f * scale;
    return [hexes, inside, seam](float x, float y)
    {
      // The nearest centre decides the hex; near the second nearest lies the seam between them.
      const Hex* nearest = nullptr;
      float best = 1e30f;
      float second = 1e30f;
      for (const Hex& hex : hexes)
      {
        const float d = std::sqrt((x - hex.x) * (x - hex.x) + (y - hex.y) * (y - hex.y));
        if (d < best)
        {
          second = best;
          best = d;
          nearest = &hex;
        }
        else if (d < second)
        {
          second = d;
        }
      }
      if (nearest == nullptr || best > inside)
      {
        return Colour{20, 26, 38, 255};
      }
      return second - best < seam ? outlineColour : nearest->colour;
    };
  }
  return [](float, float) { return Colour{20, 26, 38, 255}; };
}

} // namespace sheetgen
