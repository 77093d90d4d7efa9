#pragma once
// Turns a blueprint into a live entity during play (script spawns, weapon spawns, deployment): picks
// the arrival place, searching nearby hexes when the arrival hex cannot hold the unit, copies the
// blueprint's components, keeps the sides' spawn statistics, boards transports, and spawns the
// entities that permanent child links call for. After a load it spawns every entity's child links.

#include "engine/foundation/Vector3F.h"

#include <cstdint>
#include <string>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components

namespace logic
{
class CombatInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic

namespace scripting
{
class EventManager;
}

namespace staticmodel
{
class Hex;
class Mod;
class World;
} // namespace staticmodel

namespace state
{

class EntityManager;

class Spawner
{
public:
  Spawner(EntityManager& entityManager, components::BlueprintManager& blueprints,
          scripting::EventManager& eventManager, logic::PositionInfo& positionInfo, logic::MoveInfo& moveInfo,
          logic::CombatInfo& combatInfo, const staticmodel::Mod& mod);
  Spawner(const Spawner&) = delete;
  Spawner& operator=(const Spawner&) = delete;

  void setWorld(const staticmodel::World* world) { world_ = world; }
  void clearWorld() { world_ = nullptr; }

  // A new entity from the blueprint; id NO_ENTITY takes an automatic one, side NO_ENTITY means none.
  // Scenario and saved-game entities (types 0 and 1) and morph children (5) are built elsewhere: their
  // id comes back unchanged. NO_ENTITY when nothing was created.
  uint32_t spawn(const components::Blueprint* blueprint, uint32_t id, uint32_t spawnType,
                 const engine::Vector3F& position, uint32_t side, const std::string& areaName);
  uint32_t spawnWithoutName(const components::Blueprint* blueprint, uint32_t id, uint32_t spawnType,
                            const engine::Vector3F& position, uint32_t side);
  // Fills the entity's empty permanent links with children made from the blueprint's child names.
  void spawnChildLinks(uint32_t parent, uint32_t spawnType, const components::Blueprint* blueprint);
  // After a load: every entity's child links, ground heights of covers, control points and bridges,
  // and weapon groups of linked children.
  void spawnAllChildLinks(uint32_t spawnType, const staticmodel::World* world);

private:
  struct Arrival
  {
    engine::Vector3F position;
    // The movement rules' note for the accepted hex: 2 means the unit boards a transport there.
    int32_t note = 0;
  };

  bool findArrivalPlace(const components::Blueprint& blueprint, Arrival& arrival, bool areaMode,
                        uint32_t side, const std::string& areaName);
  // May a unit of the side made of the blueprint stand in the hex, coming from nowhere?
  bool mayStand(const components::Blueprint& blueprint, uint32_t side, int32_t hexIndex, int32_t& note) const;
  // The nearest hex within three of the start that can take the unit; null when none.
  const staticmodel::Hex* searchNearbyHex(const components::Blueprint& blueprint, uint32_t side,
                                          const staticmodel::Hex& start) const;
  engine::Vector3F groundPointOf(const staticmodel::Hex& hex) const;
  void countSpawn(uint32_t entity);
  void settleOnGround(uint32_t entity);
  void boardTransport(uint32_t entity);
  void groupChildWeapons(uint32_t entity);

  EntityManager& entityManager_;
  components::BlueprintManager& blueprints_;
  scripting::EventManager& eventManager_;
  logic::PositionInfo& positionInfo_;
  logic::MoveInfo& moveInfo_;
  logic::CombatInfo& combatInfo_;
  const staticmodel::Mod& mod_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace state
