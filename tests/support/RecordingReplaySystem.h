// A replay system for tests: the real system over collaborators of its own (event bus, timer, die,
// a recording client, the step queue), which also keeps every order it is told of and lets a test
// hold a replay in progress.
#pragma once

#include "game/logic/CombatInfo.h"
#include "game/replay/RemoteStepQueue.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "tests/support/RecordingClient.h"

#include <memory>
#include <vector>

namespace testsupport
{

// Built before the replay system that refers to them.
struct ReplayCollaborators
{
  ReplayCollaborators(state::EntityManager& store, components::BlueprintManager& blueprints,
                      const staticmodel::Mod& mod, logic::PositionInfo& positions)
      : combatInfo(store, blueprints, mod, positions)
  {
  }

  scripting::EventManager bus;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  staticmodel::WeaponSpecManager weapons;
  gamerules::Die die;
  RecordingClient client;
  replay::RemoteStepQueue steps{weapons};
  logic::CombatInfo combatInfo;
};

class RecordingReplaySystem : public ReplayCollaborators, public systems::ReplaySystem
{
public:
  struct RecordedOrder
  {
    std::shared_ptr<orders::Order> order;
    uint32_t side;
    bool fromReplay;
  };

  RecordingReplaySystem(state::EntityManager& store, state::EntityFactory& entityFactory,
                        components::BlueprintManager& blueprints, const staticmodel::Mod& mod,
                        logic::PositionInfo& positions)
      : ReplayCollaborators(store, blueprints, mod, positions), systems::ReplaySystem(
                                                                    store, entityFactory, bus, weapons,
                                                                    combatInfo, timer, die, client, steps)
  {
  }

  void recordOrder(std::shared_ptr<orders::Order> order, uint32_t side, bool fromReplay) override
  {
    recorded_.push_back({order, side, fromReplay});
    systems::ReplaySystem::recordOrder(std::move(order), side, fromReplay);
  }
  const std::vector<RecordedOrder>& recordedOrders() const { return recorded_; }

  bool replayInProgress() const override
  {
    return heldInProgress_ || systems::ReplaySystem::replayInProgress();
  }
  void setReplayInProgress(bool held) { heldInProgress_ = held; }

private:
  std::vector<RecordedOrder> recorded_;
  bool heldInProgress_ = false;
};

} // namespace testsupport
