// Text entry for edit boxes: the maximum-length rule for changes and its cut of changed text, the
// end action of the return key by return type, keyboard settings by input mode, flag and return
// type, and a switch of view kind that keeps the text and its look.
#include "engine/widgets/NativeTextEntry.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textentry_test
{

using namespace engine;
using engine::ui::EditEndAction;
using engine::ui::UIEditBoxImplIOS_objc;

// Writes every callback into one log as text, so a test can compare the events, their order and
// their content in a single check.
class RecordingListener : public ui::EditBoxListener
{
public:
  void editingBegan(ui::EditBoxBridge*) override { log.push_back("began"); }
  void textChanged(ui::EditBoxBridge*, const std::string& text) override { log.push_back("changed " + text); }
  void editingFinished(ui::EditBoxBridge*) override { log.push_back("finished"); }
  void editingEndedWithAction(ui::EditBoxBridge*, EditEndAction action) override
  {
    // The action is logged as its number, and expectations have to build the same string.
    log.push_back("ended " + std::to_string(static_cast<int>(action)));
  }
  std::vector<std::string> log;
};

// The box and listener are members, so they outlive the entries, which the tests create as locals
// holding a pointer to the box.
class NativeTextEntryTest : public widgettest::WidgetFixture
{
protected:
  void type(const std::string& text)
  {
    // Text goes through the shared dispatcher, so it reaches an entry only while its keyboard is
    // open and its input attached.
    TextInputDispatcher::singleton()->deliverText(text.data(), text.size());
  }

  ui::EditBoxBridge box;
  RecordingListener listener;
};

TEST_F(NativeTextEntryTest, ChangesStayWithinTheMaximumLength)
{
  struct Case
  {
    const char* name;
    std::int32_t limit;
    std::size_t start;
    std::size_t length;
    const char* replacement;
    bool allowed;
  };
  // The text is "abc".
  const Case cases[] = {
      {"three more at the end", 5, 3, 0, "xyz", false},
      {"two more at the end", 5, 3, 0, "xy", true},
      {"replacing one by three", 5, 1, 1, "xyz", true},
      {"range past the end", 5, 2, 2, "x", false},
      {"start past the end", 5, 4, 0, "x", false},
      {"no limit", -1, 3, 0, "xyzxyzxyz", true},
      {"two-byte characters count once", 5, 3, 0, "\xC3\xA9\xC3\xA9", true},
  };
  for (const Case& c : cases)
  {
    box.assignMaximumLength(c.limit);
    UIEditBoxImplIOS_objc entry(Box2F(0.0f, 0.0f, 200.0f, 30.0f), &box);
    entry.setText("abc");
    EXPECT_EQ(entry.shouldChangeCharacters(c.start, c.length, c.replacement), c.allowed) << c.name;
  }
}

TEST_F(NativeTextEntryTest, TypedTextIsLimitedAndReportedToTheListener)
{
  box.assignListener(&listener);
  box.assignMaximumLength(4);
  UIEditBoxImplIOS_objc entry(Box2F(0.0f, 0.0f, 200.0f, 30.0f), &box);
  // A new entry starts as a multi-line view; this mode makes it a single-line one.
  entry.setInputMode(6);
  entry.openKeyboard();
  EXPECT_TRUE(entry.isEditState());
  type("abc");
  // Five characters would exceed the limit of 4, so the whole insertion is refused instead of
  // being cut to "abcd". The listener hears nothing of it, as the log below shows.
  type("de");
  EXPECT_EQ(entry.text(), "abc");
  type("d");
  EXPECT_EQ(entry.text(), "abcd");
  EXPECT_EQ(box.lastText(), "abcd");
  EXPECT_EQ(listener.log, (std::vector<std::string>{"began", "changed abc", "changed abcd"}));
  // Text set longer than the limit is cut when the change is reported.
  entry.setText("abcdefg");
  // Setting text does not apply the limit itself, so the change is reported by hand here to
  // trigger the cut.
  entry.textChanged();
  EXPECT_EQ(entry.text(), "abcd");
  entry.closeKeyboard();
}

TEST_F(NativeTextEntryTest, ReturnEndsASingleLineFieldWithTheActionOfItsReturnType)
{
  struct Case
  {
    std::int32_t returnType;
    EditEndAction action;
  };
  // Type 5 moves on to the next field, types 2, 3 and 4 report a plain return, and 0 and 1 end
  // editing with no particular action.
  const Case cases[] = {{5, EditEndAction::NextField}, {1, EditEndAction::None},   {2, EditEndAction::Return},
                        {3, EditEndAction::Return},    {4, EditEndAction::Return}, {0, EditEndAction::None}};
  for (const Case& c : cases)
  {
    // Box and listener are shared by all rows, so the log is emptied to keep one row's events out
    // of the next comparison.
    listener.log.clear();
    box.assignListener(&listener);
    UIEditBoxImplIOS_objc entry(Box2F(0.0f, 0.0f, 200.0f, 30.0f), &box);
    entry.setInputMode(6);
    entry.setReturnType(c.returnType);
    entry.openKeyboard();
    // The newline acts as the return key and does not become part of the text: a single change
    // with "hi" is logged, and then editing ends.
    type("hi\n");
    EXPECT_FALSE(entry.isEditState()) << c.returnType;
    EXPECT_TRUE(entry.returnPressed()) << c.returnType;
    EXPECT_EQ(entry.getEndAction(), c.action) << c.returnType;
    // The action is announced before the finish, so a listener can act on it while handling the
    // finish.
    const std::vector<std::string> expected = {
        "began", "changed hi", "ended " + std::to_string(static_cast<int>(c.action)), "finished"};
    EXPECT_EQ(listener.log, expected) << c.returnType;
    EXPECT_EQ(box.shownText(), "hi") << c.returnType;
    EXPECT_FALSE(entry.textInput()->isAttached()) << c.returnType;
  }
}

TEST_F(NativeTextEntryTest, KeyboardSettingsFollowModeFlagAndReturnType)
{
  using Keyboard = UIEditBoxImplIOS_objc::KeyboardType;
  UIEditBoxImplIOS_objc entry(Box2F(0.0f, 0.0f, 200.0f, 30.0f), &box);
  EXPECT_TRUE(entry.textInput()->isMultiline());
  // The starting mode reads 5 although the view is multi-line, whereas choosing 5 explicitly below
  // gives a single-line view. The view kind is therefore decided when a mode is set, not by the
  // stored number.
  EXPECT_EQ(entry.dataInputMode(), 5);
  // Modes 2 and 5 share the decimal pad, and an unknown mode such as 9 falls back to the default
  // keyboard. Only mode 0 selects the multi-line view.
  const std::pair<std::int32_t, Keyboard> modes[] = {
      {0, Keyboard::Default}, {1, Keyboard::Email},      {2, Keyboard::DecimalPad}, {3, Keyboard::Phone},
      {4, Keyboard::Url},     {5, Keyboard::DecimalPad}, {6, Keyboard::Default},    {9, Keyboard::Default}};
  for (const auto& [mode, keyboard] : modes)
  {
    entry.setInputMode(mode);
    EXPECT_EQ(entry.keyboardType(), keyboard) << mode;
    EXPECT_EQ(entry.textInput()->isMultiline(), mode == 0) << mode;
  }
  entry.setReturnType(5);
  EXPECT_EQ(entry.returnKey(), UIEditBoxImplIOS_objc::ReturnKey::Next);
  // An unknown return type must also replace the Next key set just before, not leave it in place.
  entry.setReturnType(9);
  EXPECT_EQ(entry.returnKey(), UIEditBoxImplIOS_objc::ReturnKey::Default);
  entry.setInputFlag(4);
  EXPECT_EQ(entry.capitalisation(), UIEditBoxImplIOS_objc::Capitalisation::All);
  entry.setInputFlag(0);
  EXPECT_TRUE(entry.textInput()->isSecureEntry());
}

TEST_F(NativeTextEntryTest, ChangingTheViewKindKeepsTextAndLook)
{
  UIEditBoxImplIOS_objc entry(Box2F(0.0f, 0.0f, 200.0f, 30.0f), &box);
  // Mode 0 starts with the multi-line view, so the later change to mode 1 really switches the
  // kind; two single-line modes would test nothing.
  entry.setInputMode(0);
  entry.setText("kept");
  entry.setTextColor(ByteRGBA(10, 20, 30, 255));
  entry.setPlaceHolder("name");
  entry.setFont("Helvetica", 17.0f);
  entry.setReturnType(3);
  entry.setInputMode(1);
  // The input is fetched from the entry for each check instead of being kept in a variable, so the
  // checks look at whatever view is current after the switch.
  ASSERT_FALSE(entry.textInput()->isMultiline());
  EXPECT_EQ(entry.text(), "kept");
  EXPECT_EQ(entry.textInput()->readInputTextColour(), ByteRGBA(10, 20, 30, 255));
  EXPECT_EQ(entry.textInput()->readPlaceholder(), "name");
  EXPECT_EQ(entry.textInput()->readSystemFontName(), "Helvetica");
  EXPECT_FLOAT_EQ(entry.textInput()->readSystemFontSize(), 17.0f);
  // The return type was set before the switch too, so its key has to survive along with text,
  // colour, placeholder and font.
  EXPECT_EQ(entry.returnKey(), UIEditBoxImplIOS_objc::ReturnKey::Search);
}

} // namespace textentry_test
