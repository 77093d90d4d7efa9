// The base of every interface element: a protected node that takes single touches through its own
// listener, keeps enabled, bright and highlighted states, sizes and places itself absolutely or as
// fractions of its parent, carries layout parameters for its container, takes keyboard-style focus,
// mirrors by scale sign and copies itself deeply.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/LayoutParameter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <string>

namespace engine
{
class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace engine

namespace engine::ui
{

class LayoutComponent;

class Widget : public ProtectedNode, public LayoutParameterProtocol
{
public:
  enum class TouchEventType : std::int32_t
  {
    Began = 0,
    Moved = 1,
    Ended = 2,
    Cancelled = 3,
  };
  enum class FocusDirection : std::int32_t
  {
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
  };
  enum class SizeMode : std::int32_t
  {
    Absolute = 0,
    Fraction = 1,
  };
  enum class PressLook : std::int32_t
  {
    None = -1,
    Normal = 0,
    Highlighted = 1,
  };

  using TouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ClickCallback = std::function<void(Ref*)>;
  using EventCallback = std::function<void(Ref*, std::int32_t)>;
  using FocusChangedCallback = std::function<void(Widget*, Widget*)>;
  using NextFocusCallback = std::function<Widget*(FocusDirection)>;

  Widget() = default;
  ~Widget() override;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // Null when preparation fails; otherwise owed to the release pool.
  static Widget* make();

  std::string describe() const override { return "Widget"; }
  bool prepare() override;

  // Scales carry the mirroring in their signs; the getters hide it.
  void assignScaleX(float value) override;
  void assignScaleY(float value) override;
  void assignScale(float value) override;
  void assignScaleXY(float x, float y) override;
  float readScaleX() const override;
  float readScaleY() const override;
  float readScale() const override { return readScaleX(); }

  void assignPosition(const Vector2F& value) override;
  void assignContentExtent(const Extent2F& value) override;
  void enterStage() override;
  void leaveStage() override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;

  // Operations derived widgets change.
  virtual void assignEnabled(bool on);
  virtual void assignTouchEnabled(bool on);
  virtual void setEventCallback(const EventCallback& callback) { eventCallback = callback; }
  virtual void assignFlippedX(bool on);
  virtual bool readFlippedX() const { return flippedX; }
  virtual void assignFlippedY(bool on);
  virtual bool readFlippedY() const { return flippedY; }
  virtual void setSizeFractionOfParent(const Vector2F& fraction);
  virtual const Extent2F& readLayoutSize() const { return contentExtent; }
  virtual bool containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const;
  virtual bool handleTouchBegan(Touch* touch, Event* event);
  virtual void handleTouchMoved(Touch* touch, Event* event);
  virtual void handleTouchEnded(Touch* touch, Event* event);
  virtual void handleTouchCancelled(Touch* touch, Event* event);
  LayoutParameter* readLayoutParameter() const override;
  virtual void assignIgnoreContentSize(bool ignore);
  // A widget that slices its image keeps its content size while slicing; the choice it had is saved
  // on the way in and restored on the way out.
  void followSliceSizing(bool slicing, bool& savedIgnoreSize);
  virtual Node* readRendererNode() { return this; }
  virtual Extent2F readRendererSize() const { return contentExtent; }
  virtual Widget* findNextFocus(FocusDirection direction, Widget* current);
  virtual void interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch);
  virtual void sizeChanged();
  virtual void prepareRenderers() {}
  virtual void showNormalState() {}
  virtual void showPressedState() {}
  virtual void showDisabledState() {}
  virtual void confirmTouch();
  virtual void abandonTouch();
  virtual void fitRenderers() {}
  virtual Widget* makeBlankCopy();
  virtual void copyKindProperties(Widget* model) { (void)model; }
  virtual void cloneChildWidgets(Widget* model);

  // Identity.
  void assignActionTag(std::int32_t value) { actionTagValue = value; }
  std::int32_t actionTag() const { return actionTagValue; }
  void assignCallbackName(const std::string& value) { callbackName = value; }
  const std::string& readCallbackName() const { return callbackName; }
  void assignCallbackType(const std::string& value) { callbackType = value; }
  const std::string& readCallbackType() const { return callbackType; }

  // Touch and state.
  void setTouchCallback(const TouchCallback& callback) { touchCallback = callback; }
  void setClickCallback(const ClickCallback& callback) { clickCallback = callback; }
  bool readEnabled() const { return enabled; }
  bool readTouchEnabled() const { return touchEnabled; }
  void assignBright(bool on);
  bool readBright() const { return bright; }
  PressLook readBrightStyle() const { return brightStyle; }
  bool readHighlighted() const { return highlighted; }
  void assignHighlighted(bool on);
  bool isSwallowingTouches() const;
  // A modal widget (a window's shade) holds every touch that lands on it from the moment it is shown,
  // so that nothing behind it hears a click made as its window opens. It acts on a touch (highlight,
  // handlers, parent) only once it has been on screen, as every widget does.
  void assignModal(bool on) { modal = on; }
  bool isModal() const { return modal; }
  void assignPropagateTouchEvents(bool on) { propagateTouchEvents = on; }
  bool readPropagateTouchEvents() const { return propagateTouchEvents; }
  bool isAffectedByClipping() const { return affectedByClipping; }
  const Vector2F& touchBeganPoint() const { return touchBeganPointValue; }
  const Vector2F& touchMovedPoint() const { return touchMovedPointValue; }
  const Vector2F& touchEndedPoint() const { return touchEndedPointValue; }
  EventListenerTouchOneByOne* readTouchListener() const { return touchListener; }

  // Size and position.
  void chooseSizeMode(SizeMode mode);
  SizeMode sizeMode() const { return sizeModeValue; }
  void choosePositionMode(SizeMode mode);
  SizeMode positionMode() const { return positionModeValue; }
  const Vector2F& sizeFractionOfParent() const { return sizeFraction; }
  void setPositionFractionOfParent(const Vector2F& fraction);
  const Vector2F& positionFractionOfParent();
  void refreshFromParentSize(const Extent2F& parentSize);
  void setUniformSizing(bool on) { unifySize = on; }
  bool readUniformSizing() const { return unifySize; }
  void setUsesLayoutComponent(bool on) { usesLayoutComponent = on; }
  bool readUsesLayoutComponent() const { return usesLayoutComponent; }
  bool isIgnoringContentSize() const { return ignoreContentSize; }
  const Extent2F& readCustomSize() const { return customSize; }
  void adoptRendererSize(const Extent2F& rendererSize);
  LayoutComponent* bindLayoutComponent();
  void reapplyColourAndOpacity();

  // Geometry in the parent's space.
  float leftEdge() const;
  float bottomEdge() const;
  float rightEdge() const;
  float topEdge() const;
  Vector2F worldPosition() const;

  // Layout parameters, at most one per kind.
  void storeLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* readLayoutParameterOfKind(LayoutParameter::Kind kind) const;

  // Focus.
  bool hasFocus() const { return focused; }
  bool acceptsFocus() const { return focusEnabled; }
  void assignFocusEnabled(bool on) { focusEnabled = on; }
  void takeFocus();
  static Widget* focusedWidget() { return focusedWidgetValue; }
  void dispatchFocusChange(Widget* losing, Widget* gaining);
  void applyFocusChange(Widget* losing, Widget* gaining);
  void setFocusChangedCallback(const FocusChangedCallback& callback) { focusChangedCallback = callback; }
  void setNextFocusCallback(const NextFocusCallback& callback) { nextFocusCallback = callback; }

  // Cloning.
  Widget* duplicate();
  void copyWidgetProperties(Widget* model);

protected:
  // Kept by a handler for its whole length: a callback it runs may detach or free the widget or the
  // parent it hands the touch to, so both stay alive until the handler returns, and the handler goes
  // on only while the widget is still where it was (same parent, still on stage if it was).
  class HandlerHold
  {
  public:
    explicit HandlerHold(Widget* widget);
    ~HandlerHold();
    HandlerHold(const HandlerHold&) = delete;
    HandlerHold& operator=(const HandlerHold&) = delete;
    bool stillPlaced() const;
    // The parent the widget had when the handler began, while that parent is still on stage (if it
    // was); null otherwise.
    Node* placedFormerParent() const;

  private:
    Widget* widget;
    Node* parent;
    bool wasOnStage;
    bool parentWasOnStage;
  };

  // Allocates, prepares and owes the widget to the release pool; null when either step fails.
  template <typename T> static T* makePrepared()
  {
    T* widget = new (std::nothrow) T();
    if (widget == nullptr)
      return nullptr;
    if (!widget->prepare())
    {
      widget->dropReference();
      return nullptr;
    }
    widget->deferRelease();
    return widget;
  }

  // The parent's content size, (0, 0) without a parent.
  Extent2F parentSize() const;
  Widget* parentWidget() const;
  // Offers a touch phase to the parent widget under this widget's hit camera.
  void passTouchToParent(TouchEventType kind, Touch* touch);
  void callTouchCallback(TouchEventType kind);
  // For a widget taken away in the middle of a touch, whose rest it will never hear: it stops looking
  // pressed, and the parent widget that was offered the beginning hears the touch cancelled, so a
  // scrolling container ends its drag instead of waiting for a release.
  void leaveTouchMidway(const HandlerHold& hold, Touch* touch);
  // Called each time the widget is drawn: keeps the first frame of its latest unbroken run on screen,
  // visible and enabled.
  void noteDrawn();
  // Whether the player can have seen the widget before a touch taken now: it has been drawn, enabled,
  // in every frame since two frames ago. Input is taken at the start of a frame, so the frame after the
  // one that first drew it may still bring clicks made before that frame was shown.
  bool onScreenBeforeTouch() const;
  // Claims, without acting on it, a touch that lands on a modal widget the player has not seen yet.
  bool holdUnseenTouch(Touch* touch);

  FocusChangedCallback focusChangedCallback;
  NextFocusCallback nextFocusCallback;
  bool usesLayoutComponent = false;
  bool unifySize = false;
  bool enabled = true;
  bool bright = true;
  bool touchEnabled = false;
  bool highlighted = false;
  bool affectedByClipping = false;
  bool ignoreContentSize = false;
  bool propagateTouchEvents = true;
  PressLook brightStyle = PressLook::None;
  SizeMode sizeModeValue = SizeMode::Absolute;
  SizeMode positionModeValue = SizeMode::Absolute;
  std::int32_t actionTagValue = 0;
  Extent2F customSize;
  Vector2F sizeFraction;
  Vector2F positionFraction;
  bool hit = false;
  const Camera* hitCamera = nullptr;
  // The frames of the widget's current run on screen (see noteDrawn); no run while lastDrawnFrame < 0.
  std::int64_t firstDrawnFrame = -1;
  std::int64_t lastDrawnFrame = -1;
  bool modal = false;
  // The touch a modal widget holds unheard (see holdUnseenTouch); -1 for none.
  std::int32_t heldTouchId = -1;
  EventListenerTouchOneByOne* touchListener = nullptr;
  Vector2F touchBeganPointValue;
  Vector2F touchMovedPointValue;
  Vector2F touchEndedPointValue;
  bool flippedX = false;
  bool flippedY = false;
  std::map<std::int32_t, LayoutParameter*> layoutParameters;
  std::int32_t layoutParameterKind = 0;
  bool focused = false;
  bool focusEnabled = true;
  TouchCallback touchCallback;
  ClickCallback clickCallback;
  EventCallback eventCallback;
  std::string callbackName;
  std::string callbackType;

private:
  static Widget* focusedWidgetValue;
};

} // namespace engine::ui
