// A small battlefield for the combat rules: a mod with hand-picked modifier tables, a map, an entity
// store with unit positions, the combat queries, and helpers that add components to units.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/Order.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace combattest
{

// Amounts chosen so that each modifier can be told apart in a total; fractional ones show where the
// rules drop fractions. extraSet: further members of the mod, written as JSON members.
inline std::string combatModChange(const std::string& era = "Napoleonic", const std::string& extraSet = "")
{
  // The extra members go in front of "era" and get their comma here, so extraSet must not end with
  // one; when it is empty, neither text nor comma is added. Both arguments are pasted in unescaped
  // and must already be valid JSON text.
  return R"({"set": {)" + (extraSet.empty() ? std::string() : extraSet + ",") + R"(
    "era": ")" +
         era + R"(",
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff"}, {"tilename": "blocked"}],
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "soft-cover": "Partial"},
      "DenseWoods": {"ends-movement": "None", "soft-cover": "Full"},
      "Marsh": {"ends-movement": "None"}},
    "napoleonicrangedmodifiers": {
      "PartialCover": {"amount": 1, "description": "partial cover"},
      "FullCover": {"amount": 2, "description": "full cover"},
      "Levy": {"amount": -2, "description": "levy"},
      "Raw": {"amount": -0.5, "description": "raw"},
      "Veteran": {"amount": 7.5, "description": "veteran"},
      "Elite": {"amount": 1, "description": "elite"},
      "DefenderColumn": {"amount": -1, "description": "column"},
      "DefenderOpenOrder": {"amount": 1, "description": "open order"},
      "DefensiveHexEdgeTerrain": {"amount": 3, "description": "wall"},
      "FarmWallOrFence": {"amount": 1, "description": "fence"},
      "LowAmmo": {"amount": -0.5, "description": "low ammunition"},
      "attacksbyhp": [1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6]},
    "napoleonicclosemodifiers": {
      "Uphill": {"amount": 1, "description": "uphill"},
      "InBuilding": {"amount": 2, "description": "in building"},
      "BehindDefensiveHexEdgeTerrain": {"amount": 2, "description": "behind wall"},
      "BehindFarmWall": {"amount": 1, "description": "behind farm wall"},
      "BehindFence": {"amount": 1, "description": "behind fence"},
      "BehindHedge": {"amount": 1, "description": "behind hedge"},
      "AttackingFlank": {"amount": 2, "description": "flank"},
      "InDitchOrStream": {"amount": -1, "description": "in stream"},
      "Levy": {"amount": -2, "description": "levy"},
      "Raw": {"amount": -1, "description": "raw"},
      "Veteran": {"amount": 1, "description": "veteran"},
      "Elite": {"amount": 2, "description": "elite"},
      "WithGeneral": {"amount": 1, "description": "with general"},
      "AdjacentGeneral": {"amount": 1, "description": "adjacent general"},
      "InfantryUnformed": {"amount": -2, "description": "unformed"},
      "CavalryNotInOpen": {"amount": -2, "description": "cavalry not in open"},
      "CavalryVsSquare": {"amount": -4, "description": "cavalry against square"},
      "CavalryVsLine": {"amount": 2, "description": "cavalry against line"},
      "ColumnVsSquare": {"amount": -2, "description": "column against square"},
      "ColumnVsLine": {"amount": 1, "description": "column against line"},
      "LineVsSquare": {"amount": 1, "description": "line against square"},
      "CavalryVsInfantryInBuilding": {"amount": -3, "description": "cavalry against building"},
      "WithGeneralVeteran": {"amount": 2, "description": "with veteran general"}},
    "leadershipmodifiers": {
      "WithFriendlyGeneral": {"amount": 1, "description": "with general"},
      "AdjacentToFriendlyGeneral": {"amount": 1, "description": "adjacent general"},
      "CurrentStrengthPointLoss": {"amount": -1, "description": "strength lost"},
      "InBuildings": {"amount": 1, "description": "in buildings"},
      "HitFromShooting": {"amount": -1, "description": "hit"},
      "NetHitFromMelee": {"amount": -1, "description": "melee"},
      "FootAttackedByMounted": {"amount": -1, "description": "horse"},
      "AttemptToFormSquare": {"amount": -1, "description": "forming square"},
      "ChargedByLancers": {"amount": -1, "description": "lancers"},
      "ChargedFrom2Hexes": {"amount": -2, "description": "2 hexes"},
      "ChargedFrom4Hexes": {"amount": -4, "description": "4 hexes"},
      "ChargedFrom5Hexes": {"amount": -5, "description": "5 hexes"},
      "WithGeneralPoor": {"amount": 0, "description": "poor general"},
      "WithGeneralVeteran": {"amount": 2, "description": "veteran general"},
      "WithGeneralElite": {"amount": 3, "description": "elite general"},
      "AdjacentGeneralVeteran": {"amount": 1, "description": "adjacent veteran"},
      "AdjacentGeneralElite": {"amount": 2, "description": "adjacent elite"},
      "General2AwayVeteran": {"amount": 1, "description": "veteran 2 away"},
      "General2AwayElite": {"amount": 1, "description": "elite 2 away"},
      "General3AwayElite": {"amount": 1, "description": "elite 3 away"}},
    "napoleonictroops": {
      "Infantry": {"description": "Infantry", "abbr": "Inf", "modifiers": [0, 1, 2, 0, 2, -1, -1, -1, 0]},
      "Artillery": {"description": "Artillery", "abbr": "Art", "modifiers": [-1, 0, 2, 0, 2, -2, -2, -2, -1]},
      "Lancers": {"description": "Lancers", "abbr": "Lan", "modifiers": [1, 2, 2, 0, 2, 0, 0, 0, 1]},
      "LightCavalry": {"description": "Hussars", "abbr": "Hus", "modifiers": [0, 2, 2, 0, 2, -1, -1, -1, 0]}}
  }})";
}

// A Charge order, as a charging unit's behaviour tree holds it.
class ChargeOrder : public orders::Order
{
public:
  explicit ChargeOrder(uint32_t unit) : unit_(unit) {}
  int32_t type() const override { return orders::Charge; }
  uint32_t entity() const override { return unit_; }
  std::string describe() const override { return "charge"; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  // Comparing type and entity through the base interface is enough, because the unit is the only
  // data this order holds.
  bool equals(const Order& other) const override { return other.type() == type() && other.entity() == unit_; }
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<ChargeOrder>(unit_); }
  // Writes nothing to the builder: union type 0 is the FlatBuffers NONE value, and the offset 0
  // goes with it.
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder&, uint8_t& unionType) const override
  {
    unionType = 0;
    return 0;
  }

private:
  uint32_t unit_;
};

// A die whose next draws pass the test: the first of the states 1, 2, ... that does. The test sees a
// copy of the die, so the die returned has drawn nothing yet.
inline gamerules::Die dieWhere(const std::function<bool(gamerules::Die&)>& draws)
{
  // The search always starts at 1 and goes upwards, so a test that depends only on the die gets
  // the same die in every run. Its cost grows with the number of draws asked for: if the rolls are
  // evenly spread, four given six-sided faces fit about one state in 1296, and eight about one in
  // 1.7 million, which comes near the limit.
  for (uint32_t state = 1; state < 5000000u; ++state)
  {
    gamerules::Die die;
    die.restoreStateText(std::to_string(state));
    // The test draws from this copy. Handing it the die itself would return a die that is already
    // past the wanted rolls.
    gamerules::Die trial = die;
    if (draws(trial))
    {
      return die;
    }
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with a
  // default die.
  ADD_FAILURE() << "No die state draws as asked";
  return gamerules::Die();
}

// A die whose next six-sided rolls are the given faces.
inline gamerules::Die dieRollingD6(const std::vector<int>& faces)
{
  // Capturing the faces by reference is enough, since dieWhere has finished calling the test when
  // it returns. An empty list accepts state 1 at once; a face outside 1 to 6 matches no roll and
  // runs the whole search before it fails.
  return dieWhere(
      [&faces](gamerules::Die& die)
      {
        for (int face : faces)
        {
          if (die.rollD6() != face)
          {
            return false;
          }
        }
        return true;
      });
}

// Every event raised on the bus, copied out by the records the combat rules raise.
class EventLog
{
public:
  explicit EventLog(scripting::EventManager& events)
  {
    // The handler keeps a pointer to this log, so the log must stay at its address for as long as
    // events are raised on the bus.
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == scripting::events::LeadershipTest)
          {
            // The event id tells which record type stands behind the base pointer, so each cast
            // must stay under the check for its own id. Events with other ids are ignored.
            leadershipTests.push_back(static_cast<const scripting::EventDataUII&>(*event));
          }
          else if (event->event == scripting::events::Hit)
          {
            hits.push_back(static_cast<const scripting::EventDataHit&>(*event));
          }
          else if (event->event == scripting::events::CloseCombat)
          {
            closeCombats.push_back(static_cast<const scripting::EventDataCloseCombat&>(*event));
          }
        });
  }

  // Each list keeps the order in which its events were raised, but the order between two lists is
  // not recorded.
  std::vector<scripting::EventDataUII> leadershipTests;
  std::vector<scripting::EventDataHit> hits;
  std::vector<scripting::EventDataCloseCombat> closeCombats;
};

// Base fixture for the combat rules' tests. Its constructor builds the mod and joins the queries,
// but leaves the map to makeMap, which a test or derived fixture calls before it asks anything
// that needs the world. Units are then built up in steps: place, add for further components, and
// arm with a spec from weapon.
class CombatWorld : public ::testing::Test
{
protected:
  explicit CombatWorld(const std::string& era = "Napoleonic", const std::string& extraSet = "")
      : rules(combatModChange(era, extraSet))
  {
    // combatInfo is declared before entityInfo and so cannot take it in its own initialiser; the
    // link is made here, once both exist.
    combatInfo.setEntityInfo(entityInfo);
  }

  // Runs before any member is destroyed, so the components go while the queries, the replay system
  // and the weapon specs their links point to still exist.
  ~CombatWorld() override { store.clear(); }

  // A map of columns x rows hexes; hexes past the given values are open and flat.
  void makeMap(int32_t columns, int32_t rows, const std::vector<staticmodel::testing::HexValues>& values = {})
  {
    rules.makeWorld(columns, rows, values);
    // Both queries hold the world by plain pointer, so they must be given it again for each new
    // map.
    combatInfo.setWorld(world.get());
    entityInfo.setWorld(world.get());
  }

  int32_t at(int32_t column, int32_t row) const { return rules.at(column, row); }

  // An entity at the centre of the hex (a point off the map for -1) on the side.
  uint32_t place(int32_t hex, uint32_t side = 0)
  {
    // A negative hex has no centre, so the entity is first made in hex 0 and its position is then
    // overwritten with a point off the map.
    const uint32_t id = rules.entityInHex(std::max(hex, 0));
    if (hex < 0)
    {
      rules.get<components::PositionComponent>(id, components::Position)->position = {-50.0f, -50.0f, 0.0f};
    }
    auto allegiance = std::make_unique<components::AllegianceComponent>();
    // The side is set before the component is moved into the store, because the local pointer is
    // empty afterwards.
    allegiance->side = side;
    store.addComponent(std::move(allegiance), id);
    return id;
  }

  // Adds a default component of the class to the entity and returns it to be filled in.
  template <class T> T& add(uint32_t id) { return rules.add<T>(id); }

  // The unit carries out a Charge order.
  void charge(uint32_t id)
  {
    add<components::BehaviourTreeComponent>(id).order = std::make_shared<ChargeOrder>(id);
  }

  // A weapon file's spec: its "attacks" array and any further members.
  const staticmodel::RangedWeaponSpec* weapon(const std::string& name, const std::string& attacks,
                                              const std::string& extra = "")
  {
    rapidjson::Document document;
    // The extra members need no leading comma. With attacks "[]" and extra "\"a\": 1" the text
    // becomes {"projectile": "ball", "attacks": [], "a": 1}.
    const std::string text =
        R"({"projectile": "ball", "attacks": )" + attacks + (extra.empty() ? "" : ", " + extra) + "}";
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    // Specs are held by unique_ptr, so the pointer returned here stays valid when later weapons
    // make the vector grow. The fixture owns them; callers must not delete them.
    weapons.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return weapons.back().get();
  }

  // Gives the entity one RangedWeapon entry of the weapon.
  components::WeaponLink& arm(uint32_t id, const staticmodel::RangedWeaponSpec* spec, int32_t group = 0)
  {
    auto* component =
        static_cast<components::RangedWeaponComponent*>(store.getComponent(id, components::RangedWeapon));
    // The component is made for the first weapon only; arming the unit again adds a link to the
    // same component.
    if (component == nullptr)
    {
      component = &add<components::RangedWeaponComponent>(id);
    }
    components::WeaponLink link;
    link.spec = spec;
    link.group = group;
    component->links.push_back(link);
    // The reference points into the links vector, and arming the same unit again can move its
    // elements. Fill in the link before the next call for that unit.
    return component->links.back();
  }

  // The order of the members from here on matters: each is built from those above it and destroyed
  // before them. The bus comes first, because the log and entityInfo both take it.
  scripting::EventManager events;
  EventLog eventLog{events};
  rulestest::RulesWorld rules;
  // These four are other names for members of rules, not copies. As world refers to the unique_ptr
  // itself, it shows the new map after makeMap, and is used as *world or world.get().
  state::EntityManager& store = rules.store;
  logic::PositionInfo& positions = rules.positions;
  std::unique_ptr<staticmodel::Mod>& mod = rules.mod;
  std::unique_ptr<staticmodel::World>& world = rules.world;
  components::BlueprintManager blueprints{rules.entityFactory};
  // Takes the mod by dereferencing the pointer during construction, so rules must already have
  // built it by then.
  testsupport::RecordingReplaySystem replay{store, rules.entityFactory, blueprints, *mod, positions};
  logic::CombatInfo combatInfo{store, blueprints, *mod, positions};
  logic::EntityInfo entityInfo{store, replay, positions, *mod, blueprints, events};
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> weapons;
};

} // namespace combattest
