#include "engine/widgets/PageIndicator.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFromBase64.h"

#include <new>

namespace engine::ui
{

namespace pageindicator_detail
{
// A white filled circle with a soft edge, 32 x 32, grey with alpha.
const char* const kMarkerImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAA1ElEQVR42q2VsRGFIAyGLZmCPj0L0TMFA9C7hVswALvY/"
    "i+e56F3+NQkPw2H8JHEkEyYboeDB/HwPLvdNV4mRBQsqGg8Ks8Kr9A7QEDmIyNV/"
    "hL+AxzSzeEOSVeHzsc9G7riSSvv8iOAx4y3mjuiG1/"
    "wReVw5ACkF8ZfHUlnQHgI3TicoQMyJMoHgAT37zbQDoiQKu6AIgaUDeA406Va4LYEqmJAhd9C2MSABjIAqF1QB1H9Gw0SSZ3K6sdk8Jz"
    "VB"
    "cWgpKmLqkFZN2gsBq3NpLl+bO8/9ES8lzOsQnYAAAAASUVORK5CYII=";
} // namespace pageindicator_detail

PageIndicator::~PageIndicator()
{
  for (Sprite* marker : markerSprites)
    marker->dropReference();
}

PageIndicator* PageIndicator::make()
{
  auto* indicator = new (std::nothrow) PageIndicator();
  if (indicator == nullptr)
    return nullptr;
  if (!indicator->prepare())
  {
    indicator->dropReference();
    return nullptr;
  }
  indicator->deferRelease();
  return indicator;
}

bool PageIndicator::prepare()
{
  if (!ProtectedNode::prepare())
    return false;
  current = engineutil::makeSpriteFromBase64(pageindicator_detail::kMarkerImage);
  if (current == nullptr)
    return false;
  current->assignVisibility(false);
  attachProtectedChildAtDepth(current, 1);
  return true;
}

void PageIndicator::useMarkerImage(const std::string& name, MarkerSource source)
{
  builtIn = false;
  imageName = name;
  imageSource = source;
}

void PageIndicator::assignAxis(ScrollView::ScrollAxis value)
{
  axisValue = value;
  arrangeMarkers();
}

void PageIndicator::uncover()
{
  if (hidden == nullptr)
    return;
  hidden->assignVisibility(true);
  hidden = nullptr;
}

void PageIndicator::addMarker()
{
  uncover();
  Sprite* marker = nullptr;
  if (builtIn)
    marker = engineutil::makeSpriteFromBase64(pageindicator_detail::kMarkerImage);
  else if (imageSource == MarkerSource::FrameName)
    marker = Sprite::makeFromFrameName(imageName);
  else
    marker = Sprite::makeFromFile(imageName);
  if (marker == nullptr)
    return;
  marker->assignColour(markerColour);
  marker->assignScale(markerScale);
  marker->assignOpacity(markerOpacity);
  attachProtectedChild(marker);
  marker->addReference();
  markerSprites.push_back(marker);
}

void PageIndicator::resetMarkerCount(std::int64_t count)
{
  std::size_t before = markerSprites.size() + 1;
  while (static_cast<std::int64_t>(markerSprites.size()) < count && markerSprites.size() != before)
  {
    // A marker that cannot be made ends the filling instead of looping for ever.
    before = markerSprites.size();
    addMarker();
  }
  while (static_cast<std::int64_t>(markerSprites.size()) > count && !markerSprites.empty())
  {
    uncover();
    Sprite* first = markerSprites.front();
    detachProtectedChild(first, true);
    first->dropReference();
    markerSprites.erase(markerSprites.begin());
  }
  arrangeMarkers();
  if (current != nullptr)
    current->assignVisibility(!markerSprites.empty());
}

void PageIndicator::markIndex(std::int64_t index)
{
  if (index < 0 || index >= static_cast<std::int64_t>(markerSprites.size()))
    return;
  Sprite* marker = markerSprites[static_cast<std::size_t>(index)];
  if (marker == hidden)
    return;
  uncover();
  hidden = marker;
  hidden->assignVisibility(false);
  if (current != nullptr)
    current->assignPosition(marker->readPosition());
}

void PageIndicator::arrangeMarkers()
{
  if (markerSprites.empty())
    return;
  const Extent2F s = markerSprites.front()->readContentExtent();
  const bool horizontal = axisValue == ScrollView::ScrollAxis::Horizontal;
  const float along = horizontal ? s.width : s.height;
  const float n = static_cast<float>(markerSprites.size());
  const float start = along / 2.0f - (along * n + spacing * (n - 1.0f)) / 2.0f;
  for (std::size_t i = 0; i < markerSprites.size(); ++i)
  {
    const float step = start + static_cast<float>(i) * (along + spacing);
    if (horizontal)
      markerSprites[i]->assignPosition(Vector2F(step, s.height / 2.0f));
    else
      markerSprites[i]->assignPosition(Vector2F(s.width / 2.0f, -step));
  }
  if (hidden != nullptr && current != nullptr)
    current->assignPosition(hidden->readPosition());
}

} // namespace engine::ui
