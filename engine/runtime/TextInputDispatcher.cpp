/*
 * Keeps a list of live delegates and at most one receiver among them, both in a heap-allocated
 * state that the functions here test for null before use. Delegates enlist on construction and
 * leave on destruction, and claiming or releasing input goes through the dispatcher, which asks
 * the delegates involved for consent before it changes the receiver. Text and delete-backward go
 * to the receiver alone and are dropped when there is none, while keyboard notices go to the
 * registered delegates.
 */
#include "engine/runtime/TextInputDispatcher.h"

#include <algorithm>

namespace engine
{

TextInputDispatcher::State* TextInputDispatcher::state = nullptr;

IMEDelegate::IMEDelegate()
{
  TextInputDispatcher::singleton()->enlist(this);
}

IMEDelegate::~IMEDelegate()
{
  // The state is null once the dispatcher has been destroyed at process exit, so a delegate that
  // dies later must not call into it.
  if (TextInputDispatcher::state != nullptr)
  {
    TextInputDispatcher::singleton()->leave(this);
  }
}

bool IMEDelegate::claimTextInput()
{
  return TextInputDispatcher::singleton()->claimFor(this);
}

bool IMEDelegate::releaseTextInput()
{
  return TextInputDispatcher::singleton()->releaseFor(this);
}

void IMEDelegate::receiveText(const char*, std::size_t)
{
}
void IMEDelegate::receiveControlKey(std::int32_t)
{
}
void IMEDelegate::noteKeyboardShowing(const KeyboardNotice&)
{
}
void IMEDelegate::noteKeyboardShown(const KeyboardNotice&)
{
}
void IMEDelegate::noteKeyboardHiding(const KeyboardNotice&)
{
}
void IMEDelegate::noteKeyboardHidden(const KeyboardNotice&)
{
}

const std::string& IMEDelegate::readContentText()
{
  static const std::string empty;
  return empty;
}

TextInputDispatcher* TextInputDispatcher::singleton()
{
  static TextInputDispatcher dispatcher;
  return &dispatcher;
}

TextInputDispatcher::TextInputDispatcher()
{
  state = new State();
}

TextInputDispatcher::~TextInputDispatcher()
{
  delete state;
  // The null is what tells surviving delegates that the dispatcher is gone.
  state = nullptr;
}

void TextInputDispatcher::enlist(IMEDelegate* delegate)
{
  if (state != nullptr && !isRegistered(delegate))
  {
    state->delegates.insert(state->delegates.begin(), delegate);
  }
}

void TextInputDispatcher::leave(IMEDelegate* delegate)
{
  if (state == nullptr || !isRegistered(delegate))
  {
    return;
  }
  // Forgetting the receiver here keeps later text from reaching a destroyed object. No release
  // notice is sent: this runs from the base destructor, when the derived overrides are already out
  // of reach.
  if (state->receiver == delegate)
  {
    state->receiver = nullptr;
  }
  state->delegates.erase(std::find(state->delegates.begin(), state->delegates.end(), delegate));
}

bool TextInputDispatcher::isRegistered(const IMEDelegate* delegate) const
{
  return state != nullptr &&
         std::find(state->delegates.begin(), state->delegates.end(), delegate) != state->delegates.end();
}

IMEDelegate* TextInputDispatcher::readReceiver() const
{
  return state != nullptr ? state->receiver : nullptr;
}

bool TextInputDispatcher::claimFor(IMEDelegate* delegate)
{
  if (delegate == nullptr || state == nullptr || !isRegistered(delegate))
  {
    return false;
  }
  if (IMEDelegate* old = state->receiver; old != nullptr)
  {
    if (old == delegate)
    {
      return true;
    }
    // Both sides are asked before anything changes. If A holds input and B claims it, a refusal
    // from either returns false with A still the receiver and no notice sent.
    if (!old->canReleaseTextInput() || !delegate->canClaimTextInput())
    {
      return false;
    }
    // The state changes before the notice, so a handler that asks sees the new state.
    state->receiver = nullptr;
    old->didReleaseTextInput();
  }
  else if (!delegate->canClaimTextInput())
  {
    return false;
  }
  state->receiver = delegate;
  delegate->didClaimTextInput();
  return true;
}

bool TextInputDispatcher::releaseFor(IMEDelegate* delegate)
{
  // Only the current receiver can release; a call from another delegate returns false without
  // asking it anything.
  if (state == nullptr || delegate == nullptr || state->receiver != delegate)
  {
    return false;
  }
  if (!delegate->canReleaseTextInput())
  {
    return false;
  }
  state->receiver = nullptr;
  delegate->didReleaseTextInput();
  return true;
}

void TextInputDispatcher::deliverText(const char* text, std::size_t length)
{
  if (text == nullptr || length == 0 || state == nullptr || state->receiver == nullptr)
  {
    return;
  }
  state->receiver->receiveText(text, length);
}

void TextInputDispatcher::deliverDeleteBackward()
{
  if (state != nullptr && state->receiver != nullptr)
  {
    state->receiver->receiveDeleteBackward();
  }
}

// The notice is a pointer to a virtual member, so the call reaches each delegate's own override. A
// delegate enlisted during the walk is absent from the copy and does not get this notice.
template <typename Notice> void TextInputDispatcher::announce(Notice notice, const KeyboardNotice& keyboard)
{
  if (state == nullptr)
  {
    return;
  }
  // A delegate may go away while an earlier one handles the notice: walk a copy and skip the departed.
  const std::vector<IMEDelegate*> delegates = state->delegates;
  for (IMEDelegate* delegate : delegates)
  {
    if (isRegistered(delegate))
    {
      (delegate->*notice)(keyboard);
    }
  }
}

void TextInputDispatcher::announceKeyboardShowing(const KeyboardNotice& notice)
{
  announce(&IMEDelegate::noteKeyboardShowing, notice);
}

void TextInputDispatcher::announceKeyboardShown(const KeyboardNotice& notice)
{
  announce(&IMEDelegate::noteKeyboardShown, notice);
}

void TextInputDispatcher::announceKeyboardHiding(const KeyboardNotice& notice)
{
  announce(&IMEDelegate::noteKeyboardHiding, notice);
}

void TextInputDispatcher::announceKeyboardHidden(const KeyboardNotice& notice)
{
  announce(&IMEDelegate::noteKeyboardHidden, notice);
}

} // namespace engine
