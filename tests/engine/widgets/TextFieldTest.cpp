// The text field: typed text cut at the maximum length and refused when full, a newline that only
// closes the keyboard, frame events from the renderer's flags, password text set by the program,
// bitmap fonts by an upper-case extension, and the touch area that opens the keyboard.
#include "engine/widgets/TextField.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace textfield_test
{

using namespace engine;
using engine::ui::TextField;
using Type = TextField::EventType;

class TextFieldTest : public widgettest::WidgetFixture
{
protected:
  void TearDown() override
  {
    BMFontConfiguration::purgeCache();
    FontAtlasRegistry::purgeAll();
    WidgetFixture::TearDown();
  }
  // A 200 x 50 field centred at (300, 300) on stage, logging its events.
  TextField* makeField()
  {
    TextField* field = TextField::make();
    field->assignIgnoreContentSize(false);
    field->assignContentExtent(Extent2F(200.0f, 50.0f));
    field->assignPosition(Vector2F(300.0f, 300.0f));
    field->assignEventCallback([this](Ref*, Type type) { events.push_back(type); });
    scene->attachChild(field);
    return field;
  }
  void type(const std::string& text)
  {
    TextInputDispatcher::singleton()->deliverText(text.data(), text.size());
  }
  void frame() { director->runFrameWithStep(0.0f); }

  std::vector<Type> events;
};

TEST_F(TextFieldTest, TypingStopsAtTheMaximumLength)
{
  TextField* field = makeField();
  field->assignMaxLengthEnabled(true);
  field->assignMaxLength(5);
  field->openKeyboard();
  type("abcd");
  type("xyz");
  EXPECT_EQ(field->readText(), "abcdx");
  type("q");
  EXPECT_EQ(field->readText(), "abcdx");
  // Multi-byte characters count as one each.
  field->replaceText("");
  type("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(field->readText(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // Text set by the program is cut as well.
  field->replaceText("1234567");
  EXPECT_EQ(field->readText(), "12345");
  field->leaveKeyboard();
}

TEST_F(TextFieldTest, FlagsBecomeOneEventOfEachKindAtTheNextFrame)
{
  TextField* field = makeField();
  field->openKeyboard();
  type("ab");
  type("c");
  TextInputDispatcher::singleton()->deliverDeleteBackward();
  EXPECT_TRUE(events.empty());
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::KeyboardOpened, Type::TextDeleted, Type::TextInserted}));
  EXPECT_EQ(field->readText(), "ab");
  events.clear();
  // A newline inserts nothing and closes the keyboard.
  type("\n");
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::KeyboardClosed}));
  EXPECT_EQ(field->readText(), "ab");
  EXPECT_FALSE(field->readRenderer()->isAttached());
}

TEST_F(TextFieldTest, PasswordTextSetByTheProgramIsMaskedAndAnnounced)
{
  TextField* field = makeField();
  field->assignPasswordEnabled(true);
  field->assignPasswordStyleText("*");
  events.clear();
  field->replaceText("secret");
  EXPECT_EQ(field->readText(), "secret");
  EXPECT_EQ(field->readRenderer()->Label::readText(), "******");
  frame();
  EXPECT_EQ(events, (std::vector<Type>{Type::TextInserted}));
}

TEST_F(TextFieldTest, AnUpperCaseBitmapFontExtensionStillNamesABitmapFont)
{
  TextField* field = makeField();
  imageFile("sheet", 64, 64);
  const std::string path = folder.path("TINY.FNT");
  std::ofstream(path)
      << "info face=\"Tiny\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
         "aa=1 padding=0,0,0,0 spacing=1,1\n"
         "common lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1 packed=0\n"
         "page id=0 file=\"sheet.png\"\n"
         "chars count=1\n"
         "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n";
  field->assignFontName(path);
  EXPECT_EQ(field->fontKind(), 2);
  EXPECT_EQ(field->readRenderer()->readFontKind(), Label::FontKind::BitmapFont);
  field->assignFontName("Helvetica");
  EXPECT_EQ(field->fontKind(), 0);
}

TEST_F(TextFieldTest, TheTouchAreaDecidesWhereTheKeyboardOpens)
{
  struct Case
  {
    float x;
    float y;
    bool opens;
  };
  // The widget's space starts at scene (200, 275); its touch area runs from (50, 5) to (150, 45).
  const Case cases[] = {
      {251.0f, 281.0f, true},  {349.0f, 319.0f, true},  {249.0f, 300.0f, false},
      {351.0f, 300.0f, false}, {300.0f, 279.0f, false}, {300.0f, 321.0f, false},
  };
  for (const Case& c : cases)
  {
    TextField* field = makeField();
    field->assignTouchAreaEnabled(true);
    field->assignTouchSize(Extent2F(100.0f, 40.0f));
    press(c.x, c.y);
    release(c.x, c.y);
    EXPECT_EQ(field->readRenderer()->isAttached(), c.opens) << c.x << "," << c.y;
    // A touch elsewhere closes it again.
    press(10.0f, 10.0f);
    release(10.0f, 10.0f);
    EXPECT_FALSE(field->readRenderer()->isAttached()) << c.x << "," << c.y;
    scene->detachChild(field, true);
  }
}

} // namespace textfield_test

namespace textfield_test
{

// Typed input is outside data: arbitrary bytes, truncated multi-byte sequences and stray
// continuation bytes must neither crash the field nor let it exceed its limit.
TEST_F(TextFieldTest, ArbitraryTypedBytesNeverBreakTheLengthLimit)
{
  TextField* field = makeField();
  field->assignMaxLengthEnabled(true);
  field->assignMaxLength(6);
  field->openKeyboard();
  const std::string seed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  // Every truncation of a mixed-width text.
  for (std::size_t cut = 0; cut <= seed.size(); ++cut)
  {
    field->replaceText("");
    type(seed.substr(0, cut));
    type(seed.substr(0, cut));
    std::size_t characters = 0;
    for (unsigned char byte : field->readText())
      characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(characters, 6u) << cut;
  }
  // Seeded mutations of it.
  std::uint32_t state = 12345;
  for (int round = 0; round < 2000; ++round)
  {
    std::string bytes = seed;
    for (int k = 0; k < 3; ++k)
    {
      state = state * 1664525u + 1013904223u;
      bytes[state % bytes.size()] = static_cast<char>(state >> 24);
    }
    field->replaceText("");
    // A mutated newline closes the keyboard; the next round opens it again.
    field->openKeyboard();
    type(bytes);
    std::size_t characters = 0;
    for (unsigned char byte : field->readText())
      characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    ASSERT_LE(characters, 6u) << round;
  }
  field->leaveKeyboard();
}

// A field one line high: typing past its right edge keeps the caret and the last letters in view
// (the line's start leaves at the left edge, where the field clips it), moving the caret home shows
// the start again, and the text deleted back to what fits sits at the left edge.
TEST_F(TextFieldTest, TypingPastTheEndOfAOneLineFieldKeepsTheCaretAndTheLastLettersInView)
{
  TextField* field = makeField();
  field->assignContentExtent(Extent2F(200.0f, 30.0f));
  field->assignFontSize(20);
  field->assignFontName(std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf");
  field->assignCursorEnabled(true);
  field->openKeyboard();
  ui::UIEngineTextField* shown = field->readRenderer();
  // Where the letter at the index is drawn: its left edge from the field's left edge.
  const auto leftOf = [shown](std::size_t index)
  {
    const float labelLeft =
        shown->readPosition().x - shown->readContentExtent().width * shown->readAnchor().x;
    return labelLeft + shown->readLetterRecords().at(index).x;
  };
  const auto inView = [&](std::size_t index) { return leftOf(index) >= -1.0f && leftOf(index) < 200.0f; };

  type("Wolfgang");
  frame();
  ASSERT_EQ(shown->readLineCount(), 1);
  EXPECT_NEAR(leftOf(0), 0.0f, 1.0f) << "a short name starts at the left edge";

  // 52 letters: the shown text is the typed text with the caret mark ("\b|") at its end.
  type(" Amadeus Mozart, Kapellmeister of Salzburg");
  frame();
  const std::size_t typed = field->readText().size();
  ASSERT_EQ(shown->readLineCount(), 1);
  ASSERT_GT(shown->readLineWidths().front(), 300.0f);
  ASSERT_EQ(shown->readUtf32Text().size(), typed + 2);
  for (std::size_t i : {typed - 1, typed - 3, typed + 1})
    EXPECT_TRUE(inView(i)) << "letter " << i << " at " << leftOf(i);
  EXPECT_FALSE(inView(0)) << "the start has left the field";

  // The caret at home shows the start (the caret mark comes first then); at the end again, the end.
  shown->receiveControlKey(TextFieldTTF::keyHome);
  frame();
  EXPECT_TRUE(inView(1)) << "the caret";
  EXPECT_TRUE(inView(2)) << "the first letter";
  EXPECT_FALSE(inView(typed + 1)) << "the last letter";
  shown->receiveControlKey(TextFieldTTF::keyEnd);
  frame();
  EXPECT_TRUE(inView(typed + 1));
  EXPECT_FALSE(inView(0));

  // Deleted back to what fits: at the left edge again.
  for (std::size_t i = 0; i + 8 < typed; ++i)
    TextInputDispatcher::singleton()->deliverDeleteBackward();
  frame();
  EXPECT_EQ(field->readText(), "Wolfgang");
  EXPECT_NEAR(leftOf(0), 0.0f, 1.0f);
  field->leaveKeyboard();
}

} // namespace textfield_test
