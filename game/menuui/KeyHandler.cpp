/*
 * Everything is driven by two listeners that the constructor registers: keyboard events go
 * straight to keyPressed and keyReleased, and typed characters go through typeCharacter, which
 * turns control characters into a press plus release and hands printable ones to the text-entry
 * map. A press has one receiver, except that the primary map also sees what the window map did not
 * consume. The set of held keys changes only after a press is dispatched, and both the modifiers
 * and isActionHeld are read from it.
 */
#include "game/menuui/KeyHandler.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "game/core/log/Logger.h"
#include "game/menuui/KeyMap.h"
#include "game/utils/KeyDescriptions.h"

namespace menuui
{

namespace
{

constexpr std::int32_t LISTENER_PRIORITY = 1;

// Engine key codes that typed control characters stand for.
constexpr std::int32_t BACKSPACE_KEY = 7;
constexpr std::int32_t TAB_KEY = 8;
constexpr std::int32_t GRAVE_KEY = 123;
constexpr std::int32_t ENTER_KEY = 164;

// Zero passes, but keyPressed never stores it, so an action with a cleared binding simply reads as
// not held. The -1 of an unbound action fails the range.
bool inKeyTable(std::int32_t code)
{
  return code >= 0 && code <= z2d::utils::KeyDescriptions::LAST_KEY_CODE;
}

} // namespace

KeyHandler::KeyHandler()
{
  engine::EventDispatcher* dispatcher = engine::Director::singleton()->readEventDispatcher();
  engine::EventListenerKeyboard* keyboard = engine::EventListenerKeyboard::make();
  keyboard->onPress = [this](engine::EventKeyboard::KeyCode code, engine::Event*) { keyPressed(code); };
  keyboard->onRelease = [this](engine::EventKeyboard::KeyCode code, engine::Event*) { keyReleased(code); };
  dispatcher->addListenerWithPriority(keyboard, LISTENER_PRIORITY);
  keyboardListener_ = keyboard;
  engine::EventListenerCustom* characters = engine::EventListenerCustom::make(
      CHARACTER_EVENT,
      [this](engine::EventCustom* event)
      {
        if (event->userData != nullptr)
        {
          typeCharacter(*static_cast<const std::uint16_t*>(event->userData));
        }
      });
  dispatcher->addListenerWithPriority(characters, LISTENER_PRIORITY);
  characterListener_ = characters;
}

KeyHandler::~KeyHandler()
{
  // The listeners' callbacks capture this, so they must go before the handler does. Without a
  // director or dispatcher there is nothing to leave.
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr || director->readEventDispatcher() == nullptr)
  {
    return;
  }
  director->readEventDispatcher()->dropListener(keyboardListener_);
  director->readEventDispatcher()->dropListener(characterListener_);
}

void KeyHandler::keyPressed(std::int32_t code)
{
  // Key maps file cleared bindings under code 0, so a press of 0 must never reach them.
  if (code == 0)
  {
    return;
  }
  if (!inKeyTable(code))
  {
    logger_log(LOG_LEVEL_WARNING, "Ignoring key code %d: it is not in the key table", code);
    return;
  }
  // Read before this press is recorded, so the first press of ctrl itself arrives with ctrl false.
  const bool ctrl = isKeyHeld(CTRL_KEY);
  const bool hyper = isKeyHeld(HYPER_KEY);
  const bool shift = isKeyHeld(SHIFT_KEY);
  if (keyCaptureHook_)
  {
    // The hook usually removes itself once it has its key.
    const KeyCaptureHook hook = keyCaptureHook_;
    hook(code, ctrl, hyper);
  }
  else if (textEntryKeyMap_ != nullptr)
  {
    // The result is ignored: while text is typed, no press falls through to the window or primary
    // map.
    textEntryKeyMap_->handleKey(code, ctrl, hyper, shift);
  }
  else if (windowKeyMap_ != nullptr)
  {
    // A callback in the window map also answers false, so the primary map then gets the same
    // press.
    if (!windowKeyMap_->handleKey(code, ctrl, hyper, shift) && primaryKeyMap_ != nullptr)
    {
      primaryKeyMap_->handleKey(code, ctrl, hyper, shift);
    }
  }
  else if (primaryKeyMap_ != nullptr)
  {
    primaryKeyMap_->handleKey(code, ctrl, hyper, shift);
  }
  // Held also when the hook took the press. The handler lives as long as the program, so a command
  // that opened or closed windows meanwhile leaves it intact.
  heldKeys_.insert(code);
}

void KeyHandler::keyReleased(std::int32_t code)
{
  if (!inKeyTable(code))
  {
    logger_log(LOG_LEVEL_WARNING, "Ignoring key code %d: it is not in the key table", code);
    return;
  }
  heldKeys_.erase(code);
}

void KeyHandler::typeCharacter(std::uint16_t character)
{
  std::int32_t code = 0;
  switch (character)
  {
  case 8:
    code = BACKSPACE_KEY;
    break;
  case 9:
    code = TAB_KEY;
    break;
  case 10:
  case 13:
    code = ENTER_KEY;
    break;
  case 167: // the section sign, where some keyboards have the console's grave accent
    code = GRAVE_KEY;
    break;
  default:
    break;
  }
  if (code != 0)
  {
    // A typed character has no release event of its own; without the immediate release the key
    // would stay held.
    keyPressed(code);
    keyReleased(code);
    return;
  }
  // Printable ASCII only, so the cast to a single char loses nothing.
  if (character >= 32 && character <= 126)
  {
    if (textEntryKeyMap_ != nullptr)
    {
      textEntryKeyMap_->typeText(std::string(1, static_cast<char>(character)));
    }
    return;
  }
  logger_log(LOG_LEVEL_DEBUG, "Ignoring typed character %u", static_cast<unsigned>(character));
}

bool KeyHandler::isActionHeld(std::int32_t heldKeyId) const
{
  if (textEntryKeyMap_ != nullptr || windowKeyMap_ == nullptr)
  {
    return false;
  }
  const std::int32_t primary = windowKeyMap_->heldKey(heldKeyId);
  if (inKeyTable(primary) && isKeyHeld(primary))
  {
    return true;
  }
  const std::int32_t alternate = windowKeyMap_->heldAlternateKey(heldKeyId);
  return inKeyTable(alternate) && isKeyHeld(alternate);
}

} // namespace menuui
