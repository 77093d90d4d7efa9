/*
 * Ends the phasing side's turn and opens the next one. tick first lets air support that has
 * attacked roll for departure and, if some leaves, waits over later steps until the acting
 * entities have run down; then advanceTurn moves the TurnCounter on. advanceTurn applies the
 * end-of-turn rules to the side that finished, checks deployments for the side that follows and
 * brings in that side's waiting air support. The order of these stages matters, because several
 * rules read per-turn flags that endOfTurnResets clears. Dice are rolled only for units that
 * qualify, so changing a condition or a loop order also changes which roll goes to which unit.
 */
#include "game/behaviours/EndTurnAction.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/behaviours/UnitMorph.h"
#include "game/components/AirSupportComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/System.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace behaviours
{

using logic::entitiesWith;

using state::NO_ENTITY;

namespace
{

using components::ComponentType;
using logic::componentOf;
using logic::sideOf;
namespace ev = scripting::events;

// Air support lacking one of these components takes part in neither departures nor arrivals.
constexpr uint64_t AIR_SUPPORT_MASK =
    components::componentBit(components::Position) | components::componentBit(components::Move) |
    components::componentBit(components::Allegiance) | components::componentBit(components::BehaviourTree) |
    components::componentBit(components::Mobility);
// Column spacing of the map: the step of the inward walk off blocked edge hexes.
constexpr float COLUMN_SPACING = 1.1547005f;
// Terrain id that arrivalHex avoids when it looks for a place to enter the map.
constexpr int32_t BLOCKED_TERRAIN = 4;

// The highest roll of a d6 on which air support of the frequency stays (departure) or the lowest on
// which it does not arrive (arrival): a dedicated unit departs on 5-6 and arrives on 3-6, a normal
// one on 4-6 both ways, a sporadic one departs on 3-6 and arrives on 5-6.
int32_t departureStayLimit(components::AirSupportFrequency frequency)
{
  switch (frequency)
  {
  case components::AirSupportFrequency::Dedicated:
    return 4;
  case components::AirSupportFrequency::Normal:
    return 3;
  default:
    return 2;
  }
}
// The roll has to exceed this value: a normal unit with 3 stays away on 3 and arrives on 4.
int32_t arrivalThreshold(components::AirSupportFrequency frequency)
{
  switch (frequency)
  {
  case components::AirSupportFrequency::Dedicated:
    return 2;
  case components::AirSupportFrequency::Normal:
    return 3;
  default:
    return 4;
  }
}

// The roll a unit of the quality needs to shake off suppression.
int32_t suppressionRecoveryNeed(const components::QualityComponent* quality)
{
  // A unit without a quality is treated like an average one.
  if (quality == nullptr)
  {
    return 4;
  }
  switch (quality->quality)
  {
  case components::TroopQuality::Levy:
  case components::TroopQuality::Raw:
    return 5;
  case components::TroopQuality::Average:
    return 4;
  case components::TroopQuality::Veteran:
    return 3;
  case components::TroopQuality::Elite:
    // Lower is better, as the roll must reach the number: elite troops recover on 2-6, five
    // chances in six, raw ones on 5-6, two in six.
    return 2;
  }
  return 4;
}

// The sides in the store's order, starting at the first side.
std::vector<uint32_t> sideOrder(const state::EntityManager& entities, uint32_t firstSide)
{
  std::vector<uint32_t> sides = entitiesWith(entities, components::Side);
  const auto first = std::find(sides.begin(), sides.end(), firstSide);
  if (first != sides.end())
  {
    // Rotating keeps the cyclic order: sides 3, 5, 8 with first side 5 become 5, 8, 3. If the
    // first side is not in the list, the store's order stands.
    std::rotate(sides.begin(), first, sides.end());
  }
  return sides;
}

// Each usable weapon spec of the unit once, with whether an entry of it fired this turn.
void usableWeaponSpecs(logic::CombatInfo& combat, uint32_t unit,
                       std::vector<std::pair<const staticmodel::RangedWeaponSpec*, bool>>& out)
{
  // Emptied first, so callers can reuse one vector for several units.
  out.clear();
  std::vector<logic::EntityRangedWeapon> weapons;
  combat.collectUsableRangedWeapons(unit, weapons);
  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    for (const components::WeaponLink& link : weapon.component->links)
    {
      if (link.spec == nullptr)
      {
        continue;
      }
      // A linear search by spec pointer, so a spec carried by several links yields one entry and
      // later one ammunition roll.
      const auto known =
          std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == link.spec; });
      if (known == out.end())
      {
        out.emplace_back(link.spec, link.fired);
      }
    }
  }
}

} // namespace

EndTurnAction::EndTurnAction(uint32_t id, state::Spawner* spawner, components::BlueprintManager& blueprints,
                             const staticmodel::Mod& mod, gamerules::Die& die,
                             const core::PlayerManager* players)
    : BehaviourNode(id), spawner_(spawner), blueprints_(blueprints), mod_(mod), die_(die), players_(players)
{
}

// Runs over one or more steps. departuresPending in the entity's record carries the wait from step
// to step, and the turn advances exactly when the node returns Succeeded.
NodeStatus EndTurnAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                               uint32_t entity, float) const
{
  // The EndTurn order is consumed whatever happens.
  component.order.reset();
  auto* counter =
      componentOf<components::TurnCounterComponent>(context.entities, entity, components::TurnCounter);
  if (counter == nullptr)
  {
    return NodeStatus::Failed;
  }
  auto& data = actionRecord<EndTurnActionData>(component, EndTurn);
  if (data.departuresPending)
  {
    // Departing units get time to finish acting; the turn moves on once at most one acting entity
    // is left.
    if (counter->actingEntities.size() > 1)
    {
      return NodeStatus::Running;
    }
    data.departuresPending = false;
    advanceTurn(context, *counter);
    return NodeStatus::Succeeded;
  }
  // Reached only while no departure is pending, so the departure dice are rolled once per end of
  // turn and not again during the wait. If nobody leaves, the turn advances in this same step.
  if (airSupportDepartures(context, counter->phasingSide))
  {
    data.departuresPending = true;
    return NodeStatus::Running;
  }
  advanceTurn(context, *counter);
  return NodeStatus::Succeeded;
}

// Considers units of the side that are on the map and have attacked since they arrived or last
// departed; the others stay without a roll. Returns whether at least one left, which tells tick to
// wait.
bool EndTurnAction::airSupportDepartures(BehaviourContext& context, uint32_t side) const
{
  bool anyDeparted = false;
  for (uint32_t id : entitiesWith(context.entities, components::AirSupport))
  {
    auto* air = componentOf<components::AirSupportComponent>(context.entities, id, components::AirSupport);
    if (!context.entities.hasAllComponents(id, AIR_SUPPORT_MASK) || sideOf(context.entities, id) != side ||
        context.positionInfo.hexOfEntity(id) == nullptr || !air->attacked)
    {
      continue;
    }
    if (die_.rollD6() <= departureStayLimit(air->frequency))
    {
      continue;
    }
    logger_log(LOG_LEVEL_INFO, "Air support departure: %u", id);
    context.events.raise(scripting::EventDataU(ev::AirSupportDeparture, id));
    // airSupportArrivals counts this down by one at each start of the side's turn while the unit
    // is off the map. A roll of 3 means three such turns pass, and the fourth is the first with an
    // arrival roll.
    air->returnCountdown = die_.rollD6();
    air->attacked = false;
    anyDeparted = true;
  }
  return anyDeparted;
}

// Hands the turn from the phasing side to the next. The finished side is remembered up front,
// because the counter already names the next side when the end-of-turn rules run.
void EndTurnAction::advanceTurn(BehaviourContext& context, components::TurnCounterComponent& counter) const
{
  const bool network = players_ != nullptr && players_->isNetworkGame();
  if (network && counter.state == 0)
  {
    // The phasing side's end of its set-up deployment, the one act of the set-up stage that travels
    // over the wire: the deployment ends on every machine alike, and the start-game node begins play
    // in the next step as after any deployment (start events, action points, initial strengths). The
    // phasing side never moves on in the set-up stage, so waiting for the last side to end it would
    // keep a game of two sides in set-up for good.
    counter.deploymentPhase = 2;
    return;
  }
  const uint32_t finished = counter.phasingSide;
  const std::vector<uint32_t> order = sideOrder(context.entities, counter.firstSide);
  const auto at = std::find(order.begin(), order.end(), finished);
  // The game turn ends after the last side in the order, and also when the finished side is no
  // longer listed. With the order 5, 8, 3, side 8 follows 5 in the same game turn, while after 3
  // play returns to 5 and the turn number rises by one. Testing for the end first keeps at + 1
  // valid.
  const bool wrapped = at == order.end() || at + 1 == order.end();
  uint32_t next = wrapped ? counter.firstSide : *(at + 1);

  const int32_t newTurn = wrapped ? counter.gameTurn + 1 : counter.gameTurn;
  context.events.raise(scripting::EventData(ev::EndTurn));
  if (wrapped)
  {
    context.events.raise(scripting::EventData(ev::EndGameTurn));
  }
  // In this state the end events have been raised, but the turn number and phasing side stay put
  // and none of the steps below run.
  if (counter.state == 2)
  {
    return;
  }
  counter.gameTurn = newTurn;
  counter.phasingSide = next;
  logger_log(LOG_LEVEL_INFO, "It is now Turn %d, Side %u phasing", newTurn, next);
  counter.deploymentPhase = 0;

  // Must come before endOfTurnResets: it reads movedThisTurn, and once that is cleared, units that
  // moved would pass as having held still.
  if (mod_.usesGoneToGround())
  {
    goneToGround(context, finished);
  }
  if (mod_.usesSuppressed())
  {
    suppressionRecovery(context, finished);
  }
  endOfTurnResets(context, finished);

  for (const auto& [id, component] : context.entities.componentMap(components::Deployment))
  {
    const auto* deployment = static_cast<const components::DeploymentComponent*>(component.get());
    // The comparison is "due or overdue": a deployment for turn 3 that is still undeployed opens
    // the deployment phase again on turn 5.
    if (sideOf(context.entities, id) == next && static_cast<int64_t>(deployment->turn) <= counter.gameTurn &&
        !deployment->deployed)
    {
      counter.deploymentPhase = 1;
      context.events.raise(scripting::EventDataU(ev::EnterDeployment, next));
      // One due deployment is enough; going on would raise the event once per deploying entity.
      break;
    }
  }
  if (wrapped)
  {
    context.events.raise(scripting::EventData(ev::StartGameTurn));
  }
  context.events.raise(scripting::EventData(ev::StartTurn));
  // Arrivals come last, so the new turn and phasing side are set and the start events raised
  // before a unit enters.
  airSupportArrivals(context, next);
}

// Gives the buff to land units of the side that are placed, have a ranged weapon and neither moved
// nor attacked this turn. Without the combat queries, attacks cannot be checked and nobody gets
// it.
void EndTurnAction::goneToGround(BehaviourContext& context, uint32_t side) const
{
  if (context.combatInfo == nullptr)
  {
    return;
  }
  // The loop runs over a list of ids, not over a component map, as it may add components to the
  // store.
  for (uint32_t id : entitiesWith(context.entities, components::Mobility))
  {
    const auto* mobility =
        componentOf<components::MobilityComponent>(context.entities, id, components::Mobility);
    if (sideOf(context.entities, id) != side ||
        context.entities.getComponent(id, components::Position) == nullptr ||
        context.combatInfo->rangedWeaponOf(id) == nullptr || mobility->movementAbility == nullptr ||
        mobility->movementAbility->abilityType() != gamerules::MovementAbilityType::Land ||
        context.combatInfo->hasRangedAttackedThisPlayerTurn(id) ||
        context.combatInfo->hasCloseAttackedThisPlayerTurn(id) ||
        mobility->movedThisTurn != components::MovedThisTurn::No)
    {
      continue;
    }
    auto* buffs = componentOf<components::BuffComponent>(context.entities, id, components::Buff);
    if (buffs == nullptr)
    {
      auto made = std::make_unique<components::BuffComponent>();
      // The pointer is taken before ownership passes to the store, since made is null after the
      // move.
      buffs = made.get();
      context.entities.addComponent(std::move(made), id);
    }
    // The event is tied to addBuff reporting success, so a refused buff is not announced.
    if (buffs->addBuff(components::BuffType::GoneToGround, 0))
    {
      context.events.raise(scripting::EventDataUUI(ev::BuffAdded, id, NO_ENTITY,
                                                   static_cast<int32_t>(components::BuffType::GoneToGround)));
    }
  }
}

// Each suppressed unit of the side that has a position and mobility gets one D6 roll; on a failure
// the buff stays until the side's next end of turn.
void EndTurnAction::suppressionRecovery(BehaviourContext& context, uint32_t side) const
{
  for (uint32_t id : entitiesWith(context.entities, components::Buff))
  {
    auto* buffs = componentOf<components::BuffComponent>(context.entities, id, components::Buff);
    if (sideOf(context.entities, id) != side || !buffs->hasBuff(components::BuffType::Suppressed) ||
        !context.entities.hasAllComponents(id, components::componentBit(components::Position) |
                                                   components::componentBit(components::Mobility)))
    {
      continue;
    }
    const int32_t needed = suppressionRecoveryNeed(
        componentOf<components::QualityComponent>(context.entities, id, components::Quality));
    const int32_t roll = die_.rollD6();
    logger_log(LOG_LEVEL_INFO, "Entity %u roll to recover from Suppressed=%d, needed %d", id, roll, needed);
    if (roll >= needed)
    {
      buffs->removeBuff(components::BuffType::Suppressed);
    }
  }
}

// Clears the per-turn flags, mostly for units of both the finished side and the others. Ammunition
// recovery, the end of CrewStunned and morale recovery apply to the finished side alone.
void EndTurnAction::endOfTurnResets(BehaviourContext& context, uint32_t side) const
{
  state::EntityManager& entities = context.entities;
  for (const auto& entry : entities.componentMap(components::Mobility))
  {
    auto* mobility = static_cast<components::MobilityComponent*>(entry.second.get());
    mobility->movedThisTurn = components::MovedThisTurn::No;
    mobility->forceMarched = false;
  }
  // Has to run before the fired flags are cleared, because a weapon that fired recovers ammunition
  // on a higher roll. Run afterwards, each weapon would count as unfired.
  ammunitionRecovery(context, side);
  for (const auto& entry : entities.componentMap(components::RangedWeapon))
  {
    for (components::WeaponLink& link :
         static_cast<components::RangedWeaponComponent*>(entry.second.get())->links)
    {
      link.fired = false;
    }
  }
  for (const auto& entry : entities.componentMap(components::CloseWeapon))
  {
    static_cast<components::CloseWeaponComponent*>(entry.second.get())->attackedThisTurn = false;
  }
  for (const auto& entry : entities.componentMap(components::BehaviourTree))
  {
    static_cast<components::BehaviourTreeComponent*>(entry.second.get())->doneForTurn = false;
  }
  for (const auto& entry : entities.componentMap(components::TankDefence))
  {
    static_cast<components::TankDefenceComponent*>(entry.second.get())->tookRangedFire = false;
  }
  for (const auto& entry : entities.componentMap(components::NapoleonicDefence))
  {
    auto* defence = static_cast<components::NapoleonicDefenceComponent*>(entry.second.get());
    defence->tookRangedFire = false;
    defence->tookCloseCombat = false;
  }
  for (const auto& entry : entities.componentMap(components::SpaceDefence))
  {
    static_cast<components::SpaceDefenceComponent*>(entry.second.get())->tookRangedFire = false;
  }
  // Emptied ahead of moraleRecovery, which can morph units into line; clearing later would also
  // wipe whatever that morph enters here.
  for (const auto& entry : entities.componentMap(components::Morphable))
  {
    static_cast<components::MorphableComponent*>(entry.second.get())->morphTypesDone.clear();
  }
  for (const auto& [id, component] : entities.componentMap(components::Buff))
  {
    if (sideOf(entities, id) == side)
    {
      static_cast<components::BuffComponent*>(component.get())->removeBuff(components::BuffType::CrewStunned);
    }
  }
  moraleRecovery(context, side);
  for (const auto& entry : entities.componentMap(components::RangedWeapon))
  {
    static_cast<components::RangedWeaponComponent*>(entry.second.get())->at.clear();
  }
}

// Each usable weapon spec below its maximum gets one D12 roll and regains at most one level per
// turn.
void EndTurnAction::ammunitionRecovery(BehaviourContext& context, uint32_t side) const
{
  if (context.combatInfo == nullptr)
  {
    return;
  }
  std::vector<std::pair<const staticmodel::RangedWeaponSpec*, bool>> specs;
  for (uint32_t id : entitiesWith(context.entities, components::Inventory))
  {
    if (sideOf(context.entities, id) != side)
    {
      continue;
    }
    auto* inventory =
        componentOf<components::InventoryComponent>(context.entities, id, components::Inventory);
    usableWeaponSpecs(*context.combatInfo, id, specs);
    for (const auto& [spec, fired] : specs)
    {
      // A maximum of -1 exempts the spec from recovery.
      if (spec->maxAmmoLevel() == -1 || spec->hasNoAmmoRecovery())
      {
        continue;
      }
      const auto held = inventory->counts.find(spec->name());
      // A spec with no entry in the inventory counts as empty, so it can recover its first level.
      const int32_t count = held != inventory->counts.end() ? held->second : 0;
      if (count < 0 || count >= spec->maxAmmoLevel())
      {
        continue;
      }
      // An unfired weapon recovers on 7-12, half of the rolls, and one that fired on 10-12, a
      // quarter.
      const int32_t threshold = fired ? 10 : 7;
      const int32_t roll = die_.rollD12();
      logger_log(LOG_LEVEL_INFO, "%u ammo recovery (%s): D12 roll=%d, threshold=%d", id, spec->name().c_str(),
                 roll, threshold);
      if (roll >= threshold)
      {
        inventory->counts[spec->name()] = count + 1;
        // Announced only when the unit goes from empty to one level; a rise from 1 to 2 raises
        // nothing.
        if (count == 0)
        {
          context.events.raise(scripting::EventDataU(ev::AmmoStatusChange, id));
        }
      }
    }
  }
}

// Restores units whose full morale is a single point and who have lost it. Units with a higher
// full value are left as they are.
void EndTurnAction::moraleRecovery(BehaviourContext& context, uint32_t side) const
{
  // Cleared for all sides before the recovery loop, which sets the flag again on the units it
  // restores; in the reverse order those marks would be lost.
  for (const auto& entry : context.entities.componentMap(components::MoralePoints))
  {
    static_cast<components::MoralePointsComponent*>(entry.second.get())->rallyUsed = false;
  }
  for (uint32_t id : entitiesWith(context.entities, components::MoralePoints))
  {
    auto* morale =
        componentOf<components::MoralePointsComponent>(context.entities, id, components::MoralePoints);
    if (morale == nullptr || sideOf(context.entities, id) != side || morale->current != 0 ||
        morale->full != 1)
    {
      continue;
    }
    // A disrupted unformed unit reforms into line instead; the morph restores its morale.
    const auto* defence = componentOf<components::NapoleonicDefenceComponent>(context.entities, id,
                                                                              components::NapoleonicDefence);
    auto* tree =
        componentOf<components::BehaviourTreeComponent>(context.entities, id, components::BehaviourTree);
    // All these parts are needed for the morph: an unformed unit without a Morphable component
    // takes the plain recovery below.
    if (defence != nullptr && defence->formation == components::NapoleonicFormation::Unformed &&
        tree != nullptr && context.entities.getComponent(id, components::Morphable) != nullptr)
    {
      const MorphServices services{blueprints_, context.replaySystem, spawner_, mod_};
      morphOnce(services, components::MorphTo::Line, *tree, context, id, systems::STEP_LENGTH);
      continue;
    }
    morale->current = 1;
    // The recovery uses up the unit's rally; the flag is next cleared at the following end of
    // turn.
    morale->rallyUsed = true;
    context.events.raise(scripting::EventDataU(ev::ChangeMorale, id));
  }
}

// Handles units of the side that have no hex, the counterpart of airSupportDepartures. A unit
// first works off its countdown, then rolls once per turn of its side until it arrives.
void EndTurnAction::airSupportArrivals(BehaviourContext& context, uint32_t side) const
{
  if (context.world == nullptr)
  {
    return;
  }
  bool anyArrived = false;
  for (uint32_t id : entitiesWith(context.entities, components::AirSupport))
  {
    auto* air = componentOf<components::AirSupportComponent>(context.entities, id, components::AirSupport);
    if (!context.entities.hasAllComponents(id, AIR_SUPPORT_MASK) || sideOf(context.entities, id) != side ||
        context.positionInfo.hexOfEntity(id) != nullptr)
    {
      continue;
    }
    if (air->returnCountdown > 0)
    {
      air->returnCountdown -= 1;
      // The turn in which the countdown reaches 0 brings no roll yet; that comes on the side's
      // next turn.
      continue;
    }
    if (die_.rollD6() <= arrivalThreshold(air->frequency))
    {
      continue;
    }
    const int32_t hex = arrivalHex(context, context.positionInfo.planarPositionOf(id));
    const staticmodel::Hex* arrival = context.world->hexAt(hex);
    if (arrival == nullptr)
    {
      // Without a hex to enter, the unit keeps waiting and, with its countdown at 0, rolls again
      // on the side's next turn.
      continue;
    }
    auto* position = componentOf<components::PositionComponent>(context.entities, id, components::Position);
    // Only the planar coordinates are replaced; the rest of the position stays.
    position->position.x = arrival->getPosition().x;
    position->position.y = arrival->getPosition().y;
    air->attacked = false;
    logger_log(LOG_LEVEL_INFO, "Air support arrival: %u", id);
    // The -1 stands in place of a previous hex, as the unit had none.
    context.events.raise(scripting::EventDataUII(ev::ChangeHexes, id, -1, hex));

    if (context.combatInfo != nullptr)
    {
      std::vector<std::pair<const staticmodel::RangedWeaponSpec*, bool>> specs;
      usableWeaponSpecs(*context.combatInfo, id, specs);
      for (const auto& entry : specs)
      {
        const staticmodel::RangedWeaponSpec* spec = entry.first;
        // Leaves out the exempt value -1 as well as a maximum of 0.
        if (spec->maxAmmoLevel() <= 0)
        {
          continue;
        }
        auto* inventory =
            componentOf<components::InventoryComponent>(context.entities, id, components::Inventory);
        if (inventory == nullptr)
        {
          auto made = std::make_unique<components::InventoryComponent>();
          inventory = made.get();
          context.entities.addComponent(std::move(made), id);
        }
        int32_t& count = inventory->counts[spec->name()];
        // Arriving units are topped up but never cut down: with a maximum of 4, a held 1 becomes 4
        // and a held 6 stays 6. A spec not yet listed starts from 0.
        count = std::max(count, spec->maxAmmoLevel());
      }
    }
    anyArrived = true;
  }
  if (anyArrived)
  {
    // The positions were written straight into the components, so the occupancy is invalidated
    // here, once for all arrivals.
    context.positionInfo.invalidateOccupancy();
  }
}

// Finds the edge hex nearest to the waiting unit and, if that one is blocked, searches inward from
// it. The caller must make sure that context.world is set. Returns -1 when no edge hex exists.
int32_t EndTurnAction::arrivalHex(const BehaviourContext& context, const engine::Vector2F& from) const
{
  const staticmodel::World& world = *context.world;
  const int32_t columns = world.columnCount();
  const int32_t rows = world.rowCount();
  const staticmodel::Hex* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  const auto consider = [&](int32_t column, int32_t row)
  {
    // Hexes are numbered row by row: on a map of 10 columns, column 3 of row 2 is index 23.
    const staticmodel::Hex* hex = world.hexAt(column + row * columns);
    if (hex == nullptr)
    {
      return;
    }
    const engine::Vector2F centre = hex->getPosition();
    const float dx = centre.x - from.x;
    const float dy = centre.y - from.y;
    // The squared distance is enough for comparing and saves the root. On a tie, the hex
    // considered first wins.
    const float distance = dx * dx + dy * dy;
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = hex;
    }
  };
  // With 10 columns this covers 1 to 9 of the first row and 8 down to 0 of the last. The two
  // missing corners come with the outer columns below; hexes met twice do no harm.
  for (int32_t i = 1; i < columns; ++i)
  {
    consider(i, 0);
    consider(columns - 1 - i, rows - 1);
  }
  for (int32_t row = 0; row < rows; ++row)
  {
    consider(0, row);
    consider(columns - 1, row);
  }
  if (best == nullptr)
  {
    return -1;
  }
  if (best->getTerrainId() != BLOCKED_TERRAIN)
  {
    return best->getIndex();
  }
  // Walk inward from the blocked edge hex, away from where the unit waits.
  const engine::Vector2F centre = best->getPosition();
  float dx = centre.x - from.x;
  float dy = centre.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A unit exactly on the hex centre gives no direction to walk in, and dividing by the length
  // would fail.
  if (length <= 0.0f)
  {
    return best->getIndex();
  }
  // Scaled to length 1, so each step covers one column spacing: an offset of (3, 4) becomes (0.6,
  // 0.8) and moves the point by about (0.69, 0.92).
  dx /= length;
  dy /= length;
  engine::Vector2F point = centre;
  // The smaller map dimension bounds the walk: at most 20 steps on a map of 30 by 20. A point
  // without a hex is passed over and does not end the search.
  for (int32_t step = 0; step < std::min(columns, rows); ++step)
  {
    point = engine::Vector2F(point.x + dx * COLUMN_SPACING, point.y + dy * COLUMN_SPACING);
    const staticmodel::Hex* hex = world.hexAtPoint(point);
    if (hex != nullptr && hex->getTerrainId() != BLOCKED_TERRAIN)
    {
      return hex->getIndex();
    }
  }
  // If the walk meets no open hex, the blocked edge hex itself is the answer.
  return best->getIndex();
}

} // namespace behaviours
