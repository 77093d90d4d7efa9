// The progress bar: one bar image showing a percentage of its length, filling from the left or from
// the right. Unsliced, the image is cropped to the filled share; nine-sliced, it is stretched to it.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

class Scale9Sprite;

class LoadingBar : public Widget
{
public:
  enum class FillSide : std::int32_t
  {
    Left = 0,
    Right = 1,
  };

  LoadingBar() = default;
  ~LoadingBar() override;

  static LoadingBar* make();

  std::string describe() const override { return "LoadingBar"; }
  void assignIgnoreContentSize(bool ignore) override;
  Node* readRendererNode() override;
  Extent2F readRendererSize() const override { return imageSize; }
  void sizeChanged() override;
  void prepareRenderers() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return LoadingBar::make(); }
  void copyKindProperties(Widget* model) override;

  void useTexture(const std::string& name, std::int32_t kind);
  void assignFillPercent(float value);
  float percent() const { return percentValue; }
  void assignFillDirection(FillSide value);
  FillSide fillDirection() const { return direction; }
  void setNineSliceEnabled(bool on);
  bool isNineSliceEnabled() const { return nineSlice; }
  void setSliceInsets(const Box2F& value);
  const Box2F& sliceInsets() const { return insets; }
  float totalLength() const { return total; }
  const std::string& imageName() const { return name; }
  std::int32_t imageSourceKind() const { return sourceKind; }
  Scale9Sprite* barRenderer() const { return renderer; }

  void adoptLoadedImage();
  void fitBarToSize();

private:
  void showFill();
  void restoreFullImage();

  FillSide direction = FillSide::Left;
  float percentValue = 100.0f;
  float total = 0.0f;
  Scale9Sprite* renderer = nullptr;
  std::int32_t sourceKind = 0;
  Extent2F imageSize;
  Box2F fullImageRect;
  bool nineSlice = false;
  bool savedIgnoreSize = true;
  Box2F insets;
  bool fitPending = true;
  std::string name;
};

} // namespace engine::ui
