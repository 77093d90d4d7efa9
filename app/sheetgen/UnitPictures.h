// The pictures of the unit panels: a small figure of what the unit is (a soldier, a rider, a gun, a
// mounted general, a wagon, a tank) in its side's coat colour, drawn as flat shapes in a dark outline.
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <string>

namespace sheetgen
{

enum class UnitKind
{
  Infantry,
  Cavalry,
  Artillery,
  General,
  Wagon,
  Tank
};

// What a blueprint's name says the unit is ("fr-hussars": cavalry, "br-foot-battery-gun": artillery).
UnitKind unitKindOf(const std::string& blueprintName);
// The coat colour of the side a blueprint's name begins with.
Colour coatOf(const std::string& blueprintName);
// A 32 x 32 picture of a unit of that kind in that coat, on a transparent ground.
Shader unitPicture(Colour coat, UnitKind kind);

} // namespace sheetgen
