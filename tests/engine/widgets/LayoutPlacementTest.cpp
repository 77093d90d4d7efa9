// Placement: the layout component's edges, margins, percentages and stretches; the linear and
// relative managers' tables; and the layout container's parameters, lazy pass and background.
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetUtils.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;
using namespace engine::ui;
using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

// Fixture whose helpers build nodes, widgets and layouts, most of them attached to the scene
// supplied by the base fixture. The expected coordinates throughout are local to the parent, with
// the origin at its bottom left and y growing upwards.
class LayoutPlacementTest : public widgettest::WidgetFixture
{
protected:
  // A plain node of the size under a plain parent of the size, with a component.
  LayoutComponent* ownedComponent(Extent2F parentSize, Extent2F size, Node** ownerOut = nullptr)
  {
    // The parent needs its extent before the component is used, because edges, stretches and
    // percentages are all worked out against that size.
    Node* parent = Node::make();
    parent->assignContentExtent(parentSize);
    scene->attachChild(parent);
    Node* owner = Node::make();
    // With a centred anchor the position is the owner's middle, so expected values add or subtract
    // half the owner's size from an edge.
    owner->assignAnchor({0.5f, 0.5f});
    owner->assignContentExtent(size);
    parent->attachChild(owner);
    if (ownerOut != nullptr)
      *ownerOut = owner;
    return LayoutComponent::bindToNode(owner);
  }

  // A sized widget with a fixed size and centre anchor.
  static Widget* box(Extent2F size, const std::string& name = std::string())
  {
    // No anchor is assigned here, so the expectations rely on the widget's own centred default: a
    // 50 x 20 box flush with the top left of a 300 x 100 row reads (25, 90).
    Widget* widget = Widget::make();
    widget->assignIgnoreContentSize(false);
    widget->assignContentExtent(size);
    widget->assignName(name);
    return widget;
  }

  // Margins are written in the order left, top, right, bottom, so {0, 5, 0, 0} is a top margin of
  // 5.
  static LinearLayoutParameter* linear(LinearLayoutParameter::Gravity gravity, LayoutMargin margin = {})
  {
    LinearLayoutParameter* parameter = LinearLayoutParameter::make();
    parameter->assignGravity(gravity);
    parameter->assignMargin(margin);
    return parameter;
  }

  // The first string is the name siblings use to refer to this widget, the second the sibling it
  // is placed against. An empty second string means that no sibling is named.
  static RelativeLayoutParameter* relative(RelativeLayoutParameter::Align align, const std::string& name,
                                           const std::string& to, LayoutMargin margin = {})
  {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::make();
    parameter->assignAlign(align);
    parameter->assignRelativeName(name);
    parameter->assignRelativeToName(to);
    parameter->assignMargin(margin);
    return parameter;
  }

  Layout* layoutOf(Layout::LayoutType type, Extent2F size)
  {
    Layout* layout = Layout::make();
    layout->assignContentExtent(size);
    // The type is chosen before any child arrives, because attaching a child is the moment a
    // layout supplies a missing parameter of its own kind.
    layout->chooseLayoutType(type);
    scene->attachChild(layout);
    return layout;
  }
};

TEST_F(LayoutPlacementTest, ComponentEdgesAndStretchesPlaceTheOwner)
{
  // Each row describes one combination on the horizontal axis; the parent's height and the 40 x 40
  // owner stay the same throughout.
  struct Case
  {
    const char* name;
    float parentWidth;
    HEdge edge;
    bool stretch;
    float left;
    float right;
    float expectedX;
    float expectedWidth;
  };
  // Left: 10 + 20 = 30. Right: 300 - 10 - 20 = 270. Stretched: the width is 100 - 10 - 20 = 70 and
  // the centre 10 + 35 = 45. In the narrow parent 20 - 10 - 20 would be -10, so the width stops at
  // 0 and the owner sits at its left margin of 10.
  const Case cases[] = {
      {"left edge", 300, HEdge::Left, false, 10, 0, 30, 40},
      {"right edge", 300, HEdge::Right, false, 0, 10, 270, 40},
      {"both edges stretched", 100, HEdge::Both, true, 10, 20, 10 + 0.5f * 70, 70},
      {"both edges, parent too narrow", 20, HEdge::Both, true, 10, 20, 10, 0},
  };
  for (const Case& c : cases)
  {
    Node* owner = nullptr;
    LayoutComponent* component = ownedComponent({c.parentWidth, 100}, {40, 40}, &owner);
    ASSERT_NE(component, nullptr);
    component->assignHorizontalEdge(c.edge);
    component->enableStretchWidth(c.stretch);
    component->assignLeftMargin(c.left);
    component->assignRightMargin(c.right);
    // The explicit pass comes after edge, stretch and both margins are set, so the checks see
    // their combined result and do not depend on what each setter does alone.
    component->reapplyLayout();
    EXPECT_FLOAT_EQ(owner->readPosition().x, c.expectedX) << c.name;
    EXPECT_FLOAT_EQ(owner->readContentExtent().width, c.expectedWidth) << c.name;
    // Binding a second time returns the component already on the node, so callers may bind
    // repeatedly without losing its settings.
    EXPECT_EQ(LayoutComponent::bindToNode(owner), component) << "one component per node";
  }
}

// Edge and position percentage, like stretch and percentage height, compete for the same axis. The
// later call wins and clears the earlier one, so the order in which settings are applied matters.
TEST_F(LayoutPlacementTest, ComponentSwitchesExcludeEachOtherByOrder)
{
  LayoutComponent* component = ownedComponent({300, 200}, {40, 40});
  component->enablePositionPercentX(true);
  component->assignHorizontalEdge(HEdge::Left);
  EXPECT_FALSE(component->isPositionPercentXEnabled());
  EXPECT_EQ(component->horizontalEdge(), HEdge::Left);
  // The exclusion works in the other direction too: switching the percentage on resets the edge
  // just chosen to None.
  component->enablePositionPercentX(true);
  EXPECT_EQ(component->horizontalEdge(), HEdge::None);

  component->enableStretchHeight(true);
  component->enablePercentHeight(true);
  EXPECT_FALSE(component->isStretchHeightEnabled());
  component->enableStretchHeight(true);
  EXPECT_FALSE(component->isPercentHeightEnabled());
  // Stretching is on at this point, so the call would expose a pair switch that cleared it in the
  // way enablePercentHeight does above. Replacing the pair call with single switches would
  // therefore change behaviour.
  component->enablePercentSize(true);
  EXPECT_TRUE(component->isStretchHeightEnabled()) << "the pair switch leaves stretching alone";
}

TEST_F(LayoutPlacementTest, PercentagesMoveAndSizeTheOwnerAndKeepTheMarginsTrue)
{
  Node* owner = nullptr;
  LayoutComponent* component = ownedComponent({300, 200}, {40, 40}, &owner);
  component->assignHorizontalEdge(HEdge::Both);
  // The setter moves the owner at once, without a reapply: 0.5 x 300 = 150. The 40 wide owner then
  // spans 130 to 170, which leaves 130 on both sides, and the component updates its margins to
  // match.
  component->assignPositionPercentX(0.5f);
  EXPECT_FLOAT_EQ(owner->readPosition().x, 150) << "edge both moves the owner without the switch";
  EXPECT_FLOAT_EQ(component->readLeftMargin(), 130);
  EXPECT_FLOAT_EQ(component->readRightMargin(), 130);

  component->enablePercentHeight(true);
  // The height is taken from the parent as well: 0.25 x 200 = 50. The owner is resized
  // immediately.
  component->assignPercentHeight(0.25f);
  EXPECT_FLOAT_EQ(owner->readContentExtent().height, 50);
  component->assignVerticalEdge(VEdge::Top);
  component->reapplyLayout();
  // The test never sets the top margin, so it is read back from the component. The owner's centre
  // lies that margin plus half the new height of 50 below the parent's top at 200.
  EXPECT_FLOAT_EQ(owner->readPosition().y, 200 - (component->readTopMargin() + 25));

  // Without a parent the setters only store.
  auto* loose = Node::make();
  LayoutComponent* alone = LayoutComponent::bindToNode(loose);
  alone->enablePercentWidth(true);
  alone->assignPercentWidth(0.5f);
  // Applying the layout with no parent to measure against must leave the node alone: the
  // percentage is remembered while the width remains 0.
  alone->reapplyLayout();
  EXPECT_FLOAT_EQ(alone->percentWidth(), 0.5f);
  EXPECT_FLOAT_EQ(loose->readContentExtent().width, 0);
}

// The pass walks down from a root and continues below a child only if that child has a component.
// A component deeper in the tree is skipped when a plain node stands between.
TEST_F(LayoutPlacementTest, ThePassReachesGrandchildrenOnlyThroughRefreshedChildren)
{
  // The root gets no component, yet its children are handled: the condition applies to the nodes
  // below the starting point.
  Node* root = Node::make();
  root->assignContentExtent({400, 400});
  scene->attachChild(root);
  // Binds a component and pins the node's left edge. These nodes keep the default anchor, which
  // adds no offset in x, so the expected position equals the margin even for the 100 wide node.
  auto anchoredLeft = [](Node* node, float margin)
  {
    LayoutComponent* component = LayoutComponent::bindToNode(node);
    component->assignHorizontalEdge(HEdge::Left);
    component->assignLeftMargin(margin);
  };
  Node* withComponent = Node::make();
  withComponent->assignContentExtent({100, 100});
  root->attachChild(withComponent);
  anchoredLeft(withComponent, 5);
  Node* reached = Node::make();
  withComponent->attachChild(reached);
  anchoredLeft(reached, 7);

  // This branch mirrors the first except for the missing component on the middle node, so that is
  // the one difference that can explain why margin 9 is not applied.
  Node* without = Node::make();
  root->attachChild(without);
  Node* unreached = Node::make();
  without->attachChild(unreached);
  anchoredLeft(unreached, 9);

  WidgetUtils::applyLayoutComponents(root);
  EXPECT_FLOAT_EQ(withComponent->readPosition().x, 5);
  EXPECT_FLOAT_EQ(reached->readPosition().x, 7);
  EXPECT_FLOAT_EQ(unreached->readPosition().x, 0) << "its parent has no component";
}

// Linear managers put children one after another along the main axis and use gravity on the cross
// axis only. Margins are added afterwards, even where they push a child past the layout's edge.
TEST_F(LayoutPlacementTest, LinearLayoutsPlaceByGravityAndMargins)
{
  using G = LinearLayoutParameter::Gravity;
  Layout* row = layoutOf(Layout::LayoutType::LinearHorizontal, {300, 100});
  Widget* a = box({50, 20});
  Widget* b = box({50, 20});
  row->attachChild(a);
  row->attachChild(b);
  // Neither child was given a parameter, so both use the supplied default, which aligns them to
  // the top: y is 100 - 10 = 90, and x is 25 and then 50 + 25 = 75.
  row->forceLayout();
  EXPECT_TRUE(a->readPosition().nearlyEqual({25, 90}));
  EXPECT_TRUE(b->readPosition().nearlyEqual({75, 90}));

  a->storeLayoutParameter(linear(G::Bottom));
  // Bottom gravity alone gives y 10. The top margin of 5 is subtracted from that, leaving the
  // child's lower edge at -5, outside the row.
  b->storeLayoutParameter(linear(G::Bottom, {0, 5, 0, 0}));
  row->forceLayout();
  EXPECT_FLOAT_EQ(a->readPosition().y, 10);
  EXPECT_FLOAT_EQ(b->readPosition().y, 5) << "the top margin lowers even a bottom-gravity child";
  // Storing another linear parameter replaces the previous one, so the earlier top margin no
  // longer counts and the child is centred at y 50. The left margin shifts it along the row, after
  // the first child's 50.
  b->storeLayoutParameter(linear(G::MiddleVertical, {3, 0, 0, 0}));
  row->forceLayout();
  EXPECT_TRUE(b->readPosition().nearlyEqual({50 + 3 + 25, 50}));

  Layout* column = layoutOf(Layout::LayoutType::LinearVertical, {200, 300});
  Widget* p = box({60, 20});
  Widget* q = box({40, 30});
  Widget* r = box({40, 10});
  // These parameters are stored before attaching, so the column uses them instead of supplying
  // defaults; the third widget is left without one on purpose.
  p->storeLayoutParameter(linear(G::Right, {4, 0, 0, 6}));
  q->storeLayoutParameter(linear(G::MiddleHorizontal, {0, 2, 0, 0}));
  column->attachChild(p);
  column->attachChild(q);
  column->attachChild(r);
  column->forceLayout();
  // Right gravity puts the right edge at 200 and the left margin of 4 is still added, giving 204.
  // The bottom margin of 6 does not move this child but shows up in the next one's top edge.
  EXPECT_FLOAT_EQ(p->rightEdge(), 204) << "the left margin is added to a right-gravity child";
  EXPECT_FLOAT_EQ(p->topEdge(), 300);
  // The second child starts below the first one's height of 20 and bottom margin of 6, then drops
  // by its own top margin of 2, which gives 272.
  EXPECT_FLOAT_EQ(q->topEdge(), 300 - 20 - 6 - 2);
  EXPECT_FLOAT_EQ(q->readPosition().x, 100);
  // With no margins between them the third child touches the second: 272 - 30 = 242 for both
  // edges.
  EXPECT_FLOAT_EQ(r->topEdge(), q->bottomEdge());
  EXPECT_FLOAT_EQ(r->leftEdge(), 0);
}

// Alignments against the parent measure from the 300 x 200 layout, those against a sibling from
// the reference, which covers x 80 to 120 and y 40 to 60.
TEST_F(LayoutPlacementTest, RelativeLayoutPlacesAgainstParentAndSiblings)
{
  using A = RelativeLayoutParameter::Align;
  struct Case
  {
    const char* name;
    A align;
    std::string to;
    LayoutMargin margin;
    Vector2F expected; // the child's centre; the child is 20 x 10, the reference a 40 x 20 at (100, 50)
  };
  // Only margins facing the anchor edge or the aligned edge count. Left of with top edges: right
  // edge 80 - 4 = 76, centre 66; top 60 - 3 = 57, centre 52. Above, centred: 60 + 5 + 5 = 70, and
  // the side margins of 9 have no effect. With an empty or unknown reference the position is just
  // the signed margins, such as (-4, -3), without half the child's size.
  const Case cases[] = {
      {"parent top left", A::ParentTopLeft, "", {2, 3, 0, 0}, {12, 192}},
      {"parent centre ignores margins", A::ParentCentre, "", {2, 3, 4, 5}, {150, 100}},
      {"parent bottom right", A::ParentBottomRight, "", {0, 0, 4, 5}, {286, 10}},
      {"above, centred", A::AboveCentred, "ref", {9, 0, 9, 5}, {100, 70}},
      {"left of, top edges", A::LeftOfTopAligned, "ref", {0, 3, 4, 0}, {66, 52}},
      {"right of, bottom edges", A::RightOfBottomAligned, "ref", {2, 0, 0, 1}, {132, 46}},
      {"below, right edges", A::BelowRightAligned, "ref", {0, 3, 4, 0}, {106, 32}},
      {"missing reference, above", A::AboveLeftAligned, "nobody", {2, 0, 0, 5}, {2, 5}},
      {"missing reference, left of", A::LeftOfTopAligned, "nobody", {0, 3, 4, 0}, {-4, -3}},
      {"empty reference, left of", A::LeftOfTopAligned, "", {0, 3, 4, 0}, {-4, -3}},
  };
  for (const Case& c : cases)
  {
    // Each case gets its own layout, so names such as "ref" are looked up among that layout's two
    // children and cannot meet those of another case.
    Layout* layout = layoutOf(Layout::LayoutType::Relative, {300, 200});
    Widget* reference = box({40, 20});
    reference->storeLayoutParameter(relative(A::None, "ref", ""));
    Widget* child = box({20, 10});
    child->storeLayoutParameter(relative(c.align, "child", c.to, c.margin));
    layout->attachChild(child); // before its reference: placed in the second pass
    layout->attachChild(reference);
    // Replaces the parameter stored before attaching. Without an alignment the margins count from
    // the parent's top left: x is 80 + 20 = 100 and y is 200 - 140 - 10 = 50.
    reference->storeLayoutParameter(relative(A::None, "ref", "", {80, 140, 0, 0}));
    layout->forceLayout();
    // Every sibling expectation is derived from this position, so a misplaced reference stops the
    // test here instead of causing misleading failures on the child.
    ASSERT_TRUE(reference->readPosition().nearlyEqual({100, 50})) << c.name;
    EXPECT_TRUE(child->readPosition().nearlyEqual(c.expected))
        << c.name << ": " << child->readPosition().x << ", " << child->readPosition().y;
  }
}

// A widget is placed only once the one it names has been placed. Two that name each other never
// meet that condition, and the pass has to end anyway and still serve the rest.
TEST_F(LayoutPlacementTest, ACycleOfReferencesLeavesTheWidgetsWhereTheyWere)
{
  using A = RelativeLayoutParameter::Align;
  Layout* layout = layoutOf(Layout::LayoutType::Relative, {300, 200});
  Widget* a = box({20, 10});
  Widget* b = box({20, 10});
  Widget* free = box({20, 10});
  a->storeLayoutParameter(relative(A::AboveCentred, "a", "b"));
  b->storeLayoutParameter(relative(A::BelowCentred, "b", "a"));
  free->storeLayoutParameter(relative(A::ParentCentre, "free", ""));
  layout->attachChild(a);
  layout->attachChild(b);
  // The independent widget is attached last, so it shows that the unresolved pair ahead of it does
  // not stop the pass: it lands at the layout's centre.
  layout->attachChild(free);
  // Distinct positions other than the origin make an untouched widget distinguishable from one
  // that was reset or placed.
  a->assignPosition({1, 2});
  b->assignPosition({3, 4});
  layout->forceLayout();
  EXPECT_TRUE(a->readPosition().nearlyEqual({1, 2}));
  EXPECT_TRUE(b->readPosition().nearlyEqual({3, 4}));
  EXPECT_TRUE(free->readPosition().nearlyEqual({150, 100}));
  // The cast is valid because this widget was given a relative parameter above. The flag staying
  // false is how the unresolved state remains visible after the pass.
  auto* parameter = static_cast<RelativeLayoutParameter*>(a->readLayoutParameter());
  EXPECT_FALSE(parameter->isPlaced());
}

// A chain of references whose widgets come in reverse order (each refers to one attached after it) is
// placed link by link, every widget below the one it names; a widget referring to a member of a cycle
// stays where it was, like the cycle.
TEST_F(LayoutPlacementTest, AReversedChainIsPlacedLinkByLinkAndAReferenceIntoACycleIsNot)
{
  using A = RelativeLayoutParameter::Align;
  // The height leaves room for the whole chain: the last of the 60 links has its top at 2000 - 59
  // x 12 = 1292.
  Layout* layout = layoutOf(Layout::LayoutType::Relative, {300, 2000});
  constexpr int kLinks = 60;
  std::vector<Widget*> chain;
  for (int i = 0; i < kLinks; ++i)
  {
    Widget* link = box({20, 10});
    const std::string name = "w" + std::to_string(i);
    // The first link is anchored to the parent and ends the chain; each later one names the link
    // before it and keeps a gap of 2 through its top margin.
    link->storeLayoutParameter(
        i == 0 ? relative(A::ParentTopLeft, name, "")
               : relative(A::BelowLeftAligned, name, "w" + std::to_string(i - 1), {0, 2, 0, 0}));
    chain.push_back(link);
  }
  // Attaching backwards is the hardest order: a walk over the children that skips unresolved
  // references can place just one more link each time. A limit on passes smaller than the chain
  // would leave the later links unplaced.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    layout->attachChild(*it);
  Widget* a = box({20, 10});
  Widget* b = box({20, 10});
  Widget* hanger = box({20, 10});
  a->storeLayoutParameter(relative(A::AboveCentred, "a", "b"));
  b->storeLayoutParameter(relative(A::BelowCentred, "b", "a"));
  // The hanger is not part of the cycle itself. It names a member that never gets placed, so it
  // has to wait without end as well.
  hanger->storeLayoutParameter(relative(A::RightOfCentred, "hanger", "a"));
  layout->attachChild(hanger);
  layout->attachChild(a);
  layout->attachChild(b);
  hanger->assignPosition({7, 8});
  layout->forceLayout();
  for (int i = 0; i < kLinks; ++i)
  {
    // Each link takes 10 of height plus the gap of 2, so link 1 has its top at 1988 and link 2 at
    // 1976.
    const float expectedTop = 2000.0f - static_cast<float>(i) * 12.0f;
    EXPECT_FLOAT_EQ(chain[static_cast<std::size_t>(i)]->topEdge(), expectedTop) << "link " << i;
    EXPECT_FLOAT_EQ(chain[static_cast<std::size_t>(i)]->leftEdge(), 0.0f) << "link " << i;
  }
  EXPECT_TRUE(hanger->readPosition().nearlyEqual({7, 8}));
  EXPECT_FALSE(static_cast<RelativeLayoutParameter*>(hanger->readLayoutParameter())->isPlaced());
}

// The placed flag belongs to the layout pass of one widget, not to the settings. A copy carrying
// it over would count as placed before its own widget had been.
TEST_F(LayoutPlacementTest, CloningARelativeParameterLeavesThePlacedFlag)
{
  RelativeLayoutParameter* model =
      relative(RelativeLayoutParameter::Align::BelowCentred, "me", "you", {1, 2, 3, 4});
  // The flag is raised on the model first, since otherwise the final check would pass even if the
  // flag were copied.
  model->assignPlaced(true);
  auto* copy = dynamic_cast<RelativeLayoutParameter*>(model->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->align(), RelativeLayoutParameter::Align::BelowCentred);
  EXPECT_EQ(copy->relativeName(), "me");
  EXPECT_EQ(copy->relativeToName(), "you");
  EXPECT_EQ(copy->margin(), LayoutMargin(1, 2, 3, 4));
  EXPECT_FALSE(copy->isPlaced());
}

// A parameter is supplied when a child arrives without a suitable one and again when the layout
// changes type. A parameter the child already has of the right kind is kept.
TEST_F(LayoutPlacementTest, TheLayoutSuppliesParametersOfItsKind)
{
  Layout* column = layoutOf(Layout::LayoutType::LinearVertical, {100, 100});
  Widget* plain = box({10, 10});
  column->attachChild(plain);
  auto* given = dynamic_cast<LinearLayoutParameter*>(plain->readLayoutParameter());
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->gravity(), LinearLayoutParameter::Gravity::None);
  EXPECT_EQ(given->margin(), LayoutMargin());

  Widget* ready = box({10, 10});
  LinearLayoutParameter* own = linear(LinearLayoutParameter::Gravity::Right);
  ready->storeLayoutParameter(own);
  column->attachChild(ready);
  // The pointers are compared, not the values, so replacing the widget's parameter by an equal
  // copy would fail here.
  EXPECT_EQ(ready->readLayoutParameter(), own);

  Layout* absolute = layoutOf(Layout::LayoutType::Absolute, {100, 100});
  Widget* loose = box({10, 10});
  absolute->attachChild(loose);
  EXPECT_EQ(loose->readLayoutParameter(), nullptr);

  // Changing the type gives children already attached a parameter of the new kind. The earlier one
  // is not discarded: parameters are held by kind, so the linear one can still be read by asking
  // for it.
  column->chooseLayoutType(Layout::LayoutType::Relative);
  EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(plain->readLayoutParameter()), nullptr);
  EXPECT_EQ(ready->readLayoutParameterOfKind(LayoutParameter::Kind::Linear), own);
}

// Attaching a child only marks the layout dirty; the pass runs when a frame is drawn. Code that
// needs positions earlier has to call forceLayout, as the tests above do.
TEST_F(LayoutPlacementTest, TheLayoutPassRunsLazilyAtTheNextDrawing)
{
  Layout* absolute = layoutOf(Layout::LayoutType::Absolute, {100, 100});
  Widget* child = box({10, 10});
  child->assignPosition({33, 44});
  absolute->attachChild(child);
  ASSERT_TRUE(absolute->isLayoutDirty());
  // A step of 0 draws a frame without advancing time. The pass clears the dirty flag, although an
  // absolute layout leaves its child at the assigned position.
  director->runFrameWithStep(0.0f);
  EXPECT_FALSE(absolute->isLayoutDirty());
  EXPECT_TRUE(child->readPosition().nearlyEqual({33, 44}));

  Layout* row = layoutOf(Layout::LayoutType::LinearHorizontal, {100, 100});
  Widget* first = box({10, 10});
  row->attachChild(first);
  EXPECT_TRUE(first->readPosition().nearlyEqual({0, 0})) << "nothing moves before the drawing";
  director->runFrameWithStep(0.0f);
  // The drawing places the child at the top left of the row: 10 / 2 = 5 across and 100 - 5 = 95
  // up.
  EXPECT_TRUE(first->readPosition().nearlyEqual({5, 95}));
}

TEST_F(LayoutPlacementTest, BackgroundLayersAndImageFollowTheirSettings)
{
  Layout* layout = layoutOf(Layout::LayoutType::Absolute, {80, 60});
  // The opacity is kept by the layout while there is no layer to receive it, and handed to
  // whichever layer is created later, solid or gradient.
  layout->setBackdropOpacity(90);
  EXPECT_EQ(layout->backdropColourLayer(), nullptr) << "no layer while the kind is none";
  layout->setBackdropFillKind(Layout::BackdropFillKind::Solid);
  ASSERT_NE(layout->backdropColourLayer(), nullptr);
  EXPECT_EQ(layout->backdropColourLayer()->readOpacity(), 90);

  // The two kinds exclude each other: changing over removes the solid layer and creates the
  // gradient, so a pointer to the earlier layer must not be used after this.
  layout->setBackdropFillKind(Layout::BackdropFillKind::Gradient);
  EXPECT_EQ(layout->backdropColourLayer(), nullptr);
  LayerGradient* gradient = layout->backdropGradientLayer();
  ASSERT_NE(gradient, nullptr);
  EXPECT_TRUE(gradient->readContentExtent().nearlyEqual({80, 60}));
  // Nothing has set the gradient yet, so these are its starting values: white at both ends,
  // running straight down.
  EXPECT_EQ(gradient->readColour(), ByteRGB(255, 255, 255));
  EXPECT_EQ(gradient->readEndColour(), ByteRGB(255, 255, 255));
  EXPECT_TRUE(gradient->readDirection().nearlyEqual({0, -1}));
  EXPECT_EQ(gradient->readOpacity(), 90);
  layout->setBackdropFillKind(Layout::BackdropFillKind::Gradient);
  EXPECT_EQ(layout->backdropGradientLayer(), gradient) << "the same kind again changes nothing";

  layout->setBackdropImage(imageFile("panel", 20, 10), 0);
  // The pointer is held for the rest of the test, which relies on the layout keeping the same
  // renderer through the slicing and size changes that follow.
  Scale9Sprite* image = layout->backdropImageRenderer();
  ASSERT_NE(image, nullptr);
  // Without slicing the image keeps its own 20 x 10 size and is not stretched to the 80 x 60
  // layout.
  EXPECT_TRUE(image->readContentExtent().nearlyEqual({20, 10}));
  const std::string name = layout->backdropImageName();
  layout->setBackdropImage("", 1);
  EXPECT_EQ(layout->backdropImageName(), name) << "an empty name keeps the image";

  layout->setBackdropSliceInsets(Box2F(2, 2, 4, 4));
  // Until insets are handed over, the sprite uses a third of the image's width, 20 / 3. The layout
  // remembers the box given above in the meantime.
  EXPECT_FLOAT_EQ(image->readLeftInset(), 20.0f / 3) << "not handed over while slicing is off";
  layout->setBackdropSliceEnabled(true);
  EXPECT_FLOAT_EQ(image->readLeftInset(), 2);
  EXPECT_TRUE(image->readContentExtent().nearlyEqual({80, 60})) << "a sliced image fills the layout";

  // A change of size must reach the decorations as well: the image is centred again at half of 100
  // x 50, and both image and gradient take the new extent.
  layout->assignContentExtent({100, 50});
  EXPECT_TRUE(image->readPosition().nearlyEqual({50, 25}));
  EXPECT_TRUE(image->readContentExtent().nearlyEqual({100, 50}));
  EXPECT_TRUE(gradient->readContentExtent().nearlyEqual({100, 50}));
}

} // namespace
