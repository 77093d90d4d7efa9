// Scroll, list and page views: inner size and scroll bars, scroll axes, list direction and gravity
// words, item margins, the loader's pages and items, and the page view's own settings left alone.
#include "engine/editor/widgetreaders/ListViewReader.h"
#include "engine/editor/widgetreaders/PageViewReader.h"
#include "engine/editor/widgetreaders/ScrollViewReader.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::ListViewReader;
using editor::PageViewReader;
using editor::ScrollViewReader;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::PageView;
using engine::ui::ScrollView;
using Axis = engine::ui::ScrollView::ScrollAxis;
using Gravity = engine::ui::ListView::ItemGravity;
using readertest::BinaryWidget;
using readertest::jsonOf;

// Checks that scroll, list and page view settings reach the record and the widget with the right
// values. Source elements are converted to record bytes by the fixture, then either read back as a
// record or loaded into a node; the JSON and binary JSON forms are applied straight to a freshly
// made widget through the reader singletons. The fixture keeps the bytes of the latest conversion
// in one shared member, so a record pointer is usable only until the next conversion, and a test
// that needs two documents copies the bytes. Many expectations concern absent or unlisted values,
// where the three forms fall back differently.
class ScrollListPageReaderTest : public readertest::ReaderFixture
{
};

// The sources are converted but not loaded, so the expectations describe the stored record and not
// what a widget makes of it.
TEST_F(ScrollListPageReaderTest, ScrollViewSourceAttributesGiveTheRecord)
{
  struct Case
  {
    // Also serves as the trace text that tells the cases apart when one fails.
    const char* source;
    // Number stored for the direction word: 1 for Vertical, 2 for Horizontal, 3 for
    // Vertical_Horizontal, and 0 when the word is absent or not listed. Matching is
    // case-sensitive, so "vertical" gives 0.
    int axes;
    bool barsShown;
    // An absent flag counts as true, but the lower-case "true" in the second case gives false, so
    // the spelling of a flag matters.
    bool barsAutoHide;
    // In seconds, 0.2 when the attribute is absent.
    float autoHideTime;
    // Width and height fall back separately: Width="500" alone gives 500 by 300, and no size
    // element at all gives 200 by 300.
    float innerWidth;
    float innerHeight;
  };
  const Case cases[] = {
      {R"(<ObjectData ctype="ScrollViewObjectData"/>)", 0, true, true, 0.2f, 200, 300},
      {R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Vertical" BarEnabled="False"
            BarAutoHide="true" BarAutoHideTime="1.5"><InnerNodeSize Width="500"/></ObjectData>)",
       1, false, false, 1.5f, 500, 300},
      {R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Horizontal" BarEnabled="True">
            <InnerNodeSize Width="10" Height="20"/></ObjectData>)",
       2, true, true, 0.2f, 10, 20},
      {R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Vertical_Horizontal"/>)", 3, true,
       true, 0.2f, 200, 300},
      // A word not listed leaves the axes as they were.
      {R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Both"/>)", 0, true, true, 0.2f, 200,
       300},
      {R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="vertical"/>)", 0, true, true, 0.2f,
       200, 300},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.source);
    // Points into the fixture's converted bytes, which the next pass replaces, so all checks on it
    // stay inside this pass.
    const auto* record = convertedRecord<editor::CsbScrollViewOptions>(c.source);
    // A failed assertion leaves the whole test, so the cases after it do not run.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->direction(), c.axes);
    EXPECT_EQ(record->scrollbar_enabled(), c.barsShown);
    EXPECT_EQ(record->scrollbar_auto_hide(), c.barsAutoHide);
    EXPECT_FLOAT_EQ(record->scrollbar_auto_hide_time(), c.autoHideTime);
    EXPECT_EQ(record->inner_size()->x(), c.innerWidth);
    EXPECT_EQ(record->inner_size()->y(), c.innerHeight);
  }
}

TEST_F(ScrollListPageReaderTest, ASmallInnerSizeGrowsToTheViewWithItsTopAtTheViewsTop)
{
  // The cast gives null both for a refused document and for a node of another type, so the one
  // assertion below covers both. The inner size of 100 by 100 is below the view's 300 by 200 in
  // both directions, and both grow.
  auto* view = dynamic_cast<ScrollView*>(load(R"(
      <ObjectData Name="scroll" ctype="ScrollViewObjectData" ScrollDirectionType="Vertical" IsBounceEnabled="True">
        <Size X="300" Y="200"/><InnerNodeSize Width="100" Height="100"/></ObjectData>)"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->contentAreaSize().width, 300.0f);
  EXPECT_EQ(view->contentAreaSize().height, 200.0f);
  // The top edge sits at the view's height of 200, so the list of contents starts at its top and
  // not at its bottom.
  EXPECT_EQ(view->contentArea()->topEdge(), 200.0f);
  EXPECT_EQ(view->scrollAxis(), Axis::Vertical);
  EXPECT_TRUE(view->readBounce());
  // A scroll view is made clipping; the record without "ClipAble" turns it off.
  EXPECT_FALSE(view->clipsChildren());

  // Each direction is handled on its own: the width grows from 100 to 300, while the height of 900
  // already exceeds 200 and is kept. With its top at 200 the area reaches down to 200 - 900 =
  // -700.
  auto* tall = dynamic_cast<ScrollView*>(load(R"(
      <ObjectData ctype="ScrollViewObjectData" ClipAble="True"><Size X="300" Y="200"/>
        <InnerNodeSize Width="100" Height="900"/></ObjectData>)"));
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->contentAreaSize().width, 300.0f);
  EXPECT_EQ(tall->contentAreaSize().height, 900.0f);
  EXPECT_EQ(tall->contentArea()->topEdge(), 200.0f);
  EXPECT_TRUE(tall->clipsChildren());
  // No direction word was given, so the record's 0 arrives as no scrolling at all.
  EXPECT_EQ(tall->scrollAxis(), Axis::None);
}

TEST_F(ScrollListPageReaderTest, ScrollBarsFollowTheRecordAndTheirAutoHideOnlyWhenShown)
{
  auto* hidden = dynamic_cast<ScrollView*>(load(
      R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Vertical" BarEnabled="false"/>)"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->scrollBarsShown());
  // With the bars off there is no bar object to receive an auto-hide setting, which is why that
  // setting may only be passed on when the bars are shown.
  EXPECT_EQ(hidden->verticalBar(), nullptr);

  // BarEnabled is left out here, and the absent flag turns the bars on.
  auto* shown = dynamic_cast<ScrollView*>(load(
      R"(<ObjectData ctype="ScrollViewObjectData" ScrollDirectionType="Vertical" BarAutoHide="False"/>)"));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->scrollBarsShown());
  // Asserted because the next line reads through the pointer.
  ASSERT_NE(shown->verticalBar(), nullptr);
  EXPECT_FALSE(shown->verticalBar()->readAutoHide());
}

TEST_F(ScrollListPageReaderTest, ScrollViewJsonFormsGiveAxesInnerSizeAndBouncing)
{
  struct Case
  {
    const char* json;
    // The JSON number is cut to an integer before it becomes an axis: 2.7 gives 2, Horizontal. A
    // number beyond the integer range stops at the largest one, so 1e30 gives 2147483647, which is
    // stored although no named axis has that value. An absent direction is Vertical here, unlike
    // the source form, where it is None.
    Axis axes;
    float innerWidth;
    bool bouncing;
  };
  const Case cases[] = {
      {"{}", Axis::Vertical, 200, false},
      {R"({"direction": 2.7, "innerWidth": 640, "bounceEnable": true})", Axis::Horizontal, 640, true},
      {R"({"direction": 0})", Axis::None, 200, false},
      {R"({"direction": 1e30})", static_cast<Axis>(2147483647), 200, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.json);
    // A new view for each case keeps a value set by one case from passing for the default of the
    // next.
    ScrollView* view = ScrollView::make();
    // The parsed document is a temporary that lives until this call returns, so the view must not
    // hold on to any part of it.
    ScrollViewReader::singleton()->applyJsonProperties(view, jsonOf(c.json));
    EXPECT_EQ(view->scrollAxis(), c.axes);
    EXPECT_EQ(view->contentAreaSize().width, c.innerWidth);
    EXPECT_EQ(view->contentAreaSize().height, 200.0f);
    EXPECT_EQ(view->readBounce(), c.bouncing);
    // JSON carries no scroll bar settings.
    EXPECT_TRUE(view->scrollBarsShown());
  }

  ScrollView* view = ScrollView::make();
  // The values are written as texts, so the reader has to turn "3" into an axis and "1" into a
  // flag. The widget object owns the bytes and the document, and must outlive the use of its root
  // node.
  BinaryWidget widget(
      {{"innerWidth", "640"}, {"direction", "3"}, {"bounceEnable", "1"}, {"layoutType", "2"}});
  ScrollViewReader::singleton()->applyBinaryJsonProperties(view, widget.document, widget.root());
  EXPECT_EQ(view->scrollAxis(), Axis::Both);
  EXPECT_EQ(view->contentAreaSize().width, 640.0f);
  EXPECT_EQ(view->contentAreaSize().height, 200.0f); // absent counts as 200, as in JSON
  EXPECT_TRUE(view->readBounce());
  // The layout kind of the view's object is looked up on the content area, the layout that
  // arranges the view's children.
  EXPECT_EQ(view->contentArea()->layoutType(), Layout::LayoutType::LinearHorizontal);
}

TEST_F(ScrollListPageReaderTest, ListViewWordsGiveDirectionGravityAndMargin)
{
  // The axis decides which alignment attribute counts: a horizontal list takes VerticalType and a
  // vertical one HorizontalType. DirectionType="Vertical" with HorizontalType="Align_Right"
  // therefore gives Right, and the same list without an alignment word gives Left. The word
  // "Horizontal" is not recognised and leaves the list as it was made, vertical and centred
  // vertically.
  struct Case
  {
    // Spliced into the element after ItemMargin; the empty text stands for a list with neither
    // direction nor alignment.
    const char* attributes;
    Axis axes;
    // With no alignment word this is Top for a horizontal list and Left for a vertical one, which
    // differs from the gravity a new list has.
    Gravity gravity;
    // Follows the axis, so a change of direction has to rearrange the content area as well.
    Layout::LayoutType arrangement;
  };
  // A new list view scrolls vertically with its items centred vertically.
  const Case cases[] = {
      {"", Axis::Horizontal, Gravity::Top, Layout::LayoutType::LinearHorizontal},
      {R"(VerticalType="Align_Bottom")", Axis::Horizontal, Gravity::Bottom,
       Layout::LayoutType::LinearHorizontal},
      {R"(VerticalType="Align_VerticalCenter")", Axis::Horizontal, Gravity::CentreVertical,
       Layout::LayoutType::LinearHorizontal},
      {R"(DirectionType="Vertical")", Axis::Vertical, Gravity::Left, Layout::LayoutType::LinearVertical},
      {R"(DirectionType="Vertical" HorizontalType="Align_Right")", Axis::Vertical, Gravity::Right,
       Layout::LayoutType::LinearVertical},
      {R"(DirectionType="Vertical" HorizontalType="Align_HorizontalCenter")", Axis::Vertical,
       Gravity::CentreHorizontal, Layout::LayoutType::LinearVertical},
      // Any other alignment word leaves the gravity; only the empty direction word is horizontal.
      {R"(DirectionType="Vertical" HorizontalType="Align_Top")", Axis::Vertical, Gravity::CentreVertical,
       Layout::LayoutType::LinearVertical},
      {R"(DirectionType="Horizontal")", Axis::Vertical, Gravity::CentreVertical,
       Layout::LayoutType::LinearVertical},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    auto* list = dynamic_cast<ListView*>(load(
        std::string(R"(<ObjectData ctype="ListViewObjectData" ItemMargin="12.5" )") + c.attributes + "/>"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->scrollAxis(), c.axes);
    EXPECT_EQ(list->gravity(), c.gravity);
    EXPECT_EQ(list->contentArea()->layoutType(), c.arrangement);
    EXPECT_EQ(list->itemsMargin(), 12.0f); // only the leading integer
  }
}

TEST_F(ScrollListPageReaderTest, ListViewJsonFormsSetDirectionAfterTheScrollStep)
{
  // Without "direction" the list scrolls horizontally, though the scroll view step set vertical.
  ListView* json = ListView::make();
  // Contrast with the source form: the JSON margin keeps its fraction, 4.5, where the source's
  // 12.5 becomes 12.
  ListViewReader::singleton()->applyJsonProperties(json, jsonOf(R"({"itemMargin": 4.5})"));
  EXPECT_EQ(json->scrollAxis(), Axis::Horizontal);
  EXPECT_EQ(json->contentArea()->layoutType(), Layout::LayoutType::LinearHorizontal);
  // The gravity was left out too, and its fallback is Top, not the centred gravity of a new list.
  EXPECT_EQ(json->gravity(), Gravity::Top);
  EXPECT_EQ(json->itemsMargin(), 4.5f);
  ASSERT_NE(json->backdropColourLayer(), nullptr);
  EXPECT_EQ(json->backdropColourLayer()->readColour().b, 255); // the list view's default 150, 150, 255

  // Binary JSON: the layout step ends with layout kind 0, which a node without "direction" keeps.
  ListView* bare = ListView::make();
  BinaryWidget plain({{"gravity", "1"}});
  ListViewReader::singleton()->applyBinaryJsonProperties(bare, plain.document, plain.root());
  EXPECT_EQ(bare->contentArea()->layoutType(), Layout::LayoutType::Absolute);
  // The gravity is applied even though the node has no direction.
  EXPECT_EQ(bare->gravity(), Gravity::Right);

  ListView* vertical = ListView::make();
  // With a direction present, the list's own step runs after the layout step and replaces layout
  // kind 0 by the linear one. In the opposite order the arrangement would end as Absolute.
  BinaryWidget directed({{"direction", "1"}, {"itemMargin", "3"}});
  ListViewReader::singleton()->applyBinaryJsonProperties(vertical, directed.document, directed.root());
  EXPECT_EQ(vertical->scrollAxis(), Axis::Vertical);
  EXPECT_EQ(vertical->contentArea()->layoutType(), Layout::LayoutType::LinearVertical);
  EXPECT_EQ(vertical->itemsMargin(), 3.0f);
}

TEST_F(ScrollListPageReaderTest, TheLoaderGivesListsTheirItemsAndPageViewsTheirPages)
{
  // The children are a panel, a plain node and a slider. Only the two widgets can be items; the
  // plain node is dropped and not attached as an ordinary child either.
  auto* list = dynamic_cast<ListView*>(load(R"(
      <ObjectData Name="list" ctype="ListViewObjectData" DirectionType="Vertical"><Size X="100" Y="100"/>
        <Children>
          <AbstractNodeData Name="a" ctype="PanelObjectData"><Size X="100" Y="20"/></AbstractNodeData>
          <AbstractNodeData Name="plain" ctype="NodeObjectData"/>
          <AbstractNodeData Name="b" ctype="SliderObjectData"/>
        </Children></ObjectData>)"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->allItems().size(), 2u);
  EXPECT_EQ(list->allItems()[0]->readName(), "a");
  EXPECT_EQ(list->allItems()[1]->readName(), "b");
  EXPECT_EQ(list->findChildByName("plain"), nullptr);

  // A page view is stricter than a list: the slider is a widget, yet only the panels become pages.
  auto* pages = dynamic_cast<PageView*>(load(R"(
      <ObjectData Name="pages" ctype="PageViewObjectData"><Size X="100" Y="100"/>
        <Children>
          <AbstractNodeData Name="one" ctype="PanelObjectData"/>
          <AbstractNodeData Name="image" ctype="SliderObjectData"/>
          <AbstractNodeData Name="two" ctype="PanelObjectData"/>
        </Children></ObjectData>)"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->allItems().size(), 2u);
  // Pages keep the document order with the gap closed, so the third child has index 1.
  EXPECT_EQ(pages->allItems()[1]->readName(), "two");
  EXPECT_EQ(pages->findChildByName("image"), nullptr);

  // A child left out of the tree still reaches the per-child callback.
  std::vector<std::string> seen;
  // Loads the page view document again, because the fixture still holds the bytes of the latest
  // conversion. The list of names shows that the callback runs once for each child in document
  // order and not for the root "pages".
  engine::Node* again = engine::LayoutLoader::singleton()->makeNodeFromCsbData(
      editortest::dataOf(converted),
      [&](engine::Ref* child) { seen.push_back(static_cast<engine::Node*>(child)->readName()); });
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "image", "two"}));
}

TEST_F(ScrollListPageReaderTest, PageViewAndLayoutRecordsApplyToEachOther)
{
  // The text starts in the middle of a tag; each conversion below puts its own opening and type
  // before it, so both records come from equal settings.
  const char* attributes = R"(ClipAble="True" ComboBoxIndex="1" BackColorAlpha="60"><Size X="120" Y="80"/>
      <SingleColor R="9" G="8" B="7"/></ObjectData>)";
  // Called for its effect on the fixture's bytes; the returned pointer is not used.
  convertedRecord<editor::CsbLayoutOptions>(std::string(R"(<ObjectData ctype="PanelObjectData" )") +
                                            attributes);
  // Copied because the next conversion overwrites the fixture's bytes, and the record read from
  // them below must stay valid.
  const std::vector<std::uint8_t> layoutBytes = converted;
  convertedRecord<editor::CsbPageViewOptions>(std::string(R"(<ObjectData ctype="PageViewObjectData" )") +
                                              attributes);
  const std::vector<std::uint8_t> pageBytes = converted;
  // Read as untyped tables, since each record is handed to the reader of the other type.
  const auto* layoutRecord = readertest::rootRecordOf<flatbuffers::Table>(layoutBytes);
  const auto* pageRecord = readertest::rootRecordOf<flatbuffers::Table>(pageBytes);

  // Crossing the records works only while both tables keep the layout fields in the same slots
  // with the same types; a field inserted into just one of them would shift what the other reader
  // sees.
  auto* pages = static_cast<PageView*>(PageViewReader::singleton()->createNodeWithFlatBuffers(layoutRecord));
  Layout* layout = Layout::make();
  editor::LayoutReader::singleton()->applyCsbOptions(layout, pageRecord);
  // The cast gives both list elements one type, which the braced list needs.
  for (Layout* applied : {static_cast<Layout*>(pages), layout})
  {
    EXPECT_TRUE(applied->clipsChildren());
    EXPECT_EQ(applied->readContentExtent().width, 120.0f);
    ASSERT_NE(applied->backdropColourLayer(), nullptr);
    EXPECT_EQ(applied->backdropColourLayer()->readColour().r, 9);
    EXPECT_EQ(applied->backdropOpacity(), 60);
  }
  // The page view's own settings keep the values it is made with.
  EXPECT_EQ(pages->scrollAxis(), Axis::Horizontal);
  EXPECT_EQ(pages->snapKind(), ListView::SnapKind::Centre);
  EXPECT_FALSE(pages->scrollBarsShown());

  PageView* json = PageView::make();
  PageViewReader::singleton()->applyJsonProperties(json, jsonOf(R"({"width": 50, "layoutType": 0})"));
  BinaryWidget widget({{"width", "50"}});
  PageView* binary = PageView::make();
  PageViewReader::singleton()->applyBinaryJsonProperties(binary, widget.document, widget.root());
  // Both forms give only layout settings, so the width must arrive while the axis, snapping and
  // bars stay as the page view was made.
  for (PageView* view : {json, binary})
  {
    EXPECT_EQ(view->readContentExtent().width, 50.0f);
    EXPECT_EQ(view->scrollAxis(), Axis::Horizontal);
    EXPECT_EQ(view->snapKind(), ListView::SnapKind::Centre);
    EXPECT_FALSE(view->scrollBarsShown());
  }
}

} // namespace
