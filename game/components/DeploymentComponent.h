#pragma once
// A unit placed on the map during the game: what deploying it costs, the turn from which it may
// deploy, whether it must, whether it has, and the map areas where it arrives.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class DeploymentComponent : public Component
{
public:
  ComponentType type() const override { return Deployment; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // Action points that deploying the unit costs.
  uint32_t cost = 0;
  // The game turn from which the unit may be deployed.
  uint32_t turn = 0;
  // Ending the deployment phase is refused while such a unit waits.
  bool mustDeploy = false;
  bool deployed = false;
  // Name of the map area where the unit is placed; null when none.
  const z2d::utils::InternedString* arrivalArea = nullptr;
  const z2d::utils::InternedString* secondArea = nullptr;
};

// Reads and writes {"c": number, "t": number, "md": flag, "d": flag, "ap": area, "aa": area}.
class DeploymentComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Deployment; }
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
    Cost,
    Turn,
    MustDeploy,
    Deployed,
    ArrivalArea,
    SecondArea
  };

  void resetReading() override;
  bool* flagOf(Key key);

  std::unique_ptr<DeploymentComponent> built_;
  DeploymentComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
