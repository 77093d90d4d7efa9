#pragma once
// A projectile in flight: who fired it, at what, with which weapon, and how it is drawn. Never equal
// to another, so a projectile is always written in full when its entity is saved.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>

namespace staticmodel
{
class RangedWeaponSpec;
class WeaponSpecManager;
} // namespace staticmodel

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class ProjectileComponent : public Component
{
public:
  ComponentType type() const override { return Projectile; }
  // Copies every field, the runtime ones included.
  std::unique_ptr<Component> clone() const override;
  // Always false.
  bool equals(const Component& other) const override;

  // The unit that fired.
  uint32_t attacker = 0;
  // The entity whose weapon fired: the unit itself or a child-linked entity such as a turret.
  uint32_t innerAttacker = 0;
  uint32_t target = 0;
  // The hex aimed at when the shot is aimed at a hex; runtime only, not saved.
  int32_t targetHex = -1;
  // The firing link of the firer's ranged weapon component; runtime only, not saved.
  int32_t linkIndex = 0;
  // Shared static data, not owned; null when none.
  const staticmodel::RangedWeaponSpec* spec = nullptr;
  // The art names a frame animation rather than a single sprite frame.
  bool animated = false;
  // The sprite frame name (without ".png") or the animation name; null when none.
  const z2d::utils::InternedString* art = nullptr;
  // Not the first of its salvo: removed at its aim point without resolving a hit.
  bool secondary = false;
};

// The key that ProjectileComponentFactory expects next.
enum class ProjectileFactoryKey
{
  None,
  Attacker,
  InnerAttacker,
  Target,
  Weapon,
  Art,
  Animated,
  Secondary
};

// Reads and writes {"a", "ia", "t": entity ids, "w": weapon name, "f": art name, "anim", "s": flags}.
class ProjectileComponentFactory : public ObjectComponentFactory<ProjectileComponent, ProjectileFactoryKey>
{
public:
  explicit ProjectileComponentFactory(staticmodel::WeaponSpecManager& weapons) : weapons_(weapons) {}

  ComponentType type() const override { return Projectile; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = ProjectileFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;

  bool* flagOf(Key key);

  staticmodel::WeaponSpecManager& weapons_;
};

} // namespace components
