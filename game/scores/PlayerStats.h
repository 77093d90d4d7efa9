// The local player's statistics for achievements: how many computer units of each blueprint the
// local side has destroyed (saved with the local scores) and how many in a row without losing a unit
// to the computer (in memory only). It watches units about to be destroyed on the event bus.
#pragma once

#include "game/scores/ScenarioScore.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace staticmodel
{
class AchievementDefinitions;
}
namespace state
{
class EntityManager;
}
namespace core
{
class PlayerManager;
}
namespace scripting
{
class EventManager;
}

namespace scores
{

class AchievementManager;

class PlayerStats
{
public:
  // Takes the counters of the statistics object (null: none) and subscribes to the destruction of
  // entities until it is destroyed.
  PlayerStats(const staticmodel::AchievementDefinitions& definitions, const state::EntityManager& store,
              const core::PlayerManager& players, scripting::EventManager& events,
              const rapidjson::Value* stats, AchievementManager& achievements);
  ~PlayerStats();
  PlayerStats(const PlayerStats&) = delete;
  PlayerStats& operator=(const PlayerStats&) = delete;

  // Why the value is no statistics object ({"aiUnitsDestroyed": {name: 32-bit integer, ...}}, the
  // member optional); empty when it is one.
  static std::string statsProblem(const rapidjson::Value& stats);

  // The statistics object.
  void write(JsonWriter& writer) const;
  void entityWillBeDestroyed(uint32_t entity, uint32_t attacker);

  // The count of the blueprint's destroyed computer units; 0 when none was counted.
  int32_t unitsDestroyed(const std::string& blueprintName) const;
  int32_t noLossStreak() const { return streak_; }

private:
  const staticmodel::AchievementDefinitions& definitions_;
  const state::EntityManager& store_;
  const core::PlayerManager& players_;
  scripting::EventManager& events_;
  AchievementManager& achievements_;
  std::unordered_map<std::string, int32_t> unitsDestroyed_;
  int32_t streak_ = 0;
};

} // namespace scores
