/*
 * Settles a list on one page at a time and keeps a row of markers in step with it. Drags, glides
 * and snaps move the content through shiftContent, which then finds the item at the centre, stores
 * its index in currentPage and marks it on the indicator. A release goes through finishDrag, which
 * either snaps to the centred page or glides one page on. The indicator is optional, so it is
 * tested for null before use.
 */
#include "engine/widgets/PageView.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/PageIndicator.h"

#include <algorithm>

namespace engine::ui
{

namespace pageview_detail
{
const ObjectFactory::TypeEntry pageViewFactoryEntry("PageView", []() -> Ref* { return PageView::make(); });
} // namespace pageview_detail

PageView::~PageView()
{
  if (indicatorNode != nullptr)
    indicatorNode->dropReference();
}

PageView* PageView::make()
{
  return makePrepared<PageView>();
}

bool PageView::prepare()
{
  if (!ListView::prepare())
    return false;
  assignScrollAxis(ScrollAxis::Horizontal);
  assignSnapKind(SnapKind::Centre);
  showScrollBars(false);
  return true;
}

void PageView::assignIndicator(PageIndicator* value)
{
  // Assigning the same indicator again has to stop here: the code below drops the old reference
  // before it takes the new one, which could destroy the very node it is about to attach.
  if (value == indicatorNode)
    return;
  if (indicatorNode != nullptr)
  {
    detachProtectedChild(indicatorNode, true);
    indicatorNode->dropReference();
  }
  indicatorNode = value;
  if (indicatorNode == nullptr)
    return;
  // The view's own reference, dropped on replacement or in the destructor. Depth 3 lies one above
  // the depth ScrollView gives its bars.
  indicatorNode->addReference();
  attachProtectedChildAtDepth(indicatorNode, 3);
  indicatorNode->assignAxis(axis);
  indicatorNode->resetMarkerCount(static_cast<std::int64_t>(items.size()));
  placeIndicator();
}

// The anchor is a fraction of the view, so the position is worked out again after a change of size
// or axis: a 400 by 300 view with anchor (0.5, 0.1) puts the markers at (200, 30).
void PageView::placeIndicator()
{
  if (indicatorNode != nullptr)
    indicatorNode->assignPosition(Vector2F(contentExtent.width * indicatorAnchorValue.x,
                                           contentExtent.height * indicatorAnchorValue.y));
}

void PageView::refreshCurrentPage()
{
  currentPage = indexOfItem(centreItem());
  if (indicatorNode != nullptr)
    indicatorNode->markIndex(currentPage);
}

void PageView::assignScrollAxis(ScrollAxis value)
{
  ListView::assignScrollAxis(value);
  if (value == ScrollAxis::Horizontal)
    indicatorAnchorValue = Vector2F(0.5f, 0.1f);
  else if (value == ScrollAxis::Vertical)
    indicatorAnchorValue = Vector2F(0.1f, 0.5f);
  if (indicatorNode != nullptr)
  {
    indicatorNode->assignAxis(axis);
    placeIndicator();
  }
}

void PageView::runLayout()
{
  if (!itemsLayoutPending)
  {
    layoutDirty = false;
    return;
  }
  ListView::runLayout();
  if (indicatorNode != nullptr)
    refreshCurrentPage();
}

void PageView::sizeChanged()
{
  ListView::sizeChanged();
  placeIndicator();
}

void PageView::noteItemsChanged()
{
  ListView::noteItemsChanged();
  if (indicatorNode != nullptr)
    indicatorNode->resetMarkerCount(static_cast<std::int64_t>(items.size()));
}

void PageView::fitItemParameter(Widget* item)
{
  if (item == nullptr)
    return;
  item->assignContentExtent(contentExtent);
  ListView::fitItemParameter(item);
}

void PageView::shiftContent(const Vector2F& delta, bool allowSpringBack)
{
  ListView::shiftContent(delta, allowSpringBack);
  refreshCurrentPage();
}

void PageView::beginDrag(Touch* touch)
{
  ListView::beginDrag(touch);
  // The content may not have moved before the first press, which leaves currentPage at -1, so it
  // is found here once.
  if (!firstPressSeen)
  {
    currentPage = indexOfItem(centreItem());
    firstPressSeen = true;
  }
}

std::int64_t PageView::currentPageIndex()
{
  if (itemsLayoutPending)
    currentPage = indexOfItem(centreItem());
  return currentPage;
}

void PageView::glideToPage(std::int64_t index)
{
  // The whole list layout, so the content area is sized to the pages before the target is measured.
  if (itemsLayoutPending)
    runLayout();
  if (itemAt(index) == nullptr)
    return;
  glideToItem(index, Vector2F(0.5f, 0.5f), Vector2F(0.5f, 0.5f));
}

void PageView::finishDrag(Touch* touch)
{
  // The plain release: paging decides the settling itself.
  const HandlerHold place(this);
  ScrollView::finishDrag(touch);
  // Nothing to settle without pages, or for a view its scroll-ended callback took away.
  if (items.empty() || !place.stillPlaced())
    return;
  const Vector2F v = flattenByAxis(measureTouchVelocity());
  if (v.euclideanLength() < kTurnSpeed)
  {
    startSnap();
    return;
  }
  Widget* page = itemAt(currentPage);
  // The current page may have gone since the content last moved: settle on what is there instead.
  if (page == nullptr)
  {
    startSnap();
    return;
  }
  const Vector2F target = contentPositionForItem(page, Vector2F(0.5f, 0.5f), Vector2F(0.5f, 0.5f));
  const Vector2F& at = content->readPosition();
  const Vector2F d = flattenByAxis(Vector2F(target.x - at.x, target.y - at.y));
  // If the centred page still has to travel the way the swipe goes, the drag has already turned to
  // it and a snap finishes the turn. With the content at x = -1050, a target of -1200 and v.x =
  // -900, both are negative: snap. At -950 with a target of -800 the signs differ, and the swipe
  // turns a page.
  if (d.x * v.x > 0.0f || d.y * v.y > 0.0f)
  {
    startSnap();
    return;
  }
  const std::int64_t step = (v.y > 0.0f || v.x < 0.0f) ? 1 : -1;
  const std::int64_t last = static_cast<std::int64_t>(items.size()) - 1;
  // Content moving left or up brings in the next page. A swipe beyond the first or last page is
  // clamped and glides back to that page.
  const std::int64_t index = std::clamp<std::int64_t>(currentPage + step, 0, last);
  currentPage = index;
  if (itemsLayoutPending)
    runLayout();
  glideToItem(index, Vector2F(0.5f, 0.5f), Vector2F(0.5f, 0.5f));
}

void PageView::copyKindProperties(Widget* model)
{
  auto* view = dynamic_cast<PageView*>(model);
  if (view == nullptr)
    return;
  ListView::copyKindProperties(model);
  eventCallback = view->eventCallback;
  currentPage = view->currentPage;
  stopTolerance = view->stopTolerance;
  indicatorAnchorValue = view->indicatorAnchorValue;
  firstPressSeen = view->firstPressSeen;
}

} // namespace engine::ui
