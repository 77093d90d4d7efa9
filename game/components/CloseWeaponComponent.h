#pragma once
// An entity's close-combat weapon (or a minefield's) with the close-combat values of the space-era
// rules and whether the unit has made a close attack this turn.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>

namespace staticmodel
{
class CloseWeaponSpec;
class WeaponSpecManager;
} // namespace staticmodel

namespace components
{

class CloseWeaponComponent : public Component
{
public:
  ComponentType type() const override { return CloseWeapon; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // Shared static data, not owned; null when none.
  const staticmodel::CloseWeaponSpec* spec = nullptr;
  bool attackedThisTurn = false;
  int32_t weaponSkill = 0;
  // Used instead of the weapon's own strength when the weapon's strength is "user".
  int32_t strength = 1;
  int32_t attacks = 1;
};

// The key that CloseWeaponComponentFactory expects next.
enum class CloseWeaponFactoryKey
{
  None,
  Weapon,
  Attacked,
  WeaponSkill,
  Strength,
  Attacks
};

// Reads and writes {"w": weapon name (required), "a": bool, "ws", "st", "at": unsigned numbers}.
class CloseWeaponComponentFactory : public ObjectComponentFactory<CloseWeaponComponent, CloseWeaponFactoryKey>
{
public:
  explicit CloseWeaponComponentFactory(staticmodel::WeaponSpecManager& weapons) : weapons_(weapons) {}

  ComponentType type() const override { return CloseWeapon; }
  void write(const Component& component, JsonWriter& writer) override;

  bool EndObject(uint32_t memberCount) override;

private:
  using Key = CloseWeaponFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;

  staticmodel::WeaponSpecManager& weapons_;
};

} // namespace components
