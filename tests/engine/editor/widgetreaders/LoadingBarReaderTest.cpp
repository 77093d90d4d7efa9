// The loading bar reader: the same bar in each form, the percent each form gives by default, the
// source element's direction and percent rules, and the JSON forms' nine-slice and size keys.
#include "engine/editor/widgetreaders/LoadingBarReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/LoadingBar.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::CsbLoadingBarOptions;
using editor::LoadingBarReader;
using engine::ui::LoadingBar;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// Puts loading bars through the reader's three forms and checks the image, fill side, percent and
// slicing they end with. barFrom picks the entry point: a source element becomes a new bar, while
// the JSON forms are applied to the bar passed in or to a fresh one, so a test can see what absent
// members keep or replace. The percent and direction tests also check whether the record stores
// the value, because an absent value and an unrecognised one end differently. The last test goes
// through a layout file and the loader.
class LoadingBarReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // A bar passed in matters only to the JSON forms; the source form makes its own and can return
  // null if the node is not a loading bar.
  static LoadingBar* barFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                             const std::string& source, LoadingBar* bar = nullptr)
  {
    if (form == Form::Source)
    {
      const auto built =
          widgetreadertest::convertElement<CsbLoadingBarOptions>(LoadingBarReader::singleton(), source);
      return dynamic_cast<LoadingBar*>(
          LoadingBarReader::singleton()->createNodeWithFlatBuffers(built->table()));
    }
    if (bar == nullptr)
    {
      bar = LoadingBar::make();
    }
    if (form == Form::Json)
    {
      LoadingBarReader::singleton()->applyJsonProperties(bar, widgetreadertest::parseJson(json));
    }
    else
    {
      const BinaryObject object(binary);
      LoadingBarReader::singleton()->applyBinaryJsonProperties(bar, object.doc(), object.root());
    }
    return bar;
  }
};

TEST_F(LoadingBarReaderTest, OneBarInEachForm)
{
  // The direction names the side the fill starts from: 1 in the JSON forms and Right_To_Left in
  // the source element both give FillSide::Right.
  const std::string json =
      R"({"textureData": {"path": "page.png", "resourceType": 0}, "direction": 1, "percent": 30})";
  const std::vector<Member> binary = {
      {"textureData", {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}}},
      {"direction", "1"},
      {"percent", "30"}};
  const std::string source =
      R"(<L ProgressType="Right_To_Left" ProgressInfo="30"><ImageFileData Path="page.png" Type="Normal"/></L>)";
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    LoadingBar* bar = barFrom(form, json, binary, source);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->imageName(), "page.png");
    EXPECT_EQ(bar->imageSourceKind(), 0);
    EXPECT_EQ(bar->fillDirection(), LoadingBar::FillSide::Right);
    EXPECT_FLOAT_EQ(bar->percent(), 30.0f);
  }
}

TEST_F(LoadingBarReaderTest, ThePercentEachFormGivesByDefault)
{
  EXPECT_FLOAT_EQ(barFrom(Form::Json, "{}", {}, "")->percent(), 100.0f);
  LoadingBar* partial = LoadingBar::make();
  partial->assignFillPercent(55.5f);
  // Without a percent member this form starts from the bar's own value but passes it through a
  // whole number, so 55.5 becomes 55. Reading a bar can change its percent even when the object
  // does not mention it.
  EXPECT_FLOAT_EQ(barFrom(Form::BinaryJson, "", {{"name", "bar"}}, "", partial)->percent(), 55.0f);

  struct Case
  {
    std::string source;
    bool stored;
    float percent;
  };
  // Without the attribute nothing is stored and the bar gets 80. An explicit 0 is stored and stays
  // 0. Fractions are cut off, 55.5 to 55, and text that is no number is stored as 0 instead of
  // falling back to 80.
  const std::vector<Case> cases = {
      {"<L/>", false, 80.0f},
      {R"(<L ProgressInfo="0"/>)", true, 0.0f},
      {R"(<L ProgressInfo="55.5"/>)", true, 55.0f},
      {R"(<L ProgressInfo="many"/>)", true, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.source);
    const auto built =
        widgetreadertest::convertElement<CsbLoadingBarOptions>(LoadingBarReader::singleton(), c.source);
    EXPECT_EQ(built->has(CsbLoadingBarOptions::VT_PERCENT), c.stored);
    auto* bar =
        dynamic_cast<LoadingBar*>(LoadingBarReader::singleton()->makeWidgetFromOptions(built->table()));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->percent(), c.percent);
  }
}

TEST_F(LoadingBarReaderTest, SourceDirectionWords)
{
  struct Case
  {
    std::string source;
    bool stored;
    LoadingBar::FillSide side;
  };
  // An absent attribute and the exact word Left_To_Right store nothing and read as left. The
  // lower-case spelling and the empty attribute are stored as right, so a misspelt word turns the
  // bar round.
  const std::vector<Case> cases = {
      {"<L/>", false, LoadingBar::FillSide::Left},
      {R"(<L ProgressType="Left_To_Right"/>)", false, LoadingBar::FillSide::Left},
      {R"(<L ProgressType="left_to_right"/>)", true, LoadingBar::FillSide::Right},
      {R"(<L ProgressType=""/>)", true, LoadingBar::FillSide::Right},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.source);
    const auto built =
        widgetreadertest::convertElement<CsbLoadingBarOptions>(LoadingBarReader::singleton(), c.source);
    EXPECT_EQ(built->has(CsbLoadingBarOptions::VT_DIRECTION), c.stored);
    auto* bar =
        dynamic_cast<LoadingBar*>(LoadingBarReader::singleton()->makeWidgetFromOptions(built->table()));
    EXPECT_EQ(bar->fillDirection(), c.side);
  }
}

TEST_F(LoadingBarReaderTest, JsonSizeAndNineSliceKeys)
{
  for (bool nineSlice : {false, true})
  {
    SCOPED_TRACE(nineSlice);
    LoadingBar* bar = LoadingBar::make();
    // The bar is told to hold a size of its own and is given 40 by 40, so the 0 by 0 found at the
    // end has to come from the reader.
    bar->assignIgnoreContentSize(false);
    bar->assignContentExtent(engine::Extent2F(40.0f, 40.0f));
    barFrom(Form::Json,
            std::string(R"({"textureData": {"path": "page.png"}, "capInsetsX": 6, "scale9Enable": )") +
                (nineSlice ? "true" : "false") + "}",
            {}, "", bar);
    EXPECT_EQ(bar->isNineSliceEnabled(), nineSlice);
    // capInsetsX is 6 in both passes but reaches the bar only when slicing is on.
    EXPECT_FLOAT_EQ(bar->sliceInsets().origin.x, nineSlice ? 6.0f : 0.0f);
    // The JSON gives no width or height, and they count as 0 rather than leaving the 40 by 40
    // alone, with slicing on or off.
    EXPECT_EXTENT(bar->readContentExtent(), 0.0f, 0.0f);
  }
}

TEST_F(LoadingBarReaderTest, JsonWithoutAPathKeepsTheImage)
{
  // The reader puts this path in front of the one in the JSON: bar.png becomes ui/bar.png, which
  // is where the image is written.
  editor::GUIReader::singleton()->assignFilePath("ui/");
  writeBytes("ui/bar.png", fixture("page.png"));
  LoadingBar* bar = barFrom(Form::Json, R"({"textureData": {"path": "bar.png"}})", {}, "");
  EXPECT_EQ(bar->imageName(), "ui/bar.png");
  // An empty path, a missing path and no textureData at all. The same bar goes through all three,
  // so the image from the first read has to survive each of them.
  for (const char* json : {R"({"textureData": {"path": ""}})", R"({"textureData": {}})", "{}"})
  {
    barFrom(Form::Json, json, {}, "", bar);
    EXPECT_EQ(bar->imageName(), "ui/bar.png") << json;
  }
}

TEST_F(LoadingBarReaderTest, AFrameImageNamesItsSheetAndTheLoaderReachesTheReader)
{
  writeSheet("bars", {{"fill.png", 0, 0, 16, 8}});
  // A layout names its widget's reader by class, so this lookup has to end at the same singleton
  // that the other tests use directly.
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("LoadingBarReader"),
            LoadingBarReader::singleton());
  writeLayout("bar.csb", editortest::convert(editortest::csdDocument(
                             R"(<ObjectData Name="root" ctype="LoadingBarObjectData" ProgressInfo="25">
                                <ImageFileData Path="fill.png" Type="MarkedSubImage" Plist="bars.plist"/></ObjectData>)")));
  auto* bar = dynamic_cast<LoadingBar*>(engine::LayoutLoader::makeNodeFromFile("bar.csb"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->percent(), 25.0f);
  EXPECT_EQ(bar->imageName(), "fill.png");
  // Kind 1 is a sheet frame. The test writes bars.plist but does not load it itself, so finding
  // the frame shows that the sheet named in the layout was loaded on the way.
  EXPECT_EQ(bar->imageSourceKind(), 1);
}

} // namespace
