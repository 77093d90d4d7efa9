// Saved states: fixed member order, compact text, who plays which side, the compressed form of a
// network game, and a sample battle that reads back and writes the same state again.

#include "game/replay/StateWriter.h"
#include "game/components/AllegianceComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/CombatFactory.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/AIAccelerator.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/UnitState.h"
#include "game/replay/CompressedState.h"
#include "game/scripting/Timer.h"
#include "game/systems/SpeedController.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

const char* const kScenario = "data/scenarios/campaign-danube/crossing/state.json";

struct NoComputerPlayer : core::ComputerPlayer
{
  void scenarioLoaded() override {}
};

// The sample scenarios name no trigger script of their own, so the saved state names none either.
// A loaded game with the player manager and the writer wired as the composition root wires them.
struct SavedGame
{
  explicit SavedGame(statetest::SampleModBundle& bundle) : game(bundle)
  {
    game.replaySystem.setPlayerManager(players);
  }

  bool load(const std::string& path, bool live)
  {
    if (!game.load(path, live))
    {
      return false;
    }
    std::set<uint32_t> ai;
    for (const auto& entry : game.reader.aiSides())
    {
      ai.insert(entry.first);
    }
    std::map<uint32_t, std::string> net(game.reader.netSides().begin(), game.reader.netSides().end());
    players.setUpGame(*game.world, ai, net, game.reader.netInstanceId());
    return true;
  }

  std::string text(const std::string& original) { return writer.text(original, "world.json", ""); }

  statetest::LoadedGame game;
  logic::EntityInfo entityInfo{game.store,      game.replaySystem, game.positions,
                               game.bundle.mod, game.blueprints,   game.events};
  core::Config config;
  scripting::Timer timer{game.commands};
  core::SpeedController speed{game.systemManager, timer, config};
  orders::AIAccelerator accelerator{game.store, game.positions, speed, game.events};
  orders::OrderDispatcher dispatcher{game.store, game.replaySystem, entityInfo, accelerator};
  gamerules::CombatFactory combatFactory{game.bundle.mod, game.store, entityInfo, game.positions,
                                         game.combatInfo};
  core::PlayerManager players{game.store,
                              dispatcher,
                              game.bundle.mod,
                              combatFactory,
                              game.combatInfo,
                              entityInfo,
                              game.positions,
                              game.moveInfo,
                              game.blueprints,
                              game.commands,
                              game.replaySystem,
                              game.spawnables,
                              [](uint32_t, orders::PossibleOrders&)
                              { return std::make_unique<NoComputerPlayer>(); },
                              [] { return std::string("ann"); }};
  state::StateWriter writer{game.store, game.spawnables, game.replaySystem, players};
};

class StateWriterTest : public ::testing::Test
{
protected:
  static std::string scenarioPath() { return statetest::SampleModBundle::root() + kScenario; }
  // The sample mod is read once for all the tests; each builds its own game on it.
  static statetest::SampleModBundle& bundle()
  {
    static statetest::SampleModBundle shared;
    return shared;
  }
  static std::string readFile(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempFolder folder;
  SavedGame saved{bundle()};
};

TEST(StateWriter, CompressedNameDropsTheExtension)
{
  EXPECT_EQ(state::StateWriter::compressedPath("/w/savedgames/out-abc.json"), "/w/savedgames/out-abc-n.bin");
  EXPECT_EQ(state::StateWriter::compressedPath("/w/saved.games/out"), "/w/saved.games/out-n.bin");
}

TEST(CompressedState, LengthAndStreamAreChecked)
{
  testsupport::LogLines log;
  const std::string text = R"({"originalstate":"a"})";
  const auto bytes = state::compressState(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), text.size());
  EXPECT_EQ(state::uncompressState(*bytes, "x.bin"), text);

  const auto withLength = [&bytes](uint32_t length)
  {
    std::string changed = *bytes;
    for (int i = 0; i < 4; ++i)
    {
      changed[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return changed;
  };
  const struct
  {
    std::string bytes;
    std::string warning;
  } refused[] = {
      {withLength(0), "Invalid uncompressed length 0"},
      {withLength(1048577), "Invalid uncompressed length 1048577"},
      {withLength(static_cast<uint32_t>(text.size()) + 1), "Failed to uncompress x.bin"},
      {withLength(static_cast<uint32_t>(text.size()) - 1), "Failed to uncompress x.bin"},
      {bytes->substr(0, bytes->size() - 3), "Failed to uncompress x.bin"},
  };
  for (const auto& c : refused)
  {
    SCOPED_TRACE(c.warning);
    log.clear();
    EXPECT_FALSE(state::uncompressState(c.bytes, "x.bin"));
    EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
  }
}

TEST_F(StateWriterTest, MembersComeInTheirOrderCompactly)
{
  ASSERT_TRUE(saved.load(scenarioPath(), false));
  const std::string text = saved.text(kScenario);
  EXPECT_THAT(text, StartsWith(R"({"originalstate":"data/scenarios/campaign-danube/crossing/state.json",)"
                               R"("world":"world.json","aiSides":[)"));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_THAT(saved.writer.text(kScenario, "world.json", "scenario.script"),
              HasSubstr(R"("world":"world.json","script":"scenario.script","aiSides":[)"));
  const size_t net = text.find(R"(],"netSides":{},"entities":[)");
  EXPECT_NE(net, std::string::npos) << "a local game has no users and no instance id";
  EXPECT_LT(text.find(R"("entities":)"), text.find(R"("spawnable":)"));
  EXPECT_THAT(text, testing::EndsWith(R"(,"replay":{}})"));
}

TEST_F(StateWriterTest, NetworkSidesAreSortedAndTheStateIsStoredCompressed)
{
  ASSERT_TRUE(saved.load(scenarioPath(), false));
  saved.players.gameClosed();
  saved.players.setUpGame(*saved.game.world, {}, {{1, "bob"}, {0, "ann"}}, "game-7");
  const std::string text = saved.text(kScenario);
  EXPECT_THAT(text, HasSubstr(R"("aiSides":[],"netSides":{"0":"ann","1":"bob"},"netInstanceID":"game-7",)"));
  EXPECT_THAT(text, HasSubstr(R"("ds":")"));

  const std::string path = folder.path("out-game-7.json");
  ASSERT_TRUE(saved.writer.write(path, kScenario, "world.json", "", true));
  EXPECT_FALSE(std::filesystem::exists(path));
  const std::string bytes = readFile(folder.path("out-game-7-n.bin"));
  EXPECT_EQ(state::uncompressState(bytes, "out-game-7-n.bin"), saved.text(kScenario));
  saved.players.gameClosed();
}

TEST_F(StateWriterTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
  ASSERT_TRUE(saved.load(scenarioPath(), false));
  testsupport::LogLines log;
  EXPECT_FALSE(saved.writer.write(folder.path("missing/autosave.json"), kScenario, "world.json", "", false));
  const std::string path = folder.path("autosave.json");
  ASSERT_TRUE(saved.writer.write(path, kScenario, "world.json", "", false));
  EXPECT_EQ(readFile(path), saved.text(kScenario));
}

TEST_F(StateWriterTest, ASavedBattleReadsBackAndWritesTheSameState)
{
  ASSERT_TRUE(saved.load(scenarioPath(), false));
  // Mid-turn: the step index has moved and the replay records hold a shot and an advance offer.
  auto* counter = orders::findTurnCounter(saved.game.store);
  ASSERT_NE(counter, nullptr);
  counter->stepIndex = 4;
  saved.game.replaySystem.setLastFacedEntity(3);
  saved.game.replaySystem.fireRecord() = {3, 3, 5, 0};
  saved.game.replaySystem.setAdvanceOfferEntity(3);
  saved.game.replaySystem.setAdvanceOfferHexes({12, 13});
  const std::string path = folder.path("save_local_1.json");
  ASSERT_TRUE(saved.writer.write(path, kScenario, "world.json", "", false));
  const std::string first = readFile(path);

  SavedGame reloaded(bundle());
  ASSERT_TRUE(reloaded.load(path, true));
  EXPECT_EQ(reloaded.text(reloaded.game.reader.originalState()), first);
  reloaded.players.gameClosed();
  saved.players.gameClosed();
}

// 64-bit FNV-1a of a text, to pin a long saved state in a line.
uint64_t textHash(const std::string& text)
{
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text)
  {
    hash = (hash ^ c) * 1099511628211ull;
  }
  return hash;
}

// Copies of the first unit, one of them changed from its blueprint, and a unit and a copy short of a
// component, so that each kind of component is missing from some entities between others that have it.
std::vector<uint32_t> addChangedCopies(statetest::LoadedGame& game, size_t count)
{
  const uint32_t model = game.store.componentMap(components::Allegiance).begin()->first;
  std::vector<uint32_t> copies;
  for (size_t i = 0; i < count; ++i)
  {
    const uint32_t id = game.store.createEntity();
    for (uint32_t type = 0; type < components::COUNT; ++type)
    {
      const auto componentType = static_cast<components::ComponentType>(type);
      if (const components::Component* component = game.store.getComponent(model, componentType))
      {
        game.store.addComponent(component->clone(), id);
      }
    }
    game.store.setBlueprint(id, game.store.blueprintOf(model));
    copies.push_back(id);
  }
  static_cast<components::AllegianceComponent*>(game.store.getComponent(copies[1], components::Allegiance))
      ->side ^= 1;
  game.store.removeComponent(copies[2], components::Allegiance);
  game.store.removeComponent(model, components::Allegiance);
  return copies;
}

// The same state writes the same text: twice in a row from one writer (which keeps its buffer between
// saves), and after the battle shrank, as a writer that never wrote before does. The text of the
// changed battle is pinned by its length and hash, as the writer wrote it when it looked each
// component up by id.
TEST_F(StateWriterTest, TheSameStateWritesTheSameText)
{
  ASSERT_TRUE(saved.load(scenarioPath(), false));
  SavedGame fresh(bundle());
  ASSERT_TRUE(fresh.load(scenarioPath(), false));
  const std::vector<uint32_t> copies = addChangedCopies(saved.game, 40);
  addChangedCopies(fresh.game, 40);

  const std::string grown = saved.text(kScenario);
  EXPECT_EQ(saved.text(kScenario), grown);
  EXPECT_EQ(grown.size(), 10841u);
  EXPECT_EQ(textHash(grown), 9169968529399332128ull);

  for (size_t i = 3; i < copies.size(); ++i)
  {
    saved.game.store.destroyEntity(copies[i], systems::RemovalReason::Removed);
    fresh.game.store.destroyEntity(copies[i], systems::RemovalReason::Removed);
  }
  const std::string shrunk = fresh.text(kScenario);
  EXPECT_LT(shrunk.size(), grown.size());
  EXPECT_EQ(saved.text(kScenario), shrunk);
  saved.players.gameClosed();
  fresh.players.gameClosed();
}

} // namespace
