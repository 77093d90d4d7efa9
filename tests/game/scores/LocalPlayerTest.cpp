// The local scores store on the root: saving and loading the file, the first of a duplicate kept,
// a corrupt file kept aside, and the store's reader under truncation and mutation.
#include "game/scores/LocalPlayer.h"
#include "tests/game/scores/ScoresRig.h"
#include "tests/support/DeepJson.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <random>
#include <string>

namespace
{

using scores::ScenarioScore;

class LocalPlayerTest : public scorestest::ScoresRig
{
};

TEST_F(LocalPlayerTest, WithoutAnyFileTheStoreStartsEmptyAndTheFirstScoreCreatesTheFile)
{
  ASSERT_TRUE(root == nullptr);
  EXPECT_EQ(player().findScenarioScores(scorestest::RIDGE), nullptr);
  EXPECT_FALSE(exists("local-scores.json"));
  player().addScore(std::make_unique<ScenarioScore>(scorestest::RIDGE, 1, 12, 20, 2, true, 2));
  ASSERT_TRUE(exists("local-scores.json"));

  scores::LocalPlayer& again = restart();
  const scores::ScenarioScoreCollection* ridge = again.findScenarioScores(scorestest::RIDGE);
  ASSERT_NE(ridge, nullptr);
  const ScenarioScore* score = ridge->findScore(1, true);
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->score(), 12);
  EXPECT_EQ(score->maxScore(), 20);
  EXPECT_EQ(score->medalCount(), 2);
  EXPECT_EQ(score->greatestDifficulty(), 2);
  EXPECT_EQ(score->path(), scorestest::RIDGE);
  // Only the exact path finds it.
  EXPECT_EQ(again.findScenarioScores("data/scenarios/pack-skirmishes/ridge/state.json "), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(LocalPlayerTest, ALowerSecondResultKeepsTheBestValuesAndTakesTheNewMaximum)
{
  player().addScore(std::make_unique<ScenarioScore>("a", 0, 90, 100, 3, true, 2));
  player().addScore(std::make_unique<ScenarioScore>("a", 0, 40, 60, 1, true, 1));
  player().addScore(std::make_unique<ScenarioScore>("a", 0, 70, 100, 2, false, 0));
  const scores::ScenarioScoreCollection* a = restart().findScenarioScores("a");
  ASSERT_NE(a, nullptr);
  const ScenarioScore* ai = a->findScore(0, true);
  EXPECT_EQ(ai->score(), 90);
  EXPECT_EQ(ai->maxScore(), 60);
  EXPECT_EQ(ai->medalCount(), 3);
  EXPECT_EQ(ai->greatestDifficulty(), 2);
  EXPECT_EQ(a->findScore(0, false)->score(), 70);
}

TEST_F(LocalPlayerTest, CountsRecordsAgainstTheComputerAtADifficultyOverAllScenarios)
{
  player().addScore(std::make_unique<ScenarioScore>("a", 0, 1, 2, 0, true, 2));
  player().addScore(std::make_unique<ScenarioScore>("a", 0, 1, 2, 0, true, 2));
  player().addScore(std::make_unique<ScenarioScore>("a", 1, 1, 2, 0, true, 1));
  player().addScore(std::make_unique<ScenarioScore>("b", 0, 1, 2, 0, true, 2));
  player().addScore(std::make_unique<ScenarioScore>("c", 0, 1, 2, 0, false, 2));
  EXPECT_EQ(player().countAIScoresAtDifficulty(2), 2);
  EXPECT_EQ(player().countAIScoresAtDifficulty(1), 3);
}

TEST_F(LocalPlayerTest, AScenarioNamedTwiceInTheFileKeepsItsFirstCollection)
{
  writeLibraryFile("local-scores.json", R"({"collection": {
      "a": {"ai": {"0": {"score": 1, "maxScore": 2, "medalCount": 3, "greatestDifficulty": 0}}, "nonai": {}},
      "a": {"ai": {"0": {"score": 9, "maxScore": 9, "medalCount": 9, "greatestDifficulty": 9}}, "nonai": {}}},
    "stats": {"aiUnitsDestroyed": {"old-blueprint": 7}}})");
  const scores::ScenarioScoreCollection* a = player().findScenarioScores("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->findScore(0, true)->score(), 1);
  // A counter whose blueprint has no entry any more is kept.
  EXPECT_EQ(player().stats().unitsDestroyed("old-blueprint"), 7);
  player().addScore(std::make_unique<ScenarioScore>("b", 0, 1, 2, 0, true, 2));
  EXPECT_EQ(restart().stats().unitsDestroyed("old-blueprint"), 7);
}

// A file that does not parse, or parses into the wrong shape, is kept aside: nothing of it is lost,
// a fresh store begins and the legacy scores are not imported over it.
TEST_F(LocalPlayerTest, AnUnusableFileIsKeptAsideAndAFreshStoreBegins)
{
  const std::string deep = testsupport::nestedArrays(300000);
  const struct
  {
    std::string content;
    const char* reason;
  } cases[] = {
      {"{\"collection\": {", "it does not parse"},
      // Well formed, but nested far past the readers' limit: it would be written back as deep.
      {R"({"collection": {}, "x": )" + deep + "}", "it nests deeper than 256 levels"},
      {"", "it does not parse"},
      {"[1, 2]", "it has no 'collection' object"},
      {R"({"stats": {}})", "it has no 'collection' object"},
      {R"({"collection": {"a": {"ai": {}}}})", "its scenario 'a' lacks the objects 'ai' and 'nonai'"},
      {R"({"collection": {}, "stats": {"aiUnitsDestroyed": {"x": "7"}}})",
       "'stats.aiUnitsDestroyed' has a count that is not a 32-bit integer"},
      {R"({"collection": {}, "stats": []})", "'stats' is not an object"},
  };
  game();
  writeLibraryFile("local-scores.xml", "legacy bytes that must not be read");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.content.substr(0, 80));
    std::filesystem::remove(library("local-scores.json.corrupt"));
    writeLibraryFile("local-scores.json", c.content);
    log.clear();
    scores::LocalPlayer& fresh = restart("12345678901234567890123456789012");
    EXPECT_FALSE(exists("local-scores.json"));
    EXPECT_EQ(testsupport::readFile(library("local-scores.json.corrupt")), c.content);
    const std::vector<std::string> warnings = log.warnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find(c.reason), std::string::npos) << warnings.back();
    EXPECT_NE(warnings.back().find("it was kept as '" + library("local-scores.json.corrupt") + "'"),
              std::string::npos);
    EXPECT_EQ(fresh.findScenarioScores("a"), nullptr);
    // The legacy import did not run: it would have complained about the undecryptable file.
    for (const std::string& line : warnings)
    {
      EXPECT_EQ(line.find("LocalScores"), std::string::npos) << line;
    }
    fresh.addScore(std::make_unique<ScenarioScore>("b", 0, 1, 2, 0, true, 2));
    EXPECT_NE(restart().findScenarioScores("b"), nullptr);
    EXPECT_EQ(testsupport::readFile(library("local-scores.json.corrupt")), c.content);
  }
  // A file that does not parse names the parser's error code (4: an object member without a name).
  writeLibraryFile("local-scores.json", "{");
  log.clear();
  restart();
  EXPECT_EQ(log.warnings().front(), "LocalPlayer: Error parsing '" + scoresFile() + "': 4");
  // A second unusable file does not replace the first one kept aside.
  EXPECT_TRUE(exists("local-scores.json.corrupt-2"));
}

// The store's reader under cut and mutated files: each is refused with a log line and kept aside, or
// read into a store that writes back and reads again the same.
TEST_F(LocalPlayerTest, CorruptFilesAreRefusedOrReadBackTheSame)
{
  writeLibraryFile("local-scores.json", R"({
    "collection": {
        "data/a/state.json": {"ai": {"0": {"score": 12, "maxScore": 20, "medalCount": 2, "greatestDifficulty": 2}},
                              "nonai": {"1": {"score": -4, "maxScore": 20, "medalCount": 0, "greatestDifficulty": 1}}},
        "data/b/state.json": {"ai": {"3": {"score": 7, "maxScore": 7, "medalCount": 3, "greatestDifficulty": 0}},
                              "nonai": {}}
    },
    "stats": {"aiUnitsDestroyed": {"br-line-infantry": 4}}
})");
  const std::string valid = testsupport::readFile(scoresFile());

  std::vector<std::string> inputs;
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    inputs.push_back(valid.substr(0, length));
  }
  std::mt19937 random(20261215);
  const std::string numbers[] = {"0",          "-1",          "2147483647", "-2147483648",
                                 "4294967295", "99999999999", "1e9",        "0.5"};
  for (int i = 0; i < 1500; ++i)
  {
    std::string mutated = valid;
    switch (random() % 4)
    {
    case 0:
      mutated[random() % mutated.size()] ^= static_cast<char>(1u << (random() % 8));
      break;
    case 1:
    {
      // A number of the file set to an edge value.
      std::size_t at = mutated.find_first_of("0123456789", random() % mutated.size());
      if (at != std::string::npos)
      {
        const std::size_t end = mutated.find_first_not_of("0123456789", at);
        mutated.replace(at, end - at, numbers[random() % std::size(numbers)]);
      }
      break;
    }
    case 2:
    {
      // Nesting deepened.
      const std::size_t at = mutated.find('{', random() % mutated.size());
      if (at != std::string::npos)
      {
        mutated.insert(at, std::string(random() % 2 == 0 ? 3 : 3000, '['));
      }
      break;
    }
    default:
      mutated.erase(random() % mutated.size(), 1 + random() % 8);
      break;
    }
    inputs.push_back(std::move(mutated));
  }

  for (const std::string& input : inputs)
  {
    std::filesystem::remove(library("local-scores.json.corrupt"));
    writeLibraryFile("local-scores.json", input);
    log.clear();
    scores::LocalPlayer& read = restart();
    if (!exists("local-scores.json"))
    {
      ASSERT_TRUE(exists("local-scores.json.corrupt")) << input;
      ASSERT_FALSE(log.warnings().empty()) << input;
      continue;
    }
    ASSERT_TRUE(read.save()) << input;
    rapidjson::Document first;
    first.Parse(testsupport::readFile(scoresFile()).c_str());
    ASSERT_TRUE(restart().save()) << input;
    rapidjson::Document second;
    second.Parse(testsupport::readFile(scoresFile()).c_str());
    ASSERT_FALSE(first.HasParseError());
    ASSERT_TRUE(first == second) << input;
  }
}

} // namespace
