// Text list selection in a running frame loop on the GL device: a window's list of 200 rows copied
// from one template row, scrolled by wheel steps, the highlight following the selection, rows chosen
// by scripted touches, and a row's handler that refills the list it belongs to.
#include "game/menuui/TextListSelection.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "tests/game/menuui/WindowStage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using engine::Vector2F;

constexpr float kListX = 40.0f;
constexpr float kListY = 20.0f;
constexpr float kListWidth = 300.0f;
constexpr float kListHeight = 240.0f;
constexpr float kRowHeight = 30.0f;

class TextListSelectionTest : public menuuitest::WindowStage
{
protected:
  void SetUp() override
  {
    WindowStage::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    window = engine::ui::Layout::make();
    window->assignContentExtent(engine::Extent2F(kWidth, kHeight));
    window->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
    window->setBackdropColor(engine::ByteRGB(30, 40, 60));
    scene->attachChild(window);

    list = engine::ui::ListView::make();
    list->assignName("listNation");
    list->assignScrollAxis(engine::ui::ScrollView::ScrollAxis::Vertical);
    list->assignContentExtent(engine::Extent2F(kListWidth, kListHeight));
    list->assignPosition(Vector2F(kListX, kListY));
    list->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
    list->setBackdropColor(engine::ByteRGB(60, 60, 60));
    window->attachChild(list);

    auto* row = engine::ui::Layout::make();
    row->assignName("panelNation");
    row->assignContentExtent(engine::Extent2F(kListWidth, kRowHeight));
    row->assignTouchEnabled(true);
    auto* title = engine::ui::Text::makeWithText("template", "", 18.0f);
    title->assignName("textName");
    title->assignPosition(Vector2F(80.0f, 15.0f));
    title->assignLocalDepth(10);
    row->attachChild(title);
    list->appendItem(row);

    auto* highlight = engine::ui::ImageView::make();
    highlight->assignName("selectedBackgroundNation");
    highlight->useImage(solidImage("highlight", 8, 8, {230, 180, 40, 255}), 0);
    highlight->assignIgnoreContentSize(false);
    highlight->assignContentExtent(engine::Extent2F(kListWidth, kRowHeight - 10.0f));
    window->attachChild(highlight);
    frame();
  }
  void dropStage() override { selection.reset(); }

  // Fills the list as a window controller does: clear, then rows 0.. in order, each with its text
  // and a touch handler that selects it.
  void fill(int count)
  {
    selection->clear();
    for (int i = 0; i < count; ++i)
    {
      engine::ui::Widget* row = selection->rowAt(i);
      ASSERT_NE(row, nullptr);
      static_cast<engine::ui::Text*>(row->findChildByName("textName"))
          ->replaceText("Row " + std::to_string(i));
      row->setTouchCallback(
          [this, i](engine::Ref*, engine::ui::Widget::TouchEventType kind)
          {
            if (kind == engine::ui::Widget::TouchEventType::Ended)
              onRowTouched(i);
          });
    }
  }
  virtual void onRowTouched(int i) { selection->select(i); }

  // Where row i's middle lies on the screen now.
  Vector2F rowCentre(int i) const
  {
    return list->itemAt(i)->mapLocalToWorld(Vector2F(kListWidth / 2.0f, kRowHeight / 2.0f));
  }

  engine::ui::Layout* window = nullptr;
  engine::ui::ListView* list = nullptr;
  engine::ui::ImageView* highlight = nullptr;
  std::unique_ptr<menuui::TextListSelection> selection;
};

TEST_F(TextListSelectionTest, TwoHundredRowsFromOneTemplateScrolledByTheWheelAndChosenByTouch)
{
  highlight = static_cast<engine::ui::ImageView*>(window->findChildByName("selectedBackgroundNation"));
  engine::Node* templateRow = list->itemAt(0);
  selection = std::make_unique<menuui::TextListSelection>(window, "listNation", "panelNation",
                                                          "selectedBackgroundNation");
  ASSERT_TRUE(selection->isValid());
  EXPECT_EQ(list->allItems().size(), 0u) << "the template leaves the window";
  EXPECT_EQ(templateRow->readParent(), nullptr);
  EXPECT_EQ(highlight->readParent(), nullptr);

  fill(200);
  ASSERT_EQ(list->allItems().size(), 200u);
  for (int i = 0; i < 200; ++i)
  {
    EXPECT_EQ(list->itemAt(i)->readTag(), i);
    EXPECT_NE(list->itemAt(i), templateRow);
  }
  selection->select(0);
  EXPECT_EQ(highlight->readParent(), list->itemAt(0));
  EXPECT_EQ(highlight->readPosition().y, 5.0f);
  EXPECT_EQ(highlight->readLocalDepth(), 5);
  frame();

  // The list's content is 200 rows high; the wheel moves it by the delta, within its ends.
  const float contentHeight = list->contentAreaSize().height;
  ASSERT_EQ(contentHeight, 200 * kRowHeight);
  const float lowest = kListHeight - contentHeight;
  EXPECT_EQ(list->contentAreaPosition().y, lowest) << "the top row shows first";
  const Vector2F inside(kListX + 10.0f, kListY + 10.0f);
  EXPECT_TRUE(selection->handleScroll(inside, Vector2F(0.0f, 90.0f)));
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 90.0f, 0.01f);
  EXPECT_TRUE(selection->handleScroll(inside, Vector2F(0.0f, -30.0f)));
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 60.0f, 0.01f);
  EXPECT_FALSE(selection->handleScroll(Vector2F(kListX - 1.0f, kListY + 10.0f), Vector2F(0.0f, 30.0f)))
      << "outside the list";
  EXPECT_FALSE(selection->handleScroll(inside, Vector2F(40.0f, 0.0f))) << "no vertical movement";
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 60.0f, 0.01f);
  frame();

  // Rows 2 and 3 have scrolled out at the top; the first row on screen is row 2.
  const Vector2F tapped = rowCentre(4);
  EXPECT_GT(tapped.y, kListY);
  EXPECT_LT(tapped.y, kListY + kListHeight);
  tap(tapped.x, tapped.y);
  EXPECT_EQ(selection->selectedIndex(), 4);
  EXPECT_EQ(highlight->readParent(), list->itemAt(4));
  EXPECT_TRUE(highlight->readVisibility());

  // A picture of the window with row 4 highlighted; the highlight lies under the row's text.
  testsupport::Frame picture = drawAt(*window, 0.0f, 0.0f, engine::Color4F(0, 0, 0, 1));
  testsupport::writePicture("text_list_selection", picture.pixels, picture.width, picture.height);
  const Vector2F band = list->itemAt(4)->mapLocalToWorld(Vector2F(20.0f, 10.0f));
  EXPECT_TRUE(picture.pixelIs(static_cast<int>(band.x), kHeight - 1 - static_cast<int>(band.y),
                              {230, 180, 40, 255}, 8));

  // Past either end the list stops at its last or first row.
  EXPECT_TRUE(selection->handleScroll(inside, Vector2F(0.0f, 100000.0f)));
  EXPECT_NEAR(list->contentAreaPosition().y, 0.0f, 0.01f);
  EXPECT_TRUE(selection->handleScroll(inside, Vector2F(0.0f, -100000.0f)));
  EXPECT_NEAR(list->contentAreaPosition().y, lowest, 0.01f);
}

TEST_F(TextListSelectionTest, SelectionIsClampedToTheShownRowsAndCachedRowsAreReused)
{
  highlight = static_cast<engine::ui::ImageView*>(window->findChildByName("selectedBackgroundNation"));
  selection = std::make_unique<menuui::TextListSelection>(window, "listNation", "panelNation",
                                                          "selectedBackgroundNation");
  selection->select(0);
  EXPECT_EQ(selection->selectedIndex(), -1) << "an empty list selects none";

  engine::ui::Widget* third = selection->rowAt(3);
  engine::ui::Widget* second = selection->rowAt(1);
  EXPECT_EQ(second, list->itemAt(1));
  EXPECT_EQ(list->allItems().size(), 4u);
  EXPECT_EQ(list->itemAt(3), third);
  EXPECT_EQ(selection->rowAt(-1), nullptr);
  EXPECT_EQ(list->allItems().size(), 4u);

  struct Case
  {
    int asked, selected;
    bool shown;
  };
  for (const Case& c : {Case{9, 3, true}, Case{1, 1, true}, Case{-7, -1, false}, Case{2, 2, true}})
  {
    selection->select(c.asked);
    EXPECT_EQ(selection->selectedIndex(), c.selected) << c.asked;
    EXPECT_EQ(highlight->readVisibility(), c.shown) << c.asked;
  }
  // Selecting the selected row again leaves the highlight alone.
  highlight->assignPosition(Vector2F(7.0f, 7.0f));
  selection->select(2);
  EXPECT_EQ(highlight->readPosition().x, 7.0f);

  // A shorter refill reuses the same rows; the stale index clamps on the next selection.
  selection->clear();
  EXPECT_EQ(list->allItems().size(), 0u);
  engine::ui::Widget* first = selection->rowAt(0);
  EXPECT_EQ(list->itemAt(0), first);
  EXPECT_EQ(selection->rowAt(1), second);
  EXPECT_EQ(list->itemAt(1), second);
  EXPECT_EQ(list->itemAt(1)->readTag(), 1);
  EXPECT_EQ(selection->selectedIndex(), 2);
  selection->select(2);
  EXPECT_EQ(selection->selectedIndex(), 1);
  EXPECT_EQ(highlight->readParent(), list->itemAt(1));
  frame();
}

TEST_F(TextListSelectionTest, MissingOrMistypedControlsLeaveAnInertSelection)
{
  for (const char* listName : {"noSuchList", "panelNation"})
  {
    menuui::TextListSelection inert(window, listName, "panelNation", "selectedBackgroundNation");
    EXPECT_FALSE(inert.isValid());
    EXPECT_EQ(inert.rowAt(0), nullptr);
    inert.clear();
    inert.select(3);
    EXPECT_EQ(inert.selectedIndex(), -1);
    EXPECT_FALSE(inert.handleScroll(Vector2F(kListX + 10.0f, kListY + 10.0f), Vector2F(0.0f, 30.0f)));
  }
  EXPECT_EQ(list->allItems().size(), 1u) << "the template stays where it was";
}

// A row whose touch handler refills the list it sits in, as windows do when a choice changes the
// rows.
class RefillingListTest : public TextListSelectionTest
{
protected:
  void onRowTouched(int i) override
  {
    selection->select(i);
    fill(3);
  }
};

TEST_F(RefillingListTest, ARowsHandlerMayClearAndRefillItsList)
{
  highlight = static_cast<engine::ui::ImageView*>(window->findChildByName("selectedBackgroundNation"));
  selection = std::make_unique<menuui::TextListSelection>(window, "listNation", "panelNation",
                                                          "selectedBackgroundNation");
  fill(6);
  frame();
  const Vector2F tapped = rowCentre(1);
  tap(tapped.x, tapped.y);
  EXPECT_EQ(selection->selectedIndex(), 1);
  EXPECT_EQ(list->allItems().size(), 3u);
  EXPECT_EQ(highlight->readParent(), list->itemAt(1));
  frame();
}

} // namespace
