// Draws the battle screen's button art and writes it as one sheet, <output
// folder>/core-ingame/core-ingame.png with core-ingame.plist beside it:
//   tarvel-buttonsheets <bundle folder> <output folder>
// The order buttons (force march, join, unjoin, rally, formations, leader merge and select, cargo,
// off-map support) are flat plates with an outline, one colour per kind, darker when pressed and with
// a light rim when selected; the overlay stretches them as nine-slice images under their captions. The
// weapon buttons are square icons, one per "buttonimage" the bundle's weapons name, with a marked form
// for the chosen weapon, and a grey cross laid over a weapon that has fired. The projectiles that the
// weapons fire are drawn on the same sheet (under the names their blueprints give), since every battle
// loads it.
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

// The frame names ("f" of the projectile component, with ".png") of the projectiles that the bundle's
// weapons fire, read from their blueprints under <bundle>/data/blueprints.
std::set<std::string> projectileFrames(const std::filesystem::path& bundle)
{
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(bundle / "data" / "weapons", error))
  {
    if (entry.path().extension() != ".json")
    {
      continue;
    }
    const rapidjson::Document weapon = readJson(entry.path());
    if (!weapon.IsObject() || !weapon.HasMember("projectile") || !weapon["projectile"].IsString())
    {
      continue;
    }
    const rapidjson::Document blueprint =
        readJson(bundle / "data" / "blueprints" / (std::string(weapon["projectile"].GetString()) + ".json"));
    if (!blueprint.IsObject() || !blueprint.HasMember("components") || !blueprint["components"].IsObject())
    {
      continue;
    }
    const rapidjson::Value& components = blueprint["components"];
    if (components.HasMember("proj") && components["proj"].IsObject() && components["proj"].HasMember("f") &&
        components["proj"]["f"].IsString())
    {
      names.insert(std::string(components["proj"]["f"].GetString()) + ".png");
    }
  }
  return names;
}

// A projectile in flight, pointing up the frame (the way it flies once the map turns it along its
// course): balls of iron or lead are round with a glint; shells, grenades and bolts are elongated with a
// lighter nose; beams are a long glowing streak. The frame is the shape's size plus a pixel of margin.
struct ProjectileArt
{
  int width;
  int height;
  Shader shade;
};

ProjectileArt projectileArt(const std::string& frame)
{
  const auto names = [&frame](std::initializer_list<const char*> parts)
  {
    return std::any_of(parts.begin(), parts.end(),
                       [&frame](const char* part) { return frame.find(part) != std::string::npos; });
  };
  const auto ball = [](int size, Colour fill)
  {
    const float r = static_cast<float>(size) / 2.0f;
    return ProjectileArt{size + 2, size + 2, [=](float x, float y)
                         {
                           const float d = std::hypot(x - r - 1.0f, y - r - 1.0f);
                           if (d > r)
                           {
                             return clearColour;
                           }
                           if (d > r - 1.0f)
                           {
                             return outlineColour;
                           }
                           // The glint towards the upper left.
                           if (std::hypot(x - r * 0.7f - 1.0f, y - r * 0.7f - 1.0f) < r * 0.35f)
                           {
                             return shadeOf(fill, 2.4f);
                           }
                           return fill;
                         }};
  };
  const auto elongated = [](int width, int height, Colour body, Colour nose, bool glow)
  {
    const float halfWidth = static_cast<float>(width) / 2.0f;
    const float length = static_cast<float>(height);
    return ProjectileArt{width + 2, height + 2, [=](float x, float y)
                         {
                           const float across = std::abs(x - halfWidth - 1.0f) / halfWidth;
                           const float along = (y - 1.0f) / length; // 0 at the nose, 1 at the base
                           if (along < 0.0f || along > 1.0f)
                           {
                             return clearColour;
                           }
                           // A rounded nose over the first third of the length.
                           const float reach = along < 0.33f ? std::sqrt(along / 0.33f) : 1.0f;
                           if (across > reach)
                           {
                             return clearColour;
                           }
                           if (glow)
                           {
                             const float t = std::clamp(1.0f - across, 0.0f, 1.0f);
                             return Colour{static_cast<std::uint8_t>(body.r + (nose.r - body.r) * t),
                                           static_cast<std::uint8_t>(body.g + (nose.g - body.g) * t),
                                           static_cast<std::uint8_t>(body.b + (nose.b - body.b) * t),
                                           static_cast<std::uint8_t>(160 + 95 * t)};
                           }
                           if (across > reach - 1.0f / halfWidth)
                           {
                             return outlineColour;
                           }
                           return along < 0.3f ? nose : body;
                         }};
  };
  if (names({"beam"}))
  {
    return elongated(4, 22, Colour{90, 170, 255, 255}, Colour{235, 245, 255, 255}, true);
  }
  if (names({"bolt"}))
  {
    return elongated(4, 12, Colour{240, 120, 40, 255}, Colour{255, 236, 170, 255}, true);
  }
  if (names({"ap-shell"}))
  {
    return elongated(6, 14, Colour{176, 140, 62, 255}, Colour{60, 60, 66, 255}, false);
  }
  if (names({"shell"}))
  {
    return elongated(8, 12, Colour{64, 64, 72, 255}, Colour{150, 116, 60, 255}, false);
  }
  if (names({"grenade"}))
  {
    return elongated(6, 9, Colour{86, 98, 60, 255}, Colour{150, 150, 120, 255}, false);
  }
  if (names({"roundshot"}))
  {
    return ball(10, Colour{46, 46, 54, 255});
  }
  // Musket and rifle balls, bullets.
  return ball(5, Colour{96, 96, 104, 255});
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
  // The projectiles of the weapons, drawn in flight.
  for (const std::string& name : projectileFrames(argv[1]))
  {
    ProjectileArt art = projectileArt(name);
    frames.emplace_back(name, art.width, art.height, std::move(art.shade));
  }
  for (Frame& frame : frames)
  {
    frame.samples = frame.width == kPlate ? 1 : 4;
  }
  const std::string folder = std::string(argv[2]) + "/core-ingame";
  return writeSheet(folder, "core-ingame", "core-ingame", frames, {512, 2, true}) ? 0 : 1;
}
