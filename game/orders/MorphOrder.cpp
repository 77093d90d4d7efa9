/*
 * Decides which units may change to another form and lists that change as a possible order.
 * appendPossibleMorphs tests one unit and then asks MorphAction whether a target form exists.
 * collectMorphableUnits scans the phasing side by its state alone and does not look for a form, so
 * a unit in its set may still get no morph listed. Both turn away finished units and units that
 * have attacked this player turn.
 */
#include "game/orders/MorphOrder.h"

#include "game/behaviours/MorphAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Mod.h"

namespace orders
{

bool MorphOrder::equals(const Order& other) const
{
  // Another kind of order makes the cast yield null and so compares unequal.
  const auto* morph = dynamic_cast<const MorphOrder*>(&other);
  return morph != nullptr && morph->entity_ == entity_;
}

uint32_t MorphOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // A flatbuffers union keeps 0 for no value, so the tag is the order type plus one.
  unionType = Morph + 1;
  RecordTable table(builder);
  table.addUnsigned(0, entity_);
  return table.finish();
}

} // namespace orders

namespace orders
{

void MorphOrder::appendPossibleMorphs(uint32_t entity, state::EntityManager& store, PossibleOrderList& out,
                                      logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo,
                                      logic::PositionInfo& positions, logic::CombatInfo& combatInfo,
                                      const systems::ReplaySystem& replay, const staticmodel::Mod& mod,
                                      components::BlueprintManager& blueprints)
{
  // These tests come before the form search, and one hit is enough to list nothing. Suppression
  // counts only in mods that use it.
  if ((mod.usesSuppressed() && carriesBuff(store, entity, components::BuffType::Suppressed)) ||
      !treeHandlesOrder(store, entity, Morph) ||
      entityInfo.actionState(entity) == logic::UnitActionState::Finished ||
      combatInfo.hasCloseAttackedThisPlayerTurn(entity) ||
      combatInfo.hasRangedAttackedThisPlayerTurn(entity) || entity == replay.attackMoveUnit())
  {
    return;
  }
  components::MorphType recorded = components::MorphType::Formation;
  // A non-null answer is all that is needed: the form found is not stored, as the order carries
  // just the entity.
  if (behaviours::MorphAction::findMorphTarget(entity, recorded, entityInfo, moveInfo, positions, store,
                                               blueprints) != nullptr)
  {
    out.push_back(std::make_shared<PossibleOrder>(std::make_shared<MorphOrder>(entity)));
  }
}

void MorphOrder::collectMorphableUnits(std::set<uint32_t>& units, const state::EntityManager& store,
                                       const logic::EntityInfo& entityInfo, bool relaxed,
                                       const staticmodel::Mod& mod, logic::CombatInfo& combatInfo)
{
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // Without a turn counter there is no phasing side to match, so the set stays as it was.
  if (counter == nullptr)
  {
    return;
  }
  const uint32_t phasing = counter->phasingSide;
  for (const auto& [unit, component] : store.componentMap(components::BehaviourTree))
  {
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
    if (allegiance == nullptr || store.getComponent(unit, components::Morphable) == nullptr ||
        allegiance->side != phasing)
    {
      continue;
    }
    if (mod.usesActionPoints())
    {
      // The points belong to the side, not the unit, so at zero no later unit could pass either
      // and the scan ends.
      if (availableActionPoints(store, phasing) == 0)
      {
        return;
      }
      if (combatInfo.hasCloseAttackedThisPlayerTurn(unit))
      {
        continue;
      }
    }
    if (entityInfo.hasRalliedThisTurn(unit) || !treeHandlesOrder(store, unit, Morph) ||
        entityInfo.actionState(unit) == logic::UnitActionState::Finished)
    {
      continue;
    }
    const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
    // A unit without Mobility counts as not moved. Relaxed skips both tests here, but the attack
    // test below still holds.
    if (!relaxed && (entityInfo.hasMorphedThisTurn(unit) ||
                     (mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No)))
    {
      continue;
    }
    if (!combatInfo.hasCloseAttackedThisPlayerTurn(unit) && !combatInfo.hasRangedAttackedThisPlayerTurn(unit))
    {
      units.insert(unit);
    }
  }
}

} // namespace orders
