#pragma once
// Runs the game fast while a computer side's unit moves where no other side can see it, and slows it
// down again when the unit steps onto or next to a hex another side sees, and after every action.

#include <cstdint>
#include <memory>

namespace state
{
class EntityManager;
}
namespace logic
{
class PositionInfo;
}
namespace core
{
class SpeedController;
class PlayerManager;
} // namespace core
namespace scripting
{
class EventManager;
}
namespace staticmodel
{
class World;
}

namespace orders
{

class Order;

class AIAccelerator
{
public:
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;

  // Subscribes to ActionCompleted and ChangeHexes.
  AIAccelerator(state::EntityManager& store, logic::PositionInfo& positions, core::SpeedController& speed,
                scripting::EventManager& events);
  ~AIAccelerator();
  AIAccelerator(const AIAccelerator&) = delete;
  AIAccelerator& operator=(const AIAccelerator&) = delete;

  void setPlayerManager(const core::PlayerManager* players) { players_ = players; }
  void setWorld(const staticmodel::World* world) { world_ = world; }
  void reset() { world_ = nullptr; }

  void onOrderDispatched(const Order& order, uint32_t side);
  void checkMovingUnit(uint32_t entity, int32_t fromHex, int32_t toHex);
  void onActionCompleted();

  uint32_t watchedUnit() const { return watchedUnit_; }
  bool watching() const { return watching_; }

private:
  // Whether a side other than the watched one sees the hex (-1 and unknown hexes are unseen).
  bool sideSees(uint32_t side, int32_t hex) const;

  state::EntityManager& store_;
  logic::PositionInfo& positions_;
  core::SpeedController& speed_;
  scripting::EventManager& events_;
  const core::PlayerManager* players_ = nullptr;
  uint32_t watchedUnit_ = NO_ENTITY;
  int32_t watchedSide_ = -1;
  bool watching_ = false;
  const staticmodel::World* world_ = nullptr;
};

} // namespace orders
