// The container widget: arranges its children by a layout type (absolute, linear vertical, linear
// horizontal or relative) in a lazy pass before drawing, draws an optional colour, gradient or image
// background behind them, may clip them to its rectangle through the stencil buffer, and steps focus
// between them.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Colour.h"
#include "engine/widgets/LayoutManager.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine
{
class CallbackCommand;
class DrawNode;
class GroupCommand;
class LayerColor;
class LayerGradient;
class StencilStateManager;
} // namespace engine

namespace engine::ui
{

class Scale9Sprite;

// A layout is its own LayoutProtocol: the manager that arranges it reads the size and the children
// through layoutContentSize and layoutElements, and so needs no knowledge of this class.
class Layout : public Widget, public LayoutProtocol
{
public:
  // Focus steps from child to child only in the two linear types. In an absolute or relative
  // layout findNextFocus hands the current widget back, unless the layout itself holds focus or is
  // being passed it.
  enum class LayoutType : std::int32_t
  {
    Absolute = 0,
    LinearVertical = 1,
    LinearHorizontal = 2,
    Relative = 3,
  };
  enum class BackdropFillKind : std::int32_t
  {
    None = 0,
    Solid = 1,
    Gradient = 2,
  };

  using SearchFunction = std::function<std::int32_t(FocusDirection, Widget*)>;

  Layout();
  // Declared here and defined elsewhere because the unique_ptr members below point to types that
  // are only forward-declared; their deleters need the complete types.
  ~Layout() override;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static Layout* make();

  std::string describe() const override { return "Layout"; }
  bool prepare() override;
  void assignGlobalDepth(float depth) override;
  void attachChild(Node* child) override;
  void attachChildAtDepth(Node* child, std::int32_t depth) override;
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& name) override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildrenAndCleanup() override;
  void detachAllChildren(bool cleanup) override;
  void enterStage() override;
  void leaveStage() override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  void assignCameraMask(std::uint16_t mask, bool applyToChildren) override;
  Widget* findNextFocus(FocusDirection direction, Widget* current) override;
  void sizeChanged() override;
  // Passes on the null of a failed make, so the result needs a check before use.
  Widget* makeBlankCopy() override { return Layout::make(); }
  void copyKindProperties(Widget* model) override;

  virtual void enableClipping(bool on);
  virtual bool clipsChildren() const { return clipping; }
  virtual void chooseLayoutType(LayoutType type);
  virtual LayoutType layoutType() const { return type; }
  virtual void forceLayout();
  // Only marks the arrangement as stale; no child moves in this call.
  virtual void requestLayout() { layoutDirty = true; }
  void runLayout() override;
  LayoutManager* makeLayoutManager() override;
  Extent2F layoutContentSize() const override { return contentExtent; }
  // Hands out the live list by reference. A caller whose loop may lead to children being added or
  // removed has to copy it first, as the linear managers do.
  const RefVector<Node>& layoutElements() const override { return children; }

  void supplyLayoutParameter(Widget* child);
  bool isLayoutDirty() const { return layoutDirty; }

  // Background.
  void setBackdropSliceEnabled(bool on);
  bool isBackdropSliceEnabled() const { return backdropSlice; }
  void setBackdropImage(const std::string& name, std::int32_t kind);
  const std::string& backdropImageName() const { return backdropName; }
  void setBackdropSliceInsets(const Box2F& insets);
  const Box2F& backdropSliceInsets() const { return backdropInsets; }
  void setBackdropFillKind(BackdropFillKind kind);
  BackdropFillKind backdropFillKind() const { return fillKind; }
  void setBackdropColor(const ByteRGB& colour);
  void setBackdropGradient(const ByteRGB& start, const ByteRGB& end);
  void setBackdropOpacity(std::uint8_t value);
  std::uint8_t backdropOpacity() const { return fillOpacity; }
  void setBackdropVector(const Vector2F& vector);
  void setBackdropImageColor(const ByteRGB& colour);
  void setBackdropImageOpacity(std::uint8_t value);
  Scale9Sprite* backdropImageRenderer() const { return backdropRenderer; }
  LayerColor* backdropColourLayer() const { return colourLayer; }
  LayerGradient* backdropGradientLayer() const { return gradientLayer; }

  // Clipping.
  void traverseClipped(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags);
  DrawNode* readStencilShape() const { return stencilShape; }
  void assignTouchIntercept(bool on) { touchIntercept = on; }
  bool readTouchIntercept() const { return touchIntercept; }

  // Focus navigation.
  Widget* handFocusToChild(FocusDirection direction, Widget* current);
  Widget* previousFocusTarget(FocusDirection direction, Widget* current);
  Widget* nextFocusTarget(FocusDirection direction, Widget* current);
  // The neighbour one step before (-1) or after (+1) among the children that takes focus.
  Widget* steppedFocusTarget(FocusDirection direction, Widget* current, std::int32_t step);
  bool isLastInContainer(Widget* widget, FocusDirection direction) const;
  void chooseSearchFunction(FocusDirection direction, Widget* base);
  std::int32_t nearestChildIndex(FocusDirection direction, Widget* base) const;
  std::int32_t farthestChildIndex(FocusDirection direction, Widget* base) const;
  // With nothing focusable inside the layout the result is FLT_MAX here and -FLT_MAX for
  // farthestDistance, so such a layout loses against a real distance.
  float nearestDistance(Layout* layout, Widget* base) const;
  float farthestDistance(Layout* layout, Widget* base) const;
  // Walks the whole subtree on each call and caches nothing, so the cost grows with the number of
  // nested children.
  Extent2F accumulatedSize() const;
  Widget* firstPlainWidget() const;
  // The index is a starting point and not an exact address: plain nodes are skipped and the search
  // wraps round, so the widget returned may sit at another index.
  Widget* childWidgetAt(std::int32_t index) const;
  void assignFocusPassing(bool on) { focusPassing = on; }
  bool readFocusPassing() const { return focusPassing; }

private:
  void makeBackdropRenderer();
  void drawStencilRectangle();
  std::int32_t indexOfChild(const Node* child) const;
  // The centre of a widget in world space, by the accumulated size for layouts.
  static Vector2F focusCentreOf(const Widget* widget);
  // Shared body of the nearest and farthest searches. Index 0 is also the answer when no child
  // qualifies, so a result of 0 alone does not prove a match.
  std::int32_t searchChildIndex(FocusDirection direction, Widget* base, bool nearest) const;
  float searchDistance(Layout* layout, Widget* base, bool nearest) const;

  // The lambdas stored here capture this layout, so copying the field into another layout would
  // make that one search the wrong children.
  SearchFunction searchFunction;
  bool backdropSlice = false;
  Scale9Sprite* backdropRenderer = nullptr;
  std::string backdropName;
  Box2F backdropInsets;
  BackdropFillKind fillKind = BackdropFillKind::None;
  std::int32_t backdropImageKind = 0;
  Extent2F backdropImageSize;
  ByteRGB backdropImageColour{255, 255, 255};
  std::uint8_t backdropImageOpacity = 255;
  LayerColor* colourLayer = nullptr;
  LayerGradient* gradientLayer = nullptr;
  ByteRGB solidColour{255, 255, 255};
  ByteRGB gradientStart{255, 255, 255};
  ByteRGB gradientEnd{255, 255, 255};
  // Points straight down, as y grows upward in the space the children are placed in.
  Vector2F gradientVector{0.0f, -1.0f};
  // Belongs to the value read by backdropOpacity; the image keeps its own opacity in
  // backdropImageOpacity.
  std::uint8_t fillOpacity = 255;
  bool clipping = false;
  LayoutType type = LayoutType::Absolute;
  DrawNode* stencilShape = nullptr;
  std::unique_ptr<StencilStateManager> stencilState;
  std::unique_ptr<GroupCommand> groupCommand;
  std::unique_ptr<CallbackCommand> afterStencilCommand;

protected:
  // Starts true, so a new layout reports a pending arrangement before anything asks for one.
  bool layoutDirty = true;

private:
  bool touchIntercept = false;
  // A one-shot request to enter this layout rather than step inside it. It is set just before
  // findNextFocus is called on the layout and cleared there, so it cannot affect a later move.
  bool focusPassing = false;
};

} // namespace engine::ui
