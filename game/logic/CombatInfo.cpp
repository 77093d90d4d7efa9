#include "game/logic/CombatInfo.h"

#include "game/components/ChildLinksComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/RangedWeaponSpec.h"

namespace logic
{

CombatInfo::CombatInfo(state::EntityManager& entityManager, components::BlueprintManager& /*blueprints*/,
                       const staticmodel::Mod& /*mod*/, PositionInfo& /*positions*/)
    : entityManager_(entityManager)
{
}

bool CombatInfo::carriesAirBomb(uint32_t entity) const
{
  const auto* weapons = static_cast<const components::RangedWeaponComponent*>(
      entityManager_.getComponent(entity, components::RangedWeapon));
  if (weapons == nullptr)
  {
    return false;
  }
  for (const components::WeaponLink& link : weapons->links)
  {
    if (link.spec != nullptr && link.spec->isAirBomb())
    {
      return true;
    }
  }
  return false;
}

bool CombatInfo::hasAirBombWeapon(uint32_t entity) const
{
  if (carriesAirBomb(entity))
  {
    return true;
  }
  const auto* links = static_cast<const components::ChildLinksComponent*>(
      entityManager_.getComponent(entity, components::ChildLinks));
  if (links == nullptr)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    if (carriesAirBomb(link.entity))
    {
      return true;
    }
  }
  return false;
}

} // namespace logic
