#include "game/gameui/UnitPanels.h"

#include "engine/scene/Node.h"
#include "game/gameui/SpaceStatViews.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/gameui/WeaponsViews.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/Mod.h"

#include "engine/widgets/LayoutComponent.h"

#include <algorithm>
#include <limits>

namespace gameui
{

namespace
{

// Points between the space statistics panels and the weapon buttons above them.
constexpr float kAboveStatisticsGap = 6.0f;

// The weapon buttons, their name strip and their highlights: one group that moves together.
constexpr const char* kWeaponButtonGroup[] = {
    "weaponButton0",          "weaponButton1",        "weaponButton2",          "weaponButton3",
    "weaponInfoBackground",   "weaponInfoLabel",      "animation-weapon-shoot", "animation-weapon-ranged",
    "animation-weapon-melee", "meleeButtonHighlight",
};

float worldTopOf(const engine::Node* node)
{
  const engine::Extent2F size = node->readContentExtent();
  return std::max(node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y,
                  node->mapLocalToWorld(engine::Vector2F(size.width, size.height)).y);
}

float worldBottomOf(const engine::Node* node)
{
  const engine::Extent2F size = node->readContentExtent();
  return std::min(node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y,
                  node->mapLocalToWorld(engine::Vector2F(size.width, size.height)).y);
}

// The space era shows its statistics panels where the other eras show only the weapon buttons: the
// buttons' group is lifted, as one, to stand just above the panels' highest top, wherever the window's
// layout put both. The bottom margin of each lifted control's layout moves with it, so a later layout
// pass keeps the place.
void liftWeaponButtonsAbove(engine::Node* overlayRoot, const engine::Node* statistics)
{
  float statisticsTop = -std::numeric_limits<float>::max();
  for (const engine::Node* panel : statistics->readChildren())
  {
    statisticsTop = std::max(statisticsTop, worldTopOf(panel));
  }
  std::vector<engine::Node*> group;
  float groupBottom = std::numeric_limits<float>::max();
  for (const char* name : kWeaponButtonGroup)
  {
    engine::Node* node = nullptr;
    for (engine::Node* child : overlayRoot->readChildren())
    {
      if (child->readName() == name)
      {
        node = child;
        break;
      }
    }
    if (node != nullptr)
    {
      group.push_back(node);
      groupBottom = std::min(groupBottom, worldBottomOf(node));
    }
  }
  if (group.empty() || statistics->readChildren().empty())
  {
    return;
  }
  const float lift = statisticsTop + kAboveStatisticsGap - groupBottom;
  if (lift <= 0.0f)
  {
    return;
  }
  for (engine::Node* node : group)
  {
    node->assignPositionY(node->readPositionY() + lift);
    if (auto* layout = dynamic_cast<engine::ui::LayoutComponent*>(
            node->findComponent(engine::ui::LayoutComponent::componentName)))
    {
      layout->assignBottomMargin(layout->readBottomMargin() + lift);
    }
  }
}

} // namespace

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
      liftWeaponButtonsAbove(overlayRoot, space);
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
