/*
 * Keeps at most one local player and lends it out as a plain pointer, which stays valid until the
 * next createLocalPlayer call or the end of the collection.
 */
#include "game/scores/LocalPlayerCollection.h"

#include "game/core/log/Logger.h"

namespace scores
{

LocalPlayerCollection::LocalPlayerCollection(const staticmodel::AchievementDefinitions& definitions,
                                             const state::EntityManager& store,
                                             const core::PlayerManager& players,
                                             scripting::EventManager& events)
    : definitions_(definitions), store_(store), players_(players), events_(events)
{
}

void LocalPlayerCollection::createLocalPlayer(AchievementManager& achievements,
                                              const staticmodel::CampaignList& campaigns,
                                              const std::string& legacyKeyText)
{
  // The earlier player leaves the event bus before the new one joins it.
  current_.reset();
  // If building the player throws, the collection is left without a current one, because the
  // earlier player is already gone.
  current_ = std::make_unique<LocalPlayer>(definitions_, store_, players_, events_, achievements, campaigns,
                                           legacyKeyText);
}

LocalPlayer* LocalPlayerCollection::getCurrentLocalPlayer() const
{
  // The error line does not stop the call: null is still returned, so a caller has to test for it.
  if (current_ == nullptr)
  {
    logger_log(LOG_LEVEL_ERROR, "Current local player requested too early.");
  }
  return current_.get();
}

} // namespace scores
