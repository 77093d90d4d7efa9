#pragma once
// Reaction fire of anti-aircraft weapons: when an airborne unit of the phasing side enters a hex
// within reach of an enemy unit's anti-aircraft weapon, that weapon fires at once (no projectile),
// one percentage roll decides whether the aircraft is destroyed, and the shot is reported to the
// combat report. A weapon fires once at each aircraft until its "at" set is emptied.

#include "game/systems/System.h"

#include <cstdint>
#include <map>

namespace state
{
class EntityManager;
}

namespace scripting
{
class EventManager;
}

namespace logic
{
class EntityInfo;
class PositionInfo;
class CombatInfo;
} // namespace logic

namespace gamerules
{
class Die;
}

namespace staticmodel
{
class World;
}

namespace systems
{

class AntiAircraftSystem : public System
{
public:
  // Subscribes to ChangeHexes (an aircraft moving) and ActionCompleted (the defences are rebuilt).
  AntiAircraftSystem(scripting::EventManager& events, state::EntityManager& entities,
                     logic::EntityInfo& entityInfo, logic::PositionInfo& positionInfo,
                     logic::CombatInfo& combatInfo, gamerules::Die& die);
  ~AntiAircraftSystem();
  AntiAircraftSystem(const AntiAircraftSystem&) = delete;
  AntiAircraftSystem& operator=(const AntiAircraftSystem&) = delete;

  void update(bool, float) override {}
  void reset() override { defences_.clear(); }
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override;
  void gameClosed() override;

  // Lists, for every unit of a side that is not phasing and stands on a hex, the entity carrying its
  // anti-aircraft weapon (the unit itself or a part of it); a later carrier of one unit replaces an
  // earlier one.
  void rebuildDefences();
  // The aircraft entered the hex: every listed defence in reach that has not fired at it yet fires.
  void onChangeHexes(uint32_t aircraft, int32_t hex);

  // Unit id -> weapon-carrying entity id.
  const std::map<uint32_t, uint32_t>& defences() const { return defences_; }

private:
  void fireAtAircraft(uint32_t unit, uint32_t carrier, uint32_t aircraft);
  // Turns a turret carrier towards the aircraft, in its own link and in its Facing.
  void aimTurret(uint32_t unit, uint32_t carrier, uint32_t aircraft);
  void raiseFiringEvents(uint32_t unit, uint32_t carrier, uint32_t aircraft);
  uint32_t phasingSide() const;

  std::map<uint32_t, uint32_t> defences_;
  state::EntityManager& entities_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positionInfo_;
  logic::CombatInfo& combatInfo_;
  scripting::EventManager& events_;
  gamerules::Die& die_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace systems
