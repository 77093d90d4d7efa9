// The best results of the local player: one side's best result in one scenario, and the records of
// one scenario kept apart for games against the computer and for games between people.
#pragma once

#include <rapidjson/fwd.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace scores
{

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

class ScenarioScore
{
public:
  ScenarioScore(std::string path, uint32_t side, int32_t score, int32_t maxScore, int32_t medalCount,
                bool aiGame, int32_t greatestDifficulty);

  // Path, side, aiGame and maxScore from the newer record; score, medal count and difficulty each the
  // larger of the two. Records of different scenarios, sides or kinds of game are merged all the same,
  // with a warning for each difference.
  static std::unique_ptr<ScenarioScore> merge(const ScenarioScore& newer, const ScenarioScore& older);

  // The record object: "score", "maxScore", "medalCount", "greatestDifficulty".
  void write(JsonWriter& writer) const;

  const std::string& path() const { return path_; }
  uint32_t side() const { return side_; }
  int32_t score() const { return score_; }
  int32_t maxScore() const { return maxScore_; }
  int32_t medalCount() const { return medalCount_; }
  bool aiGame() const { return aiGame_; }
  int32_t greatestDifficulty() const { return greatestDifficulty_; }

private:
  std::string path_;
  uint32_t side_;
  int32_t score_;
  int32_t maxScore_;
  int32_t medalCount_;
  bool aiGame_;
  int32_t greatestDifficulty_;
};

class ScenarioScoreCollection
{
public:
  using ScoreMap = std::unordered_map<uint32_t, std::unique_ptr<ScenarioScore>>;

  explicit ScenarioScoreCollection(std::string path);
  // Reads a collection object ("nonai" first, then "ai"; a side named twice keeps its first record).
  // A value of the wrong shape leaves the collection empty and problem() says why.
  ScenarioScoreCollection(std::string path, const rapidjson::Value& value);

  // Stores the record under its side in the map of its kind of game, merged with the record already
  // there.
  void addScore(std::unique_ptr<ScenarioScore> score);
  // The record of the side in the map chosen by aiGame, or null.
  const ScenarioScore* findScore(uint32_t side, bool aiGame) const;
  // The records against the computer whose greatest difficulty is at least the level.
  int32_t countAtDifficulty(int32_t level) const;
  // The collection object: "ai", then "nonai".
  void write(JsonWriter& writer) const;

  const std::string& path() const { return path_; }
  // Empty when the value read was a collection object.
  const std::string& problem() const { return problem_; }

private:
  static ScoreMap makeMap();
  bool readMap(const rapidjson::Value& value, bool aiGame);
  static void writeMap(JsonWriter& writer, const ScoreMap& map);

  std::string path_;
  ScoreMap ai_ = makeMap();
  ScoreMap nonai_ = makeMap();
  std::string problem_;
};

} // namespace scores
