/*
 * Provides what widgets share: sizing and placing relative to a parent, touch handling, focus and
 * cloning. A change of size runs through assignContentExtent and sizeChanged into the child
 * widgets, which recompute their own size and position. A touch enters through the listener's
 * callbacks, is tested against visibility, enabled state, geometry and clipping, and is then
 * reported to the parent chain and to the widget's callbacks. As callbacks may remove or release
 * the widget, handlers hold references and check its placement after calling out. Cloning builds a
 * blank widget of the same kind, copies its properties and then repeats this for child widgets.
 */
#include "engine/widgets/Widget.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"

#include "engine/foundation/ObjectFactory.h"

namespace engine::ui
{

// Shared by all widgets and not counted as a reference; the destructor clears it when the focused
// widget dies, so that it does not dangle.
Widget* Widget::focusedWidgetValue = nullptr;

namespace
{
// Keeps a widget alive while its handlers run: a handler may drop the last outside reference.
class WidgetHold
{
public:
  // The object must not be null. Copying is deleted below because a second holder would drop a
  // reference it never took.
  explicit WidgetHold(Ref* object) : held(object) { held->addReference(); }
  ~WidgetHold() { held->dropReference(); }
  WidgetHold(const WidgetHold&) = delete;
  WidgetHold& operator=(const WidgetHold&) = delete;

private:
  Ref* held;
};

float widgetFractionOf(float part, float whole)
{
  // A parent without extent yields the fraction 0 instead of a division by zero.
  return whole > 0.0f ? part / whole : 0.0f;
}

const ObjectFactory::TypeEntry widgetFactoryEntry("Widget", []() -> Ref* { return Widget::make(); });
} // namespace

// Records where the widget stands before handlers run and holds both it and its parent. Holding
// the parent also keeps its address from being reused, so the pointer comparison in stillPlaced
// can be relied on.
Widget::HandlerHold::HandlerHold(Widget* widget)
    : widget(widget), parent(widget->readParent()), wasOnStage(widget->isOnStage()),
      parentWasOnStage(parent != nullptr && parent->isOnStage())
{
  widget->addReference();
  if (parent != nullptr)
    parent->addReference();
}

Widget::HandlerHold::~HandlerHold()
{
  if (parent != nullptr)
    parent->dropReference();
  widget->dropReference();
}

bool Widget::HandlerHold::stillPlaced() const
{
  // Moving to another parent counts as taken away. Leaving the stage counts only if the widget was
  // on it at the start, so handlers also work for a widget that was never on stage.
  return widget->readParent() == parent && (!wasOnStage || widget->isOnStage());
}

// Gives the parent the widget had at the start, for telling it about a touch cut short. It returns
// null if there was none or if that parent has itself left the stage since.
Node* Widget::HandlerHold::placedFormerParent() const
{
  if (parent == nullptr || (parentWasOnStage && !parent->isOnStage()))
    return nullptr;
  return parent;
}

Widget::~Widget()
{
  if (touchListener != nullptr)
  {
    // The listener's callbacks capture this widget, so it has to be withdrawn from the dispatcher
    // before the widget is gone; dropping the reference alone might leave it registered.
    if (eventDispatcher != nullptr)
      eventDispatcher->dropListener(touchListener);
    touchListener->dropReference();
    touchListener = nullptr;
  }
  if (focusedWidgetValue == this)
    focusedWidgetValue = nullptr;
  for (auto& entry : layoutParameters)
    entry.second->dropReference();
  layoutParameters.clear();
}

Widget* Widget::make()
{
  return makePrepared<Widget>();
}

// Order matters: prepareRenderers comes first because showing the normal state and asking for the
// renderer size may both need the renderers. A derived class can therefore test its renderer once
// this returns.
bool Widget::prepare()
{
  if (!ProtectedNode::prepare())
    return false;
  prepareRenderers();
  bright = true;
  brightStyle = PressLook::Normal;
  showNormalState();
  // dispatchFocusChange calls this callback without testing it, so it has to be set from the
  // start.
  focusChangedCallback = [this](Widget* losing, Widget* gaining) { applyFocusChange(losing, gaining); };
  nextFocusCallback = nullptr;
  assignAnchor(Vector2F(0.5f, 0.5f));
  assignIgnoreContentSize(true);
  return true;
}

// ---- Mirroring ----

void Widget::assignScaleX(float value)
{
  // The mirror is stored as the sign of the node's scale and hidden from callers: a scale of 2 on
  // a mirrored widget is stored as -2, and readScaleX turns it back into 2.
  Node::assignScaleX(flippedX ? -value : value);
}

void Widget::assignScaleY(float value)
{
  Node::assignScaleY(flippedY ? -value : value);
}

void Widget::assignScale(float value)
{
  assignScaleX(value);
  assignScaleY(value);
  Node::assignScaleZ(value);
}

void Widget::assignScaleXY(float x, float y)
{
  assignScaleX(x);
  assignScaleY(y);
}

float Widget::readScaleX() const
{
  return flippedX ? -Node::readScaleX() : Node::readScaleX();
}

float Widget::readScaleY() const
{
  return flippedY ? -Node::readScaleY() : Node::readScaleY();
}

void Widget::assignFlippedX(bool on)
{
  // Read under the old flag and written back under the new one, so that only the sign of the
  // stored scale changes. With scale 1.5, mirroring stores -1.5 and readScaleX still gives 1.5.
  const float scale = readScaleX();
  flippedX = on;
  assignScaleX(scale);
}

void Widget::assignFlippedY(bool on)
{
  const float scale = readScaleY();
  flippedY = on;
  assignScaleY(scale);
}

// ---- Size and position ----

Extent2F Widget::parentSize() const
{
  return parent != nullptr ? parent->readContentExtent() : Extent2F();
}

Widget* Widget::parentWidget() const
{
  return dynamic_cast<Widget*>(parent);
}

// The requested size is remembered in customSize even when the renderer's size is the one applied.
// A value nearly equal to the current extent ends the call, which also stops needless passes
// through the children.
void Widget::assignContentExtent(const Extent2F& value)
{
  if (contentExtent.nearlyEqual(value))
    return;
  Node::assignContentExtent(value);
  customSize = value;
  if (!unifySize && ignoreContentSize)
    Node::assignContentExtent(readRendererSize());
  if (!usesLayoutComponent && onStage)
  {
    const Extent2F whole = parentSize();
    // Keeps the fraction in step with the size: 50 by 20 inside a parent of 200 by 100 gives 0.25
    // and 0.2. Off stage this is left to the refresh in enterStage.
    sizeFraction = Vector2F(widgetFractionOf(customSize.width, whole.width),
                            widgetFractionOf(customSize.height, whole.height));
  }
  sizeChanged();
}

void Widget::setSizeFractionOfParent(const Vector2F& fraction)
{
  if (usesLayoutComponent)
  {
    LayoutComponent* component = bindLayoutComponent();
    if (component == nullptr)
      return;
    component->enablePercentSize(true);
    component->assignPercentSize(fraction);
    component->reapplyLayout();
    return;
  }
  sizeFraction = fraction;
  Extent2F size = customSize;
  // Off stage the parent's size is not consulted and the custom size stands.
  if (onStage)
  {
    const Extent2F whole = parentSize();
    size = Extent2F(whole.width * fraction.x, whole.height * fraction.y);
  }
  assignContentExtent(ignoreContentSize ? readRendererSize() : size);
  // Set again because assignContentExtent has just stored its argument here, which is the
  // renderer's size when content size is ignored.
  customSize = size;
}

// Recomputes size and position for a parent of the given size. In Absolute mode the value stays
// and its fraction is derived; otherwise the fraction stays and the value is derived. With a size
// fraction of 0.25, a parent growing from 200 to 400 takes the width from 50 to 100.
void Widget::refreshFromParentSize(const Extent2F& parentExtent)
{
  if (sizeModeValue == SizeMode::Absolute)
  {
    assignContentExtent(ignoreContentSize ? readRendererSize() : customSize);
    sizeFraction = Vector2F(widgetFractionOf(customSize.width, parentExtent.width),
                            widgetFractionOf(customSize.height, parentExtent.height));
  }
  else
  {
    const Extent2F size(parentExtent.width * sizeFraction.x, parentExtent.height * sizeFraction.y);
    assignContentExtent(ignoreContentSize ? readRendererSize() : size);
    customSize = size;
  }
  Vector2F place = position;
  if (positionModeValue == SizeMode::Absolute)
  {
    // Both sides must be positive; with either one at zero the whole fraction becomes zero rather
    // than infinite.
    if (parentExtent.width > 0.0f && parentExtent.height > 0.0f)
      positionFraction = Vector2F(place.x / parentExtent.width, place.y / parentExtent.height);
    else
      positionFraction = Vector2F();
  }
  else
  {
    place = Vector2F(parentExtent.width * positionFraction.x, parentExtent.height * positionFraction.y);
  }
  assignPosition(place);
}

void Widget::assignPosition(const Vector2F& value)
{
  // The fraction follows the position only on stage and under a parent that is itself a widget.
  // Elsewhere the stored fraction is left alone.
  if (!usesLayoutComponent && onStage && parentWidget() != nullptr)
  {
    const Extent2F whole = parentSize();
    if (whole.width > 0.0f && whole.height > 0.0f)
      positionFraction = Vector2F(value.x / whole.width, value.y / whole.height);
    else
      positionFraction = Vector2F();
  }
  Node::assignPosition(value);
}

void Widget::setPositionFractionOfParent(const Vector2F& fraction)
{
  if (usesLayoutComponent)
  {
    LayoutComponent* component = bindLayoutComponent();
    if (component == nullptr)
      return;
    component->assignPositionPercentX(fraction.x);
    component->assignPositionPercentY(fraction.y);
    component->reapplyLayout();
    return;
  }
  positionFraction = fraction;
  // Before the widget is on stage only the fraction is kept; in a relative position mode,
  // enterStage turns it into a position through refreshFromParentSize.
  if (onStage && parentWidget() != nullptr)
  {
    const Extent2F whole = parentSize();
    assignPosition(Vector2F(whole.width * fraction.x, whole.height * fraction.y));
  }
}

const Vector2F& Widget::positionFractionOfParent()
{
  // With a layout component in use, the component holds the current values and the member is just
  // refreshed from it.
  if (usesLayoutComponent)
  {
    if (LayoutComponent* component = bindLayoutComponent())
      positionFraction = Vector2F(component->positionPercentX(), component->positionPercentY());
  }
  return positionFraction;
}

void Widget::chooseSizeMode(SizeMode mode)
{
  // Choosing a mode moves nothing by itself here: the value is read the next time
  // refreshFromParentSize runs.
  sizeModeValue = mode;
  if (usesLayoutComponent)
  {
    if (LayoutComponent* component = bindLayoutComponent())
    {
      component->enablePercentWidth(mode == SizeMode::Fraction);
      component->enablePercentHeight(mode == SizeMode::Fraction);
    }
  }
}

void Widget::choosePositionMode(SizeMode mode)
{
  positionModeValue = mode;
  if (usesLayoutComponent)
  {
    if (LayoutComponent* component = bindLayoutComponent())
    {
      component->enablePositionPercentX(mode != SizeMode::Absolute);
      component->enablePositionPercentY(mode != SizeMode::Absolute);
    }
  }
}

void Widget::assignIgnoreContentSize(bool ignore)
{
  // With a unified size the choice is not recorded; the custom size is applied again instead.
  if (unifySize)
  {
    assignContentExtent(customSize);
    return;
  }
  if (ignoreContentSize == ignore)
    return;
  ignoreContentSize = ignore;
  assignContentExtent(ignore ? readRendererSize() : customSize);
}

// Called when the renderer's size has changed. A widget that does not follow its renderer
// reapplies its custom size, which ends early if the extent already matches.
void Widget::adoptRendererSize(const Extent2F& rendererSize)
{
  if (ignoreContentSize || unifySize)
    assignContentExtent(rendererSize);
  else
    assignContentExtent(customSize);
}

void Widget::sizeChanged()
{
  if (usesLayoutComponent)
    return;
  // A copy: a child's refresh may change this widget's children.
  RefVector<Node> kids = children;
  for (Node* child : kids)
    if (auto* widget = dynamic_cast<Widget*>(child))
      widget->refreshFromParentSize(contentExtent);
}

LayoutComponent* Widget::bindLayoutComponent()
{
  return LayoutComponent::bindToNode(this);
}

void Widget::reapplyColourAndOpacity()
{
  assignColour(readColour());
  assignOpacity(readOpacity());
}

void Widget::enterStage()
{
  // Settles size and position against the parent before the base class takes the node on stage. A
  // layout component, when used, does this work instead.
  if (!usesLayoutComponent)
    refreshFromParentSize(parentSize());
  ProtectedNode::enterStage();
}

void Widget::leaveStage()
{
  // Stopped here for whatever subclass started it, as TextField does in its enterStage.
  stopPerFrameUpdate();
  ProtectedNode::leaveStage();
}

void Widget::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
    return;
  noteDrawn();
  // Renderers are fitted just before drawing, so several size changes within one frame cost a
  // single fit.
  fitRenderers();
  ProtectedNode::traverse(renderer, parentModelView, parentFlags);
}

// ---- Geometry ----

float Widget::leftEdge() const
{
  return readBoundingBox().origin.x;
}

float Widget::bottomEdge() const
{
  return readBoundingBox().origin.y;
}

float Widget::rightEdge() const
{
  const Box2F box = readBoundingBox();
  return box.origin.x + box.size.width;
}

float Widget::topEdge() const
{
  const Box2F box = readBoundingBox();
  return box.origin.y + box.size.height;
}

Vector2F Widget::worldPosition() const
{
  // The anchor is a fraction of the size: 0.5 and 0.5 on a widget of 100 by 40 is the local point
  // (50, 20), which is then mapped to the world.
  return mapLocalToWorld(Vector2F(anchor.x * contentExtent.width, anchor.y * contentExtent.height));
}

// ---- States ----

void Widget::assignEnabled(bool on)
{
  enabled = on;
  assignBright(on);
}

// Entering slicing saves the present choice and stops ignoring the custom size; leaving it
// restores that choice. The caller owns the saved value and must keep it between the two calls.
void Widget::followSliceSizing(bool slicing, bool& savedIgnoreSize)
{
  if (slicing)
  {
    const bool ignoring = ignoreContentSize;
    // The base operation directly: an override refuses to ignore while slicing, and would record
    // false as the choice to restore.
    Widget::assignIgnoreContentSize(false);
    savedIgnoreSize = ignoring;
  }
  else
  {
    assignIgnoreContentSize(savedIgnoreSize);
  }
}

void Widget::assignBright(bool on)
{
  bright = on;
  if (on)
  {
    brightStyle = PressLook::Normal;
    showNormalState();
  }
  else
  {
    showDisabledState();
  }
}

void Widget::assignHighlighted(bool on)
{
  if (highlighted == on)
    return;
  // Recorded even while the disabled look is shown, because handleTouchEnded reads it to tell a
  // click from an abandoned touch.
  highlighted = on;
  if (!bright)
  {
    showDisabledState();
    return;
  }
  if (on && brightStyle != PressLook::Highlighted)
  {
    brightStyle = PressLook::Highlighted;
    showPressedState();
  }
  else if (!on && brightStyle != PressLook::Normal)
  {
    brightStyle = PressLook::Normal;
    showNormalState();
  }
}

// Tracks the current run of consecutive frames in which the widget was drawn. Drawn in frames 10
// and 11, the run starts at 10; if 12 is skipped and 13 is drawn, 13 exceeds 11 + 1 and a new run
// starts there. Being disabled ends the run.
void Widget::noteDrawn()
{
  const Director* director = Director::readExisting();
  if (director == nullptr)
    return;
  const std::int64_t frame = director->readTotalFrames();
  if (!enabled)
  {
    lastDrawnFrame = -1;
    return;
  }
  // Drawn again in the same frame (by another camera) or in the next one: the run goes on.
  if (lastDrawnFrame < 0 || frame > lastDrawnFrame + 1)
    firstDrawnFrame = frame;
  lastDrawnFrame = frame;
}

bool Widget::onScreenBeforeTouch() const
{
  const Director* director = Director::readExisting();
  // Nothing is drawn without a renderer: there is no screen to have seen, and touches are taken as
  // they come.
  if (director == nullptr || director->readRenderer() == nullptr)
    return true;
  const std::int64_t frame = director->readTotalFrames();
  // The widget must have been drawn in this frame or the previous one, in a run at least two
  // frames old. With a run starting at frame 10, a touch in frame 11 is refused and one in frame
  // 12 is accepted.
  return lastDrawnFrame >= 0 && lastDrawnFrame + 1 >= frame && frame >= firstDrawnFrame + 2;
}

// Lets a modal widget claim a touch that came too early for it, so that the listener reports it as
// taken although no callback is raised. Hidden or disabled widgets, including those under such
// ancestors, do not claim it.
bool Widget::holdUnseenTouch(Touch* touch)
{
  if (!modal || !visible || !enabled || onScreenBeforeTouch())
    return false;
  for (Node* up = parent; up != nullptr; up = up->readParent())
  {
    auto* widget = dynamic_cast<Widget*>(up);
    if (!up->readVisibility() || (widget != nullptr && !widget->readEnabled()))
      return false;
  }
  if (!containsScreenPoint(touch->currentPointInScene(), Camera::readVisitingCamera(), nullptr))
    return false;
  // The listener's later callbacks compare against this id, so the rest of this touch is kept from
  // the normal handlers.
  heldTouchId = touch->readId();
  return true;
}

bool Widget::isSwallowingTouches() const
{
  return touchListener != nullptr && touchListener->isSwallowing();
}

// ---- Touches ----

void Widget::assignTouchEnabled(bool on)
{
  if (touchEnabled == on)
    return;
  touchEnabled = on;
  if (on)
  {
    touchListener = EventListenerTouchOneByOne::make();
    if (touchListener == nullptr)
    {
      touchEnabled = false;
      return;
    }
    // This reference belongs to the widget and is given back when touch is disabled or in the
    // destructor.
    touchListener->addReference();
    touchListener->assignSwallowing(true);
    // The hold is tried only after the normal handler has refused, so a touch is either handled or
    // held, not both.
    touchListener->onBegan = [this](Touch* touch, Event* event)
    { return handleTouchBegan(touch, event) || holdUnseenTouch(touch); };
    // A held touch ends where it was held: the widget never heard it begin.
    touchListener->onMoved = [this](Touch* touch, Event* event)
    {
      if (touch->readId() != heldTouchId)
        handleTouchMoved(touch, event);
    };
    touchListener->onEnded = [this](Touch* touch, Event* event)
    {
      if (touch->readId() == heldTouchId)
        heldTouchId = -1;
      else
        handleTouchEnded(touch, event);
    };
    touchListener->onCancelled = [this](Touch* touch, Event* event)
    {
      if (touch->readId() == heldTouchId)
        heldTouchId = -1;
      else
        handleTouchCancelled(touch, event);
    };
    if (eventDispatcher != nullptr)
      eventDispatcher->addListenerForNode(touchListener, this);
  }
  else
  {
    if (eventDispatcher != nullptr)
      eventDispatcher->dropListener(touchListener);
    if (touchListener != nullptr)
      touchListener->dropReference();
    touchListener = nullptr;
  }
}

bool Widget::containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const
{
  return screenPointHitsBox(point, camera, readWorldToLocalMatrix(),
                            Box2F(0.0f, 0.0f, contentExtent.width, contentExtent.height), hitPoint);
}

void Widget::passTouchToParent(TouchEventType kind, Touch* touch)
{
  Widget* up = parentWidget();
  if (!propagateTouchEvents || up == nullptr)
    return;
  // The parent's handler may release the parent, and its hitCamera is still written after the
  // call.
  const WidgetHold holdParent(up);
  // The camera is lent for the length of the call, so the parent can test points the way the
  // touched widget did.
  up->hitCamera = hitCamera;
  up->interceptChildTouch(kind, this, touch);
  up->hitCamera = nullptr;
}

// Ends a touch whose widget was taken away during its handlers. The former parent was told that
// the touch began but can no longer be found through parentWidget, so it is reached through the
// hold and told Cancelled. The hold must still be alive here.
void Widget::leaveTouchMidway(const HandlerHold& hold, Touch* touch)
{
  assignHighlighted(false);
  auto* former = dynamic_cast<Widget*>(hold.placedFormerParent());
  if (!propagateTouchEvents || former == nullptr)
    return;
  former->hitCamera = hitCamera;
  former->interceptChildTouch(TouchEventType::Cancelled, this, touch);
  former->hitCamera = nullptr;
}

void Widget::callTouchCallback(TouchEventType kind)
{
  if (!touchCallback)
    return;
  const WidgetHold hold(this);
  // A copy: the callback may replace itself while it runs.
  const TouchCallback callback = touchCallback;
  callback(this, kind);
}

// Decides whether the touch belongs to this widget, running the checks that need no geometry
// first. When it does, the order is highlight, parent, then the widget's own callback.
bool Widget::handleTouchBegan(Touch* touch, Event* event)
{
  (void)event;
  // Cleared before the first return, so that a refused touch does not leave the previous answer
  // for subclasses such as TextField to read.
  hit = false;
  if (!visible || !enabled)
    return false;
  // A click made before the widget was on screen (a window still opening, a button just shown or
  // enabled) was aimed at what the player saw there, not at it.
  if (!onScreenBeforeTouch())
    return false;
  for (Node* up = parent; up != nullptr; up = up->readParent())
  {
    auto* widget = dynamic_cast<Widget*>(up);
    if (widget != nullptr && !widget->readEnabled())
      return false;
  }
  for (Node* up = parent; up != nullptr; up = up->readParent())
    if (!up->readVisibility())
      return false;
  touchBeganPointValue = touch->currentPointInScene();
  const Camera* camera = Camera::readVisitingCamera();
  if (!containsScreenPoint(touchBeganPointValue, camera, nullptr))
    return false;

  // Every clipping layout above must contain the point as well.
  Widget* w = this;
  // Climbs from one clipping ancestor to the next. For a widget in a clipping list inside a
  // clipping panel, the first pass tests the list, the second the panel, and the third finds no
  // clipper and stops.
  for (;;)
  {
    w->affectedByClipping = false;
    Layout* clipper = nullptr;
    for (Node* up = w->readParent(); up != nullptr; up = up->readParent())
    {
      auto* layout = dynamic_cast<Layout*>(up);
      if (layout != nullptr && layout->clipsChildren())
      {
        clipper = layout;
        break;
      }
    }
    if (clipper == nullptr)
      break;
    w->affectedByClipping = true;
    const Camera* testCamera = camera != nullptr ? camera : w->hitCamera;
    if (!clipper->containsScreenPoint(touchBeganPointValue, testCamera, nullptr))
      return false;
    w = clipper;
  }

  // Kept for the whole touch: later moves are tested with the camera that was in use when it
  // began.
  hitCamera = camera;
  hit = true;
  const HandlerHold hold(this);
  assignHighlighted(true);
  passTouchToParent(TouchEventType::Began, touch);
  if (hold.stillPlaced())
    callTouchCallback(TouchEventType::Began);
  if (!hold.stillPlaced())
    leaveTouchMidway(hold, touch);
  // The touch was accepted, so it is claimed even if a callback has taken the widget away
  // meanwhile.
  return true;
}

void Widget::handleTouchMoved(Touch* touch, Event* event)
{
  (void)event;
  const HandlerHold hold(this);
  touchMovedPointValue = touch->currentPointInScene();
  // The highlight follows the finger in and out of the widget, and its last state decides how
  // handleTouchEnded finishes.
  assignHighlighted(containsScreenPoint(touchMovedPointValue, hitCamera, nullptr));
  passTouchToParent(TouchEventType::Moved, touch);
  if (hold.stillPlaced())
    callTouchCallback(TouchEventType::Moved);
  if (!hold.stillPlaced())
    leaveTouchMidway(hold, touch);
}

void Widget::handleTouchEnded(Touch* touch, Event* event)
{
  (void)event;
  const HandlerHold hold(this);
  touchEndedPointValue = touch->currentPointInScene();
  // The parent hears first, and may clear the highlight; the touch then ends as abandoned instead
  // of as a click.
  passTouchToParent(TouchEventType::Ended, touch);
  if (!hold.stillPlaced())
  {
    // Taken away by what the parent raised: no press is confirmed, but it must not look pressed.
    assignHighlighted(false);
    return;
  }
  if (highlighted)
  {
    assignHighlighted(false);
    confirmTouch();
  }
  else
  {
    abandonTouch();
  }
}

void Widget::handleTouchCancelled(Touch* touch, Event* event)
{
  (void)event;
  const HandlerHold hold(this);
  passTouchToParent(TouchEventType::Cancelled, touch);
  assignHighlighted(false);
  if (hold.stillPlaced())
    abandonTouch();
}

// Runs focus change, touch callback and click callback in that order, checking the placement
// between them, so that a widget removed by one step does not get the next.
void Widget::confirmTouch()
{
  const HandlerHold hold(this);
  if (focusEnabled && focusedWidgetValue != this)
  {
    dispatchFocusChange(focusedWidgetValue, this);
    if (!hold.stillPlaced())
      return;
  }
  callTouchCallback(TouchEventType::Ended);
  if (!clickCallback || !hold.stillPlaced())
    return;
  // A copy, since the click callback may assign a new one to this widget while it runs.
  const ClickCallback callback = clickCallback;
  callback(this);
}

void Widget::abandonTouch()
{
  callTouchCallback(TouchEventType::Cancelled);
}

// The base version only hands the touch further up, naming the original sender, until a parent is
// not a widget. Overrides can act on it on the way.
void Widget::interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch)
{
  Widget* up = parentWidget();
  if (up == nullptr)
    return;
  const WidgetHold holdParent(up);
  up->hitCamera = hitCamera;
  up->interceptChildTouch(kind, sender, touch);
  up->hitCamera = nullptr;
}

// ---- Layout parameters ----

void Widget::storeLayoutParameter(LayoutParameter* parameter)
{
  if (parameter == nullptr)
    return;
  const auto kind = static_cast<std::int32_t>(parameter->kind());
  // Taken before the old entry is dropped, so that storing the same parameter again does not free
  // it in between.
  parameter->addReference();
  auto found = layoutParameters.find(kind);
  if (found != layoutParameters.end())
  {
    found->second->dropReference();
    found->second = parameter;
  }
  else
  {
    layoutParameters.emplace(kind, parameter);
  }
  // One parameter is kept per kind, and the kind stored last becomes the one readLayoutParameter
  // returns.
  layoutParameterKind = kind;
}

LayoutParameter* Widget::readLayoutParameter() const
{
  auto found = layoutParameters.find(layoutParameterKind);
  return found != layoutParameters.end() ? found->second : nullptr;
}

LayoutParameter* Widget::readLayoutParameterOfKind(LayoutParameter::Kind kind) const
{
  auto found = layoutParameters.find(static_cast<std::int32_t>(kind));
  return found != layoutParameters.end() ? found->second : nullptr;
}

// ---- Focus ----

void Widget::dispatchFocusChange(Widget* losing, Widget* gaining)
{
  // A caller may name a widget that does not have the focus; the one recorded as focused is then
  // taken as the loser.
  if (losing != nullptr && !losing->focused)
    losing = focusedWidgetValue;
  if (losing == gaining)
    return;
  // Both callbacks get the same pair. With the default applyFocusChange the second call repeats
  // the same assignments, so the result does not depend on which of them runs.
  if (gaining != nullptr)
    gaining->focusChangedCallback(losing, gaining);
  if (losing != nullptr)
    losing->focusChangedCallback(losing, gaining);
  if (director != nullptr && director->readEventDispatcher() != nullptr)
  {
    EventFocus event(losing, gaining);
    director->readEventDispatcher()->dispatchEvent(&event);
  }
}

void Widget::applyFocusChange(Widget* losing, Widget* gaining)
{
  // Clearing comes before setting, and the recorded widget changes only when there is a gaining
  // one.
  if (losing != nullptr)
    losing->focused = false;
  if (gaining != nullptr)
  {
    gaining->focused = true;
    focusedWidgetValue = gaining;
  }
}

void Widget::takeFocus()
{
  if (focusedWidgetValue != this)
    dispatchFocusChange(focusedWidgetValue, this);
}

// A callback's choice comes first and moves the focus at once. Otherwise the search goes to the
// parent if it is a layout, then to the current widget if that is one; failing both, the current
// widget is returned unchanged.
Widget* Widget::findNextFocus(FocusDirection direction, Widget* current)
{
  if (nextFocusCallback && nextFocusCallback(direction) != nullptr)
  {
    Widget* chosen = nextFocusCallback(direction);
    dispatchFocusChange(this, chosen);
    return chosen;
  }
  auto* currentLayout = dynamic_cast<Layout*>(current);
  if (focused || currentLayout != nullptr)
  {
    if (auto* parentLayout = dynamic_cast<Layout*>(parent))
      return parentLayout->findNextFocus(direction, current);
    if (currentLayout != nullptr)
      return currentLayout->findNextFocus(direction, current);
    return current;
  }
  return current;
}

// ---- Cloning ----

Widget* Widget::makeBlankCopy()
{
  return Widget::make();
}

Widget* Widget::duplicate()
{
  Widget* copy = makeBlankCopy();
  if (copy == nullptr)
    return nullptr;
  // Properties go before children, so that the children are attached to a widget that already has
  // its size.
  copy->copyWidgetProperties(this);
  copy->cloneChildWidgets(this);
  return copy;
}

void Widget::cloneChildWidgets(Widget* model)
{
  // Only children that are widgets are cloned; plain nodes among them are skipped, and the
  // recursion carries the same rule down the tree.
  RefVector<Node> kids = model->readChildren();
  for (Node* child : kids)
  {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr)
      continue;
    Widget* copy = widget->makeBlankCopy();
    if (copy == nullptr)
      continue;
    copy->copyWidgetProperties(widget);
    copy->cloneChildWidgets(widget);
    attachChild(copy);
  }
}

void Widget::copyWidgetProperties(Widget* model)
{
  if (model == nullptr)
    return;
  assignEnabled(model->enabled);
  assignVisibility(model->visible);
  // Follows assignEnabled, which sets the brightness to match the enabled state and would
  // otherwise overwrite a different one.
  assignBright(model->bright);
  assignTouchEnabled(model->touchEnabled);
  storeLocalDepth(model->localDepth);
  assignTag(model->tag);
  assignName(model->name);
  actionTagValue = model->actionTagValue;
  // Written directly, since assignIgnoreContentSize would resize the copy before its content
  // exists.
  ignoreContentSize = model->ignoreContentSize;
  assignContentExtent(model->contentExtent);
  // Comes after assignContentExtent, which stores the applied extent as the custom size; the
  // model's two sizes may differ.
  customSize = model->customSize;
  sizeModeValue = model->sizeModeValue;
  sizeFraction = model->sizeFraction;
  positionModeValue = model->positionModeValue;
  positionFraction = model->positionFraction;
  assignPosition(model->position);
  assignAnchor(model->anchor);
  assignScaleX(model->readScaleX());
  assignScaleY(model->readScaleY());
  assignRotation(model->readRotation());
  assignRotationSkewX(model->readRotationSkewX());
  assignRotationSkewY(model->readRotationSkewY());
  // The scales copied above are the values without the mirror's sign, and this call keeps them
  // while adding the sign, so a mirrored model is not mirrored twice.
  assignFlippedX(model->flippedX);
  assignFlippedY(model->flippedY);
  assignColour(model->readColour());
  assignOpacity(model->readOpacity());
  assignColourCascading(model->isColourCascading());
  assignOpacityCascading(model->isOpacityCascading());
  touchCallback = model->touchCallback;
  clickCallback = model->clickCallback;
  focused = model->focused;
  focusEnabled = model->focusEnabled;
  propagateTouchEvents = model->propagateTouchEvents;
  // The subclass part runs once the sizing choices are in place, because TextField resizes itself
  // from its label there and relies on them.
  copyKindProperties(model);
  for (auto& entry : model->layoutParameters)
    storeLayoutParameter(entry.second->duplicate());
}

} // namespace engine::ui
