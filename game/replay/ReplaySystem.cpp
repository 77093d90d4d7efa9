#include "game/replay/ReplaySystem.h"

#include "game/components/Blueprint.h"
#include "game/components/FacingComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/net/Client.h"
#include "game/orders/Order.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/UnitState.h"
#include "game/replay/RemoteStepQueue.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Timer.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/WeaponSpecManager.h"

#include <algorithm>

namespace systems
{

namespace
{
constexpr int32_t kSuppressed = 4;
constexpr uint32_t kGameOver = 2;
} // namespace

ReplaySystem::ReplaySystem(state::EntityManager& store, state::EntityFactory& entityFactory,
                           scripting::EventManager& events, staticmodel::WeaponSpecManager& weapons,
                           logic::CombatInfo& combatInfo, scripting::Timer& timer, gamerules::Die& die,
                           net::Client& client, replay::RemoteStepQueue& remoteSteps)
    : weapons_(weapons), store_(store), entityFactory_(entityFactory), combatInfo_(combatInfo), timer_(timer),
      die_(die), client_(client), remoteSteps_(remoteSteps), events_(events),
      pollTimer_(scripting::Timer::NO_TIMER), failureCheckTimer_(scripting::Timer::NO_TIMER)
{
  using namespace scripting::events;
  events_.subscribeUUUS(
      Fire, this,
      [this](uint32_t attacker, uint32_t defender, uint32_t muzzle, const std::string& weapon)
      { recordFire(attacker, defender, muzzle, weapon); });
  events_.subscribe(StartTurn, this,
                    [this]
                    {
                      clearTurnRecords();
                      // The turn a replayed step hands over holds the player's orders from its first
                      // moment, before the step's action completes.
                      if (const components::TurnCounterComponent* counter = turnCounter();
                          counter != nullptr && isNetworkGame())
                      {
                        noteTurnHandedOver(*counter);
                      }
                    });
  events_.subscribe(StartGame, this, [] {});
  events_.subscribe(ActionCompleted, this, [this] { actionCompleted(); });
  events_.subscribeUUI(BuffAdded, this,
                       [this](uint32_t entity, uint32_t attacker, int32_t buff)
                       { recordSuppression(entity, attacker, buff); });
}

ReplaySystem::~ReplaySystem()
{
  using namespace scripting::events;
  for (const int32_t event : {Fire, StartTurn, StartGame, ActionCompleted, BuffAdded})
  {
    events_.unsubscribe(event, this);
  }
  cancelTimer(pollTimer_);
  cancelTimer(failureCheckTimer_);
  // The client may outlive this system: a reply to its check must not call back into it.
  client_.cancelMessageCheck();
}

components::TurnCounterComponent* ReplaySystem::turnCounter() const
{
  return orders::findTurnCounter(store_);
}

bool ReplaySystem::isNetworkGame() const
{
  return players_ != nullptr && players_->isNetworkGame();
}

uint32_t ReplaySystem::localSide() const
{
  return players_ != nullptr ? players_->localSide() : core::PlayerManager::NO_SIDE;
}

bool ReplaySystem::replayInProgress() const
{
  return isNetworkGame() && !replayStarted_;
}

bool ReplaySystem::holdsLocalOrders() const
{
  return replayInProgress() || (isNetworkGame() && (catchingUp_ || keptOrdersHold_));
}

bool ReplaySystem::replaysLocalSteps() const
{
  return !replayStarted_ || catchingUp_;
}

void ReplaySystem::noteTurnHandedOver(const components::TurnCounterComponent& counter)
{
  // A replayed step that hands the turn to this side can leave the side's own steps on the server,
  // played in an earlier opening of the battle and not in the state it was opened on: they are replayed
  // before the player plays on, or the turn would be played twice.
  if (catchingUp_ || !replayStarted_ || !lastOrderRemote_ || counter.phasingSide != localSide())
  {
    return;
  }
  catchingUp_ = true;
  // Counted from the step that handed the turn over: at the turn's start its own action is still under way.
  logger_log(LOG_LEVEL_INFO, "Replaying this side's own steps from step %d",
             std::max(counter.stepIndex, lastDispatchedRemoteStep_) + 1);
  if (ui_ != nullptr)
  {
    ui_->refreshStatusLine();
  }
}

void ReplaySystem::cancelTimer(uint32_t& id)
{
  if (id != scripting::Timer::NO_TIMER)
  {
    timer_.cancel(id);
    id = scripting::Timer::NO_TIMER;
  }
}

void ReplaySystem::schedulePollFrames(int32_t frames)
{
  cancelTimer(pollTimer_);
  pollTimer_ = timer_.addFrameCallback(frames, [this] { next(); });
}

void ReplaySystem::schedulePollSteps(int32_t steps)
{
  cancelTimer(pollTimer_);
  pollTimer_ = timer_.addGameStepCallback(steps, [this] { next(); });
}

void ReplaySystem::askServerFrom(int32_t stepIndex)
{
  client_.checkMessages(stepIndex,
                        [this, generation = battleGeneration_](const std::vector<net::StepMessage>& messages)
                        {
                          // The battle that asked has closed since: its steps are not this one's.
                          if (generation != battleGeneration_)
                          {
                            logger_log(LOG_LEVEL_INFO, "Dropped the steps asked for by a closed battle");
                            return;
                          }
                          netMessages(messages);
                        });
}

void ReplaySystem::recordOrder(std::shared_ptr<orders::Order> order, uint32_t side, bool fromRemote)
{
  if (order == nullptr)
  {
    return;
  }
  lastOrderRemote_ = fromRemote;
  if (!fromRemote)
  {
    components::TurnCounterComponent* counter = turnCounter();
    if (counter != nullptr && isNetworkGame() && side == localSide())
    {
      // Each order sent holds its index whatever it does: one that starts no action (a move that stopped
      // on an enemy found in the fog, or one given before the last one's action could start) is taken as
      // played, as the opponent's replay skips it, so the next order follows it at once and never goes
      // out under an index the server already holds.
      if (lastLocalStep_ > counter->stepIndex)
      {
        logger_log(LOG_LEVEL_INFO, "Step %d has started no action; the next order is step %d", lastLocalStep_,
                   lastLocalStep_ + 1);
        counter->stepIndex = lastLocalStep_;
      }
      const int32_t step = counter->stepIndex + 1;
      lastLocalStep_ = step;
      client_.queueOutgoingStep(*order->clone(), step);
      if (order->type() == orders::EndTurn)
      {
        endTurnStepIndex_ = step;
      }
    }
  }
  if (order->entity() != morphSnapshotEntity_)
  {
    clearMorphSnapshot(true);
  }
  const int32_t type = order->type();
  const uint32_t unit = order->entity();
  if ((type == orders::Face || type == orders::RangedAttack) && unit != facingUnit_)
  {
    if (const auto* facing =
            static_cast<const components::FacingComponent*>(store_.getComponent(unit, components::Facing)))
    {
      facingUnit_ = unit;
      facing_ = {facing->direction.x, facing->direction.y};
    }
  }
  dropAdvanceOffer();
}

void ReplaySystem::dispatchRemote(const std::shared_ptr<orders::Order>& order, uint32_t side,
                                  int32_t stepIndex)
{
  lastDispatchedRemoteStep_ = stepIndex;
  if (dispatcher_ != nullptr)
  {
    dispatcher_->dispatch(order->clone(), side, true);
  }
  cancelTimer(failureCheckTimer_);
  logger_log(LOG_LEVEL_INFO, "Scheduling order failure check, nextStepIndex=%d", stepIndex);
  failureCheckTimer_ =
      timer_.addFrameCallback(FAILURE_CHECK_FRAMES, [this, stepIndex] { checkForOrderFailure(stepIndex); });
}

void ReplaySystem::next()
{
  pollTimer_ = scripting::Timer::NO_TIMER;
  const components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr || !isNetworkGame())
  {
    return;
  }
  const uint32_t local = localSide();
  if (counter->phasingSide == local && !replaysLocalSteps())
  {
    return;
  }
  if (counter->actingEntities.empty())
  {
    const int32_t step = counter->stepIndex + 1;
    if (const std::shared_ptr<orders::Order> order = remoteSteps_.find(step))
    {
      if (counter->phasingSide != local && !replayStarted_)
      {
        replayStarted_ = true;
        remoteTurnStarted_ = true;
        if (ui_ != nullptr)
        {
          ui_->refreshStatusLine();
        }
      }
      dispatchRemote(order, counter->phasingSide, step);
      return;
    }
  }
  if (client_.hasPendingSteps())
  {
    schedulePollFrames(UNSENT_POLL_FRAMES);
    return;
  }
  askServerFrom(counter->stepIndex + 1);
}

void ReplaySystem::actionCompleted()
{
  const components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr)
  {
    return;
  }
  stepAtActionCompleted_ = counter->stepIndex;
  if (!isNetworkGame())
  {
    return;
  }
  noteTurnHandedOver(*counter);
  const bool localPhasing = counter->phasingSide == localSide();
  const int32_t step = counter->stepIndex + 1;
  if ((!localPhasing || replaysLocalSteps()) && remoteSteps_.find(step) != nullptr)
  {
    schedulePollSteps(NEXT_STEP_GAME_STEPS);
  }
  else if (client_.hasPendingSteps())
  {
    schedulePollFrames(UNSENT_POLL_FRAMES);
  }
  else
  {
    askServerFrom(step);
  }
}

void ReplaySystem::netMessages(const std::vector<net::StepMessage>& messages)
{
  remoteSteps_.receive(messages);
  const components::TurnCounterComponent* counter = turnCounter();
  if (counter != nullptr && counter->actingEntities.empty())
  {
    const int32_t step = counter->stepIndex + 1;
    const std::shared_ptr<orders::Order> order = remoteSteps_.find(step);
    if (order == nullptr)
    {
      if (!replayStarted_ || catchingUp_)
      {
        replayStarted_ = true;
        remoteTurnStarted_ = true;
        // Caught up: only a step replayed later can hand the turn over again.
        catchingUp_ = false;
        lastOrderRemote_ = false;
        // The player's turn goes on from here unless steps of it were refused in this session and are
        // kept: the battle, opened on the server's game, shows none of them.
        keptOrdersHold_ =
            counter->phasingSide == localSide() && client_.keepsRefusedStepsAfter(counter->stepIndex);
        if (keptOrdersHold_)
        {
          logger_log(LOG_LEVEL_INFO,
                     "The orders of this game after step %d are kept from a refusal: the battle holds the "
                     "player's orders until they leave after the next log-in",
                     counter->stepIndex);
        }
        if (ui_ != nullptr)
        {
          ui_->refreshStatusLine();
        }
      }
    }
    else if (counter->phasingSide == localSide() && !replaysLocalSteps())
    {
      // Once the local side plays, its orders come from this machine only: a step echoed back by
      // the server (or forged) must not act for it a second time.
      logger_log(LOG_LEVEL_WARNING, "Ignoring remote step %d for the local side", step);
    }
    else
    {
      lastRemoteStepIndex_ = step;
      dispatchRemote(order, counter->phasingSide, step);
    }
  }
  logger_log(LOG_LEVEL_INFO, "Got all net messages.");
  schedulePollFrames(IDLE_POLL_FRAMES);
}

void ReplaySystem::checkForOrderFailure(int32_t stepIndex)
{
  failureCheckTimer_ = scripting::Timer::NO_TIMER;
  components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr || counter->stepIndex >= stepIndex || !counter->actingEntities.empty())
  {
    retryPending_ = false;
    return;
  }
  if (retryPending_)
  {
    logger_log(LOG_LEVEL_WARNING, "Detected failed step %d - will skip", stepIndex);
    ++counter->stepIndex;
    retryPending_ = false;
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Detected failed step %d - will retry", stepIndex);
    retryPending_ = true;
  }
  schedulePollFrames(RETRY_FRAMES);
}

void ReplaySystem::scenarioLoaded(const staticmodel::World&)
{
  lastLocalStep_ = NO_STEP;
  ++battleGeneration_;
  remoteSteps_.clear();
  remoteTurnStarted_ = false;
  cancelTimer(pollTimer_);
  cancelTimer(failureCheckTimer_);
  replayStarted_ = false;
  catchingUp_ = false;
  keptOrdersHold_ = false;
  lastOrderRemote_ = false;
  lastDispatchedRemoteStep_ = NO_STEP;
  schedulePollSteps(NEXT_STEP_GAME_STEPS);
}

void ReplaySystem::gameClosed()
{
  lastLocalStep_ = NO_STEP;
  ++battleGeneration_;
  dropAdvanceOffer();
  remoteSteps_.clear();
  endTurnStepIndex_ = NO_STEP;
  lastRemoteStepIndex_ = NO_STEP;
  stepAtActionCompleted_ = NO_STEP;
  retryPending_ = false;
  replayStarted_ = false;
  catchingUp_ = false;
  keptOrdersHold_ = false;
  lastOrderRemote_ = false;
  lastDispatchedRemoteStep_ = NO_STEP;
  // A timer left armed would poll or skip steps in whatever game is loaded next.
  cancelTimer(pollTimer_);
  cancelTimer(failureCheckTimer_);
}

void ReplaySystem::recordFire(uint32_t attacker, uint32_t defender, uint32_t, const std::string& weaponName)
{
  fire_.attacker = entityInfo_ != nullptr ? entityInfo_->partOwner(attacker) : attacker;
  fire_.firingEntity = attacker;
  fire_.defender = defender;
  fire_.weaponGroup = 0;
  if (const staticmodel::RangedWeaponSpec* spec = weapons_.rangedWeaponSpecQuiet(weaponName))
  {
    fire_.weaponGroup = combatInfo_.weaponGroupOfSpec(attacker, spec);
  }
}

void ReplaySystem::clearTurnRecords()
{
  lastFacedEntity_ = NO_ENTITY;
  fire_ = FireRecord();
  dropAdvanceOffer();
  setAttackPath(NO_ENTITY, {});
  suppressionAttacker_ = NO_ENTITY;
  suppressed_.clear();
  facingUnit_ = NO_ENTITY;
  facing_ = {1.0f, 0.0f};
}

void ReplaySystem::recordSuppression(uint32_t entity, uint32_t attacker, int32_t buff)
{
  if (buff != kSuppressed)
  {
    return;
  }
  if (attacker != suppressionAttacker_)
  {
    suppressionAttacker_ = attacker;
    suppressed_.clear();
  }
  suppressed_.insert(entity);
}

void ReplaySystem::write(components::JsonWriter& writer) const
{
  writer.StartObject();
  if (morphSnapshotEntity_ != NO_ENTITY && morphSnapshotBlueprint_ != nullptr &&
      !morphSnapshotComponents_.empty())
  {
    writer.Key("lm");
    writer.StartObject();
    writer.Key("blueprint");
    writer.String(morphSnapshotBlueprint_->name().c_str());
    writer.Key("e");
    writer.Uint(morphSnapshotEntity_);
    writer.Key("c");
    writer.StartObject();
    for (const auto& [type, component] : morphSnapshotComponents_)
    {
      // Keyed by factory code, as the entity reader that reads the object back expects.
      writer.Key(components::factoryCodeOf(type));
      entityFactory_.writeComponent(*component, writer);
    }
    writer.EndObject();
    writer.EndObject();
  }
  const auto writeEntity = [&writer](const char* key, uint32_t value)
  {
    if (value != NO_ENTITY)
    {
      writer.Key(key);
      writer.Uint(value);
    }
  };
  writeEntity("lr", lastFacedEntity_);
  writeEntity("lra", fire_.attacker);
  writeEntity("lrai", fire_.firingEntity);
  writeEntity("lrd", fire_.defender);
  if (fire_.weaponGroup != 0)
  {
    writer.Key("lrwg");
    writer.Int(fire_.weaponGroup);
  }
  if (advanceOfferEntity_ != NO_ENTITY)
  {
    writer.Key("loa");
    writer.StartObject();
    writer.Key("e");
    writer.Uint(advanceOfferEntity_);
    writer.Key("hi");
    writer.StartArray();
    for (const int32_t hex : advanceOfferHexes_)
    {
      writer.Int(hex);
    }
    writer.EndArray();
    writer.EndObject();
  }
  if (isNetworkGame())
  {
    writer.Key("ds");
    writer.String(die_.stateText().c_str());
  }
  writer.EndObject();
}

} // namespace systems
