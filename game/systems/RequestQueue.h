#pragma once
// The fixed-capacity queues through which behaviour-tree actions hand turning, speed, fire and contact
// requests to the systems that carry them out. Appending and draining allocate nothing.

#include "game/systems/FireRequest.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace staticmodel
{
class CloseWeaponSpec;
}

namespace systems
{

template <typename Entry> struct RequestQueue
{
  static constexpr size_t CAPACITY = 256;

  uint64_t count = 0;
  std::array<Entry, CAPACITY> entries{};

  // Appends the request; false, storing nothing, when the queue is full (the writer then asks again
  // in the next step).
  bool push(const Entry& entry)
  {
    if (count >= CAPACITY)
    {
      return false;
    }
    entries[count++] = entry;
    return true;
  }
  bool full() const { return count >= CAPACITY; }
  void clear() { count = 0; }
  const Entry* begin() const { return entries.data(); }
  const Entry* end() const { return entries.data() + count; }
};

// Turn the entity towards a direction, at its turn rate times the factor.
struct TurnRequest
{
  uint32_t entity = 0;
  float directionX = 0.0f;
  float directionY = 0.0f;
  float turnRateFactor = 1.0f;
};

// Turn one formation member's drawn facing; negative member indexes are skipped.
struct FacingRequest
{
  uint32_t entity = 0;
  int32_t member = -1;
  float directionX = 0.0f;
  float directionY = 0.0f;
};

struct SpeedRequest
{
  uint32_t entity = 0;
  float groundSpeed = 0.0f;
};

// A close weapon touches an entity (a minefield and the unit in its hex, or an attacker and its
// target once its attack animation is over).
struct ContactRequest
{
  uint32_t entity = 0;
  uint32_t touched = 0;
  const staticmodel::CloseWeaponSpec* weapon = nullptr;
};

// A close attack begins; the weapon is null when the attacker has no CloseWeapon component.
struct CloseAttackRequest
{
  uint32_t attacker = 0;
  uint32_t target = 0;
  const staticmodel::CloseWeaponSpec* weapon = nullptr;
};

struct DriftRequest
{
  uint32_t entity = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct ClimbRequest
{
  uint32_t entity = 0;
  float verticalSpeed = 0.0f;
};

} // namespace systems
