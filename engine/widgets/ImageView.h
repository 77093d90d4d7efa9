// The picture widget: one image from a file or a sprite frame, drawn by a nine-slice sprite at its
// natural size or stretched, plainly or sliced, to the widget's size.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

class Scale9Sprite;

class ImageView : public Widget, public BlendProtocol
{
public:
  ImageView() = default;
  ~ImageView() override = default;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static ImageView* make();

  std::string describe() const override { return "ImageView"; }
  bool prepare() override;
  void assignIgnoreContentSize(bool ignore) override;
  Node* readRendererNode() override;
  Extent2F readRendererSize() const override { return imageSize; }
  void sizeChanged() override;
  void prepareRenderers() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return ImageView::make(); }
  void copyKindProperties(Widget* model) override;

  void assignBlend(const BlendFactors& value) override;
  const BlendFactors& readBlend() const override;
  virtual bool prepareWithImage(const std::string& name, std::int32_t kind);

  void useImage(const std::string& name, std::int32_t kind);
  void setNineSliceEnabled(bool on);
  bool isNineSliceEnabled() const { return nineSlice; }
  void setSliceInsets(const Box2F& insets);
  const Box2F& sliceInsets() const { return insets; }
  Scale9Sprite* imageRenderer() const { return renderer; }
  const std::string& imageName() const { return name; }
  std::int32_t imageSourceKind() const { return sourceKind; }

private:
  bool nineSlice = false;
  bool savedIgnoreSize = true;
  Box2F insets;
  Scale9Sprite* renderer = nullptr;
  std::int32_t sourceKind = 0;
  Extent2F imageSize;
  bool fitPending = true;
  std::string name;
};

} // namespace engine::ui
