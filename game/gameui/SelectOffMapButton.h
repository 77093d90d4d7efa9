#pragma once
// Support that waits off the map (ships offshore, batteries beyond the edge, aircraft, paratroopers) is
// reached through the overlay's "selectOffMapButton": it shows what kind of support is ready, with the
// matching frame and tool tip, and each tap selects the next ready off-map unit. Its highlight
// "selectOffMapButtonHighlight" pulses while off-map units are the only ones left that can act.

#include <cstdint>

namespace engine
{
class Sprite;
namespace ui
{
class Button;
}
} // namespace engine
namespace logic
{
class CombatInfo;
class EntityInfo;
} // namespace logic
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class CommandManager;
class EventManager;
} // namespace scripting
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

struct PulseValue;

class SelectOffMapButton
{
public:
  // Follows spawns, so that support arriving in play shows the hidden button.
  SelectOffMapButton(state::EntityManager& entities, scripting::CommandManager& commands,
                     logic::EntityInfo& entityInfo, logic::CombatInfo& combat,
                     scripting::EventManager& events, const staticmodel::Mod& mod, const PulseValue& pulse);
  ~SelectOffMapButton();
  SelectOffMapButton(const SelectOffMapButton&) = delete;
  SelectOffMapButton& operator=(const SelectOffMapButton&) = delete;

  void attach(engine::ui::Button* button, engine::Sprite* highlight,
              wincontrollers::TooltipCollection* tooltips);
  void setWorld(const staticmodel::World* world);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders);
  // Shows the button for the first ready off-map unit other than the excluded one, hides it without.
  void refresh(uint32_t excluded);
  // The ready unit after current in the walk, wrapping; -1 when none is ready.
  int64_t nextOffMapEntity(int64_t current) const;
  void setHighlightEnabled(bool on);
  void pulse();
  // The window's tool tips are going with their window: no tool tip is given to them any more.
  void forgetTooltips(const wincontrollers::TooltipCollection* going)
  {
    tooltips_ = tooltips_ == going ? nullptr : tooltips_;
  }
  void detach();
  // An off-map unit of the listing side that may act now.
  bool isAvailable(uint32_t entity) const;

  engine::ui::Button* button() const { return button_; }

private:
  bool ready() const;

  bool highlightEnabled_ = false;
  const staticmodel::Mod& mod_;
  engine::ui::Button* button_ = nullptr;
  engine::Sprite* highlight_ = nullptr;
  state::EntityManager& entities_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  logic::EntityInfo& entityInfo_;
  logic::CombatInfo& combat_;
  const PulseValue& pulse_;
  const staticmodel::World* world_ = nullptr;
  wincontrollers::TooltipCollection* tooltips_ = nullptr;
  scripting::EventManager& events_;
};

} // namespace gameui
