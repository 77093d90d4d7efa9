// Score records: merging, the two kinds of game, reading and writing a scenario's records.
#include "game/scores/ScenarioScore.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace
{

using scores::ScenarioScore;
using scores::ScenarioScoreCollection;

// Parse errors are raised with EXPECT, not ASSERT, because ASSERT needs a function returning void.
// A bad text is therefore printed and the broken document still goes back to the caller.
rapidjson::Document scoreJson(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// The writer only refers to the buffer, so the buffer is declared first and read once the
// collection has finished writing. GetString ends the text with a null, which lets it convert
// straight to std::string.
std::string written(const ScenarioScoreCollection& collection)
{
  rapidjson::StringBuffer buffer;
  scores::JsonWriter writer(buffer);
  collection.write(writer);
  return buffer.GetString();
}

// The newer record is the first argument to merge. Score and difficulty come from the older record
// here (90 over 40, 2 over 0) while the medals come from the newer one (3 over 2), so no single
// record wins as a whole.
TEST(ScenarioScoreMerge, EachBestValueIsKeptApartAndTheMaximumIsTheNewest)
{
  testsupport::LogLines log;
  const ScenarioScore older("p", 1, 90, 100, 2, true, 2);
  const ScenarioScore newer("p", 1, 40, 120, 3, true, 0);
  const auto merged = ScenarioScore::merge(newer, older);
  EXPECT_EQ(merged->score(), 90);
  EXPECT_EQ(merged->maxScore(), 120);
  EXPECT_EQ(merged->medalCount(), 3);
  EXPECT_EQ(merged->greatestDifficulty(), 2);
  EXPECT_TRUE(log.warnings().empty());
}

// Each case differs from the older record in exactly one of path, side and kind of game. A
// mismatch is logged but does not stop the merge: the result takes its identity from the newer
// record and still the better score of the two.
TEST(ScenarioScoreMerge, MismatchesAreWarnedAndTheMergeStillTakesTheNewer)
{
  struct Case
  {
    ScenarioScore newer;
    const char* warning;
  };
  const ScenarioScore older("p", 1, -5, 10, 0, true, 1);
  for (const Case& c :
       {Case{ScenarioScore("q", 1, -7, 20, 0, true, 1), "ScenarioScore merge: paths do not match."},
        Case{ScenarioScore("p", 2, -7, 20, 0, true, 1), "ScenarioScore merge: sides do not match."},
        Case{ScenarioScore("p", 1, -7, 20, 0, false, 1), "ScenarioScore merge: aiGames do not match."}})
  {
    // The capture is made afresh for each case, so the exact comparison below proves one warning
    // per merge with nothing carried over from the case before.
    testsupport::LogLines log;
    const auto merged = ScenarioScore::merge(c.newer, older);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{c.warning});
    EXPECT_EQ(merged->path(), c.newer.path());
    EXPECT_EQ(merged->side(), c.newer.side());
    EXPECT_EQ(merged->aiGame(), c.newer.aiGame());
    // Signed comparison: -5 beats -7.
    EXPECT_EQ(merged->score(), -5);
  }
}

// A record is looked up by side and kind of game together. The two computer games of side 0 merge
// into one record, with score 50 from the first, maximum 110 from the second and difficulty 2 from
// the first, while the game between people keeps its own 80.
TEST(ScenarioScoreCollection, GamesAgainstTheComputerAndBetweenPeopleAreKeptApart)
{
  ScenarioScoreCollection collection("p");
  collection.addScore(std::make_unique<ScenarioScore>("p", 0, 50, 100, 1, true, 2));
  collection.addScore(std::make_unique<ScenarioScore>("p", 0, 80, 100, 2, false, 1));
  collection.addScore(std::make_unique<ScenarioScore>("p", 0, 30, 110, 0, true, 0));
  collection.addScore(std::make_unique<ScenarioScore>("p", 1, 10, 100, 0, true, 1));
  // This has to be an ASSERT, since the lines after it dereference the same lookup and a null
  // would crash the whole test program.
  ASSERT_NE(collection.findScore(0, true), nullptr);
  EXPECT_EQ(collection.findScore(0, true)->score(), 50);
  EXPECT_EQ(collection.findScore(0, true)->maxScore(), 110);
  EXPECT_EQ(collection.findScore(0, true)->greatestDifficulty(), 2);
  EXPECT_EQ(collection.findScore(0, false)->score(), 80);
  // A side that has only a record of the other kind gives null, just like a side with no record at
  // all.
  EXPECT_EQ(collection.findScore(1, false), nullptr);
  EXPECT_EQ(collection.findScore(2, true), nullptr);
  // One per side against the computer, not one per game; games between people never count.
  EXPECT_EQ(collection.countAtDifficulty(2), 1);
  // The count takes records at or above the given difficulty: side 0 with 2 and side 1 with 1 both
  // count here. The game of side 0 between people is also at 1, and would make it 3 if it counted.
  EXPECT_EQ(collection.countAtDifficulty(1), 2);
  EXPECT_EQ(collection.countAtDifficulty(3), 0);
}

// RapidJSON keeps both members when an object repeats a key, so the collection has to choose. The
// expected medal count of 1 shows that the second entry is dropped, not merged, as a merge would
// have raised it to 3.
TEST(ScenarioScoreCollection, ReadingKeepsTheFirstOfASideNamedTwiceAndTakesTheKindFromTheMap)
{
  const auto json = scoreJson(R"({
    "ai": {"1": {"score": 5, "maxScore": 9, "medalCount": 1, "greatestDifficulty": 2},
           "1": {"score": 7, "maxScore": 9, "medalCount": 3, "greatestDifficulty": 0}},
    "nonai": {"0": {"score": -3, "maxScore": 4, "medalCount": 0, "greatestDifficulty": 1}}})");
  const ScenarioScoreCollection collection("data/x/state.json", json);
  EXPECT_EQ(collection.problem(), "");
  const ScenarioScore* ai = collection.findScore(1, true);
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->score(), 5);
  EXPECT_EQ(ai->medalCount(), 1);
  EXPECT_TRUE(ai->aiGame());
  // The records in the JSON hold no path and no kind; the path is the one handed to the
  // constructor, and the kind follows from whether the record stood under 'ai' or 'nonai'.
  EXPECT_EQ(ai->path(), "data/x/state.json");
  const ScenarioScore* people = collection.findScore(0, false);
  ASSERT_NE(people, nullptr);
  EXPECT_FALSE(people->aiGame());
  EXPECT_EQ(people->score(), -3);
  EXPECT_EQ(collection.findScore(1, false), nullptr);
}

// Side 4000000000 is above 2147483647, the largest signed 32-bit value, so a key that passed
// through a signed integer would come out wrong. The text is compared byte for byte, including the
// indent of four spaces and the lack of a final line break.
TEST(ScenarioScoreCollection, IsWrittenAiFirstWithDecimalSideKeysAndFourIntegers)
{
  ScenarioScoreCollection collection("p");
  collection.addScore(std::make_unique<ScenarioScore>("p", 4000000000u, 8, 10, 2, true, 1));
  collection.addScore(std::make_unique<ScenarioScore>("p", 0, 3, 10, 1, false, 1));
  EXPECT_EQ(written(collection), "{\n"
                                 "    \"ai\": {\n"
                                 "        \"4000000000\": {\n"
                                 "            \"score\": 8,\n"
                                 "            \"maxScore\": 10,\n"
                                 "            \"medalCount\": 2,\n"
                                 "            \"greatestDifficulty\": 1\n"
                                 "        }\n"
                                 "    },\n"
                                 "    \"nonai\": {\n"
                                 "        \"0\": {\n"
                                 "            \"score\": 3,\n"
                                 "            \"maxScore\": 10,\n"
                                 "            \"medalCount\": 1,\n"
                                 "            \"greatestDifficulty\": 1\n"
                                 "        }\n"
                                 "    }\n"
                                 "}");
  // And it reads back as it was.
  const ScenarioScoreCollection read("p", scoreJson(written(collection)));
  // The parsed document was a temporary and is already gone here, so whatever the collection needs
  // from it must have been copied during construction.
  EXPECT_EQ(read.problem(), "");
  EXPECT_EQ(written(read), written(collection));
}

// A refusal is reported through problem() and leaves no record behind. Side keys must fit 32
// unsigned bits: 4294967296 is one more than the largest value, and fails with the same message as
// '-1' and 'x1'.
TEST(ScenarioScoreCollection, AValueOfTheWrongShapeIsRefusedWhole)
{
  const struct
  {
    const char* json;
    const char* problem;
  } cases[] = {
      {"[]", "is not an object"},
      {R"({"ai": {}})", "lacks the objects 'ai' and 'nonai'"},
      {R"({"ai": [], "nonai": {}})", "lacks the objects 'ai' and 'nonai'"},
      {R"({"ai": {"x1": {}}, "nonai": {}})", "has a side key that is no decimal number in 'ai'"},
      {R"({"ai": {}, "nonai": {"-1": {}}})", "has a side key that is no decimal number in 'nonai'"},
      {R"({"ai": {}, "nonai": {"4294967296": {}}})", "has a side key that is no decimal number in 'nonai'"},
      {R"({"ai": {"1": {"score": 1.5, "maxScore": 1, "medalCount": 0, "greatestDifficulty": 1}}, "nonai": {}})",
       "has no integer 'score' for side 1 in 'ai'"},
      {R"({"ai": {"1": {"score": 1, "maxScore": 1, "medalCount": 0}}, "nonai": {}})",
       "has no integer 'greatestDifficulty' for side 1 in 'ai'"},
      {R"({"ai": {"1": 3}, "nonai": {}})", "has no integer 'score' for side 1 in 'ai'"},
  };
  for (const auto& c : cases)
  {
    const ScenarioScoreCollection collection("p", scoreJson(c.json));
    EXPECT_EQ(collection.problem(), c.problem) << c.json;
    // Three of the cases do name side 1 under 'ai', one of them with three valid integers before
    // the missing one, so this also shows that a half-read record is not kept.
    EXPECT_EQ(collection.findScore(1, true), nullptr);
  }
}

} // namespace
