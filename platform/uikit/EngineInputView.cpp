/*
 * Typed text goes straight to the receiver, while marked text waits in one optional slot until it
 * is committed, replaced or dropped. A callback that is unset swallows its input silently.
 */
#include "platform/uikit/EngineInputView.h"

namespace platform::uikit
{

void EngineInputView::insertText(const std::string& text)
{
  markedText.reset();
  if (receiver.text)
  {
    receiver.text(text.c_str(), text.size());
  }
}

void EngineInputView::deleteBackward()
{
  markedText.reset();
  if (receiver.deleteBackward)
  {
    receiver.deleteBackward();
  }
}

void EngineInputView::setMarkedText(const std::string& text)
{
  if (text.empty())
  {
    markedText.reset();
    return;
  }
  markedText = text;
}

void EngineInputView::unmarkText()
{
  if (!markedText)
  {
    return;
  }
  // Copied and cleared before the callback runs, so a receiver that asks the view about marked
  // text finds none.
  const std::string committed = *markedText;
  markedText.reset();
  if (receiver.text)
  {
    receiver.text(committed.c_str(), committed.size());
  }
}

const std::string& EngineInputView::readMarkedText() const
{
  static const std::string none;
  return markedText ? *markedText : none;
}

} // namespace platform::uikit
