/*
 * A scrolling list that keeps its widget children in an ordered array and lays them out in one
 * line along the scroll axis. Each item is held both by the content area and by the array, so the
 * two must change together. While a layout is pending, runLayout fits each item's linear
 * parameter, sizes the content area and has it arrange its children. Snapping looks for the item
 * nearest an anchor point and glides the content to it, and touches on a child set the selected
 * index.
 */
#include "engine/widgets/ListView.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/LayoutParameter.h"

#include <algorithm>
#include <cmath>

namespace engine::ui
{

namespace listview_detail
{

const ObjectFactory::TypeEntry listViewFactoryEntry("ListView", []() -> Ref* { return ListView::make(); });

float distanceOf(const Vector2F& a, const Vector2F& b)
{
  return a.distanceBetween(b);
}

} // namespace listview_detail

ListView::~ListView()
{
  for (Widget* item : items)
    item->dropReference();
  items.clear();
}

ListView* ListView::make()
{
  return makePrepared<ListView>();
}

bool ListView::prepare()
{
  if (!ScrollView::prepare())
    return false;
  assignScrollAxis(ScrollAxis::Vertical);
  return true;
}

// ---- Children and items ----

void ListView::adoptItem(Node* child)
{
  // Children that are not widgets stay in the content area but never become items, so they have no
  // index and take no part in sizing or snapping.
  auto* widget = dynamic_cast<Widget*>(child);
  if (widget == nullptr)
    return;
  // Keeps the item alive while the array points at it; detachChild, detachAllChildrenAndCleanup
  // and the destructor each give this reference back.
  widget->addReference();
  items.push_back(widget);
  noteItemsChanged();
}

void ListView::attachChild(Node* child)
{
  if (child == nullptr)
    return;
  attachChildWithName(child, child->readLocalDepth(), child->readName());
}

void ListView::attachChildAtDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
    return;
  attachChildWithName(child, depth, child->readName());
}

void ListView::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag)
{
  if (child == nullptr)
    return;
  ScrollView::attachChildWithTag(child, depth, tag);
  adoptItem(child);
}

void ListView::attachChildWithName(Node* child, std::int32_t depth, const std::string& name)
{
  if (child == nullptr)
    return;
  // attachChild and attachChildAtDepth both arrive here, so they must not adopt the child
  // themselves or it would be listed twice.
  ScrollView::attachChildWithName(child, depth, name);
  adoptItem(child);
}

void ListView::detachChild(Node* child, bool cleanup)
{
  if (child == nullptr)
    return;
  if (auto* widget = dynamic_cast<Widget*>(child))
  {
    if (selected != -1)
    {
      // The index is read before the erase below. With item 3 selected, removing item 1 moves the
      // selection to 2, removing item 3 clears it to -1, and removing item 5 leaves it at 3.
      const std::int64_t index = indexOfItem(widget);
      if (index != -1 && index < selected)
        --selected;
      else if (index == selected)
        selected = -1;
    }
    auto found = std::find(items.begin(), items.end(), widget);
    if (found != items.end())
    {
      items.erase(found);
      // The content area still holds the child while it detaches it.
      widget->dropReference();
    }
    noteItemsChanged();
  }
  content->detachChild(child, cleanup);
  requestLayout();
}

void ListView::detachAllChildren(bool cleanup)
{
  (void)cleanup;
  detachAllChildrenAndCleanup();
}

void ListView::detachAllChildrenAndCleanup()
{
  content->detachAllChildrenAndCleanup();
  selected = -1;
  for (Widget* item : items)
    item->dropReference();
  items.clear();
  noteItemsChanged();
}

void ListView::appendItem(Widget* item)
{
  if (item == nullptr)
    return;
  // A new item is not in the array yet, so its index reads as -1 and it gets the gap margin even
  // if it will be first; runLayout fits it again with its real index.
  fitItemParameter(item);
  attachChild(item);
  requestLayout();
}

void ListView::removeItemAt(std::int64_t index)
{
  Widget* item = itemAt(index);
  if (item != nullptr)
    detachChild(item, true);
}

Widget* ListView::itemAt(std::int64_t index) const
{
  if (index < 0 || index >= static_cast<std::int64_t>(items.size()))
    return nullptr;
  return items[static_cast<std::size_t>(index)];
}

std::int64_t ListView::indexOfItem(const Widget* item) const
{
  if (item == nullptr)
    return -1;
  auto found = std::find(items.begin(), items.end(), item);
  return found == items.end() ? -1 : static_cast<std::int64_t>(found - items.begin());
}

void ListView::assignGravity(ItemGravity value)
{
  if (gravityValue == value)
    return;
  gravityValue = value;
  requestLayout();
}

void ListView::assignItemsMargin(float value)
{
  if (margin == value)
    return;
  margin = value;
  requestLayout();
}

void ListView::assignSnapKind(SnapKind value)
{
  snap = value;
  overrunStale = true;
  startSnap();
}

// ---- Layout ----

void ListView::fitItemParameter(Widget* item)
{
  if (item == nullptr)
    return;
  // Only a linear parameter places an item in the list; any other kind the item carries stays.
  auto* param =
      dynamic_cast<LinearLayoutParameter*>(item->readLayoutParameterOfKind(LayoutParameter::Kind::Linear));
  bool made = false;
  if (param == nullptr)
  {
    param = LinearLayoutParameter::make();
    if (param == nullptr)
      return;
    made = true;
  }
  const std::int64_t index = indexOfItem(item);
  using Gravity = LinearLayoutParameter::Gravity;
  if (axis == ScrollAxis::Vertical)
  {
    // A gravity meant for the other axis, such as Top in a vertical list, matches no branch and
    // leaves the parameter's gravity as it was.
    if (gravityValue == ItemGravity::Left)
      param->assignGravity(Gravity::Left);
    else if (gravityValue == ItemGravity::Right)
      param->assignGravity(Gravity::Right);
    else if (gravityValue == ItemGravity::CentreHorizontal)
      param->assignGravity(Gravity::MiddleHorizontal);
    // The gap sits in front of each item but the first, which agrees with the total in
    // resizeToItems.
    param->assignMargin(index == 0 ? LayoutMargin() : LayoutMargin(0.0f, margin, 0.0f, 0.0f));
  }
  else if (axis == ScrollAxis::Horizontal)
  {
    if (gravityValue == ItemGravity::Top)
      param->assignGravity(Gravity::Top);
    else if (gravityValue == ItemGravity::Bottom)
      param->assignGravity(Gravity::Bottom);
    else if (gravityValue == ItemGravity::CentreVertical)
      param->assignGravity(Gravity::MiddleVertical);
    param->assignMargin(index == 0 ? LayoutMargin() : LayoutMargin(margin, 0.0f, 0.0f, 0.0f));
  }
  if (made)
    item->storeLayoutParameter(param);
}

void ListView::resizeToItems()
{
  // Three items 50 high with a margin of 10 give 20 + 150 = 170. The empty case is split off
  // because size() - 1 would wrap round on an unsigned zero.
  const float gaps = items.empty() ? 0.0f : margin * static_cast<float>(items.size() - 1);
  float total = gaps;
  if (axis == ScrollAxis::Horizontal)
  {
    for (const Widget* item : items)
      total += item->readContentExtent().width;
    resizeContentArea(Extent2F(total, contentExtent.height));
  }
  else if (axis == ScrollAxis::Vertical)
  {
    for (const Widget* item : items)
      total += item->readContentExtent().height;
    resizeContentArea(Extent2F(contentExtent.width, total));
  }
}

void ListView::runLayout()
{
  layoutDirty = false;
  // Repeated calls cost little, since the work below is done only while an items layout is
  // pending.
  if (!itemsLayoutPending)
    return;
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    items[i]->assignLocalDepth(static_cast<std::int32_t>(i));
    fitItemParameter(items[i]);
  }
  resizeToItems();
  content->forceLayout();
  itemsLayoutPending = false;
}

void ListView::sizeChanged()
{
  ScrollView::sizeChanged();
  requestLayout();
}

void ListView::assignScrollAxis(ScrollAxis value)
{
  if (static_cast<std::int32_t>(value) > 3 || static_cast<std::int32_t>(value) < 0)
    return;
  if (value == ScrollAxis::Vertical)
    content->chooseLayoutType(LayoutType::LinearVertical);
  else if (value == ScrollAxis::Horizontal)
    content->chooseLayoutType(LayoutType::LinearHorizontal);
  ScrollView::assignScrollAxis(value);
}

// ---- Snap operations lay the items out first ----

void ListView::snapToBottom()
{
  // Applies pending item changes first, so the jump is made with the content area already resized;
  // the other snapTo functions do the same.
  runLayout();
  ScrollView::snapToBottom();
}
void ListView::snapToTop()
{
  runLayout();
  ScrollView::snapToTop();
}
void ListView::snapToLeft()
{
  runLayout();
  ScrollView::snapToLeft();
}
void ListView::snapToRight()
{
  runLayout();
  ScrollView::snapToRight();
}
void ListView::snapToTopLeft()
{
  runLayout();
  ScrollView::snapToTopLeft();
}
void ListView::snapToTopRight()
{
  runLayout();
  ScrollView::snapToTopRight();
}
void ListView::snapToBottomLeft()
{
  runLayout();
  ScrollView::snapToBottomLeft();
}
void ListView::snapToBottomRight()
{
  runLayout();
  ScrollView::snapToBottomRight();
}
void ListView::snapToPercentVertical(float percent)
{
  runLayout();
  ScrollView::snapToPercentVertical(percent);
}
void ListView::snapToPercentHorizontal(float percent)
{
  runLayout();
  ScrollView::snapToPercentHorizontal(percent);
}
void ListView::snapToPercentBoth(const Vector2F& percent)
{
  runLayout();
  ScrollView::snapToPercentBoth(percent);
}

// ---- Finding and gliding to items ----

Vector2F ListView::anchorPointOf(const Widget* item, const Vector2F& anchor)
{
  const Extent2F& size = item->readContentExtent();
  // Anchor (0, 0) is the item's bottom-left corner and (1, 1) its top-right, in content
  // coordinates. An item 50 high with its bottom edge at 100 and anchor y 0.5 gives y = 125.
  return Vector2F(item->leftEdge() + size.width * anchor.x, item->bottomEdge() + size.height * anchor.y);
}

Widget* ListView::closestItemTo(const Vector2F& point, const Vector2F& anchor) const
{
  if (items.empty())
    return nullptr;
  std::size_t first = 0;
  std::size_t last = items.size() - 1;
  float dFirst = listview_detail::distanceOf(point, anchorPointOf(items[first], anchor));
  float dLast = listview_detail::distanceOf(point, anchorPointOf(items[last], anchor));
  // Each round moves the end farther from the point to the middle, which relies on the items
  // standing in order along one line. With anchor points at 0, 100, 200, 300 and 400 and the point
  // at 120, the range 0..4 becomes 0..2, then 1..2, and item 1 wins with 20 against 80. Ties go to
  // the earlier item.
  for (;;)
  {
    if (first == last)
      return items[last];
    if (last - first == 1)
      return dFirst <= dLast ? items[first] : items[last];
    const std::size_t mid = (first + last) / 2;
    const float dMid = listview_detail::distanceOf(point, anchorPointOf(items[mid], anchor));
    if (dFirst <= dLast)
    {
      last = mid;
      dLast = dMid;
    }
    else
    {
      first = mid;
      dFirst = dMid;
    }
  }
}

Widget* ListView::centreItem() const
{
  const Vector2F& at = content->readPosition();
  return closestItemTo(Vector2F(contentExtent.width * 0.5f - at.x, contentExtent.height * 0.5f - at.y),
                       Vector2F(0.5f, 0.5f));
}

Vector2F ListView::contentPositionForItem(const Widget* item, const Vector2F& viewRatio,
                                          const Vector2F& itemAnchor) const
{
  const Vector2F point = anchorPointOf(item, itemAnchor);
  // The content position that puts the item's anchor point on the chosen spot in the view. With a
  // view 400 high, ratio 0.5 and an item point at 125, y is 200 - 125 = 75.
  return Vector2F(contentExtent.width * viewRatio.x - point.x, contentExtent.height * viewRatio.y - point.y);
}

void ListView::glideToItemTimed(std::int64_t index, const Vector2F& viewRatio, const Vector2F& itemAnchor,
                                float time)
{
  Widget* item = itemAt(index);
  if (item == nullptr)
    return;
  startGlideTo(contentPositionForItem(item, viewRatio, itemAnchor), time, true);
}

void ListView::glideToItem(std::int64_t index, const Vector2F& viewRatio, const Vector2F& itemAnchor)
{
  glideToItemTimed(index, viewRatio, itemAnchor, kItemGlideSeconds);
}

Vector2F ListView::snapAnchor() const
{
  // The same fractions serve for the view and for the item, with y = 1 at the top: Top pairs the
  // item's top edge with the view's top edge.
  switch (snap)
  {
  case SnapKind::Centre:
    return Vector2F(0.5f, 0.5f);
  case SnapKind::BothEnds:
    return Vector2F(0.0f, 1.0f);
  case SnapKind::Left:
    return Vector2F(0.0f, 0.5f);
  case SnapKind::Right:
    return Vector2F(1.0f, 0.5f);
  case SnapKind::Top:
    return Vector2F(0.5f, 1.0f);
  case SnapKind::Bottom:
    return Vector2F(0.5f, 0.0f);
  case SnapKind::None:
    break;
  }
  return Vector2F();
}

Vector2F ListView::flingAnchor(const Vector2F& delta) const
{
  if (snap != SnapKind::BothEnds)
    return snapAnchor();
  // For BothEnds the direction of the fling chooses the edge: content moving up (positive y)
  // settles an item on the bottom edge, otherwise on the top edge.
  if (axis == ScrollAxis::Vertical)
    return delta.y > 0.0f ? Vector2F(0.5f, 0.0f) : Vector2F(0.5f, 1.0f);
  if (axis == ScrollAxis::Horizontal)
    return delta.x > 0.0f ? Vector2F(0.0f, 0.5f) : Vector2F(1.0f, 0.5f);
  return Vector2F(0.0f, 1.0f);
}

void ListView::startSnap()
{
  if (items.empty() || snap == SnapKind::None)
    return;
  const Vector2F anchor = snapAnchor();
  const Vector2F& at = content->readPosition();
  // The view's anchor point in content coordinates: view height 400, anchor y 0.5 and content y
  // -300 give 200 + 300 = 500.
  const Vector2F m(contentExtent.width * anchor.x - at.x, contentExtent.height * anchor.y - at.y);
  Widget* item = closestItemTo(m, anchor);
  glideToItemTimed(indexOfItem(item), anchor, anchor, kItemGlideSeconds);
}

void ListView::startDecayingGlide(const Vector2F& delta, const Vector2F& initialVelocity)
{
  Vector2F d = delta;
  if (!items.empty() && snap != SnapKind::None)
  {
    d = flattenByAxis(delta);
    const Vector2F o = measureOverrun(d);
    if (o.x == 0.0f && o.y == 0.0f)
    {
      const Vector2F anchor = flingAnchor(d);
      const Vector2F& at = content->readPosition();
      const Vector2F m(contentExtent.width * anchor.x - at.x, contentExtent.height * anchor.y - at.y);
      // Moving the content by d brings content point m - d to the anchor, so the search is made
      // there. With m.y 500 and d.y -180 the target is 680; if the item found has its point at
      // 700, the glide becomes 500 - 700 = -200 and ends on that item.
      Widget* item = closestItemTo(Vector2F(m.x - d.x, m.y - d.y), anchor);
      const Vector2F point = anchorPointOf(item, anchor);
      d = Vector2F(m.x - point.x, m.y - point.y);
    }
  }
  ScrollView::startDecayingGlide(d, initialVelocity);
}

Vector2F ListView::measureOverrun(const Vector2F& addition)
{
  if (items.empty() || snap == SnapKind::None || snap == SnapKind::BothEnds)
    return ScrollView::measureOverrun(addition);
  const Extent2F view = contentExtent;
  const Extent2F firstSize = items.front()->readContentExtent();
  const Extent2F lastSize = items.back()->readContentExtent();
  Extent2F first;
  Extent2F last;
  if (snap == SnapKind::Centre)
  {
    // A view 400 high and a first item 100 high give 150, the distance that item must move in from
    // the edge to sit in the middle.
    first = Extent2F((view.width - firstSize.width) / 2.0f, (view.height - firstSize.height) / 2.0f);
    last = Extent2F((view.width - lastSize.width) / 2.0f, (view.height - lastSize.height) / 2.0f);
  }
  else if (snap == SnapKind::Left || snap == SnapKind::Top)
  {
    last = Extent2F(view.width - lastSize.width, view.height - lastSize.height);
  }
  else
  {
    first = Extent2F(view.width - firstSize.width, view.height - firstSize.height);
  }
  const float savedLeft = boundLeft;
  const float savedRight = boundRight;
  const float savedTop = boundTop;
  const float savedBottom = boundBottom;
  // The base class measures against these fields, so they are shifted for this one call and then
  // put back; left changed, they would be shifted again on the next call.
  boundLeft += first.width;
  boundRight -= last.width;
  boundTop -= first.height;
  boundBottom += last.height;
  const Vector2F result = ScrollView::measureOverrun(addition);
  boundLeft = savedLeft;
  boundRight = savedRight;
  boundTop = savedTop;
  boundBottom = savedBottom;
  return result;
}

void ListView::finishDrag(Touch* touch)
{
  const HandlerHold place(this);
  ScrollView::finishDrag(touch);
  // A list taken away by its scroll-ended callback does not settle.
  if (!gliding && place.stillPlaced())
    startSnap();
}

// ---- Selection ----

void ListView::interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch)
{
  // Both holds are taken before the base call because its callbacks can take the list or the
  // touched child away.
  const HandlerHold place(this);
  const HandlerHold senderPlace(sender);
  ScrollView::interceptChildTouch(kind, sender, touch);
  // What the scroll events' callbacks took away gets no selection.
  if (kind == TouchEventType::Moved || !touchEnabled || !place.stillPlaced() || !senderPlace.stillPlaced())
    return;
  // The touched widget may be nested inside an item, so this climbs to the direct child of the
  // content area. If it meets a parent that is not a widget, the selection stays as it was.
  Widget* reached = sender;
  while (reached != nullptr)
  {
    Node* up = reached->readParent();
    if (up == content)
    {
      selected = indexOfItem(reached);
      break;
    }
    reached = dynamic_cast<Widget*>(up);
  }
  if (!sender->readHighlighted() || !eventCallback)
    return;
  const ListEventKind event =
      kind == TouchEventType::Began ? ListEventKind::SelectionStarted : ListEventKind::SelectionEnded;
  // Calling a copy keeps the running function intact if the callback assigns a new one to the
  // list.
  const EventCallback callback = eventCallback;
  callback(this, static_cast<std::int32_t>(event));
}

// ---- Copying ----

void ListView::copyKindProperties(Widget* model)
{
  auto* list = dynamic_cast<ListView*>(model);
  if (list == nullptr)
    return;
  ScrollView::copyKindProperties(model);
  assignItemsMargin(list->margin);
  assignGravity(list->gravityValue);
}

void ListView::cloneChildWidgets(Widget* model)
{
  auto* list = dynamic_cast<ListView*>(model);
  if (list == nullptr)
  {
    ScrollView::cloneChildWidgets(model);
    return;
  }
  for (Widget* item : list->items)
  {
    // Copies go in through attachChild, so they become items of this list in the model's order;
    // one that fails to duplicate is skipped, and later copies move up one index.
    Widget* copy = item->duplicate();
    if (copy == nullptr)
      continue;
    fitItemParameter(copy);
    attachChild(copy);
    requestLayout();
  }
}

} // namespace engine::ui
