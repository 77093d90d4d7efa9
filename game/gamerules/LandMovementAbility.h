// The movement rules of land units: terrain and secondary terrain, hex-side features and bridges,
// other units in the hex and their interpenetration types, transports, joining leaders, attaching
// artillery, merging, zones of control and charges.
#pragma once

#include "game/gamerules/MovementAbility.h"

#include <vector>

namespace logic
{
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Hex;
class HexSideTerrainTable;
class Mod;
class SecondaryHexTerrainTable;
} // namespace staticmodel

namespace gamerules
{

class LandMovementAbility : public MovementAbility
{
public:
  LandMovementAbility(const state::EntityManager& entityManager,
                      const staticmodel::SecondaryHexTerrainTable& secondaryTerrains,
                      const staticmodel::HexSideTerrainTable& hexSideTerrains,
                      const logic::MoveInfo& moveInfo, logic::PositionInfo& positionInfo,
                      const logic::EntityInfo& entityInfo, const staticmodel::Mod& mod);

  StepResult stepResult(const MoverContext& context, StepNote& note) const override;
  StepResult terrainStepResult(const staticmodel::InterpenetrationType* type, int32_t fromHex, int32_t toHex,
                               const staticmodel::World& world, bool large,
                               const components::ChildLinksComponent* childLinks) const override;
  MovementAbilityType abilityType() const override { return MovementAbilityType::Land; }

private:
  struct Step;

  // Bridges at the target, large movers' edges, and the rules of leaving the from hex or of being
  // placed without one; false when the step is blocked already.
  void leaveFrom(const MoverContext& context, Step& step, StepNote& note) const;
  void placeWithoutOrigin(const MoverContext& context, Step& step, StepNote& note) const;
  // What the units in the target hex allow; Blocked ends the query.
  StepResult occupants(const MoverContext& context, Step& step, StepNote& note) const;
  // What the hex-side features on the border between the two hexes add to the occupants' answer.
  StepResult borderFeatures(const MoverContext& context, const Step& step, StepResult o) const;
  // The secondary terrain and hex-side features of the two hexes, and hills.
  StepResult terrain(const MoverContext& context, const Step& step) const;
  // terrain() in two halves: what leaving the from hex adds, and what entering the target adds; a
  // target whose secondary terrain is impassable or ends the move sets its own base (override)
  // instead of the leaving half's.
  static StepResult leavingTerrain(const staticmodel::Hex* from);
  struct Entering
  {
    bool overrides = false;
    StepResult base = StepResult::Enter;
    StepResult rest = StepResult::Enter;
  };
  Entering enteringTerrain(const MoverContext& context, const staticmodel::Hex& to, bool bridgeAlong) const;
  // The step between two hexes where nothing stands, for a small mover that does not charge, from
  // what the search keeps per hex.
  StepResult plainStep(const MoverContext& context, const staticmodel::Hex& from, const staticmodel::Hex& to,
                       int32_t d, StepNote& note) const;
  StepResult zonesOfControl(const MoverContext& context, const Step& step, StepResult result) const;
  // Bridges standing in a hex: does every one run along the direction / does some one?
  bool anyBridgeAlong(StepFacts* facts, const staticmodel::Hex& hex, int32_t direction) const;
  bool everyBridgeAlong(StepFacts* facts, const staticmodel::Hex& hex, int32_t direction) const;
  // The entities with all the mask's components in the hex, and for a large mover its neighbours too.
  // With a search's facts, hexes known to be empty are not asked again.
  const std::vector<uint32_t>& entitiesAt(StepFacts* facts, const staticmodel::Hex& hex, uint64_t mask,
                                          bool withNeighbours) const;
  // False only when nothing stands in the hex (remembered for the search).
  bool mayHoldEntities(StepFacts& facts, const staticmodel::Hex& hex) const;
  // Whether another side claims the hex, remembered for the search when it has facts.
  bool claimedByOther(const MoverContext& context, int32_t hex) const;
  bool visibleTo(const MoverContext& context, int32_t hex) const;

  const state::EntityManager& entityManager_;
  const staticmodel::SecondaryHexTerrainTable& secondaryTerrains_;
  const staticmodel::HexSideTerrainTable& hexSideTerrains_;
  const logic::MoveInfo& moveInfo_;
  logic::PositionInfo& positionInfo_;
  const logic::EntityInfo& entityInfo_;
  const staticmodel::Mod& mod_;
  // Reused lists, so that a path search does not allocate per step; the rules run on one thread.
  mutable std::vector<uint32_t> entities_;
  mutable std::vector<uint32_t> occupantList_;
};

} // namespace gamerules
