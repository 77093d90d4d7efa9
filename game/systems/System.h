#pragma once
// The interface of every simulation system. The entity store and the session reach all systems
// through the system manager, which calls these operations on each system in registration order.

#include <cstdint>

namespace systems
{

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
