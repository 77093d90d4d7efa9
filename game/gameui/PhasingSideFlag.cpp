/*
 * Puts the flag of the phasing side on a control of the overlay. The side comes from the first
 * turn counter, and sideFlagFrame turns its spec into the name of a loaded frame. Binding a window
 * and setting the orders both end in refresh, which draws nothing until a usable control is bound
 * and a turn counter exists.
 */
#include "game/gameui/PhasingSideFlag.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "game/art/Frames.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

namespace gameui
{

PhasingSideFlag::PhasingSideFlag(state::EntityManager& entities, const art::Frames& frames,
                                 const staticmodel::Mod& mod)
    : entities_(entities), frames_(frames), mod_(mod)
{
}

PhasingSideFlag::~PhasingSideFlag()
{
  unbindWindow();
}

void PhasingSideFlag::addSpriteSheets(std::set<std::string>& sheets) const
{
  const std::string& sheet = mod_.sideFlagsTexture();
  sheets.insert(sheet + "/" + sheet + ".plist");
}

void PhasingSideFlag::bindWindow(engine::Node* root)
{
  // Gives back the reference on the earlier control before the pointers to it are overwritten.
  unbindWindow();
  engine::Node* control = menuui::findTextByName(root, "phasingPlayerIcon");
  flagSprite_ = dynamic_cast<engine::Sprite*>(control);
  flagImage_ = dynamic_cast<engine::ui::ImageView*>(control);
  // A control of another type is not retained: both pointers stay null, so unbindWindow could not
  // find it to drop the reference.
  if (control != nullptr && (flagSprite_ != nullptr || flagImage_ != nullptr))
  {
    control->addReference();
  }
  refresh();
}

void PhasingSideFlag::setPossibleOrders(orders::PossibleOrders* orders)
{
  possibleOrders_ = orders;
  refresh();
}

void PhasingSideFlag::refresh()
{
  const auto& counters = entities_.componentMap(components::TurnCounter);
  if (counters.empty() || (flagSprite_ == nullptr && flagImage_ == nullptr))
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  const auto* side = static_cast<const components::SideComponent*>(
      entities_.getComponent(counter.phasingSide, components::Side));
  if (side == nullptr || side->sideSpec == nullptr)
  {
    return;
  }
  const std::string frame = sideFlagFrame(mod_, *side->sideSpec);
  if (frame.empty())
  {
    return;
  }
  if (flagSprite_ != nullptr)
  {
    flagSprite_->assignFrameNamed(frame);
    frames_.applyScale(*flagSprite_);
    flagSprite_->assignVisibility(true);
  }
  else
  {
    menuui::setImageViewImage(flagImage_, frame);
  }
}

void PhasingSideFlag::unbindWindow()
{
  // Both pointers come from casts of one control, so a single drop matches the single reference
  // taken in bindWindow.
  engine::Node* control = flagSprite_ != nullptr ? static_cast<engine::Node*>(flagSprite_) : flagImage_;
  if (control != nullptr)
  {
    control->dropReference();
  }
  flagSprite_ = nullptr;
  flagImage_ = nullptr;
  possibleOrders_ = nullptr;
}

} // namespace gameui
