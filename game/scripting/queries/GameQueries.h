#pragma once
// The game's own query functions, registered into the scripts' query registry: what script
// conditions and command arguments may ask of the battle (sides, units, areas, sight, the die).
// None changes the game state except "random", which advances the rules' die.

#include "game/gamerules/ComputerSides.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace core
{
class Config;
}
namespace gamerules
{
class Die;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace staticmodel
{
class Hex;
class World;
} // namespace staticmodel
namespace state
{
class EntityManager;
}

namespace scripting
{

class QueryManager;

class GameQueries
{
public:
  // The id that names no entity; results carrying it give 4294967296, as scripts expect.
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;

  // Registers every query into the registry, which must outlive this object.
  GameQueries(QueryManager& registry, state::EntityManager& store, core::Config& config,
              logic::PositionInfo& positions, gamerules::Die& die, logic::CombatInfo& combat);
  GameQueries(const GameQueries&) = delete;
  GameQueries& operator=(const GameQueries&) = delete;

  // Which sides the computer plays, and the losses bookkeeping; until set, "humanPlayer" answers 0
  // and the two losses queries 0.
  void setPlayerInfo(gamerules::ComputerSideTest isAISide, logic::EntityInfo* entityInfo);
  // The map of the running scenario; the area, map and sight queries answer 0 without one.
  void setWorld(const staticmodel::World* world) { world_ = world; }
  void clearWorld() { world_ = nullptr; }

  // A unit id as a script number: exact, unsigned; the no-entity id comes out as 4294967296.
  static double idResult(uint32_t id);
  // The leading number of a text, as "triggerVar" reads a variable; 0 when none begins it.
  static double leadingNumber(const std::string& text);

  double countUnitsOfSideInArea(const std::string& area, uint32_t side, bool stopAtFirst) const;
  double countUnitsOfSideOnMap(uint32_t side) const;
  double entityInArea(const std::string& area, uint32_t entity) const;
  double canSeeEnemy(uint32_t entity) const;
  double stackedEntities(uint32_t entity) const;
  double stackedEntity(uint32_t entity, uint32_t index) const;
  double triggerVar(const std::string& trigger, const std::string& variable) const;

private:
  void registerQueries(QueryManager& registry);
  bool namesSide(uint32_t id) const;
  // The hex under the entity's Position; null without one or off the map (or without a map).
  const staticmodel::Hex* hexOf(uint32_t entity) const;
  bool inArea(uint32_t entity, const std::set<int32_t>& hexes) const;
  // The unit rides in a transport of its side that is itself a unit: on the map a player sees the
  // transport alone, so the transport stands for it in an area's count.
  bool ridesInUnitOfSide(uint32_t entity, uint32_t side) const;
  // Units with Position and Allegiance (walked over the HitPoints map) of the side, ascending id.
  template <class Visit> void forUnitsOfSide(uint32_t side, Visit visit) const;
  void stackOf(uint32_t entity, std::vector<uint32_t>& out) const;

  state::EntityManager& store_;
  core::Config& config_;
  logic::PositionInfo& positions_;
  gamerules::Die& die_;
  logic::CombatInfo& combat_;
  gamerules::ComputerSideTest isAISide_;
  logic::EntityInfo* entityInfo_ = nullptr;
  const staticmodel::World* world_ = nullptr;
};

} // namespace scripting
