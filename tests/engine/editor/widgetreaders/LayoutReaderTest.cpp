// Panels in the three forms: the record a source element gives, the backdrop a record gives, the JSON
// colour defaults by widget kind, and how the JSON and binary JSON forms differ for the same members.
#include "engine/editor/widgetreaders/LayoutReader.h"
#include "engine/editor/NodeReader.h"
#include "engine/editor/WidgetBindings.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using editor::CsbLayoutOptions;
using editor::LayoutReader;
using engine::ByteRGB;
using engine::ui::Layout;
using readertest::BinaryWidget;
using readertest::jsonOf;

// Checks panels at two points: the record that a converted source element holds, and the Layout
// that a record, a JSON object or a binary JSON object leaves behind. Some tests read the record
// directly, others carry one on to a node, two of them with a record written by hand. The JSON
// tests apply members to a widget made beforehand, so it can be seen whether an absent member
// keeps a value or replaces it. Colours are compared channel by channel, so a failure names the
// channel that differs.
void expectRgb(const ByteRGB& actual, const ByteRGB& expected)
{
  EXPECT_EQ(actual.r, expected.r);
  EXPECT_EQ(actual.g, expected.g);
  EXPECT_EQ(actual.b, expected.b);
}

// The source elements here carry only R, G and B, so the alpha of 255 has to come from the
// converter. ASSERT_NE leaves this helper only: after a missing colour the calling test goes on.
void expectRecordColour(const editor::CsbColor* colour, int r, int g, int b)
{
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->a(), 255);
  EXPECT_EQ(colour->r(), r);
  EXPECT_EQ(colour->g(), g);
  EXPECT_EQ(colour->b(), b);
}

// The icons sheet is written but not loaded. Tests with a source element name the sheet there, and
// the JSON test that needs star.png loads it itself.
class LayoutReaderTest : public readertest::ReaderFixture
{
protected:
  void SetUp() override
  {
    ReaderFixture::SetUp();
    writeSheet("icons", {{"star.png", 0, 0, 12, 10}});
  }
};

TEST_F(LayoutReaderTest, ASourceElementGivesTheRecordOfItsAttributesAndChildren)
{
  // Most values differ from one another, so a field read from the wrong attribute shows up.
  // UnknownAttribute and the Unknown child are there to be passed over without spoiling the rest.
  const CsbLayoutOptions* record = convertedRecord<CsbLayoutOptions>(R"(
      <ObjectData Name="panel" ctype="PanelObjectData" ClipAble="True" ComboBoxIndex="2" BackColorAlpha="300"
                  Scale9Enable="True" Scale9OriginX="1" Scale9OriginY="2" Scale9Width="3" Scale9Height="4"
                  UnknownAttribute="9">
        <Size X="40" Y="30"/>
        <SingleColor R="1" G="2" B="3"/><FirstColor R="4" G="5" B="6"/><EndColor R="7" G="8" B="259"/>
        <ColorVector ScaleX="0.5" ScaleY="0.25"/>
        <FileData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/>
        <Unknown/>
      </ObjectData>)");
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->clip_enabled());
  EXPECT_EQ(record->color_type(), 2);
  EXPECT_EQ(record->bg_color_opacity(), 44); // 300 keeps its low 8 bits
  EXPECT_TRUE(record->background_scale9_enabled());
  EXPECT_EQ(record->cap_insets()->x(), 1.0f);
  EXPECT_EQ(record->cap_insets()->y(), 2.0f);
  EXPECT_EQ(record->cap_insets()->width(), 3.0f);
  EXPECT_EQ(record->cap_insets()->height(), 4.0f);
  // The base record reads the same Size element: widget and slice sizes agree.
  EXPECT_EQ(record->scale9_size()->x(), 40.0f);
  EXPECT_EQ(record->scale9_size()->y(), 30.0f);
  EXPECT_EQ(record->widget_properties()->size()->x(), 40.0f);
  expectRecordColour(record->bg_color(), 1, 2, 3);
  expectRecordColour(record->bg_start_color(), 4, 5, 6);
  // The B of 259 keeps its low 8 bits, as the opacity does: 259 - 256 = 3.
  expectRecordColour(record->bg_end_color(), 7, 8, 3);
  EXPECT_EQ(record->color_vector()->x(), 0.5f);
  EXPECT_EQ(record->color_vector()->y(), 0.25f);
  EXPECT_EQ(record->background_image()->path()->str(), "star.png");
  EXPECT_EQ(record->background_image()->plist_file()->str(), "icons.plist");
  // MarkedSubImage becomes resource type 1, a frame in a sheet, which is also why icons.plist is
  // among the converted sheets below.
  EXPECT_EQ(record->background_image()->resource_type(), 1);
  EXPECT_EQ(convertedSheets(), std::vector<std::string>{"icons.plist"});
  // The tree stores the class name Panel, although the source's ctype is PanelObjectData.
  EXPECT_EQ(editor::GetCsbDocument(converted.data())->node_tree()->classname()->str(), "Panel");
}

TEST_F(LayoutReaderTest, OnlyTheExactTextTrueSwitchesAndAbsentValuesTakeTheirDefaults)
{
  // Both switches are near misses in letter case. A comparison that ignored case would turn
  // clipping and slicing on and make the Size child the slice size as well.
  const CsbLayoutOptions* record = convertedRecord<CsbLayoutOptions>(R"(
      <ObjectData Name="panel" ctype="PanelObjectData" ClipAble="true" Scale9Enable="TRUE">
        <Size X="40" Y="30"/><FileData Type="Normal" Path="back.png" Plist="ignored.plist"/>
      </ObjectData>)");
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->clip_enabled());
  EXPECT_FALSE(record->background_scale9_enabled());
  // Without slicing the Size child is not the slice size.
  EXPECT_EQ(record->scale9_size()->x(), 0.0f);
  EXPECT_EQ(record->scale9_size()->y(), 0.0f);
  // Absent, the opacity is left out of the record and reads as 255.
  EXPECT_FALSE(
      reinterpret_cast<const flatbuffers::Table*>(record)->CheckField(CsbLayoutOptions::VT_BG_COLOR_OPACITY));
  // The accessor fills in the default, so an absent opacity and a stored 255 look alike here; only
  // CheckField tells them apart.
  EXPECT_EQ(record->bg_color_opacity(), 255);
  // Absent colours are stored as opaque black rather than left out, so the record's colour
  // pointers are not null.
  expectRecordColour(record->bg_color(), 0, 0, 0);
  EXPECT_EQ(record->color_vector()->x(), 0.0f);
  // Without a ColorVector the gradient direction is 0, -0.5; the JSON form also defaults its y to
  // -0.5.
  EXPECT_EQ(record->color_vector()->y(), -0.5f);
  EXPECT_EQ(record->background_image()->resource_type(), 0);
  EXPECT_TRUE(convertedSheets().empty()); // a file image names no sheet

  for (const char* word : {"Normal", "Default"})
    EXPECT_EQ(LayoutReader::resourceTypeFromWord(word), 0) << word;
  // None of these words is rejected, not even an empty one or normal in lower case. A misspelt
  // type is therefore looked up as a sheet frame and not as a file.
  for (const char* word : {"MarkedSubImage", "PlistSubImage", "", "normal"})
    EXPECT_EQ(LayoutReader::resourceTypeFromWord(word), 1) << word;
}

// ComboBoxIndex picks the fill: 1 gives a colour layer, 2 a gradient layer and 0 neither. The
// cases carry the same colours, so the index alone decides which of them are used.
TEST_F(LayoutReaderTest, ARecordGivesTheBackdropOfItsFillKind)
{
  // The first case needs this file on disk. missing.png is not written, and nosuch.png is not in
  // the icons sheet, although that sheet exists.
  writePage("back.png", spritesheettest::Page(8, 8));
  struct Case
  {
    const char* attributes;
    const char* image;
    bool colourLayer;
    bool gradientLayer;
    // What the layout has to report, so it is empty for an image that cannot be found and not the
    // path that was asked for.
    const char* imageName;
  };
  const Case cases[] = {
      {R"(ComboBoxIndex="1" BackColorAlpha="70")", R"(<FileData Type="Normal" Path="back.png"/>)", true,
       false, "back.png"},
      {R"(ComboBoxIndex="2" BackColorAlpha="70")",
       R"(<FileData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/>)", false, true, "star.png"},
      // No fill at all, whatever the colours say; images that cannot be found leave none.
      {R"(ComboBoxIndex="0")", R"(<FileData Type="Normal" Path="missing.png"/>)", false, false, ""},
      {R"(ComboBoxIndex="0")", R"(<FileData Type="MarkedSubImage" Path="nosuch.png" Plist="icons.plist"/>)",
       false, false, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes + std::string(" ") + c.image);
    // The panel's own colour (10, 20, 30) and Alpha of 200 differ from the fill's colours and
    // BackColorAlpha of 70, so a mix-up between widget and backdrop shows.
    auto* layout =
        dynamic_cast<Layout*>(load(std::string(R"(<ObjectData Name="p" ctype="PanelObjectData" )") +
                                   c.attributes + R"( Alpha="200"><Size X="40" Y="30"/>
        <CColor R="10" G="20" B="30"/>
        <SingleColor R="1" G="2" B="3"/><FirstColor R="4" G="5" B="6"/><EndColor R="7" G="8" B="9"/>
        <ColorVector ScaleX="0.5" ScaleY="0.25"/>)" +
                                   c.image + "</ObjectData>"));
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->clipsChildren());
    // Presence is compared both ways, so a layer that should not be there fails just as a missing
    // one does.
    EXPECT_EQ(layout->backdropColourLayer() != nullptr, c.colourLayer);
    EXPECT_EQ(layout->backdropGradientLayer() != nullptr, c.gradientLayer);
    // Entered only when the layer exists; the comparison above has already reported one that is
    // missing.
    if (engine::LayerColor* fill = layout->backdropColourLayer())
    {
      expectRgb(fill->readColour(), {1, 2, 3});
      // The fill takes 70 from BackColorAlpha; the 200 from Alpha belongs to the panel and is
      // checked further down.
      EXPECT_EQ(fill->readOpacity(), 70);
    }
    if (engine::LayerGradient* gradient = layout->backdropGradientLayer())
    {
      // A gradient's own colour is its start colour, so this is FirstColor. SingleColor's 1, 2, 3
      // must not appear here.
      expectRgb(gradient->readColour(), {4, 5, 6});
      expectRgb(gradient->readEndColour(), {7, 8, 9});
      EXPECT_EQ(gradient->readDirection().x, 0.5f);
      EXPECT_EQ(gradient->readDirection().y, 0.25f);
    }
    EXPECT_EQ(layout->backdropImageName(), c.imageName);
    expectRgb(layout->readColour(), {10, 20, 30});
    EXPECT_EQ(layout->readOpacity(), 200);
    EXPECT_EQ(layout->readContentExtent().width, 40.0f);
    EXPECT_EQ(layout->layoutType(), Layout::LayoutType::Absolute);
  }
}

// The common part says 10 by 12 and the slice size says 40 by 30. Ending at 40 by 30 shows that
// the slice size is applied last; in the opposite order the layout would be left at 10 by 12.
TEST_F(LayoutReaderTest, ANineSlicedRecordEndsWithItsSliceSizeAfterTheCommonSize)
{
  // Written by hand: the converter always writes equal sizes.
  flatbuffers::FlatBufferBuilder builder;
  tinyxml2::XMLDocument source;
  source.Parse(R"(<P Name="sliced" ClipAble="True"><Size X="10" Y="12"/></P>)");
  editor::LayoutRecordParts parts;
  // The common properties go into the same builder as the rest, because an offset has a meaning
  // only in the buffer it was made in. The converter's offset is untyped here and is wrapped again
  // with the type that the parts expect.
  parts.common = flatbuffers::Offset<editor::CsbWidgetProperties>(
      editor::WidgetReader::shared()->convertXmlToOptions(source.RootElement(), &builder).o);
  // The string and the image record are finished before the options table is begun, since
  // FlatBuffers does not allow one object to be built inside another. One string serves as both
  // path and sheet name.
  auto path = builder.CreateString("");
  parts.image = editor::CreateCsbResource(builder, path, path, 0);
  parts.clipping = true;
  parts.sliced = true;
  parts.capInsets = editor::CsbInsets(1, 2, 3, 4);
  parts.sliceSize = editor::CsbVec2(40, 30);
  builder.Finish(editor::makeCsbLayoutOptions(builder, parts));
  // The table points into the builder's buffer, so the builder has to live until the page view
  // below has read it too.
  const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());

  // A static_cast keeps a null node null, so the check that follows still catches a reader that
  // made nothing.
  auto* layout = static_cast<Layout*>(LayoutReader::singleton()->createNodeWithFlatBuffers(table));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->readName(), "sliced");
  EXPECT_TRUE(layout->clipsChildren());
  EXPECT_TRUE(layout->isBackdropSliceEnabled());
  EXPECT_EQ(layout->readContentExtent().width, 40.0f);
  EXPECT_EQ(layout->readContentExtent().height, 30.0f);
  EXPECT_EQ(layout->backdropSliceInsets().origin.x, 1.0f);
  EXPECT_EQ(layout->backdropSliceInsets().size.height, 4.0f);

  // A page view reads the same slots.
  auto* pages = engine::ui::PageView::make();
  // applyCsbOptions fills a widget that already exists, so one table can be read a second time
  // into another kind of widget.
  LayoutReader::singleton()->applyCsbOptions(pages, table);
  EXPECT_EQ(pages->readContentExtent().width, 40.0f);
}

TEST_F(LayoutReaderTest, ARecordWithoutALayoutComponentGivesNone)
{
  // Assigned before both passes, so a component missing in the first pass is down to the record
  // and not to a missing binder.
  editor::NodeReader::assignLayoutComponentBinder(editor::widgetLayoutComponentBinder());
  for (bool withComponent : {false, true})
  {
    SCOPED_TRACE(withComponent);
    flatbuffers::FlatBufferBuilder builder;
    const editor::CsbVec2 zero(0, 0), one(1, 1);
    const editor::CsbColor white(255, 255, 255, 255);
    auto name = builder.CreateString("bare");
    auto custom = builder.CreateString("");
    auto edge = builder.CreateString("LeftEdge");
    // A default offset is 0, which FlatBuffers takes as no field at all, so the first pass has a
    // record without a component rather than one with an empty component.
    auto component = withComponent
                         ? editor::makeCsbLayoutComponent(builder, false, false, 0, 0, false, false, 0, 0,
                                                          false, false, edge, edge, 5, 0, 0, 0)
                         : flatbuffers::Offset<editor::CsbLayoutComponent>();
    editor::LayoutRecordParts parts;
    parts.common =
        editor::makeCsbWidgetProperties(builder, name, 0, &zero, 0, true, 255, 0, &zero, &one, &zero, &white,
                                        &zero, false, false, false, false, 0, custom, 0, 0, component);
    auto path = builder.CreateString("");
    parts.image = editor::CreateCsbResource(builder, path, path, 0);
    builder.Finish(editor::makeCsbLayoutOptions(builder, parts));
    engine::Node* layout = LayoutReader::singleton()->createNodeWithFlatBuffers(
        flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()));
    ASSERT_NE(layout, nullptr);
    // Presence is compared with the flag, so the one line demands no component in the first pass
    // and one in the second.
    EXPECT_EQ(layout->findComponent(engine::ui::LayoutComponent::componentName) != nullptr, withComponent);
  }
}

// Both JSON forms with the same members: the colour members (low 8 bits), the backdrop and the widget's
// own colour tinting the backdrop image.
TEST_F(LayoutReaderTest, BothJsonFormsGiveTheSameBackdropForTheSameMembers)
{
  // bgEndColorR is 263 to show the wrap in both forms: 263 - 256 = 7, the red expected in the
  // gradient's end colour. layoutType 1 stands for LinearVertical.
  const char* json = R"({"width": 40, "height": 30, "clipAble": true, "colorType": 2, "bgColorOpacity": 70,
      "bgColorR": 1, "bgColorG": 2, "bgColorB": 3, "bgStartColorR": 4, "bgStartColorG": 5, "bgStartColorB": 6,
      "bgEndColorR": 263, "bgEndColorG": 8, "bgEndColorB": 9, "vectorX": 0.5, "vectorY": 0.25,
      "colorR": 11, "colorG": 12, "colorB": 13, "opacity": 90, "layoutType": 1,
      "backGroundImageData": {"path": "star.png", "plistFile": "", "resourceType": 1}})";
  // The JSON members again, as text. Both lists meet the same expectations below, so a change to
  // one has to be made in the other.
  const std::vector<readertest::FormMember> members = {
      {"width", "40"},          {"height", "30"},
      {"clipAble", "1"},        {"colorType", "2"},
      {"bgColorOpacity", "70"}, {"bgColorR", "1"},
      {"bgColorG", "2"},        {"bgColorB", "3"},
      {"bgStartColorR", "4"},   {"bgStartColorG", "5"},
      {"bgStartColorB", "6"},   {"bgEndColorR", "263"},
      {"bgEndColorG", "8"},     {"bgEndColorB", "9"},
      {"vectorX", "0.5"},       {"vectorY", "0.25"},
      {"colorR", "11"},         {"colorG", "12"},
      {"colorB", "13"},         {"opacity", "90"},
      {"layoutType", "1"},      readertest::resource("backGroundImageData", "star.png", "1")};
  // Resource type 1 asks for a frame, and the setup only wrote the sheet. Loading it here puts
  // star.png in the frame cache before either form looks for it.
  engine::SpriteFrameCache::singleton()->loadSheet("icons.plist");

  const std::function<void(Layout*)> forms[] = {
      [&](Layout* layout) { LayoutReader::singleton()->applyJsonProperties(layout, jsonOf(json)); },
      [&](Layout* layout)
      {
        // The document and root belong to this object, so it has to stay in scope until the reader
        // returns.
        BinaryWidget widget(members);
        LayoutReader::singleton()->applyBinaryJsonProperties(layout, widget.document, widget.root());
      }};
  for (std::size_t form = 0; form < 2; ++form)
  {
    SCOPED_TRACE(form == 0 ? "JSON" : "binary JSON");
    Layout* layout = Layout::make();
    forms[form](layout);
    EXPECT_TRUE(layout->clipsChildren());
    EXPECT_EQ(layout->readContentExtent().width, 40.0f);
    EXPECT_EQ(layout->readContentExtent().height, 30.0f);
    ASSERT_NE(layout->backdropGradientLayer(), nullptr);
    expectRgb(layout->backdropGradientLayer()->readColour(), {4, 5, 6});
    expectRgb(layout->backdropGradientLayer()->readEndColour(), {7, 8, 9});
    EXPECT_EQ(layout->backdropGradientLayer()->readDirection().y, 0.25f);
    // The fill keeps its own opacity of 70, and the gradient its own colours, although the
    // widget's colour is 11, 12, 13 at opacity 90; those reach the image renderer instead.
    EXPECT_EQ(layout->backdropOpacity(), 70);
    EXPECT_EQ(layout->layoutType(), Layout::LayoutType::LinearVertical);
    EXPECT_EQ(layout->backdropImageName(), "star.png");
    ASSERT_NE(layout->backdropImageRenderer(), nullptr);
    expectRgb(layout->backdropImageRenderer()->readColour(), {11, 12, 13});
    EXPECT_EQ(layout->backdropImageRenderer()->readOpacity(), 90);
    expectRgb(layout->readColour(), {11, 12, 13});
    EXPECT_EQ(layout->readOpacity(), 90);
  }
}

// Without colour members the JSON form takes defaults by the widget's kind, the most derived first;
// the fill is solid at opacity 100 unless the object says otherwise.
TEST_F(LayoutReaderTest, TheJsonColourDefaultsDependOnTheWidgetKind)
{
  // back is the solid fill expected and end is the gradient's end colour. They differ only for the
  // page view, which fills with 150, 150, 100 but ends its gradient with 255, 150, 100, as a
  // scroll view does.
  struct Case
  {
    const char* kind;
    // A function rather than a widget, because each case needs two fresh ones: a gradient read
    // into the solid widget could hide a default behind a value left from the first read.
    std::function<Layout*()> make;
    ByteRGB back;
    ByteRGB end;
  };
  const Case cases[] = {
      {"layout", [] { return Layout::make(); }, {150, 200, 255}, {150, 200, 255}},
      {"scroll view", [] { return engine::ui::ScrollView::make(); }, {255, 150, 100}, {255, 150, 100}},
      {"list view", [] { return engine::ui::ListView::make(); }, {150, 150, 255}, {150, 150, 255}},
      {"page view", [] { return engine::ui::PageView::make(); }, {150, 150, 100}, {255, 150, 100}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    Layout* solid = c.make();
    LayoutReader::singleton()->applyJsonProperties(solid, jsonOf("{}"));
    EXPECT_EQ(solid->backdropFillKind(), Layout::BackdropFillKind::Solid);
    ASSERT_NE(solid->backdropColourLayer(), nullptr);
    expectRgb(solid->backdropColourLayer()->readColour(), c.back);
    EXPECT_EQ(solid->backdropOpacity(), 100);

    Layout* gradient = c.make();
    // Only the fill kind is given. The start colour is white and the direction's y is -0.5 for all
    // four kinds; the end colour is what follows the kind.
    LayoutReader::singleton()->applyJsonProperties(gradient, jsonOf(R"({"colorType": 2})"));
    ASSERT_NE(gradient->backdropGradientLayer(), nullptr);
    expectRgb(gradient->backdropGradientLayer()->readColour(), {255, 255, 255});
    expectRgb(gradient->backdropGradientLayer()->readEndColour(), c.end);
    EXPECT_EQ(gradient->backdropGradientLayer()->readDirection().y, -0.5f);
  }
}

TEST_F(LayoutReaderTest, TheJsonFormsDifferInDefaultsInsetsAndLayoutKind)
{
  // JSON: cap insets only with slicing on, then 0, 0, 1, 1 by default; an absent layout kind is kept.
  Layout* plain = Layout::make();
  // Relative is set first so that a kept value can be told from a reset one: binary JSON, given
  // the same start below, ends at Absolute.
  plain->chooseLayoutType(Layout::LayoutType::Relative);
  // Inset members without backGroundScale9Enable: the 5 and the 6 must not arrive, and the insets
  // stay at 0.
  LayoutReader::singleton()->applyJsonProperties(plain, jsonOf(R"({"capInsetsX": 5, "capInsetsWidth": 6})"));
  EXPECT_EQ(plain->backdropSliceInsets().origin.x, 0.0f);
  EXPECT_EQ(plain->backdropSliceInsets().size.width, 0.0f);
  EXPECT_EQ(plain->layoutType(), Layout::LayoutType::Relative);

  Layout* sliced = Layout::make();
  LayoutReader::singleton()->applyJsonProperties(sliced, jsonOf(R"({"backGroundScale9Enable": true})"));
  EXPECT_EQ(sliced->backdropSliceInsets().origin.x, 0.0f);
  EXPECT_EQ(sliced->backdropSliceInsets().origin.y, 0.0f);
  EXPECT_EQ(sliced->backdropSliceInsets().size.width, 1.0f);
  EXPECT_EQ(sliced->backdropSliceInsets().size.height, 1.0f);

  // Binary JSON: absent colours are black, the fill opacity starts at the layout's own, an absent
  // layout kind is absolute, insets come from the members once slicing is on.
  Layout* binary = Layout::make();
  binary->chooseLayoutType(Layout::LayoutType::Relative);
  // 33 is far from the JSON form's default of 100, so finding it again afterwards shows that it
  // came from the layout and not from a fixed default.
  binary->setBackdropOpacity(33);
  BinaryWidget widget({{"colorType", "1"}, {"backGroundScale9Enable", "1"}, {"capInsetsX", "5"}});
  LayoutReader::singleton()->applyBinaryJsonProperties(binary, widget.document, widget.root());
  ASSERT_NE(binary->backdropColourLayer(), nullptr);
  expectRgb(binary->backdropColourLayer()->readColour(), {0, 0, 0});
  EXPECT_EQ(binary->backdropOpacity(), 33);
  EXPECT_EQ(binary->layoutType(), Layout::LayoutType::Absolute);
  EXPECT_EQ(binary->backdropSliceInsets().origin.x, 5.0f);
  // With slicing on, an absent inset width is 0 in this form, where JSON gives 1.
  EXPECT_EQ(binary->backdropSliceInsets().size.width, 0.0f);
}

TEST_F(LayoutReaderTest, TwoWidgetsReadByTheReaderShareNoPendingValues)
{
  Layout* first = Layout::make();
  BinaryWidget sized({{"width", "50"}, {"height", "40"}, {"sizePercentX", "0.5"}, {"colorR", "7"}});
  LayoutReader::singleton()->applyBinaryJsonProperties(first, sized.document, sized.root());
  // Shows that the values did arrive on the first widget; without that, their absence on the
  // second would prove nothing.
  EXPECT_EQ(first->readContentExtent().width, 50.0f);
  EXPECT_EQ(first->readColour().r, 7);

  Layout* second = Layout::make();
  BinaryWidget bare({{"name", "second"}});
  LayoutReader::singleton()->applyBinaryJsonProperties(second, bare.document, bare.root());
  EXPECT_EQ(second->readName(), "second");
  EXPECT_EQ(second->readContentExtent().width, 0.0f);
  EXPECT_EQ(second->readContentExtent().height, 0.0f);
  EXPECT_EQ(second->sizeFractionOfParent().x, 0.0f);
  expectRgb(second->readColour(), {255, 255, 255});
}

} // namespace

namespace
{

TEST_F(LayoutReaderTest, AdaptScreenSizesThePanelToTheSceneInBothJsonForms)
{
  // A view is attached before the scene extent is read, as both forms are compared with that
  // extent.
  attachView(480.0f, 320.0f);
  const engine::Extent2F scene = director->readSceneExtent();
  // With a scene of no width, a panel that was never fitted could still match, so the test stops
  // here.
  ASSERT_GT(scene.width, 0.0f);

  Layout* json = Layout::make();
  // The members ask for 5 by 6, so a panel of the scene's size shows that adaptScreen overrides
  // them.
  LayoutReader::singleton()->applyJsonProperties(json,
                                                 jsonOf(R"({"adaptScreen": true, "width": 5, "height": 6})"));
  EXPECT_EQ(json->readContentExtent().width, scene.width);
  EXPECT_EQ(json->readContentExtent().height, scene.height);

  Layout* binary = Layout::make();
  // adaptScreen stands between width and height, so fitting cannot depend on its being first or
  // last: neither the width before it nor the height after it may win.
  BinaryWidget fitted({{"width", "5"}, {"adaptScreen", "1"}, {"height", "6"}});
  LayoutReader::singleton()->applyBinaryJsonProperties(binary, fitted.document, fitted.root());
  EXPECT_EQ(binary->readContentExtent().width, scene.width);
  EXPECT_EQ(binary->readContentExtent().height, scene.height);

  // Without it, or with it false, the members give the size.
  Layout* sized = Layout::make();
  // The member is present but its text is "0", which has to count as off; being there is not
  // enough to fit the panel.
  BinaryWidget plain({{"width", "5"}, {"adaptScreen", "0"}, {"height", "6"}});
  LayoutReader::singleton()->applyBinaryJsonProperties(sized, plain.document, plain.root());
  EXPECT_EQ(sized->readContentExtent().width, 5.0f);
  EXPECT_EQ(sized->readContentExtent().height, 6.0f);
}

} // namespace
