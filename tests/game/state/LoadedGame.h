#pragma once
// The game's services as the composition root builds them over the bundled sample mod, plus loading a
// state file the way the game session reads one, keeping the reader's results for the test to look
// at.

#include "game/shell/GameRoot.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/state/AllComponentFactories.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

namespace statetest
{

class LoadedGame
{
public:
  LoadedGame() : LoadedGame(std::make_unique<SampleModBundle>()) {}
  // On a bundle set up once for many games (benchmarks); it must outlive this object.
  explicit LoadedGame(SampleModBundle& shared) : bundle(shared) {}
  explicit LoadedGame(std::unique_ptr<SampleModBundle> own) : ownBundle(std::move(own)), bundle(*ownBundle) {}
  ~LoadedGame()
  {
    gameQueries.clearWorld();
    store.clearWorld();
    reader.reset();
  }
  LoadedGame(const LoadedGame&) = delete;
  LoadedGame& operator=(const LoadedGame&) = delete;

  // Reads a state file: a scenario (its folder becomes the base folder) or, with live set, a saved
  // game. True when the read and the reader both succeeded; the world is then handed to the store.
  bool load(const std::string& fullPath, bool live = false)
  {
    reader.setLiveState(live);
    if (!live)
    {
      reader.baseDirectory = z2d::utils::directoryOf(fullPath);
    }
    z2d::utils::NestedJsonReader json;
    return finishLoad(json.readFile(fullPath, &reader));
  }

  // Reads a state held in memory as a saved game; its files are looked up in the reader's base folder.
  bool loadSavedText(const std::string& text)
  {
    reader.setLiveState(true);
    z2d::utils::NestedJsonReader json;
    return finishLoad(json.read(z2d::utils::DataSource(text.c_str(), "state"), &reader));
  }

  bool finishLoad(bool read)
  {
    if (!read || !reader.succeeded())
    {
      // As the session does when a load fails.
      reader.reset();
      return false;
    }
    world = reader.releaseWorld();
    store.setWorld(world.get());
    spawner.setWorld(world.get());
    gameQueries.setWorld(world.get());
    return true;
  }

  // The store's entities as a saved state writes them.
  std::string writeEntities() const
  {
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    writer.StartArray();
    store.writeEntities(writer);
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  std::unique_ptr<SampleModBundle> ownBundle;
  SampleModBundle& bundle;
  core::Config config;
  // Its computer players never end a turn on the machine's clock.
  core::GameServices services{bundle.sides, bundle.mod, config, core::testing::withHeldComputerClock()};
  // The static data and trees the root's component readers use, for tests that build systems of
  // their own over them.
  struct Readers
  {
    behaviours::BehaviourTreeLibrary& trees;
    staticmodel::ModelSpecManager& modelSpecs;
    art::ModelResourceManager& modelResources;
    gamerules::Die& treeDie;
  } factories{services.trees, services.modelSpecs, services.modelResources, services.die};
  components::BlueprintManager& blueprints = services.blueprints;
  state::SpawnableManager& spawnables = services.spawnables;
  systems::SystemManager& systemManager = services.systemManager;
  state::EntityManager& store = services.store;
  logic::PositionInfo& positions = services.positions;
  scripting::EventManager& events = services.events;
  logic::MoveInfo& moveInfo = services.moveInfo;
  logic::CombatInfo& combatInfo = services.combatInfo;
  state::Spawner& spawner = services.spawner;
  systems::ReplaySystem& replaySystem = services.replaySystem;
  gamerules::Die& die = services.die;
  scripting::QueryManager& queries = services.queries;
  scripting::GameQueries& gameQueries = services.gameQueries;
  scripting::CommandManager& commands = services.commands;
  state::StateBuilder& reader = services.stateBuilder;
  std::unique_ptr<staticmodel::World> world;
};

} // namespace statetest
