#include "game/shell/GameRoot.h"

#include "engine/foundation/FileUtils.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/CampaignList.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/DisplayLink.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>

namespace core
{

PlayerManager::ComputerPlayerFactory GameServices::computerPlayerFactory()
{
  if (options_.computerPlayers)
  {
    return options_.computerPlayers;
  }
  // The world goes in as a call, so it is looked up when a computer player asks for it and not
  // when the factory is made.
  ai::AIPlayerServices services{store,         events,      mod,         [this] { return world(); },
                                combatFactory, combatInfo,  entityInfo,  positions,
                                moveInfo,      timer,       regionCache, blueprints,
                                pathFinder,    replaySystem};
  services.seed = options_.nonRuleSeed;
  if (options_.computerPlayerClock)
  {
    // The windowed game gives a clock that counts shown frames, so 90 frames read as 1500
    // milliseconds however long they took to draw.
    services.clock = options_.computerPlayerClock;
  }
  return ai::makeComputerPlayerFactory(services);
}

namespace
{

// What the multiplayer client the root builds for itself is made of: its own challenge store and
// frame timer, which the root's frames tick so that its batch checks and resends run.
struct HeadlessClientParts
{
  explicit HeadlessClientParts(const staticmodel::CampaignList& campaigns) : store(campaigns) {}
  // The order of these members matters: the commands are built over the queries and the timer over
  // the commands.
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  net::ChallengeStore store;
};

// The parts are a base class, listed first, because bases are built in that order: the store and
// the timer must exist before net::Client receives them, and they are destroyed after it.
class HeadlessClient : private HeadlessClientParts, public net::Client
{
public:
  explicit HeadlessClient(const staticmodel::Mod& mod)
      : HeadlessClientParts(mod.campaigns()), net::Client(store, timer, mod.multiplayerProduct(),
                                                          mod.multiplayerVersion())
  {
  }
  scripting::Timer& frameTimer() { return timer; }
};

} // namespace

GameServices::Owned GameServices::headlessStandIns(const GameRootOptions& options,
                                                   const staticmodel::Mod& mod)
{
  Owned owned;
  if (options.client == nullptr)
  {
    auto client = std::make_unique<HeadlessClient>(mod);
    // Taken before the move, while the pointer still has the derived type that offers
    // frameTimer(); moving the unique_ptr leaves the object where it is, so the timer's address
    // stays good.
    owned.clientTimer = &client->frameTimer();
    owned.client = std::move(client);
  }
  if (options.windows == nullptr && !options.makeWindows)
  {
    owned.windows = std::make_unique<menuui::WindowManager>();
  }
  if (options.inGameUI == nullptr)
  {
    owned.inGameUI = std::make_unique<gameui::InGameUI>();
  }
  if (options.loadScreen == nullptr)
  {
    owned.loadScreen = std::make_unique<menuui::LoadScreen>();
  }
  return owned;
}

PlayerManager::LoggedInUser GameServices::loggedInUser()
{
  if (options_.loggedInUser)
  {
    return options_.loggedInUser;
  }
  return [this] { return client.userName(); };
}

GameServices::GameServices(staticmodel::SideSpecList& sideSpecs, const staticmodel::Mod& gameMod,
                           Config& settings, GameRootOptions options)
    : options_(std::move(options)), owned_(headlessStandIns(options_, gameMod)), sides(sideSpecs),
      mod(gameMod), config(settings), client(options_.client ? *options_.client : *owned_.client),
      inGameUI(options_.inGameUI ? *options_.inGameUI : *owned_.inGameUI),
      loadScreen(options_.loadScreen ? *options_.loadScreen : *owned_.loadScreen)
{
  // The system's memory warning frees the art that nothing draws (the program's delegate passes it on
  // when there is one).
  if (!options_.memoryWarningsThroughDelegate)
  {
    platform::foundation::NotificationCenter::defaultCenter().addObserver(
        this, platform::uikit::kApplicationDidReceiveMemoryWarningNotification,
        [this](void*) { resources.freeResources(true); });
  }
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
  gameQueries.setPlayerInfo([this](uint32_t side) { return players.isAISide(side); }, &entityInfo);
  trees.setPlayerManager(&players);
  moveSystem.setEntityLinkSystem(&entityLinkSystem);
  stateCommands.setBehaviourTreeSystem(&behaviourTreeSystem);
  stateCommands.setControlPointSystem(&controlPointSystem);
  stateCommands.setInGameUI(&inGameUI);
  stateCommands.setCameraHandler(&camera);
  // The "addReserves" command brings reserves on through the planner that deploys the armies.
  stateCommands.setDeploymentPlanner(&deploymentPlanner);
  deploymentPlanner.setEnemyReach(&enemyReach);
  stateBuilder.setArmySession(&armySession);
  registerSystems();
  followOrderListEvents();
  useConfiguredServer();
  // The legacy scores' key is a setting, never built into the program.
  localPlayers.createLocalPlayer(achievements, mod.campaigns(), config.getString(LEGACY_SCORES_KEY));
}

// An empty setting keeps the game's own server silently; an unusable one keeps it with a warning.
// An address ending in "/api" is refused, while the same one ending in "/api/" is taken.
void GameServices::useConfiguredServer()
{
  const std::string server = config.getString(MULTIPLAYER_SERVER);
  if (server.empty())
  {
    return;
  }
  // Every endpoint is appended to the root, so it must be an address that ends in "/".
  const bool web = server.starts_with("http://") || server.starts_with("https://");
  // Rejects spaces, control characters and bytes beyond ASCII; where char is signed those bytes
  // are negative and already fail the first comparison.
  const bool printable = std::all_of(server.begin(), server.end(),
                                     [](char c) { return c > ' ' && c < 127; });
  // back() needs a non-empty string, which the early return above guarantees. A length of exactly
  // 2048 still passes.
  if (!web || !printable || server.back() != '/' || server.size() > 2048)
  {
    logger_log(LOG_LEVEL_WARNING, "The setting \"%s\" is not an http(s) address ending in \"/\"; the game's own server is used.",
               MULTIPLAYER_SERVER);
    return;
  }
  client.setServerRoot(server);
}

// Returns null while the battle is not over and the report otherwise, even when no score could be
// stored. Against a computer side only a victory is scored; without one the score is stored
// whatever the outcome.
std::unique_ptr<scores::BattleReport> GameServices::concludeBattle()
{
  // The turn counter's state 2: the game is over.
  const auto& counters = store.componentMap(components::TurnCounter);
  if (counters.empty() ||
      static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).state != 2)
  {
    return nullptr;
  }
  auto report = std::make_unique<scores::BattleReport>(store, players, session.gamePath(), mod);
  logger_log(LOG_LEVEL_INFO, "%s", report->text().c_str());
  scores::LocalPlayer* player = localPlayers.getCurrentLocalPlayer();
  if (player == nullptr)
  {
    return report;
  }
  if (report->hasComputerSide())
  {
    if (report->localOutcome() == scores::GameOutcome::Victory)
    {
      player->addScore(report->makeLocalScore());
    }
    // Runs after the score is added, and after a battle that was not won as well.
    achievements.checkCompletedScenariosHard();
    return report;
  }
  std::unique_ptr<scores::ScenarioScore> score = report->makeLocalScore();
  if (score == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Could not create local user score.");
    return report;
  }
  player->addScore(std::move(score));
  return report;
}

namespace
{
// The events after which the offered orders may have changed without a new selection.
constexpr int32_t ORDER_LIST_EVENTS[] = {scripting::events::ActionStarted, scripting::events::ActionCompleted,
                                         scripting::events::StartTurn};
} // namespace

void GameServices::followOrderListEvents()
{
  if (owned_.inGameUI == nullptr)
  {
    return;
  }
  for (int32_t event : ORDER_LIST_EVENTS)
  {
    events.subscribe(event, this, [this] { rebuildLocalOrders(); });
  }
}

void GameServices::rebuildLocalOrders()
{
  if (orders::PossibleOrders* list = players.localPossibleOrders())
  {
    list->rebuild();
  }
}

// Callbacks into this object are cut off before the game is unloaded, so an event raised during
// unloading cannot reach rebuildLocalOrders half way through destruction.
GameServices::~GameServices()
{
  platform::foundation::NotificationCenter::defaultCenter().removeObserver(this);
  for (int32_t event : ORDER_LIST_EVENTS)
  {
    events.unsubscribe(event, this);
  }
  session.unloadGame();
  // The settings store outlives the command registry it registered its commands with.
  config.detachCommandManager();
}

// The replay and anti-aircraft systems are also the anchors before which Game::buildPresentation
// inserts its own, so both must stay registered.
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
           &antiAircraftSystem,
           &deploymentSystem,
       })
  {
    systemManager.addSystem(system);
  }
}

// Success needs both a callback that reported true and a session back at Idle. The callback writes
// to a local variable, so a start that has not reported by the time the session's call returns
// counts as failed.
bool GameServices::startScenario(const std::string& path, const state::StartSetup& options)
{
  bool started = false;
  session.startScenario(path, std::string(), options, [&started](bool ok) { started = ok; });
  return started && session.loadState() == Session::LoadState::Idle;
}

bool GameServices::loadSavedGame(const std::string& name)
{
  bool loaded = false;
  session.loadGame(name, [&loaded](bool ok) { loaded = ok; });
  return loaded && session.loadState() == Session::LoadState::Idle;
}

void GameServices::closeGame()
{
  session.closeGame();
}

// The load state is read anew for each frame: while the session is not Idle the simulation stands
// still, but the client's timer goes on ticking. A count of zero or less does nothing.
void GameServices::runFrames(int32_t frames)
{
  for (int32_t frame = 0; frame < frames; ++frame)
  {
    if (session.loadState() == Session::LoadState::Idle)
    {
      speed.tick(true);
    }
    tickClientFrame();
  }
}

// Game::advanceFrame calls this directly when the input handler runs the simulation, and through
// runFrames otherwise, so the timer ticks once per shown frame either way.
void GameServices::tickClientFrame()
{
  // The root's own client paces its step batches on frames whatever the game is doing.
  if (owned_.clientTimer != nullptr)
  {
    owned_.clientTimer->tickFrame();
  }
}

// If the mod fails, game_ stays empty, so callers must ask isBuilt() before they use game(), as
// Game::build does.
GameRoot::GameRoot(Config& config, GameRootOptions options)
    : mod(sides, options.hdMode, options.contentScale, options.generalScale)
{
  if (!mod.isBuilt())
  {
    logger_log(LOG_LEVEL_WARNING, "Could not build mod.");
    return;
  }
  if (!options.modName.empty())
  {
    logger_log(LOG_LEVEL_INFO, "Welcome to %s (%s)", options.modName.c_str(),
               mod.applicationIdentifier().c_str());
  }
  // The options are moved away here, so anything read from them, such as the mod's name above,
  // must come earlier.
  game_ = std::make_unique<GameServices>(sides, mod, config, std::move(options));
}

// The folder must end in "/", since the names are simply appended: "x/" gives "x/art/sd/",
// "x/art/" and "x/".
bool GameRoot::searchBundle(const std::string& bundle)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
  {
    return false;
  }
  files->assignSearchDirectories({bundle + "art/sd/", bundle + "art/", bundle});
  return true;
}

} // namespace core
