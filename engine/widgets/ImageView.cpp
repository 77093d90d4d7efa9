/*
 * Shows one picture through a Scale9Sprite child. Loading records the picture's natural size,
 * offers it as the widget's size and sets fitPending; fitRenderers then stretches the sprite to
 * the widget's final size and centres it. Cap insets are clamped to the recorded size, so they are
 * clamped again when slicing is switched or a model is copied.
 */
#include "engine/widgets/ImageView.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/WidgetUtils.h"

namespace engine::ui
{

namespace
{
const ObjectFactory::TypeEntry imageViewFactoryEntry("ImageView", []() -> Ref* { return ImageView::make(); });
// readBlend returns a reference, so it needs an object that outlives the call when there is no
// renderer.
const BlendFactors imageViewNoBlend{};
} // namespace

ImageView* ImageView::make()
{
  return makePrepared<ImageView>();
}

bool ImageView::prepare()
{
  if (!Widget::prepare())
    return false;
  sourceKind = 0;
  return true;
}

bool ImageView::prepareWithImage(const std::string& imageNameValue, std::int32_t kind)
{
  if (!Widget::prepare())
    return false;
  useImage(imageNameValue, kind);
  return true;
}

void ImageView::prepareRenderers()
{
  renderer = Scale9Sprite::make();
  if (renderer == nullptr)
    return;
  renderer->assignSliceMode(Scale9Sprite::SliceMode::Simple);
  attachProtectedChildWithTag(renderer, -1, -1);
}

Node* ImageView::readRendererNode()
{
  return renderer;
}

void ImageView::useImage(const std::string& imageNameValue, std::int32_t kind)
{
  if (imageNameValue.empty() || renderer == nullptr)
    return;
  name = imageNameValue;
  sourceKind = kind;
  if (kind == 1)
    renderer->prepareFromFrameName(imageNameValue);
  else if (kind == 0)
    renderer->prepareFromFile(imageNameValue);
  // A widget that does not ignore its custom size, but has none yet, takes the picture's natural
  // size: a 64 by 32 image gives a custom size of 64 by 32.
  if (!ignoreContentSize && customSize.nearlyEqual(Extent2F()))
    customSize = renderer->readContentExtent();
  imageSize = renderer->readContentExtent();
  reapplyColourAndOpacity();
  adoptRendererSize(imageSize);
  fitPending = true;
}

void ImageView::fitRenderers()
{
  if (!fitPending || renderer == nullptr)
    return;
  renderer->assignPreferredSize(contentExtent);
  renderer->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
  fitPending = false;
}

void ImageView::sizeChanged()
{
  Widget::sizeChanged();
  fitPending = true;
}

void ImageView::setNineSliceEnabled(bool on)
{
  if (nineSlice == on)
    return;
  // Set before followSliceSizing, so that once slicing is off, assignIgnoreContentSize(true) is no
  // longer refused.
  nineSlice = on;
  if (renderer != nullptr)
    renderer->assignSliceMode(on ? Scale9Sprite::SliceMode::Slice : Scale9Sprite::SliceMode::Simple);
  followSliceSizing(on, savedIgnoreSize);
  insets = WidgetUtils::clampSliceInsets(insets, imageSize);
  if (on && renderer != nullptr)
    renderer->assignCapInsets(insets);
  fitPending = true;
}

void ImageView::assignIgnoreContentSize(bool ignore)
{
  // While slicing is on, a request to ignore the custom size is dropped and savedIgnoreSize keeps
  // its earlier value.
  if (nineSlice && ignore)
    return;
  Widget::assignIgnoreContentSize(ignore);
  savedIgnoreSize = ignore;
}

void ImageView::setSliceInsets(const Box2F& value)
{
  insets = WidgetUtils::clampSliceInsets(value, imageSize);
  if (nineSlice && renderer != nullptr)
    renderer->assignCapInsets(insets);
}

void ImageView::assignBlend(const BlendFactors& value)
{
  if (renderer != nullptr)
    renderer->assignBlend(value);
}

const BlendFactors& ImageView::readBlend() const
{
  return renderer != nullptr ? renderer->readBlend() : imageViewNoBlend;
}

void ImageView::copyKindProperties(Widget* model)
{
  auto* image = dynamic_cast<ImageView*>(model);
  if (image == nullptr || renderer == nullptr || image->renderer == nullptr)
    return;
  savedIgnoreSize = image->savedIgnoreSize;
  // A switch here clamps against the old imageSize; the model's insets are clamped again below,
  // once the new frame's size is known.
  setNineSliceEnabled(image->nineSlice);
  renderer->prepareFromFrame(image->renderer->readSprite()->readFrame());
  imageSize = renderer->readContentExtent();
  reapplyColourAndOpacity();
  adoptRendererSize(imageSize);
  fitPending = true;
  insets = WidgetUtils::clampSliceInsets(image->insets, imageSize);
  if (nineSlice)
    renderer->assignCapInsets(insets);
}

} // namespace engine::ui
