#pragma once
// The simulation half of the game's composition root: every long-lived service of a game (static
// data, entity store, rules information, scripting, replay and network step exchange, orders and
// players, the simulation systems in their update order), built in a fixed order over a built mod
// and wired to each other. Drawing, sound and windows are the windowed program's; headless, the
// battle screen and the window manager are their do-nothing forms. It also loads a scenario or a
// saved state and steps the simulation, as the game flow and the frame loop do.

#include "game/ai/AIPlayer.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/armies/ArmySession.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/DeploymentPlanner.h"
#include "game/armies/EntityGroup.h"
#include "game/armies/RecentArmySaves.h"
#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/Sprite.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BlueprintManager.h"
#include "game/core/Config.h"
#include "game/core/ResourceManager.h"
#include "game/gamerules/AirMovementAbility.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/EraFactory.h"
#include "game/gamerules/LandMovementAbility.h"
#include "game/gamerules/SeaMovementAbility.h"
#include "game/gamerules/base/Die.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/LoadScreen.h"
#include "game/menuui/WindowManager.h"
#include "game/net/Client.h"
#include "game/net/PasswordStore.h"
#include "game/net/PlayerList.h"
#include "game/orders/AIAccelerator.h"
#include "game/orders/FirstTurnReach.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/TreeOrderQueries.h"
#include "game/replay/RemoteStepQueue.h"
#include "game/replay/ReplaySystem.h"
#include "game/replay/StateWriter.h"
#include "game/scores/AchievementManager.h"
#include "game/scores/BattleReport.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Script.h"
#include "game/scripting/Timer.h"
#include "game/scripting/commands/StateCommands.h"
#include "game/scripting/queries/GameQueries.h"
#include "game/shell/ComponentFactories.h"
#include "game/shell/OrderLogDisplays.h"
#include "game/shell/Session.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/state/ReplayBuilder.h"
#include "game/state/SpawnableManager.h"
#include "game/state/Spawner.h"
#include "game/state/StateBuilder.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"
#include "game/systems/AntiAircraftSystem.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/CloseWeaponSystem.h"
#include "game/systems/ControlPointSystem.h"
#include "game/systems/DeploymentSystem.h"
#include "game/systems/EntityLinkSystem.h"
#include "game/systems/FogOfWarSystem.h"
#include "game/systems/MoveSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/ProjectileSystem.h"
#include "game/systems/RangedWeaponSystem.h"
#include "game/systems/ScriptUISystem.h"
#include "game/systems/SpeedController.h"
#include "game/systems/SystemManager.h"
#include "game/utils/KeyDescriptions.h"

#include <functional>
#include <memory>
#include <string>

namespace core
{

// The setting that holds the 32-character text the legacy scores' key is made from; empty (the
// default) leaves the legacy scores unread.
inline constexpr const char* LEGACY_SCORES_KEY = "legacy-scores-key";

// What the caller may put in place of the root's own choices.
struct GameRootOptions
{
  // Builds the computer player of a side in place of the computer player's library, which plays the
  // computer's sides when none is given (its draws seeded with nonRuleSeed).
  PlayerManager::ComputerPlayerFactory computerPlayers;
  // The clock the library's computer players read for the least length of their turns and for their
  // thinking time (none: the machine's steady clock). A headless battle hands in one that follows
  // the simulated time, so that the players decide the same however fast the machine runs.
  ai::MillisecondClock computerPlayerClock;
  // The user logged in to the multiplayer service (none: the client's user).
  PlayerManager::LoggedInUser loggedInUser;
  // Stand-ins for the services the windowed program or a test provides; null: the headless forms.
  net::Client* client = nullptr;
  menuui::WindowManager* windows = nullptr;
  // Makes the window manager over the game's commands, script methods and timer, for a caller whose
  // windows run the game's commands; used when no window manager is given. The root owns what it makes.
  std::function<std::unique_ptr<menuui::WindowManager>(const staticmodel::Mod&, scripting::CommandManager&,
                                                       const scripting::QueryManager&, scripting::Timer&)>
      makeWindows;
  gameui::InGameUI* inGameUI = nullptr;
  menuui::LoadScreen* loadScreen = nullptr;
  // The keyboard whose held pan keys scroll the camera; null: no key scrolling.
  menuui::KeyHandler* keyHandler = nullptr;
  // Ends the program when the "exit" command runs; headless, nothing.
  std::function<void()> requestExit;
  // The seed of the randomness that is not a rule of the game.
  uint32_t nonRuleSeed = 1;
  // The seed of the deployment planner's hex shuffles, which spread an army over equally good hexes. The
  // program draws it from the clock (or from the die given), so that an army battle is set up anew each
  // run; headless runs and tests keep a fixed one.
  uint32_t placementSeed = 1;
  // The program's start-up choices (application shell): the mod's display name for the welcome line
  // (none: no line), and the art set the mod sizes its art by.
  std::string modName;
  bool hdMode = false;
  float contentScale = 1.0f;
  float generalScale = 1.0f;
  // The program's application delegate hands the system's memory warnings to the resource manager;
  // without one (headless) the root observes them itself.
  bool memoryWarningsThroughDelegate = false;
};

// Every service of a game over a built mod. The sides, the mod and the settings store must outlive
// it. Members are built in declaration order, which is the order the game needs them in.
class GameServices
{
public:
  GameServices(staticmodel::SideSpecList& sides, const staticmodel::Mod& mod, Config& config,
               GameRootOptions options = {});
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // Starts a scenario through the game flow (its state path as the game names it, or a full path)
  // and, headless, finishes it at once: true when the game is loaded and play has begun. A game must
  // be closed before another is started or loaded.
  bool startScenario(const std::string& path, const state::StartSetup& options = {});
  // Loads the saved game of that name in "savedgames/" the same way.
  bool loadSavedGame(const std::string& name);
  // Closes the loaded game; every service forgets it.
  void closeGame();
  // Runs display frames as the battle screen does: while no load is under way, each advances the
  // simulation by the steps the speed controller gives (one at the default speed) and the
  // frame-counted timers by one; every frame ticks the frame timer of the root's own client.
  void runFrames(int32_t frames);
  // The frame tick of the root's own client alone, for frames whose simulation the battle screen's
  // input handler runs: the client's batch checks, resends and held turn upload go on in a battle.
  void tickClientFrame();
  // The end of a finished battle as the objectives and score windows take it: the battle report is
  // built and written to the run log; the local side's score is recorded (against the computer only
  // when won, and then the achievements that count won scenarios are checked). Null, and nothing
  // recorded, while no game is over.
  std::unique_ptr<scores::BattleReport> concludeBattle();

  const staticmodel::World* world() const { return session.world(); }
  const scripting::Script* script() const { return session.script(); }

private:
  struct Owned
  {
    std::unique_ptr<net::Client> client;
    // The frame timer of the root's own client; null when the caller gave a client.
    scripting::Timer* clientTimer = nullptr;
    std::unique_ptr<menuui::WindowManager> windows;
    std::unique_ptr<gameui::InGameUI> inGameUI;
    std::unique_ptr<menuui::LoadScreen> loadScreen;
  };
  static Owned headlessStandIns(const GameRootOptions& options, const staticmodel::Mod& mod);
  // The multiplayer client's user unless the caller names another source.
  PlayerManager::LoggedInUser loggedInUser();
  PlayerManager::ComputerPlayerFactory computerPlayerFactory();
  void registerSystems();
  // Points the client at the server the settings name, when they name a valid one.
  void useConfiguredServer();
  // Without a battle screen of the caller's, the root keeps the local side's possible orders current
  // as actions start and end and turns change, as the screen does for its side.
  void followOrderListEvents();
  void rebuildLocalOrders();
  GameRootOptions options_;
  Owned owned_;

public:
  staticmodel::SideSpecList& sides;
  const staticmodel::Mod& mod;
  Config& config;
  net::Client& client;
  gameui::InGameUI& inGameUI;
  menuui::LoadScreen& loadScreen;
  // The randomness that is not a rule of the game.
  systems::NonRuleRandom nonRuleRandom{options_.nonRuleSeed};

  // The map and the art information.
  staticmodel::StaticItemSpecManager staticItems;
  state::WorldBuilder worldBuilder{mod, staticItems};
  art::ArtInfo artInfo;
  art::FrameAnimationManager frameSets{artInfo};

  // The entity store and the rules' information.
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  components::BlueprintManager blueprints{entityFactory};
  logic::PositionInfo positions{store};
  gamerules::Die die;
  logic::CombatInfo combatInfo{store, blueprints, mod, positions};

  // Scripting: the game's queries are registered before any script is parsed.
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::GameQueries gameQueries{queries, store, config, positions, die, combatInfo};
  scripting::EventManager events;
  state::SpawnableManager spawnables{entityFactory};
  logic::MoveInfo moveInfo{store, positions, events, mod};
  state::Spawner spawner{store, blueprints, events, positions, moveInfo, combatInfo, mod};
  scripting::StateCommands stateCommands{store, spawnables, spawner, commands, events};
  staticmodel::WeaponSpecManager weapons;
  scripting::Timer timer{commands};
  // The windows: the caller's, one made over the services above, or the headless manager.
private:
  std::unique_ptr<menuui::WindowManager> madeWindows_{
      options_.windows == nullptr && options_.makeWindows
          ? options_.makeWindows(mod, commands, queries, timer)
          : nullptr};

public:
  menuui::WindowManager& windows{options_.windows ? *options_.windows
                                 : madeWindows_   ? *madeWindows_
                                                  : *owned_.windows};

  // The network step exchange and the replay record.
  replay::RemoteStepQueue remoteSteps{weapons};
  systems::ReplaySystem replaySystem{store, entityFactory, events, weapons,    combatInfo,
                                     timer, die,           client, remoteSteps};
  state::ReplayBuilder replayBuilder{entityFactory, replaySystem, blueprints};

  // The state reader.
  staticmodel::DataPackList dataPacks;
  state::StateBuilder stateBuilder{entityFactory, worldBuilder, store,   spawnables,    blueprints, commands,
                                   events,        queries,      spawner, replayBuilder, dataPacks};
  logic::EntityInfo entityInfo{store, replaySystem, positions, mod, blueprints, events};

  // Movement rules and the component readers with the static data they resolve names with.
  gamerules::LandMovementAbility land{
      store, mod.secondaryHexTerrains(), mod.hexSideTerrains(), moveInfo, positions, entityInfo, mod};
  gamerules::AirMovementAbility air{positions, store};
  gamerules::SeaMovementAbility sea{store, positions};
  staticmodel::ModelSpecManager modelSpecs{artInfo};
  art::ModelResourceManager modelResources{frameSets, artInfo, &events};
  // Frees model art, frames and textures on a memory warning or the command "freeResources".
  ResourceManager resources{commands, [this](bool lowMemory) { modelResources.freeArt(lowMemory); }};
  staticmodel::FormationLayoutManager layouts;
  // The battle's event log: it queues its lines until the battle window gives it its controls.
  // The probable outcomes of space-era combats, told by the combat analysis and the event log.
  gameui::SpaceRangedAnalysis spaceRangedAnalysis{store, entityInfo, combatInfo, positions, mod};
  gameui::SpaceCloseAnalysis spaceCloseAnalysis{store, entityInfo};
  gameui::EventLogView eventLog{config,     spaceRangedAnalysis, spaceCloseAnalysis, store,        mod,
                                combatInfo, positions,           entityInfo,         replaySystem, events};
  behaviours::BehaviourTreeLibrary trees{blueprints, &replaySystem, mod,      events,    weapons,
                                         store,      &combatInfo,   &spawner, &eventLog, die};
  staticmodel::TransporterSpecManager transporters;
  ComponentFactories factories{entityFactory, sides, mod,
                               ComponentFactoryServices{land, air, sea, weapons, modelSpecs, modelResources,
                                                        layouts, transporters, trees}};

  // Game flow: speed, orders and players.
  SpeedController speed{systemManager, timer, config};
  orders::AIAccelerator accelerator{store, positions, speed, events};
  // The event log tells the probable outcome of each dispatched attack; the battle screen's action
  // points follow every dispatched order.
  OrderLogDisplays orderDisplays{eventLog, inGameUI};
  orders::OrderDispatcher dispatcher{store, replaySystem, entityInfo, accelerator, &orderDisplays};
  // The computer players' long path searches share one node pool, one finder and the region maps.
  ai::LongDistanceHexPathPool pathPool;
  ai::ReachableRegionCache regionCache{pathPool};
  ai::PathFinder pathFinder{pathPool};
  gamerules::CombatFactory combatFactory{mod, store, entityInfo, positions, combatInfo};
  orders::TreeOrderQueries orderQueries{store, mod, combatInfo, entityInfo, positions, replaySystem};
  PlayerManager players{store,
                        dispatcher,
                        mod,
                        combatFactory,
                        combatInfo,
                        entityInfo,
                        positions,
                        moveInfo,
                        blueprints,
                        commands,
                        replaySystem,
                        spawnables,
                        computerPlayerFactory(),
                        loggedInUser()};
  // The local player's scores, statistics and achievements; the local player itself is made (and its
  // store loaded) once every service it watches exists.
  scores::LocalPlayerCollection localPlayers{mod.achievementDefinitions(), store, players, events};
  scores::AchievementManager achievements{mod.achievementDefinitions(), localPlayers};
  // The battle's key bindings: the player's from the settings over the mod's defaults. The battle
  // screen's window offers them to the keyboard and the keyboard window rebinds them.
  menuui::ConfigurableKeys rebindableKeys{mod};
  z2d::utils::KeyDescriptions keyNames;
  menuui::KeyMap inGameKeys{queries, commands,        "bind-ingame ", "bind-ingame-alternate ",
                            config,  &rebindableKeys, keyNames};
  // Where each side looks on the map; the scenario scripts' camera commands move it. Headless it has
  // no input handler or sound, and only keeps the sides' view centres.
  gameui::CameraHandler camera{mod, store, players, nullptr, options_.keyHandler, commands};
  // Handed to the battle screen by the windowed program.
  std::unique_ptr<gamerules::EraFactory> eraFactory = gamerules::makeEraFactory(mod);
  state::StateWriter stateWriter{store, spawnables, replaySystem, players};

  // Armies: the templates, the deployment of chosen and carried armies and the campaign bookkeeping.
  armies::EntityGroupBuilder groupBuilder{entityFactory};
  armies::EntityGroupList entityGroups{groupBuilder, blueprints};
  armies::ArmySpecList armySpecs{entityGroups, sides};
  // Where the enemy could fire in its first turn, by the move listing and weapon reach of the rules: the
  // planner keeps generals out of it.
  orders::FirstTurnReach enemyReach{store, mod, combatInfo, entityInfo, positions, moveInfo, replaySystem};
  armies::DeploymentPlanner deploymentPlanner{
      store, spawner, players, blueprints, positions, entityInfo, die, mod, options_.placementSeed};
  armies::RecentArmySaves recentArmySaves{config};
  armies::ArmySession armySession{mod,
                                  blueprints,
                                  deploymentPlanner,
                                  recentArmySaves,
                                  armySpecs,
                                  [this] { return nonRuleRandom.next(); },
                                  players,
                                  store};

  // The game flow.
  Session session{Session::Services{stateBuilder,
                                    windows,
                                    inGameUI,
                                    systemManager,
                                    replaySystem,
                                    players,
                                    store,
                                    commands,
                                    stateWriter,
                                    entityInfo,
                                    moveInfo,
                                    combatInfo,
                                    loadScreen,
                                    gameQueries,
                                    mod,
                                    config,
                                    blueprints,
                                    armySession,
                                    events,
                                    client,
                                    timer,
                                    stateCommands,
                                    options_.requestExit,
                                    regionCache,
                                    eventLog,
                                    localPlayers}};

  // The simulation systems, made here and registered in registerSystems() in the order every step
  // updates them.
  systems::BehaviourTreeSystem behaviourTreeSystem{
      store,         events,  positions, &entityInfo, &combatInfo, &moveInfo, trees,
      &replaySystem, nullptr, commands,  blueprints,  &spawner,    mod};
  systems::MoveSystem moveSystem{store,  mod,   behaviourTreeSystem, entityInfo, positions,
                                 events, speed, nonRuleRandom};
  systems::EntityLinkSystem entityLinkSystem{store, mod, moveSystem, events, speed};
  systems::FogOfWarSystem fogOfWarSystem{events, store, positions, &mod};
  systems::CloseWeaponSystem closeWeaponSystem{
      store, behaviourTreeSystem, events, mod, combatInfo, positions, entityInfo, players, replaySystem, die};
  systems::ScriptUISystem scriptUISystem{store, windows, commands};
  systems::ControlPointSystem controlPointSystem{events, store, modelSpecs, modelResources, positions};
  systems::DeploymentSystem deploymentSystem{events, store, positions, entityInfo, die};
  systems::RangedWeaponSystem rangedWeaponSystem{store, blueprints, mod, behaviourTreeSystem, events};
  // Projectiles and their shadows as the map would draw them; headless, only recorded.
  art::RecordedFrames projectileFrames;
  art::SpriteLayer projectileLayer;
  systems::ProjectileSystem projectileSystem{
      store,           events,           mod,     combatInfo, positions, entityInfo,   frameSets,
      projectileLayer, projectileFrames, spawner, spawnables, players,   replaySystem, die};
  systems::AntiAircraftSystem antiAircraftSystem{events, store, entityInfo, positions, combatInfo, die};

  // Online play: the players the lobby knows by name and the passwords it logs in with. The client
  // talks to the server the setting "multiplayer-server" names (a root ending in "/api/"), else to
  // the game's own.
  net::PlayerList netPlayers;
  z2d::utils::PasswordStore passwords;
};

// The setting that names the multiplayer server's root, as "http://host:port/api/".
inline constexpr const char* MULTIPLAYER_SERVER = "multiplayer-server";

// The whole root: the sides and the mod read through the file service's search paths, then, when the
// mod is built, every service. When it is not, "Could not build mod." is logged and nothing else is
// built.
class GameRoot
{
public:
  explicit GameRoot(Config& config, GameRootOptions options = {});
  GameRoot(const GameRoot&) = delete;
  GameRoot& operator=(const GameRoot&) = delete;

  // Points the file service at a bundle folder (ending in "/") as the program does: its
  // standard-definition art, its shared art, then the bundle itself. False without a file service.
  static bool searchBundle(const std::string& bundle);

  bool isBuilt() const { return game_ != nullptr; }
  // The services; only when built.
  GameServices& game() { return *game_; }

  staticmodel::SideSpecList sides;
  staticmodel::Mod mod;

private:
  std::unique_ptr<GameServices> game_;
};

} // namespace core
