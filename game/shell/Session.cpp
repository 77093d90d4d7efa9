#include "game/shell/Session.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/JsonNesting.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/armies/ArmySession.h"
#include "game/armies/ForceList.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/menuui/LoadScreen.h"
#include "game/menuui/WindowManager.h"
#include "game/net/Client.h"
#include "game/orders/PlayerManager.h"
#include "game/replay/CompressedState.h"
#include "game/replay/ReplaySystem.h"
#include "game/replay/StateWriter.h"
#include "game/scores/BattleReport.h"
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Script.h"
#include "game/scripting/Timer.h"
#include "game/scripting/commands/StateCommands.h"
#include "game/scripting/queries/GameQueries.h"
#include "game/state/EntityLinks.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SafeName.h"
#include "game/staticmodel/World.h"
#include "game/systems/System.h"
#include "game/systems/SystemManager.h"
#include "game/utils/DataSource.h"
#include "game/utils/JsonFile.h"
#include "game/utils/NestedJsonReader.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseForceController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/StartFailure.h"

#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <optional>
#include <rapidjson/reader.h>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace core
{

namespace
{

constexpr uint32_t GAME_OVER = 2;
constexpr uint32_t NO_WINNER = 0xFFFFFFFF;

bool endsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string withoutDataPrefix(const std::string& path)
{
  return path.rfind("data/", 0) == 0 ? path.substr(5) : path;
}

// The state text of a compressed file, or nothing after a warning. The file's size is checked
// before it is read whole.
std::optional<std::string> readCompressedState(const std::string& path, bool& tooShort)
{
  tooShort = false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to uncompress %s", path.c_str());
    return std::nullopt;
  }
  if (size < 5)
  {
    tooShort = true;
    return std::nullopt;
  }
  if (size > static_cast<uint64_t>(state::maxCompressedStateFileSize()))
  {
    logger_log(LOG_LEVEL_WARNING, "Compressed state %s is too large", path.c_str());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return state::uncompressState(bytes, path);
}

// A name read from a file as a message shows it: cut, on a character's first byte, where it would crowd
// the message out.
std::string shownName(const std::string& name)
{
  constexpr std::size_t MOST_BYTES = 60;
  if (name.size() <= MOST_BYTES)
  {
    return name;
  }
  std::size_t end = MOST_BYTES;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u)
  {
    --end;
  }
  return name.substr(0, end) + "...";
}

// The translated text with each "%s" replaced, in order, by the values; a translation is never used as
// a format.
std::string filledIn(const char* text, std::initializer_list<std::string> values)
{
  std::string message = ::MessageCatalogue::translate(text);
  std::size_t from = 0;
  for (const std::string& value : values)
  {
    const std::size_t at = message.find("%s", from);
    if (at == std::string::npos)
    {
      break;
    }
    message.replace(at, 2, value);
    from = at + value.size();
  }
  return message;
}

// Where a network game's compressed state stands: the game it belongs to ("netInstanceID") and its
// turn counter's step index.
struct StatePoint
{
  std::string instance;
  int64_t step = 0;
};

// The point of a compressed state in the saved-games folder, or nothing when it is not a readable
// network game's state.
std::optional<StatePoint> readStatePoint(const std::string& name)
{
  if (!savedGameExists(name))
  {
    return std::nullopt;
  }
  bool tooShort = false;
  const std::optional<std::string> text = readCompressedState(savedGamePath(name), tooShort);
  if (!text.has_value())
  {
    return std::nullopt;
  }
  rapidjson::Document state;
  if (!engine::parseJsonDocument(state, *text).ok() || !state.IsObject() ||
      !state.HasMember("netInstanceID") || !state["netInstanceID"].IsString() ||
      !state.HasMember("entities") || !state["entities"].IsArray())
  {
    return std::nullopt;
  }
  StatePoint point;
  point.instance = state["netInstanceID"].GetString();
  for (const rapidjson::Value& entity : state["entities"].GetArray())
  {
    if (entity.IsObject() && entity.HasMember("tc") && entity["tc"].IsObject() &&
        entity["tc"].HasMember("si") && entity["tc"]["si"].IsInt())
    {
      point.step = entity["tc"]["si"].GetInt();
      return point;
    }
  }
  return std::nullopt;
}

// A component of velocity or acceleration at or below this is none: a move ends when both are.
constexpr float AT_REST = 1.1920929e-7f;
// The most simulation steps a save waits for the actions under way to play out. The behaviour trees
// cut an action off after 600 steps, so an action and one that follows it both fit.
constexpr int32_t MAX_SETTLING_STEPS = 1200;
bool isMoving(const components::MoveComponent& move)
{
  for (const engine::Vector3F* v : {&move.velocity, &move.acceleration})
  {
    if (std::fabs(v->x) > AT_REST || std::fabs(v->y) > AT_REST || std::fabs(v->z) > AT_REST)
    {
      return true;
    }
  }
  return false;
}

bool isAircraft(const state::EntityManager& store, uint32_t entity)
{
  const auto* mobility =
      static_cast<const components::MobilityComponent*>(store.getComponent(entity, components::Mobility));
  return mobility != nullptr && mobility->movementAbility != nullptr &&
         mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air;
}

// A unit stopped by bringMovingUnitsToRest, and the hex it now rests on (-1: it stands on no hex of
// the map, and was only stopped).
struct StoppedUnit
{
  uint32_t entity;
  int32_t hex;
};

// Stops every unit (an entity with Mobility) that still moves and puts it on the centre of the hex it
// stands in (a land or sea unit on the ground there): every rule reads a unit's hex from its position,
// so it stays in the hex the rules count it in, and nothing is left to carry it on once no action
// steers it. One off the map only stops. The figures and riders linked to a unit follow it by
// themselves. Returns the units stopped.
std::vector<StoppedUnit> bringMovingUnitsToRest(state::EntityManager& store, const staticmodel::World& world)
{
  std::vector<StoppedUnit> stopped;
  for (const auto& [entity, component] : store.componentMap(components::Move))
  {
    auto& move = static_cast<components::MoveComponent&>(*component);
    if (!isMoving(move) || store.getComponent(entity, components::Mobility) == nullptr)
    {
      continue;
    }
    move.velocity = engine::Vector3F(0.0f, 0.0f, 0.0f);
    move.acceleration = engine::Vector3F(0.0f, 0.0f, 0.0f);
    auto* position =
        static_cast<components::PositionComponent*>(store.getComponent(entity, components::Position));
    const staticmodel::Hex* hex = position != nullptr ? world.hexAtPosition(position->position) : nullptr;
    stopped.push_back({entity, hex != nullptr ? hex->getIndex() : -1});
    if (hex == nullptr)
    {
      continue;
    }
    const engine::Vector2F centre = world.gridGeometry().hexCentre(hex->getIndex());
    position->position.x = centre.x;
    position->position.y = centre.y;
    if (!isAircraft(store, entity))
    {
      position->position.z = world.elevationModel().heightAt(centre.x, centre.y);
    }
  }
  return stopped;
}

// Where bringMovingUnitsToRest left a unit, in the words of the log.
std::string whereStopped(const StoppedUnit& unit)
{
  return unit.hex >= 0 ? "it was stopped on the centre of hex " + std::to_string(unit.hex)
                       : std::string("it was stopped where it stood, on no hex of the map");
}

// The first unit that stands where no rule of the game puts one: a unit (an entity with Mobility and
// Position) that no other carries (a freed leader, or one whose link names no parent holding it, is
// carried by none), that neither waits to deploy nor flies, and whose point lies in no hex
// of the map (by the grid's own lookup, which every rule reads a unit's hex through), or at no number at
// all. Such a unit is drawn nowhere and can never be selected or reached again. Reserves that deploy
// later, aircraft and carried units may wait anywhere, and guns whose fire is called in from off the map
// do not move (they have no Mobility). Null when every unit stands where the game may keep it. A
// scenario's start, a saved game's load and a save all hold to this one rule, so that no save is
// written that a load would refuse.
std::optional<std::pair<uint32_t, engine::Vector3F>> unitOffTheMap(const state::EntityManager& store,
                                                                   const staticmodel::World& world)
{
  for (const auto& [entity, component] : store.componentMap(components::Mobility))
  {
    (void)component;
    const auto* position =
        static_cast<const components::PositionComponent*>(store.getComponent(entity, components::Position));
    const auto* deployment = static_cast<const components::DeploymentComponent*>(
        store.getComponent(entity, components::Deployment));
    if (position == nullptr || state::holdingParent(store, entity) != state::NO_ENTITY ||
        (deployment != nullptr && !deployment->deployed) || isAircraft(store, entity))
    {
      continue;
    }
    const engine::Vector3F& p = position->position;
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (!finite || world.hexAtPosition(p) == nullptr)
    {
      return std::make_pair(entity, p);
    }
  }
  return std::nullopt;
}

} // namespace

Session::Session(Services services) : s_(std::move(services))
{
  // A local game's save keeps the battle's event log, so that loading it shows the log again.
  s_.stateWriter.assignEventLog([this] { return s_.eventLog.savedLines(); });
  s_.commands.registerCommandS(
      "startGame", [this](const std::string& path) { startGame(path); }, "", this);
  s_.commands.registerCommand(
      "closeGame", [this] { closeGame(); }, "", this);
  s_.commands.registerCommand(
      "autosave", [this] { autosave(); }, "", this);
  s_.commands.registerCommand(
      "exit",
      [this]
      {
        if (s_.requestExit)
        {
          s_.requestExit();
        }
      },
      "", this);
  s_.commands.registerCommand(
      "restartGame", [this] { restartGame(); }, "", this);
  s_.commands.registerCommand(
      "resumeGame", [this] { resumeGame(); }, "", this);
  s_.commands.registerCommandS(
      "loadGame", [this](const std::string& name) { loadSavedGameByName(name); }, "", this);
  // The turn's start raises its events in the middle of the end-turn action; the state is whole only
  // once that action (and whatever the start set going) has completed.
  for (const int32_t event : {scripting::events::StartGame, scripting::events::StartTurn})
  {
    s_.events.subscribe(event, this, [this] { turnStartSaveDue_ = world_ != nullptr; });
  }
  s_.events.subscribe(scripting::events::ActionCompleted, this,
                      [this]
                      {
                        autosaveAtTurnStart();
                        autosaveDuringSetUp();
                      });
  // The set-up is kept from the moment it opens: a crash or a kill while the player places the army
  // must not bring back, at Resume, the battle played before.
  s_.events.subscribeU(scripting::events::EnterDeployment, this, [this](uint32_t) { autosaveDuringSetUp(); });
  s_.client.setReachabilityCallback([this](bool reachable) { serverReachabilityChanged(reachable); });
  s_.client.setRefusalCallback([this](const std::string& why) { sendingRefused(why); });
}

Session::~Session()
{
  for (const int32_t event : {scripting::events::StartGame, scripting::events::StartTurn,
                              scripting::events::ActionCompleted, scripting::events::EnterDeployment})
  {
    s_.events.unsubscribe(event, this);
  }
  s_.client.setReachabilityCallback(nullptr);
  s_.client.setRefusalCallback(nullptr);
  s_.commands.removeOwner(this);
  unloadGame();
}

namespace
{
// The battle's notices of an outage. The program may be closed while it lasts (the window's close shows
// nothing more), so the first says what becomes of the orders then.
constexpr const char* kServerUnreachable =
    "The server cannot be reached: your orders are kept and sent when it can be, or at your next log-in.";
constexpr const char* kServerReachable = "The server can be reached again.";
} // namespace

void Session::serverReachabilityChanged(bool reachable)
{
  // Said in the battle, where the player would otherwise see orders that seem to go nowhere; the
  // line also stays in the battle's event log.
  if (world_ == nullptr || !s_.players.isNetworkGame())
  {
    return;
  }
  if (reachable)
  {
    // The outage is over: its notice goes, and only the news that it is over stays a while.
    s_.inGameUI.withdrawNotice(kServerUnreachable);
    s_.commands.runText(std::string("notifyTimed(\"") + kServerReachable + "\", 8);");
    return;
  }
  // Said until the orders it holds up have reached the server, however long that takes: the client
  // tells the outage over only then.
  s_.inGameUI.withdrawNotice(kServerReachable);
  s_.inGameUI.holdNotice(kServerUnreachable);
}

void Session::sendingRefused(const std::string& why)
{
  if (world_ == nullptr || !s_.players.isNetworkGame())
  {
    return;
  }
  // The refusal stands until the next log-in: the notice stays long enough to be read.
  s_.inGameUI.withdrawNotice(kServerUnreachable);
  std::string quoted;
  for (const char c : why)
  {
    if (c != '"' && c != '\\')
    {
      quoted += c;
    }
  }
  s_.commands.runText("notifyTimed(\"" + quoted + "\", 30);");
}

bool Session::refuse(const Completion& completion) const
{
  const char* reason = nullptr;
  if (world_ != nullptr)
  {
    reason = "Game already loaded.";
  }
  else if (loadState_ != LoadState::Idle)
  {
    reason = "Load already in progress.";
  }
  if (reason == nullptr)
  {
    return false;
  }
  logger_log(LOG_LEVEL_WARNING, "%s", reason);
  if (completion)
  {
    completion(false);
  }
  return true;
}

void Session::startScenario(const std::string& path, const std::string& campaignUid,
                            const state::StartSetup& options, Completion completion)
{
  startFailure_.clear();
  if (refuse(completion))
  {
    return;
  }
  engine::FileUtils* files = engine::FileUtils::shared();
  const std::string fullPath = files != nullptr ? files->resolveFullPath(path) : std::string();
  const size_t slash = fullPath.rfind('/');
  if (slash == std::string::npos)
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid path '%s'", fullPath.c_str());
    if (completion)
    {
      completion(false);
    }
    return;
  }
  turnUploaded_ = false;
  completion_ = std::move(completion);
  logger_log(LOG_LEVEL_INFO, "Starting game: %s", path.c_str());
  s_.stateBuilder.setLiveState(false);
  loadState_ = LoadState::StartingGame;
  s_.commands.setAcceptUserCommands(false);
  s_.stateBuilder.setStartSetup(options);
  s_.stateBuilder.baseDirectory = fullPath.substr(0, slash + 1);
  gamePath_ = path;
  campaignUid_ = campaignUid;
  s_.config.setString("last-loaded-scenario", path);
  s_.armySession.prepareForScenario(path);
  load(z2d::utils::DataSource(fullPath, path));
}

void Session::startGame(const std::string& path)
{
  int32_t index = 0;
  const staticmodel::Campaign* campaign = s_.mod.campaigns().findCampaignForScenario(path, index);
  // The command comes from a window's button (a campaign's next battle): a scenario that does not start
  // is said above that window, which stays open.
  menuui::WindowManager& windows = s_.windows;
  startScenario(path, campaign != nullptr ? campaign->getUid() : std::string(), state::StartSetup(),
                [&windows](bool ok)
                {
                  if (!ok)
                  {
                    wincontrollers::showFailedStartMessage(windows);
                  }
                });
}

std::string Session::replayStartFor(const std::string& name) const
{
  const net::Challenge* challenge = s_.client.loadedChallenge();
  if (challenge == nullptr || keptStateRefused_ || name != net::Client::downloadedStateName(challenge->id()))
  {
    return name;
  }
  // The state this machine kept of the game (written when its side last played or ended its turn) is
  // older than the server's when the opponent has played since: loaded instead, it lets the replay
  // system fetch the opponent's steps and play them out, so the player sees the opponent's moves and
  // their lines in the event log and arrives at the server's state.
  const std::string own = "out-" + challenge->id() + "-n.bin";
  const std::optional<StatePoint> kept = readStatePoint(own);
  const std::optional<StatePoint> downloaded = readStatePoint(name);
  if (!kept.has_value() || !downloaded.has_value() || kept->instance != challenge->id() ||
      downloaded->instance != challenge->id() || kept->step >= downloaded->step)
  {
    return name;
  }
  logger_log(LOG_LEVEL_INFO, "Replaying steps %lld to %lld of %s from this machine's state",
             static_cast<long long>(kept->step + 1), static_cast<long long>(downloaded->step),
             challenge->id().c_str());
  return own;
}

void Session::loadGame(const std::string& requested, Completion completion)
{
  loadFailure_.clear();
  if (refuse(completion))
  {
    return;
  }
  const std::string name = replayStartFor(requested);
  // This machine's own state that does not load must not shut the player out of the game: the
  // server's state is loaded instead, once the failed load has wound up.
  auto loading = std::make_shared<bool>(true);
  auto retry = std::make_shared<Completion>();
  if (name != requested)
  {
    completion = [this, requested, loading, retry, original = std::move(completion)](bool ok) mutable
    {
      if (ok)
      {
        if (original)
        {
          original(true);
        }
        return;
      }
      logger_log(LOG_LEVEL_WARNING, "This machine's state of the game did not load; loading the server's");
      Completion next = original ? std::move(original) : Completion([](bool) {});
      if (*loading)
      {
        *retry = std::move(next);
        return;
      }
      loadServersState(requested, std::move(next));
    };
  }
  // The name comes from windows, scripts and the console: it must stay inside "savedgames/".
  if (!staticmodel::acceptPlainResourceName(name, "saved game"))
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid path '%s'", name.c_str());
    *loading = false;
    if (completion)
    {
      completion(false);
    }
    return;
  }
  turnUploaded_ = false;
  s_.armySession.setHistoryName(name);
  completion_ = std::move(completion);
  loadingName_ = name;
  logger_log(LOG_LEVEL_INFO, "Loading saved game: %s", ("savedgames/" + name).c_str());
  s_.stateBuilder.setLiveState(true);
  loadState_ = LoadState::LoadingSavedGame;
  s_.commands.setAcceptUserCommands(false);
  readOriginalState_.clear();
  const bool ok = load(z2d::utils::DataSource(savedGamePath(name), name));
  s_.armySession.afterSavedGameLoad(ok, readOriginalState_);
  *loading = false;
  if (*retry)
  {
    loadServersState(requested, std::move(*retry));
  }
}

void Session::loadServersState(const std::string& name, Completion completion)
{
  keptStateRefused_ = true;
  loadGame(name, std::move(completion));
  keptStateRefused_ = false;
}

void Session::loadGameInPlaceOfRunning(const std::string& name, Completion completion)
{
  if (world_ == nullptr || loadState_ != LoadState::Idle)
  {
    loadGame(name, std::move(completion));
    return;
  }
  // A file that does not even parse is refused while the running game is still there.
  std::string where;
  if (!staticmodel::isPlainResourceName(name) || !savedGameParses(name, where))
  {
    noteLoadFailure(name, false, where);
    logger_log(LOG_LEVEL_WARNING, "Load: '%s' cannot be read; the running game goes on", name.c_str());
    if (completion)
    {
      completion(false);
    }
    return;
  }
  const bool network = s_.players.isNetworkGame();
  const bool kept = autosaveBeforeLeaving();
  logger_log(LOG_LEVEL_INFO, "Load: leaving the running game for '%s'", name.c_str());
  unloadGame();
  // A load that fails while it is read fails inside loadGame: the way back starts once loadGame has
  // wound up, so that the two loads do not run one inside the other.
  auto done = std::make_shared<Completion>(std::move(completion));
  auto failedInside = std::make_shared<bool>(false);
  auto returned = std::make_shared<bool>(false);
  loadGame(name,
           [this, kept, network, done, failedInside, returned](bool ok)
           {
             if (ok)
             {
               if (*done)
               {
                 (*done)(true);
               }
             }
             else if (*returned)
             {
               goBackAfterFailedLoad(kept, network, done);
             }
             else
             {
               *failedInside = true;
             }
           });
  *returned = true;
  if (*failedInside)
  {
    goBackAfterFailedLoad(kept, network, done);
  }
}

void Session::goBackAfterFailedLoad(bool kept, bool network, const std::shared_ptr<Completion>& done)
{
  if (!kept)
  {
    s_.windows.closeAllWindows();
    s_.windows.showWindow(network ? "multiplayer" : "start-menu");
    if (*done)
    {
      (*done)(false);
    }
    return;
  }
  const std::string failure = loadFailure_;
  logger_log(LOG_LEVEL_INFO, "Load: back to the game that was running");
  loadGame(AUTOSAVE,
           [this, failure, done](bool back)
           {
             loadFailure_ = failure;
             if (back)
             {
               loadFailure_ += " " + filledIn("Your battle goes on.", {});
             }
             else
             {
               s_.windows.closeAllWindows();
               s_.windows.showWindow("start-menu");
             }
             if (*done)
             {
               (*done)(false);
             }
           });
}

bool Session::savedGameParses(const std::string& name, std::string& where)
{
  where.clear();
  const std::string path = savedGamePath(name);
  std::string text;
  if (endsWith(name, ".bin"))
  {
    bool tooShort = false;
    std::optional<std::string> uncompressed = readCompressedState(path, tooShort);
    if (!uncompressed.has_value())
    {
      return false;
    }
    text = std::move(*uncompressed);
  }
  else
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The same parse, within the same nesting limit, as the load itself: a file this passes never fails
  // the load on its nesting, and one the load refuses for it is refused here too.
  rapidjson::BaseReaderHandler<> ignore;
  const engine::JsonNestingResult result = engine::parseJsonTextWithinLimit(text.c_str(), ignore);
  const std::size_t nul = text.find('\0');
  if (result.ok() && nul == std::string::npos)
  {
    return true;
  }
  int line = 1;
  int column = 1;
  z2d::utils::locateJsonError(text, result.ok() ? nul : result.parse.Offset(), line, column);
  if (result.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "Session: %s", engine::jsonNestingRefusal(name).c_str());
    where =
        filledIn("It nests deeper than %s levels at line %s, column %s.",
                 {std::to_string(engine::MAX_NESTING_DEPTH), std::to_string(line), std::to_string(column)});
    return false;
  }
  where = filledIn("It breaks off at line %s, column %s.", {std::to_string(line), std::to_string(column)});
  return false;
}

bool Session::setAsideDamagedAutosave()
{
  std::string where;
  if (!savedGameExists(AUTOSAVE) || savedGameParses(AUTOSAVE, where))
  {
    return false;
  }
  noteLoadFailure(AUTOSAVE, true, where);
  logger_log(LOG_LEVEL_WARNING, "The autosave cannot be read: %s", loadFailure_.c_str());
  return true;
}

void Session::noteLoadFailure(const std::string& name, bool damagedFile, const std::string& where)
{
  loadFailure_ = filledIn("The saved game is damaged or from another version.", {});
  if (!where.empty())
  {
    loadFailure_ += " " + where;
  }
  // The autosave is written again at the next turn: a damaged one is kept aside first.
  std::string kept;
  if (damagedFile && name == AUTOSAVE && keepDamagedFile(savedGamePath(name), kept))
  {
    logger_log(LOG_LEVEL_WARNING, "Kept the damaged saved game as '%s'", kept.c_str());
    loadFailure_ += " " + filledIn("It was kept as %s.", {kept.substr(kept.rfind('/') + 1)});
  }
}

bool Session::load(const z2d::utils::DataSource& source)
{
  const bool savedGame = loadState_ == LoadState::LoadingSavedGame;
  bool read = false;
  std::string uncompressed;
  bool readable = true;
  if (!source.path.empty() && endsWith(source.path, ".bin"))
  {
    bool tooShort = false;
    std::optional<std::string> text = readCompressedState(source.path, tooShort);
    if (text.has_value())
    {
      uncompressed = std::move(*text);
    }
    else if (!tooShort)
    {
      readable = false;
    }
  }
  if (readable)
  {
    z2d::utils::NestedJsonReader json;
    if (!uncompressed.empty())
    {
      read = json.read(z2d::utils::DataSource(uncompressed.c_str(), "Uncompressed file from " + source.path),
                       &s_.stateBuilder);
    }
    else
    {
      read = json.read(source, &s_.stateBuilder);
    }
    read = read && s_.stateBuilder.succeeded();
  }
  readOriginalState_ = s_.stateBuilder.originalState();
  // The state is checked before it is taken from the reader: a state refused here is dropped whole by
  // the reader's reset (its entities, spawnable templates, script and replay section), as one the
  // reader refused itself. Taken and then dropped here, its spawnable templates would stay registered
  // and the next read of the same battle would fail on them.
  std::string misplaced;
  const staticmodel::World* loaded = read ? s_.stateBuilder.loadedWorld() : nullptr;
  if (loaded != nullptr)
  {
    misplaced = placeLoadedUnits(*loaded, savedGame);
  }
  read = read && loaded != nullptr && misplaced.empty();
  std::unique_ptr<staticmodel::World> world = read ? s_.stateBuilder.releaseWorld() : nullptr;

  if (!read)
  {
    if (savedGame)
    {
      logger_log(LOG_LEVEL_WARNING, "Saved game load failed");
      std::string where = misplaced;
      if (where.empty() && !s_.stateBuilder.missingBlueprint().empty())
      {
        where = filledIn("It needs a blueprint called '%s', which the game does not have.",
                         {shownName(s_.stateBuilder.missingBlueprint())});
      }
      if (where.empty())
      {
        savedGameParses(loadingName_, where);
      }
      noteLoadFailure(loadingName_, true, where);
      finishLoadingSavedGame(false);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Start game failed");
      finishStartingGame(false);
    }
    return false;
  }

  world_ = std::move(world);
  script_ = s_.stateBuilder.releaseScript();
  // The reader has already given the sides of a new game their chosen armies.
  if (!savedGame)
  {
    s_.replaySystem.reseedDie();
  }
  std::set<std::string> resources;
  s_.inGameUI.collectResources(resources);
  s_.systemManager.collectResources(resources);
  if (terrainArt_ != nullptr)
  {
    terrainArt_->collectSpriteSheets(resources, *world_);
  }
  s_.loadScreen.startLoading(std::vector<std::string>(resources.begin(), resources.end()),
                             [this] { resourcesLoaded(); });
  return true;
}

std::string Session::placeLoadedUnits(const staticmodel::World& world, bool savedGame)
{
  // Links first: whether a unit stands on the map depends on whether another truly carries it.
  if (const auto broken = state::firstBrokenLink(s_.store))
  {
    logger_log(LOG_LEVEL_WARNING, "%s: %s", savedGame ? "Saved game" : "Scenario", broken->why.c_str());
    return filledIn("A unit in it is joined to or carried by another in a way the game does not allow.", {});
  }
  if (const auto off = unitOffTheMap(s_.store, world))
  {
    const engine::Vector3F& p = off->second;
    logger_log(LOG_LEVEL_WARNING, "%s: unit %u stands off the map at (%g, %g)",
               savedGame ? "Saved game" : "Scenario", off->first, static_cast<double>(p.x),
               static_cast<double>(p.y));
    return filledIn("A unit in it stands off the map.", {});
  }
  if (!savedGame)
  {
    return {};
  }
  // Saves written before moves were played out may hold a unit on its way, which no order steers any
  // more: it rests on the hex it had reached.
  for (const StoppedUnit& unit : bringMovingUnitsToRest(s_.store, world))
  {
    logger_log(LOG_LEVEL_INFO, "Saved game: entity %u was saved moving; %s", unit.entity,
               whereStopped(unit).c_str());
  }
  return {};
}

void Session::resourcesLoaded()
{
  if (world_ == nullptr)
  {
    return;
  }
  bool attached = true;
  try
  {
    attachWorld();
  }
  catch (const std::runtime_error& error)
  {
    // The battle's art is missing (a bundle without the shared sheets): the battle does not start,
    // and what was attached of it goes with it, as for a scenario that cannot be read.
    logger_log(LOG_LEVEL_ERROR, "The battle cannot be shown: %s", error.what());
    attached = false;
    unloadGame();
  }
  // A new game that cannot take the armies chosen for it does not start, rather than start without
  // part of them; the reason is logged.
  if (attached && loadState_ != LoadState::LoadingSavedGame && s_.armySession.refusesChosenArmies())
  {
    startFailure_ = filledIn("This map keeps part of each army in reserve, and a chosen army's reserves "
                             "have no place to arrive. Choose another map.",
                             {});
    attached = false;
    unloadGame();
  }
  if (loadState_ == LoadState::LoadingSavedGame)
  {
    finishLoadingSavedGame(attached);
  }
  else
  {
    finishStartingGame(attached);
  }
}

void Session::attachWorld()
{
  const staticmodel::World& world = *world_;
  s_.store.setWorld(&world);
  s_.stateCommands.setWorld(&world);
  // The map's old art goes before the new map's is placed.
  representation_.reset();
  if (terrainArt_ != nullptr)
  {
    representation_ = terrainArt_->buildWorldRepresentation(world);
  }
  s_.systemManager.scenarioLoaded(world, representation_.get());
  s_.gameQueries.setWorld(&world);
  std::set<uint32_t> aiSides;
  for (const auto& [side, difficulty] : s_.stateBuilder.aiSides())
  {
    (void)difficulty;
    aiSides.insert(side);
  }
  const std::map<uint32_t, std::string> netSides(s_.stateBuilder.netSides().begin(),
                                                 s_.stateBuilder.netSides().end());
  s_.regionCache.setWorld(&world);
  s_.players.setUpGame(world, aiSides, netSides, s_.stateBuilder.netInstanceId());
  s_.entityInfo.setWorld(&world);
  s_.moveInfo.setWorld(&world);
  s_.combatInfo.setWorld(&world);
  s_.inGameUI.attachWorld(world, representation_.get());
  s_.armySession.setWorld(&world);
}

void Session::finishStartingGame(bool ok)
{
  s_.commands.setAcceptUserCommands(true);
  if (ok)
  {
    s_.events.raise(scripting::EventData(scripting::events::PreGameStart));
    s_.armySession.deployArmies();
    s_.windows.showWindowClosingOthers("map-overlay");
    s_.inGameUI.layOutOverlay();
    s_.stateBuilder.reset();
  }
  else
  {
    s_.stateBuilder.reset();
    s_.store.clear();
  }
  complete(ok);
}

void Session::finishLoadingSavedGame(bool ok)
{
  s_.commands.setAcceptUserCommands(true);
  const std::vector<std::string> savedLog = ok ? s_.stateBuilder.eventLog() : std::vector<std::string>();
  gamePath_ = s_.stateBuilder.originalState();
  campaignUid_.clear();
  if (ok)
  {
    int32_t index = 0;
    const uint32_t local = s_.players.localSide();
    const staticmodel::Campaign* campaign =
        s_.mod.campaigns().findCampaignForScenarioAndSide(gamePath_, static_cast<int32_t>(local), index);
    if (campaign != nullptr)
    {
      campaignUid_ = campaign->getUid();
    }
  }
  // A save that did not load is not the scenario the player last played, nor the origin of a game.
  if (ok)
  {
    logger_log(LOG_LEVEL_INFO, "  Saved game origin: %s", withoutDataPrefix(gamePath_).c_str());
    s_.config.setString("last-loaded-scenario", gamePath_);
  }
  s_.stateBuilder.reset();
  if (ok)
  {
    // The log shows what the saved game's log showed, and nothing of a game played before.
    s_.eventLog.detach();
    s_.eventLog.restoreLines(savedLog);
    s_.windows.showWindowClosingOthers("map-overlay");
    s_.inGameUI.layOutOverlay();
    s_.inGameUI.gameLoaded();
    // An outage told before this battle opened still holds orders back: the battle says it too, until the
    // client tells it over.
    if (s_.client.serverUnreachable())
    {
      serverReachabilityChanged(false);
    }
    // So does a refusal of this game's orders told before: nothing of it leaves before the next log-in.
    if (const std::string refused = s_.client.sendingRefused(); !refused.empty())
    {
      sendingRefused(refused);
    }
  }
  else
  {
    s_.store.clear();
  }
  loadState_ = LoadState::Idle;
  // Resume brings back the game last loaded, not the one played before it.
  if (ok && loadingName_ != AUTOSAVE)
  {
    autosaveBeforeLeaving();
  }
  complete(ok);
}

void Session::complete(bool ok)
{
  loadState_ = LoadState::Idle;
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  if (completion)
  {
    completion(ok);
  }
}

void Session::unloadGame()
{
  if (world_ == nullptr)
  {
    return;
  }
  if (s_.players.isNetworkGame() && s_.client.hasUnsentOrders())
  {
    // Leaving the battle, or closing the program, while the server is away loses nothing.
    logger_log(LOG_LEVEL_WARNING,
               "Orders of this game have not reached the server yet: they are kept and sent when it can be "
               "reached, or after the next log-in");
  }
  turnUploaded_ = false;
  turnStartSaveDue_ = false;
  resultKept_ = false;
  resultSafe_ = false;
  result_ = KeptResult();
  s_.store.clear();
  if (script_ != nullptr)
  {
    s_.events.setScriptSink(nullptr);
    script_.reset();
  }
  gamePath_.clear();
  s_.inGameUI.detachWorld();
  // The closed battle's log lines go with it, with or without a battle screen to show them.
  s_.eventLog.detach();
  s_.players.gameClosed();
  s_.regionCache.clear();
  s_.store.clearWorld();
  s_.stateCommands.clearWorld();
  s_.gameQueries.clearWorld();
  s_.entityInfo.reset();
  s_.moveInfo.reset();
  s_.combatInfo.setWorld(nullptr);
  s_.systemManager.gameClosed();
  // The static drawing system has forgotten the map's art; its sprites leave the map with it.
  representation_.reset();
  // The replay records of the closed game go with it.
  s_.stateBuilder.reset();
  s_.armySession.setWorld(nullptr);
  // Dropped last, once nothing points at it any more.
  world_.reset();
}

void Session::settleBeforeSaving()
{
  // A network game's state is written at its own moments, when nothing acts, and must stay the state
  // the other side's machine steps to; a save written while settling is already settled.
  if (settling_ || world_ == nullptr || loadState_ != LoadState::Idle || s_.players.isNetworkGame())
  {
    return;
  }
  settling_ = true;
  // A save does not keep the orders being carried out, so a unit saved on its way would be left with
  // nothing to steer or stop it. The actions under way are played out first, as the game would play
  // them: each step as the frame loop runs it, until the step after the last action ended, in which
  // the completion is raised as it would be at rest.
  const auto acting = [this]
  {
    const components::TurnCounterComponent* counter = turnCounter();
    return counter != nullptr && !counter->actingEntities.empty();
  };
  bool wasActing = acting();
  if (wasActing)
  {
    logger_log(LOG_LEVEL_INFO, "Saving: the actions under way are played out first");
    int32_t steps = 0;
    for (; steps < MAX_SETTLING_STEPS && world_ != nullptr; ++steps)
    {
      s_.systemManager.update(false, systems::STEP_LENGTH);
      s_.timer.tickGameStep();
      const bool actingNow = acting();
      if (!wasActing && !actingNow)
      {
        break;
      }
      wasActing = actingNow;
    }
    if (steps == MAX_SETTLING_STEPS)
    {
      logger_log(LOG_LEVEL_WARNING, "Saving: actions still ran after %d steps", MAX_SETTLING_STEPS);
    }
  }
  // Whatever still moves after that (an action cut off, or one that never ends) is stopped on its hex.
  if (world_ != nullptr)
  {
    for (const StoppedUnit& unit : bringMovingUnitsToRest(s_.store, *world_))
    {
      logger_log(LOG_LEVEL_WARNING, "Saving: entity %u still moved; %s", unit.entity,
                 whereStopped(unit).c_str());
    }
  }
  settling_ = false;
}

bool Session::autosaveBeforeLeaving()
{
  // A network game's state is written and uploaded at its own moments, never here.
  if (world_ == nullptr || loadState_ != LoadState::Idle || s_.players.isNetworkGame())
  {
    return false;
  }
  // Played out before the end of the game is judged: the last action may end it.
  settleBeforeSaving();
  const components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr || gamePath_.empty())
  {
    return false;
  }
  // A finished game leaves nothing to resume: its autosave goes.
  if (counter->state == GAME_OVER)
  {
    autosave();
    return false;
  }
  if (!writeSave(AUTOSAVE))
  {
    logger_log(LOG_LEVEL_WARNING, "Autosave failed");
    return false;
  }
  s_.armySession.flushHistory();
  return true;
}

void Session::closeGame()
{
  if (world_ == nullptr)
  {
    return;
  }
  const bool network = s_.players.isNetworkGame();
  autosaveBeforeLeaving();
  unloadGame();
  s_.windows.closeAllWindows();
  s_.windows.showWindow(network ? "multiplayer" : "start-menu");
}

void Session::restartGame()
{
  if (world_ == nullptr)
  {
    return;
  }
  const std::string path = gamePath_;
  int32_t index = 0;
  const staticmodel::Campaign* campaign = s_.mod.campaigns().findCampaignForScenario(path, index);
  unloadGame();
  s_.windows.closeAllWindows();
  if (campaign == nullptr)
  {
    s_.windows.showWindow("start-menu");
    s_.windows.showWindow("choose-difficulty-level");
    if (auto* controller = s_.windows.findChooseDifficultyController("choose-difficulty-level"))
    {
      controller->setScenario(withoutDataPrefix(path), nullptr);
    }
  }
  else if (campaign->offersOptionalForces())
  {
    s_.windows.showWindow("start-menu");
    s_.windows.showWindow(campaign->getWindow());
    s_.windows.showWindow("choose-campaign-force");
    if (auto* controller = s_.windows.findChooseForceController("choose-campaign-force"))
    {
      controller->setup(campaign, campaign->scenarioAt(index), s_.armySession.historyName());
    }
  }
  else if (campaign->isTutorial())
  {
    s_.windows.showWindow("scenario-briefing");
    if (auto* controller = s_.windows.findScenarioBriefingController("scenario-briefing"))
    {
      controller->setScenario(withoutDataPrefix(path), campaign, 1, false);
    }
  }
  else if (s_.mod.usesCombinedNewGameWindow())
  {
    s_.windows.showWindow("start-menu");
    s_.windows.showWindow("new-game");
    for (int32_t j = 0; j < campaign->scenarioCount(); ++j)
    {
      if (campaign->scenarioStatePathAt(j) == path)
      {
        s_.timer.addFrameCommand(3, "selectScenario(" + std::to_string(j) + ");");
        break;
      }
    }
  }
  else
  {
    s_.windows.showWindow("start-menu");
    s_.windows.showWindow(campaign->getWindow());
    s_.windows.showWindow("choose-difficulty-level");
    if (auto* controller = s_.windows.findChooseDifficultyController("choose-difficulty-level"))
    {
      controller->setScenario(withoutDataPrefix(path), campaign);
    }
  }
}

void Session::resumeGame()
{
  if (savedGameExists(AUTOSAVE))
  {
    loadGame(AUTOSAVE, [this](bool ok) { sayFailedLoad(ok); });
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Cannot resume: no autosave file.");
  }
}

void Session::sayFailedLoad(bool ok)
{
  if (!ok)
  {
    wincontrollers::showFailedLoadMessage(s_.windows, loadFailure_);
  }
}

void Session::loadSavedGameByName(const std::string& name)
{
  std::string file = name;
  if (!endsWith(file, ".json") && !endsWith(file, ".bin"))
  {
    file += ".json";
  }
  if (staticmodel::isPlainResourceName(file) && savedGameExists(file))
  {
    loadGame(file, [this](bool ok) { sayFailedLoad(ok); });
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Cannot load: saved file '%s' does not exist.", file.c_str());
  }
}

components::TurnCounterComponent* Session::turnCounter() const
{
  const auto& map = s_.store.componentMap(components::TurnCounter);
  return map.empty() ? nullptr : static_cast<components::TurnCounterComponent*>(map.begin()->second.get());
}

std::string Session::networkSaveName() const
{
  return "out-" + s_.players.netInstanceId() + ".json";
}

bool Session::writeSave(const std::string& name)
{
  const components::TurnCounterComponent* counter = turnCounter();
  const bool network = s_.players.isNetworkGame();
  // A scenario need not have a trigger script; its saves name none.
  if (counter == nullptr || world_ == nullptr || gamePath_.empty() ||
      (!network && counter->state == GAME_OVER))
  {
    return false;
  }
  if (!staticmodel::acceptPlainResourceName(name, "saved game"))
  {
    return false;
  }
  settleBeforeSaving();
  counter = turnCounter();
  if (counter == nullptr || world_ == nullptr || (!network && counter->state == GAME_OVER))
  {
    return false;
  }
  // A save that its own load would refuse would lose the battle at the next load: the file there stays.
  if (const auto broken = state::firstBrokenLink(s_.store))
  {
    logger_log(LOG_LEVEL_WARNING, "Saving: %s; '%s' is not written", broken->why.c_str(), name.c_str());
    return false;
  }
  if (const auto off = unitOffTheMap(s_.store, *world_))
  {
    logger_log(LOG_LEVEL_WARNING, "Saving: unit %u stands off the map at (%g, %g); '%s' is not written",
               off->first, static_cast<double>(off->second.x), static_cast<double>(off->second.y),
               name.c_str());
    return false;
  }
  const std::string scriptName = script_ != nullptr ? script_->name() : std::string();
  if (!s_.stateWriter.write(savedGamePath(name), gamePath_, world_->path(), scriptName, network))
  {
    return false;
  }
  s_.armySession.saveWritten(name, name == AUTOSAVE);
  return true;
}

void Session::autosave()
{
  const bool network = s_.players.isNetworkGame();
  if (network && s_.replaySystem.replayInProgress() && s_.client.loadedChallengeHasServerState())
  {
    return;
  }
  const components::TurnCounterComponent* counter = turnCounter();
  const net::Challenge* challenge = s_.client.loadedChallenge();
  if (challenge != nullptr && network)
  {
    if (counter == nullptr || challenge->stage == net::ServerChallengeStage::Complete)
    {
      return;
    }
    if (challenge->userNameOfSide(counter->phasingSide) != s_.client.userName() &&
        counter->stepIndex != s_.replaySystem.endTurnStepIndex())
    {
      return;
    }
  }
  else if (counter == nullptr)
  {
    return;
  }
  if (world_ == nullptr || gamePath_.empty())
  {
    return;
  }
  if (counter->state == GAME_OVER && !network)
  {
    // The battle's result is kept before its autosave goes: the autosave is the battle itself until
    // then, and stays where the result could not be written.
    if (!keepResult())
    {
      logger_log(LOG_LEVEL_WARNING, "The battle's result could not be kept; its autosave stays");
      return;
    }
    if (savedGameExists(AUTOSAVE))
    {
      const std::string path = savedGamePath(AUTOSAVE);
      logger_log(LOG_LEVEL_INFO, "Deleting save %s", path.c_str());
      std::error_code error;
      std::filesystem::remove(path, error);
    }
    return;
  }
  if (!network || (counter->phasingSide == s_.players.localSide() && counter->state != GAME_OVER &&
                   s_.client.loadedChallengeHasServerState()))
  {
    if (!writeSave(network ? networkSaveName() : AUTOSAVE))
    {
      logger_log(LOG_LEVEL_WARNING, "Autosave failed");
      return;
    }
    s_.armySession.flushHistory();
    return;
  }
  if (challenge != nullptr)
  {
    uploadTurn(*counter);
    return;
  }
  logger_log(LOG_LEVEL_WARNING, "In a network game but there is no loaded challenge.");
}

Session::KeptResult::KeptResult() = default;
Session::KeptResult::KeptResult(KeptResult&&) noexcept = default;
Session::KeptResult& Session::KeptResult::operator=(KeptResult&&) noexcept = default;
Session::KeptResult::~KeptResult() = default;

bool Session::keepResult()
{
  const components::TurnCounterComponent* counter = turnCounter();
  if (world_ == nullptr || counter == nullptr || counter->state != GAME_OVER)
  {
    return false;
  }
  if (resultKept_)
  {
    return resultSafe_;
  }
  resultKept_ = true;
  resultSafe_ = true;
  auto report = std::make_unique<scores::BattleReport>(s_.store, s_.players, gamePath_, s_.mod);
  const scores::GameOutcome outcome = report->localOutcome();
  logger_log(LOG_LEVEL_INFO, "The battle is over (%s for the local side): its result is kept",
             scores::gameOutcomeName(outcome));
  int32_t index = 0;
  if (outcome == scores::GameOutcome::Victory &&
      s_.mod.campaigns().findCampaignForScenario(gamePath_, index) != nullptr)
  {
    // The survivors of the core force carry on into the campaign's next battle.
    if (!s_.armySession.recordVictory(armies::captureSideForce(s_.store, s_.players.localSide()), gamePath_))
    {
      logger_log(LOG_LEVEL_WARNING, "The campaign's record of the victory could not be written");
      resultSafe_ = false;
    }
  }
  // Against the computer only a victory scores; between players every outcome does.
  if (!report->hasComputerSide() || outcome == scores::GameOutcome::Victory)
  {
    scores::LocalPlayer* player = s_.localPlayers.getCurrentLocalPlayer();
    std::unique_ptr<scores::ScenarioScore> score = report->makeLocalScore();
    if (player == nullptr || score == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Could not create local user score.");
    }
    else if (!player->addScore(std::move(score)))
    {
      // The score stays in this run's memory and the file as it was.
      logger_log(LOG_LEVEL_WARNING, "The score could not be saved");
      result_.scoreUnsaved = true;
      resultSafe_ = false;
    }
  }
  result_.report = std::move(report);
  return resultSafe_;
}

Session::KeptResult Session::takeResult()
{
  keepResult();
  KeptResult taken = std::move(result_);
  result_ = KeptResult();
  // Asked for again (a network game's objectives opened once more over its finished map), the result
  // is shown again but counted no second time.
  const components::TurnCounterComponent* counter = turnCounter();
  if (taken.report == nullptr && world_ != nullptr && counter != nullptr && counter->state == GAME_OVER)
  {
    taken.report = std::make_unique<scores::BattleReport>(s_.store, s_.players, gamePath_, s_.mod);
  }
  return taken;
}

void Session::autosaveAtTurnStart()
{
  if (!turnStartSaveDue_)
  {
    return;
  }
  const components::TurnCounterComponent* counter = turnCounter();
  // In a network game the same moment uploads the turn the local side has just ended (the end-turn
  // button, its key and the computer's end of turn all come here), and keeps the state of the local
  // side's turn on this machine while it plays.
  if (world_ == nullptr || loadState_ != LoadState::Idle || counter == nullptr || counter->state != 1 ||
      !counter->actingEntities.empty())
  {
    return;
  }
  turnStartSaveDue_ = false;
  autosave();
}

void Session::autosaveDuringSetUp()
{
  const components::TurnCounterComponent* counter = turnCounter();
  // A network game's set-up travels as steps to the server; a set-up that has ended, or deployments of
  // reinforcements during play, are kept by the turn's own autosave.
  if (world_ == nullptr || loadState_ != LoadState::Idle || counter == nullptr || counter->state != 0 ||
      counter->deploymentPhase != 1 || s_.players.isNetworkGame())
  {
    return;
  }
  autosave();
}

void Session::uploadTurn(const components::TurnCounterComponent& counter)
{
  const net::Challenge& challenge = *s_.client.loadedChallenge();
  const int32_t phasingIndex = challenge.participantIndexOfSide(counter.phasingSide);
  // Sent with another side's index, the turn would be handed to the wrong player.
  if (phasingIndex < 0)
  {
    logger_log(LOG_LEVEL_ERROR, "Loaded challenge did not contain phasing side EID %u; turn not uploaded",
               counter.phasingSide);
    return;
  }
  // A state that could not be written must not be replaced on the server by an older file.
  if (!writeSave(networkSaveName()))
  {
    logger_log(LOG_LEVEL_WARNING, "Autosave failed; turn not uploaded");
    return;
  }
  int32_t winnerIndex = -1;
  bool draw = false;
  if (counter.state == GAME_OVER)
  {
    if (counter.winnerSide == NO_WINNER)
    {
      draw = true;
    }
    else
    {
      winnerIndex = challenge.participantIndexOfSide(counter.winnerSide);
    }
  }
  const std::string id = s_.players.netInstanceId();
  s_.client.sendTurn("out-" + id + "-n.bin", id, phasingIndex, counter.gameTurn, winnerIndex, draw,
                     counter.stepIndex,
                     [this, alive = std::weak_ptr<bool>(alive_)](const std::string& challengeId)
                     {
                       if (!alive.expired())
                       {
                         turnUploaded(challengeId);
                       }
                     });
  s_.armySession.flushHistory();
}

void Session::turnUploaded(const std::string& challengeId)
{
  if (!s_.players.isNetworkGame() || challengeId != s_.players.netInstanceId())
  {
    return;
  }
  turnUploaded_ = true;
  const components::TurnCounterComponent* counter = turnCounter();
  if (counter != nullptr && counter->state == GAME_OVER)
  {
    s_.inGameUI.showObjectives();
  }
}

} // namespace core
