// Draws the sample mod's sheet of terrain tiles and unit symbols and writes it as a PNG page and a
// format 2 property list beside it:
//   tarvel-sheetgen <output folder>
// writes <output folder>/units-terrain.png and units-terrain.plist. The shapes are flat colours
// with a dark outline, sampled 4 x 4 per pixel for smooth edges.
//   tarvel-sheetgen --models <bundle folder> <output folder>
// draws the animations of every model in <bundle>/data/models that <bundle>/data/artinfo.json lists:
// for each base texture one page <output>/<base>/<base>.png and, per animation, the property list
// <output>/<base>/<animation>.plist naming its frames <animation>/0000.png, ... A model frame is a disc
// in the model's colour with a pointer in the facing's direction; the frames of an animation differ in
// the pointer's length (a dying model shrinks instead), so that playing them shows motion.
//   tarvel-sheetgen --overlays <bundle folder> <output folder>
// draws the status overlays' sheet <output>/core-ingame-4444/core-ingame-4444.png and .plist: health
// bars, quality, mount, disruption, ammunition, leader and weapon icons, the still buff icons of
// <bundle>/data/mod.json, a unit-type icon per ranged weapon of <bundle>/data/weapons, the morph icons
// mod.json names on that sheet and the flank and rear attack markers.
#include <png.h>
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct Colour
{
  std::uint8_t r, g, b, a;
};

constexpr Colour outlineColour{30, 26, 22, 255};
constexpr Colour clear{0, 0, 0, 0};

// What a shape shows at a point of its frame (frame pixels, y downwards).
using Shader = std::function<Colour(float x, float y)>;

struct Frame
{
  std::string name;
  int width;
  int height;
  Shader shade;
  int x = 0;
  int y = 0;
};

// Distance from (x, y) to the outline of a flat-topped hexagon filling w x h, negative inside.
float hexDistance(float x, float y, float w, float h)
{
  const float cx = w / 2;
  const float cy = h / 2;
  const float dx = std::fabs(x - cx);
  const float dy = std::fabs(y - cy);
  const float halfWidth = w / 2;
  const float halfHeight = h / 2;
  // The slanted side runs from (halfWidth, 0) to (halfWidth / 2, halfHeight).
  const float nx = halfHeight;
  const float ny = halfWidth / 2;
  const float length = std::sqrt(nx * nx + ny * ny);
  const float slanted = (nx * (dx - halfWidth) + ny * dy) / length;
  return std::max(dy - halfHeight, slanted);
}

Shader hexTile(Colour fill, Colour fleck)
{
  return [=](float x, float y) -> Colour
  {
    const float d = hexDistance(x, y, 64, 56);
    if (d > -0.5f)
      return clear;
    if (d > -2.5f)
      return outlineColour;
    // A sparse regular fleck pattern so that tiles read as ground, not flat paint.
    const int cellX = static_cast<int>(x) / 8;
    const int cellY = static_cast<int>(y) / 7;
    const float fx = std::fmod(x, 8.0f) - 4;
    const float fy = std::fmod(y, 7.0f) - 3.5f;
    if ((cellX + cellY) % 3 == 0 && fx * fx + fy * fy < 1.6f)
      return fleck;
    return fill;
  };
}

// Round tree crowns on a transparent hexagon, for the woods that lie over a ground tile.
Shader woods(int count, Colour crown)
{
  return [=](float x, float y) -> Colour
  {
    if (hexDistance(x, y, 64, 56) > -4)
      return clear;
    static const float centres[][2] = {{20, 18}, {40, 16}, {30, 32}, {16, 36}, {46, 36}, {32, 46}, {50, 25}};
    for (int i = 0; i < count; ++i)
    {
      const float dx = x - centres[i][0];
      const float dy = y - centres[i][1];
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 5.5f)
        return crown;
      if (d < 7.0f)
        return outlineColour;
    }
    return clear;
  };
}

enum class Arm
{
  Infantry,
  Cavalry,
  Artillery,
  General,
};

float distanceToSegment(float x, float y, float ax, float ay, float bx, float by)
{
  const float vx = bx - ax;
  const float vy = by - ay;
  const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float px = ax + t * vx - x;
  const float py = ay + t * vy - y;
  return std::sqrt(px * px + py * py);
}

// A unit symbol: a coloured box with a dark outline and the arm's mark inside (a cross for foot,
// one diagonal for horse, a ball for guns, a diamond for a general).
Shader unitSymbol(Colour side, Arm arm)
{
  return [=](float x, float y) -> Colour
  {
    const float left = 2, top = 5, right = 30, bottom = 27;
    if (x < left || x > right || y < top || y > bottom)
      return clear;
    if (x < left + 2 || x > right - 2 || y < top + 2 || y > bottom - 2)
      return outlineColour;
    const float cx = (left + right) / 2;
    const float cy = (top + bottom) / 2;
    switch (arm)
    {
    case Arm::Infantry:
      if (distanceToSegment(x, y, left, top, right, bottom) < 1.2f ||
          distanceToSegment(x, y, left, bottom, right, top) < 1.2f)
        return outlineColour;
      break;
    case Arm::Cavalry:
      if (distanceToSegment(x, y, left, bottom, right, top) < 1.2f)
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

std::vector<Frame> sheetFrames()
{
  std::vector<Frame> frames = {
      {"terrain/open.png", 64, 56, hexTile({112, 168, 72, 255}, {88, 140, 56, 255})},
      {"terrain/beach.png", 64, 56, hexTile({226, 206, 150, 255}, {200, 178, 120, 255})},
      {"terrain/water.png", 64, 56, hexTile({70, 120, 200, 255}, {110, 160, 230, 255})},
      {"terrain/cliff.png", 64, 56, hexTile({150, 130, 110, 255}, {110, 95, 80, 255})},
      {"terrain/blocked.png", 64, 56, hexTile({80, 80, 84, 255}, {60, 60, 64, 255})},
      {"terrain/light-woods.png", 64, 56, woods(4, {60, 130, 50, 255})},
      {"terrain/dense-woods.png", 64, 56, woods(7, {34, 96, 40, 255})},
  };
  const struct
  {
    const char* code;
    Colour colour;
  } sides[] = {{"br", {200, 50, 45, 255}}, {"fr", {50, 80, 190, 255}}};
  const struct
  {
    const char* name;
    Arm arm;
  } arms[] = {{"infantry", Arm::Infantry},
              {"cavalry", Arm::Cavalry},
              {"artillery", Arm::Artillery},
              {"general", Arm::General}};
  for (const auto& side : sides)
  {
    for (const auto& arm : arms)
    {
      frames.push_back({std::string("units/") + side.code + "-" + arm.name + ".png", 32, 32,
                        unitSymbol(side.colour, arm.arm)});
    }
  }
  return frames;
}

// Shelves of frames left to right with a 2-pixel gap; the page height is the next power of two.
int placeFrames(std::vector<Frame>& frames, int pageWidth)
{
  int x = 2;
  int y = 2;
  int shelf = 0;
  for (Frame& frame : frames)
  {
    if (x + frame.width + 2 > pageWidth)
    {
      x = 2;
      y += shelf + 2;
      shelf = 0;
    }
    frame.x = x;
    frame.y = y;
    x += frame.width + 2;
    shelf = std::max(shelf, frame.height);
  }
  int height = 1;
  while (height < y + shelf + 2)
    height *= 2;
  return height;
}

void drawFrame(const Frame& frame, std::vector<std::uint8_t>& page, int pageWidth)
{
  constexpr int samples = 4;
  for (int py = 0; py < frame.height; ++py)
  {
    for (int px = 0; px < frame.width; ++px)
    {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
      {
        for (int sx = 0; sx < samples; ++sx)
        {
          const Colour c = frame.shade(px + (sx + 0.5f) / samples, py + (sy + 0.5f) / samples);
          const float alpha = c.a / 255.0f;
          sum[0] += c.r * alpha;
          sum[1] += c.g * alpha;
          sum[2] += c.b * alpha;
          sum[3] += alpha;
        }
      }
      std::uint8_t* out = &page[(static_cast<std::size_t>(frame.y + py) * pageWidth + frame.x + px) * 4];
      const float coverage = sum[3] / (samples * samples);
      for (int i = 0; i < 3; ++i)
        out[i] = sum[3] > 0 ? static_cast<std::uint8_t>(std::lround(sum[i] / sum[3])) : 0;
      out[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row)
    png_write_row(png, &rgba[static_cast<std::size_t>(row) * width * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

std::string plistText(const std::vector<Frame>& frames, const std::string& textureName, int width, int height)
{
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const Frame& frame : frames)
  {
    const std::string w = std::to_string(frame.width);
    const std::string h = std::to_string(frame.height);
    text += "    <key>" + frame.name + "</key>\n    <dict>\n";
    text += "      <key>frame</key>\n      <string>{{" + std::to_string(frame.x) + "," +
            std::to_string(frame.y) + "},{" + w + "," + h + "}}</string>\n";
    text += "      <key>offset</key>\n      <string>{0,0}</string>\n";
    text += "      <key>rotated</key>\n      <false/>\n";
    text += "      <key>sourceSize</key>\n      <string>{" + w + "," + h + "}</string>\n    </dict>\n";
  }
  text += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key>\n    <integer>2</integer>\n";
  text += "    <key>size</key>\n    <string>{" + std::to_string(width) + "," + std::to_string(height) +
          "}</string>\n";
  text += "    <key>textureFileName</key>\n    <string>" + textureName +
          "</string>\n  </dict>\n</dict>\n</plist>\n";
  return text;
}

constexpr float modelPi = 3.14159265f;

// The map direction, in radians, that frame index i of an animation or standing set shows: facing
// animations centre index 0 on 60 degrees and run clockwise, as do six standing frames; other standing
// sets start straight up the map.
float modelFrameAngle(int index, int count, bool standing)
{
  const float step = 2 * modelPi / static_cast<float>(count);
  const float first = standing && count != 6 ? modelPi / 2 : modelPi / 3;
  return first - step * static_cast<float>(index);
}

Shader modelFigure(Colour body, float angle, float phase, bool dying)
{
  return [=](float x, float y) -> Colour
  {
    constexpr float cx = 12, cy = 12;
    const float radius = dying ? 7.0f * (1.0f - 0.6f * phase) : 7.0f;
    const float length = dying ? radius : 8.0f + 3.0f * std::sin(phase * 2 * modelPi);
    const float tipX = cx + std::cos(angle) * length;
    const float tipY = cy - std::sin(angle) * length;
    if (distanceToSegment(x, y, cx, cy, tipX, tipY) < 1.6f)
      return outlineColour;
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (d < radius - 1.5f)
      return body;
    if (d < radius)
      return outlineColour;
    return clear;
  };
}

rapidjson::Document readJson(const std::filesystem::path& path)
{
  std::ifstream in(path);
  rapidjson::IStreamWrapper stream(in);
  rapidjson::Document document;
  document.ParseStream(stream);
  return document;
}

Colour modelColour(const std::string& base)
{
  static const std::map<std::string, Colour> colours = {{"fusilier", {196, 64, 52, 255}},
                                                        {"hussar", {64, 96, 200, 255}},
                                                        {"cannon", {110, 110, 116, 255}},
                                                        {"wagon", {160, 118, 64, 255}},
                                                        {"general", {232, 192, 48, 255}}};
  const auto found = colours.find(base);
  if (found != colours.end())
    return found->second;
  std::uint32_t hash = 2166136261u;
  for (char c : base)
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return {static_cast<std::uint8_t>(64 + hash % 160), static_cast<std::uint8_t>(64 + (hash >> 8) % 160),
          static_cast<std::uint8_t>(64 + (hash >> 16) % 160), 255};
}

int writeModelSheets(const std::string& bundle, const std::string& output)
{
  const rapidjson::Document artInfo = readJson(bundle + "/data/artinfo.json");
  if (!artInfo.IsObject() || !artInfo.HasMember("animations") || !artInfo["animations"].IsObject())
  {
    std::fprintf(stderr, "cannot read %s/data/artinfo.json\n", bundle.c_str());
    return 1;
  }
  std::vector<std::filesystem::path> models;
  for (const auto& entry : std::filesystem::directory_iterator(bundle + "/data/models"))
    models.push_back(entry.path());
  std::sort(models.begin(), models.end());
  for (const std::filesystem::path& modelFile : models)
  {
    const rapidjson::Document model = readJson(modelFile);
    if (!model.IsObject() || !model.HasMember("basetexturename") || !model["basetexturename"].IsString())
      continue;
    const std::string base = model["basetexturename"].GetString();
    // Animation name -> its frames, in the order of the art information.
    std::vector<std::pair<std::string, std::vector<Frame>>> animations;
    std::vector<Frame> all;
    for (const auto& member : artInfo["animations"].GetObject())
    {
      const std::string name = member.name.GetString();
      if (name.rfind(base + "_", 0) != 0 || !member.value.IsInt() || member.value.GetInt() < 1 ||
          name.back() != '/')
        continue;
      const int count = member.value.GetInt();
      const bool standing = name == base + "_standing/";
      int facing = 0;
      int facings = 1;
      if (!standing)
      {
        facing = std::atoi(name.substr(name.rfind('-') + 1).c_str());
        const std::string prefix = name.substr(0, name.rfind('-') + 1);
        while (artInfo["animations"].HasMember((prefix + std::to_string(facings) + "/").c_str()))
          ++facings;
      }
      const bool dying =
          name.find("_death-") != std::string::npos || name.find("_wreck-") != std::string::npos;
      std::vector<Frame> frames;
      for (int k = 0; k < count; ++k)
      {
        const float angle =
            standing ? modelFrameAngle(k, count, true) : modelFrameAngle(facing, facings, false);
        const float phase = standing ? 0.0f : static_cast<float>(k) / static_cast<float>(count);
        char index[16];
        std::snprintf(index, sizeof index, "%04d", k);
        frames.push_back(
            {name + index + ".png", 24, 24, modelFigure(modelColour(base), angle, phase, dying)});
      }
      animations.emplace_back(name, frames);
      all.insert(all.end(), frames.begin(), frames.end());
    }
    if (all.empty())
      continue;
    constexpr int pageWidth = 512;
    const int pageHeight = placeFrames(all, pageWidth);
    std::vector<std::uint8_t> page(static_cast<std::size_t>(pageWidth) * pageHeight * 4, 0);
    for (const Frame& frame : all)
      drawFrame(frame, page, pageWidth);
    const std::string folder = output + "/" + base;
    std::filesystem::create_directories(folder);
    if (!writePng(folder + "/" + base + ".png", page, pageWidth, pageHeight))
    {
      std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), base.c_str());
      return 1;
    }
    // The placed frames, found again by name for each animation's own list.
    std::map<std::string, const Frame*> placed;
    for (const Frame& frame : all)
      placed[frame.name] = &frame;
    for (auto& [name, frames] : animations)
    {
      for (Frame& frame : frames)
        frame = *placed.at(frame.name);
      std::ofstream plist(folder + "/" + name.substr(0, name.size() - 1) + ".plist", std::ios::binary);
      plist << plistText(frames, base + ".png", pageWidth, pageHeight);
      if (!plist.flush())
        return 1;
    }
    std::printf("%s: %zu frames in %zu animations on a %dx%d page\n", base.c_str(), all.size(),
                animations.size(), pageWidth, pageHeight);
  }
  return 0;
}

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
      return clear;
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

std::vector<Frame> overlayFrames(const rapidjson::Document& mod,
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

int writeOverlaySheet(const std::string& bundle, const std::string& output)
{
  const rapidjson::Document mod = readJson(bundle + "/data/mod.json");
  if (!mod.IsObject())
  {
    std::fprintf(stderr, "cannot read %s/data/mod.json\n", bundle.c_str());
    return 1;
  }
  // Ranged weapons are those that fire a projectile.
  std::vector<std::string> ranged;
  for (const auto& entry : std::filesystem::directory_iterator(bundle + "/data/weapons"))
  {
    const rapidjson::Document weapon = readJson(entry.path());
    if (weapon.IsObject() && weapon.HasMember("projectile"))
      ranged.push_back(entry.path().stem().string());
  }
  std::sort(ranged.begin(), ranged.end());
  const std::string sheet = "core-ingame-4444";
  std::vector<Frame> frames = overlayFrames(mod, ranged, sheet);
  constexpr int pageWidth = 128;
  const int pageHeight = placeFrames(frames, pageWidth);
  std::vector<std::uint8_t> page(static_cast<std::size_t>(pageWidth) * pageHeight * 4, 0);
  for (const Frame& frame : frames)
    drawFrame(frame, page, pageWidth);
  const std::string folder = output + "/" + sheet;
  std::filesystem::create_directories(folder);
  if (!writePng(folder + "/" + sheet + ".png", page, pageWidth, pageHeight))
  {
    std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), sheet.c_str());
    return 1;
  }
  std::ofstream plist(folder + "/" + sheet + ".plist", std::ios::binary);
  plist << plistText(frames, sheet + ".png", pageWidth, pageHeight);
  if (!plist.flush())
    return 1;
  std::printf("%s: %zu frames on a %dx%d page\n", sheet.c_str(), frames.size(), pageWidth, pageHeight);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && std::string(argv[1]) == "--models")
    return writeModelSheets(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--overlays")
    return writeOverlaySheet(argv[2], argv[3]);
  if (argc != 2)
  {
    std::fprintf(stderr,
                 "usage: %s <output folder> | --models <bundle folder> <output folder> | --overlays <bundle "
                 "folder> <output folder>\n",
                 argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string base = "units-terrain";
  constexpr int pageWidth = 256;
  std::vector<Frame> frames = sheetFrames();
  const int pageHeight = placeFrames(frames, pageWidth);
  std::vector<std::uint8_t> page(static_cast<std::size_t>(pageWidth) * pageHeight * 4, 0);
  for (const Frame& frame : frames)
    drawFrame(frame, page, pageWidth);
  if (!writePng(folder + "/" + base + ".png", page, pageWidth, pageHeight))
  {
    std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), base.c_str());
    return 1;
  }
  std::ofstream plist(folder + "/" + base + ".plist", std::ios::binary);
  plist << plistText(frames, base + ".png", pageWidth, pageHeight);
  if (!plist.flush())
  {
    std::fprintf(stderr, "cannot write %s/%s.plist\n", folder.c_str(), base.c_str());
    return 1;
  }
  std::printf("%zu frames on a %dx%d page\n", frames.size(), pageWidth, pageHeight);
  return 0;
}
