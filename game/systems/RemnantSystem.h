#pragma once
// Leaves a wreck where a drawn unit is destroyed on the map: a new entity with the unit's position,
// facing and model, which plays the model's destruction animation, lies on the ground until the next
// player turn starts, then fades away and is removed. The unit drawing system asks how far a wreck's
// animation and fade have come.

#include "game/systems/System.h"

#include <cstdint>

namespace components
{
class ModelDrawComponent;
class RemnantComponent;
} // namespace components

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace systems
{

class NonRuleRandom;

class RemnantSystem final : public System
{
public:
  // A wreck's clock, in seconds of display time (a tenth of simulated time): counting down the
  // destruction animation from the model's destruction time to 0, then LYING until the next turn
  // starts, then fading from FADE_START down to REMOVE_AT, where the wreck is removed.
  static constexpr float LYING = -1.0f;
  static constexpr float FADE_START = -2.0f;
  static const float REMOVE_AT;
  static const float FADE_LENGTH;

  // What displayValue measures.
  enum DisplayKind : int32_t
  {
    // The wreck's own sprite: 1 until it fades.
    WreckOpacity = 0,
    // The share of the destruction animation still to play (the unit's standing frame fades out).
    AnimationLeft = 1,
    // The share of the destruction animation played (a remnant tile fades in); fades with the wreck.
    AnimationDone = 2,
  };

  // Subscribes StartTurn. The random source turns the wrecks of formation members; it is not the rule
  // die.
  RemnantSystem(state::EntityManager& store, scripting::EventManager& events, NonRuleRandom& random);
  ~RemnantSystem();
  RemnantSystem(const RemnantSystem&) = delete;
  RemnantSystem& operator=(const RemnantSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  // A unit destroyed in play on a hex of the map leaves its wreck.
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  void gameClosed() override { world_ = nullptr; }

  // A value from 0 to 1 for drawing the wreck (0.5 for no Remnant component); see DisplayKind.
  static float displayValue(const components::RemnantComponent* remnant,
                            const components::ModelDrawComponent& draw, int32_t kind);

private:
  void onStartTurn();

  state::EntityManager& store_;
  scripting::EventManager& events_;
  NonRuleRandom& random_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace systems
