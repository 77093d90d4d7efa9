/*
 * Moves a content layout about behind a clipping view by touch, wheel, timed glide or direct jump.
 * The children a caller attaches go into the content, while the content itself and the bars are
 * protected children of the view. Touches reach dragContent, which moves the content through
 * shiftContent and placeContent; a release may start a glide, which stepFrame advances through the
 * same two methods. measureOverrun says how far the content has left its bounds, and it caches the
 * answer, so a move or resize of the content has to set overrunStale. Event callbacks can take the
 * view away, so code that goes on after them holds the view and asks whether it is still placed.
 */
#include "engine/widgets/ScrollView.h"

#include "engine/device/GLView.h"
#include "engine/device/services/Device.h"
#include "engine/foundation/EngineUtil.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/widgets/ScrollViewBar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace engine::ui
{

namespace scrollview_detail
{

Vector2F plus(const Vector2F& a, const Vector2F& b)
{
  return Vector2F(a.x + b.x, a.y + b.y);
}
Vector2F minus(const Vector2F& a, const Vector2F& b)
{
  return Vector2F(a.x - b.x, a.y - b.y);
}
Vector2F times(const Vector2F& a, float s)
{
  return Vector2F(a.x * s, a.y * s);
}
// A small overrun on both axes counts as inside, so rounding does not start a spring back or brake
// a glide.
bool outside(const Vector2F& overrun)
{
  return std::fabs(overrun.x) > ScrollView::kOverrunTolerance ||
         std::fabs(overrun.y) > ScrollView::kOverrunTolerance;
}

const ObjectFactory::TypeEntry scrollViewFactoryEntry("ScrollView",
                                                      []() -> Ref* { return ScrollView::make(); });

} // namespace scrollview_detail

using scrollview_detail::minus;
using scrollview_detail::outside;
using scrollview_detail::plus;
using scrollview_detail::times;

ScrollView::ScrollView()
{
  assignTouchEnabled(true);
  assignPropagateTouchEvents(false);
}

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::make()
{
  return makePrepared<ScrollView>();
}

bool ScrollView::prepare()
{
  // The content is made in prepareRenderers, which cannot report failure itself, so a missing
  // content is caught here. The rest of the class uses the pointer without testing it.
  if (!Layout::prepare() || content == nullptr)
    return false;
  enableClipping(true);
  // The content must not take touches itself, so that a press between the children reaches the
  // view and can start a drag.
  content->assignTouchEnabled(false);
  if (scrollBarsEnabled)
    prepareScrollBars();
  return true;
}

void ScrollView::prepareRenderers()
{
  Layout::prepareRenderers();
  content = Layout::make();
  if (content == nullptr)
    return;
  // White and full opacity are neutral, so with cascading on, the view's own colour and opacity
  // reach the children unchanged.
  content->assignColour(ByteRGB{255, 255, 255});
  content->assignOpacity(255);
  content->assignColourCascading(true);
  content->assignOpacityCascading(true);
  // Attached as a protected child because attachChild on this class leads into the content itself.
  // Depth 1 keeps it below the bars at depth 2.
  attachProtectedChildWithTag(content, 1, 1);
}

std::int64_t ScrollView::now() const
{
  // Milliseconds. A clock supplied by the caller takes the place of the system one, and with it
  // the times used for swipe velocity.
  return clockSource ? clockSource() : engineutil::millisecondsNow();
}

// ---- Children live in the content area ----

void ScrollView::attachChild(Node* child)
{
  if (child == nullptr)
    return;
  attachChildWithTag(child, child->readLocalDepth(), child->readTag());
}

void ScrollView::attachChildAtDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
    return;
  attachChildWithTag(child, depth, child->readTag());
}

void ScrollView::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag)
{
  if (child == nullptr)
    return;
  // A child follows the view's global depth at the time it is attached, so it is drawn in the same
  // pass as the view.
  child->assignGlobalDepth(readGlobalDepth());
  content->attachChildWithTag(child, depth, tag);
}

void ScrollView::attachChildWithName(Node* child, std::int32_t depth, const std::string& name)
{
  if (child == nullptr)
    return;
  child->assignGlobalDepth(readGlobalDepth());
  content->attachChildWithName(child, depth, name);
}

Node* ScrollView::findChildByTag(std::int32_t tag) const
{
  return content->findChildByTag(tag);
}

Node* ScrollView::findChildByName(const std::string& name) const
{
  return content->findChildByName(name);
}

const RefVector<Node>& ScrollView::readChildren() const
{
  // The cast selects the const overload of readChildren; content is a pointer to a non-const
  // layout even inside a const method.
  return static_cast<const Layout*>(content)->readChildren();
}

RefVector<Node>& ScrollView::readChildren()
{
  return content->readChildren();
}

std::int64_t ScrollView::countChildren() const
{
  return content->countChildren();
}

void ScrollView::detachChild(Node* child, bool cleanup)
{
  content->detachChild(child, cleanup);
}

void ScrollView::detachAllChildren(bool cleanup)
{
  (void)cleanup;
  content->detachAllChildren(true);
}

void ScrollView::detachAllChildrenAndCleanup()
{
  content->detachAllChildrenAndCleanup();
}

void ScrollView::chooseLayoutType(LayoutType type)
{
  content->chooseLayoutType(type);
}

Layout::LayoutType ScrollView::layoutType() const
{
  return content->layoutType();
}

void ScrollView::runLayout()
{
  // The content area lays its own children out.
  layoutDirty = false;
}

// ---- Stage and frames ----

void ScrollView::enterStage()
{
  Layout::enterStage();
  startPerFrameUpdate();
}

void ScrollView::leaveStage()
{
  // A view that leaves in the middle of a scroll or glide stops there and raises the matching end
  // events, so it does not carry on when it enters again.
  Layout::leaveStage();
  haltAllScrolling();
}

void ScrollView::stepFrame(float dt)
{
  if (gliding)
    stepGlide(dt);
}

// ---- Events ----

void ScrollView::raiseEvent(ScrollEventKind kind)
{
  // Each callback is copied before it is called, so a handler may replace or clear the stored one
  // while it runs. The second callback is skipped if the first took the view away.
  const HandlerHold hold(this);
  if (scrollCallback)
  {
    const ScrollCallback callback = scrollCallback;
    callback(this, kind);
    if (!hold.stillPlaced())
      return;
  }
  if (eventCallback)
  {
    const EventCallback callback = eventCallback;
    callback(this, static_cast<std::int32_t>(kind));
  }
}

void ScrollView::followWithBars(const Vector2F& overrun)
{
  if (verticalBarNode != nullptr)
    verticalBarNode->followScroll(overrun);
  if (horizontalBarNode != nullptr)
    horizontalBarNode->followScroll(overrun);
  showIndicator();
}

void ScrollView::showIndicator()
{
  if (!indicator || verticalBarNode == nullptr)
    return;
  // Not fading: drawn at the bar's own opacity while there is more to see.
  verticalBarNode->showSteadily();
  verticalBarNode->assignVisibility(hasMoreThanShown());
}

bool ScrollView::hasMoreThanShown() const
{
  // Half a point of slack absorbs rounding: 300.4 points of content in a 300-point view do not
  // count as more, 301 points do. Only the height is compared.
  return content->readContentExtent().height > contentExtent.height + 0.5f;
}

void ScrollView::assignScrollIndicator(bool on)
{
  indicator = on;
  if (verticalBarNode == nullptr)
    return;
  if (on)
  {
    showIndicator();
    return;
  }
  // Switching off gives the bar back to its normal behaviour: visible, and hiding by itself.
  verticalBarNode->assignVisibility(true);
  verticalBarNode->assignAutoHide(true);
}

// ---- The wheel ----

void ScrollView::assignWheelLineHeight(float height)
{
  // Zero, negative and infinite heights leave the old value, and so does NaN, which fails the
  // first comparison.
  if (height > 0.0f && std::isfinite(height))
    wheelLineHeight = height;
}

float ScrollView::wheelStep() const
{
  const float lines = kWheelLines * wheelLineHeight;
  // A short view keeps one line of what it showed, and moves at least one line.
  return std::fmin(lines, std::fmax(wheelLineHeight, contentExtent.height - wheelLineHeight));
}

// Returns whether the view used the turn, which it does even when the content already lies at that
// end. Positive notches raise the content towards its bottom edge.
bool ScrollView::turnWheel(float notches)
{
  if (notches == 0.0f || !std::isfinite(notches) || axis == ScrollAxis::None ||
      axis == ScrollAxis::Horizontal || !hasMoreThanShown())
    return false;
  // The content's y runs from this value at the top to 0 at the bottom: a 300-point view over 1000
  // points of content gives -700. The hasMoreThanShown test above keeps it below zero, so the
  // bounds of the clamp are in order.
  const float lowest = contentExtent.height - content->readContentExtent().height;
  const Vector2F& position = content->readPosition();
  const float target = std::clamp(position.y + notches * wheelStep(), lowest, 0.0f);
  // A wheel turn takes over from a glide still running.
  gliding = false;
  shiftContent(Vector2F(0.0f, target - position.y), false);
  return true;
}

// ---- Content geometry ----

const Extent2F& ScrollView::contentAreaSize() const
{
  return content->readContentExtent();
}

const Vector2F& ScrollView::contentAreaPosition() const
{
  return content->readPosition();
}

// The one method that assigns the content's position. A move to the same place returns early and
// raises no event.
void ScrollView::placeContent(const Vector2F& position)
{
  const Vector2F& current = content->readPosition();
  if (position.x == current.x && position.y == current.y)
    return;
  content->assignPosition(position);
  // Has to be set before the measurement below, which would otherwise return the overrun of the
  // old position.
  overrunStale = true;
  if (bounce)
  {
    const Vector2F o = measureOverrun(Vector2F());
    // The overrun points back inside, so a positive y means the content was pulled down away from
    // the top edge, and a negative y that it was pushed up past the bottom one.
    if (o.y > 0.0f)
      raiseEvent(ScrollEventKind::BounceTop);
    if (o.y < 0.0f)
      raiseEvent(ScrollEventKind::BounceBottom);
    if (o.x < 0.0f)
      raiseEvent(ScrollEventKind::BounceLeft);
  }
  raiseEvent(ScrollEventKind::ContentMoved);
}

// Returns the correction that brings the content back and not the excess: with a left bound of 0
// and the left edge at 30, x is -30. A non-zero addition asks about a move not yet made, and that
// answer is never cached.
Vector2F ScrollView::measureOverrun(const Vector2F& addition)
{
  const bool zero = addition.x == 0.0f && addition.y == 0.0f;
  if (zero && !overrunStale)
    return cachedOverrun;
  Vector2F result;
  const float left = content->leftEdge() + addition.x;
  const float right = content->rightEdge() + addition.x;
  const float top = content->topEdge() + addition.y;
  const float bottom = content->bottomEdge() + addition.y;
  // Checking one side at a time is enough because resizeContentArea and sizeChanged keep the
  // content at least as large as the view, so it cannot leave a gap on both sides at once.
  if (left > boundLeft)
    result.x = boundLeft - left;
  else if (right < boundRight)
    result.x = boundRight - right;
  if (top < boundTop)
    result.y = boundTop - top;
  else if (bottom > boundBottom)
    result.y = boundBottom - bottom;
  if (zero)
  {
    cachedOverrun = result;
    overrunStale = false;
  }
  return result;
}

Vector2F ScrollView::flattenByAxis(const Vector2F& delta) const
{
  Vector2F d = delta;
  if (axis == ScrollAxis::Vertical)
    d.x = 0.0f;
  else if (axis == ScrollAxis::Horizontal)
    d.y = 0.0f;
  return d;
}

// The common path for drags, glides, jumps and the wheel. Movement across the scroll axis is
// dropped, and the bars get the overrun measured after the move. Drags and the wheel pass false
// for allowSpringBack, while a glide passes true only on its last step.
void ScrollView::shiftContent(const Vector2F& delta, bool allowSpringBack)
{
  placeContent(plus(content->readPosition(), flattenByAxis(delta)));
  followWithBars(measureOverrun(Vector2F()));
  if (bounce && allowSpringBack)
    startSpringBack();
}

void ScrollView::resizeContentArea(const Extent2F& size)
{
  const Extent2F& view = contentExtent;
  Extent2F wanted = size;
  // The content is never smaller than the view; asking for 200 points in a 300-point view gives
  // 300.
  if (wanted.width < view.width)
    wanted.width = view.width;
  if (wanted.height < view.height)
    wanted.height = view.height;
  content->assignContentExtent(wanted);
  Vector2F position = content->readPosition();
  const Vector2F& anchor = content->readAnchor();
  const Extent2F& now = content->readContentExtent();
  // The new size moves the edges around the anchor, so the content is aligned again to the left
  // and top of the view. With a y anchor of 0, a view height of 300 and a content height of 1000,
  // y becomes -700. A scrolled view therefore returns to its top left corner.
  if (content->leftEdge() != 0.0f)
    position.x = anchor.x * now.width;
  if (content->topEdge() != view.height)
    position.y = view.height - (1.0f - anchor.y) * now.height;
  // Set here as well as in placeContent, because a resize can shift the right or bottom edge while
  // the position stays the same, and placeContent then returns early.
  overrunStale = true;
  placeContent(position);
  followWithBars(Vector2F());
}

void ScrollView::sizeChanged()
{
  Layout::sizeChanged();
  const Extent2F& view = contentExtent;
  // The bounds are in the view's own coordinates, so top and right follow the new size while left
  // and bottom stay as they were.
  boundTop = view.height;
  boundRight = view.width;
  const Extent2F& inner = content->readContentExtent();
  content->assignContentExtent(
      Extent2F(std::fmax(inner.width, view.width), std::fmax(inner.height, view.height)));
  overrunStale = true;
  // A resize of the view drops the scroll position and shows the start of the content again.
  placeContent(Vector2F(0.0f, view.height - content->readContentExtent().height));
  followWithBars(measureOverrun(Vector2F()));
}

// ---- Scroll bars ----

void ScrollView::prepareScrollBars()
{
  // A vertical bar is made unless the view scrolls only sideways, and the other way round below.
  // Existing bars are kept, so calling this again makes no doubles.
  if (axis != ScrollAxis::Horizontal && verticalBarNode == nullptr)
  {
    verticalBarNode = ScrollViewBar::make(this, ScrollAxis::Vertical);
    if (verticalBarNode != nullptr)
      attachProtectedChildAtDepth(verticalBarNode, 2);
  }
  if (axis != ScrollAxis::Vertical && horizontalBarNode == nullptr)
  {
    horizontalBarNode = ScrollViewBar::make(this, ScrollAxis::Horizontal);
    if (horizontalBarNode != nullptr)
      attachProtectedChildAtDepth(horizontalBarNode, 2);
  }
  showIndicator();
}

void ScrollView::discardScrollBars()
{
  if (verticalBarNode != nullptr)
  {
    // The protected child list is what holds the bar, so the pointer is cleared at once and must
    // not be used after this.
    detachProtectedChild(verticalBarNode, true);
    verticalBarNode = nullptr;
  }
  if (horizontalBarNode != nullptr)
  {
    detachProtectedChild(horizontalBarNode, true);
    horizontalBarNode = nullptr;
  }
}

void ScrollView::showScrollBars(bool on)
{
  if (on == scrollBarsEnabled)
    return;
  if (scrollBarsEnabled)
    discardScrollBars();
  scrollBarsEnabled = on;
  if (scrollBarsEnabled)
    prepareScrollBars();
}

void ScrollView::assignScrollAxis(ScrollAxis value)
{
  axis = value;
  if (scrollBarsEnabled)
  {
    // The bars are discarded and made anew, so a width, opacity or fade time assigned earlier went
    // to the old bars and has to be assigned again.
    discardScrollBars();
    prepareScrollBars();
  }
}

void ScrollView::assignScrollBarWidth(float width)
{
  // Reaches only the bars that exist at this moment; the three setters below work the same way.
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->assignBarWidth(width);
}

void ScrollView::assignScrollBarOpacity(std::uint8_t opacity)
{
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->assignOpacity(opacity);
}

void ScrollView::assignScrollBarAutoHide(bool on)
{
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->assignAutoHide(on);
}

void ScrollView::assignScrollBarAutoHideTime(float seconds)
{
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->assignFadeTime(seconds);
}

// ---- Edge and percentage operations ----

void ScrollView::glideToBottom(float time, bool eased)
{
  // The bottom of the content is at y = 0 and the top at the view height less the content height.
  // startGlide drops movement across the axis, so this has no visible effect on a view that
  // scrolls only sideways.
  startGlideTo(Vector2F(content->readPosition().x, 0.0f), time, eased);
}

void ScrollView::glideToTop(float time, bool eased)
{
  startGlideTo(
      Vector2F(content->readPosition().x, contentExtent.height - content->readContentExtent().height), time,
      eased);
}

void ScrollView::glideToLeft(float time, bool eased)
{
  startGlideTo(Vector2F(0.0f, content->readPosition().y), time, eased);
}

void ScrollView::glideToRight(float time, bool eased)
{
  startGlideTo(Vector2F(contentExtent.width - content->readContentExtent().width, content->readPosition().y),
               time, eased);
}

void ScrollView::glideToTopLeft(float time, bool eased)
{
  // The corner operations need both axes free; on other views they do nothing.
  if (axis != ScrollAxis::Both)
    return;
  startGlideTo(Vector2F(0.0f, contentExtent.height - content->readContentExtent().height), time, eased);
}

void ScrollView::glideToTopRight(float time, bool eased)
{
  if (axis != ScrollAxis::Both)
    return;
  const Extent2F& inner = content->readContentExtent();
  startGlideTo(Vector2F(contentExtent.width - inner.width, contentExtent.height - inner.height), time, eased);
}

void ScrollView::glideToBottomLeft(float time, bool eased)
{
  if (axis != ScrollAxis::Both)
    return;
  startGlideTo(Vector2F(0.0f, 0.0f), time, eased);
}

void ScrollView::glideToBottomRight(float time, bool eased)
{
  if (axis != ScrollAxis::Both)
    return;
  startGlideTo(Vector2F(contentExtent.width - content->readContentExtent().width, 0.0f), time, eased);
}

void ScrollView::glideToPercentVertical(float percent, float time, bool eased)
{
  // 0 percent is the top and 100 the bottom. For a 300-point view over 1000 points, 25 percent
  // gives -700 * 0.75 = -525. The percentage is not clamped, so values outside 0 to 100 aim past
  // the edge.
  const float y = (contentExtent.height - content->readContentExtent().height) * (1.0f - percent / 100.0f);
  startGlideTo(Vector2F(content->readPosition().x, y), time, eased);
}

void ScrollView::glideToPercentHorizontal(float percent, float time, bool eased)
{
  // 0 percent is the left edge: a 400-point view over 1200 points at 25 percent gives -200.
  const float x = -(content->readContentExtent().width - contentExtent.width) * percent / 100.0f;
  startGlideTo(Vector2F(x, content->readPosition().y), time, eased);
}

void ScrollView::glideToPercentBoth(const Vector2F& percent, float time, bool eased)
{
  if (axis != ScrollAxis::Both)
    return;
  const Extent2F& inner = content->readContentExtent();
  startGlideTo(Vector2F(-(inner.width - contentExtent.width) * percent.x / 100.0f,
                        (contentExtent.height - inner.height) * (1.0f - percent.y / 100.0f)),
               time, eased);
}

namespace scrollview_detail
{
// Ends a running glide first, without an end event, because its next step would compute a position
// from its own start and pull the content away again. The jump may spring back if the destination
// lies outside the bounds.
void snapTo(ScrollView* view, bool* gliding, const Vector2F& destination)
{
  *gliding = false;
  view->shiftContent(minus(destination, view->contentAreaPosition()), true);
}
} // namespace scrollview_detail

void ScrollView::snapToBottom()
{
  scrollview_detail::snapTo(this, &gliding, Vector2F(content->readPosition().x, 0.0f));
}

void ScrollView::snapToTop()
{
  scrollview_detail::snapTo(
      this, &gliding,
      Vector2F(content->readPosition().x, contentExtent.height - content->readContentExtent().height));
}

void ScrollView::snapToLeft()
{
  scrollview_detail::snapTo(this, &gliding, Vector2F(0.0f, content->readPosition().y));
}

void ScrollView::snapToRight()
{
  scrollview_detail::snapTo(
      this, &gliding,
      Vector2F(contentExtent.width - content->readContentExtent().width, content->readPosition().y));
}

void ScrollView::snapToTopLeft()
{
  if (axis != ScrollAxis::Both)
    return;
  scrollview_detail::snapTo(this, &gliding,
                            Vector2F(0.0f, contentExtent.height - content->readContentExtent().height));
}

void ScrollView::snapToTopRight()
{
  if (axis != ScrollAxis::Both)
    return;
  const Extent2F& inner = content->readContentExtent();
  scrollview_detail::snapTo(this, &gliding,
                            Vector2F(contentExtent.width - inner.width, contentExtent.height - inner.height));
}

void ScrollView::snapToBottomLeft()
{
  if (axis != ScrollAxis::Both)
    return;
  scrollview_detail::snapTo(this, &gliding, Vector2F(0.0f, 0.0f));
}

void ScrollView::snapToBottomRight()
{
  if (axis != ScrollAxis::Both)
    return;
  scrollview_detail::snapTo(this, &gliding,
                            Vector2F(contentExtent.width - content->readContentExtent().width, 0.0f));
}

void ScrollView::snapToPercentVertical(float percent)
{
  const float y = (contentExtent.height - content->readContentExtent().height) * (1.0f - percent / 100.0f);
  scrollview_detail::snapTo(this, &gliding, Vector2F(content->readPosition().x, y));
}

void ScrollView::snapToPercentHorizontal(float percent)
{
  const float x = -(content->readContentExtent().width - contentExtent.width) * percent / 100.0f;
  scrollview_detail::snapTo(this, &gliding, Vector2F(x, content->readPosition().y));
}

void ScrollView::snapToPercentBoth(const Vector2F& percent)
{
  if (axis != ScrollAxis::Both)
    return;
  const Extent2F& inner = content->readContentExtent();
  scrollview_detail::snapTo(this, &gliding,
                            Vector2F(-(inner.width - contentExtent.width) * percent.x / 100.0f,
                                     (contentExtent.height - inner.height) * (1.0f - percent.y / 100.0f)));
}

// ---- Ending scrolls ----

void ScrollView::endDragScroll()
{
  // A press that has not yet moved the content has raised no begin event, so it gets no end event
  // either.
  if (!scrolling)
    return;
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->noteTouchEnded();
  // The state is cleared before the event, so a handler sees the scroll as finished.
  scrolling = false;
  dragging = false;
  startSpringBack();
  raiseEvent(ScrollEventKind::ScrollingEnded);
}

void ScrollView::haltGlide()
{
  if (!gliding)
    return;
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->noteTouchEnded();
  // The glide state is reset before the event is raised, so a glide started by the handler is not
  // wiped out. The content stays where the last step left it.
  gliding = false;
  glideEased = true;
  glideDuration = 0.0f;
  glideElapsed = 0.0f;
  raiseEvent(ScrollEventKind::GlideEnded);
}

void ScrollView::haltAllScrolling()
{
  // This order matters: ending the drag may start a spring back, which haltGlide then stops. The
  // other way round, that glide would still be running afterwards.
  endDragScroll();
  haltGlide();
}

// ---- Glides ----

void ScrollView::startGlide(const Vector2F& delta, float time, bool eased)
{
  // Replaces a glide already running without raising its end event. The delta counts from the
  // current position.
  const Vector2F d = flattenByAxis(delta);
  gliding = true;
  glideDelta = d;
  glideEased = eased;
  glideStart = content->readPosition();
  glideDuration = time;
  glideElapsed = 0.0f;
  braking = false;
  brakingStart = Vector2F();
  const Vector2F current = measureOverrun(Vector2F());
  // A glide that starts outside the bounds may be on its way back in, which must not be slowed. It
  // brakes only if its destination is still outside on the same side: an overrun of -30 now and
  // -50 at the end multiply to a positive number, whereas one that ends inside gives 0.
  if (outside(current))
  {
    glideStartedOutside = true;
    const Vector2F after = measureOverrun(d);
    if (current.x * after.x > 0.0f || current.y * after.y > 0.0f)
    {
      braking = true;
      brakingStart = glideStart;
    }
  }
  else
  {
    glideStartedOutside = false;
  }
}

void ScrollView::startGlideTo(const Vector2F& destination, float time, bool eased)
{
  startGlide(minus(destination, content->readPosition()), time, eased);
}

void ScrollView::startDecayingGlide(const Vector2F& delta, const Vector2F& initialVelocity)
{
  const float speed = initialVelocity.euclideanLength();
  // The duration is the fourth root of a fifth of the speed, so it grows slowly: 405 points per
  // second glide for 3 seconds, 1280 for 4.
  startGlide(delta, std::sqrt(std::sqrt(speed / 5.0f)), true);
}

bool ScrollView::startSpringBack()
{
  if (!bounce)
    return false;
  const Vector2F o = measureOverrun(Vector2F());
  if (!outside(o))
    return false;
  // The overrun already is the way back, so it serves as the delta without change of sign. The
  // result tells finishDrag whether the release still needs an inertial glide.
  startGlide(o, kSpringBackSeconds, true);
  return true;
}

// How close to the end an eased glide must be before it counts as finished. A larger value in a
// derived class ends it sooner: with 0.001, an eased glide is done at three quarters of its time,
// when 0.25 to the fifth, about 0.00098, is left.
float ScrollView::glideStopTolerance() const
{
  return FLT_EPSILON;
}

void ScrollView::stepGlide(float dt)
{
  float factor = 1.0f;
  if (braking)
  {
    factor = kBrakingFactor;
  }
  else
  {
    const Vector2F o = measureOverrun(Vector2F());
    // Once the glide has come inside, the flag is cleared, so that leaving the bounds again brakes
    // it. One that began outside is left alone until then. Braking starts from the position where
    // the content was first found outside.
    if (!outside(o))
    {
      glideStartedOutside = false;
    }
    else if (!glideStartedOutside)
    {
      glideStartedOutside = true;
      braking = true;
      brakingStart = content->readPosition();
      factor = kBrakingFactor;
    }
  }
  // While braking, the clock runs at dt divided by the factor, and the way beyond brakingStart is
  // multiplied by it further down. A factor below one thus shortens both the time and the
  // distance.
  glideElapsed += dt / factor;
  float p = glideElapsed / glideDuration;
  // A duration of zero gives infinity, or NaN when no time has passed either; both finish the
  // glide in this step.
  if (std::isnan(p) || p > 1.0f)
    p = 1.0f;
  // Fast at first and slow at the end: halfway through the time, 1 - 0.5 to the fifth = 0.96875 of
  // the way is done.
  if (glideEased)
    p = 1.0f + std::pow(p - 1.0f, 5.0f);
  Vector2F next = plus(glideStart, times(glideDelta, p));
  bool reached = std::fabs(p - 1.0f) <= glideStopTolerance();
  // The end is computed from the whole delta, so that neither the tolerance nor rounding leaves
  // the content short of it.
  if (reached)
    next = plus(glideStart, glideDelta);
  if (bounce)
  {
    // With a factor of 1 this gives next back unchanged, so brakingStart matters only while
    // braking.
    next = plus(brakingStart, times(minus(next, brakingStart), factor));
  }
  else
  {
    // Without bounce, the overrun of the coming move is measured before it is made. The correction
    // stops the content at the edge, and the glide ends there.
    const Vector2F o = measureOverrun(minus(next, content->readPosition()));
    if (outside(o))
    {
      next = plus(next, o);
      reached = true;
    }
  }
  if (reached)
  {
    // Cleared before the final shift, because that shift may start a spring back, which sets the
    // flag again. The end event is raised before the last move.
    gliding = false;
    raiseEvent(ScrollEventKind::GlideEnded);
  }
  shiftContent(minus(next, content->readPosition()), reached);
}

// ---- Drags ----

void ScrollView::recordTouchMove(const Vector2F& delta)
{
  // Keeps the latest kTouchSamples moves. The two queues grow and shrink together, so each delta
  // has the time that belongs to it.
  while (moveDeltas.size() >= kTouchSamples)
  {
    moveDeltas.pop_front();
    moveSteps.pop_front();
  }
  const std::int64_t time = now();
  moveDeltas.push_back(delta);
  // Seconds since the previous move, or since the press for the first one.
  moveSteps.push_back(static_cast<float>(time - lastMoveTime) / 1000.0f);
  lastMoveTime = time;
}

Vector2F ScrollView::measureTouchVelocity() const
{
  float total = 0.0f;
  for (float step : moveSteps)
    total += step;
  // No samples, no elapsed time or too long a time give zero velocity. Slow movement, or a finger
  // that rests before it lifts, therefore starts no glide.
  if (moveSteps.empty() || total == 0.0f || total >= kVelocityWindowSeconds)
    return Vector2F();
  Vector2F sum;
  for (const Vector2F& d : moveDeltas)
    sum = plus(sum, d);
  // The mean over the kept samples: moves of 10, 20 and 30 points taking 0.02 seconds each give 60
  // / 0.06 = 1000 points per second.
  return times(sum, 1.0f / total);
}

void ScrollView::raiseScrollingEvents()
{
  const HandlerHold hold(this);
  // The begin event comes once per drag, with the first real movement and not with the press.
  if (!scrolling)
  {
    scrolling = true;
    raiseEvent(ScrollEventKind::ScrollingBegan);
    if (!hold.stillPlaced())
      return;
  }
  raiseEvent(ScrollEventKind::Scrolling);
}

// Converts both points of the touch into the view's own coordinates. It fails if either lies
// outside the view, so the content does not follow a finger that has left it; delta is then left
// untouched.
bool ScrollView::touchDelta(Touch* touch, Vector2F* delta) const
{
  Vector3F current;
  Vector3F previous;
  if (!containsScreenPoint(touch->currentPointInScene(), hitCamera, &current))
    return false;
  if (!containsScreenPoint(touch->previousPointInScene(), hitCamera, &previous))
    return false;
  *delta = Vector2F(current.x - previous.x, current.y - previous.y);
  return true;
}

void ScrollView::beginDrag(Touch* touch)
{
  (void)touch;
  dragging = true;
  // A press catches a running glide where it is, with no end event. The samples are cleared so
  // that an earlier drag does not add to the velocity of this one.
  gliding = false;
  lastMoveTime = now();
  moveDeltas.clear();
  moveSteps.clear();
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->noteTouchBegan();
}

void ScrollView::continueDrag(Touch* touch)
{
  if (!dragging || hitCamera == nullptr)
    return;
  Vector2F delta;
  if (!touchDelta(touch, &delta))
    return;
  dragContent(delta);
  recordTouchMove(delta);
}

void ScrollView::finishDrag(Touch* touch)
{
  // A second end for the same drag, or one without a press, is ignored.
  if (!dragging)
    return;
  Vector2F delta;
  // The release is recorded even if the finger did not move, since its time step lowers the
  // velocity after a pause.
  if (hitCamera != nullptr && touchDelta(touch, &delta))
    recordTouchMove(delta);
  dragging = false;
  // Content outside its bounds springs back, and the swipe velocity is then disregarded. Otherwise
  // the glide covers the velocity times kInertiaFactor.
  if (!startSpringBack())
  {
    const Vector2F v = measureTouchVelocity();
    if (v.x != 0.0f || v.y != 0.0f)
      startDecayingGlide(times(v, kInertiaFactor), v);
  }
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
    if (bar != nullptr)
      bar->noteTouchEnded();
  if (scrolling)
  {
    scrolling = false;
    raiseEvent(ScrollEventKind::ScrollingEnded);
  }
}

void ScrollView::dragContent(const Vector2F& delta)
{
  const HandlerHold hold(this);
  Vector2F move = delta;
  if (bounce)
  {
    const Vector2F o = measureOverrun(Vector2F());
    // Content already outside its bounds follows the finger at half speed: a 20-point move shifts
    // it by 10.
    if (o.x != 0.0f)
      move.x *= 0.5f;
    if (o.y != 0.0f)
      move.y *= 0.5f;
  }
  else
  {
    // Without bounce the move is cut at the edge: with 20 points left to go, a 50-point move has
    // an overrun of -30 and becomes 20.
    move = plus(delta, measureOverrun(delta));
  }
  // Decided before the shift, since the shift runs callbacks that may move the content again. Each
  // test asks whether this move brings an edge to its bound or beyond, so a move that was cut to
  // nothing at the edge raises no edge event.
  const bool toBottom = move.y > 0.0f && content->bottomEdge() + move.y >= boundBottom;
  const bool toTop = move.y < 0.0f && content->topEdge() + move.y <= boundTop;
  const bool toRight = move.x < 0.0f && content->rightEdge() + move.x <= boundRight;
  const bool toLeft = move.x > 0.0f && content->leftEdge() + move.x >= boundLeft;
  shiftContent(move, false);
  if (!hold.stillPlaced())
    return;
  if (move.x != 0.0f || move.y != 0.0f)
    raiseScrollingEvents();
  // The edge events in their order, until a callback takes the view away.
  const std::pair<bool, ScrollEventKind> edges[] = {{toBottom, ScrollEventKind::ScrolledToBottom},
                                                    {toTop, ScrollEventKind::ScrolledToTop},
                                                    {toLeft, ScrollEventKind::ScrolledToLeft},
                                                    {toRight, ScrollEventKind::ScrolledToRight}};
  for (const auto& [reached, kind] : edges)
  {
    if (!hold.stillPlaced())
      return;
    if (reached)
      raiseEvent(kind);
  }
}

// ---- Touches ----

bool ScrollView::handleTouchBegan(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  const bool taken = Layout::handleTouchBegan(touch, event);
  // The intercept flag means that a child received the touch and interceptChildTouch is driving
  // the drag, so the view's own handler stands back and the touch is not counted twice. Layout
  // runs first because its handlers may take the view away.
  if (!readTouchIntercept() && hit && hold.stillPlaced())
    beginDrag(touch);
  return taken;
}

void ScrollView::handleTouchMoved(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  Layout::handleTouchMoved(touch, event);
  if (!readTouchIntercept() && hold.stillPlaced())
    continueDrag(touch);
}

void ScrollView::handleTouchEnded(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  Layout::handleTouchEnded(touch, event);
  if (!readTouchIntercept() && hold.stillPlaced())
    finishDrag(touch);
  // Cleared at the end of the touch, so that the next press directly on the view is handled here
  // again.
  assignTouchIntercept(false);
}

void ScrollView::handleTouchCancelled(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  Layout::handleTouchCancelled(touch, event);
  if (!readTouchIntercept() && hold.stillPlaced())
    finishDrag(touch);
  assignTouchIntercept(false);
}

void ScrollView::interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch)
{
  // A view with touch disabled does not scroll, so the touch is passed on through Layout.
  if (!touchEnabled)
  {
    Layout::interceptChildTouch(kind, sender, touch);
    return;
  }
  if (axis == ScrollAxis::None)
    return;
  const Vector2F point = touch->currentPointInScene();
  switch (kind)
  {
  case TouchEventType::Began:
    assignTouchIntercept(true);
    touchBeganPointValue = point;
    beginDrag(touch);
    break;
  case TouchEventType::Moved:
  {
    touchMovedPointValue = point;
    float dx = 0.0f;
    float dy = 0.0f;
    // Only movement along an axis the view scrolls counts towards the start of a drag, so a
    // sideways swipe on a child of a vertical view does not move it.
    if (axis != ScrollAxis::Vertical)
      dx = point.x - sender->touchBeganPoint().x;
    if (axis != ScrollAxis::Horizontal)
      dy = point.y - sender->touchBeganPoint().y;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (Director* director = Director::readExisting())
      if (GLView* view = director->readView())
      {
        scaleX = view->readScaleX();
        scaleY = view->readScaleY();
      }
    const float dpi = static_cast<float>(Device::readDpi());
    if (dpi > 0.0f)
    {
      // Turns points into inches, so the threshold is the same finger movement on any screen: 30
      // points at a scale of 2 on 160 dpi are 0.375 inches. If the dpi is unknown, the distance
      // stays in points.
      dx = dx * scaleX / dpi;
      dy = dy * scaleY / dpi;
    }
    if (std::sqrt(dx * dx + dy * dy) > kDragStartInches)
    {
      // Past the threshold the touch belongs to the scroll, so the child loses its pressed look
      // before the content moves.
      sender->assignHighlighted(false);
      continueDrag(touch);
    }
    break;
  }
  case TouchEventType::Ended:
  case TouchEventType::Cancelled:
    touchEndedPointValue = point;
    finishDrag(touch);
    // If the child swallows the touch, the view's own end handlers cannot be relied on to clear
    // the flag, and with it set the next direct press would be ignored.
    if (sender->isSwallowingTouches())
      assignTouchIntercept(false);
    break;
  }
}

Widget* ScrollView::findNextFocus(FocusDirection direction, Widget* current)
{
  const LayoutType type = content->layoutType();
  // Linear content knows the order of its children and picks the next one itself; other layouts
  // use the plain Widget search.
  if (type == LayoutType::LinearVertical || type == LayoutType::LinearHorizontal)
    return content->findNextFocus(direction, current);
  return Widget::findNextFocus(direction, current);
}

// ---- Copying ----

void ScrollView::copyKindProperties(Widget* model)
{
  auto* view = dynamic_cast<ScrollView*>(model);
  if (view == nullptr)
    return;
  Layout::copyKindProperties(model);
  assignScrollAxis(view->axis);
  placeContent(view->contentAreaPosition());
  resizeContentArea(view->contentAreaSize());
  // Taken after the content has been resized, together with the drag and glide state, so a copy
  // made in the middle of a glide has the same start, delta and elapsed time.
  boundTop = view->boundTop;
  boundBottom = view->boundBottom;
  boundLeft = view->boundLeft;
  boundRight = view->boundRight;
  dragging = view->dragging;
  moveDeltas = view->moveDeltas;
  moveSteps = view->moveSteps;
  lastMoveTime = view->lastMoveTime;
  scrolling = view->scrolling;
  gliding = view->gliding;
  glideEased = view->glideEased;
  glideStart = view->glideStart;
  glideDelta = view->glideDelta;
  glideDuration = view->glideDuration;
  glideElapsed = view->glideElapsed;
  glideStartedOutside = view->glideStartedOutside;
  braking = view->braking;
  brakingStart = view->brakingStart;
  bounce = view->bounce;
  // The callbacks are copied after the content has been placed, so the model's handlers are not
  // told of the moves made above.
  scrollCallback = view->scrollCallback;
  eventCallback = view->eventCallback;
  clockSource = view->clockSource;
  wheelLineHeight = view->wheelLineHeight;
  showScrollBars(view->scrollBarsEnabled);
  if (!scrollBarsEnabled)
    return;
  if (axis != ScrollAxis::Horizontal && verticalBarNode != nullptr && view->verticalBarNode != nullptr)
    verticalBarNode->assignCornerOffset(view->verticalBarNode->readCornerOffset());
  if (axis != ScrollAxis::Vertical && horizontalBarNode != nullptr && view->horizontalBarNode != nullptr)
    horizontalBarNode->assignCornerOffset(view->horizontalBarNode->readCornerOffset());
  // One bar of the model, the vertical one if there is one, supplies the width, colour and hiding
  // settings for both bars here. Only the corner offsets are taken bar by bar.
  ScrollViewBar* source = view->verticalBarNode != nullptr ? view->verticalBarNode : view->horizontalBarNode;
  if (source == nullptr)
    return;
  for (ScrollViewBar* bar : {verticalBarNode, horizontalBarNode})
  {
    if (bar == nullptr)
      continue;
    bar->assignBarWidth(source->readBarWidth());
    bar->assignColour(source->readColour());
    bar->assignAutoHide(source->readAutoHide());
    bar->assignFadeTime(source->readFadeTime());
  }
  assignScrollIndicator(view->indicator);
}

} // namespace engine::ui
