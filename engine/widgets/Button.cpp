#include "engine/widgets/Button.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>
#include <cctype>

namespace engine::ui
{

namespace
{
const ObjectFactory::TypeEntry buttonFactoryEntry("Button", []() -> Ref* { return Button::make(); });

// The size the label draws its text at, by its font kind.
float buttonCaptionFontSize(const Label* label)
{
  switch (label->readFontKind())
  {
  case Label::FontKind::TrueType:
    return label->readTrueTypeConfig().fontSize;
  case Label::FontKind::BitmapFont:
    return label->readBitmapFontSize();
  case Label::FontKind::SystemFont:
    return label->readSystemFontSize();
  default:
    return 0.0f;
  }
}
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

Button* Button::makeWithImages(const std::string& normal, const std::string& pressed,
                               const std::string& disabled, std::int32_t kind)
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

bool Button::prepareWithImages(const std::string& normal, const std::string& pressed,
                               const std::string& disabled, std::int32_t kind)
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
  followSliceSizing(on, savedIgnoreSize);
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
  const Extent2F image =
      renderers[normalState] != nullptr ? renderers[normalState]->readContentExtent() : Extent2F();
  const Extent2F text = caption != nullptr ? caption->readContentExtent() : Extent2F();
  return Extent2F(std::max(image.width, text.width), std::max(image.height, text.height));
}

Extent2F Button::readRendererSize() const
{
  if (unifySize)
    return naturalSize();
  if (caption != nullptr && !loaded[normalState] && !caption->readText().empty())
    return caption->readContentExtent();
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
  if (caption != nullptr)
  {
    caption->haltAllActions();
    caption->assignScaleXY(1.0f, 1.0f);
  }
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
  if (caption != nullptr)
  {
    caption->haltAllActions();
    caption->assignScaleXY(1.0f + zoom, 1.0f + zoom);
  }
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
  if (caption != nullptr)
    centreCaption();
  fitPending.fill(true);
}

// ---- Caption ----

Label* Button::makeCaptionLabel()
{
  Label* label = Label::makeEmpty();
  if (label == nullptr)
    return nullptr;
  label->assignAnchor(Vector2F(0.5f, 0.5f));
  attachProtectedChildWithTag(label, -1, -1);
  return label;
}

Label* Button::ensureCaption()
{
  if (caption == nullptr)
    caption = makeCaptionLabel();
  return caption;
}

void Button::centreCaption()
{
  if (caption != nullptr)
    caption->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
}

std::string Button::currentCaption() const
{
  return caption != nullptr ? caption->readText() : std::string();
}

void Button::followCaptionSize()
{
  if (unifySize)
  {
    Node::assignContentExtent(nineSlice ? customSize : naturalSize());
    sizeChanged();
  }
  else if (ignoreContentSize)
  {
    assignContentExtent(readRendererSize());
  }
}

void Button::changeCaption(const std::string& text)
{
  if (text == currentCaption())
    return;
  Label* label = ensureCaption();
  if (label == nullptr)
    return;
  if (!(buttonCaptionFontSize(label) > 0.0f))
    setCaptionFontSize(12.0f);
  label->assignText(text);
  followCaptionSize();
  centreCaption();
}

void Button::setCaptionFontSize(float size)
{
  Label* label = ensureCaption();
  if (label == nullptr)
    return;
  switch (label->readFontKind())
  {
  case Label::FontKind::SystemFont:
    label->assignSystemFontSize(size);
    break;
  case Label::FontKind::TrueType:
  {
    TrueTypeConfig config = label->readTrueTypeConfig();
    config.fontSize = size;
    label->assignTrueTypeConfig(config);
    break;
  }
  case Label::FontKind::BitmapFont:
    return;
  default:
    break;
  }
  followCaptionSize();
}

void Button::setCaptionColor(const ByteRGB& colour)
{
  if (Label* label = ensureCaption())
    label->assignTextColour(ByteRGBA(colour, 255));
}

void Button::applyCaptionFont(const std::string& name, const float* size)
{
  Label* label = ensureCaption();
  if (label == nullptr)
    return;
  FileUtils* files = FileUtils::shared();
  if (files != nullptr && files->isFileExist(name))
  {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".fnt") != std::string::npos)
    {
      label->assignBitmapFont(name);
    }
    else
    {
      TrueTypeConfig config = label->readTrueTypeConfig();
      config.fontFilePath = name;
      if (size != nullptr)
        config.fontSize = *size;
      label->assignTrueTypeConfig(config);
    }
  }
  else
  {
    label->assignSystemFontName(name);
  }
  captionFont = name;
  followCaptionSize();
}

void Button::useCaptionFont(const std::string& name)
{
  applyCaptionFont(name, nullptr);
}

void Button::useCaptionFontSized(const std::string& name, float size)
{
  applyCaptionFont(name, &size);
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
  if (Label* model = button->caption)
  {
    changeCaption(model->readText());
    switch (model->readFontKind())
    {
    case Label::FontKind::TrueType:
      useCaptionFont(model->readTrueTypeConfig().fontFilePath);
      break;
    case Label::FontKind::BitmapFont:
      // The label keeps its bitmap-font file to itself; the name the model was given is that file.
      useCaptionFont(button->captionFont);
      break;
    case Label::FontKind::SystemFont:
      useCaptionFont(model->readSystemFontName());
      break;
    default:
      useCaptionFont(std::string());
      break;
    }
    setCaptionFontSize(buttonCaptionFontSize(model));
    setCaptionColor(ByteRGB(model->readTextColour().r, model->readTextColour().g, model->readTextColour().b));
  }
  zoom = button->zoom;
}

} // namespace engine::ui
