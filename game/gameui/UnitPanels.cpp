#include "game/gameui/UnitPanels.h"

#include "engine/scene/Node.h"
#include "game/gameui/SpaceStatViews.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/gameui/WeaponsViews.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/Mod.h"

namespace gameui
{

void UnitPanels::collectSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("help/help.plist");
  sheets.insert("help2-unit-images/help2-unit-images.plist");
  // The frames named "core-ingame/..." of the statistics views: value bars, tabs, icons and panels.
  sheets.insert("unit-panels/unit-panels.plist");
}

UnitPanels::UnitPanels(engine::Node* overlayRoot, const Services& services) : overlayRoot_(overlayRoot)
{
  // The panels keep plain pointers into the overlay's tree: the tree stays while they do, even when the
  // window closes first.
  overlayRoot_->addReference();
  unitInfo_ = std::make_unique<UnitInfoPanel>(overlayRoot, services.frames, services.entities, services.mod,
                                              services.positions, services.terrainArt);
  miniWeapons_ = std::make_unique<MiniWeaponsView>(overlayRoot, services.combatInfo, services.entities);
  fullWeapons_ =
      std::make_unique<FullWeaponsView>(overlayRoot, services.combatInfo, services.entities, *miniWeapons_);
  if (services.mod.era() == staticmodel::Era::Space && services.tooltips != nullptr)
  {
    spaceStats_ = std::make_unique<SpaceStatViews>(
        services.mod, overlayRoot, services.entities, services.frames, services.combatInfo, services.commands,
        services.inGameUI, *services.tooltips, services.variantLayout, services.iPad);
    // The overlay serves every era: the space era's statistics wait hidden in their own container.
    if (engine::Node* space = menuui::findTextByName(overlayRoot, "spaceStatPanels"))
    {
      space->assignVisibility(true);
    }
  }
  placeWeaponPanels();
}

UnitPanels::~UnitPanels()
{
  spaceStats_.reset();
  fullWeapons_.reset();
  miniWeapons_.reset();
  unitInfo_.reset();
  overlayRoot_->dropReference();
}

void UnitPanels::placeWeaponPanels()
{
  const float y = unitInfo_->bottomEdge();
  miniWeapons_->setPositionY(y);
  fullWeapons_->setPositionY(y);
}

void UnitPanels::showEntity(uint32_t entity, int32_t selectedGroup,
                            const staticmodel::RangedWeaponSpec* selectedSpec, bool closeOutOfReach)
{
  unitInfo_->showEntity(entity);
  fullWeapons_->showEntity(entity);
  if (entity == 0xFFFFFFFF)
  {
    miniWeapons_->setVisible(false);
  }
  if (spaceStats_)
  {
    spaceStats_->showEntity(entity, selectedGroup, selectedSpec, closeOutOfReach);
  }
}

void UnitPanels::textResized(engine::ui::Text* text, float height)
{
  unitInfo_->layoutForNameHeight(text, height);
  placeWeaponPanels();
}

void UnitPanels::showFullWeapons(bool full)
{
  fullWeapons_->setVisible(full);
  miniWeapons_->setVisible(!full);
}

} // namespace gameui
