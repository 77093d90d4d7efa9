/*
 * Binds the window's icons once, then repaints them from the components at each refresh. Control
 * runs from setUp or a dispatched order to refresh, which takes the phasing side from the turn
 * counter, and on to showSide, which sets frame and visibility icon by icon. The view holds a
 * reference on each bound control, taken in setUp and given back in detach.
 */
#include "game/gameui/ActionPointsView.h"

#include "engine/widgets/ImageView.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"

#include <algorithm>
#include <string>

namespace gameui
{

ActionPointsView::ActionPointsView(state::EntityManager& entities) : entities_(entities)
{
}

ActionPointsView::~ActionPointsView()
{
  detach();
}

void ActionPointsView::setUp(engine::Node* root)
{
  // Gives back the references of an earlier binding; without this a second setUp would append to
  // the old icons.
  detach();
  engine::ui::ImageView* container = menuui::findNamedImageView(root, "actionPoints");
  if (container == nullptr)
  {
    return;
  }
  container->addReference();
  container_ = container;
  for (int i = 0; i < kIconCount; ++i)
  {
    // A missing icon leaves no gap: without ap2, ap3 sits at index 2 and stands for the third
    // point.
    if (engine::ui::ImageView* icon = menuui::findNamedImageView(root, "ap" + std::to_string(i)))
    {
      icon->addReference();
      icons_.push_back(icon);
    }
  }
  refresh();
}

void ActionPointsView::refresh()
{
  if (container_ == nullptr)
  {
    return;
  }
  const auto& counters = entities_.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  showSide(static_cast<int>(counter.phasingSide));
}

void ActionPointsView::orderDispatched(const orders::Order&)
{
  refresh();
}

void ActionPointsView::showSide(int side)
{
  const components::ActionPointsComponent* points =
      entities_.findSideActionPoints(static_cast<uint32_t>(side));
  if (points == nullptr)
  {
    return;
  }
  const int64_t available = points->available;
  // The allowance less what of it was used; more used than allowed carries nothing.
  const int64_t carried =
      std::max<int64_t>(0, static_cast<int64_t>(points->perTurn) - static_cast<int64_t>(points->deduction));
  // With 4 available, perTurn 5 and deduction 2, carried is 3: icons 0 to 2 turn silver, icon 3
  // gold, and the rest hide.
  for (std::size_t i = 0; i < icons_.size(); ++i)
  {
    engine::ui::ImageView* icon = icons_[i];
    const auto index = static_cast<int64_t>(i);
    if (index < available)
    {
      menuui::setImageViewImage(icon, index < carried ? kCarriedFrame : kRolledFrame);
      icon->assignVisibility(true);
    }
    else
    {
      icon->assignVisibility(false);
    }
  }
}

// Leaves the list empty and the container null, so a repeated call, such as the destructor's,
// drops no reference twice.
void ActionPointsView::detach()
{
  for (engine::ui::ImageView* icon : icons_)
  {
    icon->dropReference();
  }
  icons_.clear();
  if (container_ != nullptr)
  {
    container_->dropReference();
    container_ = nullptr;
  }
}

} // namespace gameui
