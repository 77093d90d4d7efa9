#pragma once
// Places and turns the children of every active group: parts fixed to attachment points follow at
// once; formation figures walk to their places at a pace tied to the parent's speed, turn at a limited
// rate, trade places with like figures when the formation wheels and string out along the parent's
// route while it follows a path; riders sit on their carrier's model; carried units line up along the
// transporter's loading line. A group is active for a countdown after every move, turn, morph and
// unload, and after a child of it has finished acting, so still groups cost nothing: a group that is
// not active is where handling would leave it, and the countdowns, which a saved game does not carry,
// never change what happens.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/systems/System.h"

#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>
#include <vector>

namespace behaviours
{
class Path;
}

namespace components
{
class ChildLinksComponent;
class TurnCounterComponent;
} // namespace components

namespace core
{
class SpeedController;
}

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class HeightField;
class Mod;
class ModelSpec;
} // namespace staticmodel

namespace systems
{

class MoveSystem;

class EntityLinkSystem : public System
{
public:
  // Steps for which a group stays active after it moved, turned, morphed or was unloaded; the step
  // that sets it counts it down at once, so the group is handled in 31 steps.
  static constexpr int32_t ACTIVE_STEPS = 32;
  // Walking pace of figures whose parent has no Move component, per unit of time, before the 1.5.
  static constexpr float STILL_PARENT_SPEED = 0.16663334f;

  // Subscribes to SpawnedOnMorph, Morph and UnloadUnit. Every reference must outlive the system.
  EntityLinkSystem(state::EntityManager& entities, const staticmodel::Mod& mod, MoveSystem& moveSystem,
                   scripting::EventManager& events, core::SpeedController& speed);
  ~EntityLinkSystem();
  EntityLinkSystem(const EntityLinkSystem&) = delete;
  EntityLinkSystem& operator=(const EntityLinkSystem&) = delete;

  // Makes the group of the entity active for ACTIVE_STEPS steps.
  void activate(uint32_t entity) { countdowns_[entity] = ACTIVE_STEPS; }
  bool isActive(uint32_t entity) const { return countdowns_.count(entity) != 0; }

  void update(bool moreStepsFollow, float dt) override;
  void reset() override { countdowns_.clear(); }
  void entityRemoved(uint32_t entity) override;
  // Keeps the height field and activates every root group.
  void scenarioLoaded(const staticmodel::World& world) override;
  void gameClosed() override;

private:
  // Per link of the parent being handled: the index of the link whose child carries it as a rider.
  static constexpr int32_t NOT_A_RIDER = -1;

  void handle(uint32_t parent, float dt, const components::TurnCounterComponent& counter);
  void followAttachments(uint32_t parent, const components::ChildLinksComponent& links,
                         const components::TurnCounterComponent& counter);
  bool stationaryTargets(uint32_t parent, const components::ChildLinksComponent& links,
                         const engine::Vector2F* facingSource, bool air, float dt);
  void targetsAlongPath(uint32_t parent, const components::ChildLinksComponent& links,
                        const behaviours::Path& path, bool air);
  void spreadCarried(uint32_t parent, const components::ChildLinksComponent& links);
  void tradePlaces(const components::ChildLinksComponent& links);
  void applyTargets(uint32_t parent, const components::ChildLinksComponent& links, bool air, float dt,
                    const components::TurnCounterComponent& counter);
  void placeRiders(const components::ChildLinksComponent& links);
  // The curve of the route the parent is following; null when it follows none.
  const behaviours::Path* followedPath(uint32_t parent) const;
  float groundHeight(float x, float y) const;
  const staticmodel::ModelSpec* modelSpecOf(uint32_t entity) const;
  // Activates the root group of every linked entity that has left the acting set since the last
  // step: a child keeps its own facing while it acts and takes its place in the group again after.
  void activateGroupsOfFinishedChildren(const components::TurnCounterComponent& counter);

  state::EntityManager& entities_;
  const staticmodel::HeightField* elevationModel_ = nullptr;
  const staticmodel::Mod& mod_;
  MoveSystem& moveSystem_;
  std::unordered_map<uint32_t, engine::Vector2F> facingOverrides_;
  std::vector<engine::Vector2F> targetFacings_;
  std::vector<engine::Vector3F> targetPositions_;
  std::set<uint32_t> spawnedOnMorph_;
  std::deque<uint32_t> queue_;
  std::unordered_map<uint32_t, int32_t> countdowns_;
  // The acting set as the last step found it.
  std::set<uint32_t> lastActing_;
  core::SpeedController& speed_;
  scripting::EventManager& events_;
  // Scratch space per parent, reused: each link's child model spec and rider carrier.
  std::vector<const staticmodel::ModelSpec*> specs_;
  std::vector<int32_t> riders_;
};

} // namespace systems
