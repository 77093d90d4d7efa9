// The horizontal slider: a bar image, a progress image growing from the left with the value, and a
// ball (normal, pressed and disabled images) dragged along the bar. The value is an integer percent
// from 0 to the maximum; touching the bar or the ball moves it to the touched position.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine
{
class Sprite;
}

namespace engine::ui
{

class Scale9Sprite;

// Owns the value and the look of the slider, while Widget supplies the touch sequence, the size
// handling and the press state that call into the overrides below.
class Slider : public Widget
{
public:
  // A touch that hits raises ValueChanged first if it moves the value, then Grabbed. Moves raise
  // ValueChanged only when the integer value differs, and the touch closes with Released or
  // GrabCancelled.
  enum class EventType : std::int32_t
  {
    ValueChanged = 0,
    Grabbed = 1,
    Released = 2,
    GrabCancelled = 3,
  };
  using SliderCallback = std::function<void(Ref*, EventType)>;

  Slider();
  ~Slider() override;

  static Slider* make();
  static Ref* makeInstance() { return make(); }

  std::string describe() const override { return "Slider"; }
  bool containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const override;
  bool handleTouchBegan(Touch* touch, Event* event) override;
  void handleTouchMoved(Touch* touch, Event* event) override;
  void handleTouchEnded(Touch* touch, Event* event) override;
  void handleTouchCancelled(Touch* touch, Event* event) override;
  void assignIgnoreContentSize(bool ignore) override;
  Node* readRendererNode() override;
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return Slider::make(); }
  void copyKindProperties(Widget* model) override;

  // For the image setters, kind 0 reads the name as a file and kind 1 as a sprite frame name.
  void useBarImage(const std::string& name, std::int32_t kind);
  void useProgressBarImage(const std::string& name, std::int32_t kind);
  void useBallNormalImage(const std::string& name, std::int32_t kind);
  void useBallPressedImage(const std::string& name, std::int32_t kind);
  void useBallDisabledImage(const std::string& name, std::int32_t kind);

  void assignNineSliceEnabled(bool on);
  bool isNineSliceEnabled() const { return nineSlice; }
  // Raises ValueChanged just as a touch does, so a handler that calls this with a different value
  // is entered again.
  void moveToPercent(std::int32_t value);
  std::int32_t currentPercent() const { return percent; }
  std::int32_t maximumPercent() const { return maxPercent; }
  void assignEventCallback(const SliderCallback& callback) { sliderCallback = callback; }

  // Places the ball and crops or resizes the progress for the current value; needs barLengthValue
  // from refreshBarScale.
  void refreshVisual();
  void refreshBarScale();
  void refreshProgressBarScale();

  Scale9Sprite* barRenderer() const { return bar; }
  Scale9Sprite* progressRenderer() const { return progress; }
  Sprite* ballNormal() const { return ballNormalSprite; }
  Sprite* ballPressed() const { return ballPressedSprite; }
  Node* ball() const { return ballNode; }
  float barLength() const { return barLengthValue; }

private:
  void raise(EventType type);
  // The percent under a scene point, clamped; false when the point misses the slider's plane.
  bool percentAt(const Vector2F& scenePoint, std::int32_t* result) const;
  void loadBallImage(Sprite* sprite, const std::string& name, std::int32_t kind);

  Scale9Sprite* bar = nullptr;
  Scale9Sprite* progress = nullptr;
  Extent2F barImageSize;
  Box2F barImageRect;
  // Measures of the uncropped progress image, which the sprite itself no longer shows once the
  // value is below the maximum.
  Extent2F progressImageSize;
  Box2F progressImageRect;
  Sprite* ballNormalSprite = nullptr;
  Sprite* ballPressedSprite = nullptr;
  Sprite* ballDisabledSprite = nullptr;
  Node* ballNode = nullptr;
  // Stays 0 until the first bar fit; until then percentAt reports failure and a touch leaves the
  // value alone.
  float barLengthValue = 0.0f;
  std::int32_t percent = 0;
  // The private maximum is changed only by copying from a model.
  std::int32_t maxPercent = 100;
  bool nineSlice = false;
  // The ignore-size setting to return to when nine-slicing is switched off.
  bool savedIgnoreSize = true;
  // Added to both ball scales while pressed, and used only when no pressed image is loaded.
  float ballZoom = 0.1f;
  float ballScaleX = 1.0f;
  float ballScaleY = 1.0f;
  bool pressedLoaded = false;
  bool disabledLoaded = false;
  Box2F barInsets;
  Box2F progressInsets;
  SliderCallback sliderCallback;
  std::int32_t barKind = 0;
  std::int32_t progressKind = 0;
  std::int32_t ballNormalKind = 0;
  std::int32_t ballPressedKind = 0;
  std::int32_t ballDisabledKind = 0;
  // Both flags start true, so the first fitRenderers call does a full fit even if no size change
  // came before it.
  bool barFitPending = true;
  bool progressFitPending = true;
  std::string barName;
  std::string progressName;
  std::string ballNormalName;
  std::string ballPressedName;
  std::string ballDisabledName;
};

} // namespace engine::ui
