/*
 * Links the game's services together, loads a scenario or a saved state into them and takes it out
 * again. The GameServices constructor makes the links and registers the systems; load then reads a
 * file through stateBuilder, takes over its world and script and hands the world to the services.
 * One game is held at a time, so closeGame must run before another load can succeed. GameRoot
 * creates the services only when its mod could be built.
 */
#include "game/core/shell/GameRoot.h"

#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"

#include <initializer_list>
#include <map>
#include <set>

namespace core
{

// Makes an object for each service the options leave null, so that the references in GameServices
// have something to bind to. With options.client set and the other two null, owned.client stays
// empty and only windows and inGameUI are created.
GameServices::Owned GameServices::headlessStandIns(const GameRootOptions& options)
{
  Owned owned;
  if (options.client == nullptr)
  {
    owned.client = std::make_unique<net::Client>();
  }
  if (options.windows == nullptr)
  {
    owned.windows = std::make_unique<menuui::WindowManager>();
  }
  if (options.inGameUI == nullptr)
  {
    owned.inGameUI = std::make_unique<gameui::InGameUI>();
  }
  return owned;
}

// The parameter is moved into options_, so everything after it reads options_ and not the
// moved-from options. Members initialise in declaration order: options_ and owned_ must stay
// declared before client, windows and inGameUI, which bind to their contents.
GameServices::GameServices(staticmodel::SideSpecList& sideSpecs, const staticmodel::Mod& gameMod,
                           Config& settings, GameRootOptions options)
    : options_(std::move(options)), owned_(headlessStandIns(options_)), sides(sideSpecs), mod(gameMod),
      config(settings), client(options_.client ? *options_.client : *owned_.client),
      windows(options_.windows ? *options_.windows : *owned_.windows),
      inGameUI(options_.inGameUI ? *options_.inGameUI : *owned_.inGameUI)
{
  // The links that construction order cannot give.
  systemManager.setEntityManager(store);
  config.setCommandManager(commands);
  store.setPositionInfo(positions);
  replaySystem.setEntityInfo(entityInfo);
  combatInfo.setEntityInfo(entityInfo);
  replaySystem.setOrderDispatcher(dispatcher);
  replaySystem.setInGameUI(inGameUI);
  entityInfo.setCombatFactory(&combatFactory);
  entityInfo.setCombatInfo(&combatInfo);
  entityInfo.setOrderQueries(&orderQueries);
  moveInfo.setOrderQueries(&orderQueries);
  replaySystem.setPlayerManager(players);
  accelerator.setPlayerManager(&players);
  // The callback asks players at the time of the call, so its answers follow whichever game is
  // loaded.
  gameQueries.setPlayerInfo([this](uint32_t side) { return players.isAISide(side); }, &entityInfo);
  trees.setPlayerManager(&players);
  moveSystem.setEntityLinkSystem(&entityLinkSystem);
  registerSystems();
}

GameServices::~GameServices()
{
  closeGame();
  // The settings store outlives the command registry it registered its commands with.
  config.detachCommandManager();
}

void GameServices::registerSystems()
{
  // The order every simulation step updates them in. The systems of the windowed program (drawing,
  // effects, sound) take their places when it builds them.
  for (systems::System* system : std::initializer_list<systems::System*>{
           &moveSystem,
           &entityLinkSystem,
           &fogOfWarSystem,
           &behaviourTreeSystem,
           &rangedWeaponSystem,
           &closeWeaponSystem,
           &projectileSystem,
           &scriptUISystem,
           &controlPointSystem,
           // drawing, unit statistics, static drawing (windowed program)
           &replaySystem,
           // emitters, sound (windowed program)
           // remnants
           // floating items (windowed program)
           // anti-aircraft fire
           &deploymentSystem,
       })
  {
    systemManager.addSystem(system);
  }
}

bool GameServices::startScenario(const std::string& fullPath)
{
  return load(fullPath, false);
}

bool GameServices::loadSavedState(const std::string& fullPath)
{
  return load(fullPath, true);
}

// Shared by both ways of starting. world_ is set only after a successful read, so a failed load
// leaves the services free for another try.
bool GameServices::load(const std::string& fullPath, bool savedGame)
{
  if (world_ != nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Game already loaded.");
    return false;
  }
  // The mode and the base directory are set before the read, because the builder is the handler
  // that readFile works with.
  stateBuilder.setLiveState(savedGame);
  if (!savedGame)
  {
    stateBuilder.baseDirectory = z2d::utils::directoryOf(fullPath);
  }
  z2d::utils::NestedJsonReader json;
  const bool read = json.readFile(fullPath, &stateBuilder);
  if (!read || !stateBuilder.succeeded())
  {
    // Drops whatever a failed read left behind, so that the next attempt does not start on top of
    // it.
    stateBuilder.reset();
    store.clear();
    return false;
  }
  world_ = stateBuilder.releaseWorld();
  script_ = stateBuilder.releaseScript();
  if (!savedGame)
  {
    replaySystem.reseedDie();
  }

  // The new world reaches every service.
  const staticmodel::World& world = *world_;
  store.setWorld(&world);
  spawner.setWorld(&world);
  systemManager.scenarioLoaded(world);
  gameQueries.setWorld(&world);
  std::set<uint32_t> aiSides;
  for (const auto& [side, difficulty] : stateBuilder.aiSides())
  {
    (void)difficulty;
    aiSides.insert(side);
  }
  const std::map<uint32_t, std::string> netSides(stateBuilder.netSides().begin(),
                                                 stateBuilder.netSides().end());
  players.setUpGame(world, aiSides, netSides, stateBuilder.netInstanceId());
  entityInfo.setWorld(&world);
  moveInfo.setWorld(&world);
  combatInfo.setWorld(&world);
  if (!savedGame)
  {
    // Raised once the services have the world, so that a handler can query them; a saved state
    // does not raise it.
    events.raise(scripting::EventData(scripting::events::PreGameStart));
  }
  // The reset has to wait until here: the sides and the net instance id were still read from the
  // builder above.
  stateBuilder.reset();
  return true;
}

// Undoes load while world_ is still alive: the services let go of the world first and it is
// destroyed last. Without a loaded game it does nothing, so the destructor can call it
// unconditionally.
void GameServices::closeGame()
{
  if (world_ == nullptr)
  {
    return;
  }
  store.clear();
  // The sink is detached before script_ is destroyed, so that no event is delivered to a script
  // that is gone.
  events.setScriptSink(nullptr);
  script_.reset();
  players.gameClosed();
  store.clearWorld();
  spawner.clearWorld();
  gameQueries.clearWorld();
  entityInfo.reset();
  moveInfo.reset();
  combatInfo.setWorld(nullptr);
  sharedAICache.clear();
  systemManager.gameClosed();
  world_.reset();
}

// Zero or a negative count runs nothing.
void GameServices::runFrames(int32_t frames)
{
  for (int32_t frame = 0; frame < frames; ++frame)
  {
    speed.tick(true);
  }
}

GameRoot::GameRoot(Config& config, GameRootOptions options) : mod(sides, false, 1.0f, 1.0f)
{
  // On this path game_ stays null.
  if (!mod.isBuilt())
  {
    logger_log(LOG_LEVEL_WARNING, "Could not build mod.");
    return;
  }
  game_ = std::make_unique<GameServices>(sides, mod, config, std::move(options));
}

bool GameRoot::searchBundle(const std::string& bundle)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
  {
    return false;
  }
  // The entries are plain concatenations, so bundle needs its trailing "/": "app/" gives
  // "app/art/sd/", "app/art/" and "app/".
  files->assignSearchDirectories({bundle + "art/sd/", bundle + "art/", bundle});
  return true;
}

} // namespace core
