// Draws the battle screen's button art and writes it as one sheet, <output
// folder>/core-ingame/core-ingame.png with core-ingame.plist beside it:
//   tarvel-buttonsheets <bundle folder> <output folder>
// The order buttons (force march, join, unjoin, rally, formations, leader merge and select, cargo,
// off-map support) are flat plates with an outline, one colour per kind, darker when pressed and with
// a light rim when selected; the overlay stretches them as nine-slice images under their captions. The
// weapon buttons are square icons, one per "buttonimage" the bundle's weapons name, with a marked form
// for the chosen weapon, and a grey cross laid over a weapon that has fired.
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

constexpr int kPlate = 32;
constexpr int kIcon = 40;
constexpr Colour kRim{236, 214, 120, 255};

// A nine-slice plate: outline, a lighter top half, and (selected) a light rim inside the outline.
Shader plate(Colour fill, bool selected)
{
  return [=](float x, float y)
  {
    const float size = static_cast<float>(kPlate);
    const float edge = std::min(std::min(x, size - x), std::min(y, size - y));
    if (edge < 2.0f)
    {
      return outlineColour;
    }
    if (selected && edge < 4.0f)
    {
      return kRim;
    }
    return y < 14.0f ? shadeOf(fill, 1.15f) : fill;
  };
}

// The weapon icon's mark: a stroke for fire-arms, a ball for guns, a blade for close weapons.
Shader weaponIcon(const std::string& image, bool selected)
{
  const auto names = [&image](std::initializer_list<const char*> parts)
  {
    return std::any_of(parts.begin(), parts.end(),
                       [&image](const char* part) { return image.find(part) != std::string::npos; });
  };
  // The era mods' weapons too: tank guns and grenade launchers are guns, swords, spears and lances blades.
  const bool gun = names({"cannon", "howitzer", "tank-gun", "grenade"});
  const bool blade = names({"sabre", "bayonet", "melee", "sword", "knife", "spear", "lance", "javelin"});
  const Colour fill = blade ? Colour{120, 60, 54, 255}
                      : gun ? Colour{70, 70, 84, 255}
                            : Colour{58, 82, 62, 255};
  return [=](float x, float y)
  {
    const float size = static_cast<float>(kIcon);
    const float edge = std::min(std::min(x, size - x), std::min(y, size - y));
    if (edge < 2.0f)
    {
      return outlineColour;
    }
    if (selected && edge < 5.0f)
    {
      return kRim;
    }
    const Colour mark{232, 226, 206, 255};
    if (gun && std::hypot(x - 20.0f, y - 22.0f) < 8.0f)
    {
      return mark;
    }
    if (blade && distanceToSegment(x, y, Point{11.0f, 30.0f}, Point{30.0f, 10.0f}) < 2.5f)
    {
      return mark;
    }
    if (!gun && !blade && distanceToSegment(x, y, Point{8.0f, 26.0f}, Point{32.0f, 16.0f}) < 2.5f)
    {
      return mark;
    }
    return fill;
  };
}

// A grey cross over the icon of a weapon that has fired this turn.
Shader usedCross()
{
  return [](float x, float y)
  {
    const bool onCross = distanceToSegment(x, y, Point{6.0f, 6.0f}, Point{34.0f, 34.0f}) < 3.0f ||
                         distanceToSegment(x, y, Point{6.0f, 34.0f}, Point{34.0f, 6.0f}) < 3.0f;
    return onCross ? Colour{40, 40, 40, 200} : clearColour;
  };
}

// The "buttonimage" of every weapon file under <bundle>/data/weapons.
std::set<std::string> weaponImages(const std::filesystem::path& bundle)
{
  std::set<std::string> images;
  const std::filesystem::path folder = bundle / "data" / "weapons";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
  {
    if (entry.path().extension() != ".json")
    {
      continue;
    }
    const rapidjson::Document document = readJson(entry.path());
    if (document.IsObject() && document.HasMember("buttonimage") && document["buttonimage"].IsString())
    {
      images.insert(document["buttonimage"].GetString());
    }
  }
  return images;
}

// Combat analysis: the on-screen switch's icon, a bar chart on a round plate (gold when the analysis
// is on, grey when off), and the arrows that point from its panels at the two units.
Shader combatInfoIcon(bool on)
{
  const Colour fill = on ? Colour{196, 160, 60, 255} : Colour{110, 110, 116, 255};
  return [=](float x, float y)
  {
    const float r = std::hypot(x - 20.0f, y - 20.0f);
    if (r > 19.0f)
    {
      return clearColour;
    }
    if (r > 17.0f)
    {
      return outlineColour;
    }
    const Colour bar{240, 236, 222, 255};
    // Three bars standing on a common base line (y grows downwards in the picture).
    const bool inBar = (x >= 10.0f && x < 15.0f && y >= 20.0f && y < 29.0f) ||
                       (x >= 17.5f && x < 22.5f && y >= 14.0f && y < 29.0f) ||
                       (x >= 25.0f && x < 30.0f && y >= 9.0f && y < 29.0f);
    return inBar ? bar : fill;
  };
}

Shader combatArrow(bool pointsLeft)
{
  return [=](float x, float y)
  {
    // A triangle 24 wide and 32 high whose tip is at the middle of the pointing side.
    const float along = pointsLeft ? x : 24.0f - x;
    const float halfHeight = along * 16.0f / 24.0f;
    const float offset = std::fabs(y - 16.0f);
    if (offset > halfHeight)
    {
      return clearColour;
    }
    return offset > halfHeight - 2.0f || along > 22.0f ? outlineColour : Colour{232, 200, 80, 255};
  };
}

void addPlates(std::vector<Frame>& frames, const std::string& name, Colour fill, bool withPressed)
{
  frames.emplace_back("core-ingame/" + name + ".png", kPlate, kPlate, plate(fill, false));
  if (withPressed)
  {
    frames.emplace_back("core-ingame/" + name + "-pressed.png", kPlate, kPlate,
                        plate(shadeOf(fill, 0.7f), false));
  }
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <bundle folder> <output folder>\n", argv[0]);
    return 2;
  }
  const Colour march{64, 96, 150, 255};
  const Colour join{58, 120, 74, 255};
  const Colour unjoin{168, 120, 48, 255};
  const Colour rally{160, 56, 50, 255};
  const Colour formation{92, 78, 140, 255};
  const Colour leader{120, 100, 40, 255};
  const Colour cargo{70, 100, 110, 255};
  const Colour support{100, 70, 110, 255};
  std::vector<Frame> frames;
  addPlates(frames, "button-force-march", march, true);
  addPlates(frames, "button-join", join, true);
  addPlates(frames, "button-join-art", shadeOf(join, 0.85f), true);
  addPlates(frames, "button-unjoin", unjoin, true);
  addPlates(frames, "button-rally", rally, true);
  // The deployment panel's reinforcement button, shown pressed while its list is open.
  addPlates(frames, "button-reinforcement", shadeOf(march, 0.9f), true);
  // The formations of the sample mod's layouts and the interpenetration types a unit without one
  // shows.
  for (const char* name : {"line", "column", "square", "battery", "fusilier", "cannon", "infantry", "cavalry",
                           "artillery", "general"})
  {
    addPlates(frames, std::string("button-formation-") + name, formation, false);
  }
  for (const char* name : {"merge-general", "select-general", "select-artillery", "select-unit",
                           "merge-artillery", "merge-cavalry", "merge-infantry"})
  {
    addPlates(frames, std::string("button-formation-") + name, leader, false);
  }
  for (const char* name : {"button-stack", "button-container"})
  {
    addPlates(frames, name, cargo, true);
    frames.emplace_back(std::string("core-ingame/") + name + "-selected.png", kPlate, kPlate,
                        plate(cargo, true));
    frames.emplace_back(std::string("core-ingame/") + name + "-selected-pressed.png", kPlate, kPlate,
                        plate(shadeOf(cargo, 0.7f), true));
  }
  for (const char* name :
       {"button-para", "button-airstrike", "button-off-map-ship", "button-off-map-artillery"})
  {
    addPlates(frames, name, support, false);
  }
  for (const std::string& image : weaponImages(argv[1]))
  {
    frames.emplace_back("core-ingame/weapon-" + image + ".png", kIcon, kIcon, weaponIcon(image, false));
    frames.emplace_back("core-ingame/weapon-" + image + "-selected.png", kIcon, kIcon,
                        weaponIcon(image, true));
  }
  frames.emplace_back("core-ingame/weapon-used-overlay.png", kIcon, kIcon, usedCross());
  // Combat analysis: the switch's icons and the panels' arrows.
  frames.emplace_back("core-ingame/combatinfo-icon.png", kIcon, kIcon, combatInfoIcon(false));
  frames.emplace_back("core-ingame/combatinfo-icon-on.png", kIcon, kIcon, combatInfoIcon(true));
  frames.emplace_back("core-ingame/combat-analysis-arrow-left.png", 24, 32, combatArrow(true));
  frames.emplace_back("core-ingame/combat-analysis-arrow-right.png", 24, 32, combatArrow(false));
  for (Frame& frame : frames)
  {
    frame.samples = frame.width == kPlate ? 1 : 4;
  }
  const std::string folder = std::string(argv[2]) + "/core-ingame";
  return writeSheet(folder, "core-ingame", "core-ingame", frames, {512, 2, true}) ? 0 : 1;
}
