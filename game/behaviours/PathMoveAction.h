#pragma once
// Walks a unit along the hexes that another node left in its path record: the hexes become a smooth
// curve once, and each step the unit is steered along it through the move system's request queues
// until it comes to rest at the end. Crossing into a hex raises the hex-change events, sets off
// minefields, forces terrain morphs and may capture a lone enemy leader. A passed leadership test of
// the turning-back kind sends the unit back along its path to the nearest free hex.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace components
{
class BlueprintManager;
}

namespace staticmodel
{
class Hex;
class Mod;
} // namespace staticmodel

namespace state
{
class Spawner;
}

namespace systems
{
class ReplaySystem;
}

namespace behaviours
{

// One unit's progress along its path, kept in its BehaviourTree component under the PathMove type.
class PathMoveActionData : public NodeData
{
public:
  // Smallest distance to the curve's end seen since the curve was built.
  float closestDistance = std::numeric_limits<float>::max();
  bool arrived = false;
  // The hex the unit stood in at the end of the last tick; -1 off the map or not yet known.
  int32_t currentHex = -1;
  // The hexes to walk, first to last; null for none.
  std::unique_ptr<std::vector<int32_t>> path;
  // The path costs more than the unit's allowance.
  bool overAllowance = false;
  std::unique_ptr<Path> curve;
  // Units of other sides along the path, each warned once when the mover comes close.
  std::set<uint32_t> warnEntities;
  // The path-move node that last moved the unit.
  int32_t ownerNode = -1;
  // The first enemy met along the path, and its hex (-1 for none).
  int32_t blockingUnit = -1;
  int32_t blockingHex = -1;
  // Minefields a minesweeper entered during this tick.
  std::set<uint32_t> minefieldsToClear;
  // The unit whose top speed sets how fast this one turns (the attacker that made it rout).
  int32_t turnFactorEntity = -1;
  // The hex whose centre the unit comes to rest on once it has arrived: the last of its path; -1 for
  // the hex it stands in then.
  int32_t restHex = -1;

  // Gives the record new hexes to walk; the curve is rebuilt from them on the next tick.
  void assignPath(std::vector<int32_t> hexes);
};

// The unit's path-move record, made on first use.
PathMoveActionData& pathMoveRecordOf(components::BehaviourTreeComponent& component);
// The record if the unit has one.
PathMoveActionData* findPathMoveRecord(const components::BehaviourTreeComponent& component);
// True while the unit's record holds a non-empty path.
bool isFollowingPath(const components::BehaviourTreeComponent& component);
// The curve the unit follows; null without a record or a curve.
const Path* pathCurveOf(const components::BehaviourTreeComponent& component);

// What crossing a wall, fence or stream in line or column makes of a unit: the form the entered hex
// names (unformed when it names none), or always unformed.
enum class ObstacleMorph
{
  SameKind,
  Unformed
};

// The morph that entering the hex forces on the unit (terrain that disorders, or a wall or stream
// crossed in line or column), carried out at once; nothing when none is forced.
void morphOnEntering(components::BehaviourTreeComponent& component, BehaviourContext& context,
                     uint32_t entity, const staticmodel::Hex* from, const staticmodel::Hex* to,
                     components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                     state::Spawner* spawner, const staticmodel::Mod& mod, ObstacleMorph obstacleMorph);

class PathMoveAction : public BehaviourNode
{
public:
  // Speeds and distances below this count as zero.
  static constexpr float AT_REST = 1.1920929e-7f;

  PathMoveAction(uint32_t id, bool minesweeper, const staticmodel::Mod& mod,
                 components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                 state::Spawner* spawner);

  uint32_t nodeType() const override { return PathMove; }
  void collectEvents(std::set<int32_t>& events) const override;
  // Running while the unit moves or turns, Succeeded once it rests at the end of its path, Failed
  // when it lacks Position, Facing or Move.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;

  bool minesweeper() const { return minesweeper_; }

private:
  void enterHex(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                PathMoveActionData& record, const staticmodel::Hex* from, const staticmodel::Hex* to) const;
  void completeMove(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                    const PathMoveActionData& record) const;
  void captureLeader(BehaviourContext& context, uint32_t entity, const staticmodel::Hex& hex) const;

  bool minesweeper_;
  const staticmodel::Mod& mod_;
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  state::Spawner* spawner_;
};

} // namespace behaviours
