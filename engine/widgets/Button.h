// The push button: normal, pressed and disabled images drawn by three nine-slice sprites, shown by
// the widget's press state, and an optional caption label; a button without a pressed image grows,
// caption included, while pressed instead.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Colour.h"
#include "engine/widgets/Widget.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine
{
class Label;
}

namespace engine::ui
{

class Scale9Sprite;

class Button : public Widget
{
public:
  Button();
  ~Button() override = default;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static Button* make();
  static Button* makeWithImages(const std::string& normal, const std::string& pressed,
                                const std::string& disabled, std::int32_t kind);

  std::string describe() const override { return "Button"; }
  void assignIgnoreContentSize(bool ignore) override;
  Node* readRendererNode() override;
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return Button::make(); }
  void copyKindProperties(Widget* model) override;

  virtual void setNineSliceEnabled(bool on);
  virtual bool prepareWithImages(const std::string& normal, const std::string& pressed,
                                 const std::string& disabled, std::int32_t kind);
  virtual const Extent2F& normalImageSize() const { return imageSizes[normalState]; }
  virtual void centreCaption();
  virtual Label* makeCaptionLabel();
  virtual Extent2F naturalSize() const;

  // The caption; every operation but the two readers makes the label on first use.
  void changeCaption(const std::string& text);
  std::string currentCaption() const;
  Label* captionLabel() const { return caption; }
  void setCaptionFontSize(float size);
  void setCaptionColor(const ByteRGB& colour);
  void useCaptionFont(const std::string& name);
  void useCaptionFontSized(const std::string& name, float size);
  const std::string& captionFontName() const { return captionFont; }

  void useImages(const std::string& normal, const std::string& pressed, const std::string& disabled,
                 std::int32_t kind);
  void useNormalImage(const std::string& name, std::int32_t kind);
  void usePressedImage(const std::string& name, std::int32_t kind);
  void useDisabledImage(const std::string& name, std::int32_t kind);
  bool isNineSliceEnabled() const { return nineSlice; }
  void setSliceInsets(const Box2F& insets);
  float zoomFactor() const { return zoom; }

  Scale9Sprite* normalRenderer() const { return renderers[normalState]; }
  Scale9Sprite* pressedRenderer() const { return renderers[pressedState]; }
  Scale9Sprite* disabledRenderer() const { return renderers[disabledState]; }
  bool isImageLoaded(std::size_t state) const { return loaded[state]; }
  const Box2F& sliceInsetsOf(std::size_t state) const { return insets[state]; }

  static constexpr std::size_t normalState = 0;
  static constexpr std::size_t pressedState = 1;
  static constexpr std::size_t disabledState = 2;

private:
  // Loads one state's image; the state's loaded flag tells whether a name was given.
  void loadStateImage(std::size_t state, const std::string& name, std::int32_t kind);
  Label* ensureCaption();
  // The button's size after the caption's text, font or size changed.
  void followCaptionSize();
  // The font the caption was given, and its size, in one operation.
  void applyCaptionFont(const std::string& name, const float* size);

  std::array<Scale9Sprite*, 3> renderers{};
  Label* caption = nullptr;
  float zoom = 0.1f;
  bool savedIgnoreSize = true;
  bool nineSlice = false;
  std::array<Box2F, 3> insets{};
  std::array<Extent2F, 3> imageSizes{};
  std::array<bool, 3> loaded{};
  std::array<bool, 3> fitPending{true, true, true};
  std::array<std::string, 3> names;
  std::array<std::int32_t, 3> kinds{};
  std::string captionFont;
};

} // namespace engine::ui
