// Where the enemy of one computer player stands: the hex of every enemy combat unit, the hexes they
// hold and the free hexes next to them. Worked out once and kept until an action completes, so that
// every question of one decision sees the same picture without scanning the entity store again. It
// also tells how well a unit could shoot from a given hex.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace gamerules
{
class CombatFactory;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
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
class Hex;
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace ai
{

class AICache
{
public:
  // Hex records in index order, so that walking a set is the same in every run.
  struct ByHexIndex
  {
    bool operator()(const staticmodel::Hex* a, const staticmodel::Hex* b) const;
  };
  using HexSet = std::set<const staticmodel::Hex*, ByHexIndex>;
  using EnemyPositions = std::map<uint32_t, const staticmodel::Hex*>;

  // Subscribes to ActionCompleted, which makes the cache stale.
  AICache(const staticmodel::World& world, state::EntityManager& store, scripting::EventManager& events,
          uint32_t side, gamerules::CombatFactory& combatFactory, logic::PositionInfo& positions,
          logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo, const staticmodel::Mod& mod,
          systems::ReplaySystem& replay);
  ~AICache();
  AICache(const AICache&) = delete;
  AICache& operator=(const AICache&) = delete;

  void invalidate();
  // Rebuilds when stale.
  void refresh();

  // Enemy entity id -> the hex it stands on.
  const EnemyPositions& enemyPositions();
  const HexSet& enemyHexes();
  // Hexes next to an enemy that hold none.
  const HexSet& hexesNextToEnemies();

  // The best AI estimate of any ranged weapon of the unit's forms against any enemy it could hit
  // from the hex; 0 when it could hit none, or the unit is not one of this side's.
  float bestAttackScoreFrom(uint32_t unit, int32_t hexIndex);

private:
  bool isEnemy(uint32_t entity) const;
  bool sideSees(int32_t hexIndex) const;
  void rebuild();

  EnemyPositions enemyPositions_;
  HexSet enemyHexes_;
  HexSet hexesNextToEnemies_;
  state::EntityManager& store_;
  scripting::EventManager& events_;
  uint32_t side_;
  bool stale_ = true;
  const staticmodel::World& world_;
  gamerules::CombatFactory& combatFactory_;
  logic::PositionInfo& positions_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  const staticmodel::Mod& mod_;
  systems::ReplaySystem& replay_;
};

} // namespace ai
