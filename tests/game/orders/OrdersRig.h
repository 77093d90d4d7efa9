// A small battle for the order tests: a map, a turn entity, sides with action points, units with
// behaviour trees that handle chosen order types, and the dispatcher, accelerator and player manager
// wired as the game wires them, with recording displays and computer players.
#pragma once

#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/HaveOrderCondition.h"
#include "game/behaviours/PrioritySelector.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/LandMovementAbility.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/orders/AIAccelerator.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/TreeOrderQueries.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/ParserContext.h"
#include "game/scripting/Timer.h"
#include "game/state/SpawnableManager.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/systems/SpeedController.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/gamerules/MovementRig.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orderstest
{

// What the battle screen would have been told.
struct RecordingDisplays : orders::OrderDisplays
{
  // Stores the described text rather than the order itself, so an entry keeps the wording of the
  // moment it was logged even if the order changes afterwards.
  void noteOrderInLog(const orders::Order& order) override { log.push_back(order.describe()); }
  void refreshActionPoints() override { ++refreshes; }
  void showOrderCost(const orders::Order& order) override { costs.push_back(order.actionPointCost()); }
  std::vector<std::string> log;
  int refreshes = 0;
  std::vector<int32_t> costs;
};

// Stands in for a computer side. It plays nothing and adds one to a shared counter for each
// scenario load, so a test sees loads and not merely how many players were built.
struct CountingComputerPlayer : core::ComputerPlayer
{
  explicit CountingComputerPlayer(int& loaded) : loaded(loaded) {}
  void scenarioLoaded() override { ++loaded; }
  // Refers to a counter owned elsewhere, so the counter has to outlive the player. In the rig it
  // is computerPlayersLoaded.
  int& loaded;
};

class OrdersRig
{
public:
  // A whole mod change, for rigs that bring their own mod.
  struct ModChange
  {
    // The complete text for RulesWorld. It has a type of its own because a plain string already
    // selects the other constructor, where it means only the mod settings to be wrapped.
    std::string text;
  };
  // Wraps the settings with one of two helpers, chosen by movementMod, and then delegates, so the
  // wiring below is done in one place. Action points are switched on unless a test passes its own
  // settings.
  explicit OrdersRig(const std::string& modSet = R"("actionPoints": true)", bool movementMod = false)
      : OrdersRig(
            ModChange{movementMod ? rulestest::movementModChange(modSet) : rulestest::rulesModChange(modSet)})
  {
  }
  explicit OrdersRig(const ModChange& change) : rules(change.text)
  {
    // A map must exist from the start: side() sizes its visibility list from the map and
    // setUpGame() dereferences it.
    rules.makeWorld(6, 6);
    // The accelerator goes into the dispatcher and the dispatcher into the player manager, so the
    // accelerator is built before the players exist and can only be told about them here.
    accelerator.setPlayerManager(&players);
    // The remaining links close similar circles. For example, combatFactory takes entityInfo in
    // its constructor, so entityInfo can only receive the factory once both are built.
    combatInfo.setEntityInfo(entityInfo);
    entityInfo.setCombatFactory(&combatFactory);
    entityInfo.setCombatInfo(&combatInfo);
    entityInfo.setOrderQueries(&orderQueries);
    moveInfo.setOrderQueries(&orderQueries);
  }
  // A new map, handed to the combat and entity queries too (the constructor's first map is not).
  const staticmodel::World& map(int32_t columns, int32_t rows,
                                const std::vector<rulestest::HexValues>& values = {},
                                rulestest::WorldParts parts = {})
  {
    // Call map() before side(): a side's visibility list keeps the length of the map that was
    // current when the side was made, and sees() indexes it without a check.
    const staticmodel::World& world = rules.makeWorld(columns, rows, values, std::move(parts));
    combatInfo.setWorld(&world);
    entityInfo.setWorld(&world);
    return world;
  }
  // The destructor body runs before any member is destroyed, so the game is closed while the
  // store, dispatcher and queries that the player manager was given still exist.
  ~OrdersRig() { players.gameClosed(); }

  // The entity holding the TurnCounter.
  uint32_t turnEntity(uint32_t stage, uint32_t phasing)
  {
    // Remembers the entity so that counter() can find it. After a second call counter() answers
    // for the newer entity.
    turn = rules.store.createEntity();
    auto& counter = rules.add<components::TurnCounterComponent>(turn);
    counter.state = stage;
    counter.phasingSide = phasing;
    return turn;
  }
  // Needs turnEntity() to have run, because turn starts as NO_ENTITY and the looked-up component
  // is dereferenced unchecked. It returns a reference, so tests change the stage, phasing side or
  // acting entities in place.
  components::TurnCounterComponent& counter() const
  {
    return *rules.get<components::TurnCounterComponent>(turn, components::TurnCounter);
  }

  // A side entity with the given id; with points >= 0 it carries an ActionPoints component.
  void side(uint32_t id, int points = -1)
  {
    // If the entity cannot be created, ASSERT_TRUE fails the test and leaves the method before a
    // component is added. That macro returns without a value, so this method has to stay void.
    ASSERT_TRUE(rules.store.createEntityWithId(id, state::ScenarioEntity));
    auto& record = rules.add<components::SideComponent>(id);
    // One flag for each hex of the current map, all starting as unseen; sees() turns single flags
    // on.
    record.visibleHexes.assign(static_cast<std::size_t>(rules.world->hexCount()), false);
    // Zero and negative differ: side(1, 0) makes a side that has used up its points, while side(1)
    // makes one without the component at all.
    if (points >= 0)
    {
      auto& ap = rules.add<components::ActionPointsComponent>(id);
      ap.side = id;
      ap.available = static_cast<uint32_t>(points);
      // The side entity carries its own allegiance only together with action points; a side
      // without points gets neither component.
      rules.add<components::AllegianceComponent>(id).side = id;
    }
  }
  // Only for a side made with points of 0 or more, since the result of the lookup is dereferenced.
  // The reference lets a test write to it, as in points(1) = 0.
  uint32_t& points(uint32_t side) { return rules.store.findSideActionPoints(side)->available; }
  void sees(uint32_t side, int32_t hex)
  {
    rules.get<components::SideComponent>(side, components::Side)
        ->visibleHexes[static_cast<std::size_t>(hex)] = true;
  }

  // The shared tree handling the order types given (built once per set of types).
  const behaviours::BehaviourTree* treeFor(const std::vector<int32_t>& types)
  {
    // The key is the list as given, so {0, 3} and {3, 0} build two trees. The reference matters
    // too: a first request inserts a null entry, and the assignment below fills that same entry.
    auto& tree = trees[types];
    if (tree == nullptr)
    {
      std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes;
      nodes.push_back(std::make_unique<behaviours::PrioritySelector>(0));
      // Raw pointers to the root and its children stay good while the vector grows and is moved,
      // because only the unique_ptrs move and not the nodes they own. The finished tree takes over
      // the ownership.
      behaviours::BehaviourNode* root = nodes.back().get();
      uint32_t id = 1;
      for (const int32_t type : types)
      {
        // Ids follow the position in the list, after the root's 0. For {7, 10} the condition for
        // type 7 gets id 1 and the one for type 10 gets id 2.
        nodes.push_back(std::make_unique<behaviours::HaveOrderCondition>(id++, type));
        root->addChild(nodes.back().get());
      }
      tree = std::make_unique<behaviours::BehaviourTree>(std::move(nodes), root, nullptr, "test");
    }
    return tree.get();
  }

  // A selectable unit of the side in the hex, with a tree handling the types and a Mobility.
  uint32_t unit(int32_t hex, uint32_t side, const std::vector<int32_t>& types = {0, 3, 7, 10, 11, 12, 13})
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    rules.add<components::SelectableComponent>(id);
    rules.add<components::MobilityComponent>(id);
    rules.add<components::FacingComponent>(id);
    // Units with the same types point at one tree owned by the rig. What differs per unit, such as
    // its current order or doneForTurn, sits in the component.
    rules.add<components::BehaviourTreeComponent>(id).tree = treeFor(types);
    return id;
  }
  components::BehaviourTreeComponent& tree(uint32_t id) const
  {
    return *rules.get<components::BehaviourTreeComponent>(id, components::BehaviourTree);
  }

  // A weapon spec from the members given besides its projectile, kept as long as the rig.
  const staticmodel::RangedWeaponSpec* weapon(const std::string& name, const std::string& members)
  {
    rapidjson::Document document;
    // The members follow a comma, so at least one must be given and without outer braces:
    // "spawning": true becomes {"projectile": "ball", "spawning": true}.
    const std::string text = R"({"projectile": "ball", )" + members + "}";
    document.Parse(text.c_str());
    // EXPECT is used because ASSERT cannot return from a function that yields a pointer. A failure
    // prints the whole text that was parsed.
    EXPECT_FALSE(document.HasParseError()) << text;
    // Held through unique_ptr so that pointers handed out earlier stay valid when a later weapon
    // makes the vector grow.
    weapons.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return weapons.back().get();
  }
  // Adds an entry of the weapon to the entity's RangedWeapon component (made when missing).
  components::WeaponLink& arm(uint32_t id, const staticmodel::RangedWeaponSpec* spec, int32_t group = 0)
  {
    // Looked up first, so arming an entity twice gives one component with two links.
    auto* component = rules.get<components::RangedWeaponComponent>(id, components::RangedWeapon);
    if (component == nullptr)
    {
      component = &rules.add<components::RangedWeaponComponent>(id);
    }
    components::WeaponLink& link = component->links.emplace_back();
    link.spec = spec;
    link.group = group;
    return link;
  }
  void seesAll(uint32_t side)
  {
    for (int32_t hex = 0; hex < rules.world->hexCount(); ++hex)
    {
      sees(side, hex);
    }
  }

  // Sides must have been created before this call. With both arguments empty, local players take
  // turns; aiSides names the computer's sides and netSides maps a side to its user, which makes it
  // a network game.
  void setUpGame(const std::set<uint32_t>& aiSides = {}, const std::map<uint32_t, std::string>& netSides = {})
  {
    players.setUpGame(*rules.world, aiSides, netSides, "");
  }

  // Comes first because the members below take references to its store, mod and positions. Members
  // are built in the order of declaration and destroyed in reverse, so this one also goes last.
  rulestest::RulesWorld rules;
  uint32_t turn = state::NO_ENTITY;
  std::map<std::vector<int32_t>, std::unique_ptr<behaviours::BehaviourTree>> trees;
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> weapons;
  scripting::EventManager events;
  testsupport::RecordingReplaySystem replay{rules.store, rules.entityFactory, blueprints, *rules.mod,
                                            rules.positions};
  components::BlueprintManager blueprints{rules.entityFactory};
  logic::EntityInfo entityInfo{rules.store, replay, rules.positions, *rules.mod, blueprints, events};
  logic::CombatInfo combatInfo{rules.store, blueprints, *rules.mod, rules.positions};
  gamerules::CombatFactory combatFactory{*rules.mod, rules.store, entityInfo, rules.positions, combatInfo};
  state::SpawnableManager spawnables{rules.entityFactory};
  orders::TreeOrderQueries orderQueries{rules.store, *rules.mod,      combatInfo,
                                        entityInfo,  rules.positions, replay};
  logic::MoveInfo moveInfo{rules.store, rules.positions, events, *rules.mod};
  gamerules::LandMovementAbility land{rules.store,
                                      rules.mod->secondaryHexTerrains(),
                                      rules.mod->hexSideTerrains(),
                                      moveInfo,
                                      rules.positions,
                                      entityInfo,
                                      *rules.mod};
  core::testing::WritableFolder folder;
  core::Config config;
  // From here each service is built on earlier ones: parser, commands, timer, speed, accelerator,
  // dispatcher. Moving one above what it uses would hand over an object that is not built yet.
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  scripting::Timer timer{commands};
  core::SpeedController speed{rules.systemManager, timer, config};
  orders::AIAccelerator accelerator{rules.store, rules.positions, speed, events};
  RecordingDisplays displays;
  orders::OrderDispatcher dispatcher{rules.store, replay, entityInfo, accelerator, &displays};
  // Declared before players, so it is still there while the computer players holding a reference
  // to it are destroyed.
  int computerPlayersLoaded = 0;
  // What the player manager builds for a computer side: by default a player that counts its scenario
  // loads; empty builds none.
  std::function<std::unique_ptr<core::ComputerPlayer>(uint32_t, orders::PossibleOrders&)> makeComputerPlayer =
      [this](uint32_t, orders::PossibleOrders&)
  { return std::make_unique<CountingComputerPlayer>(computerPlayersLoaded); };
  // Read through a callback rather than copied at construction, so a test can change the user
  // during a game and the next localSide() follows.
  std::string loggedInUser;
  core::PlayerManager players{rules.store,
                              dispatcher,
                              *rules.mod,
                              combatFactory,
                              combatInfo,
                              entityInfo,
                              rules.positions,
                              moveInfo,
                              blueprints,
                              commands,
                              replay,
                              spawnables,
                              [this](uint32_t side, orders::PossibleOrders& list) {
                                // Looks at the member at the time of the call, so a test can
                                // replace or empty it before setUpGame(). The check is needed
                                // because calling an empty std::function throws. Capturing this
                                // also ties the rig to its address.
                                return makeComputerPlayer ? makeComputerPlayer(side, list)
                                                          : std::unique_ptr<core::ComputerPlayer>();
                              },
                              [this] { return loggedInUser; }};
};

} // namespace orderstest
