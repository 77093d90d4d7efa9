// The editable text label: typed text through the text-input dispatcher, whole-character deletion,
// the newline that closes the keyboard, delegate refusals, secure entry, the placeholder and its
// colour, and the cursor mark with its keys and blink.
#include "engine/text/TextFieldTTF.h"

#include "engine/scene/Sprite.h"
#include "tests/engine/text/LabelTestKit.h"

#include <string>
#include <vector>

namespace engine
{
namespace
{

// A delegate with switches: returning true refuses the action. Inserts and deletions are logged
// before the answer is given, so refused attempts show up in the lists as well.
class RefusingDelegate : public TextFieldDelegate
{
public:
  bool vetoInsert(TextFieldTTF*, const char* text, std::size_t length) override
  {
    // Copies exactly length bytes, so the entry stays valid after the call and needs no terminator
    // in the text.
    inserts.emplace_back(text, length);
    // refuseNewline matches a text that is just the newline. Typing "c\n" still lets the c in,
    // because the field offers the text before the newline and the newline itself separately.
    return refuseInsert || (refuseNewline && std::string(text, length) == "\n");
  }
  bool vetoDeleteBackward(TextFieldTTF*, const char* deleted, std::size_t length) override
  {
    deletions.emplace_back(deleted, length);
    return refuseDelete;
  }
  bool vetoAttach(TextFieldTTF*) override { return refuseAttach; }

  bool refuseInsert = false;
  bool refuseNewline = false;
  bool refuseDelete = false;
  bool refuseAttach = false;
  std::vector<std::string> inserts;
  std::vector<std::string> deletions;
};

class TextField : public labelkit::LabelFixture
{
protected:
  // The fields are given up before the base class tears down the release pool, the font caches and
  // the director, so that those are still there while a field is destroyed.
  void TearDown() override
  {
    for (TextFieldTTF* field : fields)
      field->dropReference();
    fields.clear();
    LabelFixture::TearDown();
  }
  // The field is made with new, so the fixture holds its first reference; listing it in fields is
  // what gets it released.
  TextFieldTTF* bitmapField()
  {
    auto* field = new TextFieldTTF();
    fields.push_back(field);
    EXPECT_TRUE(field->assignBitmapFont(fontPath, 0.0f));
    return field;
  }
  // Calls the base class version on purpose. It gives the string being drawn, with mask,
  // placeholder or cursor mark, whereas readText on the field gives what was typed.
  static std::string shown(TextFieldTTF* field) { return field->Label::readText(); }
  static TextInputDispatcher* dispatcher() { return TextInputDispatcher::singleton(); }

  std::vector<TextFieldTTF*> fields;
};

// A newline acts as the end of input: it is not stored, and it detaches the field from the
// dispatcher.
TEST_F(TextField, TypedTextArrivesThroughTheDispatcherAndANewlineClosesTheKeyboard)
{
  TextFieldTTF* field = bitmapField();
  ASSERT_TRUE(field->openKeyboard());
  EXPECT_TRUE(field->isAttached());
  EXPECT_EQ(dispatcher()->readReceiver(), field);

  dispatcher()->deliverText("ab\ncd", 5);
  // The part before the newline is kept, the rest dropped, and the field lets go of input.
  EXPECT_EQ(field->readText(), "ab");
  EXPECT_EQ(field->readCharacterCount(), 2u);
  EXPECT_FALSE(field->isAttached());
  EXPECT_EQ(dispatcher()->readReceiver(), nullptr);

  // The newline has closed the keyboard, so it is opened again. With the newline first there is no
  // text before it, and nothing is added.
  ASSERT_TRUE(field->openKeyboard());
  dispatcher()->deliverText("\nxyz", 4);
  EXPECT_EQ(field->readText(), "ab");
  EXPECT_FALSE(field->isAttached());
}

// The é takes two bytes, so the text is three bytes long but counts two characters. Removing a
// single byte would leave broken UTF-8. Deleting in an empty field does nothing.
TEST_F(TextField, DeletingBackwardRemovesAWholeCharacter)
{
  TextFieldTTF* field = bitmapField();
  field->appendText("a\xC3\xA9");
  EXPECT_EQ(field->readCharacterCount(), 2u);
  field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "a");
  EXPECT_EQ(field->readCharacterCount(), 1u);
  field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "");
  EXPECT_EQ(field->readCharacterCount(), 0u);
  field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "");
}

TEST_F(TextField, ADelegateRefusalLeavesTextAndCountsAlone)
{
  TextFieldTTF* field = bitmapField();
  RefusingDelegate delegate;
  field->assignDelegate(&delegate);
  field->appendText("ab");

  delegate.refuseInsert = true;
  field->appendText("cd");
  EXPECT_EQ(field->readText(), "ab");
  EXPECT_EQ(field->readCharacterCount(), 2u);

  delegate.refuseDelete = true;
  field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "ab");
  // The delegate is handed the character about to go, and the attempt is logged although it was
  // refused.
  EXPECT_EQ(delegate.deletions.back(), "b");

  // A refused newline keeps the keyboard open; the text before it still goes in.
  delegate.refuseInsert = false;
  delegate.refuseNewline = true;
  ASSERT_TRUE(field->openKeyboard());
  field->appendText("c\n");
  EXPECT_EQ(field->readText(), "abc");
  EXPECT_TRUE(field->isAttached());
  // Closed first, so that the refusal below is tested on a field that is not attached.
  ASSERT_TRUE(field->closeKeyboard());

  delegate.refuseAttach = true;
  EXPECT_FALSE(field->openKeyboard());
  EXPECT_FALSE(field->isAttached());
}

// The text is six bytes but five characters, hence five marks. The mask changes just the shown
// string, so turning secure entry off brings the typed text back. The literals are split because c
// and d are hex digits and would be read as part of the escape.
TEST_F(TextField, SecureEntryShowsTheMaskOncePerCharacter)
{
  TextFieldTTF* field = bitmapField();
  field->assignSecureEntry(true);
  field->appendText("ab\xC3\xA9"
                    "cd");
  EXPECT_EQ(field->readText(), "ab\xC3\xA9"
                               "cd");
  const std::string bullet = "\xE2\x80\xA2";
  EXPECT_EQ(shown(field), bullet + bullet + bullet + bullet + bullet);
  field->assignPasswordStyleText("*");
  EXPECT_EQ(shown(field), "*****");
  field->assignSecureEntry(false);
  EXPECT_EQ(shown(field), "ab\xC3\xA9"
                          "cd");
}

// The placeholder is shown but never becomes the field's text. Typing swaps in the white text
// colour, and deleting the last character brings the placeholder back. A new placeholder colour
// takes effect at once while the placeholder is showing.
TEST_F(TextField, AnEmptyDetachedFieldShowsThePlaceholderInItsColour)
{
  TextFieldTTF* field = bitmapField();
  field->assignPlaceholder("name");
  EXPECT_EQ(shown(field), "name");
  EXPECT_EQ(field->readText(), "");
  // A bitmap-font field carries the colour as its node colour.
  EXPECT_EQ(field->readColour(), ByteRGB(127, 127, 127));
  field->appendText("x");
  EXPECT_EQ(shown(field), "x");
  EXPECT_EQ(field->readColour(), ByteRGB(255, 255, 255));
  field->receiveDeleteBackward();
  EXPECT_EQ(shown(field), "name");
  field->assignPlaceholderColourRGB(ByteRGB(10, 20, 30));
  EXPECT_EQ(field->readColour(), ByteRGB(10, 20, 30));

  // Other kinds take it as their text colour.
  auto* systemField = new TextFieldTTF();
  fields.push_back(systemField);
  systemField->assignPlaceholder("name");
  systemField->assignText("");
  EXPECT_EQ(systemField->Label::readTextColour(), ByteRGBA(127, 127, 127, 255));
}

// The cursor mark is "\b|" inserted into the shown string at the cursor position. It appears while
// the field is attached and is never part of readText. Positions count characters, from 0 before
// the first to the length after the last.
TEST_F(TextField, TheCursorMovesWithTheKeysAndTypedTextGoesInAtIt)
{
  TextFieldTTF* field = bitmapField();
  field->appendText("abc");
  field->assignCursorEnabled(true);
  EXPECT_EQ(field->readCursorPosition(), 3u);
  ASSERT_TRUE(field->openKeyboard());
  EXPECT_EQ(shown(field), "abc\b|");

  field->receiveControlKey(TextFieldTTF::keyLeft);
  EXPECT_EQ(field->readCursorPosition(), 2u);
  EXPECT_EQ(shown(field), "ab\b|c");

  field->appendText("X");
  EXPECT_EQ(field->readText(), "abXc");
  EXPECT_EQ(field->readCursorPosition(), 3u);
  // Typing sets the blink timer to 1.
  EXPECT_EQ(field->readCursorTime(), 1.0f);

  // Delete-backward takes the character before the cursor, not the last one.
  field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "abc");
  EXPECT_EQ(field->readCursorPosition(), 2u);

  field->receiveControlKey(TextFieldTTF::keyHome);
  EXPECT_EQ(field->readCursorPosition(), 0u);
  // Delete takes the character after the cursor, here the a, and leaves the cursor at 0. In the
  // text "bc" the right key then stops at 2, the end.
  field->receiveControlKey(TextFieldTTF::keyDelete);
  EXPECT_EQ(field->readText(), "bc");
  field->receiveControlKey(TextFieldTTF::keyRight);
  EXPECT_EQ(field->readCursorPosition(), 1u);
  field->receiveControlKey(TextFieldTTF::keyEnd);
  EXPECT_EQ(field->readCursorPosition(), 2u);
  field->receiveControlKey(TextFieldTTF::keyRight);
  EXPECT_EQ(field->readCursorPosition(), 2u);

  field->receiveControlKey(TextFieldTTF::keyEscape);
  EXPECT_FALSE(field->isAttached());
  EXPECT_EQ(shown(field), "bc");
}

// The shown string "a\b|b" has the backspace at index 1, the mark at 2 and the b at 3. The
// backspace keeps the mark from moving the pen, so mark and b both start at 10 and the line is 20
// wide, as for "ab" alone.
TEST_F(TextField, TheCursorTakesNoRoomAndBlinks)
{
  TextFieldTTF* field = bitmapField();
  field->appendText("ab");
  field->assignCursorEnabled(true);
  ASSERT_TRUE(field->openKeyboard());
  field->receiveControlKey(TextFieldTTF::keyLeft);
  ASSERT_EQ(shown(field), "a\b|b");
  field->readContentExtent();
  const auto& records = field->readLetterRecords();
  // The cursor sits at the pen after "a" and the "b" after it keeps its place.
  EXPECT_EQ(records[2].x, 10.0f);
  EXPECT_EQ(records[3].x, 10.0f);
  EXPECT_EQ(field->readLineWidths(), std::vector<float>{20.0f});

  // The blink works through the opacity of the mark's letter sprite, so the layout is left alone.
  // After 1.2 the mark is transparent; a further 0.4 makes it opaque again and leaves the timer at
  // 0.5.
  field->stepFrame(1.2f);
  Sprite* cursor = field->letterAt(2);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->readOpacity(), 0);
  field->stepFrame(0.4f);
  EXPECT_EQ(field->readCursorTime(), 0.5f);
  EXPECT_EQ(cursor->readOpacity(), 255);
  // Input is let go before TearDown drops the field's reference.
  ASSERT_TRUE(field->closeKeyboard());
}

} // namespace
} // namespace engine
