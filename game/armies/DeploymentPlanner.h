// Puts the units of a battle that the scenario file does not hold onto the map: a player's army
// (reserve choice, hexes ranked by distance to the enemy, placement on the slots' areas or into
// transports placed before) and a campaign's carried forces (at their named deployment points); and
// brings waiting reserves on during play.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/armies/ForceList.h"

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
class ComponentSlots;
enum class TroopQuality : uint32_t;
} // namespace components

namespace core
{
class PlayerManager;
}

namespace gamerules
{
class Die;
class MovementAbility;
} // namespace gamerules

namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic

namespace state
{
class EntityManager;
class Spawner;
} // namespace state

namespace staticmodel
{
class Area;
class Mod;
class World;
} // namespace staticmodel

namespace armies
{

class ArmySpecChoice;
class ArmySpecGroup;
class EnemyReach;

// The blueprint has a ranged weapon that is an air bomb: such units wait off the map.
bool hasAirBombWeapon(const components::Blueprint& blueprint);

class DeploymentPlanner
{
public:
  // The areas an army's immediate units deploy to, and how many units that is.
  struct DeploymentAreas
  {
    std::set<std::string> names;
    int32_t unitCount = 0;
  };
  // The side's own deployment hexes by distance to the enemy's, and where bands of equal distance
  // begin.
  struct HexRanking
  {
    std::set<int32_t> enemyHexes;
    std::vector<int32_t> hexes;
    std::vector<float> distances;
    std::set<int32_t> bandStarts;
  };

  // shuffleSeed seeds the generator that spreads units over equally good hexes; it is not a rule
  // draw, so it does not come from the die.
  DeploymentPlanner(state::EntityManager& entities, state::Spawner& spawner, core::PlayerManager& players,
                    components::BlueprintManager& blueprints, logic::PositionInfo& positions,
                    logic::EntityInfo& entityInfo, gamerules::Die& die, const staticmodel::Mod& mod,
                    uint32_t shuffleSeed = 1);
  DeploymentPlanner(const DeploymentPlanner&) = delete;
  DeploymentPlanner& operator=(const DeploymentPlanner&) = delete;

  void setWorld(const staticmodel::World* world) { world_ = world; }
  void setShuffleSeed(uint32_t seed);

  // Places the local side's carried units: the core force (marked as core, with its places) and
  // then the support force. Hit points rise with an easier computer opponent.
  void deployForces(const ForceList& coreForce, const ForceList& supportForce);
  // Places the army for the side and logs its report.
  void deployArmy(const ArmySpecChoice& army, uint32_t side);
  // Places each army for its side: the troops of every army first, then their generals, each kept out of
  // the reach of the troops already standing; then logs each army's report.
  void deployArmies(const std::vector<std::pair<const ArmySpecChoice*, uint32_t>>& armies);
  // The rules' answer to where the enemy could fire or charge in its first turn; none: every hex may be in
  // reach. Not owned; it must outlive the planner's use.
  void setEnemyReach(EnemyReach* reach) { enemyReach_ = reach; }
  // Brings up to count waiting reserve units of the side onto free arrival points; refused with a
  // warning while no map is set.
  void addReserves(uint32_t side, int32_t count);

  // The taken slots that arrive later, drawn from the die until the immediate part would fall
  // below the share the world's reserve percentage (0 to 100) leaves.
  std::set<int32_t> chooseReserves(const ArmySpecChoice& army);
  DeploymentAreas collectDeploymentAreas(const ArmySpecChoice& army, uint32_t side,
                                         const std::set<int32_t>& reserves);
  HexRanking rankDeploymentHexes(uint32_t side, const DeploymentAreas& areas);
  // Turns the unit toward the weighted middle of the nearest enemy deployment hexes.
  void faceEnemy(uint32_t unit, const engine::Vector3F& position, const std::set<int32_t>& enemyHexes);
  // May the unit (a blueprint) of the side stand in the hex, arriving from nowhere? note tells
  // whether it would board a transport there (2).
  bool canDeployOn(const components::Blueprint& unit, uint32_t side,
                   const gamerules::MovementAbility* ability, int32_t hex, int32_t& note);
  // Moves the entities linked to the entity by the entity's move.
  void moveLinkedChildren(uint32_t entity, const engine::Vector3F& from, const engine::Vector3F& to);

  // The share (0 to 100) of each army that the loaded game keeps in reserve: its TurnCounter's "rp".
  float reservePercentage() const;

  // The map area named "deploy" + side + "-" + the slot's (or nearest ancestor's) area name.
  static std::string slotAreaName(const ArmySpecGroup& slot, uint32_t side, bool reserve);

private:
  struct PlacedUnits
  {
    std::vector<uint32_t> ids;
  };

  void deployForceEntry(const ForceEntry& entry, uint32_t side, uint32_t difficulty, bool core);
  void deployUnit(const std::string& blueprintName, const components::ComponentSlots& draft,
                  const std::string& areaName, uint32_t side, std::optional<components::TroopQuality> quality,
                  bool reserve, PlacedUnits& placed, const HexRanking& ranking);
  // The entity is a general: his hex is chosen once the troops stand.
  bool isGeneralEntry(const std::string& blueprintName, const components::ComponentSlots& draft) const;
  // A general's hex: out of the enemy's first-turn reach where his side has such a hex (his side's rear
  // area first, then his own area, then any of his side's hexes), else with a unit of his side; a
  // transport placed before him takes him (load) unless it stands in reach while a hex out of it is left.
  // Where the rules say what could close with his troops, he joins one of them (joining) where no hex is
  // out of reach or where nothing could close with it: not a battery, foot before horse (a squadron
  // seeks the charges that take him into melee), the fewest enemy units closing with it, then the fewest
  // reaching its hex. Of equal hexes the farthest from the enemy. -1 when no area has a hex for him.
  int32_t chooseGeneralHex(uint32_t unit, const components::Blueprint& blueprint, const std::string& areaName,
                           uint32_t side, const PlacedUnits& placed, const HexRanking& ranking, bool& load,
                           uint32_t& joining);
  // Joins the general to the unit as the join order leaves them: the unit in its form that takes a general,
  // he in its free slot and linked to it, on its hex. False, and nothing changed, where the unit has no
  // such form or slot.
  bool joinGeneral(uint32_t general, uint32_t unit);
  // Gives the unit he leads its form without a general back, and frees both; nothing where he leads none.
  void unjoinGeneral(uint32_t general);
  // Gives the unit the parts of the form where they differ from those of the form it had.
  void takeForm(uint32_t unit, const components::Blueprint* was, const components::Blueprint& form);
  // Chooses the placed general's hex (and unit) again as the battle now stands; true when it changed.
  bool placeGeneralAgain(uint32_t general, const std::string& areaName, uint32_t side,
                         const PlacedUnits& placed, const HexRanking& ranking);
  bool reachKnown() const { return enemyReach_ != nullptr; }
  // The first hex of the area where a transport placed before stands that the unit may board.
  // -1 when there is none.
  int32_t boardingHex(const components::Blueprint& blueprint, const staticmodel::Area& area, uint32_t side,
                      const PlacedUnits& placed);
  // The hex the unit takes in the area, boarding a transport placed before when it can; when the area
  // holds no hex where the unit may stand, the nearest such hex of the side's other areas. -1 when the
  // area is unknown or empty, -2 when the side has no hex left where the unit may stand.
  // The unit waits off the map meanwhile.
  int32_t chooseHex(uint32_t unit, const components::Blueprint& blueprint, const std::string& areaName,
                    uint32_t side, const PlacedUnits& placed, const HexRanking& ranking, bool& load);
  bool isGeneral(uint32_t unit) const;
  // The set-up would let the unit (waiting off the map) stand on the hex as it stands now, the hex holds
  // no other unit but a general it joins (or, for a general, no general), and the set-up would still let
  // each unit there stand there with this one beside it.
  bool mayStandOn(uint32_t unit, int32_t hex);
  // Puts the unit, with the entities linked to it, at the position.
  void moveUnit(uint32_t unit, const engine::Vector3F& to);
  uint32_t spawnFromDraft(const components::Blueprint& blueprint, const components::ComponentSlots& draft,
                          const engine::Vector3F& position, uint32_t side, uint32_t id);
  void boardTransport(uint32_t unit, uint32_t side);
  void logReport(const ArmySpecChoice& army, const std::set<int32_t>& reserves, float percentage);
  // The blueprint used for placement checks and its movement ability.
  const components::Blueprint& placementBlueprint(const components::Blueprint& blueprint) const;
  const gamerules::MovementAbility* abilityOf(const components::Blueprint& blueprint) const;
  template <typename T> void shuffle(std::vector<T>& items);

  state::EntityManager& entities_;
  state::Spawner& spawner_;
  core::PlayerManager& players_;
  components::BlueprintManager& blueprints_;
  logic::PositionInfo& positions_;
  logic::EntityInfo& entityInfo_;
  gamerules::Die& die_;
  const staticmodel::World* world_ = nullptr;
  const staticmodel::Mod& mod_;
  EnemyReach* enemyReach_ = nullptr;
  // The minimal-standard generator (multiplier 48271).
  std::minstd_rand shuffler_;
};

} // namespace armies
