// Owns the current local player and hands it out to the windows that show and record scores.
#pragma once

#include "game/scores/LocalPlayer.h"

#include <memory>
#include <string>

namespace scores
{

class LocalPlayerCollection
{
public:
  LocalPlayerCollection(const staticmodel::AchievementDefinitions& definitions,
                        const state::EntityManager& store, const core::PlayerManager& players,
                        scripting::EventManager& events);
  LocalPlayerCollection(const LocalPlayerCollection&) = delete;
  LocalPlayerCollection& operator=(const LocalPlayerCollection&) = delete;

  // Builds the local player (which loads the store) and makes it the current one, replacing any
  // earlier one.
  void createLocalPlayer(AchievementManager& achievements, const staticmodel::CampaignList& campaigns,
                         const std::string& legacyKeyText);
  // Null, with an error line, before createLocalPlayer.
  LocalPlayer* getCurrentLocalPlayer() const;

private:
  const staticmodel::AchievementDefinitions& definitions_;
  const state::EntityManager& store_;
  const core::PlayerManager& players_;
  scripting::EventManager& events_;
  std::unique_ptr<LocalPlayer> current_;
};

} // namespace scores
