#pragma once
// One side of the battle: its definition, unit counts and victory-point tallies, computer
// difficulty, whether it has resigned and which hexes it sees. It sits on the entity whose id is
// the side's number.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace staticmodel
{
class SideSpec;
class SideSpecList;
} // namespace staticmodel

namespace components
{

enum class AIDifficulty : uint32_t
{
  Casual = 0,
  Standard = 1,
  Hard = 2
};

class SideComponent : public Component
{
public:
  ComponentType type() const override { return Side; }
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always carries every side.
  bool equals(const Component& other) const override;

  int32_t initialUnitCount = 0;
  int32_t initialUnitVictoryPoints = 0;
  int32_t lossesCount = 0;
  int32_t lossesVictoryPoints = 0;
  int32_t spawnedUnitCount = 0;
  int32_t spawnedUnitVictoryPoints = 0;
  int32_t exitedUnitVictoryPoints = 0;
  int32_t adHocVictoryPoints = 0;
  float lossesLimitLine = 0.0f;
  bool resigned = false;
  // The side's definition, not owned.
  const staticmodel::SideSpec* sideSpec = nullptr;
  // One flag per hex of the world, in hex-index order: the hexes the side currently sees.
  std::vector<bool> visibleHexes;
  // An AIDifficulty value.
  uint32_t aiDifficulty = static_cast<uint32_t>(AIDifficulty::Standard);
};

// "Casual", "Standard" or "Hard"; "[Unknown AIDifficulty]" for any other value.
const char* aiDifficultyName(uint32_t difficulty);

// The key that SideComponentFactory expects next.
enum class SideFactoryKey
{
  None,
  InitialUnitCount,
  InitialUnitVictoryPoints,
  LossesCount,
  LossesVictoryPoints,
  SpawnedUnitCount,
  SpawnedUnitVictoryPoints,
  ExitedUnitVictoryPoints,
  AdHocVictoryPoints,
  Code,
  Visible,
  Difficulty,
  DisplayName,
  LossesLimitLine,
  Resigned
};

class SideComponentFactory : public KeyedObjectComponentFactory<SideComponent, SideFactoryKey>
{
public:
  explicit SideComponentFactory(staticmodel::SideSpecList& sideSpecs) : sideSpecs_(sideSpecs) {}

  ComponentType type() const override { return Side; }
  void write(const Component& component, JsonWriter& writer) override;
  // The world gives the number of visible-hex flags.
  void setWorld(const staticmodel::World* world) override { world_ = world; }
  void clearWorld() override { world_ = nullptr; }

  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = SideFactoryKey;

  // A side needs its code; the visible-hex flags are fitted to the loaded map.
  bool complete(SideComponent& side) override;

  // The counter or tally that the key selects, or null for the other keys.
  int32_t* counterOf(Key key);
  bool keyNamed(const std::string& name);
  bool stringValue(const std::string& value);
  void readVisibleHexes(const std::string& text);

  staticmodel::SideSpecList& sideSpecs_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace components
