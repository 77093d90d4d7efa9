#pragma once
// The entity model wired as the composition root wires it over the bundled sample mod: every
// component factory, the blueprints, the store with its unit positions, the spawner and the state
// reader; plus loading a state file as the game session does.

#include "game/components/BlueprintManager.h"
#include "game/core/Config.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/queries/GameQueries.h"
#include "game/state/EntityManager.h"
#include "game/state/ReplayBuilder.h"
#include "game/state/SpawnableManager.h"
#include "game/state/Spawner.h"
#include "game/state/StateBuilder.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/SystemManager.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"
#include "tests/game/state/AllComponentFactories.h"
#include "tests/support/RecordingReplaySystem.h"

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
  explicit LoadedGame(SampleModBundle& shared) : bundle(shared)
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
  }
  explicit LoadedGame(std::unique_ptr<SampleModBundle> own) : ownBundle(std::move(own)), bundle(*ownBundle)
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
  }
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
    const bool read = json.readFile(fullPath, &reader);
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
  AllComponentFactories factories{bundle.sides, bundle.mod};
  components::BlueprintManager blueprints{factories.entityFactory};
  state::SpawnableManager spawnables{factories.entityFactory};
  systems::SystemManager systemManager;
  state::EntityManager store{systemManager, factories.entityFactory};
  logic::PositionInfo positions{store};
  scripting::EventManager events;
  logic::MoveInfo moveInfo{store, positions, events, bundle.mod};
  logic::CombatInfo combatInfo{store, blueprints, bundle.mod, positions};
  state::Spawner spawner{store, blueprints, events, positions, moveInfo, combatInfo, bundle.mod};
  staticmodel::StaticItemSpecManager staticItems;
  state::WorldBuilder worldBuilder{bundle.mod, staticItems};
  testsupport::RecordingReplaySystem replaySystem{store, factories.entityFactory, blueprints, bundle.mod,
                                                  positions};
  state::ReplayBuilder replay{factories.entityFactory, replaySystem, blueprints};
  core::Config config;
  gamerules::Die die;
  scripting::QueryManager queries;
  // The game's queries, registered before any script of a scenario is parsed.
  scripting::GameQueries gameQueries{queries, store, config, positions, die, combatInfo};
  scripting::CommandManager commands{queries};
  staticmodel::DataPackList dataPacks;
  state::StateBuilder reader{factories.entityFactory,
                             worldBuilder,
                             store,
                             spawnables,
                             blueprints,
                             commands,
                             events,
                             queries,
                             spawner,
                             replay,
                             dataPacks};
  std::unique_ptr<staticmodel::World> world;
};

} // namespace statetest
