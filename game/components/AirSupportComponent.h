#pragma once
// An aircraft that arrives and departs at random between turns: how often it stays and returns, the
// turns it still waits before it may arrive again, and whether it has attacked since it arrived.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace components
{

enum class AirSupportFrequency : uint32_t
{
  Dedicated,
  Normal,
  Sporadic
};

// "Dedicated", "Normal", "Sporadic"; false for any other text.
bool parseAirSupportFrequency(std::string_view text, AirSupportFrequency& out);

class AirSupportComponent : public Component
{
public:
  ComponentType type() const override { return AirSupport; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  AirSupportFrequency frequency = AirSupportFrequency::Dedicated;
  // Turns of its side still to wait before it may arrive again.
  int32_t returnCountdown = 0;
  // It has attacked since it arrived.
  bool attacked = false;
};

// The key that AirSupportComponentFactory expects next.
enum class AirSupportFactoryKey
{
  None,
  Frequency,
  Countdown,
  Attacked
};

// Reads {"f": name or number, "rc": number, "da": number}; writes the frequency as a number.
class AirSupportComponentFactory : public ObjectComponentFactory<AirSupportComponent, AirSupportFactoryKey>
{
public:
  ComponentType type() const override { return AirSupport; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = AirSupportFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readUint(uint32_t value) override;
};

} // namespace components
