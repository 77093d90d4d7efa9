// How a kind of unit moves over the map: land, air or sea. The three ability objects are made once
// and shared; each unit's Mobility component points at the one it uses. Each answers, for one step
// of a mover from one hex into an adjacent one, whether it may enter, stop or only pass.
#pragma once

#include "game/gamerules/StepResult.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace components
{
class Blueprint;
class ChildLinksComponent;
class QualityComponent;
class RangedWeaponComponent;
class SideComponent;
} // namespace components

namespace staticmodel
{
class Hex;
class InterpenetrationType;
class SideSpec;
class World;
} // namespace staticmodel

namespace gamerules
{

enum class MovementAbilityType : int32_t
{
  Land = 0,
  Air = 1,
  Sea = 2,
};

// What the land rules learn of a hex during one search and that stays the same through it (nothing
// moves while a search runs): whether anything stands in the hex, whether an enemy zone covers it
// for the mover, whether another side claims it. Each is asked of the hex at most once per search;
// a new search starts a new generation, so nothing is cleared between searches.
class StepFacts
{
public:
  enum Fact : uint8_t
  {
    Occupied = 1,
    InEnemyZone = 2,
    ClaimedByOther = 3,
  };

  // Forgets every fact; the map has the given number of hexes.
  void begin(int32_t hexes)
  {
    const auto count = static_cast<std::size_t>(hexes > 0 ? hexes : 0);
    if (entries_.size() < count)
    {
      entries_.resize(count);
    }
    if (++generation_ == 0)
    {
      for (Entry& entry : entries_)
      {
        entry.stamp = 0;
      }
      generation_ = 1;
    }
    occupancyFetched_ = false;
    occupancy_ = {};
  }

  // The fact of the hex, asked with ask(hex) the first time; the hex must be on the map.
  template <typename Ask> bool fact(int32_t hex, Fact fact, Ask&& ask)
  {
    Entry& entry = fresh(hex);
    const auto known = static_cast<uint8_t>(1u << (2 * fact - 2));
    const auto value = static_cast<uint8_t>(1u << (2 * fact - 1));
    if ((entry.bits & known) == 0)
    {
      const bool answer = ask(hex);
      entry.bits = static_cast<uint8_t>(entry.bits | known | (answer ? value : 0));
    }
    return (entry.bits & value) != 0;
  }

  // A value the rules keep for the hex through the search, 0 until they set it; the hex must be on
  // the map.
  uint16_t& value(int32_t hex) { return fresh(hex).value; }

  // The position index's per-hex lists of what stands where, fetched with fetch() on the search's
  // first ask; nothing moves during a search, so they stay valid through it.
  template <typename Fetch> std::span<const std::vector<uint32_t>> occupancy(Fetch&& fetch)
  {
    if (!occupancyFetched_)
    {
      occupancy_ = fetch();
      occupancyFetched_ = true;
    }
    return occupancy_;
  }

private:
  // All a hex's facts side by side, so that a step reads one place per hex.
  struct Entry
  {
    uint32_t stamp = 0;
    uint16_t value = 0;
    uint8_t bits = 0;
  };

  Entry& fresh(int32_t hex)
  {
    Entry& entry = entries_[static_cast<std::size_t>(hex)];
    if (entry.stamp != generation_)
    {
      entry.stamp = generation_;
      entry.bits = 0;
      entry.value = 0;
    }
    return entry;
  }

  std::vector<Entry> entries_;
  uint32_t generation_ = 0;
  std::span<const std::vector<uint32_t>> occupancy_;
  bool occupancyFetched_ = false;
};

// Who moves, from where to where and under which rules; filled once per search by its caller.
struct MoverContext
{
  // The mover's side record, with the hexes its side can see; null when none.
  const components::SideComponent* sideRecord = nullptr;
  // Selects the column of every interpenetration code; null when the mover has none.
  const staticmodel::InterpenetrationType* interpenetrationType = nullptr;
  int32_t fromHex = -1; // -1: the unit has no origin (deployment)
  int32_t toHex = -1;
  // Only what the mover's side can see counts.
  bool fog = false;
  const staticmodel::World* world = nullptr;
  uint32_t side = 0xFFFFFFFF;
  // 1 for a charge.
  int32_t purpose = 0;
  const components::QualityComponent* quality = nullptr;
  int32_t troopCategory = 3;
  uint32_t mover = 0xFFFFFFFF;
  // The neighbours the mover covers too (Obstruction "no"; 63 for all six); bit i of a sea mover's
  // mask stands for direction (direction + i) mod 6.
  uint8_t neighbourMask = 0;
  // The mover may board a transport.
  bool loadable = false;
  // 2: an enemy zone may not be entered; 1: entering or leaving one ends the move; else no effect.
  int32_t zoneOfControlRule = 2;
  const components::ChildLinksComponent* childLinks = nullptr;
  // Handed on to the merge test.
  bool disrupted = false;
  int32_t hitPoints = 0;
  const components::RangedWeaponComponent* rangedWeapon = nullptr;
  const staticmodel::SideSpec* sideSpec = nullptr;
  const components::Blueprint* blueprint = nullptr;
  // The direction 0-5 of the step.
  int32_t direction = -1;
  // The from hex's side that borders the target, when the caller knows it; -1: worked out.
  int32_t neighbourSide = -1;
  // The search's record of what it learnt of the hexes; null outside a search (nothing remembered).
  StepFacts* facts = nullptr;
  // The records of fromHex and toHex on the map, when the caller has them at hand; null: looked up.
  const staticmodel::Hex* fromRecord = nullptr;
  const staticmodel::Hex* toRecord = nullptr;

  bool isLarge() const { return neighbourMask != 0; }
};

class MovementAbility
{
public:
  MovementAbility(const MovementAbility&) = delete;
  MovementAbility& operator=(const MovementAbility&) = delete;

  // The step from context.fromHex into context.toHex; note (reset to None first) tells what else the
  // step would be.
  virtual StepResult stepResult(const MoverContext& context, StepNote& note) const = 0;
  // The step judged on terrain, hex sides, static obstacles and minefields only, without the units
  // in the hex; for advancing into or recoiling from a close combat.
  virtual StepResult terrainStepResult(const staticmodel::InterpenetrationType* type, int32_t fromHex,
                                       int32_t toHex, const staticmodel::World& world, bool large,
                                       const components::ChildLinksComponent* childLinks) const = 0;
  // Which of the three kinds this ability is.
  virtual MovementAbilityType abilityType() const = 0;

protected:
  MovementAbility() = default;
  // The abilities live as long as the program and are never deleted through this base.
  ~MovementAbility() = default;
};

} // namespace gamerules
