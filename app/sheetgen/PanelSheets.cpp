// Draws the art of the battle screen's unit panels for one mod (the sample bundle or an era's mod
// beside it), into <mod>/art/sd/:
// - unit-panels/: the statistics views' frames named "core-ingame/..." (value bars of 5 and 8 units with
//   their alternate bars, weapon tabs and their icons, weapon, unit and faction panels, action buttons,
//   quality, faction and fire icons), the unit info panel's small icons and the side flags;
// - help/: the help icon "help/weapon-<helpicon>.png" of every weapon of <mod>/data/weapons;
// - help2-unit-images/: a picture "help2-unit-images/<blueprint>.png" of every unit blueprint.
#include "app/sheetgen/SheetDrawing.h"
#include "app/sheetgen/UnitPictures.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sheetgen;

namespace
{

// Builds lists of named frames for one mod folder, each frame with a shader that gives the colour
// at a point, and hands each list to writeSheet as a sheet. The panel frames are mostly fixed,
// with two flags added per side code, while the help icons and unit pictures depend wholly on the
// files found. Names and codes taken from those files pass through sets, so each appears once and
// in sorted order. Shaders measure in the frame's own pixels with y growing downwards, and several
// have their size written in, so such a shader and its frame's size have to be changed together.
const Colour kPanel{34, 44, 62, 255};
const Colour kLine{196, 176, 120, 255};
const Colour kGold{232, 206, 96, 255};
const Colour kGrey{110, 110, 110, 255};
const Colour kRed{200, 60, 50, 255};
const Colour kBlue{70, 110, 190, 255};

Shader panelShader(int w, int h, Colour fill, Colour line)
{
  // The border is 2 pixels wide on each side: at a width of 32 it covers x below 2 and from 30 on.
  return [=](float x, float y) -> Colour
  {
    const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
    return edge ? line : fill;
  };
}

// A bar of n units: filled units with a dark gap between them.
Shader valueBar(int units, int w, int h, Colour fill)
{
  return [=](float x, float y) -> Colour
  {
    // Dividing in floating point gives equal shares even when the width is no multiple of the
    // units. With 5 units on 60 pixels each is 12 wide: the first pixel is the gap and the other
    // 11 are filled. The gap and the top and bottom rows are transparent.
    const float unit = static_cast<float>(w) / static_cast<float>(units);
    const float inUnit = std::fmod(x, unit);
    if (y < 1 || y >= h - 1 || inUnit < 1.0f)
    {
      return clearColour;
    }
    return fill;
  };
}

Shader discShader(int size, Colour fill, Colour ring)
{
  return [=](float x, float y) -> Colour
  {
    // The ring lies between r - 3 and r - 0.5, so it is 2.5 pixels wide at any size and the fill
    // takes what is left: a radius of 9 at size 24, but only 3 at size 12.
    const float r = size / 2.0f;
    const float d = std::hypot(x - r, y - r);
    if (d > r - 0.5f)
    {
      return clearColour;
    }
    return d > r - 3.0f ? ring : fill;
  };
}

// A weapon tab icon: a disc with a mark telling primary (one bar), secondary (two bars) or destroyed
// (a cross); fired tabs are dimmed, the chosen one ringed in gold.
Shader weaponIcon(const std::string& kind, bool shot, bool selected)
{
  // Firing dims the disc alone; the marks and the ring keep their colours.
  const Colour base = shot ? shadeOf(kBlue, 0.55f) : kBlue;
  // The capture copies kind. That matters because the parameter refers to the caller's string,
  // which may be gone by the time the frame is drawn.
  return [=](float x, float y) -> Colour
  {
    const float d = std::hypot(x - 12, y - 12);
    if (d > 11.5f)
    {
      return clearColour;
    }
    // The ring is settled before the marks, so the strokes of the cross end at it.
    if (d > 9.5f)
    {
      return selected ? kGold : outlineColour;
    }
    // On a 24 pixel icon x = y is one diagonal and x + y = 24 the other.
    if (kind == "destroyed" && (std::fabs(x - y) < 1.6f || std::fabs(x + y - 24) < 1.6f))
    {
      return kRed;
    }
    if (kind == "primary" && std::fabs(x - 12) < 1.6f && y > 6 && y < 18)
    {
      return kGold;
    }
    if (kind == "secondary" && (std::fabs(x - 9) < 1.4f || std::fabs(x - 15) < 1.4f) && y > 6 && y < 18)
    {
      return kGold;
    }
    if (kind == "melee" && std::fabs(x - y) < 1.6f && x > 5 && x < 19)
    {
      return kGold;
    }
    // A kind without a mark of its own comes out as a plain disc.
    return base;
  };
}

// n chevrons for the troop quality (a levy gets a bare dot).
Shader qualityIcon(int chevrons)
{
  return [=](float x, float y) -> Colour
  {
    if (chevrons == 0)
    {
      return std::hypot(x - 12, y - 12) < 4 ? kGold : clearColour;
    }
    for (int i = 0; i < chevrons; ++i)
    {
      // The tips lie at 4, 8.5, 13 and 17.5, and the arms drop by up to 4.5 towards the sides.
      // Four chevrons just fit into 24 pixels, since 17.5 + 4.5 + 1.3 = 23.3.
      const float top = 4.0f + 4.5f * static_cast<float>(i);
      const float v = top + std::fabs(x - 12) * 0.5f;
      if (x > 3 && x < 21 && std::fabs(y - v) < 1.3f)
      {
        return kGold;
      }
    }
    return clearColour;
  };
}

// Two horizontal stripes whose colours come from the side's code.
Shader flagShader(const std::string& code)
{
  // Dividing by 7 and by 49 lets the three channels differ from one another. Each lies between 60
  // and 60 + 179 = 239, so the cast to a byte loses nothing; a hash of 1000 would give 160, 202
  // and 80. The standard leaves the values of std::hash open, so another standard library may
  // paint other colours.
  std::size_t hash = std::hash<std::string>{}(code);
  const Colour top{static_cast<std::uint8_t>(60 + hash % 180),
                   static_cast<std::uint8_t>(60 + (hash / 7) % 180),
                   static_cast<std::uint8_t>(60 + (hash / 49) % 180), 255};
  const Colour bottom = shadeOf(top, 0.5f);
  return [=](float x, float y) -> Colour
  {
    if (x < 1 || y < 1 || x >= 35 || y >= 23)
    {
      return outlineColour;
    }
    return y < 12 ? top : bottom;
  };
}

// The flag of a side by its code, 36 x 24: the sample's two nations get their own (a blue, white and
// red tricolour; a red cross edged in white on blue), any other side its code's two shades.
Shader nationFlag(const std::string& code)
{
  const Colour blue{40, 70, 170, 255};
  const Colour white{240, 240, 236, 255};
  const Colour navy{30, 40, 110, 255};
  if (code == "fr")
  {
    return [=](float x, float y) -> Colour
    {
      if (x < 1 || y < 1 || x >= 35 || y >= 23)
      {
        return outlineColour;
      }
      return x < 12 ? blue : (x < 24 ? white : kRed);
    };
  }
  if (code == "br")
  {
    return [=](float x, float y) -> Colour
    {
      if (x < 1 || y < 1 || x >= 35 || y >= 23)
      {
        return outlineColour;
      }
      const float dx = std::fabs(x - 18);
      const float dy = std::fabs(y - 12);
      // The red arms reach 2.5 pixels from the centre lines and the white edge 4.5. Red has to be
      // tested first, because its points also pass the white test.
      if (dx < 2.5f || dy < 2.5f)
      {
        return kRed;
      }
      return dx < 4.5f || dy < 4.5f ? white : navy;
    };
  }
  // The codes are compared exactly, so "FR" in capitals ends up here too.
  return flagShader(code);
}

// A shield with a bar on the side it guards: front (top), flank (right) or rear (bottom).
Shader armourIcon(int side)
{
  return [=](float x, float y) -> Colour
  {
    if (std::hypot(x - 8, y - 8) > 7.5f)
    {
      return clearColour;
    }
    // Any side other than 0, 1 or 2 gives the plain grey disc.
    const bool bar = (side == 0 && y < 5) || (side == 1 && x > 11) || (side == 2 && y > 11);
    return bar ? kGold : kGrey;
  };
}

Shader arrowIcon(Colour colour)
{
  return [=](float x, float y) -> Colour
  {
    // Shaft and head overlap between 9 and 11, so no seam shows. The head reaches 6 pixels up and
    // down at x = 9 and closes to a point at x = 15.
    const bool shaft = std::fabs(y - 8) < 1.5f && x > 2 && x < 11;
    const bool head = x >= 9 && x < 15 && std::fabs(y - 8) < (15 - x);
    return shaft || head ? colour : clearColour;
  };
}

Shader triangleIcon()
{
  // The half-width is 12 - y, nearly 8 at the top and 0 at y = 12, so the triangle points down.
  return [](float x, float y) -> Colour
  { return y > 4 && y < 12 && std::fabs(x - 8) < (12 - y) ? kGold : clearColour; };
}

bool readJson(const std::filesystem::path& path, rapidjson::Document& document)
{
  // A file that cannot be opened leaves the text empty, which fails to parse, so missing, broken
  // and non-object files all give false. After true the callers can use HasMember straight away.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  document.Parse(text.str().c_str());
  return !document.HasParseError() && document.IsObject();
}

std::vector<std::string> sideCodes(const std::filesystem::path& bundle)
{
  std::set<std::string> codes;
  const std::filesystem::path folder = bundle / "data/sides";
  // The iterator below takes no error code and would throw on a missing folder, so a mod without
  // sides is caught here and simply gets no flags.
  if (std::filesystem::is_directory(folder))
  {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      rapidjson::Document side;
      // The code comes from the file's contents, not from its name. Two files with the same code
      // give one entry, and a file without a string code is passed over.
      if (readJson(entry.path(), side) && side.HasMember("code") && side["code"].IsString())
      {
        codes.insert(side["code"].GetString());
      }
    }
  }
  return {codes.begin(), codes.end()};
}

std::vector<Frame> panelFrames(const std::filesystem::path& bundle)
{
  const std::string p = "core-ingame/";
  std::vector<Frame> frames;
  for (int units : {5, 8})
  {
    // The unit count appears twice in the name, as in "valuebar_5_5.png". At 12 pixels per unit
    // the two bars are 60 and 96 pixels wide.
    const std::string base = p + "valuebar_" + std::to_string(units) + "_" + std::to_string(units);
    frames.emplace_back(base + ".png", units * 12, 12, valueBar(units, units * 12, 12, kGold));
    frames.emplace_back(base + "_alternate.png", units * 12, 12, valueBar(units, units * 12, 12, kBlue));
  }
  frames.emplace_back(p + "valuebar-back.png", 16, 12,
                      panelShader(16, 12, Colour{20, 26, 38, 255}, Colour{60, 66, 80, 255}));
  for (int n = 1; n <= 3; ++n)
  {
    frames.emplace_back(p + "tab-" + std::to_string(n) + ".png", 32, 20, panelShader(32, 20, kPanel, kLine));
    frames.emplace_back(p + "tab-" + std::to_string(n) + "-selected.png", 32, 20,
                        panelShader(32, 20, Colour{70, 96, 140, 255}, kGold));
  }
  // Each mix of kind, fired and chosen gets its own frame, 4 * 2 * 2 = 16 in all. "-shot" goes
  // before "-selected", as in "icon-primary-shot-selected.png".
  for (const std::string kind : {"primary", "secondary", "destroyed", "melee"})
  {
    for (bool shot : {false, true})
    {
      for (bool selected : {false, true})
      {
        frames.emplace_back(p + "icon-" + kind + (shot ? "-shot" : "") + (selected ? "-selected" : "") +
                                ".png",
                            24, 24, weaponIcon(kind, shot, selected));
      }
    }
  }
  const Colour off{28, 30, 34, 255};
  for (const std::string panel : {"panel-weapon", "panel-unitinfo", "panel-faction"})
  {
    frames.emplace_back(p + panel + ".png", 32, 32, panelShader(32, 32, kPanel, kLine));
    frames.emplace_back(p + panel + "-off.png", 32, 32, panelShader(32, 32, off, kGrey));
  }
  frames.emplace_back(p + "panel-weapon-selected.png", 32, 32,
                      panelShader(32, 32, Colour{44, 58, 84, 255}, kGold));
  frames.emplace_back(p + "button-action.png", 32, 32, panelShader(32, 32, Colour{70, 96, 140, 255}, kLine));
  frames.emplace_back(p + "button-action-pressed.png", 32, 32,
                      panelShader(32, 32, Colour{46, 64, 98, 255}, kGold));
  frames.emplace_back(p + "button-action-disabled.png", 32, 32, panelShader(32, 32, off, kGrey));
  // The position in this list is also the number of chevrons: levy is 0 and gets the dot, elite is
  // 4. Changing the order changes the marks.
  const char* qualities[] = {"levy", "raw", "average", "veteran", "elite"};
  for (int q = 0; q < 5; ++q)
  {
    frames.emplace_back(p + "icon-quality-" + qualities[q] + ".png", 24, 24, qualityIcon(q));
  }
  frames.emplace_back(p + "icon-directfire.png", 16, 16, arrowIcon(kGold));
  frames.emplace_back(p + "icon-indirectfire.png", 16, 16, arrowIcon(kRed));
  frames.emplace_back(p + "disclosure-triangle.png", 16, 16, triangleIcon());
  frames.emplace_back(p + "icon-flag.png", 36, 24, flagShader(""));
  frames.emplace_back(p + "icon-armour-front.png", 16, 16, armourIcon(0));
  frames.emplace_back(p + "icon-armour-flank.png", 16, 16, armourIcon(1));
  frames.emplace_back(p + "icon-armour-rear.png", 16, 16, armourIcon(2));
  frames.emplace_back(p + "icon-move.png", 16, 16, arrowIcon(Colour{120, 200, 120, 255}));
  frames.emplace_back(p + "icon-armour-piercing.png", 16, 16, arrowIcon(kGrey));
  frames.emplace_back(p + "icon-strength-soft.png", 16, 16,
                      discShader(16, Colour{120, 200, 120, 255}, outlineColour));
  frames.emplace_back(p + "icon-range.png", 12, 12, arrowIcon(kLine));
  frames.emplace_back(p + "icon-strength.png", 12, 12, discShader(12, kRed, outlineColour));
  // The same drawing as "icon-destroyed.png" under a second name.
  frames.emplace_back(p + "weapon-destroyed.png", 24, 24, weaponIcon("destroyed", false, false));
  for (const std::string& code : sideCodes(bundle))
  {
    // The faction icon takes the striped flag for every side, even where nationFlag has a design
    // of its own. For the remaining codes the two frames look alike.
    frames.emplace_back(p + "flag-" + code + ".png", 36, 24, nationFlag(code));
    frames.emplace_back(p + "icon-faction-" + code + ".png", 36, 24, flagShader(code));
  }
  return frames;
}

std::vector<Frame> helpFrames(const std::filesystem::path& bundle)
{
  // Weapons may share a help icon, and the set makes one frame of them.
  std::set<std::string> icons;
  const std::filesystem::path folder = bundle / "data/weapons";
  if (std::filesystem::is_directory(folder))
  {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      rapidjson::Document weapon;
      if (readJson(entry.path(), weapon) && weapon.HasMember("helpicon") && weapon["helpicon"].IsString())
      {
        icons.insert(weapon["helpicon"].GetString());
      }
    }
  }
  std::vector<Frame> frames;
  for (const std::string& icon : icons)
  {
    const std::size_t hash = std::hash<std::string>{}(icon);
    // Works like the colours in flagShader, but each channel lies between 80 and 80 + 149 = 229.
    const Colour fill{static_cast<std::uint8_t>(80 + hash % 150),
                      static_cast<std::uint8_t>(80 + (hash / 11) % 150),
                      static_cast<std::uint8_t>(80 + (hash / 121) % 150), 255};
    frames.emplace_back("help/weapon-" + icon + ".png", 24, 24, discShader(24, fill, outlineColour));
  }
  return frames;
}

std::vector<Frame> unitPictures(const std::filesystem::path& bundle)
{
  std::vector<Frame> frames;
  const std::filesystem::path folder = bundle / "data/blueprints";
  std::set<std::string> names;
  if (std::filesystem::is_directory(folder))
  {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      // An entry counts whatever its extension, and its contents are not read: coat and kind of
      // unit are both worked out from the name alone.
      names.insert(entry.path().stem().string());
    }
  }
  for (const std::string& name : names)
  {
    frames.emplace_back("help2-unit-images/" + name + ".png", 32, 32,
                        unitPicture(coatOf(name), unitKindOf(name)));
  }
  return frames;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <mod folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path bundle = argv[1];
  const std::filesystem::path art = bundle / "art/sd";
  bool written =
      writeSheet(art / "unit-panels", "unit-panels", "unit-panels", panelFrames(bundle), {256, 2, true});
  std::vector<Frame> help = helpFrames(bundle);
  // A mod without help icons gets no help sheet, and that does not count as a failure.
  if (!help.empty())
  {
    // The call stands to the left of && so that it runs even after an earlier sheet has failed.
    // The other way round, one failure would skip the sheets after it.
    written = writeSheet(art / "help", "help", "help", help, {256, 2, true}) && written;
  }
  std::vector<Frame> pictures = unitPictures(bundle);
  if (!pictures.empty())
  {
    written = writeSheet(art / "help2-unit-images", "help2-unit-images", "help2-unit-images", pictures,
                         {256, 2, true}) &&
              written;
  }
  return written ? 0 : 1;
}
