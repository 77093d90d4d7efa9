// A label that receives typed text: it shows a placeholder in its own colour while empty, its text or
// a repeated mask in secure entry, inserts and deletes whole UTF-8 characters, and can show a
// blinking cursor character that the arrow, home, end and delete keys move.
#pragma once

#include "engine/runtime/TextInputDispatcher.h"
#include "engine/text/Label.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{

class TextFieldTTF;

// Lets an owner refuse what the field is about to do; every refusal defaults to false.
class TextFieldDelegate
{
public:
  virtual ~TextFieldDelegate() = default;
  virtual bool vetoAttach(TextFieldTTF* field)
  {
    (void)field;
    return false;
  }
  virtual bool vetoDetach(TextFieldTTF* field)
  {
    (void)field;
    return false;
  }
  virtual bool vetoInsert(TextFieldTTF* field, const char* text, std::size_t length)
  {
    (void)field, (void)text, (void)length;
    return false;
  }
  virtual bool vetoDeleteBackward(TextFieldTTF* field, const char* deleted, std::size_t length)
  {
    (void)field, (void)deleted, (void)length;
    return false;
  }
  virtual bool vetoDraw(TextFieldTTF* field, Renderer* renderer, const Matrix4F& transform,
                        std::uint32_t flags)
  {
    (void)field, (void)renderer, (void)transform, (void)flags;
    return false;
  }
};

class TextFieldTTF : public Label, public IMEDelegate
{
public:
  // The key codes receiveControlKey acts on.
  static constexpr std::int32_t keyEscape = 6;
  static constexpr std::int32_t keyHome = 21;
  static constexpr std::int32_t keyHomeAlternate = 36;
  static constexpr std::int32_t keyDelete = 23;
  static constexpr std::int32_t keyDeleteAlternate = 46;
  static constexpr std::int32_t keyEnd = 24;
  static constexpr std::int32_t keyLeft = 26;
  static constexpr std::int32_t keyRight = 27;

  // Left and top aligned, with no font set up: an empty system-font label until one is.
  TextFieldTTF();
  ~TextFieldTTF() override;

  virtual bool openKeyboard();
  virtual bool closeKeyboard();
  virtual ByteRGBA readPlaceholderColour() const { return placeholderColour; }
  virtual void assignPlaceholderColourRGB(const ByteRGB& colour);
  virtual void assignPlaceholderColour(const ByteRGBA& colour);
  virtual void appendText(const std::string& text);
  virtual void assignPlaceholder(const std::string& text);
  virtual const std::string& readPlaceholder() const { return placeholder; }
  virtual void assignSecureEntry(bool on);
  virtual void assignPasswordStyleText(const std::string& text);
  virtual bool isSecureEntry() const { return secureEntry; }

  // Text input.
  bool canClaimTextInput() override;
  bool canReleaseTextInput() override;
  void didClaimTextInput() override;
  void didReleaseTextInput() override;
  void receiveText(const char* text, std::size_t length) override;
  void receiveDeleteBackward() override;
  const std::string& readContentText() override { return inputText; }
  void receiveControlKey(std::int32_t keyCode) override;

  // Label and node operations.
  void assignText(const std::string& text) override;
  const std::string& readText() const override { return inputText; }
  void assignTextColour(const ByteRGBA& colour) override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  void stepFrame(float dt) override;

  void assignCursorEnabled(bool on);
  void placeCursorMark(std::string& shown) const;
  const std::string& readPasswordStyleText() const { return passwordMask; }

  void assignDelegate(TextFieldDelegate* value) { delegate = value; }
  TextFieldDelegate* readDelegate() const { return delegate; }
  std::uint64_t readCharacterCount() const { return characterCount; }
  std::uint64_t readCursorPosition() const { return cursorPosition; }
  float readCursorTime() const { return cursorTime; }
  bool isCursorEnabled() const { return cursorEnabled; }
  bool isAttached() const { return attached; }
  const ByteRGBA& readInputTextColour() const { return inputTextColour; }
  char readCursorCharacter() const { return cursorCharacter; }

private:
  void takeColour(const ByteRGBA& colour);

  TextFieldDelegate* delegate = nullptr;
  std::uint64_t characterCount = 0;
  std::string inputText;
  std::string placeholder;
  ByteRGBA placeholderColour{127, 127, 127, 255};
  ByteRGBA inputTextColour{255, 255, 255, 255};
  bool secureEntry = false;
  std::string passwordMask = "\xE2\x80\xA2";
  bool cursorEnabled = false;
  std::uint64_t cursorPosition = 0;
  char cursorCharacter = '|';
  float cursorTime = 0.0f;
  bool attached = false;
};

} // namespace engine
