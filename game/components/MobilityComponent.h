#pragma once
// An entity's movement capability (land, air or sea, and its speeds) and what it has done with it
// this turn.

#include "game/components/KeyedObjectComponentFactory.h"
#include "game/gamerules/MovementAbility.h"

#include <cstdint>

namespace components
{

enum class MovedThisTurn : int32_t
{
  No = 0,
  Normal = 1,
  Strategic = 2,
  Leader = 3,
  Force = 4,
  Charge = 5
};

enum class RoutedOrEvaded : int32_t
{
  No = 0,
  InProgress = 1,
  Completed = 2
};

class MobilityComponent : public Component
{
public:
  ComponentType type() const override { return Mobility; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  MovedThisTurn movedThisTurn = MovedThisTurn::No;
  RoutedOrEvaded routedOrEvaded = RoutedOrEvaded::No;
  float speed = 1.0f;
  float additionalSpeed = 0.0f;
  float rc = DEFAULT_COST;
  float prc = DEFAULT_COST;
  // An air unit that lands at the end of its flight path.
  bool lands = false;
  // An air unit that idles in flight once spawned.
  bool flightIdle = false;
  // One of the shared ability objects, not owned; a reader always sets it (Land by default).
  const gamerules::MovementAbility* movementAbility = nullptr;
  bool forceMarched = false;
  bool forceMarchRolled = false;
  // -1: none.
  int32_t mr = -1;
  bool rpu = false;
  bool aac = false;

  static constexpr float DEFAULT_COST = 0.99f;
};

// "No", "Normal", ...; the bracketed unknown text for values outside the enumerations.
const char* movedThisTurnName(MovedThisTurn value);
const char* routedOrEvadedName(RoutedOrEvaded value);
const char* movementAbilityTypeName(gamerules::MovementAbilityType value);

// The key that MobilityComponentFactory expects next.
enum class MobilityFactoryKey
{
  None,
  Moved,
  Speed,
  AdditionalSpeed,
  Ability,
  RoutedOrEvaded,
  Rc,
  Prc,
  Lands,
  FlightIdle,
  ForceMarched,
  ForceMarchRolled,
  Mr,
  Rpu,
  Aac
};

class MobilityComponentFactory : public KeyedObjectComponentFactory<MobilityComponent, MobilityFactoryKey>
{
public:
  // The three shared ability objects, which outlive the factory and every component.
  MobilityComponentFactory(const gamerules::MovementAbility& land, const gamerules::MovementAbility& air,
                           const gamerules::MovementAbility& sea)
      : land_(land), air_(air), sea_(sea)
  {
  }

  ComponentType type() const override { return Mobility; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = MobilityFactoryKey;

  bool number(double value);
  bool keyNamed(const std::string& name);
  bool stringValue(const std::string& value);

  void prepare(MobilityComponent& mobility) override;

  const gamerules::MovementAbility& land_;
  const gamerules::MovementAbility& air_;
  const gamerules::MovementAbility& sea_;
};

} // namespace components
