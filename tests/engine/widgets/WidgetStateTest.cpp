// The widget base away from touches: press-state hooks, sizes that follow the renderer or the parent,
// mirroring by scale sign, layout parameter storage, deep copies, and class names.
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;
using engine::ui::Widget;

// Records which press-state hook ran and reports a fixed renderer size.
class HookRecorder : public Widget
{
public:
  std::vector<std::string> hooks;
  Extent2F rendererSize{30, 20};

  void showNormalState() override { hooks.push_back("normal"); }
  void showPressedState() override { hooks.push_back("pressed"); }
  void showDisabledState() override { hooks.push_back("disabled"); }
  Extent2F readRendererSize() const override { return rendererSize; }
};

HookRecorder* makeRecorder()
{
  auto* widget = new HookRecorder();
  EXPECT_TRUE(widget->prepare());
  widget->deferRelease();
  widget->hooks.clear();
  return widget;
}

using WidgetStateTest = widgettest::WidgetFixture;

TEST_F(WidgetStateTest, PressHooksRunOnlyOnChangesAndADarkWidgetStaysDisabled)
{
  HookRecorder* widget = makeRecorder();
  widget->assignHighlighted(false);
  EXPECT_TRUE(widget->hooks.empty()) << "unchanged highlight calls nothing";
  widget->assignHighlighted(true);
  widget->assignHighlighted(false);
  EXPECT_EQ(widget->hooks, (std::vector<std::string>{"pressed", "normal"}));

  widget->hooks.clear();
  widget->assignBright(false);
  widget->assignHighlighted(true);
  widget->assignHighlighted(false);
  EXPECT_EQ(widget->hooks, (std::vector<std::string>{"disabled", "disabled", "disabled"}));

  widget->hooks.clear();
  widget->assignEnabled(false);
  EXPECT_FALSE(widget->readBright());
  widget->assignEnabled(true);
  EXPECT_EQ(widget->hooks, (std::vector<std::string>{"disabled", "normal"}));
  EXPECT_EQ(widget->readBrightStyle(), Widget::PressLook::Normal);
}

TEST_F(WidgetStateTest, IgnoringContentSizeKeepsTheRendererSizeAndTheAskedSizeApart)
{
  HookRecorder* widget = makeRecorder();
  ASSERT_TRUE(widget->isIgnoringContentSize()) << "preparation ignores the content size";
  EXPECT_TRUE(widget->readContentExtent().nearlyEqual({30, 20}));
  widget->assignContentExtent({100, 50});
  EXPECT_TRUE(widget->readContentExtent().nearlyEqual({30, 20}));
  EXPECT_TRUE(widget->readCustomSize().nearlyEqual({100, 50}));
  widget->assignIgnoreContentSize(false);
  EXPECT_TRUE(widget->readContentExtent().nearlyEqual({100, 50}));
  widget->assignIgnoreContentSize(true);
  EXPECT_TRUE(widget->readContentExtent().nearlyEqual({30, 20}));

  HookRecorder* unified = makeRecorder();
  unified->setUniformSizing(true);
  unified->assignIgnoreContentSize(false);
  EXPECT_TRUE(unified->isIgnoringContentSize()) << "with uniform sizing the switch never changes";
}

TEST_F(WidgetStateTest, FractionsOfTheParentFollowItsSizeAndNeverDivideByZero)
{
  Widget* parent = Widget::make();
  parent->assignIgnoreContentSize(false);
  parent->assignContentExtent({200, 100});
  scene->attachChild(parent);

  Widget* child = Widget::make();
  child->assignIgnoreContentSize(false);
  child->chooseSizeMode(Widget::SizeMode::Fraction);
  child->choosePositionMode(Widget::SizeMode::Fraction);
  parent->attachChild(child);
  child->setSizeFractionOfParent({0.5f, 0.25f});
  child->setPositionFractionOfParent({0.1f, 0.2f});
  EXPECT_TRUE(child->readContentExtent().nearlyEqual({100, 25}));
  EXPECT_TRUE(child->readPosition().nearlyEqual({20, 20}));

  parent->assignContentExtent({400, 300});
  EXPECT_TRUE(child->readContentExtent().nearlyEqual({200, 75})) << "the parent's resize re-sizes the child";
  EXPECT_TRUE(child->readPosition().nearlyEqual({40, 60}));

  Widget* absolute = Widget::make();
  absolute->assignIgnoreContentSize(false);
  parent->attachChild(absolute);
  absolute->assignContentExtent({40, 30});
  absolute->assignPosition({100, 150});
  EXPECT_TRUE(absolute->sizeFractionOfParent().nearlyEqual({0.1f, 0.1f}));
  EXPECT_TRUE(absolute->positionFractionOfParent().nearlyEqual({0.25f, 0.5f}));

  parent->assignContentExtent({0, 300});
  EXPECT_EQ(absolute->sizeFractionOfParent().x, 0.0f) << "a parent of width 0 gives 0";
  EXPECT_EQ(absolute->positionFractionOfParent().x, 0.0f);
}

TEST_F(WidgetStateTest, AMirroredWidgetReportsItsUnmirroredScale)
{
  Widget* widget = Widget::make();
  widget->assignScale(2.0f);
  widget->assignFlippedX(true);
  EXPECT_EQ(widget->readScaleX(), 2.0f);
  EXPECT_EQ(widget->Node::readScaleX(), -2.0f) << "the node carries the sign";
  widget->assignScaleX(3.0f);
  EXPECT_EQ(widget->Node::readScaleX(), -3.0f);
  widget->assignFlippedX(false);
  EXPECT_EQ(widget->Node::readScaleX(), 3.0f);
  widget->assignFlippedY(true);
  widget->assignFlippedY(true);
  EXPECT_EQ(widget->readScaleY(), 2.0f);
  EXPECT_EQ(widget->Node::readScaleY(), -2.0f);
}

TEST_F(WidgetStateTest, StoringAParameterReplacesTheOneOfItsKindAndNullChangesNothing)
{
  Widget* widget = Widget::make();
  widget->storeLayoutParameter(nullptr);
  EXPECT_EQ(widget->readLayoutParameter(), nullptr);

  auto* first = ui::LinearLayoutParameter::make();
  first->addReference();
  widget->storeLayoutParameter(first);
  EXPECT_EQ(first->readReferenceCount(), 3u) << "ours, the pool's and the widget's";
  auto* second = ui::LinearLayoutParameter::make();
  widget->storeLayoutParameter(second);
  EXPECT_EQ(first->readReferenceCount(), 2u) << "the widget let the first go";
  auto* relative = ui::RelativeLayoutParameter::make();
  widget->storeLayoutParameter(relative);
  EXPECT_EQ(widget->readLayoutParameter(), relative);
  EXPECT_EQ(widget->readLayoutParameterOfKind(ui::LayoutParameter::Kind::Linear), second);
  widget->storeLayoutParameter(nullptr);
  EXPECT_EQ(widget->readLayoutParameter(), relative);
  first->dropReference();
}

TEST_F(WidgetStateTest, DuplicateCopiesChildWidgetsAndHandlersButNotPlainNodesOrTheEventCallback)
{
  Widget* model = Widget::make();
  model->assignName("row");
  model->assignActionTag(7);
  model->assignTouchEnabled(true);
  int touches = 0;
  int clicks = 0;
  int events = 0;
  model->setTouchCallback([&](Ref*, Widget::TouchEventType) { ++touches; });
  model->setClickCallback([&](Ref*) { ++clicks; });
  model->setEventCallback([&](Ref*, std::int32_t) { ++events; });
  auto* margin = ui::LinearLayoutParameter::make();
  margin->assignMargin(ui::LayoutMargin(1, 2, 3, 4));
  model->storeLayoutParameter(margin);
  Widget* child = Widget::make();
  child->assignName("icon");
  model->attachChild(child);
  Node* plain = Node::make();
  plain->assignName("decoration");
  model->attachChild(plain);

  Widget* copy = model->duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readName(), "row");
  EXPECT_EQ(copy->actionTag(), 7);
  ASSERT_EQ(copy->readChildren().size(), 1u) << "the plain node is not copied";
  EXPECT_EQ(copy->readChildren()[0]->readName(), "icon");
  EXPECT_NE(copy->readTouchListener(), nullptr);
  EXPECT_NE(copy->readTouchListener(), model->readTouchListener()) << "its own listener";
  ASSERT_NE(copy->readLayoutParameter(), nullptr);
  EXPECT_NE(copy->readLayoutParameter(), margin);
  EXPECT_EQ(copy->readLayoutParameter()->margin(), ui::LayoutMargin(1, 2, 3, 4));

  copy->confirmTouch();
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events, 0);
}

TEST_F(WidgetStateTest, EachKindDescribesItselfByItsClassNameAndCopiesIntoItsOwnKind)
{
  Widget* kinds[] = {Widget::make(), ui::Layout::make(), ui::ImageView::make(), ui::Button::make(),
                     ui::CheckBox::make()};
  const char* names[] = {"Widget", "Layout", "ImageView", "Button", "CheckBox"};
  for (std::size_t i = 0; i < std::size(kinds); ++i)
  {
    ASSERT_NE(kinds[i], nullptr) << names[i];
    EXPECT_EQ(kinds[i]->describe(), names[i]);
    EXPECT_EQ(kinds[i]->duplicate()->describe(), names[i]);
  }
}

} // namespace
