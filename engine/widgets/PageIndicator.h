// The row of page markers a page view can show: one small marker per page and a current marker laid
// over the marker of the current page, in a row centred on the indicator's origin.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/ScrollView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class Sprite;
}

namespace engine::ui
{

class PageIndicator : public ProtectedNode
{
public:
  enum class MarkerSource : std::int32_t
  {
    ImageFile = 0,
    FrameName = 1,
  };

  PageIndicator() = default;
  ~PageIndicator() override;

  static PageIndicator* make();

  std::string describe() const override { return "PageIndicator"; }
  bool prepare() override;

  void assignAxis(ScrollView::ScrollAxis value);
  ScrollView::ScrollAxis axis() const { return axisValue; }
  void resetMarkerCount(std::int64_t count);
  void addMarker();
  void markIndex(std::int64_t index);
  void arrangeMarkers();

  void assignMarkerSpacing(float value) { spacing = value; }
  void assignMarkerScale(float value) { markerScale = value; }
  void assignMarkerColour(const ByteRGB& value) { markerColour = value; }
  void assignMarkerOpacity(std::uint8_t value) { markerOpacity = value; }
  void useBuiltInMarker() { builtIn = true; }
  void useMarkerImage(const std::string& name, MarkerSource source);

  const std::vector<Sprite*>& markers() const { return markerSprites; }
  Sprite* currentMarker() const { return current; }
  Sprite* hiddenMarker() const { return hidden; }

private:
  void uncover();

  ScrollView::ScrollAxis axisValue = ScrollView::ScrollAxis::Horizontal;
  std::vector<Sprite*> markerSprites;
  Sprite* current = nullptr;
  Sprite* hidden = nullptr;
  float spacing = 10.0f;
  float markerScale = 1.0f;
  ByteRGB markerColour{255, 255, 255};
  std::uint8_t markerOpacity = 255;
  bool builtIn = true;
  std::string imageName;
  MarkerSource imageSource = MarkerSource::ImageFile;
};

} // namespace engine::ui
