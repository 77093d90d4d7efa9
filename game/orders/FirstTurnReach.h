// The hexes the other sides' units could fire on or charge into in their first turn, by the rules' own
// move listing, charge search and weapon reach: each unit from where it stands, turned any way, with every
// usable weapon; from every hex its move listing offers within its allowance with the weapons that fire
// after moving; and every hex a charge of it could strike. The deployment planner asks it where a general
// would stand in the enemy's reach.
#pragma once

#include "game/armies/EnemyReach.h"

#include <set>
#include <vector>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}

namespace orders
{

class FirstTurnReach final : public armies::EnemyReach
{
public:
  FirstTurnReach(state::EntityManager& store, const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                 logic::EntityInfo& entityInfo, logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                 const systems::ReplaySystem& replay)
      : store_(store), mod_(mod), combatInfo_(combatInfo), entityInfo_(entityInfo), positions_(positions),
        moveInfo_(moveInfo), replay_(replay)
  {
  }

  std::map<int32_t, int32_t> unitsReaching(const staticmodel::World& world, uint32_t side,
                                           uint32_t general) override;
  std::map<int32_t, int32_t> unitsSeeing(const staticmodel::World& world, uint32_t side) override;
  int32_t unitsClosing(const staticmodel::World& world, uint32_t side, uint32_t unit) override;

  // The hexes the unit could fire on or charge into in its first turn (see above), the general standing
  // in for the target of a charge (none: charges are not counted); positions and facing are as they were
  // afterwards.
  void unitReach(uint32_t unit, uint32_t general, const staticmodel::World& world, std::set<int32_t>& hexes);

private:
  // The units of the sides other than the given one that stand on the map and act by themselves.
  std::vector<uint32_t> enemiesOf(uint32_t side) const;
  // Adds the hexes the unit could charge the general on: each hex a charge of it could strike, with the
  // general put there and its side seeing every hex (a unit that moves finds him), where the charges the
  // rules list for it name him.
  void chargeReach(uint32_t unit, uint32_t general, const staticmodel::World& world,
                   std::set<int32_t>& hexes);
  // May the enemy, seeing every hex, charge the unit or attack it hand to hand in its first turn (see
  // unitsClosing)? Positions and sight are as they were afterwards.
  bool closesWith(uint32_t enemy, uint32_t unit, const staticmodel::World& world);
  // Does a melee the enemy may make from where it stands now name the unit?
  bool meleesWith(uint32_t enemy, uint32_t unit, const staticmodel::World& world);
  // Adds the hexes the unit's weapons reach from where it stands, turned to each facing in turn;
  // afterMovingOnly keeps to the weapons that fire after the unit moved.
  void reachFromHere(uint32_t unit, const staticmodel::World& world, bool afterMovingOnly,
                     std::set<int32_t>& hexes);

  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  const systems::ReplaySystem& replay_;
};

} // namespace orders
