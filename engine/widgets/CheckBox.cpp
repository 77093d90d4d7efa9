/*
 * Draws a box with a tick over it from a set of sprites, showing some and hiding others for the
 * normal, pressed and disabled states, and flips the tick when a touch ends. Loading an image
 * fills one sprite and marks it in fitPending; fitRenderers later clears the mark, scales the
 * sprite to the widget and centres it. The box sprite alone decides the widget's natural size, and
 * its fitted scale is the base for the pressed zoom. CheckBox adds the touch handling: it changes
 * the state first and then tells the callback.
 */
#include "engine/widgets/CheckBox.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/SpriteShading.h"

namespace engine::ui
{

namespace
{
const ObjectFactory::TypeEntry checkBoxFactoryEntry("CheckBox", []() -> Ref* { return CheckBox::make(); });

} // namespace

bool AbstractCheckButton::prepare()
{
  if (!Widget::prepare())
    return false;
  // The flag starts as true, so a freshly built widget takes this branch and leaves with the flag
  // and the tick sprite's visibility agreeing on unticked.
  if (ticked)
  {
    ticked = false;
    if (renderers[tick] != nullptr)
      renderers[tick]->assignVisibility(false);
  }
  return true;
}

bool AbstractCheckButton::prepareWithImages(const std::string& boxName, const std::string& boxPressedName,
                                            const std::string& tickName, const std::string& boxDisabledName,
                                            const std::string& tickDisabledName, std::int32_t kind)
{
  if (!AbstractCheckButton::prepare())
    return false;
  useImages(boxName, boxPressedName, tickName, boxDisabledName, tickDisabledName, kind);
  return true;
}

void AbstractCheckButton::prepareRenderers()
{
  for (Sprite*& renderer : renderers)
  {
    renderer = Sprite::make();
    if (renderer != nullptr)
      attachProtectedChildWithTag(renderer, -1, -1);
  }
}

Node* AbstractCheckButton::readRendererNode()
{
  return renderers[box];
}

Extent2F AbstractCheckButton::readRendererSize() const
{
  return renderers[box] != nullptr ? renderers[box]->readContentExtent() : Extent2F();
}

void AbstractCheckButton::setTicked(bool on)
{
  if (ticked == on)
    return;
  ticked = on;
  if (renderers[tick] != nullptr)
    renderers[tick]->assignVisibility(on);
}

void AbstractCheckButton::useImages(const std::string& boxName, const std::string& boxPressedName,
                                    const std::string& tickName, const std::string& boxDisabledName,
                                    const std::string& tickDisabledName, std::int32_t kind)
{
  useBoxImage(boxName, kind);
  useBoxPressedImage(boxPressedName, kind);
  useTickImage(tickName, kind);
  useBoxDisabledImage(boxDisabledName, kind);
  useTickDisabledImage(tickDisabledName, kind);
}

void AbstractCheckButton::loadInto(std::size_t which, const std::string& name, std::int32_t kind)
{
  Sprite* sprite = renderers[which];
  if (sprite == nullptr)
    return;
  // Kind 1 names a sprite frame and kind 0 a texture file; with another value the sprite keeps its
  // image but is still queued for fitting.
  if (kind == 1)
    sprite->assignFrameNamed(name);
  else if (kind == 0)
    sprite->assignTextureFile(name);
  reapplyColourAndOpacity();
  fitPending[which] = true;
}

void AbstractCheckButton::useBoxImage(const std::string& name, std::int32_t kind)
{
  names[box] = name;
  kinds[box] = kind;
  loadInto(box, name, kind);
  // Only the box feeds the widget's size; the other sprites are fitted to whatever size results.
  adoptRendererSize(readRendererSize());
}

void AbstractCheckButton::useTickImage(const std::string& name, std::int32_t kind)
{
  names[tick] = name;
  kinds[tick] = kind;
  loadInto(tick, name, kind);
}

void AbstractCheckButton::useBoxPressedImage(const std::string& name, std::int32_t kind)
{
  names[boxPressed] = name;
  kinds[boxPressed] = kind;
  // An empty name clears the flag and leaves the sprite's old image alone; showPressedState then
  // zooms the box instead of swapping it.
  boxPressedLoaded = !name.empty();
  if (boxPressedLoaded)
    loadInto(boxPressed, name, kind);
}

void AbstractCheckButton::useBoxDisabledImage(const std::string& name, std::int32_t kind)
{
  names[boxDisabled] = name;
  kinds[boxDisabled] = kind;
  boxDisabledLoaded = !name.empty();
  if (boxDisabledLoaded)
    loadInto(boxDisabled, name, kind);
}

void AbstractCheckButton::useTickDisabledImage(const std::string& name, std::int32_t kind)
{
  names[tickDisabled] = name;
  kinds[tickDisabled] = kind;
  tickDisabledLoaded = !name.empty();
  if (tickDisabledLoaded)
    loadInto(tickDisabled, name, kind);
}

void AbstractCheckButton::applyShaders(bool grey)
{
  shadeSprite(renderers[box], grey);
  shadeSprite(renderers[tick], grey);
}

void AbstractCheckButton::showNormalState()
{
  // One missing sprite cancels the whole change, so the lines below can dereference each slot.
  for (Sprite* sprite : renderers)
    if (sprite == nullptr)
      return;
  renderers[box]->assignVisibility(true);
  renderers[boxPressed]->assignVisibility(false);
  renderers[boxDisabled]->assignVisibility(false);
  renderers[tickDisabled]->assignVisibility(false);
  applyShaders(false);
  renderers[box]->assignScaleXY(boxScaleX, boxScaleY);
  // The tick takes the box's scale for now, which undoes the pressed zoom; when ticked, the mark
  // set below makes the next fit give it a scale from its own image size.
  renderers[tick]->assignScaleXY(boxScaleX, boxScaleY);
  if (ticked)
  {
    renderers[tick]->assignVisibility(true);
    fitPending[tick] = true;
  }
}

void AbstractCheckButton::showPressedState()
{
  for (Sprite* sprite : renderers)
    if (sprite == nullptr)
      return;
  applyShaders(false);
  if (boxPressedLoaded)
  {
    renderers[box]->assignVisibility(false);
    renderers[boxPressed]->assignVisibility(true);
    renderers[boxDisabled]->assignVisibility(false);
    renderers[tickDisabled]->assignVisibility(false);
    return;
  }
  // The zoom is added, not multiplied: with 0.1, a fitted scale of 1.0 becomes 1.1 and one of 3.0
  // becomes 3.1. Starting from the stored scale keeps repeated calls from growing the box.
  renderers[box]->assignScaleXY(boxScaleX + zoom, boxScaleY + zoom);
  renderers[tick]->assignScaleXY(boxScaleX + zoom, boxScaleY + zoom);
}

void AbstractCheckButton::showDisabledState()
{
  for (Sprite* sprite : renderers)
    if (sprite == nullptr)
      return;
  // Both disabled images are needed for the swap; with just one loaded, the ordinary sprites are
  // greyed instead.
  if (boxDisabledLoaded && tickDisabledLoaded)
  {
    renderers[box]->assignVisibility(false);
    renderers[boxDisabled]->assignVisibility(true);
  }
  else
  {
    applyShaders(true);
  }
  renderers[boxPressed]->assignVisibility(false);
  renderers[tick]->assignVisibility(false);
  renderers[box]->assignScaleXY(boxScaleX, boxScaleY);
  renderers[tick]->assignScaleXY(boxScaleX, boxScaleY);
  if (ticked)
  {
    renderers[tickDisabled]->assignVisibility(true);
    fitPending[tickDisabled] = true;
  }
}

void AbstractCheckButton::fitRenderers()
{
  for (std::size_t which = 0; which < renderers.size(); ++which)
  {
    Sprite* sprite = renderers[which];
    if (!fitPending[which] || sprite == nullptr)
      continue;
    // Cleared before fitting, so a sprite without a usable size is not tried again until something
    // marks it anew.
    fitPending[which] = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool place = true;
    const Extent2F size = sprite->readContentExtent();
    if (!ignoreContentSize)
    {
      if (size.width > 0.0f && size.height > 0.0f)
      {
        // For a 60 by 30 widget and a 20 by 20 image the scale is 3 by 1.5 and the centre lies at
        // (30, 15); the axes are stretched independently.
        scaleX = contentExtent.width / size.width;
        scaleY = contentExtent.height / size.height;
      }
      else
      {
        // An empty image would mean dividing by zero, so it gets scale 1 and keeps its old
        // position.
        place = false;
      }
    }
    sprite->assignScaleXY(scaleX, scaleY);
    if (which == box)
    {
      boxScaleX = scaleX;
      boxScaleY = scaleY;
    }
    if (place)
      sprite->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
  }
}

void AbstractCheckButton::sizeChanged()
{
  Widget::sizeChanged();
  fitPending.fill(true);
}

void AbstractCheckButton::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<AbstractCheckButton*>(model);
  if (other == nullptr)
    return;
  for (std::size_t which = 0; which < renderers.size(); ++which)
  {
    if (renderers[which] == nullptr || other->renderers[which] == nullptr)
      continue;
    renderers[which]->assignFrame(other->renderers[which]->readFrame());
    reapplyColourAndOpacity();
    fitPending[which] = true;
    if (which == box)
      adoptRendererSize(readRendererSize());
  }
  // Goes through setTicked rather than a plain assignment, so the tick sprite's visibility follows
  // the flag.
  setTicked(other->ticked);
  zoom = other->zoom;
  // These scales serve until the next fit of the box, which recomputes them for this widget's own
  // size.
  boxScaleX = other->boxScaleX;
  boxScaleY = other->boxScaleY;
  boxPressedLoaded = other->boxPressedLoaded;
  boxDisabledLoaded = other->boxDisabledLoaded;
  tickDisabledLoaded = other->tickDisabledLoaded;
}

CheckBox::CheckBox()
{
  assignTouchEnabled(true);
}

CheckBox* CheckBox::make()
{
  return makePrepared<CheckBox>();
}

void CheckBox::handleTouchEnded(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  // Sampled first because the base handler may change the flag, and the toggle depends on its
  // value when the touch ended.
  const bool wasHighlighted = highlighted;
  AbstractCheckButton::handleTouchEnded(touch, event);
  if (!wasHighlighted || !hold.stillPlaced())
    return;
  const bool nowTicked = !isTicked();
  setTicked(nowTicked);
  raiseTickChanged(nowTicked);
}

void CheckBox::raiseTickChanged(bool nowTicked)
{
  if (!eventCallback)
    return;
  // The reference keeps this object alive if the callback releases it, and the copy keeps the
  // callable alive if the callback installs another one.
  addReference();
  const EventCallback callback = eventCallback;
  callback(this, static_cast<std::int32_t>(nowTicked ? CheckEventKind::Ticked : CheckEventKind::Unticked));
  dropReference();
}

void CheckBox::copyKindProperties(Widget* model)
{
  AbstractCheckButton::copyKindProperties(model);
  if (auto* other = dynamic_cast<CheckBox*>(model))
    eventCallback = other->eventCallback;
}

} // namespace engine::ui
