// The game flow over the sample mod: refusals, starting and loading, saves, the compressed form,
// autosaves and the network turn upload, closing and restarting, and the seven commands.

#include "game/components/PositionComponent.h"
#include "game/core/SavedGames.h"
#include "game/replay/CompressedState.h"
#include "game/replay/ReplaySystem.h"
#include "game/scores/BattleReport.h"
#include "game/scores/LocalPlayer.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/EditedSave.h"
#include "tests/game/shell/SessionRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace sessionflow
{

using core::testing::RIDGE;

using sessiontest::CROSSING;
constexpr uint32_t NONE = systems::ReplaySystem::NO_ENTITY;
// Two skirmishes of a scenario pack, in no campaign; each has spawnable templates of its own.
const std::string ORCHARD = "data/scenarios/pack-skirmishes/orchard/state.json";
using testsupport::readFile;
using testsupport::writeFile;

class SessionTest : public sessiontest::SessionRig, public ::testing::Test
{
protected:
  bool has(const std::vector<std::string>& lines, const std::string& line)
  {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // A started crossing game, one step in (the game has begun), saved as a local save.
  std::string savedLocalGame(const std::string& name = "slot.json")
  {
    start();
    game.runFrames(1);
    EXPECT_TRUE(session.writeSave(name));
    return readFile(core::savedGamePath(name));
  }
  // The local save turned into a network game's save between ann (side 0) and bob (side 1).
  void saveNetworkGame(const std::string& name, const std::string& instance = "g1")
  {
    std::string text = savedLocalGame("base.json");
    const std::string emptySides = R"("netSides":{})";
    const size_t at = text.find(emptySides);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, emptySides.size(),
                 R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":")" + instance + "\"");
    writeFile(core::savedGamePath(name), text);
    session.unloadGame();
    // Saved one step in, the local game's start was played out first, and its completion autosaved
    // it: that autosave is the local game's, not the network game's.
    std::filesystem::remove(core::savedGamePath("autosave.json"));
  }
  void loadNetworkGame()
  {
    client.logIn("ann");
    challenge = &client.loadChallenge();
    challenge->stage = net::ServerChallengeStage::Playing;
    challenge->participants = {{"ann", 0}, {"bob", 1}};
    saveNetworkGame("net.json");
    ASSERT_TRUE(game.loadSavedGame("net.json"));
    ASSERT_TRUE(game.players.isNetworkGame());
  }

  net::Challenge* challenge = nullptr;
};

TEST_F(SessionTest, RefusalsCallBackWithFalseAndLeaveTheGameAsItWas)
{
  std::vector<bool> results;
  // A path that resolves to no file.
  start("no-such-file.json", &results);
  EXPECT_TRUE(has(log.warnings(), "Invalid path ''"));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.loadState(), core::Session::LoadState::Idle);

  start(CROSSING, &results);
  ASSERT_EQ(results, (std::vector<bool>{false, true}));
  const std::size_t units = game.store.componentMap(components::Position).size();
  log.clear();
  start(CROSSING, &results);
  session.loadGame("slot.json", recordInto(results));
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Game already loaded.", "Game already loaded."}));
  EXPECT_EQ(results, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(game.store.componentMap(components::Position).size(), units);
  EXPECT_EQ(session.gamePath(), CROSSING);
}

TEST_F(SessionTest, ARequestWhileTheArtOfAReadStateLoadsFindsTheGameLoaded)
{
  loadScreen.hold = true;
  std::vector<bool> results;
  start(CROSSING, &results);
  EXPECT_EQ(session.loadState(), core::Session::LoadState::StartingGame);
  EXPECT_TRUE(results.empty());
  start(CROSSING, &results);
  EXPECT_TRUE(has(log.warnings(), "Game already loaded."));
  // The game dropped while its art still loads: a load is under way without a world.
  session.unloadGame();
  log.clear();
  start(CROSSING, &results);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Load already in progress."});
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST_F(SessionTest, AStartedScenarioRaisesPreGameStartAndOpensTheBattleScreen)
{
  std::vector<int32_t> events;
  game.events.subscribeAll([&](const scripting::EventData* event) { events.push_back(event->event); });
  std::string error;
  game.commands.runText(R"(startGame(")" + CROSSING + R"("))", &error);
  EXPECT_EQ(session.loadState(), core::Session::LoadState::Idle);
  ASSERT_NE(session.world(), nullptr);
  EXPECT_EQ(session.gamePath(), CROSSING);
  EXPECT_EQ(session.campaignUid(), "danube");
  EXPECT_EQ(config.getString("last-loaded-scenario"), CROSSING);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), scripting::events::PreGameStart);
  EXPECT_EQ(windows.calls, std::vector<std::string>{"show alone map-overlay"});
  EXPECT_EQ(ui.calls, std::vector<std::string>{"layOutOverlay"});
}

TEST_F(SessionTest, ASavedGameLoadsBackAsItWasSavedWithoutPreGameStart)
{
  const std::string saved = savedLocalGame();
  session.closeGame();
  EXPECT_EQ(session.world(), nullptr);
  config.setString("last-loaded-scenario", "elsewhere");

  std::vector<int32_t> events;
  game.events.subscribeAll([&](const scripting::EventData* event) { events.push_back(event->event); });
  std::string error;
  // A name without extension names the ".json" file.
  game.commands.runText(R"(loadGame("slot"))", &error);
  ASSERT_NE(session.world(), nullptr);
  EXPECT_EQ(std::count(events.begin(), events.end(), scripting::events::PreGameStart), 0);
  EXPECT_EQ(session.gamePath(), CROSSING);
  EXPECT_EQ(session.campaignUid(), "danube");
  EXPECT_EQ(config.getString("last-loaded-scenario"), CROSSING);
  ASSERT_TRUE(session.writeSave("again.json"));
  // The same state again, byte for byte: every record, the script's interface and variables
  // included, is written in a fixed order.
  EXPECT_EQ(readFile(core::savedGamePath("again.json")), saved);
}

TEST_F(SessionTest, LoadingByNameRefusesMissingFilesAndNamesOutsideTheSavesFolder)
{
  savedLocalGame();
  session.closeGame();
  writeFile(folder.library() + "outside.json", readFile(core::savedGamePath("slot.json")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nothing", "Cannot load: saved file 'nothing.json' does not exist."},
      {"../outside", "Cannot load: saved file '../outside.json' does not exist."},
  };
  for (const auto& [name, warning] : cases)
  {
    log.clear();
    std::string error;
    game.commands.runText("loadGame(\"" + name + "\")", &error);
    EXPECT_TRUE(has(log.warnings(), warning)) << name;
    EXPECT_EQ(session.world(), nullptr) << name;
  }
  std::vector<bool> results;
  session.loadGame("../outside.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.world(), nullptr);

  // The battle closed above is the autosave; without it there is nothing to resume.
  std::filesystem::remove(core::savedGamePath(core::Session::AUTOSAVE));
  log.clear();
  session.resumeGame();
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Cannot resume: no autosave file."});
}

TEST_F(SessionTest, CompressedStatesLoadAndBadOnesFail)
{
  const std::string text = savedLocalGame();
  session.closeGame();
  const std::optional<std::string> packed = state::compressState(text);
  ASSERT_TRUE(packed.has_value());
  writeFile(core::savedGamePath("good.bin"), *packed);
  auto withLength = [&](uint32_t length)
  {
    std::string bytes = *packed;
    for (int i = 0; i < 4; ++i)
    {
      bytes[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return bytes;
  };
  writeFile(core::savedGamePath("zero.bin"), withLength(0));
  writeFile(core::savedGamePath("huge.bin"), withLength(1048577));
  writeFile(core::savedGamePath("short.bin"), withLength(static_cast<uint32_t>(text.size() + 1)));
  const std::string shortPath = core::savedGamePath("short.bin");
  // A file bigger than any state compresses to is refused before it is read.
  std::string oversized = *packed;
  oversized.resize(static_cast<size_t>(state::maxCompressedStateFileSize()) + 1, '\0');
  writeFile(core::savedGamePath("oversized.bin"), oversized);
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"oversized.bin", "Compressed state " + core::savedGamePath("oversized.bin") + " is too large"},
      {"zero.bin", "Invalid uncompressed length 0"},
      {"huge.bin", "Invalid uncompressed length 1048577"},
      {"short.bin", "Failed to uncompress " + shortPath},
  };
  for (const auto& [name, warning] : failures)
  {
    log.clear();
    std::vector<bool> results;
    session.loadGame(name, recordInto(results));
    EXPECT_TRUE(has(log.warnings(), warning)) << name;
    EXPECT_TRUE(has(log.warnings(), "Saved game load failed")) << name;
    EXPECT_EQ(results, std::vector<bool>{false}) << name;
    EXPECT_EQ(session.world(), nullptr) << name;
    EXPECT_TRUE(game.store.componentMap(components::Position).empty()) << name;
  }
  EXPECT_TRUE(game.loadSavedGame("good.bin"));
  EXPECT_EQ(session.gamePath(), CROSSING);
}

TEST_F(SessionTest, AFailedSavedGameLoadLeavesTheLastLoadedScenario)
{
  std::string text = savedLocalGame();
  session.closeGame();
  const std::string world = R"("world":")";
  text.insert(text.find(world) + world.size(), "missing-");
  writeFile(core::savedGamePath("broken.json"), text);
  config.setString("last-loaded-scenario", "before");
  EXPECT_FALSE(game.loadSavedGame("broken.json"));
  EXPECT_EQ(config.getString("last-loaded-scenario"), "before");
  EXPECT_EQ(session.loadState(), core::Session::LoadState::Idle);
  EXPECT_TRUE(game.store.componentMap(components::Position).empty());
  // The reader's name for the scenario stays the session's, as the failed load got it.
  EXPECT_EQ(session.gamePath(), CROSSING);
}

TEST_F(SessionTest, StatesThatLeaveTheirFoldersOrNameUnsafeInstancesAreRefused)
{
  const std::string text = savedLocalGame();
  session.closeGame();
  std::string outside = text;
  const std::string world = R"("world":")";
  outside.insert(outside.find(world) + world.size(), "../../");
  writeFile(core::savedGamePath("outside.json"), outside);
  EXPECT_FALSE(game.loadSavedGame("outside.json"));

  saveNetworkGame("unsafe.json", "../x");
  log.clear();
  EXPECT_FALSE(game.loadSavedGame("unsafe.json"));
  EXPECT_TRUE(has(log.warnings(), "Invalid netInstanceID '../x'"));
  EXPECT_EQ(session.world(), nullptr);
}

TEST_F(SessionTest, TheAutosaveOfALocalGameIsWrittenAndRemovedOnceTheGameIsOver)
{
  start();
  game.runFrames(1);
  std::string error;
  game.commands.runText("autosave()", &error);
  ASSERT_TRUE(core::savedGameExists("autosave.json"));
  EXPECT_EQ(readFile(core::savedGamePath("autosave.json")).rfind(R"({"originalstate":")" + CROSSING, 0), 0u);

  counter()->state = 2;
  log.clear();
  EXPECT_FALSE(session.writeSave("over.json"));
  session.autosave();
  EXPECT_FALSE(core::savedGameExists("autosave.json"));
  EXPECT_FALSE(core::savedGameExists("over.json"));
  EXPECT_TRUE(has(log.at(LOG_LEVEL_INFO), "Deleting save " + core::savedGamePath("autosave.json")));
}

// The crossing, the campaign's first battle, against the computer on side 1, autosaved as its first turn
// runs and then ended by the scenario command: the moment it ends (the battle screen's autosave), the
// result is kept, before any window shows it, and only then does the autosave go. A victory keeps the
// core force's survivors in the campaign's history and the score; a defeat earns nothing; a result that
// cannot be written keeps the autosave, so that the battle is not lost with it.
TEST_F(SessionTest, AFinishedBattleKeepsItsResultBeforeItsAutosaveGoes)
{
  const struct
  {
    const char* ending;
    bool won;
    bool writable;
  } cases[] = {{"victory(1);", false, true}, {"victory(0);", true, false}, {"victory(0);", true, true}};
  const std::string history = core::campaignHistoryPath(core::Session::AUTOSAVE);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.ending) + (c.writable ? "" : " unwritable"));
    std::filesystem::remove(history);
    std::filesystem::remove(scores::LocalPlayer::filePath());
    state::StartSetup setup;
    setup.aiSides = {1};
    session.startScenario(CROSSING, "danube", setup, nullptr);
    game.runFrames(1);
    ASSERT_TRUE(session.writeSave(core::Session::AUTOSAVE));
    ASSERT_TRUE(game.commands.runText(c.ending));
    ASSERT_EQ(counter()->state, 2u);
    log.clear();
    {
      testsupport::FileSizeLimit limit(c.writable ? RLIM_INFINITY : 16);
      session.autosave();
    }
    EXPECT_EQ(std::filesystem::exists(history), c.won && c.writable);
    const scores::ScenarioScoreCollection* scores =
        game.localPlayers.getCurrentLocalPlayer()->findScenarioScores(CROSSING);
    // The score counts in this run even where its file could not be written (the defeat comes first).
    EXPECT_EQ(scores != nullptr && scores->findScore(0, true) != nullptr, c.won);
    EXPECT_EQ(readFile(scores::LocalPlayer::filePath()).find("crossing") != std::string::npos,
              c.won && c.writable);
    EXPECT_EQ(core::savedGameExists(core::Session::AUTOSAVE), !c.writable);
    EXPECT_EQ(has(log.warnings(), "The battle's result could not be kept; its autosave stays"), !c.writable);
    if (c.won && c.writable)
    {
      // The history holds the core force that took the field, and the report the outcome.
      const std::string kept = readFile(history);
      EXPECT_NE(kept.find(R"("h":{")" + CROSSING + R"(":{"e":[{"b":")"), std::string::npos) << kept;
    }

    // Counted once: the objectives' Continue and the close that follow write nothing again.
    std::filesystem::remove(history);
    std::filesystem::remove(scores::LocalPlayer::filePath());
    session.autosave();
    core::Session::KeptResult result = session.takeResult();
    ASSERT_NE(result.report, nullptr);
    EXPECT_EQ(result.report->localOutcome(),
              c.won ? scores::GameOutcome::Victory : scores::GameOutcome::Defeat);
    EXPECT_EQ(result.scoreUnsaved, c.won && !c.writable);
    EXPECT_NE(session.takeResult().report, nullptr) << "asked again, shown again";
    session.closeGame();
    EXPECT_FALSE(std::filesystem::exists(history));
    EXPECT_FALSE(std::filesystem::exists(scores::LocalPlayer::filePath()));
    std::filesystem::remove(core::savedGamePath(core::Session::AUTOSAVE));
  }
}

TEST_F(SessionTest, ANetworkGameWritesOnlyItsCompressedStateWhileTheLocalSidePhases)
{
  loadNetworkGame();
  challenge->gameStateId = 7;
  // The opponent's steps that follow the loaded state: none.
  game.runFrames(12);
  ASSERT_TRUE(client.lastReply);
  client.lastReply({});
  ASSERT_FALSE(game.replaySystem.replayInProgress());

  session.autosave();
  EXPECT_TRUE(core::savedGameExists("out-g1-n.bin"));
  EXPECT_FALSE(core::savedGameExists("out-g1.json"));
  EXPECT_FALSE(core::savedGameExists("autosave.json"));
  EXPECT_TRUE(client.uploads.empty());
}

TEST_F(SessionTest, TheTurnIsUploadedOnceTheOpponentPhases)
{
  loadNetworkGame();
  counter()->phasingSide = 1;
  counter()->stepIndex = game.replaySystem.endTurnStepIndex();
  session.autosave();
  ASSERT_EQ(client.uploads.size(), 1u);
  const auto& upload = client.uploads.front();
  EXPECT_EQ(upload.fileName, "out-g1-n.bin");
  EXPECT_EQ(upload.challengeId, "g1");
  EXPECT_EQ(upload.phasingSideIndex, 1);
  EXPECT_EQ(upload.turnNumber, counter()->gameTurn);
  EXPECT_EQ(upload.winnerSideIndex, -1);
  EXPECT_FALSE(upload.draw);
  EXPECT_TRUE(core::savedGameExists("out-g1-n.bin"));

  // Another game's acknowledgement changes nothing; this one's marks the turn sent.
  upload.completion("other");
  EXPECT_FALSE(session.isTurnUploaded());
  upload.completion("g1");
  EXPECT_TRUE(session.isTurnUploaded());
  EXPECT_TRUE(ui.calls.empty() || ui.calls.back() != "showObjectives");
  counter()->state = 2;
  upload.completion("g1");
  EXPECT_EQ(ui.calls.back(), "showObjectives");
}

TEST_F(SessionTest, NoTurnIsUploadedWithoutItsPhasingSideOrAfterAFailedWrite)
{
  loadNetworkGame();
  counter()->phasingSide = 1;
  counter()->stepIndex = game.replaySystem.endTurnStepIndex();

  // The challenge does not name the phasing side: nothing is written or sent.
  challenge->participants = {{"ann", 0}};
  log.clear();
  session.autosave();
  EXPECT_TRUE(client.uploads.empty());
  EXPECT_TRUE(has(log.errors(), "Loaded challenge did not contain phasing side EID 1; turn not uploaded"));

  // The state file cannot be replaced (a folder holding a file stands in its place): whatever is
  // there is not sent.
  challenge->participants = {{"ann", 0}, {"bob", 1}};
  writeFile(core::savedGamePath("out-g1-n.bin") + "/stale", "stale");
  session.autosave();
  EXPECT_TRUE(client.uploads.empty());
  EXPECT_TRUE(has(log.warnings(), "Autosave failed; turn not uploaded"));
  EXPECT_EQ(readFile(core::savedGamePath("out-g1-n.bin") + "/stale"), "stale");
}

TEST_F(SessionTest, ClosingAndRestartingOpenTheWindowsThatLeadBackToTheGame)
{
  start();
  windows.calls.clear();
  session.closeGame();
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"close all", "show start-menu"}));
  EXPECT_EQ(session.world(), nullptr);
  EXPECT_EQ(ui.calls.back(), "detachWorld");

  // A campaign scenario without optional forces, in a mod with the combined new-game window: back to
  // that window, which is told a few frames later which of the campaign's scenarios to show.
  start();
  windows.calls.clear();
  session.restartGame();
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"close all", "show start-menu", "show new-game"}));
  EXPECT_TRUE(windows.difficulty->calls.empty());
  EXPECT_EQ(session.world(), nullptr);

  // A network game closes to the lobby.
  loadNetworkGame();
  windows.calls.clear();
  session.closeGame();
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"close all", "show multiplayer"}));
}

TEST_F(SessionTest, LoadingALocalSaveKeepsTheDieAsItStands)
{
  savedLocalGame();
  session.closeGame();
  ASSERT_TRUE(game.die.restoreStateText("12345"));
  const std::string before = game.die.stateText();
  ASSERT_TRUE(game.loadSavedGame("slot.json"));
  EXPECT_EQ(game.die.stateText(), before);
}

TEST_F(SessionTest, ASkirmishSavedThenLoadedAfterQuittingToTheMenuLoadsAsItWasSaved)
{
  start(RIDGE);
  ASSERT_NE(session.world(), nullptr);
  ASSERT_NE(game.spawnables.find("slope-reserve"), nullptr);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("ridge.json"));
  const std::string saved = readFile(core::savedGamePath("ridge.json"));
  session.closeGame();
  EXPECT_EQ(game.spawnables.find("slope-reserve"), nullptr);

  log.clear();
  std::vector<bool> results;
  session.loadGame("ridge.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(has(log.warnings(), "Saved game load failed"));
  EXPECT_EQ(session.gamePath(), RIDGE);
  ASSERT_NE(game.spawnables.find("slope-reserve"), nullptr);
  ASSERT_TRUE(session.writeSave("again.json"));
  EXPECT_EQ(readFile(core::savedGamePath("again.json")), saved);
}

TEST_F(SessionTest, ClosingAScenarioLeavesNothingOfItToTheNextOne)
{
  // The orchard as a fresh program starts it.
  start(ORCHARD);
  ASSERT_TRUE(session.writeSave("alone.json"));
  session.closeGame();

  start(RIDGE);
  game.runFrames(1);
  // What the ridge battle has recorded by now.
  systems::ReplaySystem& replay = game.replaySystem;
  replay.setLastFacedEntity(3);
  replay.fireRecord() = {3, 4, 5, 1};
  replay.setAdvanceOfferEntity(3);
  replay.addAdvanceOfferHex(7);
  replay.setAttackPath(3, {6, 7});
  replay.recordFacing(3, engine::Vector2F(0.0f, 1.0f));
  components::ComponentSlots slots;
  replay.setMorphSnapshot(3, slots, game.blueprints.getBlueprint("br-line-infantry", false));
  session.closeGame();

  EXPECT_EQ(game.spawnables.find("slope-reserve"), nullptr);
  EXPECT_EQ(session.script(), nullptr);
  EXPECT_FALSE(game.store.entityExists(0));
  EXPECT_EQ(replay.lastFacedEntity(), NONE);
  EXPECT_EQ(replay.lastFireAttacker(), NONE);
  EXPECT_EQ(replay.lastFireDefender(), NONE);
  EXPECT_EQ(replay.lastFireWeaponGroup(), 0);
  EXPECT_EQ(replay.advanceOfferEntity(), NONE);
  EXPECT_TRUE(replay.advanceOfferHexes().empty());
  EXPECT_EQ(replay.attackMoveUnit(), NONE);
  EXPECT_EQ(replay.lastFacingUnit(), NONE);
  EXPECT_EQ(replay.morphSnapshotEntity(), NONE);
  EXPECT_EQ(replay.morphSnapshotBlueprint(), nullptr);

  // The orchard after the ridge is the orchard alone: the same entities, templates and records.
  start(ORCHARD);
  EXPECT_EQ(game.spawnables.find("slope-reserve"), nullptr);
  ASSERT_TRUE(session.writeSave("after.json"));
  EXPECT_EQ(readFile(core::savedGamePath("after.json")), readFile(core::savedGamePath("alone.json")));
}

// A saved network game whose replay section offers an advance and carries the die's state, and the
// same save broken in ways that fail or refuse it after that section is read.
TEST_F(SessionTest, AFailedOrRefusedLoadLeavesTheReplaySystemAndTheDieAsTheyWere)
{
  std::string text = savedLocalGame();
  session.closeGame();
  const size_t replayAt = text.rfind(R"("replay":)");
  ASSERT_NE(replayAt, std::string::npos);
  text = text.substr(0, replayAt) + R"("replay":{"loa":{"e":3,"hi":[7,8]},"ds":"777"}})";
  auto replaced = [&text](const std::string& from, const std::string& to)
  {
    std::string changed = text;
    const size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
  };
  auto withPhasingSide = [&text](uint32_t side)
  {
    std::string changed = text;
    const size_t at = changed.find(R"("ps":)") + 5;
    EXPECT_LT(at, changed.size());
    const size_t end = changed.find_first_not_of("0123456789", at);
    return changed.replace(at, end - at, std::to_string(side));
  };
  struct Case
  {
    const char* what;
    std::string state;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"unsafe instance id", replaced(R"("netSides":{})", R"("netSides":{},"netInstanceID":"../x")"),
       "Invalid netInstanceID '../x'"},
      {"missing blueprint", replaced(R"("blueprint":"fr-)", R"("blueprint":"no-)"),
       "StateBuilder: Needed a blueprint called 'no-"},
      {"phasing side without a Side", withPhasingSide(77),
       "Component type TurnCounter failed post-load validation"},
      {"root left open", text.substr(0, text.size() - 1), "Can't parse"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    writeFile(core::savedGamePath("broken.json"), c.state);
    ASSERT_TRUE(game.die.restoreStateText("12345"));
    log.clear();
    EXPECT_FALSE(game.loadSavedGame("broken.json"));
    bool found = false;
    for (const std::string& warning : log.warnings())
    {
      found = found || warning.find(c.warning) != std::string::npos;
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(log.warnings());
    EXPECT_EQ(game.die.stateText(), "12345");
    EXPECT_EQ(game.replaySystem.advanceOfferEntity(), NONE);
    EXPECT_TRUE(game.replaySystem.advanceOfferHexes().empty());
    EXPECT_EQ(session.world(), nullptr);
  }

  // The section itself is sound: the whole save loads and takes both.
  writeFile(core::savedGamePath("sound.json"), text);
  ASSERT_TRUE(game.loadSavedGame("sound.json"));
  EXPECT_EQ(game.die.stateText(), "777");
  EXPECT_EQ(game.replaySystem.advanceOfferEntity(), 3u);
  EXPECT_EQ(game.replaySystem.advanceOfferHexes(), (std::set<int32_t>{7, 8}));
}

TEST_F(SessionTest, ASaveCutOffMidTextIsRefusedAndChangesNothing)
{
  start(RIDGE);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("slot.json"));
  const std::string text = readFile(core::savedGamePath("slot.json"));
  session.closeGame();
  config.setString("last-loaded-scenario", "before");
  ASSERT_TRUE(game.die.restoreStateText("12345"));
  // Cut inside the entities, inside the spawnable template, after it was registered and inside the
  // replay section.
  const size_t replayAt = text.rfind(R"("replay":)");
  const std::vector<size_t> cuts = {text.size() / 2, text.find(R"("spawnable":)") + 40, replayAt - 1,
                                    replayAt + 10};
  for (const size_t cut : cuts)
  {
    SCOPED_TRACE(cut);
    ASSERT_LT(cut, text.size());
    const std::string broken = text.substr(0, cut);
    writeFile(core::savedGamePath("cut.json"), broken);
    log.clear();
    std::vector<bool> results;
    session.loadGame("cut.json", recordInto(results));
    EXPECT_EQ(results, std::vector<bool>{false});
    bool parseLine = false;
    for (const std::string& warning : log.warnings())
    {
      parseLine = parseLine || warning.rfind("Can't parse 'cut.json'", 0) == 0;
    }
    EXPECT_TRUE(parseLine) << ::testing::PrintToString(log.warnings());
    EXPECT_TRUE(has(log.warnings(), "Saved game load failed"));
    EXPECT_EQ(session.world(), nullptr);
    EXPECT_EQ(session.loadState(), core::Session::LoadState::Idle);
    EXPECT_TRUE(game.store.componentMap(components::Position).empty());
    EXPECT_EQ(game.spawnables.find("slope-reserve"), nullptr);
    EXPECT_EQ(game.die.stateText(), "12345");
    EXPECT_EQ(config.getString("last-loaded-scenario"), "before");
    EXPECT_EQ(readFile(core::savedGamePath("cut.json")), broken);
  }
  // The whole save still loads afterwards.
  EXPECT_TRUE(game.loadSavedGame("slot.json"));
}

TEST_F(SessionTest, ResumingLoadsTheAutosaveAsItWasWritten)
{
  start();
  game.runFrames(1);
  std::string error;
  ASSERT_TRUE(game.commands.runText("autosave()", &error)) << error;
  const std::string saved = readFile(core::savedGamePath(core::Session::AUTOSAVE));
  ASSERT_FALSE(saved.empty());
  session.closeGame();

  ui.calls.clear();
  ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
  ASSERT_NE(session.world(), nullptr);
  EXPECT_EQ(session.loadState(), core::Session::LoadState::Idle);
  EXPECT_EQ(session.gamePath(), CROSSING);
  EXPECT_EQ(session.campaignUid(), "danube");
  EXPECT_EQ(ui.calls, std::vector<std::string>{"layOutOverlay"});
  ASSERT_TRUE(session.writeSave("again.json"));
  EXPECT_EQ(readFile(core::savedGamePath("again.json")), saved);
}

TEST_F(SessionTest, RestartingAScenarioOfNoCampaignOffersItsDifficultyChoiceAlone)
{
  start(RIDGE);
  windows.calls.clear();
  session.restartGame();
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"close all", "show start-menu", "show choose-difficulty-level"}));
  EXPECT_EQ(windows.difficulty->calls, std::vector<std::string>{RIDGE.substr(5) + " alone"});
  EXPECT_EQ(session.world(), nullptr);
  EXPECT_EQ(game.spawnables.find("slope-reserve"), nullptr);
  // The chosen scenario starts again.
  start(RIDGE);
  EXPECT_NE(session.world(), nullptr);
}

// The player's moment as the autosave must keep it: a step played past the turn's start.
TEST_F(SessionTest, LeavingOrLoadingLeavesTheAutosaveHoldingTheGameLastPlayed)
{
  // Left by the menu (and by the window's close, which closes the game the same way): the autosave
  // holds the game as it stood, not the turn's start.
  start(RIDGE);
  game.runFrames(3);
  ASSERT_TRUE(session.writeSave("left.json"));
  const std::string left = readFile(core::savedGamePath("left.json"));
  std::filesystem::remove(core::savedGamePath(core::Session::AUTOSAVE));
  session.closeGame();
  EXPECT_EQ(readFile(core::savedGamePath(core::Session::AUTOSAVE)), left);

  // A saved game of another battle, once loaded, is what Resume brings back.
  start(ORCHARD);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("orchard.json"));
  const std::string orchard = readFile(core::savedGamePath("orchard.json"));
  session.unloadGame();
  ASSERT_TRUE(game.loadSavedGame("orchard.json"));
  EXPECT_EQ(readFile(core::savedGamePath(core::Session::AUTOSAVE)), orchard);
  session.unloadGame();

  // A finished battle leaves nothing to resume.
  start(RIDGE);
  game.runFrames(1);
  counter()->state = 2;
  session.closeGame();
  EXPECT_FALSE(core::savedGameExists(core::Session::AUTOSAVE));
}

TEST_F(SessionTest, LeavingANetworkGameWritesNothingAndUploadsNothing)
{
  loadNetworkGame();
  std::filesystem::remove(core::savedGamePath(core::Session::AUTOSAVE));
  const std::string bin = core::savedGamePath("out-g1-n.bin");
  std::filesystem::remove(bin);
  client.uploads.clear();
  session.closeGame();
  EXPECT_FALSE(core::savedGameExists(core::Session::AUTOSAVE));
  EXPECT_FALSE(std::filesystem::exists(bin));
  EXPECT_TRUE(client.uploads.empty());
}

// A saved game that cannot replace the running battle: refused before the battle is left when its text
// breaks off, and the battle brought back from its autosave when it reads but cannot be built. Either
// way the player is told why, and no origin of a game that did not load is logged.
TEST_F(SessionTest, ALoadThatFailsInPlaceOfTheRunningBattleLeavesThatBattleAsItWas)
{
  start(RIDGE);
  game.runFrames(3);
  ASSERT_TRUE(session.writeSave("running.json"));
  const std::string running = readFile(core::savedGamePath("running.json"));

  std::string cut = running.substr(0, running.find(R"("entities")") + 30);
  writeFile(core::savedGamePath("cut.json"), cut);
  const staticmodel::World* world = session.world();
  windows.calls.clear();
  std::vector<bool> results;
  session.loadGameInPlaceOfRunning("cut.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.world(), world) << "the running battle must not be left";
  EXPECT_TRUE(windows.calls.empty()) << ::testing::PrintToString(windows.calls);
  int column = static_cast<int>(cut.size()) + 1;
  EXPECT_NE(session.loadFailure().find("line 1, column " + std::to_string(column)), std::string::npos)
      << session.loadFailure();

  std::string unbuilt = running;
  const std::string world_ = R"("world":")";
  unbuilt.insert(unbuilt.find(world_) + world_.size(), "missing-");
  writeFile(core::savedGamePath("unbuilt.json"), unbuilt);
  log.clear();
  results.clear();
  session.loadGameInPlaceOfRunning("unbuilt.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  ASSERT_NE(session.world(), nullptr);
  EXPECT_EQ(session.gamePath(), RIDGE);
  ASSERT_TRUE(session.writeSave("after.json"));
  EXPECT_EQ(readFile(core::savedGamePath("after.json")), running);
  EXPECT_NE(session.loadFailure().find("goes on"), std::string::npos) << session.loadFailure();
  const std::vector<std::string> origins = log.at(LOG_LEVEL_INFO);
  EXPECT_EQ(std::count_if(origins.begin(), origins.end(),
                          [](const std::string& line)
                          { return line.find("Saved game origin") != std::string::npos; }),
            1)
      << "only the battle that came back names its origin";
  // The unbuildable file is the player's slot: it stays as it was.
  EXPECT_EQ(readFile(core::savedGamePath("unbuilt.json")), unbuilt);
}

TEST_F(SessionTest, ADamagedAutosaveIsKeptAsideAndResumeSaysWhy)
{
  start(RIDGE);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("whole.json"));
  const std::string whole = readFile(core::savedGamePath("whole.json"));
  session.unloadGame();
  const std::string autosave = core::savedGamePath(core::Session::AUTOSAVE);
  // Cut after its first line break, so that the place it breaks off is on the second line.
  const std::string damaged = "{\n" + whole.substr(1, 40);
  for (const char* kept : {".damaged", ".damaged-1"})
  {
    SCOPED_TRACE(kept);
    writeFile(autosave, damaged);
    windows.calls.clear();
    std::string error;
    ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
    EXPECT_EQ(session.world(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(autosave));
    EXPECT_EQ(readFile(autosave + kept), damaged);
    EXPECT_TRUE(has(windows.calls, "show message")) << ::testing::PrintToString(windows.calls);
    const std::string said = "text message windowText: " + session.loadFailure();
    EXPECT_TRUE(has(windows.calls, said)) << ::testing::PrintToString(windows.calls);
    EXPECT_NE(said.find("line 2, column 41"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("kept as autosave.json") + kept), std::string::npos) << said;
  }
  EXPECT_FALSE(has(log.at(LOG_LEVEL_INFO), "  Saved game origin: "));
}

// A slot refused for any reason (here: the Orchard's hussars at (-500, 900), a blueprint the game lacks,
// a text cut short) is refused with its reason said and leaves nothing of itself behind. In a running Orchard
// battle the way back brings the battle as it stood, the autosave it came back from untouched; from the start
// menu Resume brings back the battle left, and the same battle's sound slot loads. A load that failed before
// left the off-map slot's templates behind, so that every later load of the Orchard failed and the sound
// autosave was set aside as damaged.
TEST_F(SessionTest, ARefusedSlotLeavesNothingBehindForTheWayBackResumeOrTheSameBattlesNextLoad)
{
  start(ORCHARD);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("sound.json"));
  const std::string sound = readFile(core::savedGamePath("sound.json"));
  const std::string autosave = core::savedGamePath(core::Session::AUTOSAVE);
  constexpr uint32_t HUSSARS = 11;
  std::string unknownBlueprint = sound;
  const std::string hussars = R"("blueprint":"fr-hussars")";
  ASSERT_NE(unknownBlueprint.find(hussars), std::string::npos);
  unknownBlueprint.replace(unknownBlueprint.find(hussars), hussars.size(), R"("blueprint":"no-hussars")");
  // A name of 70 letters, the last of them two bytes each: the message shows it cut before a letter.
  const std::string longName = std::string(58, 'h') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
  std::string longBlueprint = sound;
  longBlueprint.replace(longBlueprint.find(hussars), hussars.size(), "\"blueprint\":\"" + longName + "\"");
  struct Case
  {
    const char* what;
    std::string slot;
    const char* said;
    // The slot reads whole, so that the running battle is left for it and comes back after it.
    bool leaves;
  };
  const std::vector<Case> cases = {
      {"hussars far off the map",
       core::testing::withEntityEdited(
           sound, HUSSARS,
           [](rapidjson::Value& entity, rapidjson::Document& document) {
             core::testing::setVector(entity, document, "pos", {-500.0, 900.0, 0.0});
           }),
       "A unit in it stands off the map.", true},
      {"a blueprint the game lacks", unknownBlueprint,
       "The saved game is damaged or from another version. It needs a blueprint called 'no-hussars', which "
       "the game does not have.",
       true},
      {"a blueprint with a long name the game lacks", longBlueprint,
       "It needs a blueprint called 'hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh\u00e9...', "
       "which",
       true},
      {"cut short", sound.substr(0, sound.size() / 2), "It breaks off at line 1", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.slot, sound);
    writeFile(core::savedGamePath("refused.json"), c.slot);

    // In the battle: Menu, Load game, the refused slot, and its message's OK.
    ASSERT_NE(session.world(), nullptr);
    ASSERT_EQ(session.gamePath(), ORCHARD);
    ASSERT_TRUE(session.autosaveBeforeLeaving());
    const std::string kept = readFile(autosave);
    std::vector<bool> results;
    session.loadGameInPlaceOfRunning("refused.json", recordInto(results));
    EXPECT_EQ(results, std::vector<bool>{false});
    ASSERT_NE(session.world(), nullptr) << "the running battle comes back";
    EXPECT_EQ(session.gamePath(), ORCHARD);
    EXPECT_NE(session.loadFailure().find(c.said), std::string::npos) << session.loadFailure();
    EXPECT_EQ(session.loadFailure().find("Your battle goes on.") != std::string::npos, c.leaves)
        << session.loadFailure();
    EXPECT_EQ(readFile(autosave), kept) << "the autosave is untouched";
    EXPECT_FALSE(std::filesystem::exists(autosave + ".damaged"));
    EXPECT_EQ(readFile(core::savedGamePath("refused.json")), c.slot) << "the slot is left as it was";
    ASSERT_TRUE(session.writeSave("back.json"));
    EXPECT_EQ(readFile(core::savedGamePath("back.json")), sound) << "the battle is as it stood";

    // From the start menu: the refused slot, then Resume.
    session.closeGame();
    const std::string left = readFile(autosave);
    results.clear();
    session.loadGame("refused.json", recordInto(results));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(session.world(), nullptr);
    std::string error;
    ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
    ASSERT_NE(session.world(), nullptr) << session.loadFailure();
    EXPECT_EQ(session.gamePath(), ORCHARD);
    EXPECT_EQ(readFile(autosave), left) << "the autosave is untouched";
    EXPECT_FALSE(std::filesystem::exists(autosave + ".damaged"));

    // The same battle's sound slot loads, as the next case starts from.
    session.closeGame();
    ASSERT_TRUE(game.loadSavedGame("sound.json")) << session.loadFailure();
    EXPECT_FALSE(std::filesystem::exists(autosave + ".damaged"));
  }
}

// A scenario made by hand on the ridge's map, with the French line battalion on no hex of it (32 map units
// beyond the map's top edge, or half a hex west of row 3's first hex, which starts half a hex west of the
// even rows'): refused at its start as a damaged scenario is, said on screen, and nothing of it stays for
// the next start. Its saves would otherwise be refused at every load. A unit just inside the map's
// westernmost hex starts.
TEST_F(SessionTest, AScenarioWithAUnitOffTheMapIsSaidAndRefusedAsADamagedOne)
{
  const std::string ridgeFolder = bundle.root() + "data/scenarios/pack-skirmishes/ridge/";
  const std::string state = readFile(ridgeFolder + "state.json");
  ASSERT_FALSE(state.empty());
  struct Case
  {
    double x;
    double y;
    bool starts;
  };
  for (const Case& c : {Case{9.8, 37.0, false}, Case{-1.5, 3.0, false}, Case{-1.1, 3.0, true}})
  {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    testsupport::TempFolder scenario("hand-made");
    for (const char* file : {"world.json", "scenario.script"})
    {
      writeFile(scenario.path(file), readFile(ridgeFolder + file));
    }
    writeFile(
        scenario.path("state.json"),
        core::testing::withEntityEdited(state, core::testing::FRENCH_LINE,
                                        [&c](rapidjson::Value& entity, rapidjson::Document& document) {
                                          core::testing::setVector(entity, document, "pos", {c.x, c.y, 0.0});
                                        }));
    log.clear();
    windows.calls.clear();
    // As a window's button starts it (a campaign's next battle).
    session.startGame(scenario.path("state.json"));
    if (c.starts)
    {
      ASSERT_NE(session.world(), nullptr);
      EXPECT_FALSE(has(windows.calls, "show message")) << ::testing::PrintToString(windows.calls);
      // Its saves are written (a scenario outside the game's folders is not one a save may name as its
      // origin, so this one is not loaded back).
      EXPECT_TRUE(session.writeSave("hand-made.json"));
      session.closeGame();
      continue;
    }
    EXPECT_EQ(session.world(), nullptr);
    char where[64];
    std::snprintf(where, sizeof where, "(%g, %g)", c.x, c.y);
    EXPECT_TRUE(log.warned("Scenario: unit 10 stands off the map at " + std::string(where)))
        << ::testing::PrintToString(log.warnings());
    EXPECT_TRUE(has(windows.calls, "show message")) << ::testing::PrintToString(windows.calls);
    EXPECT_TRUE(
        has(windows.calls,
            "text message windowText: The scenario could not be started: its files are missing or damaged."))
        << ::testing::PrintToString(windows.calls);
    EXPECT_TRUE(game.store.componentMap(components::Mobility).empty()) << "nothing of it stays";
    std::vector<bool> results;
    start(RIDGE, &results);
    EXPECT_EQ(results, std::vector<bool>{true}) << "the next start finds nothing of it";
    session.closeGame();
  }
}

// A battle in which a unit stands where a load would refuse it is not written: the slot keeps the game
// saved before, and the log says why, also for a unit only a little west of the map's first hex. One just
// inside that hex is written and loads.
TEST_F(SessionTest, NoSaveIsWrittenThatItsLoadWouldRefuse)
{
  start(RIDGE);
  game.runFrames(1);
  ASSERT_TRUE(session.writeSave("slot.json"));
  const std::string before = readFile(core::savedGamePath("slot.json"));
  auto* position = static_cast<components::PositionComponent*>(
      game.store.getComponent(core::testing::FRENCH_LINE, components::Position));
  ASSERT_NE(position, nullptr);
  position->position = engine::Vector3F(-20.0f, 3.0f, 0.0f);
  log.clear();
  EXPECT_FALSE(session.writeSave("slot.json"));
  EXPECT_EQ(readFile(core::savedGamePath("slot.json")), before);
  EXPECT_TRUE(log.warned("Saving: unit 10 stands off the map at (-20, 3); 'slot.json' is not written"))
      << ::testing::PrintToString(log.warnings());

  position->position = engine::Vector3F(-1.5f, 3.0f, 0.0f);
  log.clear();
  EXPECT_FALSE(session.writeSave("slot.json"));
  EXPECT_EQ(readFile(core::savedGamePath("slot.json")), before);
  EXPECT_TRUE(log.warned("Saving: unit 10 stands off the map at (-1.5, 3); 'slot.json' is not written"))
      << ::testing::PrintToString(log.warnings());

  position->position = engine::Vector3F(-1.1f, 3.0f, 0.0f);
  ASSERT_TRUE(session.writeSave("edge.json"));
  session.unloadGame();
  EXPECT_TRUE(game.loadSavedGame("edge.json")) << session.loadFailure();
}

} // namespace sessionflow
} // namespace
