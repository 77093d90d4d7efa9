#pragma once
// The state of the battle as a game: turn, phasing side, stage of play, winner and the scenario's
// fog, ceasefire and reserve settings. Exactly one exists in a loaded world.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>
#include <set>

namespace components
{

enum class DayNightCycle : int32_t
{
  Dawn = 0,
  Day = 1,
  Dusk = 2,
  Night = 3
};

class TurnCounterComponent : public Component
{
public:
  ComponentType type() const override { return TurnCounter; }
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always carries the turn counter.
  bool equals(const Component& other) const override;

  int32_t gameTurn = 0;
  // The number of the last order step exchanged in a network game.
  int32_t stepIndex = 0;
  // The side whose turn it is.
  uint32_t phasingSide = 0;
  // Where the order of sides starts, so where a new game turn begins. Saved as "fs" when it differs
  // from the phasing side; a state without it starts the order at its phasing side.
  uint32_t firstSide = 0;
  uint32_t winnerSide = 0;
  // Aircraft whose crash is playing out; not saved.
  std::set<uint32_t> crashingEntities;
  // The entities whose behaviour trees are acting now, kept by the behaviour-tree system so that
  // every system can see whether an action is under way; not saved.
  std::set<uint32_t> actingEntities;
  // 0 set-up and deployment, 1 play, 2 over.
  uint32_t state = 0;
  // Fog-of-war sight limit in hexes, at most MAX_SIGHT_RANGE.
  int32_t sightRange = 5;
  // Losses are applied without smoothing them toward the expected value.
  bool disableLossSmoothing = false;
  // Set when the phasing side enters pre-game deployment; not saved.
  bool deploymentEntered = false;
  uint32_t deploymentPhase = 0;
  bool ceasefire = false;
  // A DayNightCycle value, kept as read.
  int32_t dayNightCycle = static_cast<int32_t>(DayNightCycle::Day);
  float reservesPercentage = 0.0f;

  static constexpr int32_t MAX_SIGHT_RANGE = 16;
};

// The key that TurnCounterComponentFactory expects next.
enum class TurnCounterFactoryKey
{
  None,
  GameTurn,
  PhasingSide,
  State,
  Winner,
  SightRange,
  DisableLossSmoothing,
  Ceasefire,
  DayNight,
  ReservesPercentage,
  StepIndex,
  FirstSide
};

class TurnCounterComponentFactory
    : public KeyedObjectComponentFactory<TurnCounterComponent, TurnCounterFactoryKey>
{
public:
  TurnCounterComponentFactory() = default;

  ComponentType type() const override { return TurnCounter; }
  bool isUnique() const override { return true; }
  // The phasing side and the first side must exist as side entities.
  bool postLoadValidate(state::EntityManager& entities) override;
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = TurnCounterFactoryKey;

  void prepare(TurnCounterComponent&) override { firstSideRead_ = false; }

  // "fs" was read: the phasing side no longer stands in for the first side.
  bool firstSideRead_ = false;
};

} // namespace components
