#include "engine/widgets/LoadingBar.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>

namespace engine::ui
{

namespace loadingbar_detail
{
const ObjectFactory::TypeEntry loadingBarFactoryEntry("LoadingBar",
                                                      []() -> Ref* { return LoadingBar::make(); });
} // namespace loadingbar_detail

LoadingBar::~LoadingBar() = default;

LoadingBar* LoadingBar::make()
{
  return makePrepared<LoadingBar>();
}

void LoadingBar::prepareRenderers()
{
  renderer = Scale9Sprite::make();
  if (renderer == nullptr)
    return;
  renderer->assignSliceEnabled(false);
  attachProtectedChildWithTag(renderer, -1, -1);
  renderer->assignAnchor(Vector2F(0.0f, 0.5f));
}

Node* LoadingBar::readRendererNode()
{
  return renderer;
}

void LoadingBar::useTexture(const std::string& imageNameValue, std::int32_t kind)
{
  if (imageNameValue.empty() || renderer == nullptr)
    return;
  name = imageNameValue;
  sourceKind = kind;
  if (kind == 0)
    renderer->assignTextureFile(imageNameValue);
  else if (kind == 1)
    renderer->assignFrameNamed(imageNameValue);
  if (!ignoreContentSize && customSize.nearlyEqual(Extent2F()))
    customSize = renderer->readContentExtent();
  adoptLoadedImage();
}

void LoadingBar::adoptLoadedImage()
{
  if (renderer == nullptr)
    return;
  imageSize = renderer->readContentExtent();
  fullImageRect = renderer->readRect();
  if (direction == FillSide::Left)
    renderer->assignAnchor(Vector2F(0.0f, 0.5f));
  else if (direction == FillSide::Right)
    renderer->assignAnchor(Vector2F(1.0f, 0.5f));
  if (!nineSlice)
    renderer->assignMirroredX(direction != FillSide::Left);
  renderer->assignCapInsets(insets);
  reapplyColourAndOpacity();
  fitBarToSize();
  adoptRendererSize(imageSize);
  showFill();
  fitPending = true;
}

void LoadingBar::showFill()
{
  if (renderer == nullptr)
    return;
  const float f = percentValue / 100.0f;
  if (nineSlice)
  {
    renderer->assignPreferredSize(Extent2F(f * total, contentExtent.height));
    return;
  }
  Box2F r = renderer->readRect();
  r.size.width = f * imageSize.width;
  renderer->assignTextureRectFull(r, renderer->isRectRotated(), r.size);
}

void LoadingBar::restoreFullImage()
{
  renderer->assignTextureRectFull(fullImageRect, renderer->isRectRotated(), imageSize);
  renderer->assignCapInsets(insets);
}

void LoadingBar::assignFillPercent(float value)
{
  const float p = std::max(std::min(value, 100.0f), 0.0f);
  if (p == percentValue)
    return;
  percentValue = p;
  if (total <= 0.0f)
    return;
  showFill();
}

void LoadingBar::assignFillDirection(FillSide value)
{
  if (value == direction || renderer == nullptr)
    return;
  direction = value;
  if (value == FillSide::Left)
  {
    renderer->assignAnchor(Vector2F(0.0f, 0.5f));
    renderer->assignPosition(Vector2F(0.0f, contentExtent.height * 0.5f));
  }
  else if (value == FillSide::Right)
  {
    renderer->assignAnchor(Vector2F(1.0f, 0.5f));
    renderer->assignPosition(Vector2F(total, contentExtent.height * 0.5f));
  }
  if (!nineSlice)
    renderer->assignMirroredX(value != FillSide::Left);
}

void LoadingBar::setNineSliceEnabled(bool on)
{
  if (nineSlice == on || renderer == nullptr)
    return;
  nineSlice = on;
  renderer->assignSliceEnabled(on);
  if (on)
  {
    const bool ignoring = ignoreContentSize;
    Widget::assignIgnoreContentSize(false);
    savedIgnoreSize = ignoring;
  }
  else
  {
    assignIgnoreContentSize(savedIgnoreSize);
  }
  insets = WidgetUtils::clampSliceInsets(insets, imageSize);
  if (on)
    restoreFullImage();
  showFill();
  fitPending = true;
}

void LoadingBar::assignIgnoreContentSize(bool ignore)
{
  if (nineSlice && ignore)
    return;
  Widget::assignIgnoreContentSize(ignore);
  savedIgnoreSize = ignore;
}

void LoadingBar::setSliceInsets(const Box2F& value)
{
  insets = WidgetUtils::clampSliceInsets(value, imageSize);
  if (nineSlice && renderer != nullptr)
    restoreFullImage();
}

void LoadingBar::sizeChanged()
{
  Widget::sizeChanged();
  fitPending = true;
}

void LoadingBar::fitRenderers()
{
  if (!fitPending)
    return;
  fitBarToSize();
  fitPending = false;
}

void LoadingBar::fitBarToSize()
{
  if (renderer == nullptr)
    return;
  if (unifySize)
  {
    total = contentExtent.width;
  }
  else if (ignoreContentSize)
  {
    if (!nineSlice)
    {
      total = imageSize.width;
      renderer->assignScale(1.0f);
    }
  }
  else
  {
    total = contentExtent.width;
    if (nineSlice)
    {
      renderer->assignPreferredSize(Extent2F(percentValue / 100.0f * total, contentExtent.height));
      renderer->assignScale(1.0f);
    }
    else
    {
      if (imageSize.width <= 0.0f || imageSize.height <= 0.0f)
      {
        renderer->assignScale(1.0f);
        return;
      }
      renderer->assignScaleX(contentExtent.width / imageSize.width);
      renderer->assignScaleY(contentExtent.height / imageSize.height);
    }
  }
  if (direction == FillSide::Left)
    renderer->assignPosition(Vector2F(0.0f, contentExtent.height * 0.5f));
  else if (direction == FillSide::Right)
    renderer->assignPosition(Vector2F(total, contentExtent.height * 0.5f));
}

void LoadingBar::copyKindProperties(Widget* model)
{
  auto* bar = dynamic_cast<LoadingBar*>(model);
  if (bar == nullptr || renderer == nullptr || bar->renderer == nullptr)
    return;
  savedIgnoreSize = bar->savedIgnoreSize;
  setNineSliceEnabled(bar->nineSlice);
  bar->renderer->copyLookTo(renderer);
  // The model's renderer may show only its filled share; the copy starts from the whole image, or
  // the copy's fill would crop the already cropped image a second time.
  renderer->assignTextureRectFull(bar->fullImageRect, renderer->isRectRotated(), bar->imageSize);
  adoptLoadedImage();
  insets = WidgetUtils::clampSliceInsets(bar->insets, imageSize);
  if (nineSlice)
    restoreFullImage();
  assignFillPercent(bar->percentValue);
  assignFillDirection(bar->direction);
  name = bar->name;
  total = bar->total;
  imageSize = bar->imageSize;
}

} // namespace engine::ui
