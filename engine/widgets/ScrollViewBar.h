// The thin scroll bar with round ends that a scroll view shows along its right (vertical) or bottom
// (horizontal) edge: its length shows how much of the content is visible, its position where the
// visible part lies; it shortens while content is dragged past its bounds, shows whenever the content
// moves and fades out shortly after. Its two images are carried in the program as base64 text.
#pragma once

#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/ScrollView.h"

#include <cstdint>
#include <string>

namespace engine
{
class Sprite;
}

namespace engine::ui
{

class ScrollViewBar : public ProtectedNode
{
public:
  static constexpr std::uint8_t kDefaultOpacity = 102;
  static constexpr float kDefaultMargin = 20.0f;
  static constexpr float kDefaultFadeTime = 0.2f;

  ScrollViewBar(ScrollView* owner, ScrollView::ScrollAxis axis);
  ~ScrollViewBar() override;

  static ScrollViewBar* make(ScrollView* owner, ScrollView::ScrollAxis axis);

  std::string describe() const override { return "ScrollViewBar"; }
  bool prepare() override;
  void enterStage() override;
  void stepFrame(float dt) override;
  // The opacity the bar shows at; what is drawn follows at the next show or fade.
  std::uint8_t readOpacity() const override { return shownOpacity; }
  void assignOpacity(std::uint8_t value) override { shownOpacity = value; }

  virtual void followScroll(const Vector2F& overrun);

  void assignCornerOffset(const Vector2F& offset);
  Vector2F readCornerOffset() const;
  void assignBarWidth(float width);
  float readBarWidth() const;
  void assignAutoHide(bool on);
  bool readAutoHide() const { return autoHide; }
  void assignFadeTime(float seconds) { fadeTime = seconds; }
  float readFadeTime() const { return fadeTime; }
  // Stops fading for good, a fade under way included, and shows the bar at its opacity.
  void showSteadily();
  void noteTouchBegan();
  void noteTouchEnded();

  // What is drawn now, and the parts, for the owner and for inspection.
  std::uint8_t drawnOpacity() const { return Node::readOpacity(); }
  float remainingTime() const { return remaining; }
  float barLength() const { return length; }
  Sprite* upperCap() const { return upper; }
  Sprite* lowerCap() const { return lower; }
  Sprite* body() const { return bodySprite; }
  ScrollView::ScrollAxis axis() const { return barAxis; }

private:
  void showDrawn(std::uint8_t value) { Node::assignOpacity(value); }

  ScrollView* owner;
  ScrollView::ScrollAxis barAxis;
  Sprite* upper = nullptr;
  Sprite* lower = nullptr;
  Sprite* bodySprite = nullptr;
  std::uint8_t shownOpacity = kDefaultOpacity;
  float edgeMargin = kDefaultMargin;
  float endMargin = kDefaultMargin;
  bool touching = false;
  bool autoHide = true;
  float fadeTime = kDefaultFadeTime;
  float remaining = 0.0f;
  float length = 0.0f;
};

} // namespace engine::ui
