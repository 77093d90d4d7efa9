#include "app/sheetgen/MapPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sheetgen
{

std::vector<MapBridge> bridgesOf(const rapidjson::Value& state)
{
  std::vector<MapBridge> bridges;
  if (!state.IsObject() || !state.HasMember("entities") || !state["entities"].IsArray())
  {
    return bridges;
  }
  // The list runs id, components, id, components...; only the components matter here.
  for (const rapidjson::Value& entity : state["entities"].GetArray())
  {
    if (!entity.IsObject() || !entity.HasMember("brid") || !entity["brid"].IsUint() ||
        !entity.HasMember("pos") || !entity["pos"].IsArray() || entity["pos"].Size() < 2 ||
        !entity["pos"][0].IsNumber() || !entity["pos"][1].IsNumber())
    {
      continue;
    }
    bridges.push_back({entity["pos"][0].GetFloat(), entity["pos"][1].GetFloat(),
                       static_cast<int>(entity["brid"].GetUint() % 6)});
  }
  return bridges;
}

Colour bridgeColour(float along, float across, float halfLength, float halfWidth)
{
  const float a = std::fabs(along);
  const float c = std::fabs(across);
  if (a > halfLength || c > halfWidth)
  {
    return clearColour;
  }
  // A dark edge, rails and plank seams where the bridge is wide enough to show them; a narrow one is a
  // plain deck with stone ends.
  const bool detailed = halfWidth >= 4.0f;
  const float edge = detailed ? 0.8f : 0.0f;
  if (c > halfWidth - edge || a > halfLength - edge)
  {
    return outlineColour;
  }
  // Stone ends where the bridge meets the banks.
  if (a > halfLength - std::max(1.5f, 0.35f * halfWidth))
  {
    return Colour{160, 154, 144, 255};
  }
  // Rails along both sides of the deck.
  if (detailed && c > halfWidth - edge - std::max(1.0f, 0.2f * halfWidth))
  {
    return Colour{88, 58, 34, 255};
  }
  // Planks across the deck, with darker seams between them.
  const Colour plank{170, 112, 58, 255};
  const float spacing = 0.6f * halfWidth;
  return detailed && std::fmod(along + halfLength, spacing) < 0.2f * spacing ? shadeOf(plank, 0.72f) : plank;
}

// A map's preview for the map chooser: its hexes from above as the battle shows them (rows of hexes with
// a point at the top, odd rows half a hex to the left, the first row at the bottom), each in the colour
// of its terrain (the sample mod's order: open, beach, water, cliff, blocked) or of its second terrain
// (woods, marsh, rocks, fields), lighter with height.
Shader mapPreview(const rapidjson::Value& map, int size, const std::vector<MapBridge>& bridges)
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
    // Where each hex of the grid stands in the list, so that a point looks only at the hexes around it.
    // (Hexes the list does not reach are not there.)
    const std::size_t cells = std::min(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows),
                                       static_cast<std::size_t>(map["hexes"].Size()));
    std::vector<int> slot(cells, -1);
    int index = 0;
    for (const rapidjson::Value& hex : map["hexes"].GetArray())
    {
      const int col = index % cols;
      const int row = index / cols;
      if (row >= rows)
      {
        break;
      }
      slot[static_cast<std::size_t>(index)] = static_cast<int>(hexes.size());
      ++index;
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
    // Each bridge in frame pixels: its middle and the unit vector of its axis (direction d points
    // (1 - d) x 60 degrees above the right, and up is towards the frame's top). It reaches a little onto
    // the banks on either side of its hex.
    struct Span
    {
      float x, y, ux, uy;
    };
    std::vector<Span> spans;
    for (const MapBridge& bridge : bridges)
    {
      const float angle = static_cast<float>(1 - bridge.direction) * 3.14159265f / 3.0f;
      spans.push_back({left + (margin + width + bridge.x) * scale,
                       top + (margin + reach + static_cast<float>(rows - 1) - bridge.y) * scale,
                       std::cos(angle), -std::sin(angle)});
    }
    const float bridgeHalfLength = 0.62f * width * scale;
    // Wide enough to read on the smallest previews of the largest maps.
    const float bridgeHalfWidth = std::max(0.17f * width * scale, 2.5f);
    return [hexes, slot, cols, rows, left, top, scale, inside, seam, spans, bridgeHalfLength,
            bridgeHalfWidth](float x, float y)
    {
      for (const Span& span : spans)
      {
        const float dx = x - span.x;
        const float dy = y - span.y;
        const Colour bridge = bridgeColour(dx * span.ux + dy * span.uy, dy * span.ux - dx * span.uy,
                                           bridgeHalfLength, bridgeHalfWidth);
        if (bridge.a != 0)
        {
          return bridge;
        }
      }
      // The grid cell under the point, roughly; the nearest centre and the one after it lie within a
      // row and two columns of it (the map's whole width and height when the point is off the map).
      const float mapX = (x - left) / scale;
      const float mapY = (y - top) / scale;
      const int nearRow =
          static_cast<int>(std::lround(static_cast<float>(rows - 1) - (mapY - margin - reach)));
      const int nearCol = static_cast<int>(std::lround((mapX - margin) / width - 1.0f));
      // The nearest centre decides the hex; near the second nearest lies the seam between them.
      const Hex* nearest = nullptr;
      float best = 1e30f;
      float second = 1e30f;
      for (int row = std::max(nearRow - 1, 0); row <= std::min(nearRow + 1, rows - 1); ++row)
      {
        for (int col = std::max(nearCol - 2, 0); col <= std::min(nearCol + 2, cols - 1); ++col)
        {
          const std::size_t cell =
              static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
          const int at = cell < slot.size() ? slot[cell] : -1;
          if (at < 0)
          {
            continue;
          }
          const Hex& hex = hexes[static_cast<std::size_t>(at)];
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

namespace
{

// The side of a map's preview in the map chooser and in the briefing window (frame pixels).
constexpr int kChooserPreviewSize = 240;
constexpr int kBriefingPreviewSize = 300;

// The frame of a world file's map; false, naming the file, when it holds none.
bool addPreview(std::vector<Frame>& frames, const std::string& name, const std::filesystem::path& world,
                int size, const std::vector<MapBridge>& bridges)
{
  const rapidjson::Document read = readJson(world);
  if (!read.IsObject() || !read.HasMember("map") || !read["map"].IsObject())
  {
    std::fprintf(stderr, "%s: no map\n", world.string().c_str());
    return false;
  }
  // The preview keeps what it draws; the document may go.
  frames.emplace_back(name, size, size, mapPreview(read["map"], size, bridges));
  return true;
}

} // namespace

bool dataPackPreviewSheets(const std::filesystem::path& bundle, std::vector<PreviewSheet>& sheets)
{
  const std::filesystem::path packs = bundle / "data" / "data-packs";
  std::error_code error;
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(packs, error))
  {
    if (entry.is_directory())
    {
      folders.push_back(entry.path());
    }
  }
  // In name order, whatever order the file system lists them in.
  std::sort(folders.begin(), folders.end());
  for (const std::filesystem::path& folder : folders)
  {
    const std::string pack = folder.filename().string();
    const rapidjson::Document description = readJson(folder / "data-pack.json");
    if (!description.IsObject() || !description.HasMember("scenarios") ||
        !description["scenarios"].IsObject())
    {
      continue;
    }
    PreviewSheet sheet{"map-preview-" + pack, {256, 2, true}, {}};
    for (const auto& group : description["scenarios"].GetObject())
    {
      if (!group.value.IsArray())
      {
        continue;
      }
      for (const rapidjson::Value& scenario : group.value.GetArray())
      {
        if (!scenario.IsObject() || !scenario.HasMember("scenario") || !scenario.HasMember("preview") ||
            !scenario["scenario"].IsString() || !scenario["preview"].IsString())
        {
          continue;
        }
        const std::string preview = scenario["preview"].GetString();
        if (preview.rfind(sheet.name + "/", 0) != 0)
        {
          continue;
        }
        const std::filesystem::path scenarioFolder =
            folder / "scenarios" / group.name.GetString() / scenario["scenario"].GetString();
        // The bridges are the scenario's, placed in its state beside the world.
        const std::vector<MapBridge> bridges = bridgesOf(readJson(scenarioFolder / "state.json"));
        if (!addPreview(sheet.frames, preview, scenarioFolder / "world.json", kChooserPreviewSize, bridges))
        {
          return false;
        }
      }
    }
    if (!sheet.frames.empty())
    {
      sheets.push_back(std::move(sheet));
    }
  }
  return true;
}

bool scenarioPreviewSheets(const std::filesystem::path& bundle, std::vector<PreviewSheet>& sheets)
{
  const std::filesystem::path data = bundle / "data";
  const rapidjson::Document mod = readJson(data / "mod.json");
  if (!mod.IsObject())
  {
    std::fprintf(stderr, "%s: not a mod\n", (data / "mod.json").string().c_str());
    return false;
  }
  std::vector<PreviewSheet> found;
  for (const char* listName : {"campaigns", "scenariopacks"})
  {
    if (!mod.HasMember(listName) || !mod[listName].IsArray())
    {
      continue;
    }
    for (const rapidjson::Value& list : mod[listName].GetArray())
    {
      if (!list.IsObject() || !list.HasMember("dir") || !list["dir"].IsString() ||
          !list.HasMember("scenarios") || !list["scenarios"].IsArray())
      {
        continue;
      }
      for (const rapidjson::Value& entry : list["scenarios"].GetArray())
      {
        if (!entry.IsObject() || !entry.HasMember("state") || !entry.HasMember("preview") ||
            !entry["state"].IsString() || !entry["preview"].IsString())
        {
          continue;
        }
        const std::string preview = entry["preview"].GetString();
        const std::size_t slash = preview.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == preview.size())
        {
          continue;
        }
        const std::filesystem::path state =
            data / (std::string(list["dir"].GetString()) + entry["state"].GetString() + ".json");
        const rapidjson::Document scenario = readJson(state);
        if (!scenario.IsObject() || !scenario.HasMember("world") || !scenario["world"].IsString())
        {
          std::fprintf(stderr, "%s: no world\n", state.string().c_str());
          return false;
        }
        const std::string sheetName = preview.substr(0, slash);
        auto sheet = std::find_if(found.begin(), found.end(),
                                  [&](const PreviewSheet& s) { return s.name == sheetName; });
        if (sheet == found.end())
        {
          found.push_back(PreviewSheet{sheetName, {1024, 2, true}, {}});
          sheet = found.end() - 1;
        }
        if (!addPreview(sheet->frames, preview + ".png", state.parent_path() / scenario["world"].GetString(),
                        kBriefingPreviewSize, bridgesOf(scenario)))
        {
          return false;
        }
      }
    }
  }
  for (PreviewSheet& sheet : found)
  {
    sheets.push_back(std::move(sheet));
  }
  return true;
}

} // namespace sheetgen
