#pragma once
// A unit's troop quality and whether it is a leader.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

enum class TroopQuality : uint32_t
{
  Levy = 0,
  Raw = 1,
  Average = 2,
  Veteran = 3,
  Elite = 4
};

class QualityComponent : public Component
{
public:
  ComponentType type() const override { return Quality; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  TroopQuality quality = TroopQuality::Levy;
  // The unit is a leader (a general).
  bool leader = false;
  int32_t cv = 0;
};

// The key that QualityComponentFactory expects next.
enum class QualityFactoryKey
{
  None,
  Quality,
  Leader,
  Cv
};

// Reads a quality name or number alone, or an object {"q", "l", "cv"}; writes the object.
class QualityComponentFactory : public KeyedObjectComponentFactory<QualityComponent, QualityFactoryKey>
{
public:
  QualityComponentFactory() = default;

  ComponentType type() const override { return Quality; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = QualityFactoryKey;

  // A quality from its name or number; false with a message when there is none such.
  bool qualityFromName(const std::string& name, TroopQuality& quality);
  bool qualityFromNumber(uint32_t number, TroopQuality& quality);
  // The short forms: the quality alone makes the component.
  bool bareQuality(TroopQuality quality);

  void prepare(QualityComponent& quality) override;
};

} // namespace components
