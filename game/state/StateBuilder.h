#pragma once
// Reads a scenario or saved state (the map and trigger script it names, its entities, spawnable
// templates and replay section) into the running game in one streaming pass, then checks the loaded
// world and applies the player's start choices. States arrive in saved and downloaded games, so every
// name and id in them is checked, and a state that does not load leaves nothing behind.

#include "game/components/ComponentSlots.h"
#include "game/utils/JsonHandler.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace armies
{
class ArmySession;
}

namespace components
{
class BlueprintManager;
}

namespace net
{
class PlayerList;
}

namespace scripting
{
class CommandManager;
class EventManager;
class QueryManager;
class Script;
} // namespace scripting

namespace staticmodel
{
class DataPackList;
class World;
} // namespace staticmodel

namespace state
{

class EntityFactory;
class EntityManager;
class ReplayBuilder;
class SpawnableManager;
class Spawner;
class WorldBuilder;

// 0 Casual, 1 Standard, 2 Hard.
using AIDifficulty = uint32_t;

// The player's choices for a scenario start; empty when a script starts a game.
struct StartSetup
{
  // One entry per side the start window configured.
  std::unordered_map<uint32_t, AIDifficulty> aiDifficulties;
  // The sides the computer is to play.
  std::set<uint32_t> aiSides;
  bool disableLossSmoothing = false;
  // The players of a network game; null for a local game.
  const net::PlayerList* players = nullptr;
};

class StateBuilder : public z2d::utils::JsonHandler
{
public:
  StateBuilder(EntityFactory& entityFactory, WorldBuilder& worldBuilder, EntityManager& entityManager,
               SpawnableManager& spawnables, components::BlueprintManager& blueprints,
               scripting::CommandManager& commandManager, scripting::EventManager& eventManager,
               const scripting::QueryManager& queries, Spawner& spawner, ReplayBuilder& replayBuilder,
               staticmodel::DataPackList& dataPacks);
  ~StateBuilder();
  StateBuilder(const StateBuilder&) = delete;
  StateBuilder& operator=(const StateBuilder&) = delete;

  // False before starting a scenario, true before loading a saved game; also the spawn type of every
  // entity read.
  void setLiveState(bool live) { liveState_ = live; }
  void setStartSetup(const StartSetup& setup) { startSetup_ = setup; }
  // A starting scenario's sides take the armies chosen for them before the loaded world is checked.
  void setArmySession(armies::ArmySession* armySession) { armySession_ = armySession; }

  // The folder (ending in "/") that "world" and "script" are looked up in: the scenario state file's
  // folder when a scenario starts; a saved state's "originalstate" replaces it.
  std::string baseDirectory;

  // True when the last read loaded the whole state, up to the root object's closing brace.
  bool succeeded() const { return succeeded_ && rootRead_; }
  // The first blueprint an entity of the last read was made from that the game does not have; empty when
  // none. The reason a refused state is refused, for the one who is told.
  const std::string& missingBlueprint() const { return missingBlueprint_; }
  // The world the last read built, while it has not been handed over: the caller checks the loaded
  // state against it first, and refuses the read through reset() rather than take it. Null otherwise.
  const staticmodel::World* loadedWorld() const { return awaitingHandOver_ ? world_.get() : nullptr; }
  // Hands the loaded game over after a successful read: the world, and with it the replay section's
  // advance offer and die state reach the replay system.
  std::unique_ptr<staticmodel::World> releaseWorld();
  // The trigger script, already the event bus's script sink; null when the state names none.
  std::unique_ptr<scripting::Script> releaseScript();

  const std::unordered_map<uint32_t, AIDifficulty>& aiSides() const { return aiSides_; }
  const std::unordered_map<uint32_t, std::string>& netSides() const { return netSides_; }
  const std::string& netInstanceId() const { return netInstanceId_; }
  const std::string& originalState() const { return originalState_; }
  // The lines of the battle's event log a saved state carried, oldest first (none for a scenario).
  const std::vector<std::string>& eventLog() const { return eventLog_; }
  // A saved log beyond these is cut there, with a warning: the log of a long battle stays far below.
  static constexpr std::size_t maxEventLogLines = 20000;
  static constexpr std::size_t maxEventLogLineBytes = 4096;

  // Back to the state before a read: the sections and the replay reader are emptied, and whatever a
  // read whose game was not handed over had built (entities, templates, world, script) is dropped, with
  // the replay records its section set. The first reset after a hand-over keeps the records (the game
  // plays on with them); the next one, once that game is closed, clears them.
  void reset();

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override;
  std::string name() override { return "StateBuilder"; }
  // The read failed while an entity or the replay section was being read.
  void abandon() override;

  enum ReaderState : uint32_t
  {
    BeforeRoot = 0,
    InRoot = 1,
    InAISides = 2,
    InNetSides = 3,
    InEntities = 4,
    InSpawnable = 5,
    InDescription = 6,
    InEventLog = 7
  };
  enum Key : uint32_t
  {
    NoKey = 0,
    WorldKey,
    ScriptKey,
    AISidesKey,
    NetSidesKey,
    NetInstanceIdKey,
    OriginalStateKey,
    EntitiesKey,
    SpawnableKey,
    ReplayKey,
    DescriptionKey,
    EventLogKey
  };

private:
  bool readRootString(const std::string& text);
  void readOriginalState(const std::string& name);
  bool readWorld(const std::string& name);
  void readScript(const std::string& name);
  void readNetSide(const std::string& text);
  void startEntity(bool automaticId);
  void finishEntity();
  void finishSpawnable();
  void postLoad();
  void applyStartSetup();
  // Marks the read failed and drops what it built, so that no half-loaded world stays behind.
  void fail();
  void discardLoaded();
  void dropScript();

  EntityFactory& entityFactory_;
  WorldBuilder& worldBuilder_;
  EntityManager& entityManager_;
  SpawnableManager& spawnables_;
  components::BlueprintManager& blueprints_;
  scripting::CommandManager& commandManager_;
  scripting::EventManager& eventManager_;
  const scripting::QueryManager& queries_;
  Spawner& spawner_;
  ReplayBuilder& replayBuilder_;
  staticmodel::DataPackList& dataPacks_;

  std::string originalState_;
  std::unique_ptr<staticmodel::World> world_;
  std::unique_ptr<scripting::Script> script_;
  std::unordered_map<uint32_t, AIDifficulty> aiSides_;
  std::unordered_map<uint32_t, std::string> netSides_;
  std::string netInstanceId_;
  std::string pendingNetSideKey_;
  std::vector<std::string> eventLog_;
  bool eventLogCut_ = false;
  uint32_t state_ = BeforeRoot;
  uint32_t key_ = NoKey;
  uint32_t entityId_ = 0;
  bool automaticId_ = false;
  bool succeeded_ = true;
  std::string missingBlueprint_;
  // Set when the root object closed; a text that holds no root object loads nothing.
  bool rootRead_ = false;
  // Set from the root's start until the loaded game is handed over or dropped.
  bool awaitingHandOver_ = false;
  // Set when a game was handed over, until the next reset.
  bool handedOver_ = false;
  // Depth inside a value this reader passes over whole (an object or array under a key it does not
  // take, or inside a section that holds no containers); 0 outside one.
  uint32_t skipDepth_ = 0;
  components::ComponentSlots draft_;
  bool liveState_ = false;
  std::string spawnableKey_;
  StartSetup startSetup_;
  armies::ArmySession* armySession_ = nullptr;
};

} // namespace state
