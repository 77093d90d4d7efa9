#pragma once
// A unit's temporary conditions (immobilised, suppressed, gone to ground, ...), each with a value.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <vector>

namespace components
{

enum class BuffType : uint32_t
{
  Immobilised = 0,
  WeaponDestroyed = 1,
  CrewStunned = 2,
  GoneToGround = 3,
  Suppressed = 4,
  Alert = 5,
  Encamped = 6
};

struct BuffEntry
{
  BuffType buffType = BuffType::Immobilised;
  int32_t value = 0;

  bool operator==(const BuffEntry& other) const { return buffType == other.buffType && value == other.value; }
};

class BuffComponent : public Component
{
public:
  ComponentType type() const override { return ComponentType::Buff; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  bool hasBuff(BuffType buffType) const;
  // Appends the buff; false and no change when one of that type is there already.
  bool addBuff(BuffType buffType, int32_t value);
  // Removes the last buff of that type; false when there is none.
  bool removeBuff(BuffType buffType);

  const std::vector<BuffEntry>& buffs() const { return buffs_; }

private:
  std::vector<BuffEntry> buffs_;
  friend class BuffComponentFactory;
};

// Reads and writes an array of {"t": type, "v": value}.
class BuffComponentFactory : public StatefulComponentFactory
{
public:
  BuffComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ComponentType::Buff; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

private:
  void resetReading() override;

  enum class Key
  {
    None,
    Type,
    Value
  };

  std::unique_ptr<BuffComponent> built_;
  bool inArray_ = false;
  bool inEntry_ = false;
  Key key_ = Key::None;
  BuffEntry entry_;
};

} // namespace components
