#pragma once
// The game flow: starting a scenario, loading a saved game (plain or compressed), finishing either
// once the loading screen has loaded the art, closing, restarting and resuming, writing saves and
// autosaves, and uploading the finished turn of a network game. It owns the loaded world and the
// scenario's trigger script; its operations are also reached through seven commands.

#include "game/state/StateBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ai
{
class ReachableRegionCache;
}
namespace armies
{
class ArmySession;
}
namespace components
{
class BlueprintManager;
class TurnCounterComponent;
} // namespace components
namespace gameui
{
class EventLogView;
class InGameUI;
} // namespace gameui
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
} // namespace logic
namespace menuui
{
class LoadScreen;
class WindowManager;
} // namespace menuui
namespace net
{
class Client;
}
namespace scores
{
class BattleReport;
class LocalPlayerCollection;
} // namespace scores
namespace scripting
{
class CommandManager;
class EventManager;
class GameQueries;
class Script;
class StateCommands;
class TestCommands;
class Timer;
} // namespace scripting
namespace state
{
class EntityManager;
class StateWriter;
} // namespace state
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
class SystemManager;
} // namespace systems
namespace staticview
{
class WorldRepresentation;
class WorldRepresentationBuilder;
} // namespace staticview
namespace z2d::utils
{
struct DataSource;
}

namespace core
{

class Config;
class PlayerManager;

class Session
{
public:
  enum class LoadState : int32_t
  {
    Idle = 0,
    StartingGame = 1,
    LoadingSavedGame = 2,
  };
  using Completion = std::function<void(bool)>;

  // The services the flow drives; all must outlive it.
  struct Services
  {
    state::StateBuilder& stateBuilder;
    menuui::WindowManager& windows;
    gameui::InGameUI& inGameUI;
    systems::SystemManager& systemManager;
    systems::ReplaySystem& replaySystem;
    PlayerManager& players;
    state::EntityManager& store;
    scripting::CommandManager& commands;
    state::StateWriter& stateWriter;
    logic::EntityInfo& entityInfo;
    logic::MoveInfo& moveInfo;
    logic::CombatInfo& combatInfo;
    menuui::LoadScreen& loadScreen;
    scripting::GameQueries& gameQueries;
    const staticmodel::Mod& mod;
    Config& config;
    components::BlueprintManager& blueprints;
    armies::ArmySession& armySession;
    scripting::EventManager& events;
    net::Client& client;
    scripting::Timer& timer;
    // The scenario commands spawn on the loaded map; closing the game drops the map and the scenario's
    // spawnable templates with it.
    scripting::StateCommands& stateCommands;
    // Ends the program ("exit"); the windowed program asks its frame loop to stop.
    std::function<void()> requestExit;
    // The computer players' region maps: they are built on the attached map and dropped with it.
    ai::ReachableRegionCache& regionCache;
    // The battle's event log: a local game's save keeps its lines, and loading the save shows them.
    gameui::EventLogView& eventLog;
    // The local players' scores, which a finished battle's result joins.
    scores::LocalPlayerCollection& localPlayers;
  };

  // A finished battle's result for the score screen: its report, and whether the score the outcome
  // earned could not be saved (which the player is told there).
  struct KeptResult
  {
    KeptResult();
    KeptResult(KeptResult&&) noexcept;
    KeptResult& operator=(KeptResult&&) noexcept;
    ~KeptResult();

    std::unique_ptr<scores::BattleReport> report;
    bool scoreUnsaved = false;
  };

  // Registers "startGame", "closeGame", "autosave", "exit", "restartGame", "resumeGame", "loadGame".
  explicit Session(Services services);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the scenario whose state file is path (as the game names it, as a rule under "data/").
  void startScenario(const std::string& path, const std::string& campaignUid,
                     const state::StartSetup& options, Completion completion);
  void startGame(const std::string& path);
  // Loads the saved game of that name in "savedgames/". A damaged autosave that does not load is kept
  // beside it as "autosave.json.damaged", so that the next autosave does not replace it.
  void loadGame(const std::string& name, Completion completion);
  // Loads a saved game in place of the running one: a file that does not parse leaves the running game
  // untouched; a local game is autosaved before it is left, and comes back from that autosave when the
  // saved game cannot be built. Without a running game, the same as loadGame.
  void loadGameInPlaceOfRunning(const std::string& name, Completion completion);
  // Why the last load of a saved game failed, in the player's words; empty after a load that worked.
  const std::string& loadFailure() const { return loadFailure_; }
  // Why the last new game did not start, in the player's words, where the session knows it; empty
  // otherwise (the files' own faults are logged).
  const std::string& startFailure() const { return startFailure_; }
  // Reads a state source into the state reader and starts loading its art; true when it was read.
  bool load(const z2d::utils::DataSource& source);
  // The loading screen's completion: the new world reaches every service, then play begins.
  void resourcesLoaded();

  void unloadGame();
  // Leaves the running game for the start menu (or the multiplayer window); a local game is autosaved
  // first, so that Resume brings it back where it was left.
  void closeGame();
  void restartGame();
  void resumeGame();
  void loadSavedGameByName(const std::string& name);
  // When the autosave is there but its text does not parse, keeps it aside (as a load of it would) and
  // words why in loadFailure(); true then. A sound or missing autosave: false, nothing changed.
  bool setAsideDamagedAutosave();
  // Writes the running game under the name in "savedgames/"; true when it was written. A local game's
  // actions under way are played out first, so that the save holds every unit at rest on a hex.
  bool writeSave(const std::string& name);
  void autosave();
  // A local battle is saved as the autosave once each turn's start has settled, so that a campaign's
  // army follows it and a battle left mid-turn can be resumed; a network game uploads the turn the
  // local side has just ended.
  void autosaveAtTurnStart();
  // A local battle's set-up is saved as the autosave when it opens and after each unit is placed, so
  // that Resume brings back the set-up.
  void autosaveDuringSetUp();
  void turnUploaded(const std::string& challengeId);
  // Keeps the result of the loaded, finished battle, once: a campaign victory's surviving core force in
  // the campaign's army history, and the local side's score in the local scores (against the computer a
  // victory's only; between players, whatever the outcome). A local battle keeps it the moment it ends,
  // so that no way out of the program before its score screen loses it. True when all that the outcome
  // earns is written (or nothing is earned); false as well without a finished battle.
  bool keepResult();
  // The finished battle's result for its score screen, kept first when it was not yet; counted once
  // however often it is asked for. No report without a finished battle.
  KeptResult takeResult();

  const std::string& gamePath() const { return gamePath_; }
  const std::string& campaignUid() const { return campaignUid_; }
  LoadState loadState() const { return loadState_; }
  bool isTurnUploaded() const { return turnUploaded_; }
  const staticmodel::World* world() const { return world_.get(); }
  const scripting::Script* script() const { return script_.get(); }

  // The builder of the map's terrain art (not owned), when the map is drawn; headless, none. Its sheets
  // join the resources a game loads, and each loaded map's art is built once the sheets are in.
  void assignWorldRepresentationBuilder(staticview::WorldRepresentationBuilder* builder)
  {
    terrainArt_ = builder;
  }
  // The developer's commands (not owned), which the windowed program's windows share; headless, none.
  void assignDeveloperCommands(scripting::TestCommands* commands) { developerCommands_ = commands; }
  scripting::TestCommands* developerCommands() const { return developerCommands_; }
  // The loaded map's terrain art; null headless or while no game is loaded.
  staticview::WorldRepresentation* worldRepresentation() const { return representation_.get(); }

  static constexpr const char* AUTOSAVE = "autosave.json";

  // Autosaves a local game that is about to be left; true when the autosave now holds it.
  bool autosaveBeforeLeaving();

private:
  bool refuse(const Completion& completion) const;
  // Before a local game is saved: plays out the actions under way as the frame loop would, then stops
  // whatever still moves on its hex.
  void settleBeforeSaving();
  // After a scenario or saved game is read, before it is taken: a unit that stands where no rule of
  // the game puts one makes the state damaged: then why, in the player's words; else empty. A saved
  // game's unit saved on its way is stopped on its hex.
  std::string placeLoadedUnits(const staticmodel::World& world, bool savedGame);
  // Whether the saved game's text parses; when not, where says (to the player) where it breaks.
  bool savedGameParses(const std::string& name, std::string& where);
  // Words the failed load of that saved game for the player; a damaged autosave is kept aside.
  void noteLoadFailure(const std::string& name, bool damagedFile, const std::string& where);
  // After a saved game failed to load in place of the running one: the running one back from the autosave
  // it was kept in, or, when it was not kept, the start menu (the lobby for a network game).
  void goBackAfterFailedLoad(bool kept, bool network, const std::shared_ptr<Completion>& done);
  // A load asked for by a command has no window to go back to: its failure is said above the open ones.
  void sayFailedLoad(bool ok);
  // Hands the loaded world to every service and the battle screen; throws when the battle's art is
  // missing.
  void attachWorld();
  void finishStartingGame(bool ok);
  void finishLoadingSavedGame(bool ok);
  void complete(bool ok);
  std::string networkSaveName() const;
  // The saved game to load for the name asked for: for the state just downloaded for the loaded
  // challenge, this machine's own older state of that game when there is one, so that the opponent's
  // steps since then are replayed; else the name itself.
  std::string replayStartFor(const std::string& name) const;
  // Loads the downloaded state as it is, after this machine's kept state of the game failed to load.
  void loadServersState(const std::string& name, Completion completion);
  components::TurnCounterComponent* turnCounter() const;
  void uploadTurn(const components::TurnCounterComponent& counter);
  // Tells the player of a network game on the battle screen when the server stops and starts
  // answering.
  void serverReachabilityChanged(bool reachable);
  void sendingRefused(const std::string& why);

  Services s_;
  std::unique_ptr<staticmodel::World> world_;
  std::unique_ptr<scripting::Script> script_;
  staticview::WorldRepresentationBuilder* terrainArt_ = nullptr;
  scripting::TestCommands* developerCommands_ = nullptr;
  std::unique_ptr<staticview::WorldRepresentation> representation_;
  std::string gamePath_;
  std::string campaignUid_;
  LoadState loadState_ = LoadState::Idle;
  Completion completion_;
  // The "originalstate" the last read of a saved game got, kept for the army session.
  std::string readOriginalState_;
  bool turnUploaded_ = false;
  // Lives as long as the session: the client, which may outlive it, answers a turn upload through it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The saved game being loaded, and why the last load failed.
  std::string loadingName_;
  std::string loadFailure_;
  std::string startFailure_;
  // A turn (or the battle) has started since the last turn-start autosave.
  bool turnStartSaveDue_ = false;
  // While set, a downloaded state loads as it is, not this machine's kept state (which failed).
  bool keptStateRefused_ = false;
  // Set while the actions under way are played out for a save.
  bool settling_ = false;
  // The loaded battle's result has been kept (resultSafe_: and all of it written); the report waits
  // for the score screen.
  bool resultKept_ = false;
  bool resultSafe_ = false;
  KeptResult result_;
};

} // namespace core
