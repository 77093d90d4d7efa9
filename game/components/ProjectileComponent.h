#pragma once
// A projectile in flight: who fired it, at what, with which weapon, and how it is drawn. Never equal
// to another, so a projectile is always written in full when its entity is saved.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <utility>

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

// Reads and writes {"a", "ia", "t": entity ids, "w": weapon name, "f": art name, "anim", "s": flags}.
class ProjectileComponentFactory : public StatefulComponentFactory
{
public:
  explicit ProjectileComponentFactory(staticmodel::WeaponSpecManager& weapons) : weapons_(weapons) {}

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Projectile; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;

private:
  enum class Key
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

  void resetReading() override;
  bool* flagOf(Key key);

  staticmodel::WeaponSpecManager& weapons_;
  std::unique_ptr<ProjectileComponent> built_;
  ProjectileComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
