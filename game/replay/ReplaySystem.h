// The simulation system that keeps the turn's record of what just happened (which rules, orders and
// the battle screen ask about and saved states carry) and, in a network game, exchanges the numbered
// steps of both players: the local side's orders are queued for upload, the opponent's are fetched,
// dispatched one at a time as the game goes idle, and retried once or skipped when they start no
// action.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/components/Component.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/gamerules/base/Die.h"
#include "game/net/StepMessage.h"
#include "game/state/EntityManager.h"
#include "game/systems/System.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orders
{
class Order;
class OrderDispatcher;
} // namespace orders
namespace state
{
class EntityFactory;
}
namespace scripting
{
class EventManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class WeaponSpecManager;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
} // namespace logic
namespace net
{
class Client;
}
namespace replay
{
class RemoteStepQueue;
}
namespace gameui
{
class InGameUI;
}
namespace core
{
class PlayerManager;
}
namespace components
{
class Blueprint;
class TurnCounterComponent;
} // namespace components

namespace systems
{

class ReplaySystem : public System
{
public:
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
  static constexpr int32_t NO_STEP = -1;
  // Frames and steps the exchange waits between its polls and checks.
  static constexpr int32_t FAILURE_CHECK_FRAMES = 30;
  static constexpr int32_t RETRY_FRAMES = 15;
  static constexpr int32_t UNSENT_POLL_FRAMES = 60;
  static constexpr int32_t IDLE_POLL_FRAMES = 300;
  static constexpr int32_t NEXT_STEP_GAME_STEPS = 10;

  // The last shot fired: the unit that owns the firing entity, the firing entity, the defender and
  // the weapon group of the firing weapon (0: none).
  struct FireRecord
  {
    uint32_t attacker = NO_ENTITY;
    uint32_t firingEntity = NO_ENTITY;
    uint32_t defender = NO_ENTITY;
    int32_t weaponGroup = 0;
  };

  ReplaySystem(state::EntityManager& store, state::EntityFactory& entityFactory,
               scripting::EventManager& events, staticmodel::WeaponSpecManager& weapons,
               logic::CombatInfo& combatInfo, scripting::Timer& timer, gamerules::Die& die,
               net::Client& client, replay::RemoteStepQueue& remoteSteps);
  virtual ~ReplaySystem();
  ReplaySystem(const ReplaySystem&) = delete;
  ReplaySystem& operator=(const ReplaySystem&) = delete;

  void setOrderDispatcher(orders::OrderDispatcher& dispatcher) { dispatcher_ = &dispatcher; }
  void setEntityInfo(logic::EntityInfo& entityInfo) { entityInfo_ = &entityInfo; }
  void setInGameUI(gameui::InGameUI& ui) { ui_ = &ui; }
  void setPlayerManager(core::PlayerManager& players) { players_ = &players; }

  // System operations.
  void update(bool, float) override {}
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override;
  void gameClosed() override;

  // Called by the order dispatcher for every order, before it reaches its unit.
  virtual void recordOrder(std::shared_ptr<orders::Order> order, uint32_t side, bool fromRemote);
  // The step exchange of a network game.
  void next();
  void actionCompleted();
  void netMessages(const std::vector<net::StepMessage>& messages);
  void checkForOrderFailure(int32_t stepIndex);
  // True in a network game until the opponent's steps that follow the loaded state have replayed;
  // no local order passes the gate meanwhile.
  virtual bool replayInProgress() const;
  // True while no local order may pass: during the replay above, while a turn that a replayed step
  // handed to this side catches up with the side's own steps the server holds, and in a battle opened
  // on a game whose orders the server refused in this session when it keeps steps of the turn the
  // battle reached: played again, the turn would be played twice.
  bool holdsLocalOrders() const;
  // The battle holds the player's orders for the orders kept from a refusal (they leave at the next
  // log-in), not for a replay.
  bool holdsKeptOrders() const { return isNetworkGame() && keptOrdersHold_; }
  bool remoteTurnStarted() const { return remoteTurnStarted_; }
  int32_t endTurnStepIndex() const { return endTurnStepIndex_; }
  int32_t lastRemoteStepIndex() const { return lastRemoteStepIndex_; }
  int32_t stepAtActionCompleted() const { return stepAtActionCompleted_; }

  // The rule die: a new game reseeds it; a network game's saved state restores it.
  void reseedDie() { die_.reseedFromClock(); }
  bool restoreDieState(std::string_view text) { return die_.restoreStateText(text); }

  // Writes the replay section of a saved state (the object with its braces).
  void write(components::JsonWriter& writer) const;

  // The pre-morph snapshot: the unit, copies of its components by type, its blueprint.
  uint32_t morphSnapshotEntity() const { return morphSnapshotEntity_; }
  const std::map<components::ComponentType, std::unique_ptr<components::Component>>&
  morphSnapshotComponents() const
  {
    return morphSnapshotComponents_;
  }
  const components::Blueprint* morphSnapshotBlueprint() const { return morphSnapshotBlueprint_; }
  void snapshotBeforeMorph(uint32_t entity)
  {
    clearMorphSnapshot(true);
    morphSnapshotEntity_ = entity;
    morphSnapshotBlueprint_ = store_.blueprintOf(entity);
    for (uint32_t type = 0; type < components::COUNT; ++type)
    {
      const auto componentType = static_cast<components::ComponentType>(type);
      if (const components::Component* component = store_.getComponent(entity, componentType))
      {
        morphSnapshotComponents_[componentType] = component->clone();
      }
    }
  }
  // The copies are owned by the snapshot, so forgetting them deletes them either way.
  void clearMorphSnapshot(bool deleteComponents)
  {
    (void)deleteComponents;
    morphSnapshotEntity_ = NO_ENTITY;
    morphSnapshotBlueprint_ = nullptr;
    morphSnapshotComponents_.clear();
  }
  // Keeps copies of the unit's components from before a morph (the first copy of a type wins), so that
  // a morph back within the turn restores it exactly; replaces any earlier snapshot.
  void snapshotBeforeMorph(uint32_t entity, const components::Blueprint* blueprint,
                           std::vector<std::unique_ptr<components::Component>> copies)
  {
    clearMorphSnapshot(true);
    morphSnapshotEntity_ = entity;
    morphSnapshotBlueprint_ = blueprint;
    for (auto& copy : copies)
    {
      if (copy != nullptr && !morphSnapshotComponents_.contains(copy->type()))
      {
        const components::ComponentType own = copy->type();
        morphSnapshotComponents_[own] = std::move(copy);
      }
    }
  }
  // Hands the kept copies over (a restore takes them); the snapshot keeps its unit and blueprint.
  std::vector<std::unique_ptr<components::Component>> takeMorphSnapshotComponents()
  {
    std::vector<std::unique_ptr<components::Component>> taken;
    for (auto& entry : morphSnapshotComponents_)
    {
      taken.push_back(std::move(entry.second));
    }
    morphSnapshotComponents_.clear();
    return taken;
  }
  // Takes the filled slots' components (the first of a type wins) as the snapshot of the entity.
  void setMorphSnapshot(uint32_t entity, components::ComponentSlots& slots,
                        const components::Blueprint* blueprint)
  {
    clearMorphSnapshot(true);
    morphSnapshotEntity_ = entity;
    morphSnapshotBlueprint_ = blueprint;
    for (uint32_t type = 0; type < components::COUNT; ++type)
    {
      auto& slot = slots[static_cast<components::ComponentType>(type)];
      if (slot != nullptr && !morphSnapshotComponents_.contains(slot->type()))
      {
        const components::ComponentType own = slot->type();
        morphSnapshotComponents_[own] = std::move(slot);
      }
    }
  }

  // The unit that last set out on an attack move, and its path.
  void setAttackPath(uint32_t unit, std::vector<int32_t> path)
  {
    attackMoveUnit_ = unit;
    attackPath_ = std::move(path);
  }
  uint32_t attackMoveUnit() const { return attackMoveUnit_; }
  const std::vector<int32_t>& attackPath() const { return attackPath_; }

  void setLastFacedEntity(uint32_t entity) { lastFacedEntity_ = entity; }
  uint32_t lastFacedEntity() const { return lastFacedEntity_; }

  void recordFire(uint32_t attacker, uint32_t defender, uint32_t muzzle, const std::string& weaponName);
  FireRecord& fireRecord() { return fire_; }
  uint32_t lastFireAttacker() const { return fire_.attacker; }
  uint32_t lastFireDefender() const { return fire_.defender; }
  int32_t lastFireWeaponGroup() const { return fire_.weaponGroup; }

  // The unit offered an advance after combat (NO_ENTITY: none) and the hexes it may advance into.
  void setAdvanceOfferEntity(uint32_t entity)
  {
    advanceOfferEntity_ = entity;
    advanceOfferHexes_.clear();
  }
  void addAdvanceOfferHex(int32_t hex) { advanceOfferHexes_.insert(hex); }
  void setAdvanceOfferHexes(const std::set<int32_t>& hexes) { advanceOfferHexes_ = hexes; }
  uint32_t advanceOfferEntity() const { return advanceOfferEntity_; }
  const std::set<int32_t>& advanceOfferHexes() const { return advanceOfferHexes_; }

  // The units the last attacker suppressed (buff 4).
  void recordSuppression(uint32_t entity, uint32_t attacker, int32_t buff);
  bool wasSuppressedBy(uint32_t attacker, uint32_t entity) const
  {
    return attacker == suppressionAttacker_ && suppressed_.contains(entity);
  }

  // A unit's Facing direction from before its last Face or RangedAttack order; (1, 0) when none.
  uint32_t lastFacingUnit() const { return facingUnit_; }
  const engine::Vector2F& lastFacingRecord() const { return facing_; }
  void recordFacing(uint32_t unit, const engine::Vector2F& facing)
  {
    facingUnit_ = unit;
    facing_ = facing;
  }

  // The records of this turn are cleared when a turn starts; the advance offer and the pre-morph
  // snapshot are kept.
  void clearTurnRecords();
  // Everything a loaded replay section set, but the advance offer and the die.
  void clearRecords()
  {
    clearMorphSnapshot(false);
    setAttackPath(NO_ENTITY, {});
    lastFacedEntity_ = NO_ENTITY;
    fire_ = FireRecord();
    suppressionAttacker_ = NO_ENTITY;
    suppressed_.clear();
    facingUnit_ = NO_ENTITY;
    facing_ = engine::Vector2F(1.0f, 0.0f);
  }

private:
  components::TurnCounterComponent* turnCounter() const;
  bool isNetworkGame() const;
  uint32_t localSide() const;
  void dispatchRemote(const std::shared_ptr<orders::Order>& order, uint32_t side, int32_t stepIndex);
  void schedulePollFrames(int32_t frames);
  void schedulePollSteps(int32_t steps);
  void askServerFrom(int32_t stepIndex);
  // True while the server's steps of the local side are this side's own earlier play, to be replayed.
  bool replaysLocalSteps() const;
  void noteTurnHandedOver(const components::TurnCounterComponent& counter);
  void cancelTimer(uint32_t& id);
  void dropAdvanceOffer() { setAdvanceOfferEntity(NO_ENTITY); }

  staticmodel::WeaponSpecManager& weapons_;
  state::EntityManager& store_;
  state::EntityFactory& entityFactory_;
  logic::EntityInfo* entityInfo_ = nullptr;
  logic::CombatInfo& combatInfo_;
  scripting::Timer& timer_;
  gamerules::Die& die_;
  net::Client& client_;
  replay::RemoteStepQueue& remoteSteps_;
  orders::OrderDispatcher* dispatcher_ = nullptr;
  core::PlayerManager* players_ = nullptr;
  scripting::EventManager& events_;

  uint32_t morphSnapshotEntity_ = NO_ENTITY;
  std::map<components::ComponentType, std::unique_ptr<components::Component>> morphSnapshotComponents_;
  const components::Blueprint* morphSnapshotBlueprint_ = nullptr;
  uint32_t attackMoveUnit_ = NO_ENTITY;
  std::vector<int32_t> attackPath_;
  uint32_t lastFacedEntity_ = NO_ENTITY;
  FireRecord fire_;
  uint32_t advanceOfferEntity_ = NO_ENTITY;
  std::set<int32_t> advanceOfferHexes_;
  uint32_t pollTimer_;
  uint32_t failureCheckTimer_;
  gameui::InGameUI* ui_ = nullptr;
  bool remoteTurnStarted_ = false;
  uint32_t suppressionAttacker_ = NO_ENTITY;
  std::set<uint32_t> suppressed_;
  uint32_t facingUnit_ = NO_ENTITY;
  engine::Vector2F facing_{1.0f, 0.0f};
  int32_t endTurnStepIndex_ = NO_STEP;
  int32_t lastRemoteStepIndex_ = NO_STEP;
  int32_t stepAtActionCompleted_ = NO_STEP;
  bool retryPending_ = false;
  bool replayStarted_ = false;
  // The turn came to this side by a replayed step; the side's steps that follow it are replayed until a
  // reply holds no next step.
  bool catchingUp_ = false;
  bool keptOrdersHold_ = false;
  bool lastOrderRemote_ = false;
  int32_t lastDispatchedRemoteStep_ = NO_STEP;
  // The index of the last step this side played and sent in a network game.
  int32_t lastLocalStep_ = NO_STEP;
  // Counts the battles opened and closed: a reply to a check for steps asked in an earlier one is
  // dropped.
  uint32_t battleGeneration_ = 0;
};

} // namespace systems
