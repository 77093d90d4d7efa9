// The button reader: the same nine-slice button in each form, the source element's value rules and
// sprite-sheet notes, the option table's image, caption, display-state and size rules, and the JSON
// and binary JSON forms' own rules for nine-slice sizes.
#include "engine/editor/widgetreaders/ButtonReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::ButtonReader;
using editor::CsbButtonOptions;
using engine::ui::Button;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// Gives the reader one button description as JSON, binary JSON or a source element and checks the
// widget that results. The two JSON forms are applied to a fresh button, while a source element is
// first converted to an option table from which the reader makes the button itself. Some tests
// stop at that table and read its stored values, and others go through whole converted documents.
// SetUp caches a sheet with the frame knob.png, which lets the tests tell an image found as a
// frame from one found as a file.
class ButtonReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  void SetUp() override
  {
    WidgetReaderFixture::SetUp();
    writeSheet("buttons", {{"knob.png", 0, 0, 16, 16}});
    // The sheet has to be written first, as it is loaded here by its file name.
    cache()->loadSheet("buttons.plist");
  }

  // Only the argument that belongs to the chosen form is read, so callers may leave the others
  // empty. The source form gives null when the reader's node is not a Button.
  static Button* buttonFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                            const std::string& source)
  {
    if (form == Form::Source)
    {
      const auto built =
          widgetreadertest::convertElement<CsbButtonOptions>(ButtonReader::singleton(), source);
      // The table is read while the converted element is still held by this block; the button
      // outlives it.
      return dynamic_cast<Button*>(ButtonReader::singleton()->createNodeWithFlatBuffers(built->table()));
    }
    Button* button = Button::make();
    if (form == Form::Json)
    {
      ButtonReader::singleton()->applyJsonProperties(button, widgetreadertest::parseJson(json));
    }
    else
    {
      // The parsed object must stay alive until the reader has gone through it, since doc and root
      // refer to it.
      const BinaryObject object(binary);
      ButtonReader::singleton()->applyBinaryJsonProperties(button, object.doc(), object.root());
    }
    return button;
  }

  static Button* buttonFromSource(const std::string& source)
  {
    return buttonFrom(Form::Source, "", {}, source);
  }
};

TEST_F(ButtonReaderTest, OneNineSliceButtonInEachForm)
{
  const std::string json =
      R"({"name": "go", "scale9Enable": true, "normalData": {"path": "page.png", "resourceType": 0},
      "capInsetsX": 10, "capInsetsY": 10, "capInsetsWidth": 20, "capInsetsHeight": 20, "scale9Width": 200,
      "scale9Height": 50, "text": "Go", "textColorR": 10, "textColorG": 20, "textColorB": 30})";
  // Every value is text here, numbers and flags included. The flag has to be "1": the word "true"
  // leaves nine-slice off, as the size test further down shows.
  const std::vector<Member> binary = {
      {"name", "go"},
      {"scale9Enable", "1"},
      {"normalData", {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}}},
      {"capInsetsX", "10"},
      {"capInsetsY", "10"},
      {"capInsetsWidth", "20"},
      {"capInsetsHeight", "20"},
      {"scale9Width", "200"},
      {"scale9Height", "50"},
      {"text", "Go"},
      {"textColorR", "10"},
      {"textColorG", "20"},
      {"textColorB", "30"}};
  // This form has its own names: Scale9OriginX and Scale9Width are the insets that JSON calls
  // capInsetsX and capInsetsWidth, and the button's 200 by 50 comes from the Size child.
  const std::string source = R"(<B Name="go" Scale9Enable="True" Scale9OriginX="10" Scale9OriginY="10"
      Scale9Width="20" Scale9Height="20" ButtonText="Go"><Size X="200" Y="50"/><TextColor R="10" G="20" B="30"/>
      <NormalFileData Path="page.png" Type="Normal"/></B>)";
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    Button* button = buttonFrom(form, json, binary, source);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->readName(), "go");
    EXPECT_TRUE(button->isNineSliceEnabled());
    EXPECT_TRUE(button->isImageLoaded(Button::normalState));
    // No form names a pressed image, so loading the normal one must not fill the other state.
    EXPECT_FALSE(button->isImageLoaded(Button::pressedState));
    const engine::Box2F insets = button->sliceInsetsOf(Button::normalState);
    EXPECT_POINT(insets.origin, 10.0f, 10.0f);
    EXPECT_EXTENT(insets.size, 20.0f, 20.0f);
    // The extent is the nine-slice size given in the description, not the size of the picture.
    EXPECT_EXTENT(button->readContentExtent(), 200.0f, 50.0f);
    EXPECT_EQ(button->currentCaption(), "Go");
    ASSERT_NE(button->captionLabel(), nullptr);
    const engine::ByteRGBA caption = button->captionLabel()->readTextColour();
    EXPECT_EQ(caption.r, 10);
    EXPECT_EQ(caption.g, 20);
    EXPECT_EQ(caption.b, 30);
  }
}

TEST_F(ButtonReaderTest, SourceElementValueRules)
{
  using Converted = widgetreadertest::Converted<CsbButtonOptions>;
  struct Case
  {
    std::string element;
    // Whether the table has the slot at all. FlatBuffers leaves out a value equal to the field's
    // default, and a read then returns that default.
    bool displayStateStored;
    bool displayState;
    float sliceWidth;
  };
  // Only the exact word "True" counts as true. "true" therefore reads as false and is stored,
  // while "True" equals the default and is not, just like a missing attribute.
  const std::vector<Case> cases = {
      {"<B/>", false, true, 0},
      {R"(<B DisplayState="False"/>)", true, false, 0},
      {R"(<B DisplayState="true"/>)", true, false, 0},
      {R"(<B DisplayState="True"><Size X="200" Y="50"/></B>)", false, true, 0},
      {R"(<B Scale9Enable="True"><Size X="200" Y="50"/></B>)", false, true, 200},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element);
    const std::unique_ptr<Converted> built =
        widgetreadertest::convertElement<CsbButtonOptions>(ButtonReader::singleton(), c.element);
    const CsbButtonOptions* o = built->options;
    EXPECT_EQ(built->has(CsbButtonOptions::VT_DISPLAY_STATE), c.displayStateStored);
    EXPECT_EQ(o->display_state(), c.displayState);
    // Size reaches the nine-slice fields only with Scale9Enable: X="200" gives 200 in the last
    // case and 0 in the one before it.
    EXPECT_FLOAT_EQ(o->scale9_size()->x(), c.sliceWidth);
    // No case sets a font, colour or shadow, so the values from here on are the converter's
    // defaults: size 14, white text, black outline.
    EXPECT_EQ(o->font_size(), 14);
    EXPECT_EQ(o->text_colour()->a(), 255);
    EXPECT_EQ(o->text_colour()->r(), 255);
    EXPECT_EQ(o->outline_colour()->a(), 255);
    EXPECT_EQ(o->outline_colour()->r(), 0);
    EXPECT_FLOAT_EQ(o->shadow_offset_y(), -2.0f);
    for (const editor::CsbResource* image :
         {o->normal_data(), o->pressed_data(), o->disabled_data(), o->font_resource()})
    {
      // An image that the element leaves out still has an entry in the table, so code reading
      // these four need not expect null from converted elements.
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->path()->str(), "");
    }
  }
}

TEST_F(ButtonReaderTest, FrameImagesNameTheirSheetsForTheDocumentButTheFontDoesNot)
{
  const std::string source = editortest::csdDocument(R"(<ObjectData Name="root" ctype="ButtonObjectData">
      <NormalFileData Path="knob.png" Type="MarkedSubImage" Plist="buttons.plist"/>
      <PressedFileData Path="page.png" Type="Normal" Plist="ignored.plist"/>
      <DisabledFileData Path="knob.png" Type="PlistSubImage" Plist="more.plist"/>
      <FontResource Path="f.fnt" Type="MarkedSubImage" Plist="font.plist"/></ObjectData>)");
  // The document and all strings read from it point into these bytes, so they must outlive every
  // use below.
  const std::vector<std::uint8_t> bytes = editortest::convert(source);
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes.data());
  ASSERT_NE(document->textures(), nullptr);
  std::vector<std::string> sheets;
  for (const flatbuffers::String* sheet : *document->textures())
  {
    sheets.push_back(sheet->str());
  }
  // Two sheets are left out: ignored.plist because its image is of type Normal, and font.plist
  // although the font is marked as a frame. The rest keep the order normal, then disabled.
  EXPECT_EQ(sheets, (std::vector<std::string>{"buttons.plist", "more.plist"}));
  // The cast is unchecked. It fits only because the root's ctype is ButtonObjectData; with another
  // ctype the fields would be read wrongly.
  const auto* options = reinterpret_cast<const CsbButtonOptions*>(document->node_tree()->options()->data());
  EXPECT_EQ(options->normal_data()->resource_type(), 1);
  EXPECT_EQ(options->pressed_data()->resource_type(), 0);
  // The font keeps its frame type of 1 even though its sheet is not listed for the document.
  EXPECT_EQ(options->font_resource()->resource_type(), 1);
}

TEST_F(ButtonReaderTest, TableImagesFallBackToAFrameForTheNormalImageOnly)
{
  Button* button = buttonFromSource(R"(<B><NormalFileData Path="knob.png" Type="Normal"/>
      <PressedFileData Path="knob.png" Type="Normal"/><DisabledFileData Path="absent.png" Type="MarkedSubImage"/></B>)");
  ASSERT_NE(button, nullptr);
  // knob.png is cached as a frame but asked for as a file. The normal image falls back to the
  // frame, and the pressed image, with the same path and type, stays empty.
  EXPECT_TRUE(button->isImageLoaded(Button::normalState));
  EXPECT_FALSE(button->isImageLoaded(Button::pressedState));
  EXPECT_FALSE(button->isImageLoaded(Button::disabledState));
  // Confirms the reason for the empty disabled image: the cache has no frame of that name.
  EXPECT_EQ(cache()->lookupFrameNamed("absent.png"), nullptr);
}

TEST_F(ButtonReaderTest, WithoutNineSliceTheEditorSizeComesLast)
{
  // The pressed and disabled images have no Type, and the disabled one still loads from its path.
  Button* button =
      buttonFromSource(R"(<B><Size X="120" Y="40"/><NormalFileData Path="page.png" Type="Normal"/>
      <PressedFileData Path="page.png"/><DisabledFileData Path="page.png"/></B>)");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isImageLoaded(Button::disabledState));
  // Loading an image can change a button's size, so the 120 by 40 has to be set after all three.
  EXPECT_EXTENT(button->readContentExtent(), 120.0f, 40.0f);
}

TEST_F(ButtonReaderTest, DisplayStateAndCaptionFromTheTable)
{
  // The only text known is "ok". A localized caption looks its text up by key, and a key without
  // an entry is shown as it stands, so "missing" stays "missing".
  loadTexts({{"ok", "Okay"}});
  Button* dimmed = buttonFromSource(R"(<B DisplayState="False" ButtonText="missing" IsLocalized="True"/>)");
  ASSERT_NE(dimmed, nullptr);
  EXPECT_FALSE(dimmed->readBright());
  // The single DisplayState attribute decides both: False dims the button and also disables it.
  EXPECT_FALSE(dimmed->readEnabled());
  EXPECT_EQ(dimmed->currentCaption(), "missing");

  Button* bright = buttonFromSource(R"(<B ButtonText="ok" IsLocalized="True"/>)");
  EXPECT_TRUE(bright->readBright());
  EXPECT_TRUE(bright->readEnabled());
  EXPECT_EQ(bright->currentCaption(), "Okay");
}

TEST_F(ButtonReaderTest, TheCaptionFontComesOnlyFromAFile)
{
  // The name is in capitals to show that the font kind does not depend on the case of the
  // extension.
  writeBytes("DIGITS.FNT", widgetreadertest::bitmapFontText);
  copyBundledFont("face.ttf");
  Button* plain = Button::make();
  // A size that differs from both the default 14 and the element's 30, so the check below can tell
  // that the reader left it alone.
  plain->setCaptionFontSize(17.0f);
  const auto noFile = widgetreadertest::convertElement<CsbButtonOptions>(
      ButtonReader::singleton(), R"(<B ButtonText="x" FontSize="30" FontName="Serif"/>)");
  ButtonReader::singleton()->applyOptions(plain, noFile->table());
  EXPECT_FLOAT_EQ(plain->captionLabel()->readSystemFontSize(), 17.0f);
  EXPECT_NE(plain->captionLabel()->readSystemFontName(), "Serif");

  Button* bitmap =
      buttonFromSource(R"(<B ButtonText="A" FontSize="30"><FontResource Path="DIGITS.FNT"/></B>)");
  // The path alone selects the font kind; the element gives no Type.
  EXPECT_EQ(bitmap->captionLabel()->readFontKind(), engine::Label::FontKind::BitmapFont);

  Button* outlined =
      buttonFromSource(R"(<B ButtonText="A" FontSize="30" OutlineEnabled="True" OutlineSize="2">
      <FontResource Path="face.ttf"/><OutlineColor A="255" R="9"/></B>)");
  EXPECT_EQ(outlined->captionLabel()->readFontKind(), engine::Label::FontKind::TrueType);
  // With a TrueType file the element's FontSize does count: 30 here, against the ignored 30 of the
  // button without a file.
  EXPECT_FLOAT_EQ(outlined->captionLabel()->readTrueTypeConfig().fontSize, 30.0f);
  EXPECT_FLOAT_EQ(outlined->captionLabel()->readOutlineSize(), 2.0f);
}

TEST_F(ButtonReaderTest, JsonAndBinaryJsonNineSliceSizes)
{
  // JSON needs both size keys; binary JSON sets the remembered size, zero when none was given.
  Button* json = Button::make();
  // With this on, the button would follow its content's size and the extent set next would not
  // hold.
  json->assignIgnoreContentSize(false);
  json->assignContentExtent(engine::Extent2F(5.0f, 5.0f));
  ButtonReader::singleton()->applyJsonProperties(
      json, widgetreadertest::parseJson(R"({"width": 5, "height": 5, "scale9Enable": true, "scale9Width": 90,
                                            "capInsetsX": 3})"));
  // scale9Width is 90 but scale9Height is missing, so the pair is dropped and the button stays 5
  // by 5. The inset from the same object is still applied.
  EXPECT_EXTENT(json->readContentExtent(), 5.0f, 5.0f);
  EXPECT_FLOAT_EQ(json->sliceInsetsOf(Button::normalState).origin.x, 3.0f);
  // No font size key was given, so the caption has the JSON form's default.
  EXPECT_FLOAT_EQ(json->captionLabel()->readSystemFontSize(), 14.0f);

  // Binary JSON takes "1" as true and the word "true" as false.
  for (const auto& [flag, on] : {std::pair<std::string, bool>{"1", true}, {"true", false}})
  {
    SCOPED_TRACE(flag);
    Button* binary = Button::make();
    binary->assignIgnoreContentSize(false);
    const BinaryObject object({{"width", "70"}, {"height", "30"}, {"scale9Enable", flag}});
    ButtonReader::singleton()->applyBinaryJsonProperties(binary, object.doc(), object.root());
    EXPECT_EQ(binary->isNineSliceEnabled(), on);
    if (on)
    {
      // No scale9Width or scale9Height was given, so the remembered size is still zero and
      // replaces the 70 by 30 from width and height.
      EXPECT_EXTENT(binary->readContentExtent(), 0.0f, 0.0f);
    }
    else
    {
      EXPECT_EXTENT(binary->readContentExtent(), 70.0f, 30.0f);
    }
  }
}

TEST_F(ButtonReaderTest, TheLoaderReachesTheReaderUnderItsOldNameToo)
{
  // The factory hands out the shared reader itself, not a new one on each call.
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("ButtonReader"), ButtonReader::singleton());
  // Both ctypes must lead to this reader and give a Button.
  for (const char* ctype : {"ButtonObjectData", "TextButtonObjectData"})
  {
    const std::string source = editortest::csdDocument(std::string("<ObjectData Name=\"root\" ctype=\"") +
                                                       ctype + "\" ButtonText=\"Go\"/>");
    auto* button = dynamic_cast<Button*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
        editortest::dataOf(editortest::convert(source))));
    ASSERT_NE(button, nullptr) << ctype;
    EXPECT_EQ(button->currentCaption(), "Go");
  }
}

} // namespace
