// The control helpers that controllers share: name lookups (order, kinds, the reporting forms'
// messages), image helpers, the point test, child layouts, image borders, the template-row list and the
// standard controller's wheel step.
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/wincontrollers/ImageBorder.h"
#include "game/wincontrollers/StandardWindowController.h"
#include "tests/game/menuui/WindowRig.h"

#include <gtest/gtest.h>

namespace
{

// Builds small node trees by hand and passes them straight to the helpers. Only the template-row
// test attaches its tree to the rig's menu layer, because it needs a frame and a real tap.
class ControlHelpersTest : public menuuitest::WindowRig
{
protected:
  // A node made for the test, named, under the parent.
  template <typename T> T* add(engine::Node* parent, const std::string& name)
  {
    // Returns the concrete type, so callers can set properties of that kind without a cast. The
    // parent must not be null, as the node is attached to it at once.
    T* node = T::make();
    node->assignName(name);
    parent->attachChild(node);
    return node;
  }
  // Has to run before a test expects any "windows/..." image to be found, because the image
  // helpers accept only frames that are already loaded.
  void loadWindowArt() { engine::SpriteFrameCache::singleton()->loadSheet("art/sd/windows/windows.plist"); }
};

TEST_F(ControlHelpersTest, LookupsTakeTheFirstMatchInPreOrderAndOnlyOfTheWantedKind)
{
  engine::Node* root = engine::Node::make();
  engine::Node* first = add<engine::Node>(root, "branch");
  // The tree is root > branch > inner > twin, with a second "twin" directly under the root. A
  // breadth-first walk would meet the shallower one first, so the two orders give different
  // answers.
  engine::Node* deep = add<engine::Node>(add<engine::Node>(first, "inner"), "twin");
  add<engine::ui::Text>(root, "twin");
  engine::ui::Text* label = add<engine::ui::Text>(first, "label");
  add<engine::ui::Text>(label, "label");

  // An earlier sibling's whole subtree comes before a later sibling; a child before its descendants.
  EXPECT_EQ(menuui::findTextByName(root, "twin"), deep);
  // This lookup compares names only and ignores kind, despite its name: the "twin" it found above
  // is a plain node. The forms that name a kind, such as findNamedText, filter by it as well.
  EXPECT_EQ(menuui::findTextByName(root, "label"), label);
  EXPECT_EQ(menuui::findNamedText(root, "label"), label);
  // The start node itself is never compared.
  EXPECT_EQ(menuui::findTextByName(first, "branch"), nullptr);
  EXPECT_EQ(menuui::findTextByName(nullptr, "branch"), nullptr);

  // Collects warnings from here on, so the quiet lookups can be shown to add none before the
  // reporting ones run.
  testsupport::LogLines log;
  // Quiet lookups: another kind or a missing name is null without a word.
  EXPECT_EQ(menuui::findNamedButton(root, "label"), nullptr);
  EXPECT_EQ(menuui::findNamedScrollView(root, "nowhere"), nullptr);
  EXPECT_TRUE(log.warnings().empty());
  // Reporting lookups name the owner and the control.
  EXPECT_EQ(menuui::requireListView(root, "label", "ChooseMap"), nullptr);
  EXPECT_EQ(menuui::requireSprite(root, "nowhere", "NewArmy"), nullptr);
  // A successful reporting lookup logs nothing, which is why the list below holds two messages for
  // three calls.
  EXPECT_EQ(menuui::requireText(root, "label", "NewArmy"), label);
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"In ChooseMap, wrong type control 'label'",
                                                      "In NewArmy, missing control 'nowhere'"}));
}

TEST_F(ControlHelpersTest, ALookupWalksADeepTreeWithoutRecursion)
{
  engine::Node* root = engine::Node::make();
  engine::Node* at = root;
  // With 20000 nested nodes, a walk that called itself once per level would risk exhausting the
  // call stack.
  for (int depth = 0; depth < 20000; ++depth)
  {
    at = add<engine::Node>(at, "level");
  }
  // Renaming just the last node gives the name a single match at the very bottom, so the lookup
  // has to pass through every level.
  at->assignName("bottom");
  EXPECT_EQ(menuui::findTextByName(root, "bottom"), at);
}

TEST_F(ControlHelpersTest, ButtonAndImageHelpersUseOnlyLoadedFramesAndSayWhichOneIsMissing)
{
  loadWindowArt();
  engine::ui::Button* button = engine::ui::Button::make();
  engine::ui::ImageView* view = engine::ui::ImageView::make();
  testsupport::LogLines log;

  // A missing frame is reported and the button is left without a normal image. The try form below
  // returns false instead and stays silent, so only three warnings are expected in total.
  menuui::setButtonImages(button, "windows/no-such.png", true);
  EXPECT_FALSE(button->isImageLoaded(engine::ui::Button::normalState));
  EXPECT_FALSE(menuui::trySetButtonImages(button, "windows/no-such.png", false));
  // A null button counts as success even with a missing frame, so false from this helper means
  // that a real button lacks its image.
  EXPECT_TRUE(menuui::trySetButtonImages(nullptr, "windows/no-such.png", false));
  EXPECT_FALSE(menuui::setImageViewImage(view, "windows/no-such.png"));
  // The opposite of the button helper: a null view gives false although this frame is loaded, and
  // no warning is logged.
  EXPECT_FALSE(menuui::setImageViewImage(nullptr, "windows/panel.png"));
  menuui::setButtonDisabledImage(button, "windows/gone.png");
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Missing button image: 'windows/no-such.png'",
                                                      "Missing ImageView image: 'windows/no-such.png'",
                                                      "Missing button image: 'windows/gone.png'"}));

  // With false as the last argument the pressed state is left alone. It gets an image only from
  // the later call that passes true.
  menuui::setButtonImages(button, "windows/button.png", false);
  EXPECT_TRUE(button->isImageLoaded(engine::ui::Button::normalState));
  EXPECT_FALSE(button->isImageLoaded(engine::ui::Button::pressedState));
  EXPECT_TRUE(menuui::trySetButtonImages(button, "windows/button-pressed.png", true));
  EXPECT_TRUE(button->isImageLoaded(engine::ui::Button::pressedState));
  menuui::setButtonDisabledImage(button, "windows/button-disabled.png");
  EXPECT_TRUE(button->isImageLoaded(engine::ui::Button::disabledState));
  EXPECT_TRUE(menuui::setImageViewImage(view, "windows/panel.png"));
  // The image came from the loaded sheet, and the view reports 1 for that source, the same value
  // the border test passes to useImage.
  EXPECT_EQ(view->imageSourceKind(), 1);
}

TEST_F(ControlHelpersTest, PointTestInsetsAndChildLayouts)
{
  engine::Node* parent = engine::Node::make();
  parent->assignPositionXY(40, 60);
  engine::Node* node = add<engine::Node>(parent, "box");
  // The parent's offset adds to the node's own, (40 + 60, 60 + 40), so the box covers x from 100
  // to 150 and y from 100 to 120 in the coordinates of the tested points.
  node->assignContentExtent(engine::Extent2F(50, 20));
  node->assignPositionXY(60, 40);
  struct Case
  {
    float x, y;
    bool inside;
  } cases[] = {
      {100, 100, true}, {150, 120, true}, {150.5f, 110, false}, {99.5f, 110, false}, {120, 120.5f, false}};
  for (const Case& c : cases)
  {
    // Edges belong to the box: both corners (100, 100) and (150, 120) count as inside, while half
    // a unit beyond an edge is outside.
    EXPECT_EQ(menuui::nodeContainsPoint(node, engine::Vector2F(c.x, c.y)), c.inside) << c.x << ", " << c.y;
  }
  // Anchored at its middle, the rectangle starts at the node's centre.
  node->assignAnchor(engine::Vector2F(0.5f, 0.5f));
  // Changing the anchor does not shift the tested area, which still runs from (100, 100) to (150,
  // 120). That is why this far corner stays inside and x = 95 stays outside.
  EXPECT_TRUE(menuui::nodeContainsPoint(node, engine::Vector2F(150, 120)));
  EXPECT_FALSE(menuui::nodeContainsPoint(node, engine::Vector2F(95, 100)));
  EXPECT_FALSE(menuui::nodeContainsPoint(nullptr, engine::Vector2F(0, 0)));

  engine::ui::Layout* layout = engine::ui::Layout::make();
  layout->setBackdropSliceInsets(engine::Box2F(5, 7, 40, 30));
  // Keeps the origin of the insets and shrinks only their size, here from 40 x 30 to 2 x 2.
  menuui::setMinimalBackgroundInsets(layout);
  EXPECT_EQ(layout->backdropSliceInsets().origin.x, 5.0f);
  EXPECT_EQ(layout->backdropSliceInsets().origin.y, 7.0f);
  EXPECT_EQ(layout->backdropSliceInsets().size.width, 2.0f);
  EXPECT_EQ(layout->backdropSliceInsets().size.height, 2.0f);

  // Direct widget children follow their parent's new size; the walk goes no deeper (a widget under a
  // plain node keeps its size).
  engine::Node* panel = add<engine::Node>(parent, "panel");
  panel->assignContentExtent(engine::Extent2F(100, 100));
  engine::ui::Layout* child = add<engine::ui::Layout>(panel, "child");
  engine::Node* plain = add<engine::Node>(panel, "plain");
  plain->assignContentExtent(engine::Extent2F(100, 100));
  engine::ui::Layout* grandchild = add<engine::ui::Layout>(plain, "grandchild");
  // Both widgets get the same percent width and starting size, so their depth below the panel is
  // the only difference that can explain the results.
  for (engine::ui::Layout* widget : {child, grandchild})
  {
    engine::ui::LayoutComponent* component = engine::ui::LayoutComponent::bindToNode(widget);
    component->enablePercentWidth(true);
    component->assignPercentWidth(0.5f);
    // Set last, after the percent width, so that both start from a known 10 and any later change
    // must come from the refresh.
    widget->assignContentExtent(engine::Extent2F(10, 10));
  }
  // A plain parent does not lay its children out when it changes size: the call does.
  panel->assignContentExtent(engine::Extent2F(300, 100));
  EXPECT_FLOAT_EQ(child->readContentExtent().width, 10.0f);
  menuui::refreshChildLayouts(panel);
  // Half of the panel's new width, 0.5 * 300. The grandchild would have become 50, half of its own
  // parent's 100, had the walk reached it.
  EXPECT_FLOAT_EQ(child->readContentExtent().width, 150.0f);
  EXPECT_FLOAT_EQ(grandchild->readContentExtent().width, 10.0f);
  menuui::refreshChildLayouts(nullptr);
}

TEST_F(ControlHelpersTest, ATextBackdropFramesTheTextWithAMarginOfAThirtiethOfItsHeight)
{
  engine::Node* text = engine::Node::make();
  text->assignPositionXY(10, 50);
  text->assignContentExtent(engine::Extent2F(200, 30));
  engine::DrawNode* backdrop = engine::DrawNode::make();
  // The text's x is taken as its left edge and its y as its vertical middle. With a height of 30
  // the margin is 30 / 30 = 1, so x runs from 10 - 1 to 10 + 200 + 1 and y runs 16 to either side
  // of 50.
  menuui::drawTextBackdrop(text, backdrop);
  // Without triangles the loop below would check no colour at all and the extremes would keep
  // their starting values.
  ASSERT_GT(backdrop->readTriangleCount(), 0);
  // m = 1, H = 32, e = 16: the rectangle runs from (9, 34) to (211, 66), black at half opacity.
  float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
  // Takes the extremes over all vertices, so the test does not depend on how the rectangle is
  // split into triangles or on their order.
  for (std::int32_t i = 0; i < backdrop->readTriangleCount(); ++i)
  {
    const engine::FlatVertex& vertex = backdrop->readTriangleVertices()[i];
    left = std::min(left, vertex.position.x);
    right = std::max(right, vertex.position.x);
    bottom = std::min(bottom, vertex.position.y);
    top = std::max(top, vertex.position.y);
    EXPECT_EQ(vertex.colour.r, 0);
    // Half of 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(vertex.colour.a, 127, 1);
  }
  EXPECT_FLOAT_EQ(left, 9.0f);
  EXPECT_FLOAT_EQ(bottom, 34.0f);
  EXPECT_FLOAT_EQ(right, 211.0f);
  EXPECT_FLOAT_EQ(top, 66.0f);
}

TEST_F(ControlHelpersTest, AnImageBorderSurroundsARectangleAndAMissingPieceMakesItInert)
{
  loadWindowArt();
  engine::Node* root = engine::Node::make();
  std::vector<engine::ui::ImageView*> pieces;
  for (int i = 0; i < 8; ++i)
  {
    // The border finds its pieces by prefix and index, 0 to 7. Numbers 0, 2, 5 and 7 are the
    // corners, and the rest are the edges between them.
    auto* piece = add<engine::ui::ImageView>(root, "fieldBorder" + std::to_string(i));
    piece->useImage(
        i == 0 || i == 2 || i == 5 || i == 7 ? "windows/border-corner.png" : "windows/border-edge.png", 1);
    // Must be off for the 4 x 4 extent to hold; otherwise the widget would take its size from the
    // image.
    piece->assignIgnoreContentSize(false);
    piece->assignContentExtent(engine::Extent2F(4, 4));
    pieces.push_back(piece);
  }
  wincontrollers::ImageBorder border(root, "fieldBorder");
  ASSERT_TRUE(border.isValid());
  border.surround(10, 20, 100, 40);
  // Pieces lie outside the rectangle. The lower left corner piece sits its own size away from (10,
  // 20), at (10 - 4, 20 - 4), and the upper right one starts at the far corner, (10 + 100, 20 +
  // 40).
  EXPECT_EQ(pieces[5]->readPosition().x, 6.0f);
  EXPECT_EQ(pieces[5]->readPosition().y, 16.0f);
  EXPECT_EQ(pieces[2]->readPosition().x, 110.0f);
  EXPECT_EQ(pieces[2]->readPosition().y, 60.0f);
  // Edges stretch along one axis only: piece 6 takes the rectangle's width of 100 and piece 3 its
  // height of 40, and both keep their thickness of 4.
  EXPECT_EQ(pieces[6]->readContentExtent().width, 100.0f);
  EXPECT_EQ(pieces[6]->readContentExtent().height, 4.0f);
  EXPECT_EQ(pieces[3]->readContentExtent().width, 4.0f);
  EXPECT_EQ(pieces[3]->readContentExtent().height, 40.0f);
  border.setVisible(false);
  EXPECT_FALSE(pieces[7]->readVisibility());

  // Cloning adds eight pieces beside the originals; moving takes them to another parent.
  std::unique_ptr<wincontrollers::ImageBorder> copy = border.clone();
  EXPECT_TRUE(copy->isValid());
  EXPECT_EQ(root->readChildren().size(), 16u);
  engine::Node* other = add<engine::Node>(root, "other");
  border.moveTo(other);
  // Only the border's own eight pieces move; those of the copy stay under the old root.
  EXPECT_EQ(other->readChildren().size(), 8u);
  EXPECT_EQ(pieces[4]->readParent(), other);

  // Without piece 5 the border logs that name once and does nothing.
  engine::Node* lacking = engine::Node::make();
  for (int i = 0; i < 8; ++i)
  {
    if (i != 5)
    {
      // The position (1, 1) is a marker: if the border placed any piece despite the gap, the check
      // on piece 6 below would see it move.
      add<engine::ui::ImageView>(lacking, "fieldBorder" + std::to_string(i))->assignPositionXY(1, 1);
    }
  }
  testsupport::LogLines log;
  wincontrollers::ImageBorder broken(lacking, "fieldBorder");
  EXPECT_FALSE(broken.isValid());
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Missing ImageView: 'fieldBorder5'"});
  // Each call must be harmless on an invalid border, so code that owns one need not test for
  // validity first.
  broken.surround(10, 20, 100, 40);
  broken.setVisible(false);
  broken.moveTo(other);
  EXPECT_EQ(menuui::findTextByName(lacking, "fieldBorder6")->readPosition().x, 1.0f);
  EXPECT_TRUE(menuui::findTextByName(lacking, "fieldBorder6")->readVisibility());
  // Cloning an invalid border still yields an object, itself invalid, and not a null pointer.
  EXPECT_FALSE(broken.clone()->isValid());
}

TEST_F(ControlHelpersTest, TemplateRowsFillAListAndATouchOnARowSelectsIt)
{
  engine::ui::ScrollView* list = engine::ui::ScrollView::make();
  list->assignContentExtent(engine::Extent2F(300, 200));
  list->assignPositionXY(100, 100);
  auto* row = engine::ui::Layout::make();
  row->assignName("entry0");
  row->assignContentExtent(engine::Extent2F(300, 30));
  row->assignPositionXY(0, 0);
  // The template has to accept touches for the tap at the end to reach a row.
  row->assignTouchEnabled(true);
  list->attachChild(row);
  auto* title = add<engine::ui::Text>(row, "entryText");
  title->assignPositionXY(10, 15);
  menuLayer->attachChild(list);

  // The row callback captures this vector by reference, so it must outlive any tap on the rows.
  std::vector<std::size_t> selected;
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i)
  {
    texts.push_back("Row " + std::to_string(i));
  }
  const std::vector<engine::ui::Widget*> rows = menuui::fillTemplateRows(
      list, row, texts, "entryText", [&selected](std::size_t i) { selected.push_back(i); });
  // Guards the fixed indices used below, up to rows[11].
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], row);
  // Inner height 2h + max(h (n - 1), view height) = 60 + 330; rows from the top down.
  EXPECT_FLOAT_EQ(list->contentAreaSize().height, 390.0f);
  // Row i sits at 390 - 30 * (i + 1), which gives 360 for the first and 30 for the last, so one
  // row height stays free at the bottom.
  EXPECT_FLOAT_EQ(rows[0]->readPosition().y, 360.0f);
  EXPECT_FLOAT_EQ(rows[11]->readPosition().y, 30.0f);
  EXPECT_EQ(menuui::findNamedText(rows[7], "entryText")->currentText(), "Row 7");
  // The text's depth of 10 lies above the highlight's 5 further down, so a highlighted row keeps
  // its text drawn on top.
  EXPECT_EQ(menuui::findNamedText(rows[7], "entryText")->readLocalDepth(), 10);

  auto* highlight = add<engine::ui::ImageView>(list, "highlight");
  highlight->assignVisibility(false);
  // Moves the highlight from the list into the row, so that it scrolls along with it, and makes it
  // visible again.
  menuui::placeRowHighlight(highlight, rows[3], 300, 30);
  EXPECT_EQ(highlight->readParent(), rows[3]);
  EXPECT_TRUE(highlight->readVisibility());
  EXPECT_EQ(highlight->readLocalDepth(), 5);
  EXPECT_FLOAT_EQ(highlight->readPosition().y, 5.0f);

  // A tap on the visible top row (the list starts at its top) selects row 0.
  frame();
  // The list covers y from 100 to 300, so 285 is the middle of the 30 high strip at its top.
  tapAt(200, 100 + 200 - 15);
  EXPECT_EQ(selected, std::vector<std::size_t>{0});

  // One item keeps the template as its only row and an inner height of 2h + view height.
  EXPECT_EQ(menuui::fillTemplateRows(list, row, {"Only"}, "entryText", nullptr).size(), 1u);
  // With n = 1 the rows need no extra height and the view height wins: 60 + max(0, 200) = 260.
  EXPECT_FLOAT_EQ(list->contentAreaSize().height, 260.0f);
}

TEST_F(ControlHelpersTest, TheStandardControllerScrollsItsMainScrollViewByTheWheel)
{
  engine::Node* root = engine::Node::make();
  // A scroll view under another name must not be picked up: the controller looks for
  // "mainScrollView" and leaves the wheel unhandled without it.
  auto* slider = add<engine::ui::ScrollView>(root, "notTheView");
  (void)slider;
  wincontrollers::StandardWindowController without(root);
  EXPECT_FALSE(without.onScroll(engine::Vector2F(0, 0), engine::Vector2F(0, 10)));

  auto* view = add<engine::ui::ScrollView>(root, "mainScrollView");
  view->assignContentExtent(engine::Extent2F(200, 100));
  view->resizeContentArea(engine::Extent2F(200, 100));
  wincontrollers::StandardWindowController fits(root);
  // Content exactly as tall as the view: nothing to scroll.
  EXPECT_FALSE(fits.onScroll(engine::Vector2F(0, 0), engine::Vector2F(0, 10)));

  view->resizeContentArea(engine::Extent2F(200, 500));
  view->snapToTop();
  wincontrollers::StandardWindowController controller(root);
  // At the top the content's y is view height minus content height, 100 - 500 = -400; at the
  // bottom it is 0. These are the two limits the later scrolls stop at.
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -400.0f);
  // A purely horizontal wheel step is not taken, even though the content could scroll.
  EXPECT_FALSE(controller.onScroll(engine::Vector2F(0, 0), engine::Vector2F(5, 0)));
  // A positive step is added to the content's y, from -400 to -300, which moves the view towards
  // the end of the content.
  EXPECT_TRUE(controller.onScroll(engine::Vector2F(0, 0), engine::Vector2F(0, 100)));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -300.0f);
  // Past either end the view stops there and the scroll still counts.
  EXPECT_TRUE(controller.onScroll(engine::Vector2F(0, 0), engine::Vector2F(0, 1000)));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, 0.0f);
  EXPECT_TRUE(controller.onScroll(engine::Vector2F(0, 0), engine::Vector2F(0, -5000)));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -400.0f);

  // The full hit test rejects a point off the view; horizontal only looks at x.
  view->assignPositionXY(50, 50);
  // The view now covers x from 50 to 250 and y from 50 to 150, so x = 10 misses it although y = 60
  // would fit.
  EXPECT_FALSE(menuui::scrollByWheel(view, engine::Vector2F(10, 60), engine::Vector2F(0, 10),
                                     menuui::WheelHitTest::Full));
  EXPECT_TRUE(menuui::scrollByWheel(view, engine::Vector2F(60, 60), engine::Vector2F(0, 10),
                                    menuui::WheelHitTest::Full));
  EXPECT_TRUE(menuui::scrollByWheel(view, engine::Vector2F(60, 900), engine::Vector2F(0, 10),
                                    menuui::WheelHitTest::HorizontalOnly));
  // One unit past the right edge at 250, which the horizontal test still rejects.
  EXPECT_FALSE(menuui::scrollByWheel(view, engine::Vector2F(251, 60), engine::Vector2F(0, 10),
                                     menuui::WheelHitTest::HorizontalOnly));
}

} // namespace
