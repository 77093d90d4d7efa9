#pragma once
// An aircraft that arrives and departs at random between turns: how often it stays and returns, the
// turns it still waits before it may arrive again, and whether it has attacked since it arrived.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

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

// Reads {"f": name or number, "rc": number, "da": number}; writes the frequency as a number.
class AirSupportComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return AirSupport; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Uint(uint32_t value) override;

private:
  enum class Key
  {
    None,
    Frequency,
    Countdown,
    Attacked
  };

  void resetReading() override;

  std::unique_ptr<AirSupportComponent> built_;
  AirSupportComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
