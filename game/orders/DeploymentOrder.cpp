/*
 * Works out on which hexes a unit may be placed now and offers one order for each. The listing
 * first checks turn, stage, action points and deployed state, then gathers the candidate hexes,
 * and last puts each through the standing check. That check can also be called by itself, so a
 * caller gets the same verdict on a hex as the listing. The remaining methods give an order its
 * text, its equality and its written record.
 */
#include "game/orders/DeploymentOrder.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <fmt/format.h>

#include <set>

namespace orders
{

namespace
{

// The turn counter's state during set-up. While it lasts, a unit already placed may be placed
// again, and a unit with turn 0 may be placed at all.
constexpr uint32_t kSetUpStage = 0;

// The unit's turn, points and deployed state let it be placed now.
bool mayDeployNow(const state::EntityManager& store, const staticmodel::Mod& mod,
                  const components::DeploymentComponent& deployment, uint32_t side)
{
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // Without a turn counter neither the stage nor the turn is known, so nothing may be deployed.
  if (counter == nullptr)
  {
    return false;
  }
  const bool setUp = counter->state == kSetUpStage;
  // The turn is kept unsigned; a negative turn read as such means "at any time".
  const auto turn = static_cast<int32_t>(deployment.turn);
  // A unit with turn 3 is refused on game turns 1 and 2 and allowed from turn 3 onwards, so it may
  // also come later. Turn 0 means the set-up stage only. A stored 0xFFFFFFFF reads as -1, matches
  // neither test and passes.
  if ((turn >= 1 && counter->gameTurn < turn) || (turn == 0 && !setUp))
  {
    return false;
  }
  const int64_t points = availableActionPoints(store, side);
  // A negative points figure sets no limit, and a cost of zero is not checked. With 2 points left,
  // a cost of 2 passes and a cost of 3 is refused.
  if (mod.usesActionPoints() && points >= 0 && deployment.cost > 0 && points < deployment.cost)
  {
    return false;
  }
  return !deployment.deployed || setUp;
}

// The side's deployment area, else the hexes under the unit's named deployment points.
std::set<int32_t> candidateHexes(uint32_t entity, const components::DeploymentComponent& deployment,
                                 uint32_t side, const staticmodel::World& world,
                                 logic::PositionInfo& positions)
{
  // The area wins outright: named points matter only to a side without one. The set keeps the
  // hexes ascending, and two points on the same hex become one offer.
  std::set<int32_t> hexes = DeploymentOrder::sideAreaHexes(world, side);
  if (!hexes.empty())
  {
    return hexes;
  }
  if (deployment.arrivalArea == nullptr || deployment.arrivalArea->str().empty() ||
      positions.hexOfEntity(entity) == nullptr)
  {
    return hexes;
  }
  for (const staticmodel::Deployment* point :
       world.findDeployments(deployment.arrivalArea->str(), static_cast<int32_t>(side)))
  {
    // A point that lies on no hex is skipped; the others still count.
    if (const staticmodel::Hex* hex = world.hexAtPoint(point->position.x, point->position.y))
    {
      hexes.insert(hex->getIndex());
    }
  }
  return hexes;
}

} // namespace

// A map may split the side's area into parts named after it, as the maps of army battles do: every
// part counts.
std::set<int32_t> DeploymentOrder::sideAreaHexes(const staticmodel::World& world, uint32_t side)
{
  std::set<int32_t> hexes;
  const std::string whole = "deploy" + std::to_string(side);
  // The dash keeps sides apart: for side 1, "deploy1" and "deploy1-left" match but "deploy10" does
  // not.
  const std::string part = whole + "-";
  for (const auto& [name, area] : world.areas())
  {
    if (name == whole || name.starts_with(part))
    {
      hexes.insert(area.hexes().begin(), area.hexes().end());
    }
  }
  return hexes;
}

std::string DeploymentOrder::describe() const
{
  return fmt::format("Entity {} deployed to hex {}", entity_, hex_);
}

bool DeploymentOrder::equals(const Order& other) const
{
  const auto* deployment = dynamic_cast<const DeploymentOrder*>(&other);
  return deployment != nullptr && deployment->entity_ == entity_ && deployment->hex_ == hex_;
}

uint32_t DeploymentOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // FlatBuffers reserves union value 0 for "none", so the order type is shifted up by one.
  unionType = Deployment + 1;
  RecordTable table(builder);
  table.addSigned(1, hex_);
  table.addUnsigned(0, entity_);
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 0);
  return table.finish();
}

} // namespace orders

namespace orders
{

void DeploymentOrder::appendPossibleDeployments(uint32_t entity, state::EntityManager& store,
                                                const staticmodel::Mod& mod, const staticmodel::World& world,
                                                PossibleOrderList& out, logic::PositionInfo& positions,
                                                logic::EntityInfo& entityInfo)
{
  using namespace components;
  // Mobility is not demanded, since units without it can be deployed too. Allegiance and
  // Deployment are, which is why their lookups below are dereferenced without a null test.
  if (!store.hasAllComponents(entity, components::componentBit(Allegiance) |
                                          components::componentBit(BehaviourTree) |
                                          components::componentBit(Obstruction) |
                                          components::componentBit(components::Deployment)))
  {
    return;
  }
  // A general joined to a unit is set up where his unit is: placed by himself he would stand apart from
  // the unit that still carries him.
  if (logic::isLeader(store, entity) && logic::hasParent(store, entity))
  {
    return;
  }
  const auto& deployment = *componentOf<DeploymentComponent>(store, entity, components::Deployment);
  const uint32_t side = componentOf<AllegianceComponent>(store, entity, components::Allegiance)->side;
  if (!mayDeployNow(store, mod, deployment, side))
  {
    return;
  }
  const auto* mobility = componentOf<MobilityComponent>(store, entity, components::Mobility);
  const int32_t here = positions.hexIndexOfEntity(entity);
  for (const int32_t hex : candidateHexes(entity, deployment, side, world, positions))
  {
    // A unit that moves is not offered the hex it stands on.
    const bool fits = (mobility == nullptr || hex != here) &&
                      mayStandOnHex(entity, hex, store, world, positions, entityInfo);
    if (fits)
    {
      out.push_back(std::make_shared<PossibleOrder>(
          std::make_shared<DeploymentOrder>(entity, static_cast<int32_t>(deployment.cost), hex)));
    }
  }
}

bool DeploymentOrder::mayStandOnHex(uint32_t entity, int32_t hex, const state::EntityManager& store,
                                    const staticmodel::World& world, logic::PositionInfo& positions,
                                    const logic::EntityInfo& entityInfo)
{
  using namespace components;
  const staticmodel::Hex* target = world.hexAt(hex);
  if (target == nullptr)
  {
    return false;
  }
  // A unit with Mobility is judged by the rules for entering from off the map. Any other needs a
  // hex free of entities with Obstruction, on terrain that is neither impassable nor blocked.
  if (componentOf<MobilityComponent>(store, entity, components::Mobility) != nullptr)
  {
    return mayEnterFromOffMap(store, entityInfo, entity, hex, world, 0, false);
  }
  std::vector<uint32_t> obstructions;
  positions.entitiesInHex(hex, components::componentBit(Obstruction), obstructions);
  return obstructions.empty() && target->getTerrainId() != staticmodel::kImpassableTerrain &&
         target->getTerrainId() != staticmodel::kBlockedTerrain;
}

} // namespace orders
