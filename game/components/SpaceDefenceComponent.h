#pragma once
// The armour or toughness defence of a unit under the space and modern combat models: armour by
// facing for vehicles, toughness and saves otherwise, and the flags that change how hits resolve.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>

namespace components
{

class SpaceDefenceComponent : public Component
{
public:
  ComponentType type() const override { return SpaceDefence; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // A vehicle: armour values instead of toughness.
  bool armoured = false;
  bool tookRangedFire = false;
  float frontArmour = 0.0f;
  float sideArmour = 0.0f;
  float rearArmour = 0.0f;
  int32_t toughness = 0;
  // The strength counts the hit points of a single model.
  bool usesHitPoints = false;
  // Succeeds on a roll of this value or more; outside 1 to 6 there is no such save.
  int32_t invulnerableSave = 0;
  bool superHeavy = false;
  // Keeps its GoneToGround buff when it starts to move.
  bool keepsGoneToGround = false;
  bool openTopped = false;
};

// The key that SpaceDefenceComponentFactory expects next.
enum class SpaceDefenceFactoryKey
{
  None,
  Armoured,
  TookRangedFire,
  KeepsGoneToGround,
  OpenTopped,
  Front,
  Side,
  Rear,
  Toughness,
  InvulnerableSave,
  UsesHitPoints,
  SuperHeavy
};

// Reads and writes {"a", "fr", "fl", "re", "tr", "t", "uhp", "is", "sh", "r", "ot"}.
class SpaceDefenceComponentFactory
    : public ObjectComponentFactory<SpaceDefenceComponent, SpaceDefenceFactoryKey>
{
public:
  ComponentType type() const override { return SpaceDefence; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = SpaceDefenceFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readInt(int32_t value) override;
  bool readUint(uint32_t value) override;
  bool readDouble(double value) override;

  // The key of the value being read; the key state is back at None afterwards.
  Key takeKey();
  bool unexpected(const char* kind);
  bool* flagOf(Key key);
  float* armourOf(Key key);
  int32_t* integerOf(Key key);
};

} // namespace components
