/*
 * Connects overlay controls to the windows and selections they open. The two button classes
 * register a command under their own address as owner and remove it on destruction, because the
 * command's lambda captures this. SelectedUnitInfo shows its button only while it has both
 * possible orders and a selected unit, and each setter re-applies that rule. SelectedUnitPanel
 * finds its controls by name once, at construction, and turns a tab index into one unit of a hex's
 * stack.
 */
#include "game/gameui/SelectedUnitPanel.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/PulseValue.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/wincontrollers/UnitInfoController.h"

#include <cmath>

namespace gameui
{

SelectedUnitInfo::SelectedUnitInfo(scripting::CommandManager& commands, menuui::WindowManager& windows,
                                   state::EntityManager& entities)
    : windows_(windows), entities_(entities), commands_(commands)
{
  commands_.registerCommand(
      "selectedUnitInfo", [this] { showUnitInfo(); }, "", this);
}

SelectedUnitInfo::~SelectedUnitInfo()
{
  commands_.removeOwner(this);
}

void SelectedUnitInfo::attach(engine::ui::Button* button)
{
  // A null button is ignored and the previous one kept; detach() is the way to let go of a button.
  if (button == nullptr)
  {
    return;
  }
  button_ = button;
  applyVisibility();
}

void SelectedUnitInfo::setSelectedEntity(uint32_t entity)
{
  // The id 0xFFFFFFFF becomes -1 here, which is the value that stands for no selection.
  // showUnitInfo() casts it back to the same 32 bits.
  selected_ = static_cast<int32_t>(entity);
  applyVisibility();
}

void SelectedUnitInfo::setPossibleOrders(orders::PossibleOrders* possibleOrders)
{
  possibleOrders_ = possibleOrders;
  applyVisibility();
}

// The selection survives a detach, so attaching a new button and setting the orders again brings
// the button back for the same unit.
void SelectedUnitInfo::detach()
{
  button_ = nullptr;
  possibleOrders_ = nullptr;
}

void SelectedUnitInfo::applyVisibility()
{
  if (button_ != nullptr)
  {
    button_->assignVisibility(possibleOrders_ != nullptr && selected_ != -1);
  }
}

void SelectedUnitInfo::showUnitInfo()
{
  (void)entities_;
  // The window is shown before its controller is looked up; if no controller is found, the window
  // stays open without being told a unit.
  windows_.showWindow("unit-info");
  // With nothing selected the window is still opened and told -1, which it refuses with a warning.
  if (wincontrollers::UnitInfoController* controller = windows_.findUnitInfoController("unit-info"))
  {
    controller->showEntity(static_cast<uint32_t>(selected_));
  }
}

// The button, highlight and pulse are held by reference, so they must outlive this object.
ObjectivesButton::ObjectivesButton(engine::ui::Button& button, engine::Sprite& highlight,
                                   const PulseValue& pulse, scripting::CommandManager& commands,
                                   menuui::WindowManager& windows)
    : commands_(commands), button_(button), highlight_(highlight), pulse_(pulse), windows_(windows)
{
  commands_.registerCommand(
      "showObjectives", [this] { showObjectives(); }, "", this);
}

ObjectivesButton::~ObjectivesButton()
{
  commands_.removeOwner(this);
}

void ObjectivesButton::showObjectives()
{
  (void)button_;
  windows_.showWindow("objectives");
  // Nothing in this class lights the highlight again; pulse() changes only its opacity, so a
  // highlight put out here stays out while pulsing goes on.
  highlight_.assignVisibility(false);
}

void ObjectivesButton::pulse()
{
  highlight_.assignOpacity(static_cast<std::uint8_t>(std::nearbyint(pulse_.value * 255.0f)));
}

SelectedUnitPanel::SelectedUnitPanel(state::EntityManager& entities, engine::Node* root,
                                     logic::PositionInfo& positions, InGameUI& ui)
    : entities_(entities), positions_(positions), ui_(ui)
{
  panelBack_ = menuui::findNamedLayout(root, "panelBack");
  panel_ = menuui::findNamedImageView(root, "selectedUnitPanel");
  image_ = menuui::findNamedImageView(root, "selectedUnitImage");
  morale_ = menuui::findNamedText(root, "selectedEntityMorale");
  infoButton_ = menuui::findNamedButton(root, "selectedUnitInfo");
  if (infoButton_ != nullptr)
  {
    infoButton_->assignVisibility(false);
  }
  // Without the panel's image the tabs are not looked for and tabs() stays empty. The info button
  // has already been hidden by then.
  if (panel_ == nullptr)
  {
    return;
  }
  for (int index = 0; index < 3; ++index)
  {
    engine::ui::Button* tab = menuui::findNamedButton(root, "unitTab" + std::to_string(index));
    engine::ui::ImageView* icon = menuui::findNamedImageView(root, "tabIcon" + std::to_string(index));
    // A tab counts only together with its icon. A pair that is incomplete is skipped and the later
    // ones move up: if "tabIcon1" is missing, tabs_[1] holds "unitTab2".
    if (tab != nullptr && icon != nullptr)
    {
      tabs_.emplace_back(tab, icon);
    }
  }
}

void SelectedUnitPanel::addRequiredSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame/core-ingame.plist");
  sheets.insert("counters/counters.plist");
}

void SelectedUnitPanel::detach()
{
  panelBack_ = nullptr;
  panel_ = nullptr;
  tabs_.clear();
}

void SelectedUnitPanel::selectTab(uint32_t index)
{
  (void)entities_;
  if (shownEntity_ == -1)
  {
    return;
  }
  const logic::UnitStack stack =
      positions_.unitStackAt(positions_.hexIndexOfEntity(static_cast<uint32_t>(shownEntity_)));
  if (stack.atEnd(0))
  {
    return;
  }
  // The order here fixes what each tab means: 0 the leader, 1 the artillery, 2 the infantry or
  // cavalry. Any larger index passes 0xFFFFFFFF instead of reading past the array.
  const uint32_t chosen[] = {stack.leader, stack.artilleryUnit, stack.infantryOrCavalryUnit};
  ui_.selectEntity(index < 3 ? chosen[index] : 0xFFFFFFFF, false, false);
}

} // namespace gameui
