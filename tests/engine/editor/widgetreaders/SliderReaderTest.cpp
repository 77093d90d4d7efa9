// Sliders in the three forms: the record of a source element, the five images by their rules, the
// display state, the percent clamped by the slider with its listener told, and nine-slice lengths.
#include "engine/editor/widgetreaders/SliderReader.h"
#include "engine/editor/GUIReader.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/Slider.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::CsbSliderOptions;
using editor::SliderReader;
using engine::ui::Slider;
using readertest::BinaryWidget;
using readertest::jsonOf;

// Checks that slider settings and the five slider images arrive correctly from converted records,
// JSON and binary JSON. Set-up provides a cached sheet with two frames and one separate image
// file, all of different widths, so the width of a renderer tells which image was loaded, with 0
// for none. Records are read from the fixture's latest conversion and are finished with before the
// next one. The percent is followed from the stored number to the slider, which does the clamping.
class SliderReaderTest : public readertest::ReaderFixture
{
protected:
  void SetUp() override
  {
    // The base set-up comes first, as the helpers used below belong to the fixture it prepares.
    ReaderFixture::SetUp();
    // Frames are given as name, position and size: "bar.png" is 12 wide and "ball.png" 6. Together
    // with the 4 wide "ballfile.png" this makes every width distinct.
    writeSheet("icons", {{"bar.png", 0, 0, 12, 10}, {"ball.png", 12, 0, 6, 6}});
    writePage("ballfile.png", spritesheettest::Page(4, 4));
    // Caching the sheet up front lets images be found by frame name alone, which several tests
    // rely on.
    cache()->loadSheet("icons.plist");
  }

  static float widthOf(engine::Node* renderer) { return renderer->readContentExtent().width; }
};

TEST_F(SliderReaderTest, ASourceElementGivesPercentDisplayStateAndTheFiveImages)
{
  const CsbSliderOptions* bare =
      convertedRecord<CsbSliderOptions>(R"(<ObjectData ctype="SliderObjectData"/>)");
  ASSERT_NE(bare, nullptr);
  // Without "PercentInfo" the record says 0, which differs from the record's default of 50.
  EXPECT_TRUE(reinterpret_cast<const flatbuffers::Table*>(bare)->CheckField(CsbSliderOptions::VT_PERCENT));
  EXPECT_EQ(bare->percent(), 0);
  EXPECT_TRUE(bare->display_state());
  // The image tables are present even when the source has no image elements, so they can be read
  // without a null check; their paths are then empty and their type 0.
  for (const editor::CsbResource* image :
       {bare->bar_file_name_data(), bare->ball_normal_data(), bare->ball_pressed_data(),
        bare->ball_disabled_data(), bare->progress_bar_data()})
  {
    EXPECT_EQ(image->path()->str(), "");
    EXPECT_EQ(image->resource_type(), 0);
  }

  // The image elements are out of order on purpose, as they are matched by name and not by
  // position. The leading space of the percent is skipped and its fraction cut, so " 75.9" gives
  // 75.
  const CsbSliderOptions* full = convertedRecord<CsbSliderOptions>(R"(
      <ObjectData ctype="SliderObjectData" PercentInfo=" 75.9" DisplayState="False">
        <ProgressBarData Type="MarkedSubImage" Path="p.png" Plist="progress.plist"/>
        <BallPressedData Type="Normal" Path="pressed.png" Plist="unused.plist"/>
        <BackGroundData Type="PlistSubImage" Path="b.png" Plist="bar.plist"/>
        <BallNormalData Path="n.png"/>
        <Unknown Type="MarkedSubImage" Plist="other.plist"/>
      </ObjectData>)");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->percent(), 75);
  EXPECT_FALSE(full->display_state());
  EXPECT_EQ(full->bar_file_name_data()->path()->str(), "b.png");
  // Both sub-image words give type 1, while "Normal" and an absent type give 0.
  EXPECT_EQ(full->bar_file_name_data()->resource_type(), 1);
  EXPECT_EQ(full->ball_normal_data()->path()->str(), "n.png");
  EXPECT_EQ(full->ball_normal_data()->resource_type(), 0);
  EXPECT_EQ(full->ball_pressed_data()->resource_type(), 0);
  EXPECT_EQ(full->progress_bar_data()->plist_file()->str(), "progress.plist");
  // Sheets in the document order of the image elements.
  EXPECT_EQ(convertedSheets(), (std::vector<std::string>{"progress.plist", "bar.plist"}));

  const CsbSliderOptions* half =
      convertedRecord<CsbSliderOptions>(R"(<ObjectData ctype="SliderObjectData" PercentInfo="50"/>)");
  ASSERT_NE(half, nullptr);
  // FlatBuffers leaves out a field equal to its default, so 50 is not stored, whereas the 0 of the
  // bare element is. A reader must therefore take an absent percent as 50 and not as 0.
  EXPECT_FALSE(reinterpret_cast<const flatbuffers::Table*>(half)->CheckField(CsbSliderOptions::VT_PERCENT));
  auto* slider = dynamic_cast<Slider*>(SliderReader::singleton()->createNodeWithFlatBuffers(
      reinterpret_cast<const flatbuffers::Table*>(half)));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->currentPercent(), 50); // an absent percent is 50
}

TEST_F(SliderReaderTest, ARecordLoadsEachImageByItsRuleAndTheDisplayState)
{
  // The bar and the progress bar get the same attributes with no sheet named, to show that their
  // rules differ. The disabled ball names a frame the sheet does not have, and the slider must
  // still load.
  auto* slider = dynamic_cast<Slider*>(load(R"(
      <ObjectData Name="volume" ctype="SliderObjectData" DisplayState="False" PercentInfo="30">
        <BackGroundData Type="MarkedSubImage" Path="bar.png" Plist=""/>
        <ProgressBarData Type="MarkedSubImage" Path="bar.png" Plist=""/>
        <BallNormalData Type="Normal" Path="ball.png"/>
        <BallPressedData Type="Normal" Path="ballfile.png"/>
        <BallDisabledData Type="MarkedSubImage" Path="nosuch.png" Plist="icons.plist"/>
      </ObjectData>)"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->readName(), "volume");
  // The bar finds its cached frame by name alone.
  EXPECT_EQ(widthOf(slider->barRenderer()), 12.0f);
  // The progress bar wants its sheet named as well.
  EXPECT_EQ(widthOf(slider->progressRenderer()), 0.0f);
  // A file name that names no file but a cached frame loads the frame.
  EXPECT_EQ(widthOf(slider->ballNormal()), 6.0f);
  // A width of 4 can only come from the separate file, not from a frame.
  EXPECT_EQ(widthOf(slider->ballPressed()), 4.0f);
  // The one display state drives both the enabled and the bright flag.
  EXPECT_FALSE(slider->readEnabled());
  EXPECT_FALSE(slider->readBright());
  EXPECT_EQ(slider->currentPercent(), 30);

  auto* shown = dynamic_cast<Slider*>(load(R"(<ObjectData ctype="SliderObjectData" DisplayState="True">
        <ProgressBarData Type="MarkedSubImage" Path="bar.png" Plist="icons.plist"/></ObjectData>)"));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->readEnabled());
  EXPECT_TRUE(shown->readBright());
  // The same frame that stayed unloaded above is loaded once its sheet is named.
  EXPECT_EQ(widthOf(shown->progressRenderer()), 12.0f);
}

TEST_F(SliderReaderTest, ThePercentIsClampedByTheSliderAndItsListenerIsTold)
{
  const CsbSliderOptions* record =
      convertedRecord<CsbSliderOptions>(R"(<ObjectData ctype="SliderObjectData" PercentInfo="150"/>)");
  ASSERT_NE(record, nullptr);
  // The record keeps the number out of range; limiting it is left to the slider.
  EXPECT_EQ(record->percent(), 150);

  Slider* slider = Slider::make();
  std::vector<std::int32_t> heard;
  // Attached before the record is applied, or the change would go unheard. Any other event type is
  // noted as -1, so the comparison below also proves that exactly one event came and that the
  // percent was already clamped to 100 by then.
  slider->assignEventCallback(
      [&](engine::Ref*, Slider::EventType type)
      { heard.push_back(type == Slider::EventType::ValueChanged ? slider->currentPercent() : -1); });
  SliderReader::singleton()->applyCsbOptions(slider, reinterpret_cast<const flatbuffers::Table*>(record));
  EXPECT_EQ(slider->currentPercent(), 100);
  EXPECT_EQ(heard, std::vector<std::int32_t>{100});

  // The JSON forms clamp alike.
  Slider* json = Slider::make();
  SliderReader::singleton()->applyJsonProperties(json, jsonOf(R"({"percent": 150})"));
  EXPECT_EQ(json->currentPercent(), 100);
  Slider* binary = Slider::make();
  BinaryWidget above({{"percent", "150"}});
  SliderReader::singleton()->applyBinaryJsonProperties(binary, above.document, above.root());
  EXPECT_EQ(binary->currentPercent(), 100);
  // Applied to the slider that stands at 100, so the resulting 0 comes from clamping -5 and is not
  // merely the starting value.
  BinaryWidget below({{"percent", "-5"}});
  SliderReader::singleton()->applyBinaryJsonProperties(binary, below.document, below.root());
  EXPECT_EQ(binary->currentPercent(), 0);
}

TEST_F(SliderReaderTest, NineSliceLengthsDifferBetweenTheJsonForms)
{
  // JSON: the length (290 when absent) becomes the width, the height is kept.
  Slider* json = Slider::make();
  // No width or length is given, so the width comes from the length's fallback of 290, while 33 is
  // the height from the document.
  SliderReader::singleton()->applyJsonProperties(json,
                                                 jsonOf(R"({"height": 33, "scale9Enable": true, "percent": 40,
                       "barFileNameData": {"path": "bar.png", "resourceType": 1}})"));
  EXPECT_TRUE(json->isNineSliceEnabled());
  EXPECT_EQ(json->readContentExtent().width, 290.0f);
  EXPECT_EQ(json->readContentExtent().height, 33.0f);
  EXPECT_EQ(json->currentPercent(), 40);
  // Only checks that an image was loaded, as its exact width is not the point under nine-slice.
  EXPECT_GT(widthOf(json->barRenderer()), 0.0f);

  // Binary JSON: without "length" the width is 0 until the end step sets the gathered size.
  Slider* binary = Slider::make();
  BinaryWidget sized({{"scale9Enable", "1"}, {"width", "70"}, {"height", "20"}});
  SliderReader::singleton()->applyBinaryJsonProperties(binary, sized.document, sized.root());
  EXPECT_TRUE(binary->isNineSliceEnabled());
  // The end step has the last word: the 70 by 20 gathered from the members replaces the earlier
  // width of 0.
  EXPECT_EQ(binary->readContentExtent().width, 70.0f);
  EXPECT_EQ(binary->readContentExtent().height, 20.0f);

  // Binary JSON images: the resource type is the object's third member.
  Slider* images = Slider::make();
  // The helper writes path, sheet and type in that order, and the reader depends on the position
  // of the type. Type "1" leads to the cached frame and "0" to the file.
  BinaryWidget withImages({readertest::resource("barFileNameData", "bar.png", "1"),
                           readertest::resource("ballNormalData", "ballfile.png", "0"),
                           {"colorR", "9"}});
  // The file path is state of a shared singleton, so it is set here and not inherited from
  // whatever ran before.
  editor::GUIReader::singleton()->assignFilePath("");
  SliderReader::singleton()->applyBinaryJsonProperties(images, withImages.document, withImages.root());
  EXPECT_EQ(widthOf(images->barRenderer()), 12.0f);
  EXPECT_EQ(widthOf(images->ballNormal()), 4.0f);
  EXPECT_EQ(images->readColour().r, 9);
  EXPECT_EQ(images->currentPercent(), 0); // no "percent": the slider's own
}

} // namespace
