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
  StepResult zonesOfControl(const MoverContext& context, const Step& step, StepResult result) const;
  // Bridges standing in a hex: does every one run along the direction / does some one?
  bool anyBridgeAlong(const staticmodel::Hex& hex, int32_t direction) const;
  bool everyBridgeAlong(const staticmodel::Hex& hex, int32_t direction) const;
  // The entities with all the mask's components in the hex, and for a large mover its neighbours too.
  const std::vector<uint32_t>& entitiesAt(const staticmodel::Hex& hex, uint64_t mask,
                                          bool withNeighbours) const;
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
