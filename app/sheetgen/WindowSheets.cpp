// Draws the art of the game's windows and writes it as one sheet, <output folder>/windows/windows.png
// with windows.plist beside it:
//   tarvel-windowsheets <output folder>
// and, from the bundle's data packs, the map chooser's previews:
//   tarvel-windowsheets --map-previews <bundle folder> <output folder>
// and, from the mod's campaigns and scenario packs, the briefing's previews of their scenarios:
//   tarvel-windowsheets --scenario-previews <bundle folder> <output folder>
// Flat panels with an outline, buttons in three states, the selection highlight of list rows, the
// pieces of a frame border, a check box with its tick and a slider's bar and ball; the windows
// stretch them as nine-slice images. The objectives window's state marks (blank, attained, failed,
// information) keep the names the window looks up, under "core-ingame/", and the new-game window's
// side choices (a ring per side, filled when chosen) theirs, under "core-start-4444/", beside the
// nations' flags. The army editor's lines are image files of their own in the same folder.
#include "app/sheetgen/MapPreview.h"
#include "app/sheetgen/SheetDrawing.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

// A rectangle of the fill with an outline of the given width (frame pixels).
Shader outlined(int width, int height, int line, Colour fill, Colour outline)
{
  return [=](float x, float y)
  {
    const float edge =
        std::min(std::min(x, static_cast<float>(width) - x), std::min(y, static_cast<float>(height) - y));
    return edge < static_cast<float>(line) ? outline : fill;
  };
}

// A button: a flat fill, lighter at the top, with a dark outline.
Shader button(Colour fill)
{
  return [fill](float x, float y)
  {
    const float edge = std::min(std::min(x, 32.0f - x), std::min(y, 32.0f - y));
    if (edge < 2.0f)
    {
      return outlineColour;
    }
    return y < 14.0f ? shadeOf(fill, 1.15f) : fill;
  };
}

Shader flat(Colour colour)
{
  return [colour](float, float) { return colour; };
}

// The tick of a check box: a filled square inside a clear margin, drawn over the box.
Shader tick(int size, int margin, Colour colour)
{
  return [=](float x, float y)
  {
    const float edge =
        std::min(std::min(x, static_cast<float>(size) - x), std::min(y, static_cast<float>(size) - y));
    return edge < static_cast<float>(margin) ? Colour{0, 0, 0, 0} : colour;
  };
}

// The ball of a slider: a filled disc with an outline.
Shader disc(int size, Colour fill)
{
  return [=](float x, float y)
  {
    const float radius = static_cast<float>(size) / 2.0f;
    const float distance = std::hypot(x - radius, y - radius);
    if (distance > radius)
    {
      return Colour{0, 0, 0, 0};
    }
    return distance > radius - 2.0f ? outlineColour : fill;
  };
}

// A side's choice: a ring of the side's colour, filled when chosen.
Shader radio(int size, Colour colour, bool chosen)
{
  return [=](float x, float y)
  {
    const float radius = static_cast<float>(size) / 2.0f;
    const float distance = std::hypot(x - radius, y - radius);
    if (distance > radius)
    {
      return Colour{0, 0, 0, 0};
    }
    if (distance > radius - 2.0f)
    {
      return outlineColour;
    }
    if (distance > radius - 6.0f || chosen)
    {
      return colour;
    }
    return Colour{236, 228, 204, 255};
  };
}

// The face of a six-sided die showing value: an ivory square with an outline and dark pips at the
// usual places (the event log shows one per roll).
Shader dieFace(int size, int value)
{
  // Pip centres on a 3 x 3 grid (column, row), per value.
  static const std::vector<std::vector<std::pair<int, int>>> pips = {
      {{1, 1}},
      {{0, 0}, {2, 2}},
      {{0, 0}, {1, 1}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
  };
  return [=](float x, float y)
  {
    const float extent = static_cast<float>(size);
    const float edge = std::min(std::min(x, extent - x), std::min(y, extent - y));
    if (edge < 1.0f)
    {
      return outlineColour;
    }
    const float step = extent / 4.0f;
    const float radius = extent / 10.0f;
    for (const auto& [column, row] : pips[static_cast<std::size_t>(value - 1)])
    {
      if (std::hypot(x - step * static_cast<float>(column + 1), y - step * static_cast<float>(row + 1)) <=
          radius)
      {
        return Colour{40, 30, 24, 255};
      }
    }
    return Colour{236, 228, 204, 255};
  };
}

// The test-scenario window's buttons are plain image files, not sheet frames: light faces, so that
// their black captions read, with a dark outline.
bool writePlainButtons(const std::string& folder)
{
  struct Face
  {
    const char* name;
    Colour fill;
  } faces[] = {{"Button_Normal.png", {150, 150, 150, 255}},
               {"Button_Disable.png", {214, 206, 184, 255}},
               {"Button_Press.png", {176, 164, 132, 255}}};
  constexpr int width = 160;
  constexpr int height = 48;
  std::filesystem::create_directories(folder);
  for (const Face& face : faces)
  {
    const Shader shade = outlined(width, height, 2, face.fill, outlineColour);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
    {
      for (int x = 0; x < width; ++x)
      {
        const Colour c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        pixel[0] = c.r;
        pixel[1] = c.g;
        pixel[2] = c.b;
        pixel[3] = c.a;
      }
    }
    if (!writePng(std::filesystem::path(folder) / face.name, rgba, width, height))
    {
      return false;
    }
  }
  return true;
}

// Flags and army-editor lines: the nations' flags shown by the campaign windows, and the lines the
// army editor draws between alternatives.
// A nation's flag: its colour over a second colour, with an outline. The halves meet in the middle
// of the part a nine-slice image stretches, so the flag keeps its shape at any size.
Shader flag(Colour top, Colour bottom)
{
  return [=](float x, float y)
  {
    const float edge = std::min(std::min(x, 32.0f - x), std::min(y, 32.0f - y));
    if (edge < 2.0f)
    {
      return outlineColour;
    }
    return y < 16.0f ? top : bottom;
  };
}

// The flag of each nation of the sample mod and of the era mods beside it, under the names the
// campaign windows look up ("core-start-4444/panel-player-" + the side's code + ".png").
void addNationFlags(std::vector<Frame>& frames)
{
  struct Nation
  {
    const char* code;
    Colour top;
    Colour bottom;
  } nations[] = {
      {"fr", {52, 84, 170, 255}, {236, 228, 204, 255}}, {"br", {186, 48, 44, 255}, {236, 228, 204, 255}},
      {"ng", {70, 110, 80, 255}, {200, 200, 190, 255}}, {"sr", {200, 120, 40, 255}, {60, 50, 40, 255}},
      {"bl", {52, 100, 200, 255}, {30, 40, 70, 255}},   {"rd", {190, 40, 40, 255}, {60, 30, 30, 255}},
      {"lg", {150, 30, 40, 255}, {220, 180, 60, 255}},  {"tr", {120, 90, 50, 255}, {200, 180, 130, 255}},
  };
  for (const Nation& nation : nations)
  {
    frames.emplace_back(std::string("core-start-4444/panel-player-") + nation.code + ".png", 32, 32,
                        flag(nation.top, nation.bottom));
    frames.back().samples = 1;
  }
}

// The army editor's lines between alternatives are plain image files, not sheet frames: a line shows
// the left part of its own texture, as long as the list is wide, so each is wider than any list.
bool writeArmyLines(const std::filesystem::path& folder)
{
  struct Line
  {
    const char* name;
    Colour colour;
  } lines[] = {{"army-line.png", {232, 206, 96, 255}}, {"army-line-secondary.png", {150, 160, 180, 255}}};
  constexpr int width = 1024;
  constexpr int height = 2;
  std::filesystem::create_directories(folder);
  for (const Line& line : lines)
  {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < rgba.size(); i += 4)
    {
      rgba[i] = line.colour.r;
      rgba[i + 1] = line.colour.g;
      rgba[i + 2] = line.colour.b;
      rgba[i + 3] = line.colour.a;
    }
    if (!writePng(folder / line.name, rgba, width, height))
    {
      return false;
    }
  }
  return true;
}
// The army editor frames the blocks of its list's first group in the windows' gold border and the
// others in this quieter one.
void addSecondaryBorder(std::vector<Frame>& frames)
{
  const Colour line{150, 160, 180, 255};
  frames.emplace_back("windows/border-secondary-corner.png", 4, 4, flat(line));
  frames.back().samples = 1;
  frames.emplace_back("windows/border-secondary-edge.png", 4, 4, flat(line));
  frames.back().samples = 1;
}
// End of flags and army-editor lines.

// Writes each sheet of previews into its folder of the output.
int writePreviewSheets(const std::vector<PreviewSheet>& sheets, const std::filesystem::path& output)
{
  for (const PreviewSheet& sheet : sheets)
  {
    if (!writeSheet(output / sheet.name, sheet.name, sheet.name, sheet.frames, sheet.layout))
    {
      return 1;
    }
  }
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && std::string(argv[1]) == "--map-previews")
  {
    std::vector<PreviewSheet> sheets;
    return dataPackPreviewSheets(argv[2], sheets) ? writePreviewSheets(sheets, argv[3]) : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--scenario-previews")
  {
    std::vector<PreviewSheet> sheets;
    return scenarioPreviewSheets(argv[2], sheets) ? writePreviewSheets(sheets, argv[3]) : 1;
  }
  if (argc != 2)
  {
    std::fprintf(stderr,
                 "usage: %s <output folder> | --map-previews <bundle folder> <output folder> | "
                 "--scenario-previews <bundle folder> <output folder>\n",
                 argv[0]);
    return 2;
  }
  const Colour panel{34, 44, 62, 255};
  const Colour panelLine{196, 176, 120, 255};
  const Colour borderLine{232, 206, 96, 255};
  std::vector<Frame> frames = {
      Frame("windows/panel.png", 32, 32, outlined(32, 32, 2, panel, panelLine)),
      Frame("windows/inset.png", 32, 32,
            outlined(32, 32, 1, Colour{20, 26, 38, 255}, Colour{90, 100, 120, 255})),
      Frame("windows/button.png", 32, 32, button(Colour{70, 96, 140, 255})),
      Frame("windows/button-pressed.png", 32, 32, button(Colour{46, 64, 98, 255})),
      Frame("windows/button-disabled.png", 32, 32, button(Colour{90, 90, 90, 255})),
      Frame("windows/row-highlight.png", 16, 16, flat(Colour{232, 206, 96, 90})),
      Frame("windows/border-corner.png", 4, 4, flat(borderLine)),
      Frame("windows/border-edge.png", 4, 4, flat(borderLine)),
      Frame("windows/check-box.png", 32, 32, outlined(32, 32, 2, Colour{236, 228, 204, 255}, outlineColour)),
      Frame("windows/check-tick.png", 32, 32, tick(32, 8, Colour{46, 64, 98, 255})),
      Frame("windows/slider-bar.png", 32, 12, flat(Colour{20, 26, 38, 255})),
      Frame("windows/slider-progress.png", 32, 12, flat(Colour{196, 176, 120, 255})),
      Frame("windows/slider-ball.png", 24, 24, disc(24, Colour{70, 96, 140, 255})),
      Frame("core-ingame/objective-blank.png", 24, 24, disc(24, Colour{236, 228, 204, 255})),
      Frame("core-ingame/objective-attained.png", 24, 24, disc(24, Colour{84, 168, 84, 255})),
      Frame("core-ingame/objective-failed.png", 24, 24, disc(24, Colour{196, 64, 52, 255})),
      Frame("core-ingame/objective-info.png", 24, 24, disc(24, Colour{86, 130, 200, 255})),
      Frame("core-start-4444/radio-button-fr.png", 32, 32, radio(32, Colour{52, 84, 170, 255}, false)),
      Frame("core-start-4444/radio-button-fr-selected.png", 32, 32,
            radio(32, Colour{52, 84, 170, 255}, true)),
      Frame("core-start-4444/radio-button-br.png", 32, 32, radio(32, Colour{186, 48, 44, 255}, false)),
      Frame("core-start-4444/radio-button-br-selected.png", 32, 32,
            radio(32, Colour{186, 48, 44, 255}, true)),
  };
  for (Frame& frame : frames)
  {
    // Flat areas and straight outlines: the colour at each pixel's centre, no blended edges.
    frame.samples = 1;
  }
  const std::string folder = std::string(argv[1]) + "/windows";
  for (int value = 1; value <= 6; ++value)
  {
    frames.emplace_back("help/d6r" + std::to_string(value) + ".png", 16, 16, dieFace(16, value));
  }
  if (!writePlainButtons(std::string(argv[1]) + "/Default"))
  {
    return 1;
  }
  // Flags and army-editor lines.
  addNationFlags(frames);
  addSecondaryBorder(frames);
  if (!writeArmyLines(folder))
  {
    return 1;
  }
  return writeSheet(folder, "windows", "windows", frames, {256, 2, true}) ? 0 : 1;
}
