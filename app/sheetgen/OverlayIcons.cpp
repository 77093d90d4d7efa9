#include "app/sheetgen/OverlayIcons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace sheetgen
{

Shader unitSymbol(Colour side, Arm arm)
{
  return [=](float x, float y) -> Colour
  {
    const float left = 2, top = 5, right = 30, bottom = 27;
    if (x < left || x > right || y < top || y > bottom)
      return clearColour;
    if (x < left + 2 || x > right - 2 || y < top + 2 || y > bottom - 2)
      return outlineColour;
    const float cx = (left + right) / 2;
    const float cy = (top + bottom) / 2;
    switch (arm)
    {
    case Arm::Infantry:
      if (distanceToSegment(x, y, {left, top}, {right, bottom}) < 1.2f ||
          distanceToSegment(x, y, {left, bottom}, {right, top}) < 1.2f)
        return outlineColour;
      break;
    case Arm::Cavalry:
      if (distanceToSegment(x, y, {left, bottom}, {right, top}) < 1.2f)
        return outlineColour;
      break;
    case Arm::Artillery:
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 16)
        return outlineColour;
      break;
    case Arm::General:
      if (std::fabs(x - cx) / 7 + std::fabs(y - cy) / 7 < 1)
        return Colour{240, 200, 40, 255};
      if (std::fabs(x - cx) / 8.5f + std::fabs(y - cy) / 8.5f < 1)
        return outlineColour;
      break;
    }
    return side;
  };
}

namespace
{

// The status overlays' sheet: health bars and the small icons drawn over units, on a transparent page.
// Every icon is a flat shape in a dark outline so that it reads over terrain of any colour.
constexpr Colour barOutline{16, 16, 16, 255};
constexpr Colour gold{236, 196, 52, 255};
constexpr Colour paper{244, 238, 220, 255};
constexpr Colour alarm{214, 40, 36, 255};

// A round badge: a light disc in a dark ring with a mark drawn by the inner shader over it.
Shader badge(float size, Colour fill, const std::function<bool(float, float)>& mark, Colour markColour)
{
  return [=](float x, float y) -> Colour
  {
    const float c = size / 2;
    const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
    if (d > c - 0.5f)
      return clearColour;
    if (d > c - 1.8f)
      return outlineColour;
    // The mark works on coordinates from -1 to 1 across the badge, y upwards.
    if (mark((x - c) / (c - 1.8f), (c - y) / (c - 1.8f)))
      return markColour;
    return fill;
  };
}

bool inStar(float x, float y, float outer)
{
  const float angle = std::atan2(x, y);
  const float radius = std::sqrt(x * x + y * y);
  const float sector = 2 * 3.14159265f / 5;
  const float local = std::fabs(std::remainder(angle, sector)) / (sector / 2);
  return radius < outer * (0.45f + 0.55f * (1 - local));
}

// A chevron pointing up, centred at height cy.
bool inChevron(float x, float y, float cy)
{
  return std::fabs(y - (cy - std::fabs(x) * 0.8f)) < 0.17f && std::fabs(x) < 0.7f;
}

Shader healthBar(int width, int height, Colour fill)
{
  return [=](float x, float y) -> Colour
  {
    if (x < 1 || y < 1 || x > static_cast<float>(width) - 1 || y > static_cast<float>(height) - 1)
      return barOutline;
    // A lighter upper half gives the bar some shape.
    if (y < static_cast<float>(height) / 2)
      return Colour{static_cast<std::uint8_t>(std::min(255, fill.r + 40)),
                    static_cast<std::uint8_t>(std::min(255, fill.g + 40)),
                    static_cast<std::uint8_t>(std::min(255, fill.b + 40)), 255};
    return fill;
  };
}

// An arrow from the badge's edge towards its centre, from the given direction (degrees, 0 = from the
// left), for the flank and rear attack markers.
bool inArrow(float x, float y, float fromDegrees)
{
  const float a = fromDegrees * 3.14159265f / 180;
  // Rotate the point so that the arrow always runs along +x.
  const float u = x * std::cos(a) + y * std::sin(a);
  const float v = -x * std::sin(a) + y * std::cos(a);
  if (u > -0.75f && u < 0.1f && std::fabs(v) < 0.16f)
    return true;
  return u >= 0.1f && u < 0.7f && std::fabs(v) < (0.7f - u) * 0.9f;
}

std::vector<Frame> overlayIconFrames(const rapidjson::Document& mod,
                                     const std::vector<std::string>& rangedWeapons, const std::string& sheet)
{
  const std::string prefix = sheet + "/";
  constexpr int icon = 12;
  std::vector<Frame> frames = {
      {prefix + "health-bar-empty.png", 34, 6, healthBar(34, 6, {70, 62, 56, 255})},
      {prefix + "health-bar.png", 34, 6, healthBar(34, 6, {64, 184, 64, 255})},
      // Troop quality: a grey dot for levies, one chevron for raw troops, two for veterans, a star for
      // the elite ("Average" shows nothing).
      {prefix + "icon-quality-levy.png", icon, icon,
       badge(
           icon, {170, 170, 170, 255}, [](float x, float y) { return x * x + y * y < 0.12f; },
           outlineColour)},
      {prefix + "icon-quality-raw.png", icon, icon,
       badge(
           icon, paper, [](float x, float y) { return inChevron(x, y, 0.2f); }, outlineColour)},
      {prefix + "icon-quality-veteran.png", icon, icon,
       badge(
           icon, paper, [](float x, float y) { return inChevron(x, y, 0.45f) || inChevron(x, y, -0.05f); },
           outlineColour)},
      {prefix + "icon-quality-elite.png", icon, icon,
       badge(
           icon, paper, [](float x, float y) { return inStar(x, y, 0.85f); }, gold)},
      // Mounting: an upward arrow.
      {prefix + "icon-can-mount.png", icon, icon,
       badge(icon, paper, [](float x, float y) { return inArrow(x, y, 90); }, {40, 90, 190, 255})},
      // Disruption: a red badge crossed by a pale zigzag.
      {prefix + "cohesion-disrupted.png", icon, icon,
       badge(
           icon, alarm,
           [](float x, float y)
           { return std::fabs(y - 0.5f * std::sin(x * 5)) < 0.18f && std::fabs(x) < 0.75f; },
           paper)},
      // Low ammunition: three cartridges, the last one spent.
      {prefix + "low-ammo.png", icon, icon,
       badge(
           icon, {250, 222, 120, 255},
           [](float x, float y)
           {
             for (float cx : {-0.45f, 0.0f})
               if (std::fabs(x - cx) < 0.14f && std::fabs(y) < 0.5f)
                 return true;
             return std::fabs(x - 0.45f) < 0.14f && y > -0.5f && y < -0.2f;
           },
           outlineColour)},
      {prefix + "icon-leader-joined.png", icon, icon,
       badge(
           icon, {40, 60, 120, 255}, [](float x, float y) { return inStar(x, y, 0.9f); }, gold)},
      // Weapons destroyed after the buff icons: a broken barrel, half or wholly red.
      {prefix + "buff-some-weapons-destroyed.png", icon, icon,
       badge(
           icon, paper,
           [](float x, float y)
           { return std::fabs(x - y) < 0.2f && std::fabs(x) < 0.7f && std::fabs(x + 0.05f) > 0.12f; },
           alarm)},
      {prefix + "buff-all-weapons-destroyed.png", icon, icon,
       badge(
           icon, alarm,
           [](float x, float y)
           { return (std::fabs(x - y) < 0.2f || std::fabs(x + y) < 0.2f) && std::fabs(x) < 0.7f; },
           paper)},
      // Floating markers of an attack into the flank (from the side) and the rear (from behind).
      {prefix + "flank-attack-symbol-ranged.png", 16, 16,
       badge(
           16, {250, 200, 60, 255}, [](float x, float y) { return inArrow(x, y, 0); }, outlineColour)},
      {prefix + "rear-attack-symbol-ranged.png", 16, 16,
       badge(
           16, {240, 120, 40, 255}, [](float x, float y) { return inArrow(x, y, -90); }, outlineColour)},
  };
  // The buffs the mod shows as still icons, by their dashed names.
  const std::map<std::string, std::function<bool(float, float)>> buffMarks = {
      {"immobilised", [](float x, float y) { return std::fabs(y) < 0.2f && std::fabs(x) < 0.7f; }},
      {"weapon-destroyed", [](float x, float y) { return std::fabs(x - y) < 0.2f && std::fabs(x) < 0.7f; }},
      {"crew-stunned", [](float x, float y) { return std::fabs(x * x + y * y - 0.3f) < 0.12f; }},
      {"gone-to-ground", [](float x, float y) { return inArrow(x, y, 90 + 180); }},
      {"suppressed", [](float x, float y)
       { return std::fabs(x) < 0.7f && (std::fabs(y - 0.35f) < 0.13f || std::fabs(y + 0.2f) < 0.13f); }},
      {"alert", [](float x, float y)
       { return std::fabs(x) < 0.15f && ((y > -0.15f && y < 0.75f) || (y > -0.7f && y < -0.4f)); }},
      {"encamped", [](float x, float y) { return y > -0.5f && y < 0.6f - std::fabs(x) * 1.3f; }},
  };
  if (mod.HasMember("buffs") && mod["buffs"].IsObject())
  {
    for (const auto& buff : mod["buffs"].GetObject())
    {
      if (!buff.value.IsObject() || !buff.value.HasMember("visual") || !buff.value["visual"].IsString() ||
          std::string(buff.value["visual"].GetString()) != "Still")
        continue;
      std::string dashed;
      for (const char c : std::string(buff.name.GetString()))
      {
        if (std::isupper(static_cast<unsigned char>(c)) != 0 && !dashed.empty())
          dashed += '-';
        dashed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      const auto mark = buffMarks.find(dashed);
      if (mark == buffMarks.end())
        continue;
      frames.push_back({prefix + "buff-" + dashed + ".png", icon, icon,
                        badge(icon, {236, 226, 200, 255}, mark->second, {60, 52, 44, 255})});
    }
  }
  // The unit-type icon of each ranged weapon: a ball for guns, a musket for small arms.
  for (const std::string& weapon : rangedWeapons)
  {
    const bool gun =
        weapon.find("cannon") != std::string::npos || weapon.find("howitzer") != std::string::npos;
    frames.push_back(
        {prefix + "icon-unit-" + weapon + ".png", icon, icon,
         badge(icon, paper,
               gun ? std::function<bool(float, float)>([](float x, float y) { return x * x + y * y < 0.25f; })
                   : std::function<bool(float, float)>(
                         [](float x, float y) { return std::fabs(x + y) < 0.17f && std::fabs(x) < 0.75f; }),
               outlineColour)});
  }
  // The morph icons the interpenetration types name on this sheet: the arm's mark of the unit symbols.
  if (mod.HasMember("interpenetrationtypes") && mod["interpenetrationtypes"].IsObject())
  {
    for (const auto& type : mod["interpenetrationtypes"].GetObject())
    {
      if (!type.value.IsObject() || !type.value.HasMember("morphIcon") || !type.value["morphIcon"].IsString())
        continue;
      const std::string name = type.value["morphIcon"].GetString();
      if (name.rfind(prefix, 0) != 0)
        continue;
      const std::string arm = type.name.GetString();
      const Arm shown = arm == "cavalry"     ? Arm::Cavalry
                        : arm == "artillery" ? Arm::Artillery
                        : arm == "general"   ? Arm::General
                                             : Arm::Infantry;
      const Shader symbol = unitSymbol({236, 226, 200, 255}, shown);
      // The 32-pixel unit symbol shrunk into a 14-pixel icon.
      frames.push_back(
          {name, 14, 14, [symbol](float x, float y) { return symbol(x * 32 / 14, y * 32 / 14); }});
    }
  }
  return frames;
}

} // namespace

bool appendOverlayFrames(const std::filesystem::path& bundle, const std::string& sheet,
                         std::vector<Frame>& frames)
{
  const rapidjson::Document mod = readJson(bundle / "data" / "mod.json");
  if (!mod.IsObject())
  {
    std::fprintf(stderr, "cannot read %s\n", (bundle / "data" / "mod.json").c_str());
    return false;
  }
  // Ranged weapons are those that fire a projectile.
  std::vector<std::string> ranged;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(bundle / "data" / "weapons", error))
  {
    const rapidjson::Document weapon = readJson(entry.path());
    if (weapon.IsObject() && weapon.HasMember("projectile"))
      ranged.push_back(entry.path().stem().string());
  }
  std::sort(ranged.begin(), ranged.end());
  std::vector<Frame> icons = overlayIconFrames(mod, ranged, sheet);
  frames.insert(frames.end(), icons.begin(), icons.end());
  return true;
}

} // namespace sheetgen
