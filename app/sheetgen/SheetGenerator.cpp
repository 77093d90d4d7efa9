// Draws the sample mod's sheet of terrain tiles and unit symbols and writes it as a PNG page and a
// property list beside it:
//   tarvel-sheetgen <output folder>
// writes <output folder>/units-terrain.png and units-terrain.plist. The shapes are flat colours
// with a dark outline, sampled 4 x 4 per pixel for smooth edges.
//   tarvel-sheetgen --models <bundle folder> <output folder>
// draws the animations of every model in <bundle>/data/models that <bundle>/data/artinfo.json lists:
// for each base texture one page <output>/<base>/<base>.png and, per animation, the property list
// <output>/<base>/<animation>.plist naming its frames <animation>/0000.png, ... A model frame is a light
// disc (the map tints it in the colour of the model's side) with the mark of the model's kind and a
// pointer in the facing's direction; the frames of an animation differ in the pointer's length (a dying
// model shrinks instead), so that playing them shows motion.
// The status overlays share their sheet with the map's pieces and are drawn by tarvel-terrainsheets.
#include "app/sheetgen/OverlayIcons.h"
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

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
      return clearColour;
    if (d > -2.5f)
      return outlineColour;
    return groundFleck(x, y, fill, fleck);
  };
}

// Round tree crowns on a transparent hexagon, for the woods that lie over a ground tile.
Shader woods(int count, Colour crown)
{
  return [=](float x, float y) -> Colour
  {
    if (hexDistance(x, y, 64, 56) > -4)
      return clearColour;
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
    return clearColour;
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

// The mark of what a model is, drawn inside its disc: a cross for foot, a slash for horse, a dot for a
// gun, a ring for a general, a bar for a wagon; none for a model of another kind.
enum class ModelMark
{
  None,
  Cross,
  Slash,
  Dot,
  Ring,
  Bar
};

ModelMark modelMark(const std::string& base)
{
  static const std::map<std::string, ModelMark> marks = {
      {"fusilier", ModelMark::Cross}, {"hussar", ModelMark::Slash},     {"cannon", ModelMark::Dot},
      {"wagon", ModelMark::Bar},      {"supply-wagon", ModelMark::Bar}, {"general", ModelMark::Ring}};
  const auto found = marks.find(base);
  return found != marks.end() ? found->second : ModelMark::None;
}

bool onMark(ModelMark mark, float dx, float dy)
{
  const float d = std::sqrt(dx * dx + dy * dy);
  switch (mark)
  {
  case ModelMark::Cross:
    return d < 3.6f && (std::fabs(dx - dy) < 1.1f || std::fabs(dx + dy) < 1.1f);
  case ModelMark::Slash:
    return d < 3.8f && std::fabs(dx + dy) < 1.2f;
  case ModelMark::Dot:
    return d < 2.2f;
  case ModelMark::Ring:
    return d > 1.8f && d < 3.2f;
  case ModelMark::Bar:
    return std::fabs(dx) < 3.5f && std::fabs(dy) < 1.0f;
  case ModelMark::None:
    break;
  }
  return false;
}

// A model's figure: a light disc, which the map tints in the colour of the model's side, with the mark
// of its kind in a dark grey that the tint only deepens, and a pointer in the facing's direction.
Shader modelFigure(ModelMark mark, float angle, float phase, bool dying)
{
  return [=](float x, float y) -> Colour
  {
    constexpr float cx = 12, cy = 12;
    constexpr Colour body{255, 255, 255, 255};
    constexpr Colour markColour{70, 70, 70, 255};
    const float radius = dying ? 7.0f * (1.0f - 0.6f * phase) : 7.0f;
    const float length = dying ? radius : 8.0f + 3.0f * std::sin(phase * 2 * modelPi);
    const float tipX = cx + std::cos(angle) * length;
    const float tipY = cy - std::sin(angle) * length;
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    // The pointer shows outside the disc only, clear of the mark.
    if (d >= radius - 1.5f && distanceToSegment(x, y, {cx, cy}, {tipX, tipY}) < 1.6f)
      return outlineColour;
    if (d < radius - 1.5f)
      return !dying && onMark(mark, x - cx, y - cy) ? markColour : body;
    if (d < radius)
      return outlineColour;
    return clearColour;
  };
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
        frames.push_back({name + index + ".png", 24, 24, modelFigure(modelMark(base), angle, phase, dying)});
      }
      animations.emplace_back(name, frames);
      all.insert(all.end(), frames.begin(), frames.end());
    }
    if (all.empty())
      continue;
    const PageLayout layout{512, 2, true};
    const int pageWidth = layout.width;
    int pageHeight = 0;
    const std::vector<std::uint8_t> page = drawPage(all, layout, pageHeight);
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

} // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && std::string(argv[1]) == "--models")
    return writeModelSheets(argv[2], argv[3]);
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output folder> | --models <bundle folder> <output folder>\n", argv[0]);
    return 2;
  }
  return writeSheet(argv[1], "units-terrain", "units-terrain", sheetFrames(), {256, 2, true}) ? 0 : 1;
}
