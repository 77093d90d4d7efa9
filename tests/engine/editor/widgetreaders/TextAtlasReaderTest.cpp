// Character-map texts in the three forms: each form's defaults, the character map only from a file,
// the first character from the first byte, and the widget sized by its characters.
#include "engine/editor/widgetreaders/TextAtlasReader.h"
#include "engine/editor/GUIReader.h"
#include "engine/text/Label.h"
#include "engine/widgets/Text.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace
{

using editor::CsbTextAtlasOptions;
using editor::TextAtlasReader;
using engine::ui::TextAtlas;
using readertest::BinaryWidget;
using readertest::jsonOf;

// The three forms meet here: source elements through the converter, records through the builder
// member, and JSON applied to a fresh atlas.
class TextAtlasReaderTest : public readertest::ReaderFixture
{
protected:
  void SetUp() override
  {
    ReaderFixture::SetUp();
    // Ten cells of 16 x 24: the digits from "0".
    writePage("digits.png", spritesheettest::Page(160, 24));
    // Also ten cells, but of 24 by 32, the cell size that JSON assumes when it names none. It lies
    // in a subfolder so that finding it depends on the GUI reader's file path.
    writePage("maps/big.png", spritesheettest::Page(240, 32));
    editor::GUIReader::singleton()->assignFilePath("");
  }
  void TearDown() override
  {
    // The path lives in a singleton, so the "maps/" set by one test would otherwise still apply in
    // the next one.
    editor::GUIReader::singleton()->assignFilePath("");
    ReaderFixture::TearDown();
  }

  // The record of a character map, written by hand for the kinds the converter never writes.
  const flatbuffers::Table* handRecord(const std::string& path, int kind, const std::string& text)
  {
    // Clearing reuses the buffer, so a record returned earlier is no longer valid after the next
    // call. Each one has to be consumed before another is made.
    builder.Clear();
    tinyxml2::XMLDocument source;
    source.Parse(R"(<A Name="hand"><Size X="300" Y="300"/></A>)");
    auto common = flatbuffers::Offset<editor::CsbWidgetProperties>(
        editor::WidgetReader::shared()->convertXmlToOptions(source.RootElement(), &builder).o);
    // The reference and both strings are finished before the options table is started, because
    // FlatBuffers does not allow one object to be built inside another.
    auto map = editor::makeResourceReference(builder, path, "", kind);
    auto textValue = builder.CreateString(text);
    auto start = builder.CreateString("0");
    builder.Finish(editor::makeCsbTextAtlasOptions(builder, common, map, textValue, start, 16, 24));
    return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
  }

  // Reads the label inside the atlas, so the tests see the characters that are really set up for
  // drawing and not just a value in the record.
  static const std::string& textOf(TextAtlas* atlas) { return atlas->readLabel()->readText(); }

  // A member and not a local of handRecord, since the returned table points into this builder's
  // buffer.
  flatbuffers::FlatBufferBuilder builder;
};

TEST_F(TextAtlasReaderTest, ABareSourceElementGivesTheSourceDefaultsAndNoCharacters)
{
  const auto* record =
      convertedRecord<CsbTextAtlasOptions>(R"(<ObjectData Name="score" ctype="TextAtlasObjectData"/>)");
  ASSERT_NE(record, nullptr);
  // The record carries ten digits by default, yet the atlas made from it below shows nothing:
  // without a character map file the text is not handed on.
  EXPECT_EQ(record->string_value()->str(), "0123456789");
  EXPECT_EQ(record->item_width(), 0);
  EXPECT_EQ(record->item_height(), 0);
  EXPECT_EQ(record->start_char_map()->str(), "");
  EXPECT_EQ(record->char_map_file_data()->path()->str(), "");
  EXPECT_TRUE(convertedSheets().empty());

  auto* atlas = dynamic_cast<TextAtlas*>(
      engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(converted)));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->readName(), "score");
  EXPECT_EQ(textOf(atlas), ""); // no such file: no characters
  EXPECT_TRUE(atlas->isIgnoringContentSize());

  // The old class name reaches the same reader.
  auto* legacy = dynamic_cast<TextAtlas*>(load(R"(<ObjectData Name="old" ctype="LabelAtlasObjectData"/>)"));
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->readName(), "old");
}

TEST_F(TextAtlasReaderTest, SourceAttributesAndRepeatedImageElementsGiveTheRecord)
{
  // The numbers are read leniently: "16px" gives 16 and " 24" gives 24. The two image elements are
  // merged attribute by attribute. The second overrides the path, but as it has no "Plist", the
  // one from the first element survives.
  const auto* record = convertedRecord<CsbTextAtlasOptions>(R"(
      <ObjectData ctype="TextAtlasObjectData" LabelText="42" CharWidth="16px" CharHeight=" 24" StartChar="0">
        <LabelAtlasFileImage_CNB Type="Normal" Path="first.png" Plist="first.plist"/>
        <LabelAtlasFileImage_CNB Type="MarkedSubImage" Path="digits.png"/>
      </ObjectData>)");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->string_value()->str(), "42");
  EXPECT_EQ(record->item_width(), 16);
  EXPECT_EQ(record->item_height(), 24);
  EXPECT_EQ(record->start_char_map()->str(), "0");
  EXPECT_EQ(record->char_map_file_data()->path()->str(), "digits.png");
  EXPECT_EQ(record->char_map_file_data()->plist_file()->str(), "first.plist");
  EXPECT_EQ(record->char_map_file_data()->resource_type(), 0); // the type word is not used
  EXPECT_TRUE(convertedSheets().empty());
}

TEST_F(TextAtlasReaderTest, ARecordHandsItsFiveValuesToTheAtlasOnlyForAFile)
{
  struct Case
  {
    const char* path;
    int kind;
    const char* text;
    float width;
  };
  // The text column is what the atlas should show; the record itself carries "42" in every row.
  // Only a resource of kind 0 whose file exists passes the text on.
  const Case cases[] = {
      // '4' and '2' are the cells 4 and 2 when the first cell is '0' (code 48).
      {"digits.png", 0, "42", 32.0f},
      {"digits.png", 1, "", 300.0f},
      {"missing.png", 0, "", 300.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.path) + " kind " + std::to_string(c.kind));
    auto* atlas = dynamic_cast<TextAtlas*>(
        TextAtlasReader::singleton()->createNodeWithFlatBuffers(handRecord(c.path, c.kind, "42")));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->readName(), "hand");
    EXPECT_TRUE(atlas->isIgnoringContentSize());
    EXPECT_EQ(textOf(atlas), c.text);
    if (c.kind == 0 && std::string(c.path) == "digits.png")
    {
      // Two characters of 16 make 32, so the label takes its size from the cells and not from the
      // 300 by 300 in the record.
      EXPECT_EQ(atlas->readLabel()->readContentExtent().width, c.width);
      EXPECT_EQ(atlas->readLabel()->readContentExtent().height, 24.0f);
    }
  }
}

TEST_F(TextAtlasReaderTest, TheJsonFormsHaveTheirOwnDefaults)
{
  // JSON: "12345678" in cells of 24 x 32, the path under the layout's folder.
  editor::GUIReader::singleton()->assignFilePath("maps/");
  // Text and cell size are left out of the JSON, so both defaults show: eight characters at 24
  // give a width of 192.
  TextAtlas* json = TextAtlas::make();
  TextAtlasReader::singleton()->applyJsonProperties(
      json,
      jsonOf(
          R"({"name": "j", "startCharMap": "0", "charMapFileData": {"path": "big.png", "resourceType": 0}})"));
  EXPECT_EQ(json->readName(), "j");
  EXPECT_EQ(textOf(json), "12345678");
  EXPECT_EQ(json->readLabel()->readContentExtent().width, 8 * 24.0f);
  EXPECT_EQ(json->readLabel()->readContentExtent().height, 32.0f);

  // Another kind leaves the characters but still runs the common and colour keys.
  TextAtlas* frame = TextAtlas::make();
  TextAtlasReader::singleton()->applyJsonProperties(frame,
                                                    jsonOf(R"({"name": "f", "colorR": 9, "stringValue": "1",
                        "charMapFileData": {"path": "big.png", "resourceType": 1}})"));
  EXPECT_EQ(frame->readName(), "f");
  EXPECT_EQ(textOf(frame), "");
  EXPECT_EQ(frame->readColour().r, 9);

  // Binary JSON: item sizes are numbers truncated toward zero, the text is empty when absent.
  TextAtlas* binary = TextAtlas::make();
  // Leaves out "stringValue" while the map and cell size are usable, so the empty text can only
  // come from the missing key. JSON would have shown "12345678" here.
  BinaryWidget sized({readertest::resource("charMapFileData", "big.png", "0"),
                      {"itemWidth", "12.9"},
                      {"itemHeight", "20"},
                      {"startCharMap", "0"},
                      {"colorG", "7"}});
  TextAtlasReader::singleton()->applyBinaryJsonProperties(binary, sized.document, sized.root());
  EXPECT_EQ(textOf(binary), "");
  EXPECT_EQ(binary->readColour().g, 7);
  // The same map with a text. The width of 12.9 is cut to 12 before use, so two characters measure
  // 24 and not 25.8.
  BinaryWidget texted({readertest::resource("charMapFileData", "big.png", "0"),
                       {"stringValue", "12"},
                       {"itemWidth", "12.9"},
                       {"itemHeight", "20"},
                       {"startCharMap", "0"}});
  TextAtlas* shown = TextAtlas::make();
  TextAtlasReader::singleton()->applyBinaryJsonProperties(shown, texted.document, texted.root());
  EXPECT_EQ(textOf(shown), "12");
  EXPECT_EQ(shown->readLabel()->readContentExtent().width, 2 * 12.0f);
  EXPECT_EQ(shown->readLabel()->readContentExtent().height, 20.0f);

  // A sprite-frame kind leaves the characters; the colour still arrives through the end step.
  TextAtlas* unset = TextAtlas::make();
  BinaryWidget framed(
      {readertest::resource("charMapFileData", "big.png", "1"), {"stringValue", "12"}, {"colorR", "5"}});
  TextAtlasReader::singleton()->applyBinaryJsonProperties(unset, framed.document, framed.root());
  EXPECT_EQ(textOf(unset), "");
  EXPECT_EQ(unset->readColour().r, 5);
}

} // namespace
