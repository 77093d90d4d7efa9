/*
 * Stands up one complete world for ticking a single action by hand. The constructor registers the
 * extra component factories, builds the map and subscribes a recorder to the event manager. A test
 * then places units with mover or standing, ticks a node with the shared context, and reads the
 * outcome from the request queues, the unit's tree component and the recorded events. Nothing here
 * carries out a posted request, so a test moves units itself between ticks. The queries and the
 * context refer to members of the same rig, so declaration order matters and the map is replaced
 * through makeWorld.
 */
#pragma once
// A small battlefield for the unit-action tests: a map, an entity store with its position, movement
// and entity queries, the replay system, the request queues and the context that actions are ticked
// with, blueprint files written into the private bundle, and a recorder of raised events with their
// arguments.

#include "game/behaviours/BehaviourContext.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/systems/RequestQueue.h"
#include "tests/game/gamerules/MovementRig.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <array>
#include <string>
#include <vector>

namespace actiontest
{

// One raised event: its number and, for the shapes of up to three numbers, those numbers.
struct Raised
{
  int32_t event = -1;
  // Wide enough to hold both an unsigned entity number such as 0xFFFFFFFF and a negative hex such
  // as -1 without changing either.
  std::vector<int64_t> args;
  std::string text;
  // Compares number, arguments and text together, so a test can match a whole event, as in
  // {ChangeHexes, {id, from, to}, ""}.
  bool operator==(const Raised& other) const = default;
};

class ActionRig
{
public:
  // With movementMod the mod has the movement rules' interpenetration types, terrain and hex sides.
  explicit ActionRig(const std::string& modSet = "", int32_t columns = 8, int32_t rows = 8,
                     bool movementMod = false)
      : rules(movementMod ? rulestest::movementModChange(modSet) : rulestest::rulesModChange(modSet))
  {
    // The factories are members declared ahead of the rules world, so they already exist here;
    // they are registered before a test can add a component of their types.
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &morphableFactory, &napoleonicFactory, &hitPointsFactory, &moraleFactory, &victoryFactory,
             &selectableFactory, &qualityFactory})
    {
      rules.entityFactory.addFactory(*factory);
    }
    makeWorld(columns, rows);
    // The subscription captures this rig's address, so the rig has to stay where it was built for
    // as long as events are raised.
    events.subscribeAll([this](const scripting::EventData* event) { record(*event); });
  }

  // A new map, handed to every query.
  const staticmodel::World& makeWorld(int32_t columns, int32_t rows,
                                      const std::vector<rulestest::HexValues>& values = {},
                                      rulestest::WorldParts parts = {})
  {
    // The new map has to exist before the pointers below are taken, since each of them is read
    // from rules.world.
    rules.makeWorld(columns, rows, values, std::move(parts));
    entityInfo.setWorld(rules.world.get());
    moveInfo.setWorld(rules.world.get());
    // The context holds a plain pointer, as the two queries do; calling rules.makeWorld directly
    // would leave all three on the previous map.
    context.world = rules.world.get();
    return *rules.world;
  }

  int32_t at(int32_t column, int32_t row) const { return rules.at(column, row); }
  engine::Vector2F centre(int32_t hex) const { return rules.world->gridGeometry().hexCentre(hex); }

  // A unit in the hex with Position, Facing (towards +x), Move and a BehaviourTree component.
  uint32_t mover(int32_t hex, uint32_t side = 1)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::FacingComponent>(id).direction = engine::Vector2F(1.0f, 0.0f);
    auto& move = rules.add<components::MoveComponent>(id);
    // These two limits enter the expected numbers of the tests: the descent in the unloading tests
    // is worked out from 0.5 and 0.3.
    move.maxSpeed = 0.5f;
    move.maxAcceleration = 0.3f;
    rules.add<components::AllegianceComponent>(id).side = side;
    rules.add<components::MobilityComponent>(id);
    rules.add<components::BehaviourTreeComponent>(id);
    return id;
  }
  // A unit of the side standing in the hex, with Obstruction and hit points.
  uint32_t standing(int32_t hex, uint32_t side, uint32_t hits = 3, bool leader = false)
  {
    // Gets no Move or BehaviourTree component, so such a unit can block, threaten or be a target,
    // but must not be passed to tree().
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    rules.add<components::ObstructionComponent>(id);
    auto& points = rules.add<components::HitPointsComponent>(id);
    points.current = hits;
    points.full = 3;
    rules.add<components::QualityComponent>(id).leader = leader;
    return id;
  }
  void place(uint32_t id, const engine::Vector2F& point)
  {
    // Sets the height to zero as well, so this suits ground units; an aircraft moved this way
    // would land.
    get<components::PositionComponent>(id, components::Position)->position = {point.x, point.y, 0.0f};
    // The position was written straight into the component, so the position query has to be told
    // that its record of who stands where is out of date.
    rules.positions.invalidateOccupancy();
  }
  template <typename T> T* get(uint32_t id, components::ComponentType type) const
  {
    return rules.get<T>(id, type);
  }
  components::BehaviourTreeComponent& tree(uint32_t id) const
  {
    // Dereferences without a check: the unit must have the component, which mover adds.
    return *get<components::BehaviourTreeComponent>(id, components::BehaviourTree);
  }

  // A blueprint file in data/blueprints/ with the given components text.
  void blueprint(const std::string& name, const std::string& components)
  {
    rules.bundle.write("data/blueprints/" + name + ".json", R"({"components": {)" + components + "}}");
  }
  const components::Blueprint* find(const std::string& name) { return blueprints.getBlueprint(name, false); }

  std::vector<int32_t> eventsRaised() const
  {
    // Keeps the order in which the events were raised, with repeats.
    std::vector<int32_t> numbers;
    for (const Raised& r : raised)
    {
      numbers.push_back(r.event);
    }
    return numbers;
  }
  std::vector<Raised> raisedOf(int32_t event) const
  {
    std::vector<Raised> found;
    for (const Raised& r : raised)
    {
      if (r.event == event)
      {
        found.push_back(r);
      }
    }
    return found;
  }
  void clearQueues()
  {
    // Empties the turn, speed, drift, contact and close-attack queues. Facings, fires and climbs
    // keep their entries, so a test that counts those clears them itself.
    turns.clear();
    speeds.clear();
    drifts.clear();
    contacts.clear();
    closeAttacks.clear();
  }

  // Declared before the entity factory that holds them, so that they outlive it.
  components::MorphableComponentFactory morphableFactory;
  components::NapoleonicDefenceComponentFactory napoleonicFactory;
  components::HitPointsComponentFactory hitPointsFactory;
  components::MoralePointsComponentFactory moraleFactory;
  components::VictoryPointsComponentFactory victoryFactory;
  components::SelectableComponentFactory selectableFactory;
  components::QualityComponentFactory qualityFactory;
  rulestest::RulesWorld rules;
  // From here down to the context each object is handed members declared above it, so moving one
  // up would pass on something not yet constructed.
  components::BlueprintManager blueprints{rules.entityFactory};
  testsupport::RecordingReplaySystem replay{rules.store, rules.entityFactory, blueprints, *rules.mod,
                                            rules.positions};
  scripting::EventManager events;
  logic::EntityInfo entityInfo{rules.store, replay, rules.positions, *rules.mod, blueprints, events};
  logic::MoveInfo moveInfo{rules.store, rules.positions, events, *rules.mod};
  systems::RequestQueue<systems::TurnRequest> turns;
  systems::RequestQueue<systems::FacingRequest> facings;
  systems::RequestQueue<systems::SpeedRequest> speeds;
  systems::RequestQueue<systems::FireRequest> fires;
  systems::RequestQueue<systems::ContactRequest> contacts;
  systems::RequestQueue<systems::CloseAttackRequest> closeAttacks;
  systems::RequestQueue<systems::DriftRequest> drifts;
  systems::RequestQueue<systems::ClimbRequest> climbs;
  // Filled by position; the nullptr entries leave those parts unset, and an action that needs one
  // of them cannot be ticked with this rig as it stands.
  behaviours::BehaviourContext context{rules.store,  rules.positions, &entityInfo, nullptr, &moveInfo,
                                       nullptr,      events,          nullptr,     &replay, nullptr,
                                       turns,        facings,         speeds,      fires,   contacts,
                                       closeAttacks, drifts,          climbs,      {}};
  // Grows for the life of the rig; clearQueues does not touch it.
  std::vector<Raised> raised;

private:
  void record(const scripting::EventData& event)
  {
    Raised r{event.event, {}, {}};
    // The signature tells which data class the event really is, so each cast below must name the
    // class belonging to its case.
    switch (event.recordSignature())
    {
    case scripting::signatureU:
      r.args = {static_cast<const scripting::EventDataU&>(event).arg0};
      break;
    case scripting::signatureUU:
    {
      const auto& e = static_cast<const scripting::EventDataUU&>(event);
      r.args = {e.arg0, e.arg1};
      break;
    }
    case scripting::signatureUII:
    {
      const auto& e = static_cast<const scripting::EventDataUII&>(event);
      r.args = {e.arg0, e.arg1, e.arg2};
      break;
    }
    case scripting::signatureUUI:
    {
      const auto& e = static_cast<const scripting::EventDataUUI&>(event);
      r.args = {e.arg0, e.arg1, e.arg2};
      break;
    }
    case scripting::signatureUUS:
    {
      const auto& e = static_cast<const scripting::EventDataUUS&>(event);
      r.args = {e.arg0, e.arg1};
      r.text = e.arg2;
      break;
    }
    default:
      // Other shapes are still recorded, with their number alone, so eventsRaised counts them too.
      break;
    }
    raised.push_back(r);
  }
};

} // namespace actiontest
