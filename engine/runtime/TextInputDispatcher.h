// Typed text does not travel as events: objects that edit text implement IMEDelegate and register with
// the one TextInputDispatcher, which passes typed text and delete-backward keys to the single delegate
// that claimed input and announces the on-screen keyboard to every delegate.
#pragma once

#include "engine/foundation/Box2F.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

// The keyboard's rectangle before and after its animation, in design coordinates.
struct KeyboardNotice
{
  Box2F beginBox;
  Box2F endBox;
  float duration = 0.0f;
};

class IMEDelegate
{
public:
  IMEDelegate(const IMEDelegate&) = delete;
  IMEDelegate& operator=(const IMEDelegate&) = delete;
  // Leaves the dispatcher; a receiver stops receiving without a release notice.
  virtual ~IMEDelegate();

  virtual bool claimTextInput();
  virtual bool releaseTextInput();
  // The base refuses both: a delegate must opt in to taking and to giving up input.
  virtual bool canClaimTextInput() { return false; }
  virtual void didClaimTextInput() {}
  virtual bool canReleaseTextInput() { return false; }
  virtual void didReleaseTextInput() {}
  virtual void receiveText(const char* text, std::size_t length);
  virtual void receiveDeleteBackward() {}
  virtual void receiveControlKey(std::int32_t keyCode);
  virtual const std::string& readContentText();
  virtual void noteKeyboardShowing(const KeyboardNotice& notice);
  virtual void noteKeyboardShown(const KeyboardNotice& notice);
  virtual void noteKeyboardHiding(const KeyboardNotice& notice);
  virtual void noteKeyboardHidden(const KeyboardNotice& notice);

protected:
  // Registers the new delegate, newest first.
  IMEDelegate();
};

class TextInputDispatcher
{
public:
  // The process-wide dispatcher, made on first use (safe from any constructor).
  static TextInputDispatcher* singleton();

  bool claimFor(IMEDelegate* delegate);
  bool releaseFor(IMEDelegate* delegate);
  void deliverText(const char* text, std::size_t length);
  void deliverDeleteBackward();
  void announceKeyboardShowing(const KeyboardNotice& notice);
  void announceKeyboardShown(const KeyboardNotice& notice);
  void announceKeyboardHiding(const KeyboardNotice& notice);
  void announceKeyboardHidden(const KeyboardNotice& notice);

  IMEDelegate* readReceiver() const;
  bool isRegistered(const IMEDelegate* delegate) const;

  TextInputDispatcher(const TextInputDispatcher&) = delete;
  TextInputDispatcher& operator=(const TextInputDispatcher&) = delete;
  ~TextInputDispatcher();

private:
  friend class IMEDelegate;
  struct State
  {
    std::vector<IMEDelegate*> delegates;
    IMEDelegate* receiver = nullptr;
  };

  TextInputDispatcher();
  void enlist(IMEDelegate* delegate);
  void leave(IMEDelegate* delegate);
  template <typename Notice> void announce(Notice notice, const KeyboardNotice& keyboard);

  // Freed at process exit; delegates that outlive it find it gone.
  static State* state;
};

} // namespace engine
