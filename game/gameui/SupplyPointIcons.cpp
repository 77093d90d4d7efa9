/*
 * Holds references to the overlay's side pictures and sets each one's image from the action points
 * component of its side. The constructor takes the references, refresh reads the components anew,
 * and clear gives the references back, after which refresh finds no slot to draw in.
 */
#include "game/gameui/SupplyPointIcons.h"

#include "engine/widgets/ImageView.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/SideSpecList.h"

#include <algorithm>
#include <fmt/format.h>

namespace gameui
{

SupplyPointIcons::SupplyPointIcons(state::EntityManager& entities, engine::Node* root) : entities_(entities)
{
  for (const char* name : {"sp0", "sp1"})
  {
    if (engine::ui::ImageView* image = menuui::findNamedImageView(root, name))
    {
      // Each stored picture carries one reference, which clear drops again.
      image->addReference();
      images_.push_back(image);
    }
  }
}

SupplyPointIcons::~SupplyPointIcons()
{
  clear();
}

void SupplyPointIcons::refresh()
{
  for (const auto& [id, component] : entities_.componentMap(components::ActionPoints))
  {
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entities_.getComponent(id, components::Allegiance));
    if (allegiance == nullptr || allegiance->sideSpec == nullptr)
    {
      continue;
    }
    const auto& points = static_cast<const components::ActionPointsComponent&>(*component);
    // Only the pictures the window has; a side beyond them has nowhere to show.
    if (points.side >= images_.size())
    {
      continue;
    }
    // The last number is capped by scenarioPoints: spt 5 with scenarioPoints 3 ends the name in 3,
    // with scenarioPoints 8 in 5.
    menuui::setImageViewImage(images_[points.side], fmt::format("core-ingame/vp-{}-{}-{}.png", points.spt,
                                                                allegiance->sideSpec->code(),
                                                                std::min(points.spt, points.scenarioPoints)));
  }
}

void SupplyPointIcons::clear()
{
  for (engine::ui::ImageView* image : images_)
  {
    image->dropReference();
  }
  // Emptying the list keeps the destructor from dropping the references a second time after an
  // explicit clear.
  images_.clear();
}

} // namespace gameui
