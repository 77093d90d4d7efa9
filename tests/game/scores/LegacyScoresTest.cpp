// The legacy scores: the document reader's states, the medals, DES under the key made from the
// setting's text, the import into the store (once), and the reader under cut and mutated files.
#include "game/scores/LegacyScores.h"
#include "tests/game/scores/ScoresRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

using scores::ImportedScenarioScore;
using scores::LocalPlayerParser;
using scores::LocalScores;

// Exactly 32 characters long, the length the reader insists on; one fewer is refused further down.
const std::string KEY_TEXT = "legacy-scores-key-text-of-32-ch!";

// Makes the bytes of an old file as the reader expects them: the key is derived from the setting's
// text first, then used to encrypt. Tests that pass another text would get a file that KEY_TEXT
// does not open.
std::string encrypted(const std::string& plain, const std::string& keyText = KEY_TEXT)
{
  std::string data;
  EXPECT_TRUE(LocalScores::encrypt(LocalScores::makeKey(keyText), plain, data));
  return data;
}

TEST(LegacyMedals, AreTheShareOfTheMaximumTimesThreeRoundedTiesToEven)
{
  // Past the ties the cases cover the limits: a maximum of 0 gives 0 medals instead of dividing by
  // it, a negative share gives 0, and 40 of 10, a share of 12, is held at 3. INT32_MAX times 3
  // does not fit in 32 bits and must still give 3. Two negatives make a positive share, so -7 of
  // -7 gives 3.
  const struct
  {
    int32_t score;
    int32_t maxScore;
    int32_t medals;
  } cases[] = {{5, 6, 2} /* 2.5 */, {1, 2, 2} /* 1.5 */, {1, 6, 0} /* 0.5 */, {8, 10, 2},
               {10, 10, 3},         {7, 0, 0},           {0, 0, 0},           {-5, 10, 0},
               {40, 10, 3},         {INT32_MAX, 1, 3},   {-7, -7, 3}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(scores::medalsFor(c.score, c.maxScore), c.medals) << c.score << "/" << c.maxScore;
    // An imported score is given no medals; it works them out from score and maximum by the same
    // rule.
    EXPECT_EQ(ImportedScenarioScore("p", "s", c.score, c.maxScore, 0).medalCount(), c.medals);
  }
}

TEST(LegacyKey, EachCharacterIsRaisedByItsPosition)
{
  // The position counts from 0, so the first character stays as it is and the fourth rises by 3.
  EXPECT_EQ(LocalScores::makeKey("aaaa"), "abcd");
  // The sum wraps within a byte, 0xFF + 1 giving 0. The lengths are passed explicitly because the
  // expected key contains a zero byte, which would end a plain literal early.
  EXPECT_EQ(LocalScores::makeKey(std::string("\xFF\xFF", 2)), std::string("\xFF\x00", 2));
}

TEST(LocalPlayerParser, ReadsTheScoresWithTrimmedTextAndCarriesTheValuesLeftByTheLastScore)
{
  LocalPlayerParser parser;
  // The root's name does not matter to the reader. The first score leaves out side code, maximum
  // and difficulty, the second sets them and the third leaves them out again, which shows what is
  // carried from one score to the next.
  ASSERT_TRUE(parser.parseData(R"(<?xml version="1.0"?>
<anything>
  <alias>
     Old Soldier
  </alias>
  <score>
    <scenariopath> pack/scenarioridge </scenariopath>
    <points>15</points>
    <avalue n="kills" v="12"/>
  </score>
  <score>
    <scenariopath>second</scenariopath>
    <sidecode>fr</sidecode>
    <points>  -3abc</points>
    <maxpoints>40</maxpoints>
    <greatestdifficulty>2</greatestdifficulty>
    <unknown>ignored <points>99</points></unknown>
  </score>
  <score>
    <scenariopath>third</scenariopath>
  </score>
  <avalue n="streak" v="x"/><avalue n="only-name"/>
</anything>)"));
  EXPECT_EQ(parser.alias(), "Old Soldier");
  ASSERT_EQ(parser.scores().size(), 3u);
  const ImportedScenarioScore& first = parser.scores()[0];
  EXPECT_EQ(first.scenarioPath(), "pack/scenarioridge");
  EXPECT_EQ(first.sideCode(), "");
  EXPECT_EQ(first.score(), 15);
  // Nothing came before the first score, so values it does not set are 0 or empty.
  EXPECT_EQ(first.maxScore(), 0);
  EXPECT_EQ(first.greatestDifficulty(), 0);
  const ImportedScenarioScore& second = parser.scores()[1];
  EXPECT_EQ(second.sideCode(), "fr");
  // An element inside an unknown one of a score still sets its value (the reader has no depth).
  EXPECT_EQ(second.score(), 99);
  EXPECT_EQ(second.maxScore(), 40);
  // Side code, maximum and difficulty stay from the score before; path and points start afresh.
  const ImportedScenarioScore& third = parser.scores()[2];
  EXPECT_EQ(third.sideCode(), "fr");
  EXPECT_EQ(third.score(), 0);
  EXPECT_EQ(third.maxScore(), 40);
  EXPECT_EQ(third.greatestDifficulty(), 2);
  // A value is collected even when it stands inside a score, as "kills" does. Text that is no
  // number reads as 0, and an entry without a value is left out.
  EXPECT_EQ(parser.achievementValues(), (std::map<std::string, int32_t>{{"kills", 12}, {"streak", 0}}));
}

TEST(LocalPlayerParser, AMalformedDocumentKeepsTheScoresCompletedBeforeTheFault)
{
  testsupport::LogLines log;
  LocalPlayerParser parser;
  // A score is stored when its element closes. The wrong end tag comes before "b" is closed, so
  // its path and points, though read, make no score.
  EXPECT_FALSE(parser.parseData("<r><score><scenariopath>a</scenariopath><points>1</points></score>"
                                "<score><scenariopath>b</scenariopath><points>2</points></scor></r>"));
  ASSERT_EQ(parser.scores().size(), 1u);
  EXPECT_EQ(parser.scores()[0].scenarioPath(), "a");
  EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(LocalScoresFile, DecryptsWithTheKeyOfTheSettingAndRefusesAnyOther)
{
  testsupport::TempFolder temp;
  const std::string file =
      temp.writeFile("local-scores.xml",
                     encrypted("<r><score><scenariopath>a</scenariopath><points>3</points></score></r>"));
  testsupport::LogLines log;
  // The same file is opened with the right key first, which shows that the refusals below come
  // from the key and not from the file.
  EXPECT_EQ(LocalScores(file, KEY_TEXT).scores().size(), 1u);
  EXPECT_TRUE(log.warnings().empty());

  const struct
  {
    std::string keyText;
    const char* warning;
  } refusals[] = {{"", "no 32-character key is set"},
                  {KEY_TEXT.substr(0, 31), "no 32-character key is set"},
                  {"X" + KEY_TEXT.substr(1), "could not be decrypted"}};
  for (const auto& refusal : refusals)
  {
    // The log is emptied for each case so that exactly one warning, its own, is left to look at.
    log.clear();
    EXPECT_TRUE(LocalScores(file, refusal.keyText).scores().empty());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find(refusal.warning), std::string::npos) << log.warnings()[0];
  }
}

// Cut and mutated files: encrypted text cut at every length, and mutated documents encrypted whole.
// Nothing crashes; what is read is what the document held up to its fault.
TEST(LocalScoresFile, CorruptFilesAreRefusedOrReadAsFarAsTheyGo)
{
  testsupport::LogLines log;
  testsupport::TempFolder temp;
  const std::string document = "<?xml version=\"1.0\"?><r><alias>me</alias><score><scenariopath>a/scenariob"
                               "</scenariopath><sidecode>fr</sidecode><points>10</points><maxpoints>20"
                               "</maxpoints><greatestdifficulty>2</greatestdifficulty></score>"
                               "<avalue n=\"k\" v=\"3\"/></r>";
  const std::string data = encrypted(document);
  // Runs from the empty file to one byte short of the whole; not even the longest cut may yield a
  // score.
  for (std::size_t length = 0; length < data.size(); ++length)
  {
    const std::string file = temp.writeFile("cut.xml", data.substr(0, length));
    EXPECT_TRUE(LocalScores(file, KEY_TEXT).scores().empty()) << length;
  }
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // comes up again on the next run.
  std::mt19937 random(61);
  // These aim at the reader's edges: unbalanced score tags, an entity declaration, a reference to
  // an undeclared entity, a number one above INT32_MAX and a UTF-8 lead byte without its follower.
  // The last literal ends at its zero byte and so becomes an empty string.
  const std::string fragments[] = {"<score>",
                                "</score>",
                                "<!DOCTYPE r [<!ENTITY e \"xxxxxxxxxx\">]>",
                                "&e;",
                                "<points>2147483648</points>",
                                "\xC3",
                                "\0"};
  for (int i = 0; i < 1500; ++i)
  {
    std::string mutated = document;
    if (random() % 2 == 0)
    {
      // Flips a single bit of one character.
      mutated[random() % mutated.size()] ^= static_cast<char>(1u << (random() % 8));
    }
    else
    {
      const std::string& fragment = fragments[random() % std::size(fragments)];
      // The empty fragment stands for a zero byte, which is built here by length.
      mutated.insert(random() % mutated.size(), fragment.empty() ? std::string(1, '\0') : fragment);
    }
    LocalPlayerParser parser;
    // The result is not checked, since a mutation may leave the document well formed or break it.
    // What counts is that the reader returns and that the number of scores stays small.
    parser.parseData(mutated);
    ASSERT_LE(parser.scores().size(), 3u);
    // Every fiftieth round, 30 of the 1500, also goes through encryption, the file and decryption.
    if (i % 50 == 0)
    {
      const std::string file = temp.writeFile("mutated.xml", encrypted(mutated));
      ASSERT_LE(LocalScores(file, KEY_TEXT).scores().size(), 3u);
    }
  }
  // Entities that expand without bound are stopped by the parser.
  std::string bomb = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity from b to k refers ten times to the one before it. Starting from the ten
  // characters of a, b expands to 100 and k to 10 to the power of 11.
  for (char c = 'b'; c <= 'k'; ++c)
  {
    bomb += std::string("<!ENTITY ") + c + " \"";
    for (int n = 0; n < 10; ++n)
    {
      bomb += std::string("&") + static_cast<char>(c - 1) + ";";
    }
    bomb += "\">";
  }
  bomb += "]><r><alias>&k;</alias></r>";
  LocalPlayerParser parser;
  EXPECT_FALSE(parser.parseData(bomb));
  // The alias must stay short too: refusing the document after gathering the expanded text would
  // be too late.
  EXPECT_LT(parser.alias().size(), 1000u);
}

class LegacyImportTest : public scorestest::ScoresRig
{
protected:
  // The key has to be in the settings before a test first calls player(), because the old scores
  // are imported when the store is loaded.
  void SetUp() override { config.setString("legacy-scores-key", KEY_TEXT); }
};

TEST_F(LegacyImportTest, OldScoresBecomeScoresAgainstTheComputerOnceWhenNoNewFileExists)
{
  // Written before the first call of player(), which loads the store and imports from this file.
  writeLibraryFile("local-scores.xml", encrypted(R"(<scores>
    <score><scenariopath>pack-skirmishes/scenarioridge</scenariopath><sidecode>br</sidecode>
      <points>30</points><maxpoints>40</maxpoints><greatestdifficulty>3</greatestdifficulty></score>
    <score><scenariopath>pack-skirmishes/scenarioridge</scenariopath><sidecode>br</sidecode>
      <points>10</points><maxpoints>50</maxpoints><greatestdifficulty>-1</greatestdifficulty></score>
    <score><scenariopath>pack-skirmishes/scenarioridge</scenariopath><sidecode>xx</sidecode>
      <points>5</points><maxpoints>10</maxpoints><greatestdifficulty>2</greatestdifficulty></score>
    <score><scenariopath>plain/path/scenario/scenario</scenariopath><sidecode>fr</sidecode>
      <points>1</points></score>
    <score><scenariopath>kept-as-it-is</scenariopath><points>2</points></score>
    <score><scenariopath>../../outside/scenariox</scenariopath><points>2</points></score>
  </scores>)"));
  const scores::ScenarioScoreCollection* ridge = player().findScenarioScores(scorestest::RIDGE);
  ASSERT_NE(ridge, nullptr);
  // "br" is the ridge's side 1; two old scores of it merge: best score, the later maximum, and the
  // out-of-range difficulties read as Standard.
  const scores::ScenarioScore* br = ridge->findScore(1, true);
  ASSERT_NE(br, nullptr);
  // The two scores are 30 of 40 and 10 of 50. The merge keeps 30 and takes 50; 30 of 40 is a share
  // of 2.25 medals, which rounds to 2. Difficulties 3 and -1 both become 1.
  EXPECT_EQ(br->score(), 30);
  EXPECT_EQ(br->maxScore(), 50);
  EXPECT_EQ(br->medalCount(), 2);
  EXPECT_EQ(br->greatestDifficulty(), 1);
  EXPECT_TRUE(br->aiGame());
  // An unknown side code gives side 0.
  ASSERT_NE(ridge->findScore(0, true), nullptr);
  EXPECT_EQ(ridge->findScore(0, true)->greatestDifficulty(), 2);
  EXPECT_EQ(ridge->findScore(0, false), nullptr);
  // Only the first "/scenario" is rewritten; a path without one is kept.
  EXPECT_NE(player().findScenarioScores("data/scenarios/plain/path//scenario/state.json"), nullptr);
  EXPECT_NE(player().findScenarioScores("kept-as-it-is"), nullptr);
  // A path that would leave the game's folders is not imported.
  EXPECT_EQ(player().findScenarioScores("data/scenarios/../../outside/x/state.json"), nullptr);
  EXPECT_TRUE(exists("local-scores.xml"));
  // The rest of the test depends on the new file, whose presence is what prevents a second import.
  ASSERT_TRUE(exists("local-scores.json"));

  // With the new file present the old one is not read again.
  player().addScore(std::make_unique<scores::ScenarioScore>(scorestest::RIDGE, 1, 1, 60, 0, true, 0));
  writeLibraryFile("local-scores.xml", encrypted("<r><score><scenariopath>again</scenariopath></score></r>"));
  scores::LocalPlayer& again = restart(KEY_TEXT);
  EXPECT_EQ(again.findScenarioScores("again"), nullptr);
  EXPECT_EQ(again.findScenarioScores(scorestest::RIDGE)->findScore(1, true)->maxScore(), 60);
}

TEST_F(LegacyImportTest, WithoutAnyScoreNoFileIsCreated)
{
  writeLibraryFile("local-scores.xml", encrypted("<r><alias>nobody</alias></r>"));
  // The call loads the store and so runs the import. Difficulty 0 is the lowest bar, so a record
  // against the computer would be counted whatever its difficulty.
  EXPECT_EQ(player().countAIScoresAtDifficulty(0), 0);
  EXPECT_FALSE(exists("local-scores.json"));
}

} // namespace
