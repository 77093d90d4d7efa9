#pragma once
// The armour defence of a unit under the tank combat model: whether it is an armoured target, its
// front and flank armour, which attacks can strike its flank, and whether ranged fire hit it this turn.

#include "game/components/AffectedByFlankAttacks.h"
#include "game/components/StatefulComponentFactory.h"

#include <memory>
#include <utility>

namespace components
{

class TankDefenceComponent : public Component
{
public:
  ComponentType type() const override { return TankDefence; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  bool armoured = false;
  // Set by the projectile system on each unit that a ranged attack hits.
  bool tookRangedFire = false;
  float frontArmour = 0.0f;
  float flankArmour = 0.0f;
  AffectedByFlankAttacks affectedByFlankAttacks = AffectedByFlankAttacks::All;
};

// Reads and writes {"a": bool, "fr": number, "fl": number, "tr": bool, "afa": name}.
class TankDefenceComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return TankDefence; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool Double(double value) override;

private:
  void resetReading() override;
  enum class Key
  {
    None,
    Armoured,
    Front,
    Flank,
    TookRangedFire,
    Flanks
  };

  bool number(double value, const char* kind);

  std::unique_ptr<TankDefenceComponent> built_;
  TankDefenceComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
