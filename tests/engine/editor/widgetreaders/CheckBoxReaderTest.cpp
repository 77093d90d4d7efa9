// The check box reader: the images in each form, the selected state each form gives, the display
// state, the option table's image rule without frame fallback, and the sprite-sheet notes.
#include "engine/editor/widgetreaders/CheckBoxReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/CheckBox.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::CheckBoxReader;
using editor::CsbCheckBoxOptions;
using engine::ui::CheckBox;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// Makes check boxes from JSON, binary JSON and source elements and tells by the width of each
// renderer which picture it received. boxFrom hides the difference between the forms: the JSON
// ones fill a fresh box, while the source form is converted to an option table from which the
// reader makes the box. One test builds such a table by hand to leave out a slot that the
// converter writes. SetUp caches a sheet with a 16 by 16 frame, knob.png, for the frame images.
class CheckBoxReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  void SetUp() override
  {
    WidgetReaderFixture::SetUp();
    writeSheet("boxes", {{"knob.png", 0, 0, 16, 16}});
    cache()->loadSheet("boxes.plist");
  }

  // Arguments of the forms not chosen are ignored. The source form can return null, when the
  // reader's node is not a CheckBox.
  static CheckBox* boxFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                           const std::string& source)
  {
    if (form == Form::Source)
    {
      const auto built =
          widgetreadertest::convertElement<CsbCheckBoxOptions>(CheckBoxReader::singleton(), source);
      return dynamic_cast<CheckBox*>(CheckBoxReader::singleton()->createNodeWithFlatBuffers(built->table()));
    }
    CheckBox* box = CheckBox::make();
    if (form == Form::Json)
    {
      CheckBoxReader::singleton()->applyJsonProperties(box, widgetreadertest::parseJson(json));
    }
    else
    {
      const BinaryObject object(binary);
      CheckBoxReader::singleton()->applyBinaryJsonProperties(box, object.doc(), object.root());
    }
    return box;
  }

  // The width identifies the picture: 64 for page.png, 16 for the frame knob.png and 0 for a
  // renderer without an image.
  static float imageWidth(engine::Sprite* sprite) { return sprite->readContentExtent().width; }
};

TEST_F(CheckBoxReaderTest, ImagesInEachForm)
{
  const std::string json = R"({"backGroundBoxData": {"path": "page.png", "resourceType": 0},
      "frontCrossData": {"path": "knob.png", "resourceType": 1}})";
  const std::vector<Member> binary = {
      {"backGroundBoxData", {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}}},
      {"frontCrossData", {{"path", "knob.png"}, {"plistFile", "boxes.plist"}, {"resourceType", "1"}}}};
  const std::string source = R"(<C><NormalBackFileData Path="page.png" Type="Normal"/>
      <NodeNormalFileData Path="knob.png" Type="MarkedSubImage" Plist="boxes.plist"/></C>)";
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    CheckBox* box = boxFrom(form, json, binary, source);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(imageWidth(box->boxRenderer()), 64.0f);
    EXPECT_FLOAT_EQ(imageWidth(box->tickRenderer()), 16.0f);
    // No form names a pressed background, so that renderer must stay empty.
    EXPECT_FLOAT_EQ(imageWidth(box->boxPressedRenderer()), 0.0f);
  }
}

TEST_F(CheckBoxReaderTest, TheSelectedStateEachFormGives)
{
  struct Case
  {
    Form form;
    std::string source;
    bool ticked;
  };
  // The JSON forms carry no selection: the new box keeps its own (not selected).
  const std::vector<Case> cases = {
      {Form::Json, "", false},
      {Form::BinaryJson, "", false},
      {Form::Source, "<C/>", false},
      {Form::Source, R"(<C CheckedState="true"/>)", false},
      {Form::Source, R"(<C CheckedState="True"/>)", true},
  };
  for (const Case& c : cases)
  {
    // The two JSON cases have an empty source and so print an empty trace.
    SCOPED_TRACE(c.source);
    CheckBox* box = boxFrom(c.form, "{}", {}, c.source);
    ASSERT_NE(box, nullptr);
    // Only "True" selects the box; the lower-case "true" counts as false.
    EXPECT_EQ(box->isTicked(), c.ticked);
  }
  const auto built =
      widgetreadertest::convertElement<CsbCheckBoxOptions>(CheckBoxReader::singleton(), "<C/>");
  // The slot's default is selected, so the converter has to store the false of an unselected box.
  // The display state is true here, which is its default, and is therefore left out.
  EXPECT_TRUE(built->has(CsbCheckBoxOptions::VT_SELECTED_STATE));
  EXPECT_FALSE(built->has(CsbCheckBoxOptions::VT_DISPLAY_STATE));

  // A table without the slot: selected.
  flatbuffers::FlatBufferBuilder builder;
  tinyxml2::XMLDocument element;
  element.Parse("<C/>");
  // FlatBuffers cannot build one table inside another, so the common part must be finished before
  // the options builder below starts.
  const auto common = editor::buildCommonProperties(element.RootElement(), &builder, true);
  editor::CsbCheckBoxOptionsBuilder bare(builder);
  // Nothing but the common part is added, which leaves the selected state to its default.
  bare.add_widget_options(common);
  builder.Finish(bare.Finish());
  // The table lies in the builder's own buffer, so the builder must live until the widget has been
  // made.
  auto* box = dynamic_cast<CheckBox*>(CheckBoxReader::singleton()->makeWidgetFromOptions(
      flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer())));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTicked());
  EXPECT_TRUE(box->readBright());
}

TEST_F(CheckBoxReaderTest, DisplayStateFalseEndsDimmedAndDisabled)
{
  for (const auto& [word, on] : {std::pair<std::string, bool>{"False", false}, {"True", true}})
  {
    // TouchEnable asks for an enabled box in both rounds, yet DisplayState has the last word: with
    // False the box ends disabled.
    CheckBox* box =
        boxFrom(Form::Source, "", {}, R"(<C DisplayState=")" + word + R"(" TouchEnable="True"/>)");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->readBright(), on) << word;
    EXPECT_EQ(box->readEnabled(), on) << word;
  }
}

TEST_F(CheckBoxReaderTest, TableImagesNeedTheirOwnKind)
{
  CheckBox* box = boxFrom(Form::Source, "", {}, R"(<C><NormalBackFileData Path="knob.png" Type="Normal"/>
      <PressedBackFileData Path="uncached.png" Type="MarkedSubImage"/>
      <DisableBackFileData Path="page.png" Type="Normal"/></C>)");
  ASSERT_NE(box, nullptr);
  // knob.png is cached as a frame but named as a file, and the box stays empty. A button's normal
  // image would have fallen back to the frame.
  EXPECT_FLOAT_EQ(imageWidth(box->boxRenderer()), 0.0f);
  // The opposite case: the type asks for a frame, and the cache has none of that name.
  EXPECT_FLOAT_EQ(imageWidth(box->boxPressedRenderer()), 0.0f);
  EXPECT_FLOAT_EQ(imageWidth(box->boxDisabledRenderer()), 64.0f);
  EXPECT_EQ(cache()->lookupFrameNamed("uncached.png"), nullptr);
}

TEST_F(CheckBoxReaderTest, FramesNameTheirSheetsForTheDocument)
{
  const std::string source = editortest::csdDocument(R"(<ObjectData Name="root" ctype="CheckBoxObjectData">
      <NodeNormalFileData Path="knob.png" Type="MarkedSubImage" Plist="boxes.plist"/>
      <NormalBackFileData Path="page.png" Type="Normal" Plist="not.plist"/></ObjectData>)");
  const std::vector<std::uint8_t> bytes = editortest::convert(source);
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes.data());
  ASSERT_NE(document->textures(), nullptr);
  // Only the frame image adds its sheet; not.plist belongs to an image of type Normal and is left
  // out.
  ASSERT_EQ(document->textures()->size(), 1u);
  EXPECT_EQ(document->textures()->Get(0)->str(), "boxes.plist");
}

TEST_F(CheckBoxReaderTest, BinaryJsonReadsItsColourGroupInOnePass)
{
  // The flags show the text rule again, as "true" is false and "1" is true. x comes after the
  // colour key, so reading the colour must not stop the reader from taking the keys that follow.
  CheckBox* box =
      boxFrom(Form::BinaryJson, "", {{"flipX", "true"}, {"flipY", "1"}, {"colorB", "9"}, {"x", "4"}}, "");
  EXPECT_FALSE(box->readFlippedX());
  EXPECT_TRUE(box->readFlippedY());
  EXPECT_EQ(box->readColour().b, 9);
  EXPECT_FLOAT_EQ(box->readPosition().x, 4.0f);
}

TEST_F(CheckBoxReaderTest, TheLoaderReachesTheReader)
{
  // The class name must give the shared reader, the same object that the tests above use.
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("CheckBoxReader"),
            CheckBoxReader::singleton());
  const std::string source =
      editortest::csdDocument(R"(<ObjectData Name="root" ctype="CheckBoxObjectData" CheckedState="True"/>)");
  auto* box = dynamic_cast<CheckBox*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
      editortest::dataOf(editortest::convert(source))));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTicked());
}

} // namespace
