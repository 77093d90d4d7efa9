// The one local player of the device: the best result in each scenario for each side, kept apart for
// games against the computer and for games between people, and the statistics for achievements.
// Kept in "local-scores.json" in the Library folder, loaded once and rewritten whole (atomically)
// whenever a score is added.
#pragma once

#include "game/scores/PlayerStats.h"
#include "game/scores/ScenarioScore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace staticmodel
{
class CampaignList;
}

namespace scores
{

class LocalPlayer
{
public:
  static constexpr const char* FILE_NAME = "local-scores.json";
  static constexpr const char* LEGACY_FILE_NAME = "local-scores.xml";

  // Loads the store. A file that does not parse or has the wrong shape is logged, kept aside under a
  // name of its own and a fresh store is started. Without a file the legacy scores are imported
  // (with the key made from legacyKeyText).
  LocalPlayer(const staticmodel::AchievementDefinitions& definitions, const state::EntityManager& store,
              const core::PlayerManager& players, scripting::EventManager& events,
              AchievementManager& achievements, const staticmodel::CampaignList& campaigns,
              std::string legacyKeyText);
  LocalPlayer(const LocalPlayer&) = delete;
  LocalPlayer& operator=(const LocalPlayer&) = delete;

  // Stores the record, merged with an earlier one of the same scenario, side and kind of game, and
  // saves the file; false when there was no record or the file was not written (the record stays
  // in memory and the file as it was).
  bool addScore(std::unique_ptr<ScenarioScore> score);
  // The records of exactly that scenario path, or null.
  const ScenarioScoreCollection* findScenarioScores(const std::string& path) const;
  int32_t countAIScoresAtDifficulty(int32_t level) const;
  // Writes the file atomically; false (logged) when it was not written.
  bool save() const;
  void importLegacyScores();

  PlayerStats& stats() { return *stats_; }
  const PlayerStats& stats() const { return *stats_; }
  static std::string filePath();

private:
  // The file's "stats" value when it has one; null otherwise. False when the file is unusable.
  bool load(const std::string& text, std::unique_ptr<rapidjson::Document>& document, std::string& problem);
  void keepAside(const std::string& path, const std::string& problem);

  std::unordered_map<std::string, std::unique_ptr<ScenarioScoreCollection>> collections_;
  std::unique_ptr<PlayerStats> stats_;
  const staticmodel::CampaignList& campaigns_;
  std::string legacyKeyText_;
  // A corrupt file that could not be moved aside is never overwritten.
  bool mayWrite_ = true;
};

} // namespace scores
