// The text field reader: the same field described in each form, the forms' own defaults and rules
// (limits and masking only when switched on in JSON, every key on its own in binary JSON), and the
// option table's localisation, font file and size rules.
#include "engine/editor/widgetreaders/TextFieldReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::TextFieldOptions;
using editor::TextFieldReader;
using engine::ui::TextField;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// The visible state of a field in one value, so each form can be held against the same
// expectation. The tests fill it by position, so reordering the members means reordering those
// lists too.
struct FieldLook
{
  std::string placeholder;
  std::string text;
  int fontSize;
  std::string fontName;
  bool limited;
  int maxLength;
  bool masked;
  std::string mask;
};

class TextFieldReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // Only the description that matches the form is read. The source form gets its field from the
  // reader by way of the option table; the JSON forms change a fresh field, so whatever they do
  // not set keeps the value of a new TextField.
  static TextField* fieldFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                              const std::string& source)
  {
    if (form == Form::Source)
    {
      const auto built =
          widgetreadertest::convertElement<TextFieldOptions>(TextFieldReader::shared(), source);
      return dynamic_cast<TextField*>(TextFieldReader::shared()->createNodeWithFlatBuffers(built->table()));
    }
    TextField* field = TextField::make();
    if (form == Form::Json)
    {
      TextFieldReader::shared()->applyJsonProperties(field, widgetreadertest::parseJson(json));
    }
    else
    {
      const BinaryObject object(binary);
      TextFieldReader::shared()->applyBinaryJsonProperties(field, object.doc(), object.root());
    }
    return field;
  }

  // The assertion on null leaves only this helper, not the test that called it, so a caller must
  // not use the field afterwards without a check of its own.
  static void expectLook(TextField* field, const FieldLook& look)
  {
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->readRenderer()->readPlaceholder(), look.placeholder);
    EXPECT_EQ(field->readText(), look.text);
    EXPECT_EQ(field->fontSize(), look.fontSize);
    EXPECT_EQ(field->fontName(), look.fontName);
    EXPECT_EQ(field->readRenderer()->maxLengthEnabled, look.limited);
    EXPECT_EQ(field->readRenderer()->maxLength, look.maxLength);
    EXPECT_EQ(field->readRenderer()->isSecureEntry(), look.masked);
    EXPECT_EQ(field->readRenderer()->readPasswordStyleText(), look.mask);
  }
};

TEST_F(TextFieldReaderTest, OneFieldInEachForm)
{
  // The values differ from the defaults tested further down, such as size 18 against 20, so a key
  // that is not read cannot pass unnoticed.
  const std::string json = R"({"placeHolder": "type", "text": "abc", "fontSize": 18, "fontName": "Serif",
      "maxLengthEnable": true, "maxLength": 2, "passwordEnable": true, "passwordStyleText": "#"})";
  // Binary JSON members hold their values as strings, so the switches are written as "1" here.
  const std::vector<Member> binary = {{"placeHolder", "type"}, {"text", "abc"},           {"fontSize", "18"},
                                      {"fontName", "Serif"},   {"maxLengthEnable", "1"},  {"maxLength", "2"},
                                      {"passwordEnable", "1"}, {"passwordStyleText", "#"}};
  const std::string source = R"(<F PlaceHolderText="type" LabelText="abc" FontSize="18" FontName="Serif"
      MaxLengthEnable="True" MaxLengthText="2" PasswordEnable="True" PasswordStyleText="#"/>)";
  // The text is "ab" although each form says "abc": the limit of 2 has to cut the text as well as
  // be stored.
  const FieldLook look{"type", "ab", 18, "Serif", true, 2, true, "#"};
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    expectLook(fieldFrom(form, json, binary, source), look);
  }
}

TEST_F(TextFieldReaderTest, EachFormHasItsOwnDefaults)
{
  // Placeholder and mask are read from an untouched field, so the table below states only what the
  // forms themselves add.
  TextField* fresh = TextField::make();
  const std::string freshPlaceholder = fresh->readRenderer()->readPlaceholder();
  const std::string freshMask = fresh->readRenderer()->readPasswordStyleText();
  struct Case
  {
    Form form;
    FieldLook look;
  };
  // JSON puts its default into the text and leaves the placeholder alone, while the source form
  // does the reverse. Both set a font size of 20 and an empty font name. Binary JSON changes
  // nothing, so its font values come from the fresh field.
  const Case cases[] = {
      {Form::Json, {freshPlaceholder, "Text Tield", 20, "", false, 0, false, freshMask}},
      {Form::BinaryJson,
       {freshPlaceholder, "", fresh->fontSize(), fresh->fontName(), false, 0, false, freshMask}},
      {Form::Source, {"Text Field", "", 20, "", false, 0, false, freshMask}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.form));
    expectLook(fieldFrom(c.form, "{}", {}, "<F/>"), c.look);
  }
}

TEST_F(TextFieldReaderTest, LimitsAndMasksFollowTheirSwitchesOnlyInJsonAndTheSourceForm)
{
  struct Case
  {
    Form form;
    std::string json;
    std::vector<Member> binary;
    std::string source;
    int maxLength;
    std::string mask;
  };
  const std::string freshMask = TextField::make()->readRenderer()->readPasswordStyleText();
  // JSON and the source form drop a length of 3 and a mask of "#" while the switches are off,
  // leaving a limit of 0 and the original mask. Binary JSON applies each key by itself, so both
  // values arrive even with the password switch at "0".
  const std::vector<Case> cases = {
      {Form::Json, R"({"maxLength": 3, "passwordStyleText": "#"})", {}, "", 0, freshMask},
      {Form::BinaryJson,
       "",
       {{"maxLength", "3"}, {"passwordEnable", "0"}, {"passwordStyleText", "#"}},
       "",
       3,
       "#"},
      {Form::Source, "", {}, R"(<F MaxLengthText="3" PasswordStyleText="#"/>)", 0, freshMask},
      // Switched on without a length: the source form's limit is 10.
      {Form::Source, "", {}, R"(<F MaxLengthEnable="True" LabelText="abcdefghijkl"/>)", 10, freshMask},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.form));
    TextField* field = fieldFrom(c.form, c.json, c.binary, c.source);
    EXPECT_EQ(field->readRenderer()->maxLength, c.maxLength);
    EXPECT_EQ(field->readRenderer()->readPasswordStyleText(), c.mask);
  }
  // The default limit also cuts the text: of twelve letters the first ten remain.
  EXPECT_EQ(
      fieldFrom(Form::Source, "", {}, R"(<F MaxLengthEnable="True" LabelText="abcdefghijkl"/>)")->readText(),
      "abcdefghij");
}

TEST_F(TextFieldReaderTest, TouchAreaSides)
{
  TextField* json = TextField::make();
  // A starting size that is neither zero nor a value from the JSON shows whether the reader left
  // the touch area alone.
  json->assignTouchSize(engine::Extent2F(5.0f, 6.0f));
  TextFieldReader::shared()->applyJsonProperties(json,
                                                 widgetreadertest::parseJson(R"({"touchSizeWidth": 50})"));
  // JSON needs both sides. With the width alone nothing changes, not even the width.
  EXPECT_EXTENT(json->readTouchSize(), 5.0f, 6.0f);
  TextFieldReader::shared()->applyJsonProperties(
      json, widgetreadertest::parseJson(R"({"touchSizeWidth": 50, "touchSizeHeight": 70})"));
  EXPECT_EXTENT(json->readTouchSize(), 50.0f, 70.0f);

  TextField* binary = TextField::make();
  binary->assignTouchSize(engine::Extent2F(5.0f, 6.0f));
  const BinaryObject object({Member("touchSizeWidth", "50")});
  TextFieldReader::shared()->applyBinaryJsonProperties(binary, object.doc(), object.root());
  // Binary JSON takes each side on its own: the width becomes 50 and the height stays at 6.
  EXPECT_EXTENT(binary->readTouchSize(), 50.0f, 6.0f);
}

TEST_F(TextFieldReaderTest, LocalisedTextShowsTheFirstLineOfItsTranslation)
{
  // The translation has a line break in it, and only the part before the break may show in the
  // field. "other" has no entry, so its key is shown as it stands.
  loadTexts({{"login", "Log in\nto play"}});
  // The first entry spells out its pair type so that the type of the list can be deduced; the
  // second one then needs only braces.
  for (const auto& [key, shown] :
       {std::pair<std::string, std::string>{"login", "Log in"}, {"other", "other"}})
  {
    const auto built = widgetreadertest::convertElement<TextFieldOptions>(
        TextFieldReader::shared(), "<F IsLocalized=\"True\" LabelText=\"" + key + "\"/>");
    auto* field = dynamic_cast<TextField*>(TextFieldReader::shared()->makeWidgetFromOptions(built->table()));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->readText(), shown);
  }
}

TEST_F(TextFieldReaderTest, AnExistingFontFileWinsOverTheFontName)
{
  // Only this font file is written, so "none.fnt" in the second half cannot be found.
  writeBytes("digits.fnt", widgetreadertest::bitmapFontText);
  const auto withFile = widgetreadertest::convertElement<TextFieldOptions>(
      TextFieldReader::shared(),
      R"(<F FontName="Serif"><FontResource Path="digits.fnt" Type="Normal"/></F>)");
  auto* field = dynamic_cast<TextField*>(TextFieldReader::shared()->makeWidgetFromOptions(withFile->table()));
  ASSERT_NE(field, nullptr);
  // With a usable file the font name becomes the file's path and "Serif" is ignored.
  EXPECT_EQ(field->fontKind(), 2);
  EXPECT_EQ(field->fontName(), "digits.fnt");

  const auto missing = widgetreadertest::convertElement<TextFieldOptions>(
      TextFieldReader::shared(), R"(<F FontName="Serif"><FontResource Path="none.fnt"/></F>)");
  field = dynamic_cast<TextField*>(TextFieldReader::shared()->makeWidgetFromOptions(missing->table()));
  // A missing file is no error: the field falls back to the named font, and its kind is 0 instead
  // of 2.
  EXPECT_EQ(field->fontKind(), 0);
  EXPECT_EQ(field->fontName(), "Serif");
}

TEST_F(TextFieldReaderTest, AFieldAlwaysKeepsTheEditorSize)
{
  // Whether the source claims a custom size or not must make no difference: in both passes the
  // field takes the 150 by 30 of its "Size" element.
  for (const char* custom : {"False", "True"})
  {
    SCOPED_TRACE(custom);
    const auto built = widgetreadertest::convertElement<TextFieldOptions>(
        TextFieldReader::shared(),
        std::string("<F IsCustomSize=\"") + custom + "\"><Size X=\"150\" Y=\"30\"/></F>");
    auto* field = dynamic_cast<TextField*>(TextFieldReader::shared()->makeWidgetFromOptions(built->table()));
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isIgnoringContentSize());
    EXPECT_EXTENT(field->readContentExtent(), 150.0f, 30.0f);
    // Set in both passes as well. A field of fixed width has to be able to break a long word that
    // contains no space.
    EXPECT_TRUE(field->readRenderer()->isLineBreakWithoutSpaces());
  }
}

TEST_F(TextFieldReaderTest, TheLoaderReachesTheReader)
{
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("TextFieldReader"), TextFieldReader::shared());
  // Runs the full route of conversion and loading, where the reader is found through the element's
  // type and not called directly as in the tests above.
  const std::string source = editortest::csdDocument(
      R"(<ObjectData Name="root" ctype="TextFieldObjectData" LabelText="user"><Size X="30" Y="20"/></ObjectData>)");
  auto* field = dynamic_cast<TextField*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
      editortest::dataOf(editortest::convert(source))));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->readText(), "user");
}

} // namespace
