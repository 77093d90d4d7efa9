#pragma once
// Marks a unit as part of the player's core force, with the deployment that its army entry named.

#include "game/components/StatefulComponentFactory.h"

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class CoreForceComponent : public Component
{
public:
  ComponentType type() const override { return CoreForce; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // Null when none.
  const z2d::utils::InternedString* deploymentName = nullptr;
};

// Reads and writes an object {"p": deployment name}.
class CoreForceComponentFactory : public StatefulComponentFactory
{
public:
  CoreForceComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return CoreForce; }
  void write(const Component& component, JsonWriter& writer) override;

  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;

  std::unique_ptr<CoreForceComponent> built_;
  bool inObject_ = false;
  bool expectName_ = false;
};

} // namespace components
