// The invisible text-entry view: typed text, marked (composing) text from an input method and the
// delete key. Only committed text reaches the receiver; text still being composed is held back.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform::uikit
{

class EngineInputView
{
public:
  struct Receiver
  {
    std::function<void(const char* text, std::size_t length)> text;
    std::function<void()> deleteBackward;
  };

  void assignReceiver(Receiver receiverValue) { receiver = std::move(receiverValue); }

  // Drops any marked text, then hands the text on.
  void insertText(const std::string& text);
  // Drops any marked text, then hands on one delete-backward.
  void deleteBackward();
  // The text being composed; an empty text ends the composition without committing it.
  void setMarkedText(const std::string& text);
  // Commits the marked text, when there is some.
  void unmarkText();
  bool hasMarkedText() const { return markedText.has_value(); }
  const std::string& readMarkedText() const;

  // First-responder state: the keyboard (host text input) is up while it is true.
  bool isFirstResponder() const { return firstResponder; }
  void assignFirstResponder(bool on) { firstResponder = on; }

private:
  Receiver receiver;
  std::optional<std::string> markedText;
  bool firstResponder = false;
};

} // namespace platform::uikit
