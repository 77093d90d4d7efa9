#pragma once
// The interface of every simulation system. The clock updates all systems once per fixed step, and
// the entity store and the session reach them through the system manager, which calls these
// operations on each system in registration order.

#include <cstdint>
#include <set>
#include <string>

namespace staticmodel
{
class World;
}

namespace systems
{

// The length of one fixed simulation step: one sixth of a unit of simulated time, the unit in which
// the whole simulation counts durations and speeds.
inline constexpr float STEP_LENGTH = 0.16666667f;

// Why an entity leaves the world; passed through unchanged to every system.
enum class RemovalReason : uint32_t
{
  Destroyed = 0, // destroyed in play; the only reason for which a remnant is left
  Removed = 1,   // removed by a scenario-script command
  Retired = 2,   // taken out of play without destruction (left the map, expired, done its work)
  Replaced = 3   // gives way to another entity (a morph, a unit loaded into a transport)
};

class System
{
public:
  // One fixed step of length dt. moreStepsFollow is true for every step of a frame but the last, so
  // that work only the frame's last step needs (moving sprites) can be skipped.
  virtual void update(bool moreStepsFollow, float dt) = 0;
  // The entity store has been cleared.
  virtual void reset() = 0;
  // Called before any component of the entity is deleted: its components are still readable.
  virtual void entityWillBeRemoved(uint32_t entity, RemovalReason reason)
  {
    (void)entity;
    (void)reason;
  }
  // Called after the entity's record is gone.
  virtual void entityRemoved(uint32_t entity) = 0;
  // A scenario or saved state has been built into this world.
  virtual void scenarioLoaded(const staticmodel::World& world) = 0;
  // The game has been closed.
  virtual void gameClosed() = 0;
  // Adds the names of the art resources that the loaded state's entities will need.
  virtual void collectResources(std::set<std::string>& resources) { (void)resources; }
  // A morph has replaced the entity's components in place.
  virtual void entityMorphed(uint32_t entity) { (void)entity; }

protected:
  System() = default;
  System(const System&) = default;
  System& operator=(const System&) = default;
  // Systems live as long as the program and are never deleted through this interface.
  ~System() = default;
};

} // namespace systems
