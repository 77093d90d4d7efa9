// A list whose items are pages as large as the view. It scrolls horizontally by default, always
// settles with a page centred, and a quick swipe turns exactly one page.
#pragma once

#include "engine/widgets/ListView.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

class PageIndicator;

class PageView : public ListView
{
public:
  // Release speed (points per second) above which a swipe turns a page.
  static constexpr float kTurnSpeed = 500.0f;
  static constexpr float kStopTolerance = 0.001f;

  PageView() = default;
  ~PageView() override;

  static PageView* make();

  std::string describe() const override { return "PageView"; }
  bool prepare() override;

  void assignScrollAxis(ScrollAxis axis) override;
  void runLayout() override;
  void sizeChanged() override;
  void noteItemsChanged() override;
  void fitItemParameter(Widget* item) override;
  void shiftContent(const Vector2F& delta, bool allowSpringBack) override;
  void beginDrag(Touch* touch) override;
  void finishDrag(Touch* touch) override;
  float glideStopTolerance() const override { return stopTolerance; }
  Widget* makeBlankCopy() override { return PageView::make(); }
  void copyKindProperties(Widget* model) override;

  void appendPage(Widget* page) { appendItem(page); }
  std::int64_t currentPageIndex();
  void glideToPage(std::int64_t index);

  // The page markers; none unless a caller supplies one.
  void assignIndicator(PageIndicator* value);
  PageIndicator* indicator() const { return indicatorNode; }
  const Vector2F& indicatorAnchor() const { return indicatorAnchorValue; }

private:
  void refreshCurrentPage();
  void placeIndicator();

  PageIndicator* indicatorNode = nullptr;
  Vector2F indicatorAnchorValue{0.5f, 0.1f};
  std::int64_t currentPage = -1;
  bool firstPressSeen = false;
  float stopTolerance = kStopTolerance;
};

} // namespace engine::ui
