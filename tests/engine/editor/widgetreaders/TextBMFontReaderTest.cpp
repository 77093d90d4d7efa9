// The bitmap-font text reader: the same label in each form, the forms' own default texts, fonts
// only from files that build a bitmap font, localisation, and a size that always follows the label.
#include "engine/editor/widgetreaders/TextBMFontReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/widgets/Text.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::TextBMFontOptions;
using editor::TextBMFontReader;
using engine::ui::TextBMFont;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// Provides one working bitmap font with its page image beside it, and one file that exists but
// does not parse as a font. That separates a missing file from an unusable one.
class TextBMFontReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  void SetUp() override
  {
    WidgetReaderFixture::SetUp();
    writeBytes("ui/digits.fnt", widgetreadertest::bitmapFontText);
    writeBytes("ui/page.png", fixture("page.png"));
    writeBytes("ui/broken.fnt", "not a font");
  }

  // Makes a label from whichever description belongs to the form; the other arguments are ignored,
  // so callers may leave them empty. The source form converts the element and lets the reader
  // create the widget from the option table, while both JSON forms fill in a label made here. A
  // failed cast gives null, which callers must expect.
  static TextBMFont* labelFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                               const std::string& source)
  {
    if (form == Form::Source)
    {
      const auto built =
          widgetreadertest::convertElement<TextBMFontOptions>(TextBMFontReader::shared(), source);
      return dynamic_cast<TextBMFont*>(TextBMFontReader::shared()->createNodeWithFlatBuffers(built->table()));
    }
    TextBMFont* label = TextBMFont::make();
    if (form == Form::Json)
    {
      TextBMFontReader::shared()->applyJsonProperties(label, widgetreadertest::parseJson(json));
    }
    else
    {
      const BinaryObject object(binary);
      TextBMFontReader::shared()->applyBinaryJsonProperties(label, object.doc(), object.root());
    }
    return label;
  }

  // Judges by the font kind of the inner label, which changes only if a bitmap font was really
  // accepted; a stored path alone would prove nothing.
  static bool showsBitmapFont(TextBMFont* label)
  {
    return label->readLabel()->readFontKind() == engine::Label::FontKind::BitmapFont;
  }
};

TEST_F(TextBMFontReaderTest, FontAndTextInEachForm)
{
  struct Case
  {
    std::string json;
    std::vector<Member> binary;
    std::string source;
    bool font;
  };
  // JSON and binary JSON resolve file paths under the layout's folder; the option table holds the
  // path as the editor wrote it. A sprite-sheet frame is never a bitmap font, except that the
  // source form stores every resource as a file.
  const std::vector<Case> cases = {
      {R"({"fileNameData": {"path": "digits.fnt", "resourceType": 0}, "text": "AA"})",
       {{"fileNameData", {{"path", "digits.fnt"}, {"plistFile", ""}, {"resourceType", "0"}}}, {"text", "AA"}},
       R"(<B LabelText="AA"><LabelBMFontFile_CNB Path="ui/digits.fnt" Type="Normal"/></B>)",
       true},
      {R"({"fileNameData": {"path": "digits.fnt", "resourceType": 1}, "text": "AA"})",
       {{"fileNameData", {{"path", "digits.fnt"}, {"plistFile", ""}, {"resourceType", "1"}}}, {"text", "AA"}},
       R"(<B LabelText="AA"><LabelBMFontFile_CNB Path="ui/digits.fnt" Type="MarkedSubImage"/></B>)",
       false},
  };
  // With this folder set, "digits.fnt" in both JSON forms and "ui/digits.fnt" in the source form
  // lead to the same file.
  editor::GUIReader::singleton()->assignFilePath("ui/");
  for (const Case& c : cases)
  {
    for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
    {
      SCOPED_TRACE(static_cast<int>(form));
      TextBMFont* label = labelFrom(form, c.json, c.binary, c.source);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->currentText(), "AA");
      // In the second row the resource is marked as a sheet frame. JSON and binary JSON then show
      // no bitmap font, while the source form still does, because its type word has no effect. The
      // text arrives in either case.
      EXPECT_EQ(showsBitmapFont(label), c.font || form == Form::Source);
    }
  }
  const auto built = widgetreadertest::convertElement<TextBMFontOptions>(
      TextBMFontReader::shared(),
      R"(<B><LabelBMFontFile_CNB Path="p.fnt" Type="MarkedSubImage" Plist="s"/></B>)");
  // The stored type is 0 in spite of "MarkedSubImage", but the sheet name is still written to the
  // record.
  EXPECT_EQ(built->options->file_name_data()->resource_type(), 0);
  EXPECT_EQ(built->options->file_name_data()->plist_file()->str(), "s");
}

TEST_F(TextBMFontReaderTest, EachFormHasItsOwnDefaultText)
{
  // Binary JSON sets no text when the key is absent, so the expected value is taken from an
  // untouched label and not written out here.
  TextBMFont* fresh = TextBMFont::make();
  EXPECT_EQ(labelFrom(Form::Json, "{}", {}, "")->currentText(), "Text Label");
  EXPECT_EQ(labelFrom(Form::BinaryJson, "", {}, "")->currentText(), fresh->currentText());
  EXPECT_EQ(labelFrom(Form::Source, "", {}, "<B/>")->currentText(), "Fnt Text Label");
}

TEST_F(TextBMFontReaderTest, UnusableFontsLeaveTheLabelAlone)
{
  editor::GUIReader::singleton()->assignFilePath("ui/");
  struct Case
  {
    Form form;
    std::string json;
    std::vector<Member> binary;
    std::string source;
  };
  // The fonts fail in different ways: a file that is no font, a file that does not exist, no font
  // element at all, a binary path that leads to no file, and a JSON resource without a path. Each
  // must still yield a label, just without a bitmap font.
  const std::vector<Case> cases = {
      {Form::Source, "", {}, R"(<B><LabelBMFontFile_CNB Path="ui/broken.fnt"/></B>)"},
      {Form::Source, "", {}, R"(<B><LabelBMFontFile_CNB Path="ui/missing.fnt"/></B>)"},
      {Form::Source, "", {}, "<B/>"},
      {Form::BinaryJson,
       "",
       {{"fileNameData", {{"path", "ab"}, {"plistFile", ""}, {"resourceType", "0"}}}},
       ""},
      {Form::Json, R"({"fileNameData": {"resourceType": 0}})", {}, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.source + c.json);
    TextBMFont* label = labelFrom(c.form, c.json, c.binary, c.source);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(showsBitmapFont(label));
  }
}

TEST_F(TextBMFontReaderTest, LocalisedTextAndTheLabelsOwnSize)
{
  loadTexts({{"score", "AAA"}});
  // With localisation on, "score" is a key and not the text itself. The size of 300 by 200 is
  // there to be overruled by the label's own.
  const auto built = widgetreadertest::convertElement<TextBMFontOptions>(
      TextBMFontReader::shared(), R"(<B LabelText="score" IsLocalized="True"><Size X="300" Y="200"/>
          <LabelBMFontFile_CNB Path="ui/digits.fnt"/></B>)");
  auto* label = dynamic_cast<TextBMFont*>(TextBMFontReader::shared()->makeWidgetFromOptions(built->table()));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->currentText(), "AAA");
  EXPECT_TRUE(label->isIgnoringContentSize());
  // The widget has to be exactly as large as its rendered text.
  EXPECT_EXTENT(label->readContentExtent(), label->readRendererSize().width,
                label->readRendererSize().height);
  // Guards the check above, which would also hold if the renderer itself had been stretched to the
  // editor's width.
  EXPECT_NE(label->readContentExtent().width, 300.0f);
}

TEST_F(TextBMFontReaderTest, TheLoaderReachesTheReaderUnderItsOldNameToo)
{
  // The factory must hand out the shared reader, not a second instance.
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("TextBMFontReader"),
            TextBMFontReader::shared());
  // Both type names go through the whole path from document to converted bytes to loaded widget,
  // and must end in the same class.
  for (const char* ctype : {"TextBMFontObjectData", "LabelBMFontObjectData"})
  {
    const std::string source = editortest::csdDocument(std::string("<ObjectData Name=\"root\" ctype=\"") +
                                                       ctype + "\" LabelText=\"AA\"/>");
    auto* label = dynamic_cast<TextBMFont*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
        editortest::dataOf(editortest::convert(source))));
    ASSERT_NE(label, nullptr) << ctype;
    EXPECT_EQ(label->currentText(), "AA");
  }
}

} // namespace
