// Draws the battle screen's heads-up art and writes it beside the other sheets:
//   tarvel-hudsheets <output folder>
// writes core-ingame/core-ingame-hud.png with core-ingame-hud.plist (side flags, the day/night icons, the
// objective state icons, the action-point coins and the supply-point bars; their frames are named
// "core-ingame/...", beside the buttons' sheet of that folder), core-ingame-la8-ui.png with
// core-ingame-la8-ui.plist (the straight losses meter's strip and bar), and the curved losses meters'
// images (losses-meter-friendly.png, losses-meter-enemy.png and their -highlight forms) as plain
// images. Flat colours with a dark outline.
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using namespace sheetgen;

constexpr Colour frenchBlue{40, 70, 170, 255};
constexpr Colour white{240, 240, 236, 255};
constexpr Colour red{200, 40, 40, 255};
constexpr Colour gold{232, 188, 48, 255};
constexpr Colour silver{196, 200, 210, 255};

bool onOutline(float x, float y, float w, float h, float line)
{
  return x < line || y < line || x > w - line || y > h - line;
}

// The French flag: three upright bands.
Shader tricolour()
{
  return [](float x, float y)
  {
    if (onOutline(x, y, 32, 20, 1))
      return outlineColour;
    return x < 11 ? frenchBlue : (x < 21 ? white : red);
  };
}

// The British flag as a plain sign: a blue field with a white-edged red cross.
Shader crossFlag()
{
  return [](float x, float y)
  {
    if (onOutline(x, y, 32, 20, 1))
      return outlineColour;
    const float dx = std::fabs(x - 16);
    const float dy = std::fabs(y - 10);
    if (dx < 2.5f || dy < 2.5f)
      return red;
    if (dx < 4.5f || dy < 4.5f)
      return white;
    return Colour{30, 40, 110, 255};
  };
}

// A disc of the colour with an outline; with a cut, only the part above the horizon (a rising sun).
Shader disc(float size, Colour fill, bool horizon)
{
  return [=](float x, float y)
  {
    const float r = size / 2 - 1;
    const float d = std::hypot(x - size / 2, y - (horizon ? size * 0.7f : size / 2));
    if (horizon && y > size * 0.7f)
      return y < size * 0.7f + 2 ? outlineColour : clearColour;
    if (d > r)
      return clearColour;
    return d > r - 1.5f ? outlineColour : fill;
  };
}

// The night's crescent moon.
Shader crescent(float size)
{
  return [=](float x, float y)
  {
    const float r = size / 2 - 1;
    const float d = std::hypot(x - size / 2, y - size / 2);
    const float cut = std::hypot(x - size * 0.7f, y - size * 0.35f);
    if (d > r || cut < r * 0.8f)
      return clearColour;
    return d > r - 1.5f ? outlineColour : Colour{220, 224, 240, 255};
  };
}

// An objective's state: a disc with a mark (a tick, a cross, an upright bar, or none).
Shader objectiveIcon(Colour fill, char mark)
{
  return [=](float x, float y)
  {
    const float r = 10;
    const float d = std::hypot(x - 12, y - 12);
    if (d > r)
      return clearColour;
    if (d > r - 1.5f)
      return outlineColour;
    bool marked = false;
    if (mark == 'v')
      marked = distanceToSegment(x, y, {7, 12}, {11, 16}) < 1.6f ||
               distanceToSegment(x, y, {11, 16}, {17, 7}) < 1.6f;
    else if (mark == 'x')
      marked = distanceToSegment(x, y, {8, 8}, {16, 16}) < 1.6f ||
               distanceToSegment(x, y, {16, 8}, {8, 16}) < 1.6f;
    else if (mark == 'i')
      marked = (std::fabs(x - 12) < 1.5f && y > 10 && y < 18) || std::hypot(x - 12, y - 7) < 1.6f;
    return marked ? white : fill;
  };
}

// A supply bar: max pips, the first points of them filled in the side colour.
Shader supplyBar(int max, int points, Colour side)
{
  return [=](float x, float y)
  {
    const float w = 10.0f * static_cast<float>(std::max(max, 1)) + 2;
    if (onOutline(x, y, w, 12, 1))
      return outlineColour;
    const int pip = static_cast<int>((x - 1) / 10);
    const float inPip = x - 1 - 10.0f * static_cast<float>(pip);
    if (inPip < 1 || inPip > 9 || y < 2 || y > 10)
      return Colour{20, 26, 38, 255};
    return pip < points ? side : Colour{70, 74, 84, 255};
  };
}

Shader flat(Colour colour)
{
  return [colour](float, float) { return colour; };
}

// A curved meter's image: a quarter ring about its lower corner (right for the player's meter, left for
// the enemy's) in the side's colour; the highlights are white, so that the band's orange tints them.
std::vector<std::uint8_t> ringImage(int size, bool aboutRight, Colour colour)
{
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size) * 4, 0);
  for (int y = 0; y < size; ++y)
  {
    for (int x = 0; x < size; ++x)
    {
      const float cx = aboutRight ? static_cast<float>(size) : 0.0f;
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx,
                                 static_cast<float>(size) - (static_cast<float>(y) + 0.5f));
      const float outer = static_cast<float>(size) - 1;
      const float inner = outer * 0.7f;
      if (d > outer || d < inner)
        continue;
      const bool edge = d > outer - 1.5f || d < inner + 1.5f;
      const Colour c = edge ? outlineColour : colour;
      std::uint8_t* p =
          &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return rgba;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  std::vector<Frame> ingame = {
      Frame("core-ingame/flag-fr.png", 32, 20, tricolour()),
      Frame("core-ingame/flag-br.png", 32, 20, crossFlag()),
      Frame("core-ingame/icon-dawn.png", 24, 24, disc(24, Colour{240, 150, 60, 255}, true)),
      Frame("core-ingame/icon-day.png", 24, 24, disc(24, Colour{250, 214, 70, 255}, false)),
      Frame("core-ingame/icon-dusk.png", 24, 24, disc(24, Colour{170, 90, 140, 255}, true)),
      Frame("core-ingame/icon-night.png", 24, 24, crescent(24)),
      Frame("core-ingame/objective-blank.png", 24, 24, objectiveIcon(Colour{120, 124, 132, 255}, ' ')),
      Frame("core-ingame/objective-attained.png", 24, 24, objectiveIcon(Colour{60, 150, 70, 255}, 'v')),
      Frame("core-ingame/objective-failed.png", 24, 24, objectiveIcon(red, 'x')),
      Frame("core-ingame/objective-info.png", 24, 24, objectiveIcon(Colour{60, 100, 190, 255}, 'i')),
      Frame("core-ingame/ap.png", 20, 20, disc(20, gold, false)),
      Frame("core-ingame/ap-silver.png", 20, 20, disc(20, silver, false)),
  };
  // The supply bars of both sample sides, for maxima up to 5.
  for (const auto& [code, colour] :
       {std::pair{std::string("fr"), frenchBlue}, std::pair{std::string("br"), red}})
  {
    for (int max = 1; max <= 5; ++max)
    {
      for (int points = 0; points <= max; ++points)
      {
        ingame.emplace_back("core-ingame/vp-" + std::to_string(max) + "-" + code + "-" +
                                std::to_string(points) + ".png",
                            10 * max + 2, 12, supplyBar(max, points, colour));
      }
    }
  }
  std::vector<Frame> meter = {
      // The strip takes the side colour; the bar over it is dark, so that the lost part reads.
      Frame("core-ingame-la8-ui/losses-meter-bg.png", 100, 14, flat(white)),
      Frame("core-ingame-la8-ui/losses-meter-fg.png", 100, 14, flat(Colour{24, 24, 28, 230})),
  };
  for (std::vector<Frame>* frames : {&ingame, &meter})
  {
    for (Frame& frame : *frames)
    {
      frame.samples = frame.name.find("losses-meter") != std::string::npos ? 1 : 4;
    }
  }
  if (!writeSheet(output + "/core-ingame", "core-ingame-hud", "core-ingame-hud", ingame, {256, 2, true}) ||
      !writeSheet(output, "core-ingame-la8-ui", "core-ingame-la8-ui", meter, {128, 2, true}))
  {
    return 1;
  }
  constexpr int ring = 96;
  for (const auto& [name, aboutRight, colour] :
       {std::tuple{"losses-meter-friendly.png", true, Colour{70, 110, 230, 255}},
        std::tuple{"losses-meter-friendly-highlight.png", true, white},
        std::tuple{"losses-meter-enemy.png", false, Colour{220, 60, 50, 255}},
        std::tuple{"losses-meter-enemy-highlight.png", false, white}})
  {
    if (!writePng(output + "/" + name, ringImage(ring, aboutRight, colour), ring, ring))
    {
      std::fprintf(stderr, "cannot write %s/%s\n", output.c_str(), name);
      return 1;
    }
  }
  return 0;
}
