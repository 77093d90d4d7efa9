// A scroll view whose items are laid out one after another, vertically or horizontally, with a
// gravity across the axis and a margin between them. It can settle so that an item rests at a chosen
// point of the view after a drag or a fling, finds the item nearest a point, glides to an item and
// reports which item a touch selected.
#pragma once

#include "engine/widgets/ScrollView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui
{

class ListView : public ScrollView
{
public:
  enum class ItemGravity : std::int32_t
  {
    Left = 0,
    Right = 1,
    CentreHorizontal = 2,
    Top = 3,
    Bottom = 4,
    CentreVertical = 5,
  };
  enum class SnapKind : std::int32_t
  {
    None = 0,
    Centre = 1,
    BothEnds = 2,
    Left = 3,
    Right = 4,
    Top = 5,
    Bottom = 6,
  };
  enum class ListEventKind : std::int32_t
  {
    SelectionStarted = 0,
    SelectionEnded = 1,
  };

  static constexpr float kItemGlideSeconds = 1.0f;

  ListView() = default;
  ~ListView() override;

  static ListView* make();

  std::string describe() const override { return "ListView"; }
  bool prepare() override;

  void attachChild(Node* child) override;
  void attachChildAtDepth(Node* child, std::int32_t depth) override;
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& name) override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void detachAllChildrenAndCleanup() override;

  void interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch) override;
  void sizeChanged() override;
  Widget* makeBlankCopy() override { return ListView::make(); }
  void copyKindProperties(Widget* model) override;
  void cloneChildWidgets(Widget* model) override;
  void requestLayout() override { itemsLayoutPending = true; }
  void runLayout() override;
  void assignScrollAxis(ScrollAxis axis) override;

  void snapToBottom() override;
  void snapToTop() override;
  void snapToLeft() override;
  void snapToRight() override;
  void snapToTopLeft() override;
  void snapToTopRight() override;
  void snapToBottomLeft() override;
  void snapToBottomRight() override;
  void snapToPercentVertical(float percent) override;
  void snapToPercentHorizontal(float percent) override;
  void snapToPercentBoth(const Vector2F& percent) override;
  Vector2F measureOverrun(const Vector2F& addition) override;
  void startDecayingGlide(const Vector2F& delta, const Vector2F& initialVelocity) override;
  void finishDrag(Touch* touch) override;

  virtual void noteItemsChanged() { overrunStale = true; }
  virtual void fitItemParameter(Widget* item);

  void appendItem(Widget* item);
  void removeItemAt(std::int64_t index);
  Widget* itemAt(std::int64_t index) const;
  const std::vector<Widget*>& allItems() const { return items; }
  std::int64_t indexOfItem(const Widget* item) const;
  void clearItems() { detachAllChildren(true); }

  void assignGravity(ItemGravity value);
  ItemGravity gravity() const { return gravityValue; }
  void assignItemsMargin(float value);
  float itemsMargin() const { return margin; }
  void assignSnapKind(SnapKind value);
  SnapKind snapKind() const { return snap; }
  std::int64_t selectedIndex() const { return selected; }
  bool isItemsLayoutPending() const { return itemsLayoutPending; }

  Widget* closestItemTo(const Vector2F& point, const Vector2F& anchor) const;
  Widget* centreItem() const;
  Vector2F contentPositionForItem(const Widget* item, const Vector2F& viewRatio,
                                  const Vector2F& itemAnchor) const;
  void glideToItem(std::int64_t index, const Vector2F& viewRatio, const Vector2F& itemAnchor);
  void glideToItemTimed(std::int64_t index, const Vector2F& viewRatio, const Vector2F& itemAnchor,
                        float time);
  void startSnap();

protected:
  // Registers a widget just attached to the content area as the last item.
  void adoptItem(Node* child);
  void resizeToItems();
  Vector2F snapAnchor() const;
  Vector2F flingAnchor(const Vector2F& delta) const;
  static Vector2F anchorPointOf(const Widget* item, const Vector2F& anchor);

  std::vector<Widget*> items;
  ItemGravity gravityValue = ItemGravity::CentreVertical;
  SnapKind snap = SnapKind::None;
  float margin = 0.0f;
  std::int64_t selected = -1;
  bool itemsLayoutPending = true;
};

} // namespace engine::ui
