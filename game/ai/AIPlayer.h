#pragma once
// The computer player of one side. While its side is phasing it gives one order at a time: it walks
// its units in activation order, lets each unit's possible orders pass through special cases and a
// chain of order filters, and issues the first order some unit gets through the same gate as a
// person's; when no unit gets one it ends the turn. The next decision follows the completed action,
// or, when the order started no action at all, comes a little later without that order.

#include "game/ai/FilterSupport.h"
#include "game/ai/UnitOrderList.h"
#include "game/orders/PlayerManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace scripting
{
class EventManager;
class Timer;
} // namespace scripting
namespace gamerules
{
class CombatFactory;
}
namespace components
{
class BlueprintManager;
}

namespace ai
{

class AICache;
class MorphAndFacingDecisions;
class LongDistanceHexPathPool;
class PathFinder;
class ReachableRegionCache;

// Milliseconds of a steady clock; the turn's minimum length and the thinking time read it.
using MillisecondClock = std::function<int64_t()>;
// The steady clock of the machine.
int64_t steadyMilliseconds();

class AIPlayer final : public core::ComputerPlayer
{
public:
  // Every draw of this player (refusals, weak play) comes from draws, reseeded from seed, the game
  // turn and the side as each turn begins, so that a game replayed or reloaded at a turn's start
  // plays the same.
  AIPlayer(state::EntityManager& store, scripting::EventManager& events, const staticmodel::Mod& mod,
           const staticmodel::World& world, gamerules::CombatFactory& combatFactory,
           logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
           logic::MoveInfo& moveInfo, orders::PossibleOrders& possibleOrders, scripting::Timer& timer,
           ReachableRegionCache& regionCache, components::BlueprintManager& blueprints, PathFinder& finder,
           systems::ReplaySystem& replay, std::unique_ptr<DrawSource> draws, uint32_t seed,
           MillisecondClock clock);
  ~AIPlayer() override;
  AIPlayer(const AIPlayer&) = delete;
  AIPlayer& operator=(const AIPlayer&) = delete;

  void scenarioLoaded() override;
  void actionCompleted();
  // One decision; run from timer callbacks.
  void giveOrder();

  bool hasPendingDecision() const { return pending_ != NO_DECISION; }

private:
  static constexpr int64_t NO_DECISION = -1;

  bool isPhasing() const;
  // Queues the next decision (giveOrder unless another is given) some steps ahead.
  void schedule(int32_t steps, std::function<void()> decision = {});
  // Issues the order and watches whether it starts an action.
  void issue(const std::shared_ptr<orders::Order>& order);
  // Run some steps after an order went out: when no action has started since, the order is set aside
  // for the turn and the player decides again.
  void checkOrderStarted();
  // The gate has refused too many orders this turn: end it if the gate lets that through, else stop
  // asking until an action completes.
  void endTurnAfterRefusals(const orders::Order& refused);
  // The order for one unit, or null.
  std::shared_ptr<orders::Order> orderFor(uint32_t unit, int32_t hex);
  std::shared_ptr<orders::Order> mainChoice(uint32_t unit, int32_t hex,
                                            const orders::PossibleOrderList& candidates);
  std::shared_ptr<orders::Order> defensiveChoice(uint32_t unit, int32_t hex,
                                                 const orders::PossibleOrderList& candidates);
  std::shared_ptr<orders::Order> controlPointChoice(uint32_t unit, int32_t hex,
                                                    const orders::PossibleOrderList& candidates);
  std::shared_ptr<orders::Order> leaderChoice(uint32_t unit, int32_t hex,
                                              const orders::PossibleOrderList& candidates);
  bool holdsPosition(uint32_t unit, int32_t hex);
  std::shared_ptr<orders::PossibleOrder> adviseMorph(uint32_t unit,
                                                     const orders::PossibleOrderList& candidates,
                                                     bool holding, bool chosenToShoot) const;
  // The unit's draw of this turn, in [0, 1).
  float refusalDraw(uint32_t unit);
  bool refusesToFire(uint32_t unit);
  void reseedForTurn();

  state::EntityManager& store_;
  scripting::EventManager& events_;
  const staticmodel::Mod& mod_;
  const staticmodel::World& world_;
  gamerules::CombatFactory& combatFactory_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  uint32_t side_;
  orders::PossibleOrders& possibleOrders_;
  scripting::Timer& timer_;
  UnitOrderList units_;
  std::unique_ptr<AICache> cache_;
  ReachableRegionCache& regionCache_;
  std::unordered_map<uint32_t, float> refusalDraws_;
  components::BlueprintManager& blueprints_;
  bool wasPhasing_ = false;
  int64_t turnStart_ = 0;
  int64_t pending_ = NO_DECISION;
  PathFinder& finder_;
  systems::ReplaySystem& replay_;
  uint32_t seed_;
  int32_t seededTurn_ = -1;
  std::unique_ptr<RewindableDraws> random_;
  MillisecondClock clock_;
  std::unique_ptr<MorphAndFacingDecisions> decisions_;
  // The last order issued (other than ending the turn) and the action count when it went out.
  std::string watchedOrder_;
  int32_t watchedStep_ = 0;
  // This turn's orders that started nothing, by their text; they are not issued again this turn.
  std::set<std::string> stalledOrders_;
  // This turn's orders the gate refused.
  int32_t refusals_ = 0;
};

// What the computer players of a battle need besides their side's possible-order list. The world is
// asked for when a player is made (the battle's map, which changes from game to game).
struct AIPlayerServices
{
  state::EntityManager& store;
  scripting::EventManager& events;
  const staticmodel::Mod& mod;
  std::function<const staticmodel::World*()> world;
  gamerules::CombatFactory& combatFactory;
  logic::CombatInfo& combatInfo;
  logic::EntityInfo& entityInfo;
  logic::PositionInfo& positions;
  logic::MoveInfo& moveInfo;
  scripting::Timer& timer;
  ReachableRegionCache& regionCache;
  components::BlueprintManager& blueprints;
  PathFinder& finder;
  systems::ReplaySystem& replay;
  uint32_t seed = 1;
  MillisecondClock clock = steadyMilliseconds;
};

// The player manager's factory of computer players over those services (which must outlive it);
// makes nothing while no world is loaded.
core::PlayerManager::ComputerPlayerFactory makeComputerPlayerFactory(const AIPlayerServices& services);

} // namespace ai
