#pragma once
// Keeps, for every side, the set of hexes the side can see: rebuilt at the start of the game and of
// every player turn, and widened whenever a unit appears, changes sides, is deployed or enters a
// hex. The sets live in the side records ("vis"), so they are saved and loaded with the game.

#include "game/systems/System.h"

#include <cstdint>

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
class Mod;
class World;
} // namespace staticmodel

namespace logic
{
class PositionInfo;
}

namespace systems
{

class FogOfWarSystem : public System
{
public:
  // Subscribes to StartGame, StartTurn, EntitySpawned, ChangeSides, ChangeHexes, EnterDeployment and
  // Deployment.
  FogOfWarSystem(scripting::EventManager& events, state::EntityManager& entities,
                 logic::PositionInfo& positionInfo, const staticmodel::Mod* mod);
  ~FogOfWarSystem();
  FogOfWarSystem(const FogOfWarSystem&) = delete;
  FogOfWarSystem& operator=(const FogOfWarSystem&) = delete;

  void update(bool, float) override {}
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  void gameClosed() override { world_ = nullptr; }

  // Clears every side's set, then adds the side's always-visible area and what every viewer on the
  // map sees; raises FogOfWarChange for every side. With action points every side sees every hex.
  void recomputeAll();
  // Adds what one viewer standing on the hex sees, within its ranges capped by sightCap. When
  // incremental, the viewer's own side is reported changed if it gained a hex; the other sides are
  // reported whenever they gain one.
  void revealFrom(uint32_t viewer, int32_t hexIndex, int32_t sightCap, bool incremental);
  // revealFrom the hex under the viewer's position, when it lies on the map.
  void revealFromCurrentHex(uint32_t viewer);
  void revealFromHex(uint32_t viewer, int32_t hexIndex);
  // Shows the whole map to the side while the game is in set-up.
  void revealAllForSide(uint32_t side);

private:
  // The turn counter's sight range; no limit without a turn counter.
  int32_t sightCap() const;

  state::EntityManager& entities_;
  scripting::EventManager& events_;
  logic::PositionInfo& positionInfo_;
  const staticmodel::World* world_ = nullptr;
  const staticmodel::Mod* mod_;
};

} // namespace systems
