#include "game/orders/MoveOrder.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Mod.h"

#include <fmt/format.h>

#include <limits>

namespace orders
{

namespace
{
// Fire-rate factors at or below this mean the weapon may not fire after moving.
constexpr float kMayFireAfterMoving = std::numeric_limits<float>::epsilon();

bool treeHandles(const components::BehaviourTreeComponent* tree, int32_t orderType)
{
  return tree != nullptr && tree->tree != nullptr &&
         behaviours::treeHandlesOrderType(tree->tree->root(), orderType);
}
} // namespace

bool MoveOrder::finishesUnit(const state::EntityManager& store) const
{
  bool mayFireAfterMoving = false;
  forEachRangedEntry(store, unit_,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry) {
                       mayFireAfterMoving =
                           mayFireAfterMoving || entry.moveAndShootMultiplier > kMayFireAfterMoving;
                     });
  if (mayFireAfterMoving || store.getComponent(unit_, components::Morphable) != nullptr)
  {
    return false;
  }
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit_, components::BehaviourTree);
  const auto* children = componentOf<components::ChildLinksComponent>(store, unit_, components::ChildLinks);
  if (children != nullptr && treeHandles(tree, Unload))
  {
    for (const components::ChildLink& link : children->links)
    {
      if (link.entity != state::NO_ENTITY && !link.permanent)
      {
        return false; // it still carries cargo it could unload
      }
    }
  }
  return !treeHandles(tree, Face);
}

std::string MoveOrder::describe() const
{
  return fmt::format("Move {} to {}", unit_, destination_);
}

bool MoveOrder::equals(const Order& other) const
{
  const auto* move = dynamic_cast<const MoveOrder*>(&other);
  return move != nullptr && move->unit_ == unit_ && move->destination_ == destination_;
}

std::shared_ptr<Order> MoveOrder::clone() const
{
  return std::make_shared<MoveOrder>(unit_, destination_, forceMarch_, cost_);
}

uint32_t MoveOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Move + 1;
  RecordTable table(builder);
  table.addSigned(1, destination_);
  table.addUnsigned(0, unit_);
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 1);
  return table.finish();
}

void MoveOrder::collectMovableUnits(std::set<uint32_t>& units, const state::EntityManager& store,
                                    const staticmodel::World&, const logic::EntityInfo& entityInfo,
                                    const systems::ReplaySystem& replay, const staticmodel::Mod& mod)
{
  const auto* counter = findTurnCounter(store);
  if (counter == nullptr)
  {
    return;
  }
  const uint32_t phasing = counter->phasingSide;
  const bool outOfPoints = mod.usesActionPoints() && availableActionPoints(store, phasing) <= 0;
  for (const auto& [unit, component] : store.componentMap(components::Mobility))
  {
    const auto& mobility = static_cast<const components::MobilityComponent&>(*component);
    const bool spent = mobility.movedThisTurn != components::MovedThisTurn::No || mobility.speed <= 0.0f ||
                       hasFiredThisTurn(store, unit) || hasCloseAttackedThisTurn(store, unit) ||
                       entityInfo.hasMorphedThisTurn(unit) || entityInfo.hasRalliedThisTurn(unit) ||
                       outOfPoints;
    if (spent)
    {
      if (unit == replay.advanceOfferEntity())
      {
        units.insert(unit);
      }
      continue;
    }
    const auto* tree =
        componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
    const auto* buffs = componentOf<components::BuffComponent>(store, unit, components::Buff);
    if (tree != nullptr && !tree->doneForTurn && (allegiance == nullptr || allegiance->side == phasing) &&
        !(mod.usesSuppressed() && buffs != nullptr && buffs->hasBuff(components::BuffType::Suppressed)))
    {
      units.insert(unit);
    }
  }
}

} // namespace orders
