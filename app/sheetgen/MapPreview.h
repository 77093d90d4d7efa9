// A map's preview drawn from its world file's "map" object, for the map chooser and the briefing.
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sheetgen
{

// The map in a square frame of the size: its hexes as the battle shows them, in their terrains' colours.
Shader mapPreview(const rapidjson::Value& map, int size);

// A page of map previews as the bundle keeps it: <art folder>/<name>/<name>.png with <name>.plist.
struct PreviewSheet
{
  std::string name;
  PageLayout layout;
  std::vector<Frame> frames;
};

// The map chooser's previews: one sheet map-preview-<pack> per data pack, with a frame
// map-preview-<pack>/<map>.png for each map its data-pack.json names that way. False, with the world
// named on stderr, when a named scenario's world holds no map.
bool dataPackPreviewSheets(const std::filesystem::path& bundle, std::vector<PreviewSheet>& sheets);
// The briefing's previews of the mod's own scenarios: one sheet for every name of the form
// <sheet>/<map> that a campaign's or a scenario pack's entry of data/mod.json gives as its preview,
// with a frame <sheet>/<map>.png drawn from the world file the entry's scenario names. False, with
// the file named on stderr, when the mod, a scenario or its world does not read.
bool scenarioPreviewSheets(const std::filesystem::path& bundle, std::vector<PreviewSheet>& sheets);

} // namespace sheetgen
