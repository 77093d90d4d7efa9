// A map with the movement services wired as the composition root wires them: movement and entity
// information over the entity store, and the three movement abilities; plus builders of units.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/AirMovementAbility.h"
#include "game/gamerules/LandMovementAbility.h"
#include "game/gamerules/SeaMovementAbility.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <string>

namespace rulestest
{

// Foot stack with foot and horse; horse may only pass horse; a camp ends a move; nothing passes a
// wall; streams and hedges cost foot 2 and horse 3 to cross.
inline std::string movementModChange(const std::string& extraSet = "")
{
  // In interpenetrationtypes the outer name is the occupant and the lists name the movers it
  // admits. A mover under moving has to stop (camp), under movingNoStop may go on (foot), under
  // movingCannotStop may only pass (horse on horse), and one that is not listed is blocked (wall).
  // extraSet follows the last member after a comma, so it must hold bare members:
  // "hillsEndMovement": true ends the text as "hillheight": 10, "hillsEndMovement": true}}.
  return R"({"set": {
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff", "blocksLineOfSight": true}, {"tilename": "blocked"}],
    "interpenetrationtypes": {
      "foot": {"moving": [], "movingNoStop": ["foot", "horse"]},
      "horse": {"moving": [], "movingNoStop": ["foot"], "movingCannotStop": ["horse"]},
      "camp": {"moving": ["foot", "horse"], "movingNoStop": []},
      "wall": {"moving": [], "movingNoStop": []},
      "stream": {"moving": [], "movingNoStop": ["foot", "horse"], "moveCosts": {"foot": 2, "horse": 3}}},
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "cost": 2, "disordering": true},
      "Marsh": {"ends-movement": "OnEnter"},
      "Impassable": {"ends-movement": "None"},
      "DenseWoods": {"ends-movement": "OnEnterAndLeave", "cost": 3}},
    "hexsideterrains": {
      "Stream": {"drawmode": "WholeHex64", "interpenetrationtype": "stream", "hexterraineffect": "OnEnterAndLeave"},
      "DefensiveWall": {"drawmode": "EdgeJoiningDirected", "interpenetrationtype": "wall"},
      "Hedge": {"drawmode": "EdgeJoiningNonDirected", "interpenetrationtype": "stream"}},
    "hillheight": 10)" +
         (extraSet.empty() ? std::string() : ", " + extraSet) + "}}";
}

// Secondary terrain ids of that mod.
inline constexpr int32_t LIGHT_WOODS = 1;
// These ids are not positions in the mod's list: Marsh is second there but has id 3, and
// DenseWoods is fourth but has id 2.
inline constexpr int32_t DENSE_WOODS = 2;
inline constexpr int32_t MARSH = 3;
// The mod gives this terrain ends-movement None, yet land and sea steps into it are expected to be
// Blocked, so the block does not come from that setting.
inline constexpr int32_t IMPASSABLE_GROUND = 6;
// Hex terrain ids.
inline constexpr int32_t WATER = 2;
// Hex terrain ids match the zero-based positions in hexterrains: open 0, beach 1, water 2, cliff
// 3, blocked 4. Keep them in step when that list changes.
inline constexpr int32_t CLIFF = 3;
inline constexpr int32_t BLOCKED = 4;
// Hex-side types.
inline constexpr int32_t ROAD = 0;
inline constexpr int32_t WALL = 1;
inline constexpr int32_t STREAM = 3;
inline constexpr int32_t PAVED_ROAD = 8;
inline constexpr int32_t HEDGE = 11;

// Call rules.makeWorld before placing units or building a context. Then place and alter the units,
// and build the context last.
class MovementRig
{
public:
  explicit MovementRig(const std::string& extraSet = "") : rules(movementModChange(extraSet)) {}

  const staticmodel::InterpenetrationType* type(const std::string& name) const
  {
    return rules.mod->interpenetrationTypes().find(name);
  }

  // The side entity of a side number.
  components::SideComponent& sideRecord(uint32_t side)
  {
    // The side number is also the entity id of the side, so a repeated call finds the record made
    // earlier and keeps its visibility flags.
    if (auto* existing = rules.get<components::SideComponent>(side, components::Side))
    {
      return *existing;
    }
    rules.store.createEntityWithId(side, 0);
    auto& record = rules.add<components::SideComponent>(side);
    // One flag per hex, 36 on a 6 x 6 map, all starting as unseen. This reads the hex count, so
    // the world must exist by now.
    record.visibleHexes.assign(static_cast<std::size_t>(rules.world->hexCount()), false);
    return record;
  }

  // A unit of a side in the hex, of an interpenetration type (empty: none), with strength 1.
  uint32_t unit(int32_t hex, uint32_t side, const std::string& typeName, bool zoc = false)
  {
    // Makes sure that the side's record exists, so that context() can find it for this unit later.
    sideRecord(side);
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    auto& obstruction = rules.add<components::ObstructionComponent>(id);
    obstruction.interpenetrationType = typeName.empty() ? nullptr : type(typeName);
    auto& hits = rules.add<components::HitPointsComponent>(id);
    // A strength above zero makes the unit count as living; a test that needs a wreck sets current
    // to 0 afterwards.
    hits.current = 1;
    hits.full = 1;
    hits.zoc = zoc;
    return id;
  }

  // An object without side or strength, of an interpenetration type.
  uint32_t object(int32_t hex, const std::string& typeName)
  {
    // With neither allegiance nor hit points, the object can affect a step only through its type.
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::ObstructionComponent>(id).interpenetrationType = type(typeName);
    return id;
  }

  // The step of a mover from one hex to another as a search sets it up.
  gamerules::MoverContext context(uint32_t mover, int32_t from, int32_t to)
  {
    // Hands moveInfo the current world on each call; a test that uses only terrainStepResult has
    // to do this itself.
    moveInfo.setWorld(rules.world.get());
    gamerules::MoverContext c;
    c.world = rules.world.get();
    c.fromHex = from;
    c.toHex = to;
    const staticmodel::Hex* fromHex = rules.world->hexAt(from);
    // An origin off the map has no hex to measure from, so the direction becomes -1.
    c.direction = fromHex != nullptr ? fromHex->directionTo(rules.world->hexAt(to)) : -1;
    c.mover = mover;
    // A mover without an allegiance keeps the context's default side and side record.
    if (const auto* allegiance = rules.get<components::AllegianceComponent>(mover, components::Allegiance))
    {
      c.side = allegiance->side;
      c.sideRecord = rules.get<components::SideComponent>(c.side, components::Side);
    }
    if (const auto* obstruction = rules.get<components::ObstructionComponent>(mover, components::Obstruction))
    {
      // The type and the mask are copied, so changing them on the component later needs a new
      // context. The quality and side records are held as pointers, and edits to them show
      // through.
      c.interpenetrationType = obstruction->interpenetrationType;
      c.neighbourMask = obstruction->neighbourMask;
    }
    c.quality = rules.get<components::QualityComponent>(mover, components::Quality);
    c.troopCategory = static_cast<int32_t>(entityInfo.troopCategory(mover));
    return c;
  }

  // Members are built in declaration order, and the services below take references into rules, so
  // it has to stay first.
  RulesWorld rules;
  testsupport::RecordingReplaySystem replay{rules.store, rules.entityFactory, blueprints, *rules.mod,
                                            rules.positions};
  scripting::EventManager events;
  components::BlueprintManager blueprints{rules.entityFactory};
  logic::EntityInfo entityInfo{rules.store, replay, rules.positions, *rules.mod, blueprints, events};
  logic::MoveInfo moveInfo{rules.store, rules.positions, events, *rules.mod};
  // Land takes references to moveInfo and entityInfo, so both are declared above it.
  gamerules::LandMovementAbility land{rules.store,
                                      rules.mod->secondaryHexTerrains(),
                                      rules.mod->hexSideTerrains(),
                                      moveInfo,
                                      rules.positions,
                                      entityInfo,
                                      *rules.mod};
  // Air and sea receive only the store and the positions; the map reaches them through the context
  // or the world argument.
  gamerules::AirMovementAbility air{rules.positions, rules.store};
  gamerules::SeaMovementAbility sea{rules.store, rules.positions};
};

} // namespace rulestest
