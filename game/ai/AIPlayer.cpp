/*
 * Timer steps drive the decisions: loading a scenario, a completed action or an order that started
 * nothing queues giveOrder, which asks orderFor about the side's ready units until one yields an
 * order. orderFor selects the unit in the shared possible-order list and tries the defensive,
 * control point, leader and main choices, each running its own filters over the same candidates. A
 * chosen order goes through the gate to issue, which sets a watch that the next completed action
 * replaces. Only one timer callback may wait at a time, tracked in pending_. Random draws and the
 * remembered refusal draws are saved before a look and restored together when it ends by waiting.
 */
#include "game/ai/AIPlayer.h"

#include "game/ai/AICache.h"
#include "game/ai/FilterSupport.h"
#include "game/ai/JoinAndUnloadFilters.h"
#include "game/ai/MorphAndFacingDecisions.h"
#include "game/ai/OrderFilters.h"
#include "game/ai/PositionFilters.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/ai/RegionMap.h"
#include "game/components/AIComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <chrono>
#include <set>

namespace ai
{

using logic::componentOf;

namespace
{

// Delays are counted in game steps, not in milliseconds like the turn length and thinking time
// below.
constexpr int32_t STEPS_AFTER_LOAD = 1;
constexpr int32_t STEPS_AFTER_ACTION = 2;
constexpr int32_t STEPS_TO_WAIT = 32;
// An order that has started no action this many steps after it went out never will.
constexpr int32_t STEPS_TO_START = 32;
// Orders the gate may refuse in one turn before the player stops asking.
constexpr int32_t MAX_REFUSALS = 8;
// An AI turn lasts at least this long, so that a person can follow it.
constexpr int64_t MINIMUM_TURN_MS = 999;
constexpr int64_t SLOW_THOUGHT_MS = 99;
constexpr uint32_t GAME_OVER = 2;
// Both shares are compared with a draw in [0, 1): a draw of 0.2 holds fire at Casual but not at
// Standard, and one of 0.05 holds fire at both.
constexpr float CASUAL_REFUSAL = 0.25f;
constexpr float STANDARD_REFUSAL = 0.1f;

// A move to the hex the unit already stands on is how the filters say "stay", so callers use this
// test to tell staying from a real order. Null counts as no move.
bool isMoveTo(const orders::Order* order, int32_t hex)
{
  return order != nullptr && order->type() == orders::Move &&
         static_cast<const orders::MoveOrder&>(*order).destinationHex() == hex;
}

// The -1 for null lets callers compare the type of a choice without testing the pointer first.
int32_t typeOf(const std::shared_ptr<orders::PossibleOrder>& chosen)
{
  return chosen != nullptr ? orderTypeOf(*chosen) : -1;
}

// Links the filters one after the other, goal and other orders alike; the last ends the chain.
void link(std::initializer_list<OrderFilterNode*> chain)
{
  OrderFilterNode* previous = nullptr;
  // For {A, B, C} this sets A to B and B to C, and the step after the loop ends C. The nodes keep
  // plain pointers to filters that live on the caller's stack, so a chain must be used within the
  // scope that built it.
  for (OrderFilterNode* filter : chain)
  {
    if (previous != nullptr)
    {
      previous->setNext(filter, filter);
    }
    previous = filter;
  }
  if (previous != nullptr)
  {
    // Ending the chain explicitly matters when filters are linked a second time: in
    // defensiveChoice the ranged attack filter still points to the cover filter from the first
    // chain, and would pass candidates on to it.
    previous->setNext(nullptr, nullptr);
  }
}

// Used with hasAnyComponent, so a single kind of defence is enough to match.
constexpr uint64_t ANY_DEFENCE = components::componentBit(components::TankDefence) |
                                 components::componentBit(components::NapoleonicDefence) |
                                 components::componentBit(components::SpaceDefence) |
                                 components::componentBit(components::AncientDefence);

} // namespace

// Only differences between two readings mean anything. A steady clock never runs backwards, so
// changing the system time cannot shorten or stretch a turn.
int64_t steadyMilliseconds()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The side is taken from the possible-order list, so the unit list, the enemy cache and the
// decisions all work for the side whose orders are offered. decisions_ is given side_, which is
// declared, and therefore initialised, before it.
AIPlayer::AIPlayer(state::EntityManager& store, scripting::EventManager& events, const staticmodel::Mod& mod,
                   const staticmodel::World& world, gamerules::CombatFactory& combatFactory,
                   logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                   logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                   orders::PossibleOrders& possibleOrders, scripting::Timer& timer,
                   ReachableRegionCache& regionCache, components::BlueprintManager& blueprints,
                   PathFinder& finder, systems::ReplaySystem& replay, std::unique_ptr<DrawSource> draws,
                   uint32_t seed, MillisecondClock clock)
    : store_(store), events_(events), mod_(mod), world_(world), combatFactory_(combatFactory),
      combatInfo_(combatInfo), entityInfo_(entityInfo), positions_(positions), moveInfo_(moveInfo),
      side_(possibleOrders.side()), possibleOrders_(possibleOrders), timer_(timer),
      units_(store, world, static_cast<int32_t>(possibleOrders.side())),
      cache_(std::make_unique<AICache>(world, store, events, possibleOrders.side(), combatFactory, positions,
                                       combatInfo, entityInfo, mod, replay)),
      regionCache_(regionCache), blueprints_(blueprints), finder_(finder), replay_(replay), seed_(seed),
      random_(std::make_unique<RewindableDraws>(std::move(draws))), clock_(std::move(clock)),
      decisions_(std::make_unique<MorphAndFacingDecisions>(store, mod, world, combatFactory, combatInfo,
                                                           entityInfo, positions, moveInfo, blueprints, side_,
                                                           finder, regionCache, replay, possibleOrders))
{
  events_.subscribe(scripting::events::ActionCompleted, this, [this] { actionCompleted(); });
  // What is remembered for one turn is dropped here: refusal draws, the morph record, stalled
  // orders and the count of gate refusals. The handler does not look at which side ended its turn.
  events_.subscribe(scripting::events::EndTurn, this,
                    [this]
                    {
                      refusalDraws_.clear();
                      decisions_->resetMorphRecord();
                      stalledOrders_.clear();
                      refusals_ = 0;
                    });
  events_.subscribeUU(scripting::events::EntitySpawned, this,
                      [this](uint32_t entity, uint32_t) { units_.addUnit(entity); });
}

// The event handlers and the waiting timer callback capture this, so all of them must be gone
// before the object is. The destructor also has to be defined here, where AICache and
// MorphAndFacingDecisions are complete types, because the header only declares them.
AIPlayer::~AIPlayer()
{
  events_.unsubscribe(scripting::events::ActionCompleted, this);
  events_.unsubscribe(scripting::events::EndTurn, this);
  events_.unsubscribe(scripting::events::EntitySpawned, this);
  if (pending_ != NO_DECISION)
  {
    timer_.cancel(static_cast<uint32_t>(pending_));
  }
}

bool AIPlayer::isPhasing() const
{
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  return counter != nullptr && counter->phasingSide == side_;
}

// An empty function selects giveOrder. pending_ is 64 bits wide so that NO_DECISION, -1, cannot be
// mistaken for a 32-bit timer handle.
void AIPlayer::schedule(int32_t steps, std::function<void()> decision)
{
  // One decision at a time: a later call replaces the one still waiting.
  if (pending_ != NO_DECISION)
  {
    timer_.cancel(static_cast<uint32_t>(pending_));
  }
  pending_ = timer_.addGameStepCallback(
      steps, decision ? std::move(decision) : [this] { giveOrder(); });
}

void AIPlayer::scenarioLoaded()
{
  if (orders::findTurnCounter(store_) == nullptr)
  {
    return;
  }
  const bool phasing = isPhasing();
  if (phasing)
  {
    turnStart_ = clock_();
    schedule(STEPS_AFTER_LOAD);
  }
  // Recording the state here keeps the first completed action from looking like the start of the
  // turn and resetting turnStart_.
  wasPhasing_ = phasing;
}

void AIPlayer::actionCompleted()
{
  if (orders::findTurnCounter(store_) == nullptr)
  {
    return;
  }
  const bool phasing = isPhasing();
  if (phasing)
  {
    // Only the change from not phasing to phasing starts the turn clock; later actions of the same
    // turn leave it alone, so the minimum length is measured from the turn's start.
    if (!wasPhasing_)
    {
      turnStart_ = clock_();
    }
    schedule(STEPS_AFTER_ACTION);
  }
  wasPhasing_ = phasing;
}

// Runs at each decision but reseeds only when the game turn differs from the last one seeded. The
// multiplications wrap as unsigned arithmetic. With seed 1, turn 0 and side 2, the value is 1 ^ 0
// ^ 81006 = 81007; including the side gives the players of one turn different seeds.
void AIPlayer::reseedForTurn()
{
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  const int32_t turn = counter != nullptr ? counter->gameTurn : 0;
  if (turn == seededTurn_)
  {
    return;
  }
  seededTurn_ = turn;
  random_->seed(seed_ ^ (static_cast<uint32_t>(turn) * 2654435761u) ^ (side_ * 40503u));
}

// One look ends in one of three ways: an order is issued, the refusal limit hands over to
// endTurnAfterRefusals, or nothing goes out and another look is queued unless the game is over.
void AIPlayer::giveOrder()
{
  // The callback that led here has fired, so its handle is spent; clearing it keeps schedule and
  // the destructor from cancelling it.
  pending_ = NO_DECISION;
  const int64_t started = clock_();
  if (!isPhasing())
  {
    return;
  }
  // Reseeding has to come before the mark below. Otherwise a rewind at the first look of a turn
  // would refer to the previous turn's sequence.
  reseedForTurn();
  const uint64_t drawsBefore = random_->mark();
  std::unordered_map<uint32_t, float> refusalDrawsBefore = refusalDraws_;
  units_.refresh();
  possibleOrders_.clearSelection();
  std::set<uint32_t> ready;
  possibleOrders_.collectUnitsWithOrders(ready, true);

  std::shared_ptr<orders::Order> chosen;
  for (int32_t i = 0; i < units_.count() && chosen == nullptr; ++i)
  {
    const uint32_t unit = units_.unitAt(i);
    if (ready.contains(unit))
    {
      chosen = orderFor(unit, positions_.hexIndexOfEntity(unit));
      // Stalled orders are recognised by their text. The unit gets no substitute in this look; the
      // search simply moves on to the next unit.
      if (chosen != nullptr && stalledOrders_.contains(chosen->describe()))
      {
        chosen = nullptr;
      }
    }
  }
  if (chosen == nullptr)
  {
    // orderFor leaves its unit selected, so the selection is cleared before the list is searched
    // for the end of the turn.
    possibleOrders_.clearSelection();
    for (const auto& offered : possibleOrders_.orders())
    {
      if (orderTypeOf(*offered) == orders::EndTurn)
      {
        chosen = offered->order;
        break;
      }
    }
  }

  const int64_t now = clock_();
  const long long thinking = static_cast<long long>(now - started);
  const bool endsTurn = chosen != nullptr && chosen->type() == orders::EndTurn;
  // Ending the turn must wait until more than 999 ms have passed since turnStart_, while other
  // orders go out at once. If the units have nothing to do after 400 ms, this test fails and the
  // player looks again 32 steps later.
  if (chosen != nullptr && (!endsTurn || now - turnStart_ > MINIMUM_TURN_MS))
  {
    if (possibleOrders_.gatePasses(chosen->type()))
    {
      logger_log(LOG_LEVEL_DEBUG, "AI %d issuing order %s (thinking time %lldms)", static_cast<int>(side_),
                 chosen->describe().c_str(), thinking);
      issue(chosen);
      return;
    }
    // A refused end of turn counts as well. The first seven refusals lead to another look and the
    // eighth gives up; the count stays at or above the limit until the EndTurn event, so any
    // further refusal in the turn comes straight here.
    if (++refusals_ >= MAX_REFUSALS)
    {
      endTurnAfterRefusals(*chosen);
      return;
    }
  }
  // Nothing went out: the draws of this look are taken back, so that the look that sends an order
  // draws what it would have drawn had it come first.
  random_->rewind(drawsBefore);
  // The map must go back together with the random sequence. A unit that kept its remembered draw
  // would not draw again, and every later draw would shift by one.
  refusalDraws_ = std::move(refusalDrawsBefore);
  // Look again a little later, unless the game is over. An order the gate refuses now, or a side with
  // nothing to order and no end of turn offered, would otherwise stall the game, since no action will
  // complete to wake this player.
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  if (counter != nullptr && counter->state != GAME_OVER)
  {
    schedule(STEPS_TO_WAIT);
  }
  if (now - started > SLOW_THOUGHT_MS)
  {
    logger_log(LOG_LEVEL_DEBUG, "AI %d not issuing an order (thinking time %lldms)", static_cast<int>(side_),
               thinking);
  }
}

void AIPlayer::issue(const std::shared_ptr<orders::Order>& order)
{
  possibleOrders_.issueOrder(order);
  if (order->type() == orders::EndTurn)
  {
    // The turn entity consumes the end of the turn whatever happens; the next side takes over.
    return;
  }
  // Most orders start an action whose completion wakes this player. One that starts none (a move
  // that meets a hidden enemy and becomes a charge the unit cannot make, an order the unit's tree
  // drops) would leave it waiting for good.
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  // The order's text is kept rather than the order itself, since the same text is what
  // stalledOrders_ is searched for.
  watchedOrder_ = order->describe();
  watchedStep_ = counter != nullptr ? counter->stepIndex : 0;
  // This takes the single timer slot. When the action completes within 32 steps, actionCompleted
  // schedules the next decision and thereby cancels the watch.
  schedule(STEPS_TO_START, [this] { checkOrderStarted(); });
}

void AIPlayer::checkOrderStarted()
{
  pending_ = NO_DECISION;
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  if (counter == nullptr || counter->state == GAME_OVER || !isPhasing())
  {
    return;
  }
  // Either sign is enough: a changed step index shows that an action has been counted since the
  // order went out, and a non-empty list of acting entities shows one still running.
  if (counter->stepIndex != watchedStep_ || !counter->actingEntities.empty())
  {
    // An action is under way; its completion brings the next decision.
    return;
  }
  logger_log(LOG_LEVEL_INFO, "AI %d: order %s started nothing; deciding again without it",
             static_cast<int>(side_), watchedOrder_.c_str());
  // The order must be recorded before deciding again, or giveOrder could pick the same one and
  // wait another 32 steps for nothing. The refusal draws stay as they are, so units that held
  // their fire still do.
  stalledOrders_.insert(watchedOrder_);
  giveOrder();
}

void AIPlayer::endTurnAfterRefusals(const orders::Order& refused)
{
  possibleOrders_.clearSelection();
  for (const auto& offered : possibleOrders_.orders())
  {
    // issue does not ask the gate itself, so the question is put here before the order is handed
    // over.
    if (orderTypeOf(*offered) == orders::EndTurn && possibleOrders_.gatePasses(orders::EndTurn))
    {
      logger_log(LOG_LEVEL_WARNING, "AI %d: %d orders refused this turn, the last %s; ending the turn",
                 static_cast<int>(side_), static_cast<int>(refusals_), refused.describe().c_str());
      issue(offered->order);
      return;
    }
  }
  // Not even the end of the turn gets through (a replay runs): stop asking until an action completes.
  logger_log(LOG_LEVEL_WARNING,
             "AI %d: %d orders refused this turn, the last %s, and the turn cannot be ended; waiting for "
             "the next action",
             static_cast<int>(side_), static_cast<int>(refusals_), refused.describe().c_str());
}

// The stages run from special to general, and the first non-null choice wins. A choice to stay
// counts as a choice: it stops the later stages and only then becomes null, which tells giveOrder
// to try the next unit.
std::shared_ptr<orders::Order> AIPlayer::orderFor(uint32_t unit, int32_t hex)
{
  possibleOrders_.selectEntity(unit);
  orders::PossibleOrderList candidates;
  for (const auto& offered : possibleOrders_.orders())
  {
    // Ending the turn is left out so that no single unit can choose it; giveOrder considers it
    // only after every ready unit has been passed over.
    if (orderTypeOf(*offered) != orders::EndTurn)
    {
      candidates.push_back(offered);
    }
  }
  // The move to the unit's own hex puts staying among the candidates, so the filters can weigh it
  // against real orders. It never leaves this function as an order.
  candidates.push_back(std::make_shared<orders::PossibleMove>(std::make_shared<orders::MoveOrder>(unit, hex),
                                                              false, false, 0));

  const auto* ai = componentOf<components::AIComponent>(store_, unit, components::AI);
  auto stance = ai != nullptr ? ai->stance : components::AIStance::Default;
  const auto* ancient =
      componentOf<components::AncientDefenceComponent>(store_, unit, components::AncientDefence);
  // A fanatic value above zero overrides the stance set for the unit, so even a passive or
  // defensive unit skips defensiveChoice.
  if (ancient != nullptr && ancient->fanatic > 0)
  {
    stance = components::AIStance::Fanatical;
  }

  std::shared_ptr<orders::Order> chosen;
  if (stance == components::AIStance::Passive || stance == components::AIStance::Defensive)
  {
    chosen = defensiveChoice(unit, hex, candidates);
  }
  if (chosen == nullptr)
  {
    chosen = controlPointChoice(unit, hex, candidates);
  }
  const auto* quality = componentOf<components::QualityComponent>(store_, unit, components::Quality);
  if (chosen == nullptr)
  {
    chosen = quality != nullptr && quality->leader ? leaderChoice(unit, hex, candidates)
                                                   : mainChoice(unit, hex, candidates);
  }
  if (chosen == nullptr || isMoveTo(chosen.get(), hex))
  {
    return nullptr;
  }
  // The refusal comes after the choice, so a unit that holds its fire gets no other order in its
  // place. Its draw is remembered, so a later look in the same turn gives the same answer.
  if (chosen->type() == orders::RangedAttack && refusesToFire(unit))
  {
    return nullptr;
  }
  return chosen;
}

// The first request in a turn draws a number and later ones return it, so asking repeatedly
// neither gives a new chance nor uses up the sequence. A raw value of 1 becomes 0, and 129 becomes
// 128 >> 7 = 1, scaled to 2^-24.
float AIPlayer::refusalDraw(uint32_t unit)
{
  const auto known = refusalDraws_.find(unit);
  if (known != refusalDraws_.end())
  {
    return known->second;
  }
  // 24 random bits scaled into [0, 1): every value is exact and below 1.
  const float draw = static_cast<float>((random_->next() - 1u) >> 7) * 0x1p-24f;
  refusalDraws_.emplace(unit, draw);
  return draw;
}

bool AIPlayer::refusesToFire(uint32_t unit)
{
  // The draw is made before the difficulty is known, so the random sequence advances equally at
  // every level, including those that never refuse.
  const float draw = refusalDraw(unit);
  const components::SideComponent* record = sideRecordOf(store_, static_cast<int32_t>(side_));
  if (record == nullptr)
  {
    return false;
  }
  switch (static_cast<components::AIDifficulty>(record->aiDifficulty))
  {
  case components::AIDifficulty::Casual:
    return draw < CASUAL_REFUSAL;
  case components::AIDifficulty::Standard:
    return draw < STANDARD_REFUSAL;
  default:
    return false;
  }
}

// The answer goes to decideMorph when a unit has no order to carry out from its hex. An entity
// found by the hex test settles it; otherwise the defensive position test decides.
bool AIPlayer::holdsPosition(uint32_t unit, int32_t hex)
{
  if (positions_.anyEntityInHexWith(hex, components::componentBit(components::VictoryPoints) |
                                             components::componentBit(components::ControlPoint)))
  {
    return true;
  }
  return isInDefensivePosition(unit, positions_, store_, world_);
}

// Runs the full chain first, then a shorter one if the result is to stay, then falls back to a
// morph and finally to a change of facing. The facing decision may be null too, which passes the
// turn to the next unit.
std::shared_ptr<orders::Order> AIPlayer::mainChoice(uint32_t unit, int32_t hex,
                                                    const orders::PossibleOrderList& candidates)
{
  AvoidEnteringMinefields minefields(store_, positions_);
  AvoidArea avoidArea(store_, positions_);
  MoveToArea moveToArea(store_, positions_, regionCache_, finder_, entityInfo_, moveInfo_, mod_);
  ApproachDropZone dropZone(store_, entityInfo_);
  OccupyControlPoint controlPoint(store_, positions_);
  HoldDefensivePosition hold(positions_, store_);
  GetWithinRange withinRange(mod_, store_, *cache_, regionCache_, combatFactory_, combatInfo_, positions_,
                             moveInfo_, entityInfo_, finder_, replay_);
  CloseAttack closeAttack(store_, mod_, *random_);
  PositionForBetterAttack betterAttack(store_, positions_, *cache_, mod_, *random_);
  RangedAttack rangedAttack(store_, *random_);
  EnterDefensivePosition enterCover(store_, positions_);
  StayInSamePlace stay(store_);
  Unload unload;
  // The order of this list is the order in which the filters are consulted, starting from the
  // minefield filter. Several of them share random_, so rearranging them can also change which
  // draw each one gets.
  link({&minefields, &avoidArea, &moveToArea, &dropZone, &controlPoint, &hold, &withinRange, &closeAttack,
        &betterAttack, &rangedAttack, &enterCover, &stay, &unload});
  auto chosen = minefields.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);

  if (chosen != nullptr && isMoveTo(chosen->order.get(), hex))
  {
    // Staying put: an attack from here is still worth making.
    link({&closeAttack, &rangedAttack, &unload});
    chosen = closeAttack.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);
    // Only orders that can be carried out from the present hex are accepted from the short chain.
    // Anything else, including another choice to stay, is dropped so that the morph and facing
    // decisions below get their chance.
    const int32_t type = typeOf(chosen);
    if (type != orders::RangedAttack && type != orders::Unload && type != orders::Melee &&
        type != orders::Charge)
    {
      chosen = nullptr;
    }
  }
  if (chosen != nullptr)
  {
    if (chosen->order->type() == orders::RangedAttack)
    {
      // A unit about to shoot may be better off changing form first; the last argument tells
      // decideMorph that a ranged attack was chosen. Without a morph the attack goes ahead.
      if (auto morph = decisions_->decideMorph(unit, candidates, false, true))
      {
        return morph->order;
      }
    }
    return chosen->order;
  }
  if (auto morph = decisions_->decideMorph(unit, candidates, holdsPosition(unit, hex), false))
  {
    return morph->order;
  }
  return decisions_->decideFacing(unit);
}

// This chain has no filters for closing with the enemy or heading for an objective, so the unit
// holds, shoots or takes cover.
std::shared_ptr<orders::Order> AIPlayer::defensiveChoice(uint32_t unit, int32_t hex,
                                                         const orders::PossibleOrderList& candidates)
{
  AvoidEnteringMinefields minefields(store_, positions_);
  HoldDefensivePosition hold(positions_, store_);
  RangedAttack rangedAttack(store_, *random_);
  EnterDefensivePosition enterCover(store_, positions_);
  StayInSamePlace stay(store_);
  link({&minefields, &hold, &rangedAttack, &enterCover, &stay});
  auto chosen = minefields.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);

  std::shared_ptr<orders::Order> stayOrder;
  if (chosen != nullptr && isMoveTo(chosen->order.get(), hex))
  {
    // The stay order is kept while the ranged attack is tried alone, so that it can still be
    // returned if neither an attack nor a morph comes of it.
    stayOrder = chosen->order;
    link({&rangedAttack});
    chosen = rangedAttack.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);
    if (typeOf(chosen) != orders::RangedAttack)
    {
      chosen = nullptr;
    }
  }
  if (typeOf(chosen) == orders::RangedAttack)
  {
    if (auto morph = decisions_->decideMorph(unit, candidates, false, true))
    {
      chosen = morph;
    }
  }
  if (chosen != nullptr)
  {
    return chosen->order;
  }
  if (auto morph = decisions_->decideMorph(unit, candidates, holdsPosition(unit, hex), false))
  {
    return morph->order;
  }
  // Returning the stay order rather than null matters: orderFor sees a choice and skips the
  // control point, leader and main stages, which could send the unit forward. Null is returned
  // only when the first chain chose nothing, and then those stages do run.
  return stayOrder;
}

// Applies only when no enemy fighter is left and no known enemy hex can be reached; in every other
// case null hands the unit on to the leader or main choice.
std::shared_ptr<orders::Order> AIPlayer::controlPointChoice(uint32_t unit, int32_t hex,
                                                            const orders::PossibleOrderList& candidates)
{
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (mobility == nullptr)
  {
    return nullptr;
  }
  // All three of these components are required, plus any one kind of defence, for an entity of
  // another side to count as a fighter. One such entity anywhere ends the search, however far away
  // it is.
  constexpr uint64_t fighter = components::componentBit(components::Position) |
                               components::componentBit(components::BehaviourTree) |
                               components::componentBit(components::HitPoints);
  for (const auto& [id, component] : store_.componentMap(components::Allegiance))
  {
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    if (allegiance.side != side_ && store_.hasAllComponents(id, fighter) &&
        store_.hasAnyComponent(id, ANY_DEFENCE))
    {
      return nullptr;
    }
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store_, unit, components::Obstruction);
  // The region lookup needs both the movement ability, which is dereferenced below, and the
  // interpenetration type, so a unit lacking either is left to the later stages.
  if (obstruction == nullptr || obstruction->interpenetrationType == nullptr ||
      mobility->movementAbility == nullptr)
  {
    return nullptr;
  }
  const RegionMap* regions =
      regionCache_.regionsFor(*mobility->movementAbility, obstruction->interpenetrationType, nullptr);
  if (regions == nullptr)
  {
    return nullptr;
  }
  for (const staticmodel::Hex* enemy : cache_->enemyHexes())
  {
    // Connection is judged for this unit's own way of moving: an enemy in a region it cannot reach
    // does not keep it from heading for a control point.
    if (regions->connected(hex, enemy->getIndex()))
    {
      return nullptr;
    }
  }
  ApproachControlPoint approach(store_, positions_, *regions, finder_);
  const auto chosen = approach.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);
  // Staying and morphing are turned down here so that the later stages can still find the unit
  // something better.
  if (chosen == nullptr || isMoveTo(chosen->order.get(), hex) || typeOf(chosen) == orders::Morph)
  {
    return nullptr;
  }
  return chosen->order;
}

// Leaders are offered only joining a friendly unit, behind the minefield filter. When the outcome
// is to stay, null is returned, without the morph or facing fallback of mainChoice.
std::shared_ptr<orders::Order> AIPlayer::leaderChoice(uint32_t unit, int32_t hex,
                                                      const orders::PossibleOrderList& candidates)
{
  AvoidEnteringMinefields minefields(store_, positions_);
  JoinFriendlyUnit join(store_, entityInfo_, finder_);
  StayInSamePlace stay(store_);
  link({&minefields, &join, &stay});
  const auto chosen = minefields.chooseOrder(candidates, unit, static_cast<int32_t>(side_), world_);
  if (chosen == nullptr || isMoveTo(chosen->order.get(), hex))
  {
    return nullptr;
  }
  return chosen->order;
}

core::PlayerManager::ComputerPlayerFactory makeComputerPlayerFactory(const AIPlayerServices& services)
{
  return [services](uint32_t, orders::PossibleOrders& list) -> std::unique_ptr<core::ComputerPlayer>
  {
    // The world is asked for on every call, so each player is bound to the map loaded at that
    // moment. The player keeps a reference to it, so the map must outlive the player.
    const staticmodel::World* world = services.world ? services.world() : nullptr;
    if (world == nullptr)
    {
      return nullptr;
    }
    // Each player gets a random source of its own, so the draws of one side do not disturb those
    // of another. The starting seed is replaced at the first decision by reseedForTurn.
    return std::make_unique<AIPlayer>(
        services.store, services.events, services.mod, *world, services.combatFactory, services.combatInfo,
        services.entityInfo, services.positions, services.moveInfo, list, services.timer,
        services.regionCache, services.blueprints, services.finder, services.replay,
        std::make_unique<SeededDraws>(services.seed), services.seed, services.clock);
  };
}

} // namespace ai
