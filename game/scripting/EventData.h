// Game events as raised on the event bus: the event numbers, one plain record per argument shape
// (the event index followed by its arguments), and the per-event descriptor scripts read names from.
#pragma once

#include "game/scripting/Signature.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace scripting
{

namespace events
{
// Event numbers; scripts name them, so the order is fixed.
enum Index : int32_t
{
  StartGame = 0,
  StartGameTurn = 1,
  StartTurn = 2,
  EndTurn = 3,
  EndGameTurn = 4,
  GameOver = 5,
  ActionStarted = 6,
  ActionCompleted = 7,
  EntityWillBeDestroyed = 8,
  EntityDestroyed = 9,
  EntityRemoved = 10,
  ChangeHexes = 11,
  ControlPointCapture = 12,
  FogOfWarChange = 13,
  Hit = 14,
  EntitySpawned = 15,
  Morph = 16,
  Fire = 17,
  SpawnedOnMorph = 18,
  CloseCombat = 19,
  PreFire = 20,
  StartMuzzleFlash = 21,
  LeadershipTest = 22,
  CollisionWarning = 23,
  AutoRout = 24,
  FormationChanged = 25,
  MountDismount = 26,
  AttackOrdered = 27,
  Miss = 28,
  UnitEnteredArea = 29,
  ChangeSides = 30,
  LoadUnit = 31,
  EntityWillMove = 32,
  BuffAdded = 33,
  Join = 34,
  Unjoin = 35,
  MoraleTest = 36,
  EnterDeployment = 37,
  Deployment = 38,
  ChangeMorale = 39,
  AmmoStatusChange = 40,
  DoorOpenClose = 41,
  AirSupportDeparture = 42,
  EntitySelected = 43,
  Rally = 44,
  MoveCompleted = 45,
  PreGameStart = 46,
  ChangeQuality = 47,
  LeaderSurvived = 48,
  UnloadUnit = 49,
  IterateEntity = 50,
  COUNT = 51,
};
} // namespace events

// The signature codes of the event shapes.
inline constexpr uint32_t signatureNone = signatureOf<>();
inline constexpr uint32_t signatureU = signatureOf<uint32_t>();
inline constexpr uint32_t signatureUU = signatureOf<uint32_t, uint32_t>();
inline constexpr uint32_t signatureUII = signatureOf<uint32_t, int32_t, int32_t>();
inline constexpr uint32_t signatureUUI = signatureOf<uint32_t, uint32_t, int32_t>();
inline constexpr uint32_t signatureHit = signatureOf<uint32_t, uint32_t, std::string, int32_t, uint32_t,
                                                     uint32_t, float, float, float, uint32_t, int32_t>();
inline constexpr uint32_t signatureUUS = signatureOf<uint32_t, uint32_t, std::string>();
inline constexpr uint32_t signatureUUUS = signatureOf<uint32_t, uint32_t, uint32_t, std::string>();
inline constexpr uint32_t signatureUUSII = signatureOf<uint32_t, uint32_t, std::string, int32_t, int32_t>();
inline constexpr uint32_t signatureUUSIII =
    signatureOf<uint32_t, uint32_t, std::string, int32_t, int32_t, int32_t>();
// CloseCombat's code counts five parameters but carries a sixth (int) type field, matching the spare
// int32 at the end of its record that raisers set to 0.
inline constexpr uint32_t signatureCloseCombat =
    (signatureOf<int32_t, uint32_t, uint32_t, int32_t, int32_t>() | (1u << 13));

static_assert(signatureU == 0x02000000 && signatureUU == 0x04000000 && signatureUII == 0x06280000 &&
              signatureUUI == 0x06080000 && signatureHit == 0x161A1508 && signatureUUS == 0x06180000 &&
              signatureUUUS == 0x08060000 && signatureUUSII == 0x0A1A8000 && signatureUUSIII == 0x0C1AA000 &&
              signatureCloseCombat == 0x0A82A000);

// One raised event. A record without arguments is a plain EventData; the shapes below add the
// arguments in signature order. Each record knows its own shape, so the bus can refuse a record
// that does not fit the event it names instead of reading it as the wrong shape.
struct EventData
{
  explicit EventData(int32_t eventIndex) : event(eventIndex), shape(signatureNone) {}

  int32_t event;

  // The signature code of this record's arguments.
  uint32_t recordSignature() const { return shape; }

protected:
  EventData(int32_t eventIndex, uint32_t recordShape) : event(eventIndex), shape(recordShape) {}

private:
  uint32_t shape;
};

struct EventDataU : EventData
{
  static constexpr uint32_t shapeCode = signatureU;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(arg0); }
  EventDataU(int32_t eventIndex, uint32_t a0) : EventData(eventIndex, shapeCode), arg0(a0) {}
  uint32_t arg0;
};

struct EventDataUU : EventData
{
  static constexpr uint32_t shapeCode = signatureUU;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(arg0, arg1); }
  EventDataUU(int32_t eventIndex, uint32_t a0, uint32_t a1)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1)
  {
  }
  uint32_t arg0;
  uint32_t arg1;
};

struct EventDataUII : EventData
{
  static constexpr uint32_t shapeCode = signatureUII;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(arg0, arg1, arg2); }
  EventDataUII(int32_t eventIndex, uint32_t a0, int32_t a1, int32_t a2)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1), arg2(a2)
  {
  }
  uint32_t arg0;
  int32_t arg1;
  int32_t arg2;
};

struct EventDataUUI : EventData
{
  static constexpr uint32_t shapeCode = signatureUUI;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(arg0, arg1, arg2); }
  EventDataUUI(int32_t eventIndex, uint32_t a0, uint32_t a1, int32_t a2)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1), arg2(a2)
  {
  }
  uint32_t arg0;
  uint32_t arg1;
  int32_t arg2;
};

// Hit (14).
struct EventDataHit : EventData
{
  static constexpr uint32_t shapeCode = signatureHit;
  // The named parameters in argument order, as scripts address them.
  auto fields() const
  {
    return std::tie(entityThatCausedHit, hitEntity, weaponSpec, type, flankAttack, indirectFire, hitx, hity,
                    hitz, primaryHitEvent, deltaStrength);
  }
  EventDataHit(uint32_t causedBy, uint32_t hit, std::string weapon, int32_t hitType, uint32_t flank,
               uint32_t indirect, float x, float y, float z, uint32_t primary, int32_t delta)
      : EventData(events::Hit, shapeCode), entityThatCausedHit(causedBy), hitEntity(hit),
        weaponSpec(std::move(weapon)), type(hitType), flankAttack(flank), indirectFire(indirect), hitx(x),
        hity(y), hitz(z), primaryHitEvent(primary), deltaStrength(delta)
  {
  }
  uint32_t entityThatCausedHit;
  uint32_t hitEntity;
  std::string weaponSpec;
  int32_t type;
  uint32_t flankAttack;
  uint32_t indirectFire;
  float hitx;
  float hity;
  float hitz;
  uint32_t primaryHitEvent;
  int32_t deltaStrength;
};

struct EventDataUUS : EventData
{
  static constexpr uint32_t shapeCode = signatureUUS;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(arg0, arg1, arg2); }
  EventDataUUS(int32_t eventIndex, uint32_t a0, uint32_t a1, std::string a2)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1), arg2(std::move(a2))
  {
  }
  uint32_t arg0;
  uint32_t arg1;
  std::string arg2;
};

// Fire (17).
struct EventDataFire : EventData
{
  static constexpr uint32_t shapeCode = signatureUUUS;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(attackerID, defenderID, muzzleIndex, weapon); }
  EventDataFire(uint32_t attacker, uint32_t defender, uint32_t muzzle, std::string weaponName)
      : EventData(events::Fire, shapeCode), attackerID(attacker), defenderID(defender), muzzleIndex(muzzle),
        weapon(std::move(weaponName))
  {
  }
  uint32_t attackerID;
  uint32_t defenderID;
  uint32_t muzzleIndex;
  std::string weapon;
};

struct EventDataUUSII : EventData
{
  static constexpr uint32_t shapeCode = signatureUUSII;
  EventDataUUSII(int32_t eventIndex, uint32_t a0, uint32_t a1, std::string a2, int32_t a3, int32_t a4)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1), arg2(std::move(a2)), arg3(a3), arg4(a4)
  {
  }
  uint32_t arg0;
  uint32_t arg1;
  std::string arg2;
  int32_t arg3;
  int32_t arg4;
};

struct EventDataUUSIII : EventData
{
  static constexpr uint32_t shapeCode = signatureUUSIII;
  EventDataUUSIII(int32_t eventIndex, uint32_t a0, uint32_t a1, std::string a2, int32_t a3, int32_t a4,
                  int32_t a5)
      : EventData(eventIndex, shapeCode), arg0(a0), arg1(a1), arg2(std::move(a2)), arg3(a3), arg4(a4),
        arg5(a5)
  {
  }
  uint32_t arg0;
  uint32_t arg1;
  std::string arg2;
  int32_t arg3;
  int32_t arg4;
  int32_t arg5;
};

// CloseCombat (19); reaches only the script sink and the raw listeners.
struct EventDataCloseCombat : EventData
{
  static constexpr uint32_t shapeCode = signatureCloseCombat;
  // The named parameters in argument order, as scripts address them.
  auto fields() const { return std::tie(hexIndex, attackerID, defenderID, retreat, hits); }
  EventDataCloseCombat(int32_t hex, uint32_t attacker, uint32_t defender, int32_t attackerLoss,
                       int32_t defenderLoss)
      : EventData(events::CloseCombat, shapeCode), hexIndex(hex), attackerID(attacker), defenderID(defender),
        retreat(attackerLoss), hits(defenderLoss)
  {
  }
  int32_t hexIndex;
  uint32_t attackerID;
  uint32_t defenderID;
  int32_t retreat;
  int32_t hits;
  int32_t unused = 0;
};

// One event's signature code and the names by which scripts read its arguments.
struct EventDescriptor
{
  uint32_t signature = 0;
  std::map<std::string, uint32_t> parameters;
};

} // namespace scripting
