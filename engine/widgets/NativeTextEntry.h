// Text entry for an engine edit box: an entry object owns an editable view (single-line or
// multi-line), configures its keyboard (input mode, input flag, return key), keeps edits within the
// edit box's maximum length and reports editing to the edit box's listener, ending with the action
// the return key stands for. The views are editable labels that take the keyboard's text input.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/text/TextFieldTTF.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

enum class EditEndAction : std::int32_t
{
  None = 0,
  NextField = 1,
  Return = 3,
};

class EditBoxBridge;

class EditBoxListener
{
public:
  virtual ~EditBoxListener() = default;
  virtual void editingBegan(EditBoxBridge* box) { (void)box; }
  virtual void textChanged(EditBoxBridge* box, const std::string& text)
  {
    (void)box;
    (void)text;
  }
  virtual void editingFinished(EditBoxBridge* box) { (void)box; }
  virtual void editingEndedWithAction(EditBoxBridge* box, EditEndAction action)
  {
    (void)box;
    (void)action;
  }
};

// The engine side of an edit box, as far as its text entry needs it.
class EditBoxBridge
{
public:
  virtual ~EditBoxBridge() = default;
  // Characters at most; negative means no limit.
  virtual std::int32_t maximumLength() const { return maxLength; }
  virtual void viewEditingEnded() {}
  virtual void showText(const std::string& text) { shown = text; }

  EditBoxListener* readListener() const { return listener; }
  void assignListener(EditBoxListener* value) { listener = value; }
  void assignMaximumLength(std::int32_t value) { maxLength = value; }
  const std::string& lastText() const { return text; }
  void storeText(const std::string& value) { text = value; }
  const std::string& shownText() const { return shown; }

private:
  EditBoxListener* listener = nullptr;
  std::int32_t maxLength = -1;
  std::string text;
  std::string shown;
};

class UIEditBoxImplIOS_objc;

// An editable view that tells its entry when its text changed.
class EngineUISingleLineTextField : public TextFieldTTF
{
public:
  explicit EngineUISingleLineTextField(UIEditBoxImplIOS_objc* entry) : entry(entry) {}
  void receiveText(const char* text, std::size_t length) override;
  void receiveDeleteBackward() override;
  void assignPlaceholderFont(const std::string& font) { placeholderFont = font; }
  const std::string& readPlaceholderFont() const { return placeholderFont; }
  virtual bool isMultiline() const { return false; }

private:
  UIEditBoxImplIOS_objc* entry;
  std::string placeholderFont;
};

class EngineUIMultilineTextField : public EngineUISingleLineTextField
{
public:
  explicit EngineUIMultilineTextField(UIEditBoxImplIOS_objc* entry) : EngineUISingleLineTextField(entry) {}
  bool isMultiline() const override { return true; }
};

class UIEditBoxImplIOS_objc : public TextFieldDelegate
{
public:
  // Keyboard kinds and return keys as the platform numbers them.
  enum class KeyboardType : std::int32_t
  {
    Default = 0,
    Url = 3,
    Phone = 5,
    Email = 7,
    DecimalPad = 8,
  };
  enum class ReturnKey : std::int32_t
  {
    Default = 0,
    Go = 1,
    Next = 4,
    Search = 6,
    Send = 7,
    Done = 9,
  };
  enum class Capitalisation : std::int32_t
  {
    None = 0,
    Words = 1,
    Sentences = 2,
    All = 3,
  };

  UIEditBoxImplIOS_objc(const Box2F& frame, EditBoxBridge* editBox);
  ~UIEditBoxImplIOS_objc() override;
  UIEditBoxImplIOS_objc(const UIEditBoxImplIOS_objc&) = delete;
  UIEditBoxImplIOS_objc& operator=(const UIEditBoxImplIOS_objc&) = delete;

  void createSingleLineTextField();
  void createMultiLineTextField();
  void setInputMode(std::int32_t mode);
  void setInputFlag(std::int32_t flag);
  void setReturnType(std::int32_t type);
  void setText(const std::string& text);
  std::string text() const;
  void setTextColor(const ByteRGBA& colour);
  void setPlaceHolder(const std::string& text);
  void setFont(const std::string& name, float size);
  void setVisible(bool on);
  void updateFrame(const Box2F& frame) { frameRect = frame; }
  void openKeyboard();
  void closeKeyboard();
  EditEndAction getEndAction() const;

  // Editing decisions, as the view's callbacks run.
  bool shouldBeginEditing();
  bool shouldChangeCharacters(std::size_t rangeStart, std::size_t rangeLength,
                              const std::string& replacement);
  void textChanged();
  bool shouldReturn();
  bool shouldEndEditing();

  // The view's delegate: attach, detach, insertions and deletions become the decisions above.
  bool vetoAttach(TextFieldTTF* field) override;
  bool vetoDetach(TextFieldTTF* field) override;
  bool vetoInsert(TextFieldTTF* field, const char* text, std::size_t length) override;
  bool vetoDeleteBackward(TextFieldTTF* field, const char* deleted, std::size_t length) override;

  EngineUISingleLineTextField* textInput() const { return input; }
  bool isEditState() const { return editState; }
  bool returnPressed() const { return returnPressedValue; }
  std::int32_t dataInputMode() const { return inputFlag; }
  std::int32_t keyboardReturnType() const { return returnType; }
  KeyboardType keyboardType() const { return keyboard; }
  ReturnKey returnKey() const { return returnKeyValue; }
  bool autocorrectionOff() const { return noAutocorrection; }
  Capitalisation capitalisation() const { return capitals; }

private:
  void setTextInput(EngineUISingleLineTextField* view);

  EngineUISingleLineTextField* input = nullptr;
  EditBoxBridge* editBox;
  Box2F frameRect;
  std::int32_t inputFlag = 5;
  std::int32_t returnType = 0;
  bool editState = false;
  bool returnPressedValue = false;
  KeyboardType keyboard = KeyboardType::Default;
  ReturnKey returnKeyValue = ReturnKey::Default;
  bool noAutocorrection = false;
  Capitalisation capitals = Capitalisation::None;
};

} // namespace engine::ui
