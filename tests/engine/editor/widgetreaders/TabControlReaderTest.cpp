// Tab controls: the record of a source element and its defaults, the scan of its tab items, each
// tab's header and container, selection by index, and the sheets that header images report.
#include "engine/editor/widgetreaders/TabControlReader.h"
#include "engine/editor/widgetreaders/LayoutReader.h"
#include "engine/text/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/TabControl.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

namespace
{

using editor::CsbTabControlOptions;
using engine::ui::TabControl;
using engine::ui::TabHeader;

// One tab item of a source, with its header title and the names of its content nodes.
std::string tabItem(const std::string& title, const std::vector<std::string>& content)
{
  // The title does triple duty: it becomes the header's name, the header's title text and the stem
  // of the container's name. For "one" that gives a header "one" and a container "one-page", so
  // later checks can tell the two apart. The text is spliced in without escaping, so a title or
  // content name must hold no quotes, ampersands or angle brackets.
  std::string item =
      R"(<AbstractNodeData ctype="TabItemObjectData"><Header ctype="TabHeaderObjectData" Name=")" + title +
      R"(" TitleText=")" + title + R"("/><Container Name=")" + title +
      R"(-page" ctype="PanelObjectData"><Size X="100" Y="80"/></Container><Children>)";
  // Content nodes go into a "Children" element beside the "Container", not inside it; moving them
  // into the container is left to the reader.
  for (const std::string& name : content)
    item += R"(<AbstractNodeData Name=")" + name + R"(" ctype="NodeObjectData"/>)";
  return item + "</Children></AbstractNodeData>";
}

// Wraps the tab items in a control named "tabs". The attributes land in the opening tag after Name
// and ctype, so a caller must not pass either of those again: XML allows an attribute only once
// per element.
std::string tabControl(const std::string& attributes, const std::string& children)
{
  return R"(<ObjectData Name="tabs" ctype="TabControlObjectData" )" + attributes + R"(><Size X="200" Y="100"/>
      <Children>)" +
         children + "</Children></ObjectData>";
}

// Supplies the two images used by the header test. Their widths differ (8 for the sheet frame, 6
// for the plain page), so a renderer's width tells which image reached it, and 0 means that none
// did.
class TabControlReaderTest : public readertest::ReaderFixture
{
protected:
  void SetUp() override
  {
    ReaderFixture::SetUp();
    writeSheet("tabs", {{"tick.png", 0, 0, 8, 8}});
    writePage("box.png", spritesheettest::Page(6, 6));
  }
};

TEST_F(TabControlReaderTest, ASourceElementGivesTheSettingsWithTheSourceDefaults)
{
  struct Case
  {
    const char* attributes;
    int place;
    int width;
    int height;
    float zoom;
    int index;
    bool ignoreTextureSize;
  };
  // Place words match by exact case: "Left" falls back to 0, while "LEFT", "BOTTOM" and "RIGHT"
  // give 1, 2 and 3. The texture flag is true when absent or exactly "True", so "true" in lower
  // case reads as false. Numbers are cut to whole ones, 80.5 to 80, and a value without digits
  // such as "x" gives 0, not the default height of 20.
  const Case cases[] = {
      {"", 0, 50, 20, 0.0f, 0, true},
      {R"(HeaderPlace="Left" IgnoreHeaderTextureSize="true")", 0, 50, 20, 0.0f, 0, false},
      {R"(HeaderPlace="LEFT" HeaderWidth="80.5" HeaderHeight="x" SelectedTabZoom="0.25" SelectedTabIndex="-1")",
       1, 80, 0, 0.25f, -1, true},
      {R"(HeaderPlace="BOTTOM" IgnoreHeaderTextureSize="True")", 2, 50, 20, 0.0f, 0, true},
      {R"(HeaderPlace="RIGHT" IgnoreHeaderTextureSize="False")", 3, 50, 20, 0.0f, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    const auto* record = convertedRecord<CsbTabControlOptions>(tabControl(c.attributes, ""));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->header_place(), c.place);
    EXPECT_EQ(record->header_width(), c.width);
    EXPECT_EQ(record->header_height(), c.height);
    EXPECT_EQ(record->selected_tab_zoom(), c.zoom);
    EXPECT_EQ(record->selected_tab_index(), c.index);
    EXPECT_EQ(record->ignore_header_texture_size(), c.ignoreTextureSize);
    ASSERT_NE(record->tab_items(), nullptr); // written also when empty
    EXPECT_EQ(record->tab_items()->size(), 0u);
  }
}

TEST_F(TabControlReaderTest, TheTabScanStopsAtTheFirstChildThatIsNoTabItem)
{
  // Of the five children, "one" and "two" are kept. The untyped element between them is passed
  // over without ending the scan, but the typed node does end it, so "three" is not reached
  // although it is a proper tab item.
  const auto* record = convertedRecord<CsbTabControlOptions>(
      tabControl("", tabItem("one", {}) + R"(<AbstractNodeData Name="untyped"/>)" + tabItem("two", {}) +
                         R"(<AbstractNodeData Name="n" ctype="NodeObjectData"/>)" + tabItem("three", {})));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->tab_items()->size(), 2u);
  EXPECT_EQ(record->tab_items()->Get(1)->header()->title_text()->str(), "two");
}

TEST_F(TabControlReaderTest, ATabsContentBecomesItsContainersChildren)
{
  // In the source, "first" and "second" are siblings of the container; in the record they must
  // turn up as its children.
  const auto* record =
      convertedRecord<CsbTabControlOptions>(tabControl("", tabItem("one", {"first", "second"})));
  ASSERT_NE(record, nullptr);
  const editor::CsbNode* container = record->tab_items()->Get(0)->container();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->classname()->str(), "Panel");
  ASSERT_EQ(container->children()->size(), 2u);

  // Loads the bytes of the conversion above, so the record and the widget tree are checked against
  // one and the same document.
  auto* tabs = dynamic_cast<TabControl*>(
      engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(converted)));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->readName(), "tabs");
  ASSERT_EQ(tabs->tabCount(), 1);
  engine::ui::Layout* page = tabs->containerAt(0);
  EXPECT_EQ(page->readName(), "one-page");
  ASSERT_EQ(page->readChildren().size(), 2u);
  // The second child is looked up by position, which also pins that content keeps its source
  // order.
  EXPECT_EQ(page->readChildren()[1]->readName(), "second");
  EXPECT_EQ(tabs->headerAt(0)->readName(), "one");
  // The tab items themselves are no nodes of the tree.
  EXPECT_EQ(tabs->findChildByName("one"), nullptr);
}

TEST_F(TabControlReaderTest, TheSelectedIndexSelectsOneTabOrNone)
{
  struct Case
  {
    int tabs;
    int index;
    int selected;
  };
  // Valid indices run from 0 to tabs - 1. With three tabs, 2 and 0 select, while 3 is one past the
  // end and -1 is below the range, so both leave nothing selected. Without tabs even the default
  // index 0 ends as -1.
  const Case cases[] = {{3, 2, 2}, {3, 3, -1}, {3, 0, 0}, {3, -1, -1}, {0, 0, -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.tabs) + " tabs, index " + std::to_string(c.index));
    std::string items;
    for (int i = 0; i < c.tabs; ++i)
      items += tabItem("t" + std::to_string(i), {});
    auto* tabs = dynamic_cast<TabControl*>(
        load(tabControl(R"(SelectedTabIndex=")" + std::to_string(c.index) + R"(")", items)));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabCount(), c.tabs);
    EXPECT_EQ(tabs->selectedIndex(), c.selected);
    for (int i = 0; i < c.tabs; ++i)
    {
      // The ticked header and the visible container must agree for each tab. When the expected
      // selection is -1, no i equals it, so the same two lines demand that all headers are
      // unticked and all containers hidden.
      EXPECT_EQ(tabs->headerAt(i)->isTicked(), i == c.selected) << i;
      EXPECT_EQ(tabs->containerAt(i)->readVisibility(), i == c.selected) << i;
    }
  }
}

TEST_F(TabControlReaderTest, AHeaderRecordGivesTitleColourFontAndTheImagesItFinds)
{
  // Mixes images that can be found with ones that cannot: "nosuch.png" is no frame of the sheet,
  // "missing.png" is not written by the fixture, and the font file does not exist either. None of
  // these may stop the rest of the header from being filled in.
  auto* tabs = dynamic_cast<TabControl*>(load(tabControl(R"(HeaderPlace="LEFT" HeaderWidth="64")", R"(
      <AbstractNodeData ctype="TabItemObjectData">
        <Header Name="head" TitleText="Units" FontSize="18">
          <TextColor G="100"/>
          <NormalBackFileData Type="MarkedSubImage" Path="nosuch.png" Plist="tabs.plist"/>
          <PressedBackFileData Type="Normal" Path="box.png"/>
          <DisableBackFileData Type="Normal" Path="box.png"/>
          <NodeNormalFileData Type="MarkedSubImage" Path="tick.png" Plist="tabs.plist"/>
          <NodeDisableFileData Type="Default" Path="missing.png"/>
          <FontResource Type="Normal" Path="nofont.ttf"/>
        </Header>
        <Container ctype="PanelObjectData"/>
      </AbstractNodeData>)")));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->tabCount(), 1);
  EXPECT_EQ(tabs->headerDock(), TabControl::HeaderDock::Left);
  TabHeader* header = tabs->headerAt(0);
  EXPECT_EQ(header->readName(), "head");
  EXPECT_EQ(header->titleLabel()->readText(), "Units");
  EXPECT_EQ(header->titleFontSize(), 18.0f);
  EXPECT_EQ(header->fontKind(), TabHeader::FontKind::System); // no such font file
  // The source gives only G, so the other three channels, alpha included, show the default of 255.
  const engine::ByteRGBA colour = header->titleLabel()->readTextColour();
  EXPECT_EQ(colour.r, 255);
  EXPECT_EQ(colour.g, 100);
  EXPECT_EQ(colour.b, 255);
  EXPECT_EQ(colour.a, 255);
  EXPECT_EQ(header->boxRenderer()->readContentExtent().width, 0.0f); // frame not in the cache
  EXPECT_EQ(header->boxPressedRenderer()->readContentExtent().width, 6.0f);
  EXPECT_EQ(header->boxDisabledRenderer()->readContentExtent().width, 6.0f);
  // The tick is the 8 pixel frame from the sheet, the boxes are the 6 pixel page. A mix-up between
  // the tick and box slots would show here as a wrong width.
  EXPECT_EQ(header->tickRenderer()->readContentExtent().width, 8.0f);
  EXPECT_EQ(header->tickDisabledRenderer()->readContentExtent().width, 0.0f);
}

TEST_F(TabControlReaderTest, HeaderImagesOfFramesReportTheirSheetsButTheFontDoesNot)
{
  // Each resource names a different sheet, so the list of reported sheets shows which elements
  // contributed. The item also leaves out its "Container" on purpose, for the last check.
  const auto* record = convertedRecord<CsbTabControlOptions>(tabControl("", R"(
      <AbstractNodeData ctype="TabItemObjectData">
        <Header TitleText="a">
          <TextColor R="300"/>
          <NormalBackFileData Type="MarkedSubImage" Path="a.png" Plist="images.plist"/>
          <PressedBackFileData Type="Normal" Path="b.png" Plist="normal.plist"/>
          <DisableBackFileData Type="" Path="c.png" Plist="empty-word.plist"/>
          <FontResource Type="MarkedSubImage" Path="f.fnt" Plist="font.plist"/>
        </Header>
      </AbstractNodeData>)"));
  ASSERT_NE(record, nullptr);
  // "images.plist" is reported because its image is a frame. "normal.plist" is not, since type
  // "Normal" means a plain file. An empty type word counts as a frame, so "empty-word.plist" is
  // listed. The font's sheet stays out although the font is stored with the frame type too.
  EXPECT_EQ(convertedSheets(), (std::vector<std::string>{"images.plist", "empty-word.plist"}));
  const editor::CsbTabHeaderOptions* header = record->tab_items()->Get(0)->header();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->font_res()->resource_type(), 1);
  EXPECT_EQ(header->disable_back_file()->resource_type(), 1);
  EXPECT_EQ(header->cross_normal_file()->resource_type(), 0); // no element: type 0, empty path
  EXPECT_EQ(header->cross_normal_file()->path()->str(), "");
  EXPECT_EQ(header->font_size(), 12);
  // The channel is kept in one byte, so 300 wraps around to 300 - 256 = 44; it is not clamped to
  // 255.
  EXPECT_EQ(header->text_color()->r(), 44);
  // A tab item without a "Container" gets an empty panel, and one without a "Header" no header.
  EXPECT_NE(record->tab_items()->Get(0)->container(), nullptr);
}

// Tab controls nested through their containers count toward the node depth limit, so a file cannot
// make the loader recurse without end through option records.
TEST_F(TabControlReaderTest, TabsNestedThroughContainersCountTowardTheDepthLimit)
{
  // One depth well inside the limit and one 8 levels beyond it. The second is derived from the
  // converter's constant, so the test follows if the limit changes.
  for (int levels : {8, editor::LayoutSourceConverter::maxNodeDepth + 8})
  {
    SCOPED_TRACE(levels);
    flatbuffers::FlatBufferBuilder builder;
    tinyxml2::XMLDocument source;
    source.Parse("<N/>");
    // The converter is a singleton and outlives this builder, which is local to one pass of the
    // loop. The pointer is therefore taken back after the last record is built, before the builder
    // is destroyed.
    editor::LayoutSourceConverter::singleton()->assignBuilder(&builder);
    // A FlatBuffer is written from the inside out: a child must be complete before its parent can
    // refer to it. The innermost panel comes first, and each pass below wraps the node made so far
    // in one more tab control.
    flatbuffers::Offset<editor::CsbNode> node = editor::makeCsbNode(
        builder, builder.CreateString("Panel"), 0,
        editor::makeCsbNodeOptions(
            builder, editor::LayoutReader::singleton()->buildCsbOptions(source.RootElement(), &builder)),
        0);
    for (int level = 0; level < levels; ++level)
    {
      // The readers return an untyped table offset. Its raw value is wrapped again as the concrete
      // type, which holds only because the same builder wrote the table.
      auto header = flatbuffers::Offset<editor::CsbTabHeaderOptions>(
          TabHeaderReader::singleton()->buildCsbOptions(source.RootElement(), &builder).o);
      std::vector<flatbuffers::Offset<editor::CsbTabItemOptions>> items = {
          editor::CreateCsbTabItemOptions(builder, header, node)};
      auto common = flatbuffers::Offset<editor::CsbWidgetProperties>(
          editor::WidgetReader::shared()->convertXmlToOptions(source.RootElement(), &builder).o);
      // Place 0, a 50 by 20 header, zoom 0, index 0 and an ignored texture size are the values a
      // source element without attributes gets.
      auto record = editor::makeCsbTabControlOptions(builder, common, 0, 50, 20, 0, 0, true,
                                                     builder.CreateVector(items));
      // The new control replaces the node, so the next pass nests it again. The inner control
      // hangs only in the option record of the outer one, which is the path a depth count over
      // plain child lists would miss.
      node = editor::makeCsbNode(
          builder, builder.CreateString("TabControl"), 0,
          editor::makeCsbNodeOptions(builder, flatbuffers::Offset<flatbuffers::Table>(record.o)), 0);
    }
    editor::LayoutSourceConverter::singleton()->assignBuilder(nullptr);
    builder.Finish(editor::CreateCsbDocument(builder, 0, node));
    const std::vector<std::uint8_t> bytes(builder.GetBufferPointer(),
                                          builder.GetBufferPointer() + builder.GetSize());
    engine::Node* root = nullptr;
    // The loader runs inside the lambda and writes its result to root by reference, so both the
    // tree and the log of the same call can be checked.
    const std::string log = testsupport::capturedLog(
        [&] { root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(bytes)); });
    if (levels <= editor::LayoutSourceConverter::maxNodeDepth)
    {
      // Each container is a tab control, no panel: only the depth matters here.
      EXPECT_NE(dynamic_cast<TabControl*>(root), nullptr);
    }
    else
    {
      // A file that is too deep is refused as a whole: the loader returns null, not a tree cut off
      // at the limit, and logs the reason.
      EXPECT_EQ(root, nullptr);
      EXPECT_NE(log.find("deeper than"), std::string::npos) << log;
    }
  }
}

} // namespace
