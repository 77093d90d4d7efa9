#pragma once
// The 45 component types in their fixed order, with the name used in messages and the short factory
// code that keys each component in entity, blueprint, spawnable and saved-state JSON objects.

#include <cstdint>

namespace components
{

// Bit n of an entity's component mask stands for type n, so the order never changes.
enum ComponentType : uint32_t
{
  Position = 0,
  Facing = 1,
  ModelDraw = 2,
  Move = 3,
  Side = 4,
  Allegiance = 5,
  BehaviourTree = 6,
  Mobility = 7,
  Obstruction = 8,
  TurnCounter = 9,
  RangedWeapon = 10,
  CloseWeapon = 11,
  HitPoints = 12,
  Projectile = 13,
  SightBlock = 14,
  ScriptUI = 15,
  Camera = 16,
  Objective = 17,
  VictoryPoints = 18,
  Selectable = 19,
  ControlPoint = 20,
  Vision = 21,
  TankDefence = 22,
  Quality = 23,
  StaticDraw = 24,
  Cover = 25,
  ChildLinks = 26,
  ParentLink = 27,
  Morphable = 28,
  Bridge = 29,
  Emitters = 30,
  Sound = 31,
  Remnant = 32,
  NapoleonicDefence = 33,
  SpaceDefence = 34,
  Buff = 35,
  AI = 36,
  CoreForce = 37,
  ActionPoints = 38,
  MoralePoints = 39,
  ScenarioPoints = 40,
  Deployment = 41,
  Inventory = 42,
  AncientDefence = 43,
  AirSupport = 44,
  COUNT = 45
};

// The type's bit in an entity's component mask, for building the masks that store queries take.
constexpr uint64_t componentBit(ComponentType type)
{
  return uint64_t{1} << type;
}

// The type's name for 0-45 ("COUNT" for 45), "[Unknown ComponentType]" for any larger value.
const char* componentTypeName(ComponentType type);

// The type's factory code for 0-44; COUNT and larger values have none and give "".
const char* factoryCodeOf(ComponentType type);

} // namespace components
