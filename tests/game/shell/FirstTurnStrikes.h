// Which enemy units could attack a unit on a hex in their first turn, found by playing that turn through
// the rules' own order listings rather than by any reckoning of reach: the unit is put on the hex, and
// each enemy lists the charges it may make, the shots it may fire turned each way from where it stands,
// and the shots it may fire turned each way from every hex its move listing offers within its allowance.
// An enemy counts when one of those orders names the unit. Each side is given sight of every hex while it
// is asked: a general hidden at the start is found by the first unit that looks. A general joined to a
// unit is asked about as if he stood alone (the listings pass over a joined one); enemiesClosing asks
// instead what may reach a unit hand to hand, the only way a general joined to it is hurt.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace battletest
{

class FirstTurnStrikes
{
public:
  FirstTurnStrikes(core::GameServices& game, uint32_t unit) : game_(game), unit_(unit)
  {
    const uint32_t side = logic::sideOf(game.store, unit);
    for (const auto& [id, component] : game.store.componentMap(components::Side))
    {
      if (id == side)
      {
        continue;
      }
      auto& record = static_cast<components::SideComponent&>(*component);
      sight_[id] = record.visibleHexes;
      record.visibleHexes.assign(static_cast<std::size_t>(game.world()->hexCount()), true);
    }
    for (const auto& [id, component] : game.store.componentMap(components::HitPoints))
    {
      (void)component;
      const uint32_t owner = logic::sideOf(game.store, id);
      const auto* parent =
          logic::componentOf<const components::ParentLinkComponent>(game.store, id, components::ParentLink);
      if (owner != side && sight_.count(owner) != 0 && game.positions.hexIndexOfEntity(id) >= 0 &&
          (parent == nullptr || parent->parent == state::NO_ENTITY))
      {
        enemies_.push_back(id);
      }
    }
    home_ = position(unit)->position;
    if (auto* link =
            logic::componentOf<components::ParentLinkComponent>(game.store, unit, components::ParentLink);
        link != nullptr && link->parent != state::NO_ENTITY)
    {
      parent_ = link->parent;
      link->parent = state::NO_ENTITY;
    }
  }

  ~FirstTurnStrikes()
  {
    for (const auto& [id, seen] : sight_)
    {
      logic::componentOf<components::SideComponent>(game_.store, id, components::Side)->visibleHexes = seen;
    }
    position(unit_)->position = home_;
    if (parent_ != state::NO_ENTITY)
    {
      logic::componentOf<components::ParentLinkComponent>(game_.store, unit_, components::ParentLink)
          ->parent = parent_;
    }
    game_.positions.invalidateOccupancy();
  }

  FirstTurnStrikes(const FirstTurnStrikes&) = delete;
  FirstTurnStrikes& operator=(const FirstTurnStrikes&) = delete;

  // How many enemy units could attack the unit standing on the hex in their first turn; with charges
  // false, how many could fire on him.
  int32_t enemiesStriking(int32_t hex, bool charges = true)
  {
    std::map<int32_t, int32_t>& counted = counted_[charges];
    const auto known = counted.find(hex);
    if (known != counted.end())
    {
      return known->second;
    }
    const staticmodel::World& world = *game_.world();
    position(unit_)->position = world.hexAt(hex)->positionRef();
    game_.positions.invalidateOccupancy();
    int32_t striking = 0;
    for (uint32_t enemy : enemies_)
    {
      striking += strikes(enemy, charges) ? 1 : 0;
    }
    position(unit_)->position = home_;
    game_.positions.invalidateOccupancy();
    return counted[hex] = striking;
  }

  // How many enemy units could charge the unit where it stands, or attack it hand to hand from where they
  // stand or from a hex their move listing offers within the allowance, in their first turn; with a
  // general given, he stands with the unit while they are asked (a unit is not met with a general as it
  // is alone).
  int32_t enemiesClosing(uint32_t general = state::NO_ENTITY)
  {
    components::PositionComponent* companion = general != state::NO_ENTITY ? position(general) : nullptr;
    const engine::Vector3F kept = companion != nullptr ? companion->position : engine::Vector3F{};
    if (companion != nullptr)
    {
      companion->position = position(unit_)->position;
      game_.positions.invalidateOccupancy();
    }
    int32_t closing = 0;
    for (uint32_t enemy : enemies_)
    {
      closing += closesIn(enemy) ? 1 : 0;
    }
    if (companion != nullptr)
    {
      companion->position = kept;
      game_.positions.invalidateOccupancy();
    }
    return closing;
  }

private:
  components::PositionComponent* position(uint32_t id)
  {
    return logic::componentOf<components::PositionComponent>(game_.store, id, components::Position);
  }

  bool names(const orders::PossibleOrderList& listed) const { return namesAny(listed, false); }

  // Does a charge or shot of the list (with melees true, a charge or hand-to-hand attack) name the unit?
  bool namesAny(const orders::PossibleOrderList& listed, bool melees) const
  {
    for (const auto& entry : listed)
    {
      const orders::Order* order = entry->order.get();
      if (order == nullptr)
      {
        continue;
      }
      if ((order->type() == orders::Charge &&
           static_cast<const orders::ChargeOrder&>(*order).targetEntity() == unit_) ||
          (!melees && order->type() == orders::RangedAttack &&
           static_cast<const orders::RangedAttackOrder&>(*order).targetEntity() == unit_) ||
          (melees && order->type() == orders::Melee &&
           static_cast<const orders::MeleeOrder&>(*order).targetEntity() == unit_))
      {
        return true;
      }
    }
    return false;
  }

  // Turned each way in turn, may the enemy fire on the unit from where it stands now?
  bool firesTurningAnyWay(uint32_t enemy)
  {
    auto* facing = logic::componentOf<components::FacingComponent>(game_.store, enemy, components::Facing);
    const engine::Vector2F kept = facing != nullptr ? facing->direction : engine::Vector2F{};
    bool fires = false;
    for (int32_t way = 0; way < 6 && !fires; ++way)
    {
      if (facing != nullptr)
      {
        facing->direction = gamerules::vectorFromFacing(way);
      }
      orders::PossibleOrderList listed;
      orders::RangedAttackOrder::appendPossibleRangedAttacks(
          enemy, game_.store, game_.mod, *game_.world(), listed, game_.combatFactory, game_.combatInfo,
          game_.entityInfo, game_.positions, game_.replaySystem);
      fires = names(listed);
    }
    if (facing != nullptr)
    {
      facing->direction = kept;
    }
    return fires;
  }

  bool strikes(uint32_t enemy, bool withCharges)
  {
    const staticmodel::World& world = *game_.world();
    orders::PossibleOrderList charges;
    if (withCharges)
    {
      orders::ChargeOrder::appendPossibleCharges(enemy, game_.store, world, charges, game_.entityInfo,
                                                 game_.combatInfo, game_.positions, game_.moveInfo,
                                                 game_.mod);
    }
    if (names(charges) || firesTurningAnyWay(enemy))
    {
      return true;
    }
    // Or from a hex it can move to first.
    return afterAnyMove(enemy, [this, enemy] { return firesTurningAnyWay(enemy); });
  }

  // Whether the test holds with the enemy put on some hex its move listing offers within its allowance,
  // as having moved there this turn; the enemy is put back where it stood.
  bool afterAnyMove(uint32_t enemy, const std::function<bool()>& holds)
  {
    const staticmodel::World& world = *game_.world();
    orders::PossibleOrderList moves;
    orders::MoveOrder::appendPossibleMoves(enemy, game_.store, world, moves, game_.entityInfo,
                                           game_.positions, game_.moveInfo, game_.mod, game_.replaySystem);
    auto* mobility =
        logic::componentOf<components::MobilityComponent>(game_.store, enemy, components::Mobility);
    if (mobility == nullptr)
    {
      return false;
    }
    const engine::Vector3F from = position(enemy)->position;
    const components::MovedThisTurn moved = mobility->movedThisTurn;
    bool found = false;
    for (const auto& possible : moves)
    {
      const auto& move = static_cast<const orders::PossibleMove&>(*possible);
      // A move past the allowance takes more than the first turn.
      if (move.firstFlag || move.order == nullptr || move.order->type() != orders::Move)
      {
        continue;
      }
      position(enemy)->position =
          world.hexAt(static_cast<const orders::MoveOrder&>(*move.order).destinationHex())->positionRef();
      mobility->movedThisTurn = components::MovedThisTurn::Normal;
      game_.positions.invalidateOccupancy();
      found = holds();
      if (found)
      {
        break;
      }
    }
    position(enemy)->position = from;
    mobility->movedThisTurn = moved;
    game_.positions.invalidateOccupancy();
    return found;
  }

  bool meleesHere(uint32_t enemy)
  {
    orders::PossibleOrderList listed;
    orders::MeleeOrder::appendPossibleMelees(enemy, game_.store, game_.mod, *game_.world(), listed,
                                             game_.combatInfo, game_.entityInfo, game_.positions);
    return namesAny(listed, true);
  }

  bool closesIn(uint32_t enemy)
  {
    const staticmodel::World& world = *game_.world();
    orders::PossibleOrderList charges;
    orders::ChargeOrder::appendPossibleCharges(enemy, game_.store, world, charges, game_.entityInfo,
                                               game_.combatInfo, game_.positions, game_.moveInfo, game_.mod);
    if (namesAny(charges, true) || meleesHere(enemy))
    {
      return true;
    }
    return afterAnyMove(enemy, [this, enemy] { return meleesHere(enemy); });
  }

  core::GameServices& game_;
  uint32_t unit_;
  uint32_t parent_ = state::NO_ENTITY;
  std::map<uint32_t, std::vector<bool>> sight_;
  std::vector<uint32_t> enemies_;
  engine::Vector3F home_;
  std::map<bool, std::map<int32_t, int32_t>> counted_;
};

} // namespace battletest
