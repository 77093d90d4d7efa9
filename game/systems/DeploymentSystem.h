#pragma once
// Brings in reinforcements that arrive by themselves: when a side's turn starts it places that side's
// due units on their named deployment points, after each completed move it places at most one more
// per name, and it shows the markers of the names at which units arrive next turn.

#include "game/systems/System.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
}

namespace scripting
{
class EventManager;
}

namespace staticmodel
{
class World;
struct Deployment;
} // namespace staticmodel

namespace logic
{
class PositionInfo;
class EntityInfo;
} // namespace logic

namespace gamerules
{
class Die;
}

namespace systems
{

class DeploymentSystem : public System
{
public:
  // Subscribes to StartGame, StartTurn and MoveCompleted.
  DeploymentSystem(scripting::EventManager& events, state::EntityManager& entities,
                   logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo, gamerules::Die& die);
  ~DeploymentSystem();
  DeploymentSystem(const DeploymentSystem&) = delete;
  DeploymentSystem& operator=(const DeploymentSystem&) = delete;

  void update(bool, float) override {}
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  void gameClosed() override { world_ = nullptr; }

  // Places the phasing side's due reinforcements: as many per name as it has points at the start of a
  // turn, one per name after a move.
  void placeReinforcements(bool afterMove);
  // Places one unit of the side on one of the points; true when it was placed.
  bool deployReinforcement(uint32_t entity, uint32_t side,
                           const std::vector<const staticmodel::Deployment*>& points,
                           const std::string& name);
  // Shows the markers of names with an arrival next turn and hides the others among those given and
  // those of waiting units.
  void updateReinforcementMarkers(std::set<int32_t> markers);
  void gameStarted() { updateReinforcementMarkers({}); }

private:
  scripting::EventManager& events_;
  state::EntityManager& entities_;
  logic::PositionInfo& positionInfo_;
  logic::EntityInfo& entityInfo_;
  gamerules::Die& die_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace systems
