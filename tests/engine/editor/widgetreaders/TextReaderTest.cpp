// The text label reader: the same label described in each form, the forms' own defaults, the source
// element's value rules, and the option table's font, area, effect, localisation, colour and size
// rules.
#include "engine/editor/widgetreaders/TextReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Text.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::TextOptions;
using editor::TextReader;
using engine::ui::Text;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// The look a label is expected to have, compared field by field in expectLook. The tests fill it
// with positional brace lists, so reordering the fields would silently pair numbers with the wrong
// checks.
struct LabelLook
{
  // Holds the text the label shows, which for a translated label differs from the key in its
  // table.
  std::string text;
  float fontSize;
  float wrapWidth, wrapHeight;
  // Alignments are kept as the plain numbers the JSON forms carry, so one value can stand for a
  // JSON number, a binary JSON text and a source name: 1 matches HT_Center and 2 matches
  // VT_Bottom.
  int hAlign, vAlign;
  bool touchScale;
  std::string name;
};

class TextReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // Builds one label through the entry point that belongs to the form. Only that form's argument
  // is read, so callers pass an empty string or list for the other two.
  static Text* labelFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                         const std::string& source)
  {
    // The source form goes through an option table from which the reader makes its own node; the
    // two JSON forms fill a label made here beforehand.
    if (form == Form::Source)
    {
      // The converted result owns the bytes behind table(), so it is held in a local until the
      // node has been built from them.
      const auto built = widgetreadertest::convertElement<TextOptions>(TextReader::shared(), source);
      // The cast yields null if the reader makes some other node, and expectLook stops on that
      // null.
      return dynamic_cast<Text*>(TextReader::shared()->createNodeWithFlatBuffers(built->table()));
    }
    Text* text = Text::make();
    if (form == Form::Json)
    {
      TextReader::shared()->applyJsonProperties(text, widgetreadertest::parseJson(json));
    }
    else
    {
      // A named object keeps the document alive while the reader walks it, since doc() and root()
      // both refer into it.
      const BinaryObject object(binary);
      TextReader::shared()->applyBinaryJsonProperties(text, object.doc(), object.root());
    }
    return text;
  }

  // Returns nothing because ASSERT_NE leaves a function with a bare return. That ends only this
  // function; the calling test goes on to its next form.
  static void expectLook(Text* text, const LabelLook& look)
  {
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->currentText(), look.text);
    EXPECT_FLOAT_EQ(text->currentFontSize(), look.fontSize);
    EXPECT_EXTENT(text->wrapArea(), look.wrapWidth, look.wrapHeight);
    EXPECT_EQ(static_cast<int>(text->readLabel()->readHorizontalAlignment()), look.hAlign);
    EXPECT_EQ(static_cast<int>(text->readLabel()->readVerticalAlignment()), look.vAlign);
    EXPECT_EQ(text->readTouchScaleChange(), look.touchScale);
    EXPECT_EQ(text->readName(), look.name);
  }
};

// One set of expected values serves three descriptions, so a form that reads a key differently
// from the others shows up by its trace number.
TEST_F(TextReaderTest, OneLabelInEachForm)
{
  const std::string json = R"({"name": "title", "text": "Hello", "fontSize": 30, "areaWidth": 100,
      "areaHeight": 40, "hAlignment": 1, "vAlignment": 2, "touchScaleEnable": true})";
  // Binary JSON carries its values as texts, so the switch is written "1"; the text "true" would
  // read as 0 and leave touch scaling off.
  const std::vector<Member> binary = {{"name", "title"},    {"text", "Hello"},        {"fontSize", "30"},
                                      {"areaWidth", "100"}, {"areaHeight", "40"},     {"hAlignment", "1"},
                                      {"vAlignment", "2"},  {"touchScaleEnable", "1"}};
  // The source element names its alignments rather than numbering them, and its switch is the
  // capitalised word True.
  const std::string source =
      R"(<T Name="title" LabelText="Hello" FontSize="30" AreaWidth="100" AreaHeight="40"
      HorizontalAlignmentType="HT_Center" VerticalAlignmentType="VT_Bottom" TouchScaleChangeAble="True"/>)";
  const LabelLook look{"Hello", 30.0f, 100.0f, 40.0f, 1, 2, true, "title"};
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    expectLook(labelFrom(form, json, binary, source), look);
  }
}

// Feeds each form an empty description. The results part ways on the name too: JSON writes
// "default", while the other two leave it empty.
TEST_F(TextReaderTest, EachFormHasItsOwnDefaults)
{
  // An untouched label supplies the expected text and font size for binary JSON, so the test does
  // not depend on what those initial values happen to be.
  const Text* fresh = Text::make();
  struct Case
  {
    Form form;
    LabelLook look;
  };
  // JSON and the source form give their defaults; binary JSON leaves what it is not given.
  const Case cases[] = {
      {Form::Json, {"Text Label", 20.0f, 0, 0, 0, 0, false, "default"}},
      {Form::BinaryJson, {fresh->currentText(), fresh->currentFontSize(), 0, 0, 0, 0, false, ""}},
      {Form::Source, {"Text Label", 20.0f, 0, 0, 0, 0, false, ""}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.form));
    expectLook(labelFrom(c.form, "{}", {}, "<T/>"), c.look);
  }
}

// With a width of 100 alone, JSON leaves the area at 0 by 0, while binary JSON changes the width
// and keeps the height already there.
TEST_F(TextReaderTest, JsonAreaNeedsBothKeysAndBinaryJsonSetsEachSide)
{
  Text* json = labelFrom(Form::Json, R"({"areaWidth": 100})", {}, "");
  EXPECT_EXTENT(json->wrapArea(), 0.0f, 0.0f);

  Text* binary = Text::make();
  // A non-zero starting area tells a kept side from a cleared one: the height must still be 20
  // after the width becomes 100.
  binary->setWrapArea(engine::Extent2F(10.0f, 20.0f));
  const BinaryObject object({Member("areaWidth", "100")});
  TextReader::shared()->applyBinaryJsonProperties(binary, object.doc(), object.root());
  EXPECT_EXTENT(binary->wrapArea(), 100.0f, 20.0f);
}

// The colour keys are mixed with the label's own keys, in an order where colour and opacity come
// before the text, and all of them must still reach the label.
TEST_F(TextReaderTest, BinaryJsonTakesTheColourGroupAtTheEnd)
{
  Text* text = Text::make();
  text->assignIgnoreContentSize(false);
  const BinaryObject object({{"colorG", "7"},
                             {"opacity", "300"},
                             {"anchorPointX", "1"},
                             {"width", "50"},
                             {"flipY", "1"},
                             {"text", "abc"}});
  TextReader::shared()->applyBinaryJsonProperties(text, object.doc(), object.root());
  // No "colorR" is given, so red falls back to 255 while green takes the 7 from its key.
  EXPECT_EQ(text->readColour().r, 255);
  EXPECT_EQ(text->readColour().g, 7);
  // Opacity is held in one byte, so 300 wraps to 300 - 256 = 44 instead of stopping at 255.
  EXPECT_EQ(text->readOpacity(), 44);
  EXPECT_FLOAT_EQ(text->readAnchor().x, 1.0f);
  EXPECT_TRUE(text->readFlippedY());
  EXPECT_EQ(text->currentText(), "abc");
}

// A font name that leads to a file gives a TrueType label with the folder in its path; any other
// name is used as a system font name, without the folder.
TEST_F(TextReaderTest, FontNamesResolveUnderTheLayoutFolder)
{
  // The file must lie where the folder "ui/" and the name "face.ttf" lead when joined, or the name
  // would not be recognised as a font file.
  copyBundledFont("ui/face.ttf");
  editor::GUIReader::singleton()->assignFilePath("ui/");
  Text* file = labelFrom(Form::Json, R"({"fontName": "face.ttf"})", {}, "");
  EXPECT_EQ(file->fontKind(), Text::FontKind::TrueType);
  EXPECT_EQ(file->readLabel()->readTrueTypeConfig().fontFilePath, "ui/face.ttf");

  // No file was placed for "Serif", so the name passes through unchanged even though the layout
  // folder is still set.
  Text* system = labelFrom(Form::BinaryJson, "", {{"fontName", "Serif"}}, "");
  EXPECT_EQ(system->fontKind(), Text::FontKind::System);
  EXPECT_EQ(system->readLabel()->readSystemFontName(), "Serif");
}

// Looks at the option table itself, before a label is made from it, so each check shows what the
// conversion stored.
TEST_F(TextReaderTest, SourceElementValueRules)
{
  // Accepted spellings stand beside near misses: OutlineEnabled="true" against
  // ShadowEnabled="True", and "Center" where the accepted name is "HT_Center". An unknown
  // attribute must not disturb the rest.
  const auto built = widgetreadertest::convertElement<TextOptions>(
      TextReader::shared(), R"(<T AreaWidth="120.7" HorizontalAlignmentType="Center" OutlineEnabled="true"
          ShadowEnabled="True" ShadowOffsetX="1.5" IsLocalized="1" Unknown="x">
          <FontResource Path="f.ttf" Plist="p" Type="MarkedSubImage"/><ShadowColor R="300" G="2"/>
          <OutlineColor A="9"/></T>)");
  const TextOptions* o = built->options;
  // The area is stored as whole numbers, and the fraction is cut off rather than rounded: 120.7
  // becomes 120, not 121.
  EXPECT_EQ(o->area_width(), 120);
  EXPECT_EQ(o->h_alignment(), 0);
  EXPECT_FALSE(o->outline_enabled());
  EXPECT_TRUE(o->shadow_enabled());
  EXPECT_FLOAT_EQ(o->shadow_offset_x(), 1.5f);
  // Only the X offset was given, so Y shows its own default of -2, independent of the 1.5 beside
  // it.
  EXPECT_FLOAT_EQ(o->shadow_offset_y(), -2.0f);
  // Switches compare with the word True, so "1" counts as off here although binary JSON takes it
  // as on.
  EXPECT_FALSE(o->is_localized());
  EXPECT_EQ(o->font_size(), 20);
  EXPECT_EQ(o->outline_size(), 1);
  EXPECT_EQ(o->text()->str(), "Text Label");
  EXPECT_EQ(o->font_resource()->path()->str(), "f.ttf");
  EXPECT_EQ(o->font_resource()->plist_file()->str(), "p");
  EXPECT_EQ(o->font_resource()->resource_type(), 0);
  // Within a colour child, a missing A is 255 and missing R, G or B are 0. Too large a value wraps
  // as a byte: 300 becomes 44.
  EXPECT_EQ(o->shadow_colour()->a(), 255);
  EXPECT_EQ(o->shadow_colour()->r(), 44);
  EXPECT_EQ(o->shadow_colour()->g(), 2);
  EXPECT_EQ(o->shadow_colour()->b(), 0);
  EXPECT_EQ(o->outline_colour()->a(), 9);
  EXPECT_EQ(o->outline_colour()->r(), 0);
  // The common widget part is written even though this element gives none of its attributes, so
  // applying the table can rely on it.
  ASSERT_NE(o->widget_options(), nullptr);
  EXPECT_TRUE(built->has(TextOptions::VT_FONT_SIZE)); // 20 differs from the table's default 0
}

// The table keeps the key, and the lookup happens when the widget is made; a key without a
// translation is shown as it stands.
TEST_F(TextReaderTest, LocalisedTextsShowTheTranslationOrTheKey)
{
  loadTexts({{"greet", "Hello"}});
  // The first pair spells out its type so that the element type of the list can be deduced; the
  // bare braces of the second then convert to it.
  for (const auto& [key, shown] : {std::pair<std::string, std::string>{"greet", "Hello"}, {"other", "other"}})
  {
    const auto built = widgetreadertest::convertElement<TextOptions>(
        TextReader::shared(), "<T IsLocalized=\"True\" LabelText=\"" + key + "\"/>");
    EXPECT_EQ(built->options->text()->str(), key);
    auto* text = dynamic_cast<Text*>(TextReader::shared()->makeWidgetFromOptions(built->table()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->currentText(), shown);
  }
}

// A text table with the given switches and sizes, its common part from a small element.
struct TextTable
{
  // Owns the bytes that table points into, so a TextTable must outlive each use of its table.
  flatbuffers::FlatBufferBuilder builder;
  const flatbuffers::Table* table = nullptr;
};

// Builds by hand the combinations of switches and sizes the tests need, including an enabled
// outline without a colour. The struct is returned by pointer, so builder and table stay together.
std::unique_ptr<TextTable> textTable(bool customSize, int areaWidth, int areaHeight, bool outline,
                                     bool withOutlineColour)
{
  auto t = std::make_unique<TextTable>();
  tinyxml2::XMLDocument document;
  document.Parse(R"(<T Alpha="128"><Size X="120" Y="40"/><CColor A="200" R="255" G="0" B="0"/></T>)");
  // The common part and the string are finished before the options table is begun, because
  // FlatBuffers does not allow another table or string to be built while a table is open.
  const auto common = editor::buildCommonProperties(document.RootElement(), &t->builder, true);
  const auto text = t->builder.CreateString("abc");
  // The arguments run alpha, red, green, blue, so this is opaque green.
  const editor::CsbColor green(255, 0, 255, 0);
  editor::TextOptionsBuilder options(t->builder);
  options.add_widget_options(common);
  options.add_text(text);
  options.add_font_size(12);
  options.add_area_width(areaWidth);
  options.add_area_height(areaHeight);
  options.add_is_custom_size(customSize);
  options.add_outline_enabled(outline);
  options.add_outline_size(3);
  // A struct field that is not added reads back as null, which is how the reader can tell a
  // missing outline colour from a black one.
  if (withOutlineColour)
  {
    options.add_outline_colour(&green);
  }
  t->builder.Finish(options.Finish());
  // The buffer may be read only after Finish, and the root is taken as a plain Table because that
  // is the type applyOptions accepts.
  t->table = flatbuffers::GetRoot<flatbuffers::Table>(t->builder.GetBufferPointer());
  return t;
}

// One non-zero side is enough for both to be taken: 0 and 40 replace the earlier 5 by 6 with 0 by
// 40, while 0 and 0 leave it alone.
TEST_F(TextReaderTest, TheTextAreaIsSetUnlessBothSidesAreZero)
{
  struct Case
  {
    int width, height;
    float expectedWidth, expectedHeight;
  };
  const Case cases[] = {{0, 0, 5, 6}, {0, 40, 0, 40}, {30, 0, 30, 0}};
  for (const Case& c : cases)
  {
    Text* text = Text::make();
    text->setWrapArea(engine::Extent2F(5.0f, 6.0f));
    const auto t = textTable(true, c.width, c.height, false, false);
    TextReader::shared()->applyOptions(text, t->table);
    EXPECT_EXTENT(text->wrapArea(), c.expectedWidth, c.expectedHeight);
  }
}

// Both tables enable the outline with size 3 and differ only in the colour, so the change from 0
// to 3 comes from the colour alone.
TEST_F(TextReaderTest, AnOutlineNeedsItsColour)
{
  Text* without = Text::make();
  // The temporary table holder lives until the end of the full statement, so its bytes are still
  // there while the options are applied.
  TextReader::shared()->applyOptions(without, textTable(true, 0, 0, true, false)->table);
  EXPECT_FLOAT_EQ(without->readLabel()->readOutlineSize(), 0.0f);
  Text* with = Text::make();
  TextReader::shared()->applyOptions(with, textTable(true, 0, 0, true, true)->table);
  EXPECT_FLOAT_EQ(with->readLabel()->readOutlineSize(), 3.0f);
}

// A label has two colours: the widget's own, which must survive, and the glyph colour, which takes
// the table's value with its alpha.
TEST_F(TextReaderTest, TheEditorColourGoesToTheGlyphsAndTheSizeFollowsTheCustomSwitch)
{
  for (bool custom : {false, true})
  {
    SCOPED_TRACE(custom);
    Text* text = Text::make();
    // A colour unlike the table's red makes it visible if the table were to overwrite the widget's
    // own.
    text->assignColour(engine::ByteRGB(10, 20, 30));
    TextReader::shared()->applyOptions(text, textTable(custom, 0, 0, false, false)->table);
    EXPECT_EQ(text->readColour().r, 10);
    EXPECT_EQ(text->readColour().b, 30);
    // The glyph alpha of 200 comes from the element's CColor, whereas the widget's opacity of 128
    // comes from its Alpha attribute; the two are stored apart.
    const engine::ByteRGBA glyphs = text->readLabel()->readTextColour();
    EXPECT_EQ(glyphs.r, 255);
    EXPECT_EQ(glyphs.g, 0);
    EXPECT_EQ(glyphs.a, 200);
    EXPECT_EQ(text->readOpacity(), 128);
    // Without a custom size the label measures itself from its renderer, so the 120 by 40 in the
    // table has no effect.
    EXPECT_EQ(text->isIgnoringContentSize(), !custom);
    if (custom)
    {
      EXPECT_EXTENT(text->readContentExtent(), 120.0f, 40.0f);
    }
    else
    {
      EXPECT_EXTENT(text->readContentExtent(), text->readRendererSize().width,
                    text->readRendererSize().height);
    }
  }
}

TEST_F(TextReaderTest, TheLoaderReachesTheReaderUnderItsOldNamesToo)
{
  // The factory must hand back the one shared reader, not a new instance.
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("TextReader"), TextReader::shared());
  for (const char* ctype : {"TextObjectData", "LabelObjectData", "TextAreaObjectData"})
  {
    SCOPED_TRACE(ctype);
    // Each ctype goes through the whole path: a source document is converted, its bytes are
    // loaded, and the node is made. IsCustomSize is on so that the 30 by 20 survives to the final
    // check.
    const std::string source = editortest::csdDocument(
        std::string("<ObjectData Name=\"root\" ctype=\"") + ctype +
        "\" LabelText=\"hi\" IsCustomSize=\"True\"><Size X=\"30\" Y=\"20\"/></ObjectData>");
    auto* text = dynamic_cast<Text*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
        editortest::dataOf(editortest::convert(source))));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->currentText(), "hi");
    EXPECT_EXTENT(text->readContentExtent(), 30.0f, 20.0f);
  }
}

} // namespace
