// How a kind of unit moves over the map: land, air or sea. The three ability objects are made once
// and shared; each unit's Mobility component points at the one it uses. Each answers, for one step
// of a mover from one hex into an adjacent one, whether it may enter, stop or only pass.
#pragma once

#include "game/gamerules/StepResult.h"

#include <cstdint>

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
