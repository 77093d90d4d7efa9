/*
 * Builds a complete world on a small map, so tests can drive movement and read the results from
 * components and from the lists the move system leaves. A test makes units or figures, calls load,
 * pushes turn or speed requests, then runs steps or updates the move system alone. The requests
 * wait in queues held by the behaviour-tree system until the move system takes them up. Members
 * hold references to ones declared above them, so their declaration order is also the order in
 * which the rig can be built.
 */
#pragma once
// A small map with the move, entity-link and behaviour-tree systems registered in the order of a
// running game (move first, links second), the model art that sets turn rates, and helpers that
// make units, aircraft and formation groups.

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/EntityInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/ParserContext.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/EntityLinkSystem.h"
#include "game/systems/MoveSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/SpeedController.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/FixedMovementAbility.h"
#include "tests/support/RecordingReplaySystem.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace motiontest
{

using gamerules::MovementAbilityType;

// One simulation step, and half a turn in radians.
constexpr float DT = systems::STEP_LENGTH;
constexpr float PI = 3.14159265f;

// Models: "walker" with 12 standing frames (turns pi/2 per unit of time), "blocky" with 6, "rider"
// (locked to its parent, 12 frames), "horse" with two attachment points and "mounted" (a rider
// without attachment points), "offset" (placed by z order only).
inline bool writeArt(const staticmodel::testing::ModBundle& bundle)
{
  // Each key joins a model's base texture name to its standing frame count, which sets the turn
  // rate: 3 x 2 pi / frames per unit of time. Walker's 12 give pi/2, so pi/12 in a step; blocky's
  // 6 give pi, so pi/6 in a step.
  bundle.write("data/artinfo.json", R"({"animations": {"walker_standing/": 12, "blocky_standing/": 6,
    "rider_standing/": 12, "horse_standing/": 12, "mounted_standing/": 12, "offset_standing/": 12},
    "substitutions": {}})");
  bundle.write("data/models/walker.json", R"({"basetexturename": "walker"})");
  bundle.write("data/models/blocky.json", R"({"basetexturename": "blocky"})");
  bundle.write("data/models/rider.json", R"({"basetexturename": "rider", "locked-to-parent": true})");
  // The order of the points counts, because link numbers children from 0: the first child linked
  // names the point at y 0.1, the second the one at y -0.1.
  bundle.write("data/models/horse.json",
               R"({"basetexturename": "horse", "attachmentpoints": [[0, 0.1, 0.2], [0, -0.1, 0.2]]})");
  bundle.write("data/models/mounted.json", R"({"basetexturename": "mounted"})");
  bundle.write("data/models/offset.json",
               R"({"basetexturename": "offset", "formation-member-offset-only-affects-z-order": true})");
  bundle.write("data/blueprints/figure.json", R"({"components": {}})");
  bundle.write("data/blueprints/other-figure.json", R"({"components": {}})");
  // The result is constant; it exists so that a member initialiser can call this function.
  return true;
}

// The inverse of headingOf, within -pi to pi. North, (0, 1), gives pi/2 and east, (1, 0), gives 0;
// the length of the vector does not matter.
inline float angleOf(const engine::Vector2F& v)
{
  return std::atan2(v.y, v.x);
}
inline engine::Vector2F headingOf(float angle)
{
  return {std::cos(angle), std::sin(angle)};
}

class MotionRig
{
public:
  // A map of columns x rows flat open hexes, with the elevations given per hex index.
  explicit MotionRig(uint32_t seed = 7, int32_t columns = 8, int32_t rows = 8,
                     const std::vector<rulestest::HexValues>& values = {})
      : random(seed)
  {
    rules.makeWorld(columns, rows, values);
    // The two systems need each other. The link system takes the move system in its constructor,
    // so the move system, built first, can only be told of the links here.
    move.setEntityLinkSystem(&links);
    rules.systemManager.addSystem(&move);
    rules.systemManager.addSystem(&links);
    rules.systemManager.addSystem(&trees);
    auto counter = std::make_unique<components::TurnCounterComponent>();
    // The plain pointer is taken before the store receives ownership. Tests use it to mark
    // entities as acting, which keeps idle aircraft from hovering.
    turnCounter = counter.get();
    rules.store.addComponent(std::move(counter), 1);
  }
  // Runs while all members are still alive. They are then destroyed in reverse order, the systems
  // before the store and the system manager inside rules.
  ~MotionRig() { rules.systemManager.gameClosed(); }
  // Members refer to one another, so a copy would hold systems still working on the first rig's
  // store.
  MotionRig(const MotionRig&) = delete;
  MotionRig& operator=(const MotionRig&) = delete;

  state::EntityManager& store() { return rules.store; }
  // Call this after making the units a test starts with: land units are set on the ground here.
  // One made later keeps its given height until an EntitySpawned event is raised for it.
  void load() { rules.systemManager.scenarioLoaded(*rules.world); }
  void step(int32_t count = 1)
  {
    for (int32_t i = 0; i < count; ++i)
    {
      // Updates every registered system, unlike a direct call to move.update, after which the
      // lists meant for the link system can still be read.
      rules.systemManager.update(false, systems::STEP_LENGTH);
    }
  }

  float ground(float x, float y) const { return rules.world->elevationModel().heightAt(x, y); }
  engine::Vector3F& position(uint32_t id)
  {
    // Gives a reference for reading or overwriting in place. The entity must have the component,
    // as there is no null check; the same holds for facing and motion.
    return rules.get<components::PositionComponent>(id, components::Position)->position;
  }
  engine::Vector2F& facing(uint32_t id)
  {
    return rules.get<components::FacingComponent>(id, components::Facing)->direction;
  }
  components::MoveComponent& motion(uint32_t id)
  {
    return *rules.get<components::MoveComponent>(id, components::Move);
  }
  components::ModelDrawComponent* draw(uint32_t id)
  {
    // Returned as a pointer because a unit made with an empty model name has no such component.
    return rules.get<components::ModelDrawComponent>(id, components::ModelDraw);
  }

  // A unit facing north in the hex, with Move limits and a movement ability of the kind.
  uint32_t unit(int32_t hex, MovementAbilityType kind = MovementAbilityType::Land, float maxSpeed = 1.0f,
                float maxAcceleration = 2.0f, const std::string& model = "walker", float height = 0.0f)
  {
    const uint32_t id = rules.entityInHex(hex, height);
    rules.add<components::FacingComponent>(id).direction = {0.0f, 1.0f};
    auto& m = rules.add<components::MoveComponent>(id);
    m.maxSpeed = maxSpeed;
    m.maxAcceleration = maxAcceleration;
    rules.add<components::MobilityComponent>(id).movementAbility = ability(kind);
    giveModel(id, model);
    return id;
  }
  void giveModel(uint32_t id, const std::string& model)
  {
    // An empty name adds no draw component at all, which differs from a component without a model
    // resource; tests use both cases.
    if (!model.empty())
    {
      rules.add<components::ModelDrawComponent>(id).modelResource =
          resources.getResource(specs.modelSpec(model));
    }
  }
  const gamerules::MovementAbility* ability(MovementAbilityType kind) const
  {
    // Kinds other than Air and Sea get the land ability. Units of one kind share a single object
    // owned by the rig.
    return kind == MovementAbilityType::Air ? &air : kind == MovementAbilityType::Sea ? &sea : &land;
  }

  // A layout of figures at the given (x, y) places, facing ahead or as given (radians).
  const staticmodel::FormationLayout& layout(const std::vector<engine::Vector2F>& places,
                                             const std::vector<float>& facings = {})
  {
    std::vector<staticmodel::FormationFigure> figures;
    for (std::size_t i = 0; i < places.size(); ++i)
    {
      // Only the first figure gets the true flag here. The default angle, pi/2, points along +y,
      // which is straight ahead. When facings are given there must be at least one per place,
      // since they are read by the same index.
      figures.emplace_back(engine::Vector3F(places[i].x, places[i].y, 0.0f), i == 0, true,
                           facings.empty() ? 1.5707964f : facings[i]);
    }
    layouts.push_back(std::make_unique<staticmodel::FormationLayout>(std::move(figures), "test", "walker",
                                                                     !facings.empty()));
    // The reference stays valid when more layouts are added, as the vector moves its pointers and
    // not the layouts themselves.
    return *layouts.back();
  }

  // A figure standing at a point, facing north, made of the blueprint "figure" unless given.
  uint32_t figure(const engine::Vector3F& at, const std::string& model = "walker",
                  const std::string& blueprint = "figure")
  {
    // A figure gets neither a Move nor a Mobility component, so unlike a unit it has no speed
    // limits or movement ability of its own.
    const uint32_t id = rules.store.createEntity();
    rules.add<components::PositionComponent>(id).position = at;
    rules.add<components::FacingComponent>(id).direction = {0.0f, 1.0f};
    giveModel(id, model);
    rules.store.setBlueprint(id, blueprints.getBlueprint(blueprint, false));
    return id;
  }

  // Links the children to the parent, child i naming figure (or attachment) i.
  components::ChildLinksComponent& link(uint32_t parent, const std::vector<uint32_t>& children,
                                        const staticmodel::FormationLayout* formation, bool permanent = true)
  {
    auto* existing = rules.get<components::ChildLinksComponent>(parent, components::ChildLinks);
    components::ChildLinksComponent& links =
        existing != nullptr ? *existing : rules.add<components::ChildLinksComponent>(parent);
    // Replaced on every call, so a second call for the same parent must pass the layout again or
    // it becomes null. An empty child list is allowed and just gives the parent its layout.
    links.formationLayout = formation;
    for (uint32_t child : children)
    {
      components::ChildLink entry;
      entry.entity = child;
      // Read before the push, so numbering carries on across calls: after two children, the next
      // one linked gets 2.
      entry.attachment = static_cast<int32_t>(links.links.size());
      entry.permanent = permanent;
      links.links.push_back(entry);
      rules.add<components::ParentLinkComponent>(child).parent = parent;
    }
    return links;
  }

  // Gives the unit a path-move record following a straight curve from a to b.
  behaviours::PathMoveActionData& followPath(uint32_t id, const engine::Vector2F& a,
                                             const engine::Vector2F& b)
  {
    auto* tree = rules.get<components::BehaviourTreeComponent>(id, components::BehaviourTree);
    if (tree == nullptr)
    {
      tree = &rules.add<components::BehaviourTreeComponent>(id);
    }
    behaviours::PathMoveActionData& record = behaviours::pathMoveRecordOf(*tree);
    // The hex list is the same whatever a and b are; only the curve carries the two points.
    record.path = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{0, 1});
    record.curve = std::make_unique<behaviours::Path>(a, b);
    return record;
  }

  void turn(uint32_t id, const engine::Vector2F& to, float factor = 1.0f)
  {
    // Takes effect at the next move update and covers one step's turn at most, so a long turn
    // needs a request per step. A zero direction is skipped, and longer vectors count as unit
    // ones.
    trees.turnRequests().push({id, to.x, to.y, factor});
  }
  // The speed is a target, capped at the unit's maximum, and 0 asks for a stop. Inside the map it
  // is approached within the acceleration limit: at 0.6, stopping from speed 1 takes 10 steps.
  void speedUp(uint32_t id, float speed) { trees.speedRequests().push({id, speed}); }

  rulestest::RulesWorld rules;
  // Initialised after rules, which owns the bundle, and before artInfo and the managers, so the
  // files exist by the time those are constructed.
  bool artWritten = writeArt(rules.bundle);
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager resources{frameSets, artInfo};
  std::vector<std::unique_ptr<staticmodel::FormationLayout>> layouts;
  testsupport::FixedMovementAbility land{MovementAbilityType::Land};
  testsupport::FixedMovementAbility air{MovementAbilityType::Air};
  testsupport::FixedMovementAbility sea{MovementAbilityType::Sea};
  scripting::EventManager events;
  components::BlueprintManager blueprints{rules.entityFactory};
  testsupport::RecordingReplaySystem replay{rules.store, rules.entityFactory, blueprints, *rules.mod,
                                            rules.positions};
  logic::EntityInfo entityInfo{rules.store, replay, rules.positions, *rules.mod, blueprints, events};
  staticmodel::WeaponSpecManager weapons;
  gamerules::Die die;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  // Several collaborators are null here and in the tree system below, so trees run on this rig
  // have to do without them.
  behaviours::BehaviourTreeLibrary library{blueprints,  nullptr, *rules.mod, events,  weapons,
                                           rules.store, nullptr, nullptr,    nullptr, die};
  systems::BehaviourTreeSystem trees{rules.store, events,  rules.positions, &entityInfo, nullptr,
                                     nullptr,     library, nullptr,         nullptr,     commands,
                                     blueprints,  nullptr, *rules.mod};
  core::testing::WritableFolder folder;
  core::Config config;
  scripting::Timer timer{commands};
  // Shared by the move and link systems, so one setFastMode call reaches both.
  core::SpeedController speed{rules.systemManager, timer, config};
  // Seeded by the constructor and the source of the hover phase: equal seeds give identical
  // heights.
  systems::NonRuleRandom random;
  systems::MoveSystem move{rules.store,     *rules.mod, trees, entityInfo,
                           rules.positions, events,     speed, random};
  systems::EntityLinkSystem links{rules.store, *rules.mod, move, events, speed};
  components::TurnCounterComponent* turnCounter = nullptr;
};

} // namespace motiontest
