#pragma once
// The armour defence of a unit under the tank combat model: whether it is an armoured target, its
// front and flank armour, which attacks can strike its flank, and whether ranged fire hit it this turn.

#include "game/components/AffectedByFlankAttacks.h"
#include "game/components/ObjectComponentFactory.h"

#include <memory>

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

// The key that TankDefenceComponentFactory expects next.
enum class TankDefenceFactoryKey
{
  None,
  Armoured,
  Front,
  Flank,
  TookRangedFire,
  Flanks
};

// Reads and writes {"a": bool, "fr": number, "fl": number, "tr": bool, "afa": name}.
class TankDefenceComponentFactory : public ObjectComponentFactory<TankDefenceComponent, TankDefenceFactoryKey>
{
public:
  ComponentType type() const override { return TankDefence; }
  void write(const Component& component, JsonWriter& writer) override;

  bool EndObject(uint32_t memberCount) override;

private:
  using Key = TankDefenceFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;
  bool readDouble(double value) override;

  bool number(double value, const char* kind);
};

} // namespace components
