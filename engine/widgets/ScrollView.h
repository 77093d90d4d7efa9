// The scrolling container: a clipping layout whose children live in an inner content area that
// moves inside the view. Touches drag the content (also touches that began on a child, once they
// travel far enough), a quick release glides on with inertia, content dragged past its bounds brakes
// and springs back, and scroll bars follow the content. Programs move the content to an edge or a
// percentage at once or with a timed glide. A wheel notch moves the content a few of its lines, and the
// view can keep its bar shown as an indicator whenever there is more than it shows.
#pragma once

#include "engine/widgets/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace engine::ui
{

class ScrollViewBar;

class ScrollView : public Layout
{
public:
  enum class ScrollAxis : std::int32_t
  {
    None = 0,
    Vertical = 1,
    Horizontal = 2,
    Both = 3,
  };
  enum class ScrollEventKind : std::int32_t
  {
    ScrolledToTop = 0,
    ScrolledToBottom = 1,
    ScrolledToLeft = 2,
    ScrolledToRight = 3,
    Scrolling = 4,
    BounceTop = 5,
    BounceBottom = 6,
    BounceLeft = 7,
    ContentMoved = 9,
    ScrollingBegan = 10,
    ScrollingEnded = 11,
    GlideEnded = 12,
  };

  using ScrollCallback = std::function<void(Ref*, ScrollEventKind)>;
  // Milliseconds of a monotonic-enough clock; replaceable so that tests step time exactly.
  using Clock = std::function<std::int64_t()>;

  // A child's touch becomes a drag of the view beyond this distance, in inches.
  static constexpr float kDragStartInches = 0.04375f;
  static constexpr float kVelocityWindowSeconds = 0.5f;
  static constexpr float kSpringBackSeconds = 1.0f;
  static constexpr float kOverrunTolerance = 0.0001f;
  static constexpr float kBrakingFactor = 0.05f;
  static constexpr float kInertiaFactor = 0.7f;
  static constexpr std::size_t kTouchSamples = 5;
  // What one wheel notch moves, in lines of the content, as desktop programs move text.
  static constexpr float kWheelLines = 3.0f;
  // The line a content of unknown text is measured in, in design points.
  static constexpr float kDefaultWheelLineHeight = 20.0f;

  ScrollView();
  ~ScrollView() override;

  static ScrollView* make();

  std::string describe() const override { return "ScrollView"; }
  bool prepare() override;

  // Children go to the content area.
  void attachChild(Node* child) override;
  void attachChildAtDepth(Node* child, std::int32_t depth) override;
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& name) override;
  Node* findChildByTag(std::int32_t tag) const override;
  Node* findChildByName(const std::string& name) const override;
  const RefVector<Node>& readChildren() const override;
  RefVector<Node>& readChildren() override;
  std::int64_t countChildren() const override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void detachAllChildrenAndCleanup() override;
  void chooseLayoutType(LayoutType type) override;
  LayoutType layoutType() const override;
  void runLayout() override;

  void enterStage() override;
  void leaveStage() override;
  void stepFrame(float dt) override;

  bool handleTouchBegan(Touch* touch, Event* event) override;
  void handleTouchMoved(Touch* touch, Event* event) override;
  void handleTouchEnded(Touch* touch, Event* event) override;
  void handleTouchCancelled(Touch* touch, Event* event) override;
  void interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch) override;
  Widget* findNextFocus(FocusDirection direction, Widget* current) override;
  void sizeChanged() override;
  void prepareRenderers() override;
  Widget* makeBlankCopy() override { return ScrollView::make(); }
  void copyKindProperties(Widget* model) override;

  virtual void assignScrollAxis(ScrollAxis axis);
  ScrollAxis scrollAxis() const { return axis; }

  virtual void endDragScroll();
  virtual void haltGlide();
  virtual void haltAllScrolling();

  virtual void glideToBottom(float time, bool eased);
  virtual void glideToTop(float time, bool eased);
  virtual void glideToLeft(float time, bool eased);
  virtual void glideToRight(float time, bool eased);
  virtual void glideToTopLeft(float time, bool eased);
  virtual void glideToTopRight(float time, bool eased);
  virtual void glideToBottomLeft(float time, bool eased);
  virtual void glideToBottomRight(float time, bool eased);
  virtual void glideToPercentVertical(float percent, float time, bool eased);
  virtual void glideToPercentHorizontal(float percent, float time, bool eased);
  virtual void glideToPercentBoth(const Vector2F& percent, float time, bool eased);

  virtual void snapToBottom();
  virtual void snapToTop();
  virtual void snapToLeft();
  virtual void snapToRight();
  virtual void snapToTopLeft();
  virtual void snapToTopRight();
  virtual void snapToBottomLeft();
  virtual void snapToBottomRight();
  virtual void snapToPercentVertical(float percent);
  virtual void snapToPercentHorizontal(float percent);
  virtual void snapToPercentBoth(const Vector2F& percent);

  virtual void setScrollCallback(const ScrollCallback& callback) { scrollCallback = callback; }
  virtual void prepareScrollBars();
  virtual void discardScrollBars();
  virtual Vector2F measureOverrun(const Vector2F& addition);
  virtual void shiftContent(const Vector2F& delta, bool allowSpringBack);
  virtual void startDecayingGlide(const Vector2F& delta, const Vector2F& initialVelocity);
  virtual void dragContent(const Vector2F& delta);
  virtual void beginDrag(Touch* touch);
  virtual void continueDrag(Touch* touch);
  virtual void finishDrag(Touch* touch);
  virtual float glideStopTolerance() const;

  Layout* contentArea() const { return content; }
  const Extent2F& contentAreaSize() const;
  const Vector2F& contentAreaPosition() const;
  void resizeContentArea(const Extent2F& size);
  void placeContent(const Vector2F& position);

  void assignBounce(bool on) { bounce = on; }
  bool readBounce() const { return bounce; }

  void showScrollBars(bool on);
  bool scrollBarsShown() const { return scrollBarsEnabled; }
  void assignScrollBarWidth(float width);
  void assignScrollBarOpacity(std::uint8_t opacity);
  void assignScrollBarAutoHide(bool on);
  void assignScrollBarAutoHideTime(float seconds);
  // The indicator: the vertical bar stays shown (no fading) while the content is taller than the view, so
  // that the player sees there is more and where the view stands, and is hidden while it all fits.
  void assignScrollIndicator(bool on);
  bool readScrollIndicator() const { return indicator; }
  // Whether the content is taller than the view, by more than rounding.
  bool hasMoreThanShown() const;

  // The wheel. A notch moves the content kWheelLines lines of this height (a view shorter than four
  // lines keeps one line of what it showed); the filler of the view sets the height of its text's line.
  void assignWheelLineHeight(float height);
  float readWheelLineHeight() const { return wheelLineHeight; }
  float wheelStep() const;
  // Turns the content by notches of the wheel, positive toward the user (what lies below comes into
  // view): at once, kept between the two ends, with the bars following. False, and nothing moved, for a
  // turn without notches, a view that does not scroll vertically, or content that fits in the view.
  bool turnWheel(float notches);
  ScrollViewBar* verticalBar() const { return verticalBarNode; }
  ScrollViewBar* horizontalBar() const { return horizontalBarNode; }

  // Motion.
  void startGlide(const Vector2F& delta, float time, bool eased);
  void startGlideTo(const Vector2F& destination, float time, bool eased);
  bool startSpringBack();
  void stepGlide(float dt);
  void recordTouchMove(const Vector2F& delta);
  Vector2F measureTouchVelocity() const;
  void raiseScrollingEvents();
  Vector2F flattenByAxis(const Vector2F& delta) const;

  bool isDragging() const { return dragging; }
  bool isScrolling() const { return scrolling; }
  bool isGliding() const { return gliding; }
  float topBound() const { return boundTop; }
  float rightBound() const { return boundRight; }

  void assignClock(const Clock& clock) { clockSource = clock; }

protected:
  void raiseEvent(ScrollEventKind kind);
  void followWithBars(const Vector2F& overrun);
  void showIndicator();
  std::int64_t now() const;
  // The drag delta of a touch in this view's node space; false when either point misses.
  bool touchDelta(Touch* touch, Vector2F* delta) const;

  Layout* content = nullptr;
  ScrollAxis axis = ScrollAxis::Vertical;
  float boundTop = 0.0f;
  float boundBottom = 0.0f;
  float boundLeft = 0.0f;
  float boundRight = 0.0f;
  bool dragging = false;
  std::deque<Vector2F> moveDeltas;
  std::deque<float> moveSteps;
  std::int64_t lastMoveTime = 0;
  bool scrolling = false;
  bool gliding = false;
  bool glideEased = true;
  Vector2F glideStart;
  Vector2F glideDelta;
  float glideDuration = 0.0f;
  float glideElapsed = 0.0f;
  bool glideStartedOutside = false;
  bool braking = false;
  Vector2F brakingStart;
  bool bounce = false;
  Vector2F cachedOverrun;
  bool overrunStale = true;
  bool scrollBarsEnabled = true;
  bool indicator = false;
  float wheelLineHeight = kDefaultWheelLineHeight;
  ScrollViewBar* verticalBarNode = nullptr;
  ScrollViewBar* horizontalBarNode = nullptr;
  ScrollCallback scrollCallback;
  Clock clockSource;
};

} // namespace engine::ui
