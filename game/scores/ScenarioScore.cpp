/*
 * Holds best results as records that are merged rather than overwritten, and converts them to and
 * from JSON. A collection covers one scenario path and keeps two maps keyed by side, one per kind
 * of game; the record's own aiGame flag picks the map when it is added. Reading is all or nothing:
 * the first malformed entry stops it, empties both maps and leaves its reason in problem_. Writing
 * produces the same shape that the reading constructor accepts.
 */
#include "game/scores/ScenarioScore.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace scores
{

ScenarioScore::ScenarioScore(std::string path, uint32_t side, int32_t score, int32_t maxScore,
                             int32_t medalCount, bool aiGame, int32_t greatestDifficulty)
    : path_(std::move(path)), side_(side), score_(score), maxScore_(maxScore), medalCount_(medalCount),
      aiGame_(aiGame), greatestDifficulty_(greatestDifficulty)
{
}

std::unique_ptr<ScenarioScore> ScenarioScore::merge(const ScenarioScore& newer, const ScenarioScore& older)
{
  if (newer.path_ != older.path_)
  {
    logger_log(LOG_LEVEL_WARNING, "ScenarioScore merge: paths do not match.");
  }
  if (newer.side_ != older.side_)
  {
    logger_log(LOG_LEVEL_WARNING, "ScenarioScore merge: sides do not match.");
  }
  if (newer.aiGame_ != older.aiGame_)
  {
    logger_log(LOG_LEVEL_WARNING, "ScenarioScore merge: aiGames do not match.");
  }
  // Each maximum is taken on its own, so the result can mix two games: a newer 300 of 500 with 1
  // medal and an older 450 of 600 with 2 medals give 450 of 500 with 2 medals.
  return std::make_unique<ScenarioScore>(newer.path_, newer.side_, std::max(newer.score_, older.score_),
                                         newer.maxScore_, std::max(newer.medalCount_, older.medalCount_),
                                         newer.aiGame_,
                                         std::max(newer.greatestDifficulty_, older.greatestDifficulty_));
}

void ScenarioScore::write(JsonWriter& writer) const
{
  // Path, side and kind of game are not written here; on reading they come from the collection's
  // path, the member's key and the enclosing "ai" or "nonai" object.
  writer.StartObject();
  writer.Key("score");
  writer.Int(score_);
  writer.Key("maxScore");
  writer.Int(maxScore_);
  writer.Key("medalCount");
  writer.Int(medalCount_);
  writer.Key("greatestDifficulty");
  writer.Int(greatestDifficulty_);
  writer.EndObject();
}

ScenarioScoreCollection::ScoreMap ScenarioScoreCollection::makeMap()
{
  ScoreMap map;
  map.max_load_factor(1.0f);
  return map;
}

ScenarioScoreCollection::ScenarioScoreCollection(std::string path) : path_(std::move(path))
{
}

ScenarioScoreCollection::ScenarioScoreCollection(std::string path, const rapidjson::Value& value)
    : path_(std::move(path))
{
  if (!value.IsObject())
  {
    problem_ = "is not an object";
    return;
  }
  const auto nonai = value.FindMember("nonai");
  const auto ai = value.FindMember("ai");
  if (nonai == value.MemberEnd() || !nonai->value.IsObject() || ai == value.MemberEnd() ||
      !ai->value.IsObject())
  {
    problem_ = "lacks the objects 'ai' and 'nonai'";
    return;
  }
  // The second map is not read once the first has failed, so problem_ keeps the first reason. Both
  // maps are cleared because entries before the bad one were already stored.
  if (!readMap(nonai->value, false) || !readMap(ai->value, true))
  {
    ai_.clear();
    nonai_.clear();
  }
}

namespace
{

// A side key is a decimal number of 32 bits without sign, nothing else.
bool scoresParseSide(const char* text, std::size_t length, uint32_t& side)
{
  // The first character must be a digit because strtoull would also take leading blanks and a
  // sign, turning "-1" into a huge number. The length comparison rejects a key with an embedded
  // null character.
  if (length == 0 || std::strlen(text) != length || text[0] < '0' || text[0] > '9')
  {
    return false;
  }
  // strtoull sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // 4294967295 is the largest side accepted; 4294967296 fits the wider type but is refused here.
  if (errno != 0 || *end != '\0' || value > UINT32_MAX)
  {
    return false;
  }
  side = static_cast<uint32_t>(value);
  return true;
}

} // namespace

bool ScenarioScoreCollection::readMap(const rapidjson::Value& value, bool aiGame)
{
  ScoreMap& map = aiGame ? ai_ : nonai_;
  const char* kind = aiGame ? "ai" : "nonai";
  for (const auto& member : value.GetObject())
  {
    uint32_t side = 0;
    if (!scoresParseSide(member.name.GetString(), member.name.GetStringLength(), side))
    {
      problem_ = std::string("has a side key that is no decimal number in '") + kind + "'";
      return false;
    }
    int32_t numbers[4] = {0, 0, 0, 0};
    const char* keys[4] = {"score", "maxScore", "medalCount", "greatestDifficulty"};
    for (int i = 0; i < 4; ++i)
    {
      const rapidjson::Value* number = nullptr;
      if (member.value.IsObject())
      {
        const auto found = member.value.FindMember(keys[i]);
        number = found == member.value.MemberEnd() ? nullptr : &found->value;
      }
      // A side whose value is not an object also ends up here, reported as lacking its first key,
      // "score".
      if (number == nullptr || !number->IsInt())
      {
        problem_ = std::string("has no integer '") + keys[i] + "' for side " + std::to_string(side) +
                   " in '" + kind + "'";
        return false;
      }
      numbers[i] = number->GetInt();
    }
    // Leading zeros are allowed, so "7" and "007" name the same side and the later one is skipped,
    // though its numbers had to be valid too.
    if (map.contains(side))
    {
      continue;
    }
    map.emplace(side, std::make_unique<ScenarioScore>(path_, side, numbers[0], numbers[1], numbers[2], aiGame,
                                                      numbers[3]));
  }
  return true;
}

void ScenarioScoreCollection::addScore(std::unique_ptr<ScenarioScore> score)
{
  if (score == nullptr)
  {
    return;
  }
  ScoreMap& map = score->aiGame() ? ai_ : nonai_;
  const auto stored = map.find(score->side());
  if (stored != map.end())
  {
    // The merged record takes side and kind of game from the new one, so it still belongs in this
    // map under the same key.
    score = ScenarioScore::merge(*score, *stored->second);
  }
  const uint32_t side = score->side();
  map[side] = std::move(score);
}

const ScenarioScore* ScenarioScoreCollection::findScore(uint32_t side, bool aiGame) const
{
  const ScoreMap& map = aiGame ? ai_ : nonai_;
  const auto found = map.find(side);
  // The map keeps ownership. A later addScore for the same side and kind replaces the record and
  // leaves this pointer dangling.
  return found == map.end() ? nullptr : found->second.get();
}

int32_t ScenarioScoreCollection::countAtDifficulty(int32_t level) const
{
  // With greatest difficulties 1, 2 and 3 stored, level 2 gives 2. Games between people do not
  // count.
  return static_cast<int32_t>(std::count_if(ai_.begin(), ai_.end(),
                                            [level](const auto& entry)
                                            { return entry.second->greatestDifficulty() >= level; }));
}

void ScenarioScoreCollection::writeMap(JsonWriter& writer, const ScoreMap& map)
{
  writer.StartObject();
  for (const auto& [side, score] : map)
  {
    // JSON keys are texts, so the side is written in decimal, the form scoresParseSide reads back.
    // The order of sides is that of the hash map and carries no meaning.
    writer.Key(std::to_string(side).c_str());
    score->write(writer);
  }
  writer.EndObject();
}

void ScenarioScoreCollection::write(JsonWriter& writer) const
{
  writer.StartObject();
  writer.Key("ai");
  writeMap(writer, ai_);
  writer.Key("nonai");
  writeMap(writer, nonai_);
  writer.EndObject();
}

} // namespace scores
