// The status overlays drawn over units (health bars, quality, mount, disruption, ammunition, leader,
// weapon, buff, unit-type and morph icons, flank and rear attack markers), and the unit symbols that the
// units sheet and the morph icons share.
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sheetgen
{

enum class Arm
{
  Infantry,
  Cavalry,
  Artillery,
  General,
};

// A unit symbol: a coloured box with a dark outline and the arm's mark inside (a cross for foot,
// one diagonal for horse, a ball for guns, a diamond for a general).
Shader unitSymbol(Colour side, Arm arm);

// Appends the overlay frames of the sheet (named "<sheet>/...") to frames: the still buff icons of
// <bundle>/data/mod.json, a unit-type icon per ranged weapon of <bundle>/data/weapons and the morph icons
// mod.json names on that sheet among them. False, with a message on stderr, when mod.json cannot be read.
bool appendOverlayFrames(const std::filesystem::path& bundle, const std::string& sheet,
                         std::vector<Frame>& frames);

} // namespace sheetgen
