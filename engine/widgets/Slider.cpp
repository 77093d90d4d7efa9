/*
 * Keeps one integer value and draws it twice, as the ball's position and as the visible width of
 * the progress image. Image and size changes only raise pending flags; fitRenderers later scales
 * both renderers, the bar first because it sets the length the value is measured against. A new
 * value goes through refreshVisual and then raise, whose handlers may leave the slider no longer
 * in place, so the touch code asks its HandlerHold before going on. Full image sizes are stored at
 * load time, since a partial value narrows the progress sprite.
 */
#include "engine/widgets/Slider.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/SpriteShading.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>
#include <cmath>

namespace engine::ui
{

namespace slider_detail
{
const ObjectFactory::TypeEntry sliderFactoryEntry("Slider", &Slider::makeInstance);

// An empty name clears the renderer. Kind 0 takes the name as a file and kind 1 as a sprite frame;
// with another kind the renderer keeps what it shows.
void loadRenderer(Scale9Sprite* renderer, const std::string& name, std::int32_t kind)
{
  if (name.empty())
  {
    renderer->resetRendering();
    return;
  }
  if (kind == 0)
    renderer->prepareFromFile(name);
  else if (kind == 1)
    renderer->prepareFromFrameName(name);
}
} // namespace slider_detail

Slider::Slider()
{
  assignTouchEnabled(true);
}

Slider::~Slider() = default;

Slider* Slider::make()
{
  return makePrepared<Slider>();
}

void Slider::prepareRenderers()
{
  bar = Scale9Sprite::make();
  progress = Scale9Sprite::make();
  ballNormalSprite = Sprite::make();
  ballPressedSprite = Sprite::make();
  ballDisabledSprite = Sprite::make();
  // One node carries the three ball sprites, so refreshVisual moves them with a single position
  // and the press states only have to switch visibility.
  ballNode = Node::make();
  if (bar == nullptr || progress == nullptr || ballNormalSprite == nullptr || ballPressedSprite == nullptr ||
      ballDisabledSprite == nullptr || ballNode == nullptr)
    return;
  bar->assignSliceEnabled(false);
  progress->assignSliceEnabled(false);
  // The anchor sits at the middle of the left edge, so a wider progress sprite grows to the right
  // while its left end stays at x = 0.
  progress->assignAnchor(Vector2F(0.0f, 0.5f));
  attachProtectedChildWithTag(bar, -2, -1);
  attachProtectedChildWithTag(progress, -2, -1);
  ballPressedSprite->assignVisibility(false);
  ballDisabledSprite->assignVisibility(false);
  ballNode->attachChild(ballNormalSprite);
  ballNode->attachChild(ballPressedSprite);
  ballNode->attachChild(ballDisabledSprite);
  ballNode->assignColourCascading(true);
  ballNode->assignOpacityCascading(true);
  attachProtectedChildWithTag(ballNode, -1, -1);
}

Node* Slider::readRendererNode()
{
  return bar;
}

Extent2F Slider::readRendererSize() const
{
  return bar != nullptr ? bar->readContentExtent() : Extent2F();
}

// ---- Images ----

void Slider::useBarImage(const std::string& name, std::int32_t kind)
{
  // Name and kind are kept even when the renderers do not exist yet and nothing can be loaded.
  barName = name;
  barKind = kind;
  if (bar == nullptr)
    return;
  slider_detail::loadRenderer(bar, name, kind);
  // A slider with a fixed but still empty size takes the size of its first bar image; a size set
  // earlier stays.
  if (!ignoreContentSize && customSize.nearlyEqual(Extent2F()))
    customSize = bar->readContentExtent();
  reapplyColourAndOpacity();
  barFitPending = true;
  progressFitPending = true;
  adoptRendererSize(bar->readContentExtent());
  barImageSize = bar->readContentExtent();
  barImageRect = bar->readRect();
}

void Slider::useProgressBarImage(const std::string& name, std::int32_t kind)
{
  progressName = name;
  progressKind = kind;
  if (progress == nullptr)
    return;
  slider_detail::loadRenderer(progress, name, kind);
  reapplyColourAndOpacity();
  progress->assignAnchor(Vector2F(0.0f, 0.5f));
  // The full size and rectangle must be read here, straight after loading: refreshVisual later
  // cuts the sprite's rectangle down to the filled share, and its extent would then give a partial
  // width.
  progressImageSize = progress->readContentExtent();
  progressImageRect = progress->readRect();
  progressFitPending = true;
}

void Slider::loadBallImage(Sprite* sprite, const std::string& name, std::int32_t kind)
{
  if (sprite == nullptr)
    return;
  if (name.empty())
    sprite->prepare();
  else if (kind == 0)
    sprite->assignTextureFile(name);
  else if (kind == 1)
    sprite->assignFrameNamed(name);
  reapplyColourAndOpacity();
}

void Slider::useBallNormalImage(const std::string& name, std::int32_t kind)
{
  ballNormalName = name;
  ballNormalKind = kind;
  loadBallImage(ballNormalSprite, name, kind);
}

void Slider::useBallPressedImage(const std::string& name, std::int32_t kind)
{
  ballPressedName = name;
  ballPressedKind = kind;
  loadBallImage(ballPressedSprite, name, kind);
  // The flag follows the name alone. An empty name brings back the zoomed normal ball as the
  // pressed look.
  pressedLoaded = !name.empty();
}

void Slider::useBallDisabledImage(const std::string& name, std::int32_t kind)
{
  ballDisabledName = name;
  ballDisabledKind = kind;
  loadBallImage(ballDisabledSprite, name, kind);
  disabledLoaded = !name.empty();
}

// ---- Nine-slicing ----

void Slider::assignNineSliceEnabled(bool on)
{
  if (nineSlice == on || bar == nullptr || progress == nullptr)
    return;
  nineSlice = on;
  bar->assignSliceEnabled(on);
  progress->assignSliceEnabled(on);
  if (on)
  {
    // The current setting is read before it is switched off, so that turning slicing off can
    // restore it: true becomes false while sliced, with true kept in savedIgnoreSize.
    const bool ignoring = ignoreContentSize;
    Widget::assignIgnoreContentSize(false);
    savedIgnoreSize = ignoring;
  }
  else
  {
    Widget::assignIgnoreContentSize(savedIgnoreSize);
  }
  // The insets are clamped against the present extents before they are handed to the renderers as
  // cap insets below.
  barInsets = WidgetUtils::clampSliceInsets(barInsets, bar->readContentExtent());
  progressInsets = WidgetUtils::clampSliceInsets(progressInsets, progress->readContentExtent());
  if (on)
  {
    // Slicing starts again from the stored whole-image rectangles, because the progress sprite may
    // at this point show only its filled part.
    bar->assignTextureRectFull(barImageRect, bar->isRectRotated(), barImageSize);
    bar->assignCapInsets(barInsets);
    progress->assignTextureRectFull(progressImageRect, progress->isRectRotated(), progressImageSize);
    progress->assignCapInsets(progressInsets);
  }
  barFitPending = true;
  progressFitPending = true;
}

void Slider::assignIgnoreContentSize(bool ignore)
{
  // A sliced slider needs a size of its own to stretch to, so a request to ignore it is dropped
  // and savedIgnoreSize stays as it was. A request for false goes through and also replaces the
  // saved setting.
  if (nineSlice && ignore)
    return;
  Widget::assignIgnoreContentSize(ignore);
  savedIgnoreSize = ignore;
}

// ---- Value ----

void Slider::raise(EventType type)
{
  const HandlerHold hold(this);
  if (sliderCallback)
  {
    // The handler runs from a local copy, so it may replace or clear sliderCallback without
    // destroying the function object that is still running.
    const SliderCallback callback = sliderCallback;
    callback(this, type);
    if (!hold.stillPlaced())
      return;
  }
  if (eventCallback)
  {
    const Widget::EventCallback callback = eventCallback;
    callback(this, 0);
  }
}

// Clamps to 0..maxPercent, so with a maximum of 100 a value of 130 becomes 100 and -5 becomes 0.
// An unchanged value returns early and raises no event, which also stops a handler that sets the
// same value again from recursing.
void Slider::moveToPercent(std::int32_t value)
{
  const std::int32_t p = std::max(std::min(value, maxPercent), 0);
  if (p == percent)
    return;
  percent = p;
  refreshVisual();
  raise(EventType::ValueChanged);
}

void Slider::refreshVisual()
{
  if (ballNode == nullptr || progress == nullptr)
    return;
  // With percent 25 of 100 and a bar length of 200, the ratio is 0.25 and the ball stands at x =
  // 50. A maximum below 1 gives ratio 0 instead of a division by zero.
  const float ratio = maxPercent >= 1 ? static_cast<float>(percent) / static_cast<float>(maxPercent) : 0.0f;
  const float x = ratio * barLengthValue;
  ballNode->assignPosition(Vector2F(x, contentExtent.height * 0.5f));
  if (nineSlice)
  {
    // A sliced progress bar is resized rather than cropped, so its end caps stay whole at each
    // value.
    progress->assignPreferredSize(Extent2F(x, contentExtent.height));
    return;
  }
  Box2F r = progress->readRect();
  // The width comes from the full image, not from the current rectangle, so repeated calls do not
  // shrink it further. An 80 wide image at ratio 0.25 shows 20; scaled by 200 / 80 = 2.5 it covers
  // 50, which is where the ball stands.
  r.size.width = ratio * progressImageSize.width;
  progress->assignTextureRectFull(r, progress->isRectRotated(), r.size);
}

// ---- Fitting ----

void Slider::sizeChanged()
{
  Widget::sizeChanged();
  // Only the flags are set here; the scaling waits for fitRenderers, so several size changes in a
  // row cost one fit.
  barFitPending = true;
  progressFitPending = true;
}

void Slider::fitRenderers()
{
  if (barFitPending)
  {
    // The bar goes first: refreshBarScale writes barLengthValue, which refreshVisual reads when
    // the progress is fitted.
    refreshBarScale();
    barFitPending = false;
  }
  if (progressFitPending)
  {
    refreshProgressBarScale();
    progressFitPending = false;
  }
}

void Slider::refreshBarScale()
{
  if (bar == nullptr)
    return;
  // The length is the width of the slider's content, not of the bar image, so that it matches the
  // local x that percentAt divides by it.
  barLengthValue = contentExtent.width;
  if (unifySize)
  {
    bar->assignPreferredSize(contentExtent);
  }
  else if (ignoreContentSize)
  {
    bar->assignScale(1.0f);
  }
  else if (nineSlice)
  {
    bar->assignPreferredSize(contentExtent);
    bar->assignScale(1.0f);
  }
  else if (barImageSize.width <= 0.0f || barImageSize.height <= 0.0f)
  {
    bar->assignScale(1.0f);
  }
  else
  {
    // The image is stretched to fill the content on each axis separately; an image of 80 by 10 in
    // a content of 200 by 20 gets the scales 2.5 and 2.
    bar->assignScaleX(contentExtent.width / barImageSize.width);
    bar->assignScaleY(contentExtent.height / barImageSize.height);
  }
  bar->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
  refreshVisual();
}

void Slider::refreshProgressBarScale()
{
  if (progress == nullptr)
    return;
  const bool noImage = progressImageSize.width <= 0.0f || progressImageSize.height <= 0.0f;
  if (unifySize)
  {
    progress->assignPreferredSize(contentExtent);
  }
  else if (ignoreContentSize)
  {
    // Without a progress image there is nothing to scale; a zero divisor would poison the sprite.
    if (!nineSlice && !noImage)
    {
      // The divisor is the stored full width. The sprite's current width already reflects the
      // value and would cancel the cropping.
      progress->assignScaleX(contentExtent.width / progressImageSize.width);
      progress->assignScaleY(contentExtent.height / progressImageSize.height);
    }
    else if (!nineSlice)
    {
      progress->assignScale(1.0f);
    }
  }
  else if (nineSlice)
  {
    progress->assignPreferredSize(contentExtent);
    progress->assignScale(1.0f);
  }
  else if (noImage)
  {
    progress->assignScale(1.0f);
    return;
  }
  else
  {
    progress->assignScaleX(contentExtent.width / progressImageSize.width);
    progress->assignScaleY(contentExtent.height / progressImageSize.height);
  }
  progress->assignPosition(Vector2F(0.0f, contentExtent.height * 0.5f));
  refreshVisual();
}

// ---- Touch ----

bool Slider::containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const
{
  (void)hitPoint;
  // The ball is tested as well as the bar because it may reach beyond the bar's box. The normal
  // sprite stands for the ball in each press state, even while it is hidden, and hitPoint is left
  // unwritten.
  if (ballNormalSprite != nullptr)
  {
    const Extent2F& size = ballNormalSprite->readContentExtent();
    if (screenPointHitsBox(point, camera, ballNormalSprite->readWorldToLocalMatrix(),
                           Box2F(0.0f, 0.0f, size.width, size.height), nullptr))
      return true;
  }
  if (bar == nullptr)
    return false;
  const Extent2F& size = bar->readContentExtent();
  return screenPointHitsBox(point, camera, bar->readWorldToLocalMatrix(),
                            Box2F(0.0f, 0.0f, size.width, size.height), nullptr);
}

bool Slider::percentAt(const Vector2F& scenePoint, std::int32_t* result) const
{
  // NaN marks a point that was not filled in. The base class test is named explicitly because the
  // slider's override writes no hit point.
  Vector3F local(std::nanf(""), 0.0f, 0.0f);
  // The widget's own hit test gives the point in the slider's space whether or not it falls inside.
  Widget::containsScreenPoint(scenePoint, hitCamera, &local);
  // Without a bar length or a point on the slider's plane there is no position to take.
  if (!(barLengthValue > 0.0f) || !std::isfinite(local.x))
    return false;
  // At local x = 51 on a bar of 200 with maximum 100, raw is 25.5 and the cast drops the fraction
  // to give 25. Points left of the bar clamp to 0 and points right of it to the maximum.
  const float raw = local.x / barLengthValue * static_cast<float>(maxPercent);
  const float clamped = std::clamp(raw, 0.0f, static_cast<float>(maxPercent));
  *result = static_cast<std::int32_t>(clamped);
  return true;
}

bool Slider::handleTouchBegan(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  const bool taken = Widget::handleTouchBegan(touch, event);
  // Both the hit flag and the touch point are read only after the base handler has run.
  if (!hit || !hold.stillPlaced())
    return taken;
  std::int32_t p = percent;
  if (percentAt(touchBeganPointValue, &p) && p != percent)
  {
    // The value is stored directly, as percentAt has already clamped it. ValueChanged is raised
    // before Grabbed, so a handler for the grab sees the new value.
    percent = p;
    refreshVisual();
    raise(EventType::ValueChanged);
  }
  if (hold.stillPlaced())
    raise(EventType::Grabbed);
  if (!hold.stillPlaced())
    leaveTouchMidway(hold, touch);
  return taken;
}

void Slider::handleTouchMoved(Touch* touch, Event* event)
{
  (void)event;
  const HandlerHold hold(this);
  // The base handler is not called for moves. A drag that goes past either end keeps its hold,
  // with the value resting at 0 or the maximum.
  touchMovedPointValue = touch->currentPointInScene();
  std::int32_t p = percent;
  if (percentAt(touchMovedPointValue, &p) && p != percent)
  {
    percent = p;
    refreshVisual();
    raise(EventType::ValueChanged);
  }
  if (!hold.stillPlaced())
    leaveTouchMidway(hold, touch);
}

void Slider::handleTouchEnded(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  // The base handler runs first and may itself lead to handlers, hence the check before Released
  // is raised.
  Widget::handleTouchEnded(touch, event);
  if (hold.stillPlaced())
    raise(EventType::Released);
}

void Slider::handleTouchCancelled(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  Widget::handleTouchCancelled(touch, event);
  if (hold.stillPlaced())
    raise(EventType::GrabCancelled);
}

// ---- Press states ----

void Slider::showNormalState()
{
  if (ballNormalSprite == nullptr)
    return;
  ballNormalSprite->assignVisibility(true);
  ballPressedSprite->assignVisibility(false);
  ballDisabledSprite->assignVisibility(false);
  // Undoes the grey program and the zoom that the disabled and pressed states may have left on the
  // normal sprite.
  shadeSprite(ballNormalSprite, false);
  ballNormalSprite->assignScaleXY(ballScaleX, ballScaleY);
}

void Slider::showPressedState()
{
  if (ballNormalSprite == nullptr)
    return;
  shadeSprite(ballNormalSprite, false);
  if (pressedLoaded)
  {
    ballNormalSprite->assignVisibility(false);
    ballPressedSprite->assignVisibility(true);
    ballDisabledSprite->assignVisibility(false);
  }
  else
  {
    // Without a pressed image the normal ball grows instead, from scale 1.0 to 1.1 with the
    // default zoom.
    ballNormalSprite->assignScaleXY(ballScaleX + ballZoom, ballScaleY + ballZoom);
  }
}

void Slider::showDisabledState()
{
  if (ballNormalSprite == nullptr)
    return;
  if (disabledLoaded)
  {
    ballNormalSprite->assignVisibility(false);
    ballDisabledSprite->assignVisibility(true);
  }
  else
  {
    // Without a disabled image the normal ball stays visible and is drawn in grey.
    shadeSprite(ballNormalSprite, true);
    ballNormalSprite->assignVisibility(true);
  }
  ballNormalSprite->assignScaleXY(ballScaleX, ballScaleY);
  ballPressedSprite->assignVisibility(false);
}

// ---- Copying ----

void Slider::copyKindProperties(Widget* model)
{
  // A model of another kind, or a slider without renderers on either side, leaves this one
  // untouched.
  auto* other = dynamic_cast<Slider*>(model);
  if (other == nullptr || bar == nullptr || other->bar == nullptr)
    return;
  savedIgnoreSize = other->savedIgnoreSize;
  assignNineSliceEnabled(other->nineSlice);
  other->bar->copyLookTo(bar);
  reapplyColourAndOpacity();
  barFitPending = true;
  progressFitPending = true;
  adoptRendererSize(bar->readContentExtent());
  barImageSize = bar->readContentExtent();
  barImageRect = bar->readRect();
  other->progress->copyLookTo(progress);
  // The model's progress may show only its filled share; the copy starts from the whole image.
  progress->assignTextureRectFull(other->progressImageRect, progress->isRectRotated(),
                                  other->progressImageSize);
  reapplyColourAndOpacity();
  progress->assignAnchor(Vector2F(0.0f, 0.5f));
  // Read back once the whole rectangle is in place, so that later cropping and scaling start from
  // the full image.
  progressImageSize = progress->readContentExtent();
  progressImageRect = progress->readRect();
  progressFitPending = true;
  ballNormalSprite->assignFrame(other->ballNormalSprite->readFrame());
  reapplyColourAndOpacity();
  ballPressedSprite->assignFrame(other->ballPressedSprite->readFrame());
  reapplyColourAndOpacity();
  ballDisabledSprite->assignFrame(other->ballDisabledSprite->readFrame());
  reapplyColourAndOpacity();
  moveToPercent(std::min(other->percent, maxPercent));
  maxPercent = other->maxPercent;
  pressedLoaded = other->pressedLoaded;
  disabledLoaded = other->disabledLoaded;
  sliderCallback = other->sliderCallback;
  eventCallback = other->eventCallback;
}

} // namespace engine::ui
