/*
 * Maps each component type to its message name and its JSON code through one table indexed by the
 * enum value.
 */
#include "game/components/ComponentType.h"

#include <array>

namespace components
{

namespace
{

struct TypeNames
{
  const char* name;
  const char* code;
};

// Rows must stand in enum order: type 26 reads row 26, "ChildLinks" and "chil". The compiler
// rejects a surplus row, but a swapped one compiles and gives types each other's codes, and a
// missing one leaves null pointers at the end.
constexpr std::array<TypeNames, COUNT> kTypeNames = {{
    {"Position", "pos"},
    {"Facing", "face"},
    {"ModelDraw", "md"},
    {"Move", "move"},
    {"Side", "side"},
    {"Allegiance", "al"},
    {"BehaviourTree", "bt"},
    {"Mobility", "mobi"},
    {"Obstruction", "obst"},
    {"TurnCounter", "tc"},
    {"RangedWeapon", "rw"},
    {"CloseWeapon", "cw"},
    {"HitPoints", "hp"},
    {"Projectile", "proj"},
    {"SightBlock", "sb"},
    {"ScriptUI", "scr"},
    {"Camera", "cam"},
    {"Objective", "obj"},
    {"VictoryPoints", "vp"},
    {"Selectable", "sel"},
    {"ControlPoint", "cp"},
    {"Vision", "vis"},
    {"TankDefence", "tdef"},
    {"Quality", "qual"},
    {"StaticDraw", "sd"},
    {"Cover", "cov"},
    {"ChildLinks", "chil"},
    {"ParentLink", "parl"},
    {"Morphable", "ma"},
    {"Bridge", "brid"},
    {"Emitters", "emit"},
    {"Sound", "snd"},
    {"Remnant", "rem"},
    {"NapoleonicDefence", "ndef"},
    {"SpaceDefence", "sdef"},
    {"Buff", "buff"},
    {"AI", "ai"},
    {"CoreForce", "cf"},
    {"ActionPoints", "actionpoints"},
    {"MoralePoints", "mp"},
    {"ScenarioPoints", "sp"},
    {"Deployment", "dep"},
    {"Inventory", "inv"},
    {"AncientDefence", "adef"},
    {"AirSupport", "as"},
}};

} // namespace

const char* componentTypeName(ComponentType type)
{
  // The enum's underlying type is unsigned, so this one comparison covers every value outside the
  // table.
  if (type < COUNT)
  {
    return kTypeNames[type].name;
  }
  return type == COUNT ? "COUNT" : "[Unknown ComponentType]";
}

const char* factoryCodeOf(ComponentType type)
{
  return type < COUNT ? kTypeNames[type].code : "";
}

} // namespace components
