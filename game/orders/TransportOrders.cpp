/*
 * Decides when a transporter's cargo may get off onto the map or back on, and compares and
 * serialises the resulting orders. Getting off is checked from the transporter's side: one shared
 * test of its first cargo serves both the list of possible orders and the set of units that can
 * act. Getting on is checked from the cargo's side, by searching the entities with child links for
 * one that last unloaded this unit and has a free place. Both directions accept the same landing
 * hexes.
 */
#include "game/orders/TransportOrders.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>

namespace orders
{

namespace
{

// Terrain and secondary terrain are compared separately, so 0 appears once for each; 1 is accepted
// only as a terrain and 7 only as a secondary terrain.
constexpr int32_t kOpen = 0;
constexpr int32_t kBeach = 1;
constexpr int32_t kNoSecondaryTerrain = 0;
constexpr int32_t kFields = 7;

// A transporter whose cargo gets off and on by order.
const components::ChildLinksComponent* orderedTransporter(const state::EntityManager& store, uint32_t unit)
{
  const auto* links = componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks);
  // Null stands for a missing component as well as for either flag being unset, so callers need
  // just one check.
  return links != nullptr && links->transport && links->leavesMapOnUnload ? links : nullptr;
}

// The transporter's first cargo may get off where it stands: it can move, belongs to a side with a
// Side record, stands on a landing hex and may enter that hex from outside the map.
bool cargoMayLand(uint32_t transporter, const components::ChildLinksComponent& links,
                  const state::EntityManager& store, logic::PositionInfo& positions,
                  logic::MoveInfo& moveInfo, const logic::EntityInfo& entityInfo,
                  const staticmodel::World& world)
{
  // Permanent links and empty places are skipped. With the links permanent 5, empty, 8, 9 the
  // search stops at 8, and 9 is not tried even if 8 may not land.
  const auto cargo = std::find_if(links.links.begin(), links.links.end(),
                                  [](const components::ChildLink& link)
                                  { return !link.permanent && link.entity != state::NO_ENTITY; });
  if (cargo == links.links.end())
  {
    return false;
  }
  const uint32_t unit = cargo->entity;
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  // The hex is looked up through the cargo, not through the transporter.
  const staticmodel::Hex* hex = positions.hexOfEntity(unit);
  // The side is itself an entity id, under which the Side record is looked up. The null tests must
  // come first in each pair, because the later operands dereference the pointers.
  if (allegiance == nullptr || store.getComponent(allegiance->side, components::Side) == nullptr ||
      hex == nullptr || !UnloadOrder::isLandingHex(*hex))
  {
    return false;
  }
  // The cargo is the one entering the hex, while the zone of control mode is asked for the
  // transporter.
  return mayEnterFromOffMap(store, entityInfo, unit, hex->getIndex(), world,
                            moveInfo.zoneOfControlMode(transporter), true);
}

} // namespace

// Both parts must pass: terrain 1 with secondary 7 is accepted, terrain 1 with secondary 3 is not.
// Loading uses this test too, so a change here affects both directions.
bool UnloadOrder::isLandingHex(const staticmodel::Hex& hex)
{
  const int32_t terrain = hex.getTerrainId();
  const int32_t secondary = hex.getSecondaryTerrainId();
  return (terrain == kOpen || terrain == kBeach) &&
         (secondary == kNoSecondaryTerrain || secondary == kFields);
}

void UnloadOrder::appendPossibleUnloads(uint32_t transporter, state::EntityManager& store,
                                        const staticmodel::World& world, PossibleOrderList& out,
                                        logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                                        logic::MoveInfo& moveInfo, const staticmodel::Mod&)
{
  const components::ChildLinksComponent* links = orderedTransporter(store, transporter);
  if (links != nullptr && cargoMayLand(transporter, *links, store, positions, moveInfo, entityInfo, world))
  {
    // At most one order is added per call, and it is given only the transporter, not the cargo
    // that was tested.
    out.push_back(std::make_shared<PossibleOrder>(std::make_shared<UnloadOrder>(transporter)));
  }
}

void UnloadOrder::collectUnloadingTransporters(std::set<uint32_t>& units, state::EntityManager& store,
                                               logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                               logic::EntityInfo& entityInfo, const staticmodel::World& world,
                                               bool relaxed, const staticmodel::Mod& mod)
{
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // The counter supplies the phasing side used below. Without it, or when not relaxed, the set is
  // left as it was.
  if (!relaxed || counter == nullptr)
  {
    return;
  }
  for (const auto& [transporter, component] : store.componentMap(components::ChildLinks))
  {
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store, transporter, components::Allegiance);
    const components::ChildLinksComponent* links = orderedTransporter(store, transporter);
    if (allegiance == nullptr || allegiance->side != counter->phasingSide || links == nullptr)
    {
      continue;
    }
    const auto* morale =
        componentOf<components::MoralePointsComponent>(store, transporter, components::MoralePoints);
    // A close attack or a used rally rules the transporter out only under a mod with action
    // points. A transporter without morale points counts as not having rallied.
    if (mod.usesActionPoints() &&
        (hasCloseAttackedThisTurn(store, transporter) || (morale != nullptr && morale->rallyUsed)))
    {
      continue;
    }
    if (cargoMayLand(transporter, *links, store, positions, moveInfo, entityInfo, world))
    {
      units.insert(transporter);
    }
  }
}

void LoadOrder::appendPossibleLoads(uint32_t unit, state::EntityManager& store, const staticmodel::World&,
                                    PossibleOrderList& out, logic::EntityInfo&,
                                    logic::PositionInfo& positions, const staticmodel::Mod&)
{
  using namespace components;
  const auto* ownLinks = componentOf<ChildLinksComponent>(store, unit, components::ChildLinks);
  const auto* allegiance = componentOf<AllegianceComponent>(store, unit, components::Allegiance);
  const auto* parent = componentOf<ParentLinkComponent>(store, unit, components::ParentLink);
  const staticmodel::Hex* hex = positions.hexOfEntity(unit);
  // A unit that is itself a transport cannot be loaded, nor can one still held by a parent. A
  // parent link holding NO_ENTITY counts as free.
  if ((ownLinks != nullptr && ownLinks->transport) || allegiance == nullptr || hex == nullptr ||
      !UnloadOrder::isLandingHex(*hex) || (parent != nullptr && parent->parent != state::NO_ENTITY))
  {
    return;
  }
  std::vector<uint32_t> sharing;
  // Gathered once, since every candidate transporter would enter this same hex. The Obstruction
  // filter is what the unchecked use of that component in the test below relies on.
  positions.entitiesInHex(hex->getIndex(), components::componentBit(Obstruction), sharing);
  constexpr uint64_t needed = components::componentBit(Position) |
                              components::componentBit(components::Move) |
                              components::componentBit(Allegiance) | components::componentBit(Mobility);
  for (const auto& [transporter, component] : store.componentMap(ChildLinks))
  {
    const auto& links = static_cast<const ChildLinksComponent&>(*component);
    // The component mask must be tested before the sides are compared, since that comparison
    // dereferences the transporter's allegiance without a null check.
    if (!store.hasAllComponents(transporter, needed) || !links.transport || !links.leavesMapOnUnload ||
        links.lastUnloaded != unit ||
        componentOf<AllegianceComponent>(store, transporter, components::Allegiance)->side !=
            allegiance->side)
    {
      continue;
    }
    // The transporter comes into the unit's hex: everything standing there must let it in.
    const auto* obstruction = componentOf<ObstructionComponent>(store, transporter, components::Obstruction);
    // A transporter with no obstruction or no interpenetration type skips this test and is not
    // blocked by anyone in the hex.
    if (obstruction != nullptr && obstruction->interpenetrationType != nullptr &&
        std::any_of(sharing.begin(), sharing.end(),
                    [&](uint32_t other)
                    {
                      if (other == unit || other == transporter)
                      {
                        return false;
                      }
                      const auto* theirs =
                          componentOf<ObstructionComponent>(store, other, components::Obstruction);
                      if (theirs->interpenetrationType == nullptr)
                      {
                        return false;
                      }
                      // The relation is read from the type of the entity standing there, with the
                      // transporter as the mover; swapping the two would ask a different question.
                      const auto relation = theirs->interpenetrationType->relationTo(
                          obstruction->interpenetrationType->index());
                      // Passing through is not enough, because the transporter has to stay in the
                      // hex to take the unit aboard.
                      return relation == staticmodel::InterpenetrationRelation::none ||
                             relation == staticmodel::InterpenetrationRelation::movingCannotStop;
                    }))
    {
      continue;
    }
    // An unloaded place stays in the list as a link with NO_ENTITY. An empty permanent link does
    // not count as room.
    const bool freePlace =
        std::any_of(links.links.begin(), links.links.end(),
                    [](const ChildLink& link) { return !link.permanent && link.entity == state::NO_ENTITY; });
    if (freePlace)
    {
      out.push_back(std::make_shared<PossibleOrder>(std::make_shared<LoadOrder>(transporter, unit)));
    }
  }
}

bool UnloadOrder::equals(const Order& other) const
{
  // The cast gives null for an order of another kind, which therefore compares as unequal.
  const auto* unload = dynamic_cast<const UnloadOrder*>(&other);
  return unload != nullptr && unload->transporter_ == transporter_;
}

uint32_t UnloadOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // FlatBuffers reserves union type 0 for no value, so the stored type is one above the order's
  // own number.
  unionType = Unload + 1;
  RecordTable table(builder);
  table.addUnsigned(0, transporter_);
  return table.finish();
}

bool LoadOrder::equals(const Order& other) const
{
  const auto* load = dynamic_cast<const LoadOrder*>(&other);
  return load != nullptr && load->transporter_ == transporter_;
}

uint32_t LoadOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Load + 1;
  RecordTable table(builder);
  // The number passed first identifies the field: the transporter is 0 in both records, and the
  // cargo is 1 here.
  table.addUnsigned(1, cargo_);
  table.addUnsigned(0, transporter_);
  return table.finish();
}

} // namespace orders
