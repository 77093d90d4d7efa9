// The battle screen's panels that describe the selected unit: the unit info panel, the two weapon list
// panels placed right under it and, in the space era, the unit statistics views with their weapon groups.
// The battle screen makes them whenever the overlay window is laid out and refreshes them on every
// selection change.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace art
{
class Frames;
}
namespace engine
{
class Node;
namespace ui
{
class Text;
}
} // namespace engine
namespace logic
{
class CombatInfo;
class PositionInfo;
} // namespace logic
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
} // namespace staticmodel
namespace staticview
{
class WorldRepresentation;
}
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class FullWeaponsView;
class InGameUI;
class MiniWeaponsView;
class SpaceStatViews;
class UnitInfoPanel;

class UnitPanels
{
public:
  struct Services
  {
    const staticmodel::Mod& mod;
    state::EntityManager& entities;
    const art::Frames& frames;
    logic::CombatInfo& combatInfo;
    const logic::PositionInfo& positions;
    scripting::CommandManager& commands;
    InGameUI& inGameUI;
    const staticview::WorldRepresentation* terrainArt;
    // The overlay controller's tool tips (the space views need them), and its layout flags.
    wincontrollers::TooltipCollection* tooltips;
    bool variantLayout;
    bool iPad;
  };

  // The sprite sheets the panels show frames of.
  static void collectSpriteSheets(std::set<std::string>& sheets);

  // The overlay's root must not be null.
  UnitPanels(engine::Node* overlayRoot, const Services& services);
  ~UnitPanels();
  UnitPanels(const UnitPanels&) = delete;
  UnitPanels& operator=(const UnitPanels&) = delete;

  // Shows the unit (or, for -1, nothing); the space views get the weapon group and ranged weapon chosen
  // for it and whether its close weapon is out of reach.
  void showEntity(uint32_t entity, int32_t selectedGroup, const staticmodel::RangedWeaponSpec* selectedSpec,
                  bool closeOutOfReach);
  // A text of the overlay took a new height: the unit info panel follows its name label, and the weapon
  // panels follow the unit info panel.
  void textResized(engine::ui::Text* text, float height);
  // The commands "showFullWeaponsView" (true) and "hideFullWeaponsView" (false).
  void showFullWeapons(bool full);

  UnitInfoPanel& unitInfo() const { return *unitInfo_; }
  MiniWeaponsView& miniWeapons() const { return *miniWeapons_; }
  FullWeaponsView& fullWeapons() const { return *fullWeapons_; }
  // Null outside the space era or without tool tips.
  SpaceStatViews* spaceStats() const { return spaceStats_.get(); }

private:
  void placeWeaponPanels();

  engine::Node* overlayRoot_;
  std::unique_ptr<UnitInfoPanel> unitInfo_;
  std::unique_ptr<MiniWeaponsView> miniWeapons_;
  std::unique_ptr<FullWeaponsView> fullWeapons_;
  std::unique_ptr<SpaceStatViews> spaceStats_;
};

} // namespace gameui
