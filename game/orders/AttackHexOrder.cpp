/*
 * Lists the hexes a unit's spawning weapons may be fired at now, and describes, compares and
 * records the resulting order. The listing works from the outside in: first the conditions on the
 * unit, its turn and its side, then those on each weapon, then those on each hex of the world.
 * Whether the weapon's blueprint carries a Bridge component decides which terrain test a hex must
 * pass. An order refers to its weapon spec by pointer without owning it, so the spec must outlive
 * the order; comparing and recording go by the weapon's name instead.
 */
#include "game/orders/AttackHexOrder.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/state/SpawnableManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace orders
{

namespace
{

// Ground a unit or a bridge's end may stand on.
bool isDry(const staticmodel::Hex* hex)
{
  // A missing neighbour counts as not dry, so a bridge cannot end beyond the edge of the map.
  if (hex == nullptr)
  {
    return false;
  }
  const int32_t terrain = hex->getTerrainId();
  return terrain != staticmodel::kWaterTerrain && terrain != staticmodel::kImpassableTerrain &&
         terrain != staticmodel::kBlockedTerrain;
}

// A bridge laid across the hex from the unit's side ends on dry ground at both banks.
bool hasDryBanks(const staticmodel::Hex& from, const staticmodel::Hex& target)
{
  const engine::Vector2F fromCentre = from.getPosition();
  const engine::Vector2F targetCentre = target.getPosition();
  // The direction from the unit to the target is also the direction of the far bank, and the
  // opposite one, three steps round, leads to the near bank. With d = 4 the banks are neighbours 4
  // and (4 + 3) % 6 = 1.
  const int32_t d = gamerules::facingFromVector(
      engine::Vector2F(targetCentre.x - fromCentre.x, targetCentre.y - fromCentre.y));
  return isDry(target.getNeighbour(d)) && isDry(target.getNeighbour((d + 3) % 6));
}

// Some ActionPoints budget of the side still has points.
bool sideHasPointsLeft(const state::EntityManager& store, uint32_t side)
{
  // Budgets are matched by the side stored in them, not by the entity that holds them, so one
  // non-empty budget anywhere in the store is enough.
  const auto& budgets = store.componentMap(components::ActionPoints);
  return std::any_of(budgets.begin(), budgets.end(),
                     [side](const auto& entry)
                     {
                       const auto& points =
                           static_cast<const components::ActionPointsComponent&>(*entry.second);
                       return points.side == side && points.available != 0;
                     });
}

} // namespace

std::string AttackHexOrder::describe() const
{
  return fmt::format("Attack hex {} with {}, using ranged weapon '{}'", hex_, unit_, weapon_->displayName());
}

bool AttackHexOrder::equals(const Order& other) const
{
  const auto* attack = dynamic_cast<const AttackHexOrder*>(&other);
  // Weapons are compared by name, so two orders are equal even if they point to different spec
  // objects of the same name.
  return attack != nullptr && attack->unit_ == unit_ && attack->hex_ == hex_ &&
         attack->weapon_->name() == weapon_->name();
}

uint32_t AttackHexOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // FlatBuffers keeps union type 0 for "none", so the order's type number is stored one higher.
  unionType = AttackHex + 1;
  // FlatBuffers cannot build a string while a table is open, so the name has to be written before
  // the table is begun.
  const uint32_t name = RecordTable::addString(builder, weapon_->name());
  RecordTable table(builder);
  table.addOffset(2, name);
  table.addSigned(1, hex_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

} // namespace orders

namespace orders
{

void AttackHexOrder::appendPossibleHexAttacks(uint32_t unit, state::EntityManager& store,
                                              const staticmodel::Mod& mod, const staticmodel::World& world,
                                              PossibleOrderList& out, logic::CombatInfo& combatInfo,
                                              logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                                              const state::SpawnableManager& spawnables)
{
  using namespace components;
  // The component check comes first because the allegiance and the behaviour tree are dereferenced
  // below without a null test.
  if (!store.hasAllComponents(unit, components::componentBit(Position) |
                                        components::componentBit(Allegiance) |
                                        components::componentBit(BehaviourTree)) ||
      entityInfo.hasMorphedThisTurn(unit) || entityInfo.isDisrupted(unit))
  {
    return;
  }
  const uint32_t side = componentOf<AllegianceComponent>(store, unit, components::Allegiance)->side;
  const auto* tree = componentOf<BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  const auto* mobility = componentOf<MobilityComponent>(store, unit, components::Mobility);
  // A unit without a Mobility component counts as one that has not moved.
  const MovedThisTurn moved = mobility != nullptr ? mobility->movedThisTurn : MovedThisTurn::No;
  // What holds for every weapon of the unit alike.
  if (!treeHandlesOrder(store, unit, AttackHex) || tree->doneForTurn || moved == MovedThisTurn::Strategic ||
      combatInfo.hasCloseAttackedThisPlayerTurn(unit) ||
      store.getComponent(side, components::Side) == nullptr ||
      (mod.usesActionPoints() && !sideHasPointsLeft(store, side)))
  {
    return;
  }
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo.collectUsableRangedWeapons(unit, weapons);
  std::vector<uint32_t> obstructions;
  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    const auto& links = weapon.component->links;
    if (links.empty() || links.front().spec == nullptr)
    {
      continue;
    }
    const WeaponLink& first = links.front();
    const staticmodel::RangedWeaponSpec& spec = *first.spec;
    // One link that can fire after moving is enough for the whole weapon, while the spec and the
    // fired flag are read from the first link alone.
    const bool firesAfterMoving = std::any_of(links.begin(), links.end(), entryFiresAfterMoving);
    // Past this test a null hex can only belong to an air bomb, which is why the distance test
    // further down may use the unit's hex unchecked for the other weapons.
    if ((moved != MovedThisTurn::No && !firesAfterMoving) || !spec.isSpawning() ||
        (here == nullptr && !spec.isAirBomb()) || first.fired)
    {
      continue;
    }
    const std::string spawnName = "weapon-spawn-" + spec.name();
    const components::Blueprint* spawnable = spawnables.find(spawnName);
    if (spawnable == nullptr)
    {
      // The weapon is not dropped here: without a blueprint it counts as no bridge layer and goes
      // on to the dry-ground test.
      logger_log(LOG_LEVEL_WARNING, "Missing spawnable '%s'", spawnName.c_str());
    }
    const bool laysBridge = spawnable != nullptr && spawnable->component(components::Bridge) != nullptr;
    for (int32_t index = 0; index < world.hexCount(); ++index)
    {
      const staticmodel::Hex* target = world.hexAt(index);
      if (target == nullptr || !sideSeesHex(store, side, index))
      {
        continue;
      }
      const bool terrainFits =
          laysBridge ? target->getTerrainId() == staticmodel::kWaterTerrain : isDry(target);
      if (!terrainFits || (laysBridge && here != nullptr && !hasDryBanks(*here, *target)) ||
          (!spec.isAirBomb() && here->distanceTo(target) != 1))
      {
        continue;
      }
      // The list is shared by all hexes to save allocations and has to be emptied each time, since
      // the test below asks whether this one hex holds an obstruction.
      obstructions.clear();
      positions.entitiesInHex(index, components::componentBit(Obstruction), obstructions);
      if (obstructions.empty())
      {
        out.push_back(std::make_shared<PossibleOrder>(std::make_shared<AttackHexOrder>(unit, index, spec)));
      }
    }
  }
}

} // namespace orders
