#pragma once
// The battle screen's losses meters: one per side, built into a layout of the overlay window ("lossesMeters"
// for straight bars, "lossesMetersCurved" for arcs), refreshed after every destroyed entity and every
// completed action. Meter 0 shows the player's side, every other meter the opposing side.

#include <memory>
#include <vector>

namespace art
{
class Frames;
}
namespace engine::ui
{
class Layout;
}
namespace logic
{
class EntityInfo;
}
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class LossesMeter;

class LossesMeterCollection
{
public:
  LossesMeterCollection(engine::ui::Layout& parent, state::EntityManager& entities,
                        scripting::EventManager& events, const art::Frames& frames,
                        const staticmodel::Mod& mod, logic::EntityInfo& entityInfo);
  ~LossesMeterCollection();
  LossesMeterCollection(const LossesMeterCollection&) = delete;
  LossesMeterCollection& operator=(const LossesMeterCollection&) = delete;

  // The player's orders name the player's side; null is ignored. Refreshes.
  void setPossibleOrders(orders::PossibleOrders* orders);
  // Recomputes every meter; nothing until the possible orders are set.
  void refresh();

  const std::vector<std::unique_ptr<LossesMeter>>& meters() const { return meters_; }
  int direction() const { return direction_; }

  // The side a meter shows for the player's side own: own for meter 0, else the last side in ascending
  // order that is not own (-1 without one).
  static int64_t shownSide(const std::vector<uint32_t>& sides, uint32_t own, std::size_t meter);

private:
  std::vector<uint32_t> sides() const;

  state::EntityManager& entities_;
  scripting::EventManager& events_;
  logic::EntityInfo& entityInfo_;
  std::vector<std::unique_ptr<LossesMeter>> meters_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  int direction_ = 1;
};

} // namespace gameui
