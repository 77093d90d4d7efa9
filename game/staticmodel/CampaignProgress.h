#pragma once
// How far the local player has come in a campaign: the last scenario of the unbroken run of scored
// scenarios from the first, how many scenarios have a score and the score gathered. Computed on the
// spot from the player's scenario scores, which count only for the scenario's human side in games
// against the computer.

#include "game/staticmodel/Campaign.h"

#include <cstdint>

namespace staticmodel
{

class CampaignProgress
{
public:
  // Player is the local player's score store: findScenarioScores(state path) gives the scores of a
  // scenario or null, and their findScore(side, against the computer) a record with its score or null.
  template <typename Player> CampaignProgress(const Campaign& campaign, const Player& player)
  {
    bool gapSeen = false;
    for (int32_t i = 0; i < campaign.scenarioCount(); ++i)
    {
      const CampaignScenario* scenario = campaign.scenarioAt(i);
      const auto* scores =
          scenario != nullptr ? player.findScenarioScores(campaign.scenarioStatePath(*scenario)) : nullptr;
      const auto* score =
          scores != nullptr ? scores->findScore(static_cast<uint32_t>(scenario->humanSide), true) : nullptr;
      if (score == nullptr)
      {
        gapSeen = true;
        continue;
      }
      totalScore_ += static_cast<float>(score->score());
      ++playedCount_;
      if (!gapSeen)
      {
        lastPlayedIndex_ = i;
      }
    }
  }

  // -1 when the first scenario has no score.
  int32_t lastPlayedIndex() const { return lastPlayedIndex_; }
  int32_t playedCount() const { return playedCount_; }
  float totalScore() const { return totalScore_; }

private:
  int32_t lastPlayedIndex_ = -1;
  int32_t playedCount_ = 0;
  float totalScore_ = 0.0f;
};

} // namespace staticmodel
