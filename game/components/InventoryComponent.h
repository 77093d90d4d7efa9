#pragma once
// Counted stocks by name; the rules keep each limited weapon's ammunition under the weapon's name.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace components
{

class InventoryComponent : public Component
{
public:
  InventoryComponent() { counts.max_load_factor(1.0f); }

  ComponentType type() const override { return Inventory; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // Item name -> count.
  std::unordered_map<std::string, int32_t> counts;
};

// Reads and writes {"a": {name: count, ...}}. Unexpected values fail the read without a message of
// its own.
class InventoryComponentFactory final : public StatefulComponentFactory
{
public:
  InventoryComponentFactory() : StatefulComponentFactory(true) {}

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Inventory; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;
  bool storeCount(int64_t value);

  std::unique_ptr<InventoryComponent> built_;
  bool afterA_ = false;
  bool inCounts_ = false;
  std::string pendingName_;
};

} // namespace components
