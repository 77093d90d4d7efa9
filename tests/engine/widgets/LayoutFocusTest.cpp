// Focus stepping through layouts: along a line, skipping widgets that take no focus, staying put at
// the outer ends, climbing across a line to the enclosing layout, entering a layout at its nearest
// child, and distances into nested layouts counted in whole points.
#include "engine/widgets/Layout.h"
#include "engine/widgets/Widget.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace engine;
using namespace engine::ui;
using Dir = Widget::FocusDirection;
using Type = Layout::LayoutType;

class LayoutFocusTest : public widgettest::WidgetFixture
{
protected:
  Layout* layout(Node* parent, Type type)
  {
    Layout* made = Layout::make();
    made->chooseLayoutType(type);
    parent->attachChild(made);
    return made;
  }

  // A 2 x 2 widget centred at the point of its parent's space.
  Widget* item(Node* parent, const std::string& name, Vector2F centre = {})
  {
    Widget* widget = Widget::make();
    widget->assignIgnoreContentSize(false);
    widget->assignContentExtent({2, 2});
    widget->assignName(name);
    parent->attachChild(widget);
    widget->assignPosition(centre);
    return widget;
  }

  static std::string nameOf(const Widget* widget) { return widget != nullptr ? widget->readName() : "null"; }
};

TEST_F(LayoutFocusTest, SteppingAlongAVerticalLine)
{
  Layout* column = layout(scene, Type::LinearVertical);
  Widget* p = item(column, "P");
  Widget* q = item(column, "Q");
  Widget* r = item(column, "R");

  q->takeFocus();
  ASSERT_EQ(Widget::focusedWidget(), q);
  EXPECT_EQ(nameOf(column->findNextFocus(Dir::Down, q)), "R");
  EXPECT_TRUE(r->hasFocus());
  EXPECT_FALSE(q->hasFocus());

  q->takeFocus();
  EXPECT_EQ(nameOf(column->findNextFocus(Dir::Up, q)), "P");
  EXPECT_TRUE(p->hasFocus());

  q->assignFocusEnabled(false);
  r->takeFocus();
  EXPECT_EQ(nameOf(column->findNextFocus(Dir::Up, r)), "P") << "Q takes no focus and is skipped";
}

TEST_F(LayoutFocusTest, UpFromTheTopOfNestedColumnsAtTheRootStaysPut)
{
  Layout* outer = layout(scene, Type::LinearVertical);
  Layout* inner = layout(outer, Type::LinearVertical);
  Widget* top = item(inner, "top");
  item(inner, "below");
  item(outer, "after");
  top->takeFocus();
  EXPECT_EQ(inner->findNextFocus(Dir::Up, top), top);
  EXPECT_EQ(Widget::focusedWidget(), top);
}

TEST_F(LayoutFocusTest, LeftFromAColumnClimbsToTheRowAroundIt)
{
  Layout* row = layout(scene, Type::LinearHorizontal);
  item(row, "X");
  Layout* column = layout(row, Type::LinearVertical);
  Widget* a = item(column, "A");
  item(column, "B");
  a->takeFocus();
  EXPECT_EQ(nameOf(column->findNextFocus(Dir::Left, a)), "X");
  EXPECT_EQ(nameOf(Widget::focusedWidget()), "X");
  EXPECT_FALSE(a->hasFocus());
}

TEST_F(LayoutFocusTest, EnteringALayoutPicksTheChildNearestTheFocusedWidget)
{
  struct Case
  {
    const char* name;
    Vector2F from;
    Dir direction;
    std::string expected;
  };
  // The column's children sit at (100, 150) and (100, 50); the row's other widget is the start.
  const Case cases[] = {
      {"from the left, level with the lower", {0, 50}, Dir::Right, "lower"},
      {"from the left, level with the upper", {0, 150}, Dir::Right, "upper"},
  };
  for (const Case& c : cases)
  {
    Layout* row = layout(scene, Type::LinearHorizontal);
    Widget* start = item(row, "start", c.from);
    Layout* column = layout(row, Type::LinearVertical);
    item(column, "upper", {100, 150});
    item(column, "lower", {100, 50});
    start->takeFocus();
    EXPECT_EQ(nameOf(row->findNextFocus(c.direction, start)), c.expected) << c.name;
    EXPECT_EQ(nameOf(Widget::focusedWidget()), c.expected) << c.name;
    scene->detachAllChildren(true);
  }
}

TEST_F(LayoutFocusTest, ALayoutWithoutFocusableChildrenKeepsFocusItself)
{
  Layout* holder = layout(scene, Type::LinearVertical);
  Widget* only = item(holder, "only");
  only->assignFocusEnabled(false);
  EXPECT_EQ(holder->handFocusToChild(Dir::Down, nullptr), holder);
  Layout* empty = layout(scene, Type::LinearHorizontal);
  EXPECT_EQ(empty->handFocusToChild(Dir::Left, nullptr), empty);
}

TEST_F(LayoutFocusTest, DistancesIntoNestedLayoutsCountInWholePoints)
{
  Layout* outer = layout(scene, Type::LinearHorizontal);
  Widget* base = item(scene, "base", {0, 0});
  Layout* first = layout(outer, Type::LinearVertical);
  item(first, "far", {10.9f, 0});
  Layout* second = layout(outer, Type::LinearVertical);
  item(second, "near", {10.2f, 0});
  EXPECT_EQ(outer->nearestDistance(first, base), 10.0f);
  EXPECT_EQ(outer->nearestDistance(second, base), 10.0f);
  EXPECT_EQ(outer->nearestChildIndex(Dir::Right, base), 0) << "a tie keeps the earlier child";
  item(second, "nearer", {8.5f, 0});
  EXPECT_EQ(outer->nearestChildIndex(Dir::Right, base), 1);
  EXPECT_EQ(outer->farthestChildIndex(Dir::Right, base), 0);
}

TEST_F(LayoutFocusTest, AccumulatedSizesAverageAcrossTheLineAndStayFiniteWithoutPlainChildren)
{
  Layout* column = layout(scene, Type::LinearVertical);
  Widget* a = item(column, "a");
  a->assignContentExtent({10, 4});
  Widget* b = item(column, "b");
  b->assignContentExtent({30, 6});
  const Extent2F size = column->accumulatedSize();
  EXPECT_FLOAT_EQ(size.width, 20) << "a column's width is its children's mean";
  EXPECT_FLOAT_EQ(size.height, 10) << "and its height their sum";

  Layout* onlyLayouts = layout(scene, Type::LinearVertical);
  Layout* inner = layout(onlyLayouts, Type::LinearHorizontal);
  item(inner, "deep")->assignContentExtent({8, 8});
  const Extent2F nested = onlyLayouts->accumulatedSize();
  EXPECT_TRUE(std::isfinite(nested.width) && std::isfinite(nested.height));
  EXPECT_TRUE(nested.nearlyEqual({8, 8}));
}

TEST_F(LayoutFocusTest, ChildWidgetAtSkipsPlainNodesAndWrapsToTheFirstWidget)
{
  Layout* holder = layout(scene, Type::LinearVertical);
  Widget* a = item(holder, "a");
  holder->attachChild(Node::make());
  EXPECT_EQ(holder->childWidgetAt(0), a);
  EXPECT_EQ(holder->childWidgetAt(1), a) << "nothing after the plain node: the first widget before it";
  Layout* plainOnly = layout(scene, Type::LinearVertical);
  plainOnly->attachChild(Node::make());
  EXPECT_EQ(plainOnly->childWidgetAt(0), nullptr);
}

TEST_F(LayoutFocusTest, ASearchThatLandsBackOnAnUnfocusableWidgetStopsWithoutChange)
{
  // The neighbour after "stuck" is a plain node, so the search for a widget wraps back to "stuck",
  // which takes no focus: the stepping must stop rather than try it for ever.
  Layout* column = layout(scene, Type::LinearVertical);
  Widget* stuck = item(column, "stuck");
  stuck->assignFocusEnabled(false);
  column->attachChild(Node::make());
  Widget* elsewhere = item(scene, "elsewhere");
  elsewhere->takeFocus();
  EXPECT_EQ(column->nextFocusTarget(Dir::Down, stuck), elsewhere);
  EXPECT_EQ(Widget::focusedWidget(), elsewhere);

  Layout* row = layout(scene, Type::LinearHorizontal);
  row->attachChild(Node::make());
  Widget* second = item(row, "second");
  second->assignFocusEnabled(false);
  row->attachChild(Node::make());
  EXPECT_EQ(row->previousFocusTarget(Dir::Left, second), elsewhere) << "the same going backwards";
}

} // namespace
