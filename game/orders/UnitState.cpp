/*
 * Reads single facts about a unit or side out of the entity store for the order kinds, treating a
 * missing component as an ordinary answer rather than an error. Most functions fetch one component
 * and test it for null before looking inside. The off-map entry check is the larger one: it
 * gathers many components into one mover description and lets the unit's movement ability decide.
 * The store is not changed here, though the turn counter is handed out as a pointer through which
 * callers may write.
 */
#include "game/orders/UnitState.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/EntityInfo.h"

namespace orders
{

bool treeHandlesOrder(const state::EntityManager& store, uint32_t unit, int32_t orderType)
{
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  // A component can exist without a tree in it, so both pointers are tested before the root is
  // asked for.
  return tree != nullptr && tree->tree != nullptr &&
         behaviours::treeHandlesOrderType(tree->tree->root(), orderType);
}

bool carriesBuff(const state::EntityManager& store, uint32_t unit, components::BuffType buff)
{
  const auto* buffs = componentOf<components::BuffComponent>(store, unit, components::Buff);
  return buffs != nullptr && buffs->hasBuff(buff);
}

bool sideSeesHex(const state::EntityManager& store, uint32_t side, int32_t hex)
{
  const auto* record = componentOf<components::SideComponent>(store, side, components::Side);
  // The bounds are tested before the lookup because callers may pass a hex that is not on the map.
  // With 100 entries, hex 99 is looked up, while 100 and -1 give false.
  return record != nullptr && hex >= 0 && static_cast<std::size_t>(hex) < record->visibleHexes.size() &&
         record->visibleHexes[static_cast<std::size_t>(hex)];
}

bool mayEnterFromOffMap(const state::EntityManager& store, const logic::EntityInfo& entityInfo, uint32_t unit,
                        int32_t hex, const staticmodel::World& world, int32_t zoneOfControlMode,
                        bool withObstructionFlags)
{
  using namespace components;
  const auto* mobility = componentOf<MobilityComponent>(store, unit, components::Mobility);
  const auto* allegiance = componentOf<AllegianceComponent>(store, unit, components::Allegiance);
  // Only these components are required, since both are dereferenced below without another test.
  // The remaining ones may be missing and are passed on as null or replaced by a default.
  if (mobility == nullptr || mobility->movementAbility == nullptr || allegiance == nullptr)
  {
    return false;
  }
  const auto* obstruction = componentOf<ObstructionComponent>(store, unit, components::Obstruction);
  const auto* hitPoints = componentOf<HitPointsComponent>(store, unit, components::HitPoints);
  const auto* facing = componentOf<FacingComponent>(store, unit, components::Facing);
  gamerules::MoverContext mover;
  mover.sideRecord = componentOf<SideComponent>(store, allegiance->side, components::Side);
  mover.interpenetrationType = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  // No hex has a negative index, so -1 stands for a start outside the map.
  mover.fromHex = -1;
  mover.toHex = hex;
  mover.world = &world;
  mover.side = allegiance->side;
  mover.quality = componentOf<QualityComponent>(store, unit, components::Quality);
  mover.troopCategory = static_cast<int32_t>(entityInfo.troopCategory(unit));
  mover.mover = unit;
  // When this is skipped, the two fields keep the defaults of MoverContext, while the
  // interpenetration type set above is passed on either way.
  if (withObstructionFlags && obstruction != nullptr)
  {
    mover.neighbourMask = obstruction->neighbourMask;
    mover.loadable = obstruction->lt;
  }
  mover.zoneOfControlRule = zoneOfControlMode;
  mover.childLinks = componentOf<ChildLinksComponent>(store, unit, components::ChildLinks);
  mover.disrupted = entityInfo.isDisrupted(unit);
  // A unit without hit points is described with 0, and one without a facing gets direction 0
  // below.
  mover.hitPoints = hitPoints != nullptr ? static_cast<int32_t>(hitPoints->current) : 0;
  mover.rangedWeapon = componentOf<RangedWeaponComponent>(store, unit, components::RangedWeapon);
  mover.sideSpec = allegiance->sideSpec;
  mover.blueprint = store.blueprintOf(unit);
  mover.direction = facing != nullptr ? gamerules::facingFromVector(facing->direction) : 0;
  // The call needs somewhere to put its note; the note is not used, as only the result decides
  // here.
  gamerules::StepNote note = gamerules::StepNote::None;
  const gamerules::StepResult result = mobility->movementAbility->stepResult(mover, note);
  return result == gamerules::StepResult::Enter || result == gamerules::StepResult::EnterAndStop;
}

bool hasFiredThisTurn(const state::EntityManager& store, uint32_t unit)
{
  // The visitor cannot end the walk early, so the flag is accumulated: once one entry has fired,
  // later unfired entries leave it true.
  bool fired = false;
  forEachRangedEntry(store, unit,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                     { fired = fired || entry.fired; });
  return fired;
}

bool hasCloseAttackedThisTurn(const state::EntityManager& store, uint32_t unit)
{
  const auto* close = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  return close != nullptr && close->attackedThisTurn;
}

int64_t availableActionPoints(const state::EntityManager& store, uint32_t side)
{
  const components::ActionPointsComponent* points = store.findSideActionPoints(side);
  // The -1 keeps a side without the component apart from one that has spent everything: a test for
  // at least 0 points passes with 0 available but fails with -1.
  return points == nullptr ? -1 : static_cast<int64_t>(points->available);
}

components::TurnCounterComponent* findTurnCounter(const state::EntityManager& store, uint32_t* holder)
{
  // The first entry of the map is taken, which relies on there being one turn counter in the
  // store. With none, holder is left untouched, so a caller must set it beforehand if it reads it
  // after a null result.
  const auto& counters = store.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return nullptr;
  }
  if (holder != nullptr)
  {
    *holder = counters.begin()->first;
  }
  return static_cast<components::TurnCounterComponent*>(counters.begin()->second.get());
}

} // namespace orders
