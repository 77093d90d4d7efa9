/*
 * Offers an infantry unit its force-march roll and turns the order into text and a flatbuffers
 * record. The offer first checks the unit's components, then its side's action points, then what
 * the unit has done this turn; failing one test ends the listing with nothing added. No die is
 * rolled here and the unit is not changed.
 */
#include "game/orders/ForceMarchRollOrder.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"

#include <fmt/format.h>

namespace orders
{

std::string ForceMarchRollOrder::describe() const
{
  return fmt::format("Entity {} performs roll for force march", entity_);
}

bool ForceMarchRollOrder::equals(const Order& other) const
{
  const auto* roll = dynamic_cast<const ForceMarchRollOrder*>(&other);
  return roll != nullptr && roll->entity_ == entity_;
}

uint32_t ForceMarchRollOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // A flatbuffers union keeps 0 for NONE, so the stored tag is the order type plus one.
  unionType = ForceMarchRoll + 1;
  RecordTable table(builder);
  // The roll does not travel: the receiving side rolls its own die in step.
  table.addSigned(1, 0);
  table.addUnsigned(0, entity_);
  return table.finish();
}

void ForceMarchRollOrder::appendPossibleForceMarchRoll(uint32_t entity, state::EntityManager& store,
                                                       PossibleOrderList& out)
{
  using components::ComponentType;
  // Allegiance, Mobility and NapoleonicDefence are dereferenced below without null checks, which
  // holds only while they stay in this mask.
  constexpr uint64_t needed = components::componentBit(components::Allegiance) |
                              components::componentBit(components::BehaviourTree) |
                              components::componentBit(components::Mobility) |
                              components::componentBit(components::NapoleonicDefence) |
                              components::componentBit(components::MoralePoints);
  if (!store.hasAllComponents(entity, needed))
  {
    return;
  }
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  // With 2 points the roll's own cost of 1 leaves 1 over; with exactly 1 point nothing is offered.
  if (availableActionPoints(store, allegiance->side) < 2)
  {
    return;
  }
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
  const auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility);
  // Once forceMarchRolled is set the roll is not offered again, whether or not forceMarched was
  // set with it.
  if (defence->troopType != components::NapoleonicTroopType::Infantry ||
      mobility->movedThisTurn != components::MovedThisTurn::No || mobility->forceMarched ||
      mobility->forceMarchRolled)
  {
    return;
  }
  if (hasCloseAttackedThisTurn(store, entity) || hasFiredThisTurn(store, entity))
  {
    return;
  }
  out.push_back(std::make_shared<PossibleOrder>(std::make_shared<ForceMarchRollOrder>(entity)));
}

} // namespace orders
