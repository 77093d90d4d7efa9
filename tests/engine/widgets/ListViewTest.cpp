// The list view: item access by index, margins and gravity of laid-out items, the content size,
// centre snapping after a drag (first and last items included), the selected index as items come
// and go, and selection events of a touch that turns into a drag.
#include "engine/widgets/ListView.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutParameter.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace listview_test
{

using namespace engine;
using engine::ui::ListView;

class ListViewTest : public widgettest::WidgetFixture
{
protected:
  // A vertical list of 200 x 100 at the scene's origin.
  ListView* makeList()
  {
    ListView* list = ListView::make();
    list->assignClock([this]() { return clockMs; });
    list->assignContentExtent(Extent2F(200.0f, 100.0f));
    scene->attachChild(list);
    return list;
  }
  ui::Button* row(float width, float height)
  {
    ui::Button* button = ui::Button::make();
    button->assignIgnoreContentSize(false);
    button->assignContentExtent(Extent2F(width, height));
    return button;
  }
  // Five rows of 200 x 60 without margin: content 300 tall.
  ListView* makeFiveRowList()
  {
    ListView* list = makeList();
    for (int i = 0; i < 5; ++i)
      list->appendItem(row(200.0f, 60.0f));
    list->runLayout();
    return list;
  }

  std::int64_t clockMs = 5000;
};

TEST_F(ListViewTest, ItemsByIndexIgnoreBadIndices)
{
  ListView* list = makeList();
  ui::Button* a = row(50.0f, 20.0f);
  ui::Button* b = row(50.0f, 20.0f);
  list->appendItem(a);
  list->appendItem(b);
  EXPECT_EQ(list->itemAt(0), a);
  EXPECT_EQ(list->itemAt(1), b);
  EXPECT_EQ(list->itemAt(-1), nullptr);
  EXPECT_EQ(list->itemAt(2), nullptr);
  EXPECT_EQ(list->indexOfItem(b), 1);
  EXPECT_EQ(list->indexOfItem(nullptr), -1);
  list->removeItemAt(2);
  list->removeItemAt(-1);
  EXPECT_EQ(list->allItems().size(), 2u);
  list->removeItemAt(0);
  ASSERT_EQ(list->allItems().size(), 1u);
  EXPECT_EQ(list->itemAt(0), b);
  EXPECT_EQ(list->countChildren(), 1);
  list->clearItems();
  EXPECT_TRUE(list->allItems().empty());
  EXPECT_EQ(list->countChildren(), 0);
}

TEST_F(ListViewTest, VerticalItemsGetMarginsAfterTheFirstAndStayLeftByDefault)
{
  ListView* list = makeList();
  list->assignItemsMargin(10.0f);
  const float heights[] = {30.0f, 40.0f, 50.0f};
  for (float h : heights)
    list->appendItem(row(120.0f, h));
  list->runLayout();
  const std::vector<float> topMargins = {0.0f, 10.0f, 10.0f};
  for (std::size_t i = 0; i < 3; ++i)
  {
    ui::Widget* item = list->itemAt(static_cast<std::int64_t>(i));
    auto* param = dynamic_cast<ui::LinearLayoutParameter*>(item->readLayoutParameter());
    ASSERT_NE(param, nullptr);
    EXPECT_FLOAT_EQ(param->margin().top, topMargins[i]) << i;
    EXPECT_FLOAT_EQ(param->margin().left, 0.0f) << i;
    // Gravity 5 belongs to horizontal lists: a vertical list keeps its items on the left.
    EXPECT_FLOAT_EQ(item->leftEdge(), 0.0f) << i;
  }
  // 30 + 40 + 50 + 2 x 10.
  EXPECT_FLOAT_EQ(list->contentAreaSize().height, 140.0f);
  // Laid out from the top with the gaps between.
  EXPECT_FLOAT_EQ(list->itemAt(0)->topEdge(), 140.0f);
  EXPECT_FLOAT_EQ(list->itemAt(1)->topEdge(), 100.0f);
  EXPECT_FLOAT_EQ(list->itemAt(2)->topEdge(), 50.0f);

  list->assignGravity(ListView::ItemGravity::Right);
  list->runLayout();
  EXPECT_FLOAT_EQ(list->itemAt(1)->rightEdge(), 200.0f);

  // A short list is at least as tall as the view.
  list->removeItemAt(2);
  list->removeItemAt(1);
  list->runLayout();
  EXPECT_FLOAT_EQ(list->contentAreaSize().height, 100.0f);
}

TEST_F(ListViewTest, CentreSnappingSettlesTheNearerItemAtTheViewsCentre)
{
  ListView* list = makeFiveRowList();
  list->assignSnapKind(ListView::SnapKind::Centre);
  // The first row's centre (content y 270) comes to the view's centre.
  ASSERT_TRUE(list->isGliding());
  list->stepFrame(1.0f);
  EXPECT_FLOAT_EQ(list->contentAreaPosition().y, -220.0f);

  // A slow drag of 45 points up: the second row (centre 210) is now nearer.
  press(100.0f, 20.0f);
  clockMs += 600;
  move(100.0f, 65.0f);
  clockMs += 600;
  release(100.0f, 65.0f);
  ASSERT_TRUE(list->isGliding());
  list->stepFrame(0.5f);
  EXPECT_TRUE(list->isGliding());
  list->stepFrame(0.5f);
  EXPECT_NEAR(list->contentAreaPosition().y, -160.0f, 0.01f);

  // The last row can be centred too: the bounds widen for it.
  list->glideToItem(4, Vector2F(0.5f, 0.5f), Vector2F(0.5f, 0.5f));
  list->stepFrame(1.0f);
  EXPECT_FLOAT_EQ(list->contentAreaPosition().y, 20.0f);
  EXPECT_EQ(list->centreItem(), list->itemAt(4));
}

TEST_F(ListViewTest, TheClosestItemIsFoundForPointsAlongTheList)
{
  ListView* list = makeFiveRowList();
  struct Case
  {
    float y;
    std::int64_t index;
  };
  // Row centres lie at content y 270, 210, 150, 90 and 30.
  const Case cases[] = {{400.0f, 0}, {271.0f, 0}, {241.0f, 0}, {239.0f, 1},
                        {150.0f, 2}, {100.0f, 3}, {-50.0f, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(list->indexOfItem(list->closestItemTo(Vector2F(100.0f, c.y), Vector2F(0.5f, 0.5f))), c.index)
        << c.y;
}

TEST_F(ListViewTest, TheSelectedIndexFollowsInsertionsAndRemovals)
{
  ListView* list = makeFiveRowList();
  // The rows on screen at the top position: row 0 at view y 40..100, row 1 at -20..40.
  tap(100.0f, 20.0f);
  EXPECT_EQ(list->selectedIndex(), 1);
  list->appendItem(row(200.0f, 60.0f));
  EXPECT_EQ(list->selectedIndex(), 1);
  list->removeItemAt(3);
  EXPECT_EQ(list->selectedIndex(), 1);
  list->removeItemAt(0);
  EXPECT_EQ(list->selectedIndex(), 0);
  list->removeItemAt(0);
  EXPECT_EQ(list->selectedIndex(), -1);
}

TEST_F(ListViewTest, ATouchTurnedIntoADragStartsASelectionButDoesNotEndIt)
{
  struct Case
  {
    const char* name;
    float releaseY;
    bool ended;
  };
  const Case cases[] = {{"tap", 70.0f, true}, {"drag", 90.0f, false}};
  for (const Case& c : cases)
  {
    ListView* list = makeFiveRowList();
    std::vector<std::int32_t> heard;
    list->setEventCallback([&heard](Ref*, std::int32_t kind) { heard.push_back(kind); });
    press(100.0f, 70.0f);
    ASSERT_FALSE(heard.empty()) << c.name;
    EXPECT_EQ(heard.front(), 0) << c.name;
    clockMs += 600;
    move(100.0f, c.releaseY);
    clockMs += 600;
    release(100.0f, c.releaseY);
    // Scroll events share the callback; selection ended is the 1 raised after the release.
    const bool ended = std::count(heard.begin(), heard.end(), 1) == 1;
    EXPECT_EQ(ended, c.ended) << c.name;
    EXPECT_EQ(list->selectedIndex(), 0) << c.name;
    scene->detachChild(list, true);
  }
}

} // namespace listview_test
