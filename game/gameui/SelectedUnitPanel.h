#pragma once
// Three small pieces of the overlay that open information rather than give orders: the button
// "selectedUnitInfoButton" (shown while a unit is selected) with the command "selectedUnitInfo" that opens
// the window "unit-info" on the selected unit; the button "objectivesButton" with its pulsing
// "objectivesHighlight" and the command "showObjectives"; and the selected-unit panel's controls with the
// sheets it needs.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine
{
class Node;
class Sprite;
namespace ui
{
class Button;
class ImageView;
class Layout;
class Text;
} // namespace ui
} // namespace engine
namespace logic
{
class PositionInfo;
}
namespace menuui
{
class WindowManager;
}
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}

namespace gameui
{

class InGameUI;
struct PulseValue;

class SelectedUnitInfo
{
public:
  SelectedUnitInfo(scripting::CommandManager& commands, menuui::WindowManager& windows,
                   state::EntityManager& entities);
  ~SelectedUnitInfo();
  SelectedUnitInfo(const SelectedUnitInfo&) = delete;
  SelectedUnitInfo& operator=(const SelectedUnitInfo&) = delete;

  void attach(engine::ui::Button* button);
  void setSelectedEntity(uint32_t entity);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders);
  void detach();
  // The command "selectedUnitInfo": opens "unit-info" and shows the selected unit there.
  void showUnitInfo();
  int32_t selected() const { return selected_; }

private:
  void applyVisibility();

  menuui::WindowManager& windows_;
  state::EntityManager& entities_;
  scripting::CommandManager& commands_;
  engine::ui::Button* button_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  int32_t selected_ = -1;
};

class ObjectivesButton
{
public:
  ObjectivesButton(engine::ui::Button& button, engine::Sprite& highlight, const PulseValue& pulse,
                   scripting::CommandManager& commands, menuui::WindowManager& windows);
  ~ObjectivesButton();
  ObjectivesButton(const ObjectivesButton&) = delete;
  ObjectivesButton& operator=(const ObjectivesButton&) = delete;

  // The command "showObjectives": opens "objectives" and puts the highlight out.
  void showObjectives();
  void pulse();

private:
  scripting::CommandManager& commands_;
  engine::ui::Button& button_;
  engine::Sprite& highlight_;
  const PulseValue& pulse_;
  menuui::WindowManager& windows_;
};

class SelectedUnitPanel
{
public:
  SelectedUnitPanel(state::EntityManager& entities, engine::Node* root, logic::PositionInfo& positions,
                    InGameUI& ui);

  static void addRequiredSpriteSheets(std::set<std::string>& sheets);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void detach();
  // The panel's controls keep what the window and the battle screen give them.
  void update(uint32_t entity) { (void)entity; }
  // The command "unitTab": one unit of the shown unit's hex; nothing while no unit is shown.
  void selectTab(uint32_t index);

  const std::vector<std::pair<engine::ui::Button*, engine::ui::ImageView*>>& tabs() const { return tabs_; }

private:
  state::EntityManager& entities_;
  logic::PositionInfo& positions_;
  InGameUI& ui_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  engine::ui::Layout* panelBack_ = nullptr;
  engine::ui::ImageView* panel_ = nullptr;
  engine::ui::ImageView* image_ = nullptr;
  engine::ui::Text* morale_ = nullptr;
  std::vector<std::pair<engine::ui::Button*, engine::ui::ImageView*>> tabs_;
  engine::ui::Button* infoButton_ = nullptr;
  int32_t shownEntity_ = -1;
};

} // namespace gameui
