// Challenge records as the server describes them, checked against the local scenario: which
// objects are kept, how slots map to scenario sides, and what the store does with each reply; and
// the corruption test of every reader of server replies.

#include "game/net/Client.h"
#include "tests/game/net/NetRig.h"

#include <gmock/gmock.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;

using ChallengeTest = NetRig;

// The text given is spliced in after the participants array, just before the closing brace, so it
// must be empty or start with a comma, as in `,"gameStateId":0`. With an empty argument the result
// is a complete challenge at stage 1 without a gameStateId, the base that the other cases alter.
std::string challengeText(const std::string& members)
{
  return R"({"id":"c1","scenarioPath":")" + RIDGE_PATH +
         R"(","challengerSideIndex":0,"phasingSideIndex":1,)" +
         R"("sideCount":2,"stage":1,"turnNumber":4,"lastUpdate":"2026-12-15T01:02:03Z","version":"v1.2.3",)" +
         R"("participants":[{"sideIndex":0,"userName":"ann"},{"sideIndex":1,"userName":"bob"}])" + members +
         "}";
}

// The object with one member replaced (or added) by the text given.
std::string withMember(const std::string& name, const std::string& value)
{
  // The value is parsed as JSON, so a string has to bring its own quotes: `"0"` sets a number,
  // `R"("")"` an empty string.
  rapidjson::Document document;
  document.Parse(challengeText("").c_str());
  rapidjson::Document replacement;
  replacement.Parse(value.c_str());
  // Erasing first keeps the name from appearing twice, since AddMember appends without looking for
  // an existing member. For a name that is absent the erase does nothing, and the call simply adds
  // it.
  document.EraseMember(name.c_str());
  // Name and value are both copied into the document's own allocator; the value would otherwise
  // still belong to the replacement document's memory.
  document.AddMember(rapidjson::Value(name.c_str(), document.GetAllocator()),
                     rapidjson::Value(replacement, document.GetAllocator()), document.GetAllocator());
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return buffer.GetString();
}

TEST_F(ChallengeTest, AValidChallengeMapsSlotsToTheScenariosSides)
{
  rapidjson::Document json;
  // A gameStateId of 0 counts as having a game state; only its absence, tested further below,
  // means none.
  json.Parse(challengeText(R"(,"gameStateId":0)").c_str());
  net::Challenge challenge;
  ASSERT_TRUE(challenge.read(json, campaigns));
  EXPECT_EQ(challenge.id(), "c1");
  EXPECT_EQ(challenge.stage, net::ServerChallengeStage::Playing);
  EXPECT_EQ(challenge.turnNumber(), 4);
  EXPECT_TRUE(challenge.hasGameState());
  // 2026-12-15 is day 20802 after 1970-01-01: 20802 * 86400 = 1797292800 seconds, plus 3723 for
  // 01:02:03.
  EXPECT_EQ(challenge.lastUpdate(), 1797296523);
  EXPECT_EQ(challenge.version()->toString(), "1.2.3");
  EXPECT_EQ(challenge.challengerName(), "ann");
  EXPECT_EQ(challenge.phasingPlayerName(), "bob");
  EXPECT_EQ(challenge.winnerName(), "");
  EXPECT_EQ(challenge.phasingSide(), 1);
  EXPECT_EQ(challenge.participantIndexOfSide(1), 1);
  // A side that no participant holds gives -1, not an index that could be used by mistake.
  EXPECT_EQ(challenge.participantIndexOfSide(5), -1);
  EXPECT_EQ(challenge.userNameOfSide(0), "ann");
  EXPECT_EQ(challenge.opponentName("ann"), "bob");
  std::vector<int32_t> sides;
  challenge.sides(sides);
  EXPECT_THAT(sides, testing::ElementsAre(0, 1));
}

TEST_F(ChallengeTest, ReadingKeepsOrRefusesAsTheValuesSay)
{
  struct Case
  {
    std::string text;
    const char* warning;
  };
  // Each text breaks one member of the valid challenge, so the expected warning names the check
  // that refused it. The duplicate warning also covers a side left without a participant: one
  // entry against a sideCount of 2, or two entries against 3. Counts of -1 and 2000000000 are
  // stopped by the mismatch check instead. The indexes 2 and -1 lie just outside the valid 0 and
  // 1.
  const Case cases[] = {
      {withMember("participants", R"([{"sideIndex":0,"userName":"ann"}])"),
       "Participants had duplicate side indexes"},
      {withMember("participants", R"([{"sideIndex":0,"userName":"ann"},{"sideIndex":0,"userName":"bob"}])"),
       "Participants had duplicate side indexes"},
      {withMember("participants", R"([{"sideIndex":0},{"sideIndex":2}])"),
       "Participant with invalid side index"},
      {withMember("participants", R"([{"sideIndex":0},{"sideIndex":-1}])"),
       "Participant with invalid side index"},
      {withMember("sideCount", "-1"), "Participant count/side count mismatch"},
      {withMember("sideCount", "2000000000"), "Participant count/side count mismatch"},
      {withMember("sideCount", "3"), "Participants had duplicate side indexes"},
      {withMember("scenarioPath", R"("scenarios/none/state.json")"), "Side entity count/side count mismatch"},
      // Paths that leave the data folder are refused even where they reach a real scenario.
      {withMember("scenarioPath", R"("../data/)" + RIDGE_PATH + "\""),
       "Side entity count/side count mismatch"},
      {withMember("scenarioPath", R"("scenarios/../)" + RIDGE_PATH + "\""),
       "Side entity count/side count mismatch"},
      {withMember("scenarioPath", R"("/etc/passwd")"), "Side entity count/side count mismatch"},
      {withMember("challengerSideIndex", "2"), "Challenger side index out of range"},
      {withMember("phasingSideIndex", "-1"), "Phasing side index out of range"},
      {withMember("id", R"("../x")"), "Challenge with an invalid id"},
      {withMember("id", R"("")"), "Challenge with an invalid id"},
      {withMember("stage", "7"), "Challenge with an invalid stage"},
  };
  for (const Case& test : cases)
  {
    // Created anew for each case, so that a warning has to come from this reading and not from an
    // earlier one.
    testsupport::LogLines lines;
    rapidjson::Document json;
    json.Parse(test.text.c_str());
    net::Challenge challenge;
    EXPECT_FALSE(challenge.read(json, campaigns)) << test.text;
    EXPECT_THAT(lines.warnings(), testing::Contains(test.warning)) << test.text;
  }

  // A free slot listed with an empty name is kept; no winner gives no winner name.
  rapidjson::Document json;
  json.Parse(withMember("participants", R"([{"sideIndex":0,"userName":"ann"},{"sideIndex":1,"userName":""}])")
                 .c_str());
  net::Challenge open;
  ASSERT_TRUE(open.read(json, campaigns));
  EXPECT_EQ(open.opponentName("ann"), "");
  EXPECT_FALSE(open.hasGameState());
}

TEST_F(ChallengeTest, TimesDropFractionsAndOffsets)
{
  EXPECT_EQ(net::parseIsoTime("2026-12-15T01:02:03.999Z"), net::parseIsoTime("2026-12-15T01:02:03Z"));
  // The offset is ignored, not applied: 01:02:03+02:00 would be 23:02:03 UTC on the day before,
  // yet it reads as 01:02:03.
  EXPECT_EQ(net::parseIsoTime("2026-12-15T01:02:03+02:00"), net::parseIsoTime("2026-12-15T01:02:03Z"));
  // Zero is the result for text that is no time at all and equally for a well-formed one with an
  // impossible month.
  EXPECT_EQ(net::parseIsoTime("yesterday"), 0);
  EXPECT_EQ(net::parseIsoTime("2026-13-15T01:02:03Z"), 0);
}

TEST_F(ChallengeTest, TheStoreUpdatesRecordsInPlaceAndSortsLogInChallenges)
{
  rapidjson::Document reply;
  const std::string pregame = withMember("stage", "0");
  const std::string complete = withMember("stage", "2");
  std::string second = challengeText("");
  // The id is the first place where "c1" occurs with its quotes, and those four characters are
  // replaced. The store keys records by id, so this entry becomes a second record.
  second.replace(second.find("\"c1\""), 4, "\"c2\"");
  // Four entries: c1 at stage 0, c1 again at stage 2, c2 at stage 1, and a bare number. The first
  // goes to the pregame list and the third to the running list; the complete one is only warned
  // about, and the number is skipped.
  reply.Parse(("[" + pregame + "," + complete + "," + second + ",17]").c_str());
  std::vector<net::Challenge*> pregameList;
  std::vector<net::Challenge*> running;
  store.readLoginChallenges(reply, pregameList, running);
  ASSERT_EQ(pregameList.size(), 1u);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0]->id(), "c2");
  EXPECT_THAT(log.warnings(), testing::Contains("Received a Complete challenge as part of login response"));
  net::Challenge* first = pregameList[0];

  // The same id later reported Playing: the record keeps its address and shows the new stage.
  rapidjson::Document listing;
  listing.Parse(("[" + challengeText("") + "]").c_str());
  std::vector<net::Challenge*> playing;
  store.readChallengeList(listing, net::ServerChallengeStage::Playing, playing);
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0], first);
  EXPECT_EQ(first->stage, net::ServerChallengeStage::Playing);
  // Still two records, c1 and c2: the second listing updated c1 and added nothing.
  EXPECT_EQ(store.size(), 2u);
  EXPECT_STREQ(net::serverChallengeStageName(3), "COUNT");
  EXPECT_STREQ(net::serverChallengeStageName(4), "[Unknown ServerChallengeStage]");
}

// Each valid reply cut at every length and mutated by a seeded generator: every result is refused
// or read into values within their bounds; nothing crashes, hangs or grows without bound.
TEST_F(ChallengeTest, DamagedServerRepliesAreRefusedOrReadWithinBounds)
{
  const std::string listing = R"({"challenges":[)" + challengeText("") + "," + withMember("stage", "0") +
                              R"(],"versionChecks":[{"version":"1.2.0","checksum":42}]})";
  const std::string messages = R"([{"stepIndex":3,"content":"AQIDBA=="},{"stepIndex":4,"content":"BQY="}])";
  const std::string batch = R"({"result":9})";
  // The fixed seed repeats the same numbers on each run, so a failure can be reproduced. An extra
  // draw anywhere shifts all the mutations after it.
  std::mt19937 random(20261215);
  const auto feed = [&](const std::string& text)
  {
    rapidjson::Document document;
    // The length is passed because flipped bits can produce a NUL byte, at which a plain C string
    // would end early.
    document.Parse(text.c_str(), text.size());
    // The order of the checks matters: HasMember may only be asked of an object. The type of the
    // challenges value is left unchecked, for the store to deal with.
    if (!document.HasParseError() && document.IsObject() && document.HasMember("challenges"))
    {
      for (const net::ServerChallengeStage stage :
           {net::ServerChallengeStage::Pregame, net::ServerChallengeStage::Playing})
      {
        std::vector<net::Challenge*> list;
        store.readChallengeList(document["challenges"], stage, list);
        for (const net::Challenge* challenge : list)
        {
          // The undamaged listing holds c1 twice, at stage 1 and then at stage 0. A record listed
          // as Playing must therefore still say so after the Pregame entry behind it has been
          // read.
          EXPECT_EQ(challenge->stage, stage);
          EXPECT_EQ(challenge->participants.size(), static_cast<std::size_t>(challenge->sideCount()));
          EXPECT_TRUE(challenge->phasingSlot() >= 0 && challenge->phasingSlot() < challenge->sideCount());
          EXPECT_TRUE(net::isSafeServerId(challenge->id()));
        }
      }
      std::vector<net::Challenge*> pregame;
      std::vector<net::Challenge*> running;
      store.readLoginChallenges(document["challenges"], pregame, running);
    }
    // Runs for every text, including those that failed to parse above. Reading starts at step 3,
    // the first index in the valid messages, so a damaged lower index must not come through.
    for (const net::StepMessage& message : net::Client::readMessages(3, text))
    {
      EXPECT_GE(message.stepIndex, 3);
      EXPECT_FALSE(message.content.empty());
      EXPECT_LE(message.content.size(), net::Client::MAX_STEP_LENGTH);
    }
  };
  // Takes its text by value, so each round damages a fresh copy of the valid reply and edits do
  // not pile up across rounds.
  const auto mutate = [&](std::string text)
  {
    const int edits = 1 + static_cast<int>(random() % 4);
    // An erase can empty a short text, and the remainder by a size of zero would be undefined,
    // hence the second condition.
    for (int i = 0; i < edits && !text.empty(); ++i)
    {
      const std::size_t at = random() % text.size();
      switch (random() % 5)
      {
      case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        // Inserts -1, 0 or 1; next to a digit this changes the number, as when 4 becomes 14.
        text.insert(at, std::to_string(static_cast<int>(random() % 3) - 1));
        break;
      case 2:
        // The largest signed 32-bit and unsigned 64-bit values; landing beside another digit they
        // grow past those limits.
        text.insert(at, random() % 2 ? "2147483647" : "18446744073709551615");
        break;
      case 3:
        // Opens nesting that is never closed.
        text.insert(at, "[{\"a\":[[[");
        break;
      default:
        text.erase(at, 1 + random() % 8);
        break;
      }
    }
    return text;
  };
  for (const std::string& valid : {listing, messages, batch})
  {
    // The upper bound is inclusive, so the last pass feeds the whole, undamaged reply.
    for (std::size_t length = 0; length <= valid.size(); ++length)
    {
      feed(valid.substr(0, length));
    }
    for (int round = 0; round < 600; ++round)
    {
      feed(mutate(valid));
    }
  }
  // Step-batch replies for a batch that does not await change nothing, however damaged.
  for (int round = 0; round < 300; ++round)
  {
    client.sendStepBatchResponse(200, mutate("12"), mutate(batch));
  }
  EXPECT_EQ(client.awaitingBatchCount(), 0u);
  // Damaged ids can create records of their own. The 600 mutated listings and the whole one hold
  // two entries each and are read three times, 3606 readings, so the bound leaves room for one
  // record per reading.
  EXPECT_LE(store.size(), 4000u);
}

} // namespace
