/*
 * Finds how long an action lasts for an entity as a whole, by taking the longest duration among
 * its own model and those of its linked entities.
 */
#include "game/logic/ActionDuration.h"

#include "game/art/FacingAnimationSet.h"
#include "game/art/ModelResource.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/state/EntityManager.h"

#include <algorithm>

namespace logic
{

float longestActionDuration(const state::EntityManager& entities, uint32_t entity, int32_t action)
{
  float longest = 0.0f;
  auto consider = [&](uint32_t id)
  {
    const auto* draw =
        static_cast<const components::ModelDrawComponent*>(entities.getComponent(id, components::ModelDraw));
    const art::FacingAnimationSet* set = draw != nullptr && draw->modelResource != nullptr
                                             ? draw->modelResource->actionFrames(action)
                                             : nullptr;
    // An entity without a draw component, a model or frames for this action adds nothing; if that
    // holds for all of them, the result is 0.
    if (set != nullptr)
    {
      longest = std::max(longest, set->getDuration());
    }
  };
  consider(entity);
  const auto* links = static_cast<const components::ChildLinksComponent*>(
      entities.getComponent(entity, components::ChildLinks));
  if (links != nullptr)
  {
    // Links are followed one level deep, and empty ones are skipped.
    for (const components::ChildLink& link : links->links)
    {
      if (link.entity != state::NO_ENTITY)
      {
        consider(link.entity);
      }
    }
  }
  return longest;
}

} // namespace logic
