#pragma once
// The overlay's status line, "selectedEntityName" of "map-overlay": the selected unit's name, or a hint
// about whose turn it is. While the local side is phasing it also lights the end-turn button when the
// side has nothing left to order.

#include <string>

namespace core
{
class PlayerManager;
}
namespace logic
{
class EntityInfo;
}
namespace menuui
{
class WindowManager;
}
namespace orders
{
class PossibleOrders;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}
namespace systems
{
class ReplaySystem;
}

namespace gameui
{

class EndTurnButton;
class SelectOffMapButton;

class StatusLine
{
public:
  StatusLine(menuui::WindowManager& windows, state::EntityManager& entities, const staticmodel::Mod& mod,
             logic::EntityInfo& entityInfo, systems::ReplaySystem& replay, core::PlayerManager& players);

  // The local side's orders; null while the local player takes no part (observing).
  void setPossibleOrders(orders::PossibleOrders* orders) { orders_ = orders; }
  // The end-turn and off-map-units buttons whose highlights the line switches; null when the game closes.
  void setButtons(EndTurnButton* endTurnButton, SelectOffMapButton* offMapButton)
  {
    endTurnButton_ = endTurnButton;
    offMapButton_ = offMapButton;
  }
  // Writes the line; nothing while the local side has no Side component or no end-turn button is set.
  void refresh();
  // Shows or hides the line's background, when the overlay window is open.
  void setNameBackgroundVisible(bool visible);

  // The text the last refresh wrote, before upper-casing; empty before one.
  const std::string& lastText() const { return lastText_; }

private:
  // The line's text, translated where it is a fixed one; empty when nothing may change.
  bool compose(std::string& text);
  void write(const std::string& text);

  const staticmodel::Mod& mod_;
  menuui::WindowManager& windows_;
  state::EntityManager& entities_;
  logic::EntityInfo& entityInfo_;
  systems::ReplaySystem& replay_;
  core::PlayerManager& players_;
  EndTurnButton* endTurnButton_ = nullptr;
  SelectOffMapButton* offMapButton_ = nullptr;
  orders::PossibleOrders* orders_ = nullptr;
  std::string lastName_;
  std::string lastText_;
};

} // namespace gameui
