#pragma once
// The ranged weapons that one entity carries (the unit itself, or a turret linked to it as a child),
// what each has done this turn, and the unit's shooting values and group rules.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
class WeaponSpecManager;
} // namespace staticmodel

namespace components
{

// A full turn in radians: the arc that leaves a weapon free to fire in every direction.
inline constexpr float FULL_ARC = 6.2831855f;

// One weapon of the component.
struct WeaponLink
{
  // Shared static data, not owned; the reader refuses a link without one, and the validations
  // report one made without.
  const staticmodel::RangedWeaponSpec* spec = nullptr;
  // Fired in the current player turn.
  bool fired = false;
  // Multiplies the rate of fire after the unit moved; 0: cannot fire after moving.
  float moveAndShootMultiplier = 1.0f;
  float sfo = 0.0f;
  // The arc of fire when the component belongs to a child-linked entity.
  float arc = FULL_ARC;
  float rd = 0.0f;
  // The unit does not turn to face its target before this link fires.
  bool shootsWithoutFacing = false;
  int32_t group = 0;
  int32_t rangefinder = 0;
  int32_t stabiliser = 0;
  bool overworked = false;
  // Indices into the model's muzzle positions; a link read without any has the single index 0.
  std::vector<int32_t> muzzles;

  bool operator==(const WeaponLink& other) const = default;
};

class RangedWeaponComponent : public Component
{
public:
  ComponentType type() const override { return RangedWeapon; }
  std::unique_ptr<Component> clone() const override;
  // Every field and every link field; floats exactly, specs by identity.
  bool equals(const Component& other) const override;

  std::vector<WeaponLink> links;
  int32_t ballisticSkill = 0;
  // The arc of fire of the unit's own links, centred on its facing.
  float hullArc = FULL_ARC;
  // Once a link of one group has fired this turn, links of other groups may still fire.
  bool otherGroupsMayFire = false;
  // The ranged attacks offered stay limited to the selected group.
  bool oneGroupPerTurn = false;
  // Once a link has fired, the other links of its group may still fire.
  bool sameGroupMayFire = false;
  std::set<uint32_t> at;
  // -1: none; 0 or more makes a modern attack at range 1 a close assault.
  int32_t assaultValue = -1;
};

// Reads and writes the component object: the keys of a single link directly in it, or several links
// under "l"; every link must name a known weapon. Validates the links after a load.
class RangedWeaponComponentFactory : public StatefulComponentFactory
{
public:
  RangedWeaponComponentFactory(staticmodel::WeaponSpecManager& weapons, const staticmodel::Mod& mod)
      : weapons_(weapons), mod_(mod)
  {
  }

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return RangedWeapon; }
  void write(const Component& component, JsonWriter& writer) override;
  // Every component of the store needs links, each with a weapon; in the modern era a post-move rate
  // of fire that is not whole is logged.
  bool postLoadValidate(state::EntityManager& entities) override;
  bool validateComponent(const Component& component, const std::string& context) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool Double(double value) override;

  enum class Key
  {
    None,
    Weapon,
    Fired,
    MoveAndShoot,
    Rd,
    Sfo,
    Arc,
    Muzzles,
    ShootsWithoutFacing,
    Group,
    Rangefinder,
    Stabiliser,
    Overworked,
    Links,
    BallisticSkill,
    HullArc,
    OtherGroups,
    OneGroupPerTurn,
    At,
    SameGroup,
    Assault
  };

private:
  // Where the reader stands: in the component object, in the "l" array, in a link object of it, or
  // in a number array ("m" or "at").
  enum class Place
  {
    Outside,
    Component,
    LinkList,
    Link,
    Muzzles,
    AtSet
  };

  void resetReading() override;
  bool number(double value);

  staticmodel::WeaponSpecManager& weapons_;
  const staticmodel::Mod& mod_;
  std::unique_ptr<RangedWeaponComponent> built_;
  RangedWeaponComponent* reading_ = nullptr;
  WeaponLink pending_;
  Place place_ = Place::Outside;
  // Where a number array returns to when it ends.
  Place beforeArray_ = Place::Outside;
  Key key_ = Key::None;
};

} // namespace components
