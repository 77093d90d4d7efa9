// Draws the combat analysis panels' row icons and writes them beside the other sheets:
//   tarvel-modifiericons <output folder> <mod folder>...
// writes core-ingame-4444-hdonly/core-ingame-4444-hdonly.png with its .plist and
// core-ingame-4444-ui/core-ingame-4444-ui.png with its .plist. The names are the ones the panels ask
// for: the fixed rows (measuring rows, base strength, die roll, indirect fire, shooting after moving,
// modified strength, close combat), one icon per modifier every given mod's tables name (its icon name turned
// from CamelCase into lowercase words joined by "-", as the panels do), the tank rules' modifier types,
// and the ranged weapons' own icons. Each is a rounded badge with a simple mark chosen from the words
// of its name; flat colours with a dark outline.
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

// Gathers the icon names the given mods call for into one sorted set, then gives each name a frame
// with a shader and packs the frames into two sheets. The part of a name before the slash picks
// the sheet, and the words after it pick the mark and the fill. Ranged weapon names are also kept
// in a set of their own, because they get the same barrel badge whatever their words say. The mods
// are read before anything is written, so an unreadable mod.json ends the run before either sheet
// is touched.
constexpr int kIconSize = 32;
constexpr const char* kRangedPrefix = "core-ingame-4444-hdonly/status-ranged-";
constexpr const char* kClosePrefix = "core-ingame-4444-hdonly/modifier-";

// A mark in badge coordinates: u to the right, v upwards, both -1 to 1 across the badge's inside.
using Mark = std::function<bool(float u, float v)>;

// The panels turn a modifier's icon name into lowercase words joined by "-".
std::string kebab(const std::string& text)
{
  // Each capital after the first character starts a new word, so "PartialCover" becomes
  // "partial-cover" and a run such as "HQ" becomes "h-q". Only A to Z count as capitals; digits,
  // dashes and other bytes pass through as they are.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    const char c = text[i];
    const bool capital = c >= 'A' && c <= 'Z';
    if (i > 0 && capital)
      out += '-';
    out += capital ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool has(const std::string& name, const char* word)
{
  // Matches anywhere in the name, also inside a longer word, so the order of the tests in iconFor
  // decides between several matches.
  return name.find(word) != std::string::npos;
}

// A rounded square of the fill colour with a dark rim and the mark on it.
Shader badge(Colour fill, Mark mark, Colour markColour)
{
  // Captures by value, because the shader is called after badge has returned and its parameters
  // are gone.
  return [=](float x, float y) -> Colour
  {
    // Distances are measured from a core square reaching 9 pixels from the centre at 16, and are
    // zero inside it. Flat sides therefore end at 9 + 6.5 = 15.5 pixels, and the corners come out
    // round with a radius of 6.5.
    const float half = kIconSize / 2.0f;
    const float dx = std::max(std::fabs(x - half) - (half - 7.0f), 0.0f);
    const float dy = std::max(std::fabs(y - half) - (half - 7.0f), 0.0f);
    const float corner = std::sqrt(dx * dx + dy * dy);
    if (corner > 6.5f)
      return clearColour;
    // The rim takes 5.0 to 6.5. It is tested before the mark, so a mark that runs too far is cut
    // off here and does not paint over the rim.
    if (corner > 5.0f)
      return outlineColour;
    // Thirteen pixels make one mark unit: x = 29 gives u = (29 - 16) / 13 = 1. The fill reaches 14
    // pixels out, so a mark is also asked about values slightly above 1. Rows count downwards,
    // hence half - y for v.
    const float inside = half - 3.0f;
    if (mark((x - half) / inside, (half - y) / inside))
      return markColour;
    return fill;
  };
}

bool segment(float u, float v, Point a, Point b, float width)
{
  // The width counts on either side of the line, so 0.1 draws a stroke 0.2 thick.
  return distanceToSegment(u, v, a, b) < width;
}

// The marks, each a plain shape.
bool star(float u, float v)
{
  const float angle = std::atan2(v, u);
  const float r = std::sqrt(u * u + v * v);
  // The cosine of 2.5 times the angle, without its sign, peaks five times in a full turn, and
  // taking off 1.5708 (90 degrees) puts one peak straight up. The edge lies at 0.35 + 0.4 = 0.75
  // on a peak and at 0.35 when 36 degrees away, where the cosine is 0. The third power narrows the
  // spikes.
  const float spike = 0.35f + 0.4f * std::pow(std::fabs(std::cos(2.5f * (angle - 1.5708f))), 3.0f);
  return r < spike;
}
bool arrowRight(float u, float v)
{
  // The shaft runs to 0.2 and the head starts at 0.1, so the overlap leaves no seam. The head
  // closes to a point at u = 0.7.
  return (std::fabs(v) < 0.16f && u > -0.7f && u < 0.2f) ||
         (u >= 0.1f && u < 0.7f && std::fabs(v) < 0.7f - u);
}
bool slope(float u, float v)
{
  return v < -0.6f + (u + 0.8f) * 0.8f && v > -0.6f && u > -0.8f && u < 0.8f;
}
bool tree(float u, float v)
{
  return (std::fabs(u) < 0.12f && v > -0.75f && v < -0.2f) || (u * u + (v - 0.2f) * (v - 0.2f) < 0.3f);
}
bool house(float u, float v)
{
  const bool wall = std::fabs(u) < 0.5f && v > -0.7f && v < 0.05f;
  // At its foot the roof reaches 0.6 to either side against 0.5 for the wall, which makes the
  // eaves. The door is cut out, so the badge's fill shows through it.
  const bool roof = v >= 0.05f && v < 0.65f - std::fabs(u);
  const bool door = std::fabs(u) < 0.13f && v > -0.7f && v < -0.3f;
  return (wall || roof) && !door;
}
bool wall(float u, float v)
{
  // Three courses of bricks.
  if (std::fabs(u) > 0.75f || v < -0.5f || v > 0.4f)
    return false;
  // The bounds above keep v + 0.5 and u + 1.0 from going negative, where fmod would give negative
  // remainders. Rows count from 0 at the bottom; row 1 is shifted by 0.25, half of a 0.5 brick, so
  // its joints fall between those of rows 0 and 2.
  const float row = std::floor((v + 0.5f) / 0.3f);
  const float offset = std::fmod(row, 2.0f) * 0.25f;
  const float joint = std::fmod(u + 1.0f + offset, 0.5f);
  return std::fmod(v + 0.5f, 0.3f) > 0.05f && joint > 0.06f;
}
bool waves(float u, float v)
{
  for (const float base : {-0.4f, 0.0f, 0.4f})
  {
    if (std::fabs(u) < 0.75f && std::fabs(v - base - 0.12f * std::sin(u * 6.0f)) < 0.08f)
      return true;
  }
  return false;
}
bool shield(float u, float v, bool half)
{
  // The lower edge rises from -0.7 in the middle to -0.7 + 0.6 * 0.9 = -0.16 at the sides, which
  // gives the point. With half set, only the left side is drawn.
  const bool outline = std::fabs(u) < 0.6f && v < 0.65f && v > -0.7f + std::fabs(u) * 0.9f;
  return outline && (!half || u < 0.0f);
}
bool chevrons(float u, float v, int count)
{
  for (int i = 0; i < count; ++i)
  {
    // The tips lie at 0.45, 0.05 and -0.35, and the arms drop 0.39 towards the sides. Three is the
    // most that fits: a fourth tip at -0.75 would send its arms below -1.1, beyond the fill.
    const float top = 0.45f - 0.4f * static_cast<float>(i);
    if (std::fabs(u) < 0.65f && std::fabs((top - std::fabs(u) * 0.6f) - v) < 0.1f)
      return true;
  }
  return false;
}
bool hollowBar(float u, float v)
{
  const bool box = std::fabs(u) < 0.6f && std::fabs(v) < 0.2f;
  const bool hole = std::fabs(u) < 0.45f && std::fabs(v) < 0.07f;
  return box && !hole;
}
bool formation(float u, float v, bool column)
{
  const bool block =
      column ? (std::fabs(u) < 0.25f && std::fabs(v) < 0.7f) : (std::fabs(u) < 0.75f && std::fabs(v) < 0.2f);
  // The absolute value mirrors the gaps about the middle. They fall at 0.25 to 0.31 and 0.55 to
  // 0.61, where the remainder is 0.06 or less.
  return block && std::fmod(std::fabs(column ? v : u) + 0.05f, 0.3f) > 0.06f;
}
bool square(float u, float v)
{
  const bool outer = std::fabs(u) < 0.6f && std::fabs(v) < 0.6f;
  const bool inner = std::fabs(u) < 0.35f && std::fabs(v) < 0.35f;
  return outer && !inner;
}
bool scattered(float u, float v)
{
  for (const Point p :
       {Point{-0.5f, 0.4f}, Point{0.3f, 0.5f}, Point{-0.1f, -0.1f}, Point{0.5f, -0.4f}, Point{-0.5f, -0.5f}})
  {
    if ((u - p.x) * (u - p.x) + (v - p.y) * (v - p.y) < 0.03f)
      return true;
  }
  return false;
}
bool horseshoe(float u, float v)
{
  const float r = std::sqrt(u * u + (v - 0.05f) * (v - 0.05f));
  return (r > 0.38f && r < 0.62f && v > -0.25f) ||
         (std::fabs(std::fabs(u) - 0.5f) < 0.12f && v > -0.65f && v <= -0.25f);
}
bool cartridge(float u, float v)
{
  // The bullet is the upper half of an ellipse whose divisors are squared half-axes: about 0.22
  // across, matching the case, and 0.45 high, so its tip is near v = 0.7.
  return (std::fabs(u) < 0.22f && v > -0.7f && v < 0.25f) ||
         (v >= 0.25f && (u * u) / 0.05f + (v - 0.25f) * (v - 0.25f) / 0.2f < 1.0f);
}
bool eye(float u, float v)
{
  const bool lid = (u * u) / 0.55f + (v * v) / 0.12f < 1.0f;
  const bool inner = (u * u) / 0.4f + (v * v) / 0.07f < 1.0f;
  return (lid && !inner) || u * u + v * v < 0.05f;
}
bool spike(float u, float v)
{
  return segment(u, v, {-0.6f, -0.6f}, {0.45f, 0.45f}, 0.1f) ||
         (u > 0.2f && v > 0.2f && u + v > 0.75f && u < 0.75f && v < 0.75f);
}
bool crack(float u, float v)
{
  // Each stroke starts where the one before it ends, so the zigzag has no gaps.
  return segment(u, v, {-0.2f, 0.75f}, {0.1f, 0.15f}, 0.09f) ||
         segment(u, v, {0.1f, 0.15f}, {-0.15f, -0.2f}, 0.09f) ||
         segment(u, v, {-0.15f, -0.2f}, {0.2f, -0.75f}, 0.09f);
}
bool die(float u, float v)
{
  const bool body = std::fabs(u) < 0.62f && std::fabs(v) < 0.62f;
  bool pip = false;
  for (const Point p : {Point{-0.3f, 0.3f}, Point{0.0f, 0.0f}, Point{0.3f, -0.3f}})
  {
    pip = pip || (u - p.x) * (u - p.x) + (v - p.y) * (v - p.y) < 0.018f;
  }
  return body && !pip;
}
bool arc(float u, float v)
{
  // Only the part of the circle above v = -0.45 is drawn. The head under its right end narrows
  // from 0.2 on either side at -0.45 to 0.05 at -0.75, so it points down.
  const float r = std::sqrt(u * u + (v + 0.5f) * (v + 0.5f));
  return (std::fabs(r - 0.7f) < 0.09f && v > -0.45f) || (u > 0.45f && u < 0.85f && v > -0.75f && v < -0.45f &&
                                                         std::fabs(u - 0.65f) < 0.2f - (-0.45f - v) * 0.5f);
}
bool movingShot(float u, float v)
{
  // Multiplying the coordinates by 1.3 shrinks the arrow to about 77 percent, and subtracting 0.3
  // first lifts it to leave room for the ball underneath.
  return arrowRight(u * 1.3f, (v - 0.3f) * 1.3f) || u * u + (v + 0.45f) * (v + 0.45f) < 0.06f;
}
bool target(float u, float v)
{
  const float r = std::sqrt(u * u + v * v);
  return std::fabs(r - 0.6f) < 0.09f || std::fabs(r - 0.3f) < 0.08f || r < 0.09f;
}
bool swords(float u, float v)
{
  // The two long strokes are the blades. The short ones cross them at right angles at (-0.4, -0.4)
  // and (0.4, -0.4) as guards, which puts the hilts at the bottom.
  return segment(u, v, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.09f) ||
         segment(u, v, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.09f) ||
         segment(u, v, {-0.55f, -0.25f}, {-0.25f, -0.55f}, 0.08f) ||
         segment(u, v, {0.25f, -0.55f}, {0.55f, -0.25f}, 0.08f);
}
bool barrel(float u, float v)
{
  return (std::fabs(v - 0.1f) < 0.13f && u > -0.5f && u < 0.75f) ||
         ((u + 0.3f) * (u + 0.3f) + (v + 0.25f) * (v + 0.25f) < 0.12f);
}
bool dot(float u, float v)
{
  return u * u + v * v < 0.12f;
}

constexpr Colour gold{232, 188, 48, 255};
constexpr Colour pale{240, 236, 226, 255};
constexpr Colour ground{120, 150, 90, 255};
constexpr Colour water{70, 120, 190, 255};
constexpr Colour stone{150, 140, 128, 255};
constexpr Colour quality{90, 80, 150, 255};
constexpr Colour troops{170, 80, 60, 255};
constexpr Colour fire{196, 110, 40, 255};
constexpr Colour steel{96, 104, 118, 255};

// The badge of an icon name: its mark from the words of the name.
Shader iconFor(const std::string& word)
{
  const auto make = [](Colour fill, Mark mark, Colour markColour = pale)
  { return badge(fill, std::move(mark), markColour); };
  // The tests run from top to bottom and the first match wins.
  // "status-ranged-cover-from-hills.png" contains both "hills" and "cover" and gets the slope,
  // because "hills" is asked for first. A new word has to go above any test that would also match
  // its names.
  if (has(word, "general"))
    return make(Colour{60, 70, 120, 255}, star, gold);
  if (has(word, "die-roll"))
    return make(steel, die);
  if (has(word, "indirect"))
    return make(fire, arc);
  if (has(word, "after-moving"))
    return make(fire, movingShot);
  if (has(word, "effectiveness"))
    return make(fire, target);
  if (has(word, "base-strength"))
    return make(troops, [](float u, float v) { return formation(u, v, false); });
  if (has(word, "flank"))
    return make(troops, arrowRight);
  if (has(word, "uphill") || has(word, "hills"))
    return make(ground, slope);
  if (has(word, "building") || has(word, "house"))
    return make(stone, house);
  if (has(word, "woods") || has(word, "terrain"))
    return make(ground, tree);
  // "hexedge" needs a test of its own, since the letters "hedge" do not occur in it.
  if (has(word, "fence") || has(word, "wall") || has(word, "hedge") || has(word, "entrenchment") ||
      has(word, "hexedge"))
    return make(stone, wall);
  if (has(word, "stream") || has(word, "ford") || has(word, "water") || has(word, "ditch"))
    return make(water, waves);
  // Whether the cover is partial is settled once here and kept in the lambda, not looked up again
  // for each point.
  if (has(word, "cover"))
    return make(ground, [half = has(word, "partial")](float u, float v) { return shield(u, v, half); });
  if (has(word, "armour"))
    return make(steel, [](float u, float v) { return shield(u, v, false); });
  if (has(word, "fragile"))
    return make(steel, crack);
  if (has(word, "elite"))
    return make(quality, [](float u, float v) { return chevrons(u, v, 3); });
  if (has(word, "veteran"))
    return make(quality, [](float u, float v) { return chevrons(u, v, 2); });
  if (has(word, "raw"))
    return make(quality, [](float u, float v) { return chevrons(u, v, 1); });
  if (has(word, "levy"))
    return make(quality, hollowBar);
  if (has(word, "cavalry"))
    return make(troops, horseshoe);
  if (has(word, "square"))
    return make(troops, square);
  if (has(word, "column"))
    return make(troops, [](float u, float v) { return formation(u, v, true); });
  if (has(word, "line"))
    return make(troops, [](float u, float v) { return formation(u, v, false); });
  if (has(word, "open-order") || has(word, "openorder") || has(word, "unformed"))
    return make(troops, scattered);
  if (has(word, "ammo"))
    return make(fire, cartridge);
  if (has(word, "visibility"))
    return make(steel, eye);
  if (has(word, "shock") || has(word, "pike") || has(word, "spear"))
    return make(troops, spike);
  // Comes late so that a close combat name with a more telling word gets that word's mark.
  if (has(word, "close"))
    return make(troops, swords);
  // A name with no known word still gets a badge, so no requested name is left without a frame.
  return make(steel, dot);
}

// Every "icon" string under the mod's table of that key.
void collectIcons(const rapidjson::Value& value, std::set<std::string>& icons)
{
  // An explicit stack takes the place of recursion, so deep nesting does not use up the call
  // stack. The order of the walk does not matter, because the results go into a set.
  std::vector<const rapidjson::Value*> pending{&value};
  while (!pending.empty())
  {
    const rapidjson::Value* node = pending.back();
    pending.pop_back();
    if (node->IsObject())
    {
      for (const auto& member : node->GetObject())
      {
        // An "icon" member that is not a string is walked into like any other. Plain values pushed
        // here are dropped when popped, being neither object nor array.
        if (std::string(member.name.GetString()) == "icon" && member.value.IsString())
          icons.insert(member.value.GetString());
        else
          pending.push_back(&member.value);
      }
    }
    else if (node->IsArray())
    {
      for (const auto& element : node->GetArray())
        pending.push_back(&element);
    }
  }
}

// The names the panels ask for with this mod: its modifier tables' icons and its ranged weapons' icons.
bool addModNames(const std::filesystem::path& mod, std::set<std::string>& names,
                 std::set<std::string>& weapons)
{
  const rapidjson::Document document = readJson(mod / "data" / "mod.json");
  if (!document.IsObject())
  {
    std::fprintf(stderr, "cannot read %s\n", (mod / "data" / "mod.json").string().c_str());
    return false;
  }
  // A table the mod lacks adds nothing, and an icon shared by several modifiers gives one name.
  // "PartialCover" in the ranged table becomes
  // "core-ingame-4444-hdonly/status-ranged-partial-cover.png".
  const auto tableIcons = [&](const char* key, const std::string& prefix)
  {
    std::set<std::string> icons;
    if (document.HasMember(key))
      collectIcons(document[key], icons);
    for (const std::string& icon : icons)
      names.insert(prefix + kebab(icon) + ".png");
  };
  tableIcons("napoleonicrangedmodifiers", kRangedPrefix);
  tableIcons("napoleonicclosemodifiers", kClosePrefix);
  tableIcons("ancientclosemodifiers", kClosePrefix);
  const bool tankRules = document.HasMember("era") && document["era"].IsString() &&
                         std::string(document["era"].GetString()) == "WW2";
  // With an error code the iterator does not throw on a missing weapons folder: the loop stays
  // empty and the mod still counts as read.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(mod / "data" / "weapons", error))
  {
    if (entry.path().extension() != ".json")
      continue;
    const rapidjson::Document weapon = readJson(entry.path());
    // The mere presence of "closecombat" rules a weapon out, whatever its value.
    if (!weapon.IsObject() || weapon.HasMember("closecombat"))
      continue;
    // The tank panel names a weapon by its help icon; the others by the weapon's own name.
    if (tankRules)
    {
      if (weapon.HasMember("helpicon") && weapon["helpicon"].IsString())
        weapons.insert(std::string(kRangedPrefix) + "weapon-" + weapon["helpicon"].GetString() + ".png");
    }
    else
    {
      weapons.insert(std::string(kRangedPrefix) + entry.path().stem().string() + ".png");
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s <output folder> <mod folder>...\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  std::set<std::string> names = {
      std::string(kRangedPrefix) + "flank.png",
      std::string(kRangedPrefix) + "modified-attack-effectiveness.png",
      std::string(kRangedPrefix) + "base-strength.png",
      std::string(kRangedPrefix) + "shoot-after-moving.png",
      std::string(kClosePrefix) + "veteran.png",
      "core-ingame-4444-ui/status-ranged-die-roll.png",
      "core-ingame-4444-ui/status-ranged-indirect-fire.png",
      "core-ingame-4444-ui/modifier-close.png",
  };
  std::set<std::string> weapons;
  // The tank rules' modifier types, by their names.
  for (const char* type : {"PartialCover", "FullCover", "Levy", "Raw", "Veteran", "Elite", "CoverFromHills"})
    names.insert(std::string(kRangedPrefix) + kebab(type) + ".png");
  for (int i = 2; i < argc; ++i)
  {
    if (!addModNames(argv[i], names, weapons))
      return 1;
  }
  // The weapons set stays in use after the merge, since the loop below asks it which names get the
  // barrel.
  names.insert(weapons.begin(), weapons.end());
  std::vector<Frame> hdOnly;
  std::vector<Frame> ui;
  for (const std::string& name : names)
  {
    const std::string word = name.substr(name.find('/') + 1);
    // Only the fixed names written out with the ui folder go to that sheet; names taken from mods
    // carry one of the two prefixes, which both belong to the other.
    std::vector<Frame>& sheet = name.starts_with("core-ingame-4444-ui/") ? ui : hdOnly;
    sheet.emplace_back(name, kIconSize, kIconSize,
                       weapons.count(name) != 0 ? badge(fire, barrel, pale) : iconFor(word));
  }
  // The test stops at the first failure, so the ui sheet is not tried when the first one cannot be
  // written.
  if (!writeSheet(output + "/core-ingame-4444-hdonly", "core-ingame-4444-hdonly", "core-ingame-4444-hdonly",
                  hdOnly, {512, 2, true}) ||
      !writeSheet(output + "/core-ingame-4444-ui", "core-ingame-4444-ui", "core-ingame-4444-ui", ui,
                  {128, 2, true}))
  {
    return 1;
  }
  std::printf("%zu modifier icons\n", names.size());
  return 0;
}
