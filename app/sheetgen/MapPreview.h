// A map's preview drawn from its world file's "map" object, for the map chooser and the briefing.
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <rapidjson/document.h>

namespace sheetgen
{

// The map in a square frame of the size: its hexes as the battle shows them, in their terrains' colours.
Shader mapPreview(const rapidjson::Value& map, int size);

} // namespace sheetgen
