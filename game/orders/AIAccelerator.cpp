/*
 * Switches the game to fast mode while a unit of an AI side moves where no other side can see it.
 * onOrderDispatched() judges a move by its two ends and either settles the speed at once or starts
 * a watch, during which each hex change goes through checkMovingUnit(). A completed action ends
 * the watch and restores normal speed. Until the player manager is set no order is considered, and
 * without the world a watch changes nothing.
 */
#include "game/orders/AIAccelerator.h"

#include "game/components/SideComponent.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/systems/SpeedController.h"

namespace orders
{

AIAccelerator::AIAccelerator(state::EntityManager& store, logic::PositionInfo& positions,
                             core::SpeedController& speed, scripting::EventManager& events)
    : store_(store), positions_(positions), speed_(speed), events_(events)
{
  // Both handlers capture this, so the destructor has to unsubscribe them.
  events_.subscribe(scripting::events::ActionCompleted, this, [this] { onActionCompleted(); });
  events_.subscribeUII(scripting::events::ChangeHexes, this,
                       [this](uint32_t entity, int32_t from, int32_t to)
                       { checkMovingUnit(entity, from, to); });
}

AIAccelerator::~AIAccelerator()
{
  events_.unsubscribe(scripting::events::ActionCompleted, this);
  events_.unsubscribe(scripting::events::ChangeHexes, this);
}

bool AIAccelerator::sideSees(uint32_t side, int32_t hex) const
{
  // A negative index, one beyond the side's table and a side without a component all count as not
  // seen.
  if (hex < 0)
  {
    return false;
  }
  const auto* record =
      static_cast<const components::SideComponent*>(store_.getComponent(side, components::Side));
  return record != nullptr && static_cast<std::size_t>(hex) < record->visibleHexes.size() &&
         record->visibleHexes[static_cast<std::size_t>(hex)];
}

void AIAccelerator::onOrderDispatched(const Order& order, uint32_t side)
{
  const auto* move = dynamic_cast<const MoveOrder*>(&order);
  // Returning here leaves an earlier watch running, since the fields below are not yet touched.
  if (players_ == nullptr || !players_->isAISide(side) || move == nullptr)
  {
    return;
  }
  watchedUnit_ = move->entity();
  watchedSide_ = static_cast<int32_t>(side);
  watching_ = false;
  const int32_t start = positions_.hexIndexOfEntity(watchedUnit_);
  const int32_t destination = move->destinationHex();
  bool anySees = false;
  bool oneSeesBoth = false;
  for (const auto& [other, component] : store_.componentMap(components::Side))
  {
    if (static_cast<int32_t>(other) == watchedSide_)
    {
      continue;
    }
    const bool seesStart = sideSees(other, start);
    const bool seesDestination = sideSees(other, destination);
    anySees = anySees || seesStart || seesDestination;
    // Both ends must be seen by the same side. If one side sees only the start and another only
    // the destination, anySees is true and this stays false, so the move is watched.
    oneSeesBoth = oneSeesBoth || (seesStart && seesDestination);
  }
  // Three outcomes: nobody sees either end, and the move runs fast without a watch; one side sees
  // both, and the speed is left as it is; anything else is watched hex by hex.
  if (!anySees)
  {
    speed_.setFastMode(true);
  }
  else if (!oneSeesBoth)
  {
    watching_ = true;
    // No hex change has happened yet, so the start serves as both hexes to set the speed for the
    // first step.
    checkMovingUnit(watchedUnit_, start, start);
  }
}

void AIAccelerator::checkMovingUnit(uint32_t entity, int32_t fromHex, int32_t toHex)
{
  if (!watching_ || entity != watchedUnit_ || world_ == nullptr)
  {
    return;
  }
  const staticmodel::Hex* to = world_->hexAt(toHex);
  if (to == nullptr)
  {
    return;
  }
  for (const auto& [other, component] : store_.componentMap(components::Side))
  {
    if (static_cast<int32_t>(other) == watchedSide_)
    {
      continue;
    }
    bool seen = sideSees(other, fromHex) || sideSees(other, toHex);
    // Looking one hex around the unit slows the game before it steps into view, not after.
    for (int32_t direction = 0; direction < 6 && !seen; ++direction)
    {
      const staticmodel::Hex* neighbour = to->getNeighbour(direction);
      seen = neighbour != nullptr && sideSees(other, neighbour->getIndex());
    }
    if (seen)
    {
      speed_.setFastMode(false);
      return;
    }
  }
  speed_.setFastMode(true);
}

void AIAccelerator::onActionCompleted()
{
  // The event names no unit, so any completed action ends the watch.
  speed_.setFastMode(false);
  watchedUnit_ = NO_ENTITY;
  watching_ = false;
}

} // namespace orders
