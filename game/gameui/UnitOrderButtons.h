#pragma once
// The overlay's buttons that give the selected unit an order other than a map move or attack: force
// march, join and unjoin (a leader and a unit), rally and change formation. Each decides from the world
// and the listed possible orders whether its button shows and which frame it shows; a tap runs a
// command that hands one of the listed orders to the order gate (the force-march roll and the rally are
// given by the battle screen's own commands). The battle screen owns them and tells them the selection.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class Button;
}
} // namespace engine
namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
class Order;
class PossibleOrders;
} // namespace orders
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
class World;
} // namespace staticmodel
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class HexHighlight;

// "forceMarchButton": shown for an infantry unit of the phasing side that has not moved while its
// side has action points; its pressed frame shows while the unit force-marches.
class ForceMarchButton
{
public:
  ForceMarchButton(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root);
  void update(uint32_t entity);
  void detach() { button_ = nullptr; }
  engine::ui::Button* button() const { return button_; }

private:
  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  engine::ui::Button* button_ = nullptr;
  bool pressedLook_ = false;
};

// "unitJoinButton0" and "unitJoinButton1": a leader joins a unit (button 1 an artillery unit), or a
// joined pair separates (button 0 in unjoin mode).
class JoinButtons
{
public:
  JoinButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
              logic::PositionInfo& positions, wincontrollers::TooltipCollection* tooltips);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void hideAll();
  // The window's tool tips are going with their window: no tool tip is given to them any more.
  void forgetTooltips(const wincontrollers::TooltipCollection* going)
  {
    tooltips_ = tooltips_ == going ? nullptr : tooltips_;
  }
  void detach();
  void update(uint32_t entity);
  // The command "joinUnit" in join mode: the listed Join order for that button's kind of partner.
  void join(uint32_t index);
  // The listed Join order of the unit that the join button of that index gives: for a leader the last
  // with a battalion or squadron (0) or with a battery (1); for another unit its one join. Null for none.
  std::shared_ptr<orders::Order> joinOrderFor(int64_t unit, uint32_t index) const;
  // The command "joinUnit" in unjoin mode: the selected unit's listed Unjoin order.
  void unjoin();
  int32_t mode() const { return mode_; }
  // Both buttons exist.
  bool present() const;
  const std::vector<engine::ui::Button*>& buttons() const { return buttons_; }

private:
  void showFrames(engine::ui::Button* button, const char* normal, const char* pressed, const char* tip);

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  logic::PositionInfo& positions_;
  wincontrollers::TooltipCollection* tooltips_;
  std::vector<engine::ui::Button*> buttons_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  int32_t mode_ = 0;
  int32_t entity_ = -1;
};

// "rallyButton": shown for a selected leader; pressed while the hexes it may rally are marked.
class RallyButton
{
public:
  RallyButton(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
              logic::PositionInfo& positions, const staticmodel::World* world, HexHighlight* hexHighlight);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void detach() { button_ = nullptr; }
  void update(uint32_t entity);
  void setPressed(bool pressed);
  engine::ui::Button* button() const { return button_; }

private:
  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  logic::PositionInfo& positions_;
  const staticmodel::World* world_;
  HexHighlight* hexHighlight_;
  engine::ui::Button* button_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
};

// "formationButton": shown while a Morph order of the unit is listed, with the frame of the unit's
// formation; owns the command "changeFormation".
class FormationButton
{
public:
  FormationButton(state::EntityManager& entities, scripting::CommandManager& commands,
                  logic::EntityInfo& entityInfo, const staticmodel::Mod& mod);
  ~FormationButton();
  FormationButton(const FormationButton&) = delete;
  FormationButton& operator=(const FormationButton&) = delete;

  void attach(engine::ui::Button* button);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void detach() { button_ = nullptr; }
  void update(uint32_t entity);
  // The last listed Morph order goes to the gate.
  void changeFormation();
  engine::ui::Button* button() const { return button_; }

private:
  const staticmodel::Mod& mod_;
  engine::ui::Button* button_ = nullptr;
  int32_t entity_ = -1;
  state::EntityManager& entities_;
  scripting::CommandManager& commands_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  logic::EntityInfo& entityInfo_;
};

} // namespace gameui
