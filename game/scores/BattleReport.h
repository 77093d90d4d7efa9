// The result of a finished battle: each side's points and end-of-battle counters, the outcome for
// the local player, whether and how hard the computer played, written to the run log and turned into
// the local side's score.
#pragma once

#include "game/components/SideComponent.h"
#include "game/scores/ScenarioScore.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
}
namespace core
{
class PlayerManager;
}
namespace staticmodel
{
class Mod;
}

namespace scores
{

enum class GameOutcome : int32_t
{
  Victory = 0,
  Draw = 1,
  Defeat = 2
};

// "Victory", "Draw", "Defeat"; "[Unknown GameOutcome]" for any other value.
const char* gameOutcomeName(GameOutcome outcome);

class SideResult
{
public:
  // The side's points: its own surviving forces' victory points ("euvp" when the mod tallies by
  // victory points), its ad-hoc points, the other sides' losses and the control points it holds.
  SideResult(uint32_t sideIndex, const state::EntityManager& store, bool vpBasedScoreTally,
             std::string player);

  const components::SideComponent& sideStatistics() const { return *statistics_; }
  int32_t sideIndex() const { return sideIndex_; }
  float points() const { return points_; }
  const std::string& player() const { return player_; }

private:
  std::unique_ptr<components::SideComponent> statistics_;
  int32_t sideIndex_;
  float points_ = 0.0f;
  std::string player_;
};

class BattleReport
{
public:
  BattleReport(const state::EntityManager& store, const core::PlayerManager& players,
               std::string scenarioPath, const staticmodel::Mod& mod);

  GameOutcome localOutcome() const { return localUserOutcome_; }
  bool hasComputerSide() const { return ai_; }
  bool isNetworkGame() const { return networkGame_; }
  // True when several players shared this screen and one of them won: the local side is the winner.
  bool toldFromWinner() const { return toldFromWinner_; }
  const std::string& scenarioPath() const { return scenarioPath_; }
  float totalScore() const { return totalScore_; }
  uint32_t difficulty() const { return difficulty_; }
  int32_t localUserIndex() const { return localUserIndex_; }

  int32_t sideCount() const { return static_cast<int32_t>(sides_.size()); }
  // Null when the index is negative or past the end.
  const SideResult* sideAt(int32_t index) const;
  const SideResult* localSideResult() const { return sideAt(localUserIndex_); }

  // The local side's result as a score record; null without a local side result.
  std::unique_ptr<ScenarioScore> makeLocalScore() const;

  // The report as the run log shows it.
  void write(std::ostream& out) const;
  std::string text() const;

private:
  std::string scenarioPath_;
  GameOutcome localUserOutcome_ = GameOutcome::Draw;
  int32_t localUserIndex_ = -1;
  bool ai_ = false;
  bool networkGame_ = false;
  bool toldFromWinner_ = false;
  float totalScore_ = 0.0f;
  std::vector<std::unique_ptr<SideResult>> sides_;
  uint32_t difficulty_ = static_cast<uint32_t>(components::AIDifficulty::Standard);
};

} // namespace scores
