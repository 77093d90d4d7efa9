/*
 * Takes a snapshot of a battle's result from the entity store: the outcome as seen from one side,
 * and each side's points with a copy of its statistics. The BattleReport constructor first settles
 * which side the result is told from, then builds one SideResult per side and adds up their
 * points. makeLocalScore() and write() work from these stored results, so later changes in the
 * store do not alter them.
 */
#include "game/scores/BattleReport.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/orders/PlayerManager.h"
#include "game/scores/LegacyScores.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace scores
{

const char* gameOutcomeName(GameOutcome outcome)
{
  switch (outcome)
  {
  case GameOutcome::Victory:
    return "Victory";
  case GameOutcome::Draw:
    return "Draw";
  case GameOutcome::Defeat:
    return "Defeat";
  }
  return "[Unknown GameOutcome]";
}

namespace
{

const components::SideComponent* reportSideOf(const state::EntityManager& store, uint32_t id)
{
  return static_cast<const components::SideComponent*>(store.getComponent(id, components::Side));
}

// Rounded to the nearest with ties to even, in single precision, and kept within 32 bits.
int32_t reportRounded(float value)
{
  const float rounded = std::nearbyint(value);
  // Negated so that NaN, which fails the comparison, also lands here and gives INT32_MIN instead
  // of reaching the cast.
  if (!(rounded > -2147483648.0f))
  {
    return INT32_MIN;
  }
  // The bound is 2147483648 because a float cannot hold INT32_MAX exactly; casting a value at or
  // above it would be undefined.
  return rounded >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(rounded);
}

} // namespace

// Without the victory point tally, 100 initial, 20 spawned, 30 lost and 5 ad hoc points give 95;
// if the other side lost 40 and this side holds a control point worth 10, the result is 145. With
// the tally, 15 exited points replace the 90 from units, which gives 70.
SideResult::SideResult(uint32_t sideIndex, const state::EntityManager& store, bool vpBasedScoreTally,
                       std::string player)
    : sideIndex_(static_cast<int32_t>(sideIndex)), player_(std::move(player))
{
  const components::SideComponent* side = reportSideOf(store, sideIndex);
  // The clone is released and wrapped again because a unique_ptr to the base type does not convert
  // to one of the derived type. A side without the component gets default statistics, so
  // statistics_ is not null afterwards.
  statistics_ = side != nullptr ? std::unique_ptr<components::SideComponent>(
                                      static_cast<components::SideComponent*>(side->clone().release()))
                                : std::make_unique<components::SideComponent>();
  const components::SideComponent& own = *statistics_;
  // Summed in 64 bits: counters read from a saved state cannot overflow the sum.
  const int64_t base = vpBasedScoreTally ? int64_t{own.exitedUnitVictoryPoints}
                                         : int64_t{own.initialUnitVictoryPoints} +
                                               own.spawnedUnitVictoryPoints - own.lossesVictoryPoints;
  points_ = static_cast<float>(base + own.adHocVictoryPoints);
  for (const auto& [id, component] : store.componentMap(components::Side))
  {
    // With three sides, the losses of one are credited in full to both others, whoever caused
    // them.
    if (id != sideIndex)
    {
      points_ +=
          static_cast<float>(static_cast<const components::SideComponent&>(*component).lossesVictoryPoints);
    }
  }
  for (const auto& [id, component] : store.componentMap(components::ControlPoint))
  {
    const auto* allegiance =
        static_cast<const components::AllegianceComponent*>(store.getComponent(id, components::Allegiance));
    const auto* value = static_cast<const components::VictoryPointsComponent*>(
        store.getComponent(id, components::VictoryPoints));
    if (allegiance != nullptr && value != nullptr && allegiance->side == sideIndex)
    {
      points_ += value->value;
    }
  }
}

BattleReport::BattleReport(const state::EntityManager& store, const core::PlayerManager& players,
                           std::string scenarioPath, const staticmodel::Mod& mod)
    : scenarioPath_(std::move(scenarioPath)), networkGame_(players.isNetworkGame())
{
  uint32_t local = players.localSide();
  const auto& counters = store.componentMap(components::TurnCounter);
  if (!counters.empty())
  {
    const uint32_t winner =
        static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).winnerSide;
    // Players taking turns at one screen: the local side is only whoever moved last, so the result
    // is told from the winner's side rather than as that player's defeat. A computer side's win is
    // every player's defeat, told from the local side as against the computer.
    int32_t humanSides = 0;
    for (const auto& [side, component] : store.componentMap(components::Side))
    {
      (void)component;
      humanSides += players.isAISide(side) ? 0 : 1;
    }
    // Say sides 1 and 2 are both human at one screen, the local side is 2 and side 1 wins: local
    // becomes 1, so the outcome below is Victory and localUserIndex_ later points at the winner. A
    // winner without a side component is not taken over, as the loop below would build no result
    // for it.
    if (!networkGame_ && humanSides > 1 && winner != core::PlayerManager::NO_SIDE &&
        store.getComponent(winner, components::Side) != nullptr && !players.isAISide(winner))
    {
      local = winner;
      toldFromWinner_ = true;
    }
    localUserOutcome_ = winner == core::PlayerManager::NO_SIDE ? GameOutcome::Draw
                        : winner == local                      ? GameOutcome::Victory
                                                               : GameOutcome::Defeat;
  }
  for (const auto& [side, component] : store.componentMap(components::Side))
  {
    if (players.isAISide(side))
    {
      // With several computer sides, the difficulty of the last one in the map is kept.
      ai_ = true;
      difficulty_ = static_cast<const components::SideComponent&>(*component).aiDifficulty;
    }
    std::string player = networkGame_ ? players.netUserOfSide(side) : std::string();
    auto result = std::make_unique<SideResult>(side, store, mod.vpBasedScoreTally(), std::move(player));
    totalScore_ += result->points();
    if (side == local)
    {
      // Taken before the push, so the size is the position this result is about to get. It is an
      // index into sides_, not a side id: for sides 7 and 12 with 12 local it is 1.
      localUserIndex_ = static_cast<int32_t>(sides_.size());
    }
    sides_.push_back(std::move(result));
  }
}

const SideResult* BattleReport::sideAt(int32_t index) const
{
  return index < 0 || index >= sideCount() ? nullptr : sides_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<ScenarioScore> BattleReport::makeLocalScore() const
{
  const SideResult* local = localSideResult();
  if (local == nullptr)
  {
    return nullptr;
  }
  // Both numbers are rounded before the medals are worked out, so the medals rest on the same
  // integers the score stores. The maximum is the points of all sides together.
  const int32_t score = reportRounded(local->points());
  const int32_t maxScore = reportRounded(totalScore_);
  return std::make_unique<ScenarioScore>(scenarioPath_, static_cast<uint32_t>(local->sideIndex()), score,
                                         maxScore, medalsFor(score, maxScore), ai_,
                                         static_cast<int32_t>(difficulty_));
}

void BattleReport::write(std::ostream& out) const
{
  out << "Battle Report\n";
  out << "AI=" << ai_ << ", localUserOutcome=" << gameOutcomeName(localUserOutcome_)
      << ", totalScore=" << totalScore_ << ", difficulty=" << components::aiDifficultyName(difficulty_)
      << ", localUserIndex=" << localUserIndex_ << "\n";
  for (std::size_t i = 0; i < sides_.size(); ++i)
  {
    const SideResult& result = *sides_[i];
    const components::SideComponent& side = result.sideStatistics();
    out << " Side index " << i << ":\n";
    // Names are filled in for network games only, so a local game's report has no player line.
    if (!result.player().empty())
    {
      out << "  player=" << result.player() << "\n";
    }
    out << "  initialUnitCount=" << side.initialUnitCount << "\n"
        << "  initialUnitVictoryPoints=" << side.initialUnitVictoryPoints << "\n"
        << "  lossesCount=" << side.lossesCount << "\n"
        << "  lossesVictoryPoints=" << side.lossesVictoryPoints << "\n"
        << "  spawnedUnitCount=" << side.spawnedUnitCount << "\n"
        << "  spawnedUnitVictoryPoints=" << side.spawnedUnitVictoryPoints << "\n"
        << "  adHocVictoryPoints=" << side.adHocVictoryPoints << "\n"
        << "  surrendered=" << (side.resigned ? "yes" : "no") << "\n"
        << "  score=" << result.points() << "\n";
  }
}

std::string BattleReport::text() const
{
  std::ostringstream out;
  write(out);
  return out.str();
}

} // namespace scores
