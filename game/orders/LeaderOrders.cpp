/*
 * Lists, compares and records the orders that tie leaders to units: joining, separating and
 * rallying. Each listing starts from one selected entity, which may be the leader or the unit,
 * looks for the other half through the shared hex or the existing link, and appends what it finds
 * to the caller's list. The helpers at the top answer one question each about an entity and differ
 * in what a missing component means, so they are not interchangeable. Listing changes no entity;
 * it only builds order objects.
 */
#include "game/orders/LeaderOrders.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"

#include <algorithm>

#include <fmt/format.h>

namespace orders
{

namespace
{

using logic::isLeader;
using logic::parentOf;

// The components a rally partner needs, and the selected entity of a rally.
constexpr uint64_t kRallyMask = components::componentBit(components::Allegiance) |
                                components::componentBit(components::BehaviourTree) |
                                components::componentBit(components::HitPoints) |
                                components::componentBit(components::NapoleonicDefence) |
                                components::componentBit(components::MoralePoints);

// A tree that is present but holds no HaveOrder condition for the type refuses it; no tree does not.
bool treeRefuses(const state::EntityManager& store, uint32_t id, int32_t orderType)
{
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, id, components::BehaviourTree);
  // A component whose tree pointer is null refuses too, and that test has to come before root() is
  // read.
  return tree != nullptr &&
         (tree->tree == nullptr || !behaviours::treeHandlesOrderType(tree->tree->root(), orderType));
}

bool notDoneForTurn(const state::EntityManager& store, uint32_t id)
{
  // A missing component counts the opposite way to treeRefuses: an entity without a behaviour tree
  // is taken as done, so it can neither rally nor be rallied.
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, id, components::BehaviourTree);
  return tree != nullptr && !tree->doneForTurn;
}

bool hasNotMoved(const state::EntityManager& store, uint32_t id)
{
  // An entity without Mobility gets false, just like one that has moved. kRallyMask does not ask
  // for Mobility, so this is where such an entity drops out of a rally.
  const auto* mobility = componentOf<components::MobilityComponent>(store, id, components::Mobility);
  return mobility != nullptr && mobility->movedThisTurn == components::MovedThisTurn::No;
}

uint32_t leaderOf(const state::EntityManager& store, uint32_t id)
{
  // NO_ENTITY stands both for having no child links and for having links but no leader. A caller
  // that must tell the two apart looks up ChildLinks itself, as appendPossibleJoins does.
  const auto* children = componentOf<components::ChildLinksComponent>(store, id, components::ChildLinks);
  return children == nullptr ? state::NO_ENTITY : children->leader;
}

// A unit whose links are all the places of its own figures (a battery's guns) and that has no form with
// a leader has no place for one: a leader "joined" to it would ride in no slot and be forgotten when it
// is destroyed.
bool hasPlaceForLeader(const state::EntityManager& store, logic::EntityInfo& entityInfo, uint32_t unit)
{
  const auto* children = componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks);
  // Settles three cases at once: no child links gives false, while a leader variant or an empty
  // link list gives true. Only a unit with links and no such variant goes on to the search below.
  if (children == nullptr || entityInfo.leaderVariantBlueprint(unit) != nullptr || children->links.empty())
  {
    return children != nullptr;
  }
  // One link that is not permanent is enough: four permanent links give false, three permanent and
  // one other give true.
  return std::any_of(children->links.begin(), children->links.end(),
                     [](const components::ChildLink& link) { return !link.permanent; });
}

} // namespace

std::string JoinOrder::describe() const
{
  return fmt::format("Join {} with {}", unit_, leader_);
}

bool JoinOrder::equals(const Order& other) const
{
  // The pointer form of dynamic_cast yields null for another kind of order, so comparing different
  // kinds gives false and does not throw.
  const auto* join = dynamic_cast<const JoinOrder*>(&other);
  return join != nullptr && join->leader_ == leader_ && join->unit_ == unit_;
}

uint32_t JoinOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Join + 1;
  RecordTable table(builder);
  // Slot 0 holds the entity the order is given to, here the leader, and slot 1 its partner.
  // RallyOrder keeps the same rule but is given to the unit, so there the leader is in slot 1.
  table.addUnsigned(1, unit_);
  table.addUnsigned(0, leader_);
  return table.finish();
}

void JoinOrder::appendPossibleJoins(uint32_t entity, state::EntityManager& store, const staticmodel::Mod&,
                                    const staticmodel::World&, PossibleOrderList& out,
                                    logic::EntityInfo& entityInfo, logic::PositionInfo& positions)
{
  const staticmodel::Hex* hex = positions.hexOfEntity(entity);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  // Only the selected entity's tree is asked; the partner's tree plays no part in the search
  // below.
  if (hex == nullptr || allegiance == nullptr || treeRefuses(store, entity, Join))
  {
    return;
  }
  const bool leader = isLeader(store, entity);
  // A leader is stopped by having a parent. A unit is stopped by lacking child links, by having a
  // leader already, or by having no place for one.
  if (leader ? parentOf(store, entity) != state::NO_ENTITY
             : (store.getComponent(entity, components::ChildLinks) == nullptr ||
                leaderOf(store, entity) != state::NO_ENTITY || !hasPlaceForLeader(store, entityInfo, entity)))
  {
    return; // already joined, or a unit that cannot take a leader
  }
  std::vector<uint32_t> others;
  // Allegiance in the mask is what lets otherSide be read below without a null check.
  positions.entitiesInHex(hex->getIndex(),
                          components::componentBit(components::Allegiance) |
                              components::componentBit(components::Selectable),
                          others);
  for (const uint32_t other : others)
  {
    if (other == entity || (leader && isLeader(store, other)))
    {
      continue;
    }
    const auto* otherSide =
        componentOf<components::AllegianceComponent>(store, other, components::Allegiance);
    if (otherSide->side != allegiance->side)
    {
      continue;
    }
    if (leader)
    {
      const auto* children =
          componentOf<components::ChildLinksComponent>(store, other, components::ChildLinks);
      // The partner has to pass the same tests a selected unit passes above: child links, no
      // leader yet, and a place for one.
      if (children != nullptr && children->leader == state::NO_ENTITY &&
          hasPlaceForLeader(store, entityInfo, other))
      {
        out.push_back(
            std::make_shared<PossibleJoin>(std::make_shared<JoinOrder>(entity, other), entity, other));
      }
    }
    else if (isLeader(store, other))
    {
      // The leader goes first although the unit was selected. With leader 7 and unit 12, selecting
      // either gives JoinOrder(7, 12), so the two orders compare equal.
      out.push_back(
          std::make_shared<PossibleJoin>(std::make_shared<JoinOrder>(other, entity), other, entity));
    }
  }
}

bool UnjoinOrder::finishesUnit(const state::EntityManager& store) const
{
  // Movement, firing and close attack are read from the entity the order names, not from its
  // partner, so the answer can differ between the two halves of a pair.
  const auto* mobility = componentOf<components::MobilityComponent>(store, entity_, components::Mobility);
  if (mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No)
  {
    return true;
  }
  const auto* weapons =
      componentOf<components::RangedWeaponComponent>(store, entity_, components::RangedWeapon);
  if (weapons != nullptr)
  {
    // One fired weapon decides it, even if the unit's other weapons have not fired.
    for (const components::WeaponLink& entry : weapons->links)
    {
      if (entry.fired)
      {
        return true;
      }
    }
  }
  return hasCloseAttackedThisTurn(store, entity_);
}

std::string UnjoinOrder::describe() const
{
  return fmt::format("Unjoin {}", entity_);
}

bool UnjoinOrder::equals(const Order& other) const
{
  const auto* unjoin = dynamic_cast<const UnjoinOrder*>(&other);
  // An order given to the leader and one given to its unit are unequal, even though both part the
  // same pair.
  return unjoin != nullptr && unjoin->entity_ == entity_;
}

uint32_t UnjoinOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Unjoin + 1;
  RecordTable table(builder);
  table.addUnsigned(0, entity_);
  return table.finish();
}

void UnjoinOrder::appendPossibleUnjoins(uint32_t entity, state::EntityManager& store, const staticmodel::Mod&,
                                        const staticmodel::World&, PossibleOrderList& out, logic::EntityInfo&,
                                        logic::PositionInfo& positions)
{
  if (positions.hexOfEntity(entity) == nullptr || treeRefuses(store, entity, Unjoin))
  {
    return;
  }
  // The link can be read from either end: a leader is asked for its parent, a unit for its leader.
  const bool joined = isLeader(store, entity) ? parentOf(store, entity) != state::NO_ENTITY
                                              : leaderOf(store, entity) != state::NO_ENTITY;
  if (joined)
  {
    out.push_back(std::make_shared<PossibleOrder>(std::make_shared<UnjoinOrder>(entity)));
  }
}

std::string RallyOrder::describe() const
{
  return fmt::format("Leader entity {} rallies {}", leader_, unit_);
}

bool RallyOrder::equals(const Order& other) const
{
  const auto* rally = dynamic_cast<const RallyOrder*>(&other);
  return rally != nullptr && rally->unit_ == unit_ && rally->leader_ == leader_;
}

uint32_t RallyOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Rally + 1;
  RecordTable table(builder);
  table.addUnsigned(1, leader_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

bool RallyOrder::canLeaderRally(uint32_t entity, const state::EntityManager& store)
{
  const auto* morale =
      componentOf<components::MoralePointsComponent>(store, entity, components::MoralePoints);
  // rallyUsed sits on the leader's own morale component here and on the unit's own in
  // canBeRallied, so each is limited separately.
  return notDoneForTurn(store, entity) && isLeader(store, entity) && hasNotMoved(store, entity) &&
         morale != nullptr && !morale->rallyUsed;
}

bool RallyOrder::canBeRallied(uint32_t entity, const state::EntityManager& store)
{
  // Every test in this method looks at the unit alone. Side, shared hex and action points are left
  // to the callers.
  if (!notDoneForTurn(store, entity) || !hasNotMoved(store, entity))
  {
    return false;
  }
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
  if (defence != nullptr && defence->troopType == components::NapoleonicTroopType::Artillery)
  {
    return false;
  }
  if (hasCloseAttackedThisTurn(store, entity))
  {
    return false;
  }
  const auto* weapons =
      componentOf<components::RangedWeaponComponent>(store, entity, components::RangedWeapon);
  if (weapons != nullptr)
  {
    for (const components::WeaponLink& entry : weapons->links)
    {
      if (entry.fired)
      {
        return false;
      }
    }
  }
  const auto* morale =
      componentOf<components::MoralePointsComponent>(store, entity, components::MoralePoints);
  // A unit at 3 of 4 morale points may be rallied, one at 4 of 4 may not, and neither may once its
  // rallyUsed is set.
  return morale != nullptr && morale->current < morale->full && !morale->rallyUsed;
}

// The result is 64 bits wide so that -1 cannot be confused with an entity id, which may take any
// 32-bit value.
int64_t RallyOrder::findRallyPartner(bool wantLeader, int32_t hexIndex, uint32_t entity,
                                     const state::EntityManager& store, logic::PositionInfo& positions)
{
  const auto* own = componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  if (own == nullptr)
  {
    return -1;
  }
  std::vector<uint32_t> candidates;
  positions.entitiesInHex(hexIndex, kRallyMask, candidates);
  for (const uint32_t other : candidates)
  {
    const auto* side = componentOf<components::AllegianceComponent>(store, other, components::Allegiance);
    // A leader only rallies units of its own side.
    if (other == entity || side->side != own->side)
    {
      continue;
    }
    // The search stops at the first match. With two units fit to be rallied in a leader's hex,
    // selecting the leader offers one of them; the other gets its offer when it is selected
    // itself.
    if (wantLeader ? canLeaderRally(other, store) : canBeRallied(other, store))
    {
      return other;
    }
  }
  return -1;
}

void RallyOrder::appendPossibleRallies(uint32_t entity, state::EntityManager& store, const staticmodel::Mod&,
                                       const staticmodel::World&, PossibleOrderList& out,
                                       logic::PositionInfo& positions)
{
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // The points checked are the phasing side's; the side comparison further down makes sure that
  // this is also the entity's side.
  if (counter == nullptr || availableActionPoints(store, counter->phasingSide) <= 0 ||
      !store.hasAllComponents(entity, kRallyMask))
  {
    return;
  }
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  if (allegiance->side != counter->phasingSide)
  {
    return;
  }
  const int32_t hex = positions.hexIndexOfEntity(entity);
  const bool leader = isLeader(store, entity);
  if (leader ? !canLeaderRally(entity, store) : !canBeRallied(entity, store))
  {
    return;
  }
  // The wanted role is the reverse of the selected one: a leader looks for a unit to rally, a unit
  // for a leader.
  const int64_t partner = findRallyPartner(!leader, hex, entity, store, positions);
  if (partner < 0)
  {
    return;
  }
  const auto other = static_cast<uint32_t>(partner);
  const uint32_t unit = leader ? other : entity;
  const uint32_t leaderId = leader ? entity : other;
  // RallyOrder takes the unit first, PossibleRally the leader first. All these ids are uint32_t,
  // so the compiler would not notice a swap.
  out.push_back(
      std::make_shared<PossibleRally>(std::make_shared<RallyOrder>(unit, leaderId), leaderId, unit));
}

} // namespace orders
