// The battle screen's area outline (the selected unit's weapon reach) and radar dots (unseen enemy
// space units), made, fed and advanced with the screen.

#include "game/gameui/AreaOutline.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/RadarDots.h"
#include "game/gameui/WeaponButtons.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

namespace gameui
{

namespace
{

bool isSpaceOrModernEra(const staticmodel::Mod& mod)
{
  return mod.era() == staticmodel::Era::Space || mod.era() == staticmodel::Era::Modern;
}

} // namespace

// The dots exist only when the screen has a layer for them. Without one radarDots_ is left unset,
// which is why the other methods here test the pointer before using it. The outline is not made
// here but in attachAreaOverlays.
void InGameUI::prepareAreaOverlays()
{
  Screen& s = *screen_;
  if (s.radarDotLayer != nullptr)
  {
    radarDots_ =
        std::make_unique<RadarDots>(s.entities, s.mapFrames, *s.radarDotLayer, s.mod, s.frameAnimations);
  }
}

// Both pointers are null afterwards, so a later attachAreaOverlays makes the outline anew, while
// the dots come back only through prepareAreaOverlays.
void InGameUI::releaseAreaOverlays()
{
  radarDots_.reset();
  areaOutline_.reset();
}

void InGameUI::collectAreaOverlaySheets(std::set<std::string>& sheets) const
{
  AreaOutline::addSpriteSheets(sheets);
  if (isSpaceOrModernEra(screen_->mod))
  {
    RadarDots::addSpriteSheets(sheets);
  }
}

// The outline is made on the first call and kept from then on, so its world has to be handed over
// on every call and not only when it is made.
void InGameUI::attachAreaOverlays()
{
  Screen& s = *screen_;
  // The outline looks its pages up when made: once the first battle's sheets are loaded.
  if (!areaOutline_)
  {
    areaOutline_ = std::make_unique<AreaOutline>(*markerNode_, s.mod, s.shaders, s.mapFrames);
  }
  areaOutline_->setWorld(world_);
  if (radarDots_)
  {
    radarDots_->setWorld(world_);
    radarDots_->setPossibleOrders(possibleOrders_);
  }
}

// The objects are kept and only let go of the battle, ready for the next attachAreaOverlays.
void InGameUI::detachAreaOverlays()
{
  if (areaOutline_)
  {
    areaOutline_->clearWorld();
  }
  if (radarDots_)
  {
    radarDots_->clear();
  }
}

// Clearing comes first, so an id of kNoUnit, a missing world or a unit that is gone ends with an
// empty set being shown, which replaces the last unit's outline.
void InGameUI::showRangeOutline(uint32_t id)
{
  outlinedHexes_.clear();
  Screen& s = *screen_;
  if (id != kNoUnit && world_ != nullptr && s.entities.entityExists(id))
  {
    // With automatic weapon choice the reach covers all the unit's weapons. Otherwise it is that
    // of the ranged weapon picked on the buttons, and with none picked the set stays empty.
    if (s.mod.autoSelectRangedWeapon())
    {
      orders::RangedAttackOrder::reachHexesOfAllWeapons(id, s.entities, *world_, s.combatInfo, s.positions,
                                                        outlinedHexes_, s.mod);
    }
    else if (const staticmodel::RangedWeaponSpec* weapon =
                 weaponButtons_ ? weaponButtons_->selectedRangedWeapon() : nullptr)
    {
      orders::RangedAttackOrder::weaponReachHexes(id, s.entities, *world_, *weapon, s.combatInfo, s.positions,
                                                  outlinedHexes_, s.mod);
    }
  }
  if (areaOutline_)
  {
    areaOutline_->show(outlinedHexes_);
  }
}

} // namespace gameui
