/*
 * Builds the ordered table of default key bindings for the mod's era, once, in the constructor,
 * and finds a row by its description. No method changes the table afterwards, so a pointer from
 * find() stays valid until the object is destroyed or assigned to.
 */
#include "game/menuui/ConfigurableKeys.h"

#include "game/staticmodel/Mod.h"

namespace menuui
{

namespace
{

// Engine key codes of the defaults.
enum DefaultKey : std::int32_t
{
  NO_KEY = 0,
  ESCAPE = 6,
  BACKSPACE = 7,
  LEFT_ARROW = 26,
  RIGHT_ARROW = 27,
  UP_ARROW = 28,
  DOWN_ARROW = 29,
  SPACE = 59,
  COMMA = 72,
  MINUS = 73,
  FULL_STOP = 74,
  EQUALS = 89,
  A = 124,
  C = 126,
  D = 127,
  E = 128,
  F = 129,
  I = 132,
  S = 142,
  W = 146,
  ENTER = 164,
};

} // namespace

ConfigurableKeys::ConfigurableKeys(const staticmodel::Mod& mod)
{
  // Decides both optional parts below, which exclude each other: 15 entries when true, 14 when
  // false.
  const bool facesInSteps = mod.era() == staticmodel::Era::Space || mod.era() == staticmodel::Era::Modern;
  entries_ = {
      {ENTER, NO_KEY, "endTurn();", "End Turn", 0},
      {ESCAPE, NO_KEY, "showMainMenu();", "Menu", 0},
      {SPACE, NO_KEY, "selectNextEntity();", "Select Next Unit", 0},
      {E, NO_KEY, "combatConfirm();", "Confirm Combat", 0},
      {BACKSPACE, NO_KEY, "cancel();", "Cancel", 0},
      {C, NO_KEY, "toggleSetting(\"combat-analysis-enabled\");", "Toggle Combat Analysis", 0},
  };
  // Inserted between the two fixed blocks rather than at the end, which sets its place in the
  // order that entries() gives.
  if (!facesInSteps)
  {
    entries_.push_back({I, NO_KEY, "selectedUnitInfo();", "Selected Unit Info", 0});
  }
  // The pan rows have no command and a nonzero action number. The numbers do not follow the row
  // order: up is 1, left 3, down 2 and right 4.
  entries_.insert(entries_.end(), {
                                      {F, NO_KEY, "changeFormation();", "Mount/Dismount", 0},
                                      {W, UP_ARROW, "", "Pan Up", 1},
                                      {A, LEFT_ARROW, "", "Pan Left", 3},
                                      {S, DOWN_ARROW, "", "Pan Down", 2},
                                      {D, RIGHT_ARROW, "", "Pan Right", 4},
                                      {EQUALS, NO_KEY, "zoomIn();", "Zoom In", 0},
                                      {MINUS, NO_KEY, "zoomOut();", "Zoom Out", 0},
                                  });
  if (facesInSteps)
  {
    // The sign of the argument sets the direction; negative is anti-clockwise.
    entries_.push_back({COMMA, NO_KEY, "faceSnapping(-60.0);", "Face Anti-Clockwise", 0});
    entries_.push_back({FULL_STOP, NO_KEY, "faceSnapping(60.0);", "Face Clockwise", 0});
  }
}

const ConfigurableKeys::Entry* ConfigurableKeys::find(const std::string& description) const
{
  for (const Entry& entry : entries_)
  {
    if (entry.description == description)
    {
      return &entry;
    }
  }
  return nullptr;
}

} // namespace menuui
