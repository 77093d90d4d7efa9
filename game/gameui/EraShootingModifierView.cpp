/*
 * Builds the concrete view for the kind the era's factory reports and hands its ownership to the
 * caller.
 */
#include "game/gameui/EraShootingModifierView.h"

#include "game/gamerules/EraFactory.h"
#include "game/gameui/ShootingModifierViews.h"

namespace gameui
{

std::unique_ptr<ShootingModifierView>
makeShootingModifierView(const gamerules::EraFactory& factory, engine::ui::Layout* panel,
                         const art::Frames& frames, bool isAttacker, logic::EntityInfo& entityInfo,
                         state::EntityManager& entities, const staticmodel::Mod& mod)
{
  if (factory.shootingModifierViewKind() == gamerules::ShootingModifierViewKind::Napoleonic)
  {
    return std::make_unique<NapoleonicShootingModifierView>(panel, frames, isAttacker, entityInfo, entities,
                                                            mod);
  }
  // Each kind without a branch above ends here; this view needs neither entityInfo, entities nor
  // mod.
  return std::make_unique<TankShootingModifierView>(panel, frames, isAttacker);
}

} // namespace gameui
