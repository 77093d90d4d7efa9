#include "engine/widgets/Button.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>

namespace engine::ui
{

namespace
{
const ObjectFactory::TypeEntry buttonFactoryEntry("Button", []() -> Ref* { return Button::make(); });
} // namespace

Button::Button()
{
  imageSizes.fill(contentExtent);
  assignTouchEnabled(true);
}

Button* Button::make()
{
  return makePrepared<Button>();
}

Button* Button::makeWithImages(const std::string& normal, const std::string& pressed, const std::string& disabled,
                               std::int32_t kind)
{
  auto* button = new (std::nothrow) Button();
  if (button == nullptr)
    return nullptr;
  if (!button->prepareWithImages(normal, pressed, disabled, kind))
  {
    button->dropReference();
    return nullptr;
  }
  button->deferRelease();
  return button;
}

bool Button::prepareWithImages(const std::string& normal, const std::string& pressed, const std::string& disabled,
                               std::int32_t kind)
{
  if (!Widget::prepare())
    return false;
  useImages(normal, pressed, disabled, kind);
  return true;
}

void Button::prepareRenderers()
{
  for (Scale9Sprite*& renderer : renderers)
  {
    renderer = Scale9Sprite::make();
    if (renderer == nullptr)
      continue;
    renderer->assignSliceMode(Scale9Sprite::SliceMode::Simple);
    attachProtectedChildWithTag(renderer, -2, -1);
  }
}

void Button::useImages(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       std::int32_t kind)
{
  useNormalImage(normal, kind);
  usePressedImage(pressed, kind);
  useDisabledImage(disabled, kind);
}

void Button::loadStateImage(std::size_t state, const std::string& name, std::int32_t kind)
{
  names[state] = name;
  kinds[state] = kind;
  Scale9Sprite* renderer = renderers[state];
  if (renderer == nullptr)
    return;
  if (name.empty())
    renderer->resetRendering();
  else if (kind == 1)
    renderer->prepareFromFrameName(name);
  else if (kind == 0)
    renderer->prepareFromFile(name);
  loaded[state] = !name.empty();
}

void Button::useNormalImage(const std::string& name, std::int32_t kind)
{
  loadStateImage(normalState, name, kind);
  Scale9Sprite* renderer = renderers[normalState];
  if (renderer == nullptr)
    return;
  if (!ignoreContentSize && customSize.nearlyEqual(Extent2F()))
    customSize = renderer->readContentExtent();
  imageSizes[normalState] = renderer->readContentExtent();
  reapplyColourAndOpacity();
  if (!unifySize)
    adoptRendererSize(imageSizes[normalState]);
  else if (!nineSlice)
    adoptRendererSize(naturalSize());
  fitPending[normalState] = true;
}

void Button::usePressedImage(const std::string& name, std::int32_t kind)
{
  loadStateImage(pressedState, name, kind);
  if (renderers[pressedState] == nullptr)
    return;
  imageSizes[pressedState] = renderers[pressedState]->readContentExtent();
  reapplyColourAndOpacity();
  fitPending[pressedState] = true;
}

void Button::useDisabledImage(const std::string& name, std::int32_t kind)
{
  loadStateImage(disabledState, name, kind);
  if (renderers[disabledState] == nullptr)
    return;
  imageSizes[disabledState] = renderers[disabledState]->readContentExtent();
  reapplyColourAndOpacity();
  fitPending[disabledState] = true;
}

void Button::setNineSliceEnabled(bool on)
{
  if (nineSlice == on)
    return;
  nineSlice = on;
  for (Scale9Sprite* renderer : renderers)
    if (renderer != nullptr)
      renderer->assignSliceMode(on ? Scale9Sprite::SliceMode::Slice : Scale9Sprite::SliceMode::Simple);
  if (on)
  {
    const bool ignoring = ignoreContentSize;
    // The base operation directly: the override would record false as the choice to restore.
    Widget::assignIgnoreContentSize(false);
    savedIgnoreSize = ignoring;
  }
  else
  {
    assignIgnoreContentSize(savedIgnoreSize);
  }
  for (std::size_t state = 0; state < renderers.size(); ++state)
  {
    insets[state] = WidgetUtils::clampSliceInsets(insets[state], imageSizes[state]);
    if (on && renderers[state] != nullptr)
      renderers[state]->assignCapInsets(insets[state]);
  }
  brightStyle = PressLook::None;
  assignBright(bright);
  fitPending.fill(true);
}

void Button::setSliceInsets(const Box2F& value)
{
  for (std::size_t state = 0; state < renderers.size(); ++state)
  {
    insets[state] = WidgetUtils::clampSliceInsets(value, imageSizes[state]);
    if (nineSlice && renderers[state] != nullptr)
      renderers[state]->assignCapInsets(insets[state]);
  }
}

void Button::assignIgnoreContentSize(bool ignore)
{
  if (unifySize)
  {
    Node::assignContentExtent(nineSlice ? customSize : naturalSize());
    sizeChanged();
    return;
  }
  if (nineSlice && ignore)
    return;
  Widget::assignIgnoreContentSize(ignore);
  savedIgnoreSize = ignore;
}

Extent2F Button::naturalSize() const
{
  const Extent2F image = renderers[normalState] != nullptr ? renderers[normalState]->readContentExtent() : Extent2F();
  return image;
}

Extent2F Button::readRendererSize() const
{
  if (unifySize)
    return naturalSize();
  return imageSizes[normalState];
}

Node* Button::readRendererNode()
{
  if (!bright)
    return renderers[disabledState];
  switch (brightStyle)
  {
  case PressLook::Normal:
    return renderers[normalState];
  case PressLook::Highlighted:
    return renderers[pressedState];
  default:
    return nullptr;
  }
}

void Button::showNormalState()
{
  Scale9Sprite* normal = renderers[normalState];
  if (normal == nullptr || renderers[pressedState] == nullptr || renderers[disabledState] == nullptr)
    return;
  normal->assignVisibility(true);
  renderers[pressedState]->assignVisibility(false);
  renderers[disabledState]->assignVisibility(false);
  normal->assignShading(Scale9Sprite::Shading::Normal);
  if (loaded[pressedState])
    return;
  normal->haltAllActions();
  normal->assignScale(1.0f);
}

void Button::showPressedState()
{
  Scale9Sprite* normal = renderers[normalState];
  if (normal == nullptr || renderers[pressedState] == nullptr || renderers[disabledState] == nullptr)
    return;
  normal->assignShading(Scale9Sprite::Shading::Normal);
  if (loaded[pressedState])
  {
    normal->assignVisibility(false);
    renderers[disabledState]->assignVisibility(false);
    renderers[pressedState]->assignVisibility(true);
    return;
  }
  normal->assignVisibility(true);
  renderers[pressedState]->assignVisibility(true);
  renderers[disabledState]->assignVisibility(false);
  normal->haltAllActions();
  normal->assignScaleXY(1.0f + zoom, 1.0f + zoom);
}

void Button::showDisabledState()
{
  Scale9Sprite* normal = renderers[normalState];
  if (normal == nullptr || renderers[pressedState] == nullptr || renderers[disabledState] == nullptr)
    return;
  if (loaded[disabledState])
  {
    normal->assignVisibility(false);
    renderers[disabledState]->assignVisibility(true);
  }
  else if (loaded[normalState])
  {
    normal->assignShading(Scale9Sprite::Shading::Grey);
  }
  renderers[pressedState]->assignVisibility(false);
  normal->assignScale(1.0f);
  renderers[pressedState]->assignScale(1.0f);
}

void Button::fitRenderers()
{
  for (std::size_t state = 0; state < renderers.size(); ++state)
  {
    if (!fitPending[state] || renderers[state] == nullptr)
      continue;
    renderers[state]->assignPreferredSize(contentExtent);
    renderers[state]->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
    fitPending[state] = false;
  }
}

void Button::sizeChanged()
{
  Widget::sizeChanged();
  fitPending.fill(true);
}

void Button::copyKindProperties(Widget* model)
{
  auto* button = dynamic_cast<Button*>(model);
  if (button == nullptr)
    return;
  savedIgnoreSize = button->savedIgnoreSize;
  setNineSliceEnabled(button->nineSlice);
  for (std::size_t state = 0; state < renderers.size(); ++state)
  {
    if (renderers[state] != nullptr && button->renderers[state] != nullptr)
      button->renderers[state]->copyLookTo(renderers[state]);
    names[state] = button->names[state];
    imageSizes[state] = button->imageSizes[state];
    kinds[state] = button->kinds[state];
    loaded[state] = !names[state].empty();
    insets[state] = WidgetUtils::clampSliceInsets(button->insets[state], imageSizes[state]);
    if (nineSlice && renderers[state] != nullptr)
      renderers[state]->assignCapInsets(insets[state]);
  }
  zoom = button->zoom;
}

} // namespace engine::ui
