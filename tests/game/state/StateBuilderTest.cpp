#include "game/state/StateBuilder.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/net/PlayerList.h"
#include "game/scripting/Script.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

namespace statetest
{
namespace
{

using namespace components;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A 4 x 3 map of open ground.
const char* const MAP = R"({"humanfirst": true, "map": {"cols": 4, "rows": 3, "hexes": [
    {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0},
    {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0}, {"t": 0}]}})";

// The two sides and the turn counter of a battle, in the "entities" array.
const std::string SIDES =
    R"(0, {"side": {"code": "fr"}}, 1, {"side": {"code": "br"}}, {"tc": {"gt": 1, "ps": 0}, "scr": {}})";

class StateBuilderTest : public ::testing::Test
{
protected:
  // Writes the scenario's map and state into a folder of the test and loads the state.
  bool loadScenario(const std::string& state, bool live = false)
  {
    folder.writeFile("scenario/map.json", MAP);
    game.reader.baseDirectory = folder.path("scenario/");
    return game.load(folder.writeFile("scenario/state.json", state), live);
  }

  std::string withEntities(const std::string& entities, const std::string& more = "")
  {
    return R"({"world": "map.json", "entities": [)" + SIDES + (entities.empty() ? "" : ", " + entities) +
           "]" + more + "}";
  }

  template <typename T> T* get(uint32_t id, ComponentType type) const
  {
    return static_cast<T*>(game.store.getComponent(id, type));
  }

  void expectNothingLoaded()
  {
    EXPECT_TRUE(game.store.componentMap(Side).empty());
    EXPECT_TRUE(game.store.componentMap(Position).empty());
    EXPECT_FALSE(game.store.entityExists(0));
    EXPECT_EQ(game.spawnables.find("reserve"), nullptr);
  }

  testsupport::TempFolder folder;
  LoadedGame game;
};

TEST_F(StateBuilderTest, EntitiesTakeTheirGivenOrAnAutomaticIdAndTheirBlueprintsComponents)
{
  testsupport::LogLines log;
  ASSERT_TRUE(loadScenario(withEntities(R"(7, {"blueprint": "fr-line-infantry", "pos": [1.0, 2.0, 0.0]},
      {"blueprint": "br-line-infantry", "pos": [3.0, 1.0, 0.0], "hp": {"c": 2, "f": 7}})")));
  EXPECT_THAT(log.warnings(), IsEmpty());

  const Blueprint* line = game.blueprints.getBlueprint("fr-line-infantry", false);
  ASSERT_TRUE(game.store.entityExists(7));
  EXPECT_EQ(game.store.blueprintOf(7), line);
  EXPECT_FLOAT_EQ(get<PositionComponent>(7, Position)->position.x, 1.0f);
  // Everything the entity did not give comes from the blueprint, as a copy.
  const auto* hitPoints = get<HitPointsComponent>(7, HitPoints);
  ASSERT_NE(hitPoints, nullptr);
  EXPECT_NE(hitPoints, line->component(HitPoints));
  EXPECT_TRUE(hitPoints->equals(*line->component(HitPoints)));

  // The automatic ids: the turn counter, then the British battalion.
  std::vector<uint32_t> automatic;
  for (const auto& [id, component] : game.store.componentMap(Allegiance))
  {
    if (id >= state::FIRST_AUTOMATIC_ID)
    {
      automatic.push_back(id);
    }
  }
  ASSERT_THAT(automatic, ElementsAre(state::FIRST_AUTOMATIC_ID + 1));
  EXPECT_EQ(get<HitPointsComponent>(automatic[0], HitPoints)->current, 2u);
  EXPECT_EQ(get<AllegianceComponent>(automatic[0], Allegiance)->side, 1u);
  // Each Side gets one visibility flag per hex.
  EXPECT_EQ(get<SideComponent>(1, Side)->visibleHexes.size(), 12u);
}

TEST_F(StateBuilderTest, ManualIdsFromTheAutomaticRangeAreForSavedGamesOnly)
{
  // Above the turn counter's automatic id.
  const std::string state =
      withEntities(R"(2147483656, {"blueprint": "fr-hussars", "pos": [1.0, 1.0, 0.0]})");
  {
    testsupport::LogLines log;
    EXPECT_FALSE(loadScenario(state));
    EXPECT_THAT(log.warnings(), Contains("Could not create entity 2147483656"));
    expectNothingLoaded();
  }
  EXPECT_TRUE(loadScenario(state, true));
  EXPECT_TRUE(game.store.entityExists(0x80000008u));
}

// States arrive in saved and downloaded games: each of these fails the load with its message, and
// nothing of the state stays in the store.
TEST_F(StateBuilderTest, BadStatesFailWithAMessageAndLeaveNothingBehind)
{
  const std::string unit = R"({"blueprint": "fr-line-infantry", "pos": [1.0, 1.0, 0.0]})";
  const std::string reserve = R"(, "spawnable": {"reserve": {"blueprint": "fr-hussars"}})";
  const std::string replay = R"(, "replay": {"loa": {"e": 12, "hi": [3]}, "ds": "4242"})";
  struct Case
  {
    const char* what;
    std::string state;
    const char* warning;
  } cases[] = {
      {"missing world", R"({"world": "nowhere.json", "entities": [0, {"side": {"code": "fr"}}]})",
       "World file does not exist: "},
      {"world outside the folder", R"({"world": "../scenario/map.json"})", "Refused world"},
      {"world that does not build", R"({"world": "state.json"})", "Could not load world"},
      {"script outside the folder", withEntities(unit, R"(, "script": "/etc/passwd")"), "Refused script"},
      {"missing blueprint", withEntities(R"({"blueprint": "no-such-unit", "pos": [1, 1, 0]})", reserve),
       "StateBuilder: Needed a blueprint called 'no-such-unit'"},
      {"blueprint name with a path", withEntities(R"({"blueprint": "../mod", "pos": [1, 1, 0]})"),
       "StateBuilder: Needed a blueprint called '../mod'"},
      {"spawnable of a missing blueprint",
       withEntities(unit, R"(, "spawnable": {"reserve": {"blueprint": "x"}})"),
       "StateBuilder: Needed a blueprint called 'x'"},
      {"entity before the world", R"({"entities": [0, {"side": {"code": "fr"}}], "world": "map.json"})",
       "No World after parsing entity for live state."},
      {"taken id", withEntities(R"(0, {"side": {"code": "br"}})", reserve), "Could not create entity 0"},
      {"phasing side without a Side",
       R"({"world": "map.json", "entities": [0, {"side": {"code": "fr"}},
          {"tc": {"gt": 1, "ps": 4}, "scr": {}}]})" +
           reserve + "}",
       "Component type TurnCounter failed post-load validation"},
      {"component that does not read", withEntities(R"({"hp": {"c": "many"}})", reserve), "Can't parse"},
      {"text that is not JSON", withEntities(unit, reserve).substr(0, 120), "Can't parse"},
      // The reader closes the root, then the text goes on: what the reader built is not the game.
      {"text after the root", withEntities(unit, reserve + replay) + "}", "Can't parse"},
      {"no root object", "3", "StateBuilder: Did not expect UInt while in state 0."},
      {"root object inside an array", "[" + withEntities(unit, reserve + replay) + "]",
       "StateBuilder: Did not expect an array while in state 0."},
      {"state without a world", R"({"aiSides": [1], "spawnable": {"reserve": {"blueprint": "fr-hussars"}}})",
       "StateBuilder: the state names no world"},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    testsupport::LogLines log;
    ASSERT_TRUE(game.die.restoreStateText("12345"));
    EXPECT_FALSE(loadScenario(c.state));
    // A replay section of a refused state changes neither the die nor the advance on offer.
    EXPECT_EQ(game.die.stateText(), "12345");
    EXPECT_EQ(game.replaySystem.advanceOfferEntity(), systems::ReplaySystem::NO_ENTITY);
    bool found = false;
    for (const std::string& warning : log.warnings())
    {
      found = found || warning.find(c.warning) != std::string::npos;
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(log.warnings());
    expectNothingLoaded();
    // The next read starts clean.
    EXPECT_TRUE(loadScenario(withEntities(unit)));
    game.store.clearWorld();
    game.store.clear();
  }
}

// Keys the reader does not take are not reported; an object or array under one, or inside a section
// that holds none, is passed over whole, and the sections after it are still read.
TEST_F(StateBuilderTest, ValuesTheReaderDoesNotTakeArePassedOverWhole)
{
  testsupport::LogLines log;
  ASSERT_TRUE(loadScenario(withEntities(R"({"blueprint": "fr-hussars", "pos": [1.0, 1.0, 0.0]})",
                                        R"(, "notes": {"by": {"who": "me"}, "when": [{"day": 1}]},
      "aiSides": [1, {"x": 2}], "desc": [[{"a": "b"}], {"c": {}}],
      "spawnable": {"reserve": {"blueprint": "fr-line-infantry"}}, "netInstanceID": "after")"),
                           true));
  EXPECT_NE(game.spawnables.find("reserve"), nullptr);
  EXPECT_TRUE(game.store.entityExists(0));
  std::vector<uint32_t> ai;
  for (const auto& entry : game.reader.aiSides())
  {
    ai.push_back(entry.first);
  }
  EXPECT_THAT(ai, ElementsAre(1u));
  EXPECT_EQ(game.reader.netInstanceId(), "after");
  EXPECT_THAT(log.warnings(), ElementsAre("StateBuilder: Did not expect an array while in state 6."));
}

TEST_F(StateBuilderTest, TheScriptIsReadBesideTheStateAndHearsTheGamesEvents)
{
  folder.writeFile("scenario/triggers.script", R"(trigger("Opening", StartTurn) { actions = { } })");
  testsupport::LogLines log;
  ASSERT_TRUE(loadScenario(withEntities("", R"(, "script": "triggers.script")")));
  EXPECT_THAT(log.warnings(), Not(Contains(HasSubstr("Can't parse script"))));
  const std::unique_ptr<scripting::Script> script = game.reader.releaseScript();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->name(), "triggers.script");
  // The scenario's own trigger comes first, ahead of the mod's shared rules.
  ASSERT_FALSE(script->triggers().empty());
  EXPECT_EQ(script->triggers().front()->name(), "Opening");
  game.events.setScriptSink(nullptr);
  game.store.clearWorld();
  game.store.clear();

  // A script that does not parse fails the load, and the bus is not left calling it.
  folder.writeFile("scenario/triggers.script", R"(trigger("Opening", startTurn) { actions = { } })");
  EXPECT_FALSE(loadScenario(withEntities("", R"(, "script": "triggers.script")")));
  EXPECT_THAT(log.warnings(), Contains("Can't parse script:\n" + folder.path("scenario/triggers.script") +
                                       "\nLine 1, col 28: Unrecognised event 'startTurn'"));
  expectNothingLoaded();
  EXPECT_EQ(game.reader.releaseScript(), nullptr);
}

TEST_F(StateBuilderTest, ComputerAndNetworkSidesAreRead)
{
  testsupport::LogLines log;
  // As a saved game: a scenario start takes its network players from the online game instead.
  ASSERT_TRUE(loadScenario(withEntities("", R"(, "aiSides": [1, 1], "desc": [{"for": 1, "text": "x"}, 3],
      "netSides": {"0": "alice", "": "2", "bob": "x", "3": "carol"}, "netInstanceID": "world")"),
                           true));
  std::vector<std::pair<uint32_t, state::AIDifficulty>> ai(game.reader.aiSides().begin(),
                                                           game.reader.aiSides().end());
  EXPECT_THAT(ai, ElementsAre(std::pair<uint32_t, state::AIDifficulty>{1, 1}));
  // The empty key makes its value the next key; a key that is not a side number is refused.
  std::map<uint32_t, std::string> net(game.reader.netSides().begin(), game.reader.netSides().end());
  EXPECT_EQ(net, (std::map<uint32_t, std::string>{{0, "alice"}, {2, "bob"}}));
  EXPECT_EQ(game.reader.netInstanceId(), "world");
  EXPECT_THAT(log.warnings(), ElementsAre("Encountered 0 length net side key",
                                          "StateBuilder: net side key 'x' is not a side number"));
}

// A saved network game whose scenario had the computer play both sides: each side with a network player
// is that player's, so the computer plays only the sides no one plays online.
TEST_F(StateBuilderTest, NoSideWithANetworkPlayerIsPlayedByTheComputer)
{
  struct Case
  {
    const char* sides;
    std::vector<uint32_t> computer;
  };
  const Case cases[] = {
      {R"("aiSides": [0, 1], "netSides": {"0": "ann", "1": "bob"})", {}},
      {R"("aiSides": [0, 1], "netSides": {"1": "bob"})", {0u}},
      {R"("aiSides": [1], "netSides": {"0": "ann"})", {1u}},
      {R"("aiSides": [0, 1], "netSides": {})", {0u, 1u}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.sides);
    LoadedGame saved;
    folder.writeFile("scenario/map.json", MAP);
    saved.reader.baseDirectory = folder.path("scenario/");
    ASSERT_TRUE(saved.load(
        folder.writeFile("scenario/net.json",
                         withEntities("", std::string(", ") + c.sides + R"(, "netInstanceID": "g-1")")),
        true));
    std::vector<uint32_t> computer;
    for (const auto& entry : saved.reader.aiSides())
    {
      computer.push_back(entry.first);
    }
    std::sort(computer.begin(), computer.end());
    EXPECT_EQ(computer, c.computer);
  }
}

TEST_F(StateBuilderTest, SavedStateWithEverySectionLoadsFromItsScenariosFolder)
{
  // The original scenario is a sample one: its map is found in its folder, not beside the save.
  const std::string saved = R"({
    "originalstate": "data/scenarios/pack-skirmishes/orchard/state.json",
    "world": "world.json",
    "aiSides": [0, 1],
    "netSides": {"1": "alice"},
    "netInstanceID": "game-7",
    "entities": [0, {"side": {"code": "fr"}}, 1, {"side": {"code": "br"}}, {"tc": {"gt": 3, "ps": 1}, "scr": {}},
                 2147483650, {"blueprint": "fr-hussars", "pos": [1.0, 1.0, 0.0]}],
    "spawnable": {"reserve": {"blueprint": "fr-line-infantry"}, "guard": {"blueprint": "reserve", "vp": 9}},
    "replay": {"lr": 5, "hi": [40, 38], "loa": {"e": 12}}
  })";
  testsupport::LogLines log;
  ASSERT_TRUE(game.load(folder.writeFile("saves/game.json", saved), true));
  EXPECT_THAT(log.warnings(), IsEmpty());
  EXPECT_EQ(game.world->columnCount(), 6);
  EXPECT_EQ(game.reader.originalState(), "data/scenarios/pack-skirmishes/orchard/state.json");
  EXPECT_THAT(game.reader.baseDirectory, HasSubstr("data/scenarios/pack-skirmishes/orchard/"));
  // Side 1 has a remote player, so the computer does not play it.
  std::vector<uint32_t> ai;
  for (const auto& entry : game.reader.aiSides())
  {
    ai.push_back(entry.first);
  }
  EXPECT_THAT(ai, ElementsAre(0u));
  EXPECT_TRUE(game.store.entityExists(0x80000002u));
  ASSERT_NE(game.spawnables.find("guard"), nullptr);
  EXPECT_EQ(game.spawnables.find("guard")->parent(), game.spawnables.find("reserve"));
  // The replay section reaches the replay system; a "hi" outside "loa" names nothing.
  EXPECT_EQ(game.replaySystem.lastFacedEntity(), 5u);
  EXPECT_EQ(game.replaySystem.advanceOfferEntity(), 12u);
  EXPECT_THAT(game.replaySystem.advanceOfferHexes(), IsEmpty());
}

TEST_F(StateBuilderTest, StartSetupChoosesComputerSidesAndTheFirstHumanSideMovesFirst)
{
  state::StartSetup setup;
  setup.aiDifficulties = {{0, 2}, {1, 0}};
  setup.aiSides = {0};
  setup.disableLossSmoothing = true;
  game.reader.setStartSetup(setup);
  ASSERT_TRUE(loadScenario(withEntities("", R"(, "aiSides": [1])")));

  std::vector<std::pair<uint32_t, state::AIDifficulty>> ai(game.reader.aiSides().begin(),
                                                           game.reader.aiSides().end());
  EXPECT_THAT(ai, ElementsAre(std::pair<uint32_t, state::AIDifficulty>{0, 2}));
  EXPECT_EQ(get<SideComponent>(0, Side)->aiDifficulty, 2u);
  EXPECT_EQ(get<SideComponent>(1, Side)->aiDifficulty, 0u);
  const auto& counter =
      static_cast<const TurnCounterComponent&>(*game.store.componentMap(TurnCounter).begin()->second);
  // The map is human-first and the computer plays side 0, which the state made phasing.
  EXPECT_EQ(counter.phasingSide, 1u);
  EXPECT_TRUE(counter.disableLossSmoothing);
}

TEST_F(StateBuilderTest, ANetworkStartTakesItsPlayersAndIdentifierFromTheOnlineGame)
{
  net::PlayerList players;
  players.assignIdentifier("game-9");
  players.attachParticipant(1, "bob");
  players.attachParticipant(0, "ann");
  state::StartSetup setup;
  setup.players = &players;
  game.reader.setStartSetup(setup);
  // The state's own network sides and identifier give way to the online game's; side 1 has a remote
  // player, so the computer does not play it.
  ASSERT_TRUE(loadScenario(
      withEntities("", R"(, "aiSides": [1], "netSides": {"2": "old"}, "netInstanceID": "old-game")")));
  const std::map<uint32_t, std::string> net(game.reader.netSides().begin(), game.reader.netSides().end());
  EXPECT_EQ(net, (std::map<uint32_t, std::string>{{0, "ann"}, {1, "bob"}}));
  EXPECT_EQ(game.reader.netInstanceId(), "game-9");
  EXPECT_THAT(game.reader.aiSides(), IsEmpty());
  game.store.clearWorld();
  game.store.clear();
  game.reader.reset();

  // The identifier names the game's state file: one that leaves the saves folder refuses the start.
  players.assignIdentifier("../game-9");
  testsupport::LogLines log;
  EXPECT_FALSE(loadScenario(withEntities("")));
  EXPECT_THAT(log.warnings(), Contains("Invalid netInstanceID '../game-9'"));
  expectNothingLoaded();
}

// Damaged copies of a saved state with every section: cut at every length and changed by a seeded
// generator (bit flips, numbers set to 0, -1 and past their limits, nesting deepened, spans dropped).
// Each is refused with a warning and leaves nothing behind (no entity, template, advance offer or die
// state), or loads into a game that writes back and reads again the same.
TEST_F(StateBuilderTest, DamagedSavedStatesAreRefusedCleanlyOrReadBackTheSame)
{
  folder.writeFile("scenario/map.json", MAP);
  game.reader.baseDirectory = folder.path("scenario/");
  const std::string saved =
      R"({"world": "map.json", "aiSides": [1], "netSides": {"0": "ann"}, "netInstanceID": "g-1", "entities": [)" +
      SIDES + R"(, 2147483650, {"blueprint": "fr-hussars", "pos": [1.0, 1.0, 0.0]}],
      "spawnable": {"reserve": {"blueprint": "fr-line-infantry"}, "guard": {"blueprint": "reserve", "vp": 9}},
      "replay": {"lr": 5, "loa": {"e": 12, "hi": [3, 4]}, "ds": "4242"}})";
  constexpr uint32_t NONE = 0xFFFFFFFF;

  auto written = [this]
  {
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("world");
    writer.String("map.json");
    writer.Key("entities");
    writer.StartArray();
    game.store.writeEntities(writer);
    writer.EndArray();
    writer.Key("spawnable");
    writer.StartObject();
    game.spawnables.write(writer);
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
  };
  auto closeGame = [this]
  {
    game.gameQueries.clearWorld();
    game.store.clearWorld();
    game.spawner.clearWorld();
    game.store.clear();
    game.spawnables.clear();
    game.reader.reset();
    game.replaySystem.gameClosed();
    game.world.reset();
  };

  std::vector<std::string> damaged;
  for (size_t length = 0; length < saved.size(); ++length)
  {
    damaged.push_back(saved.substr(0, length));
  }
  std::mt19937 random(20261214);
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
  const std::vector<std::string> numbers = {
      "0", "-1", "4294967295", "4294967296", "18446744073709551616", "-2147483649", "1e400"};
  for (int i = 0; i < 2000; ++i)
  {
    std::string text = saved;
    switch (i % 4)
    {
    case 0:
      text[below(text.size())] ^= static_cast<char>(1 << below(8));
      break;
    case 1:
    {
      size_t at = text.find_first_of("0123456789", below(text.size()));
      at = at == std::string::npos ? text.find_first_of("0123456789") : at;
      const size_t end = text.find_first_not_of("0123456789.", at);
      text.replace(at, end - at, numbers[below(numbers.size())]);
      break;
    }
    case 2:
    {
      const size_t depth = std::vector<size_t>{8, 64, 256}[below(3)];
      text.insert(below(text.size()), std::string(depth, below(2) == 0 ? '[' : '{'));
      break;
    }
    default:
      text.erase(below(text.size()), 1 + below(20));
      break;
    }
    damaged.push_back(text);
  }

  std::vector<std::string> faults;
  size_t loaded = 0;
  for (const std::string& text : damaged)
  {
    testsupport::LogLines log;
    ASSERT_TRUE(game.die.restoreStateText("12345"));
    if (!game.loadSavedText(text))
    {
      const bool clean = !log.warnings().empty() && game.writeEntities() == "[]" &&
                         game.spawnables.find("reserve") == nullptr &&
                         game.spawnables.find("guard") == nullptr && game.die.stateText() == "12345" &&
                         game.replaySystem.advanceOfferEntity() == NONE &&
                         game.replaySystem.advanceOfferHexes().empty();
      if (!clean)
      {
        faults.push_back("refused but not clean: " + text);
      }
      closeGame();
      continue;
    }
    ++loaded;
    const std::string first = written();
    closeGame();
    if (!game.loadSavedText(first))
    {
      faults.push_back("written form refused: " + text);
      closeGame();
      continue;
    }
    if (written() != first)
    {
      faults.push_back("reads back differently: " + text);
    }
    closeGame();
  }
  faults.resize(std::min<size_t>(faults.size(), 5));
  EXPECT_THAT(faults, IsEmpty());
  // The damage is not all fatal: some copies still load.
  EXPECT_GT(loaded, 0u);
}

} // namespace
} // namespace statetest
