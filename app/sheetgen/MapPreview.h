// A map's preview drawn from its world file's "map" object, for the map chooser and the briefing.
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sheetgen
{

// A bridge a scenario places on its map: the hex centre it stands on (map units) and the hex direction
// along whose axis it carries moves (0-5, clockwise from up-right).
struct MapBridge
{
  float x;
  float y;
  int direction;
};

// The bridges among a scenario state's entities (those with a bridge component and a position).
std::vector<MapBridge> bridgesOf(const rapidjson::Value& state);

// What a bridge shows at a point given along its axis and across it, from its middle (pixels), for a
// bridge halfLength long each way and halfWidth wide each side: a plank deck between two rails, stone
// ends on the banks; clear outside it. The map's bridge frames and the previews share this one look.
Colour bridgeColour(float along, float across, float halfLength, float halfWidth);

// The map in a square frame of the size: its hexes as the battle shows them, in their terrains' colours,
// and the bridges over them.
Shader mapPreview(const rapidjson::Value& map, int size, const std::vector<MapBridge>& bridges = {});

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
