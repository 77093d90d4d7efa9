#pragma once
// A unit placed on the map during the game: what deploying it costs, the turn from which it may
// deploy, whether it must, whether it has, and the map areas where it arrives.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>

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

// The key that DeploymentComponentFactory expects next.
enum class DeploymentFactoryKey
{
  None,
  Cost,
  Turn,
  MustDeploy,
  Deployed,
  ArrivalArea,
  SecondArea
};

// Reads and writes {"c": number, "t": number, "md": flag, "d": flag, "ap": area, "aa": area}.
class DeploymentComponentFactory : public ObjectComponentFactory<DeploymentComponent, DeploymentFactoryKey>
{
public:
  ComponentType type() const override { return Deployment; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = DeploymentFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;

  bool* flagOf(Key key);
};

} // namespace components
