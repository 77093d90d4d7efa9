#pragma once
// Turns the engine's key presses and the platform's typed characters into key-map commands. It keeps
// the set of held keys, derives ctrl, hyper (cmd) and shift from it, and offers each press to, in
// turn: a key-capture hook, the text-entry map, the top window's map and then the window manager's.

#include <cstdint>
#include <functional>
#include <set>

namespace engine
{
class EventListener;
}

namespace menuui
{

class KeyMap;

class KeyHandler
{
public:
  // The engine's key codes of the modifiers.
  static constexpr std::int32_t SHIFT_KEY = 12;
  static constexpr std::int32_t CTRL_KEY = 14;
  static constexpr std::int32_t HYPER_KEY = 19;
  // The custom event that carries a typed character (its user data points to a 16-bit code).
  static constexpr const char* CHARACTER_EVENT = "iOSKeyboard";

  using KeyCaptureHook = std::function<void(std::int32_t code, bool ctrl, bool hyper)>;

  // Listens to the director's keyboard events and to the typed-character event.
  KeyHandler();
  ~KeyHandler();
  KeyHandler(const KeyHandler&) = delete;
  KeyHandler& operator=(const KeyHandler&) = delete;

  // The window manager's map; set once.
  void setPrimaryKeyMap(KeyMap* map) { primaryKeyMap_ = map; }
  // The top window's map, or null; the window manager sets it after every open and close.
  void setWindowKeyMap(KeyMap* map) { windowKeyMap_ = map; }
  // The console's map while it takes typed text; null when it closes.
  void setTextEntryKeyMap(KeyMap* map) { textEntryKeyMap_ = map; }
  // While set, every press goes to the hook instead of the maps; an empty callable removes it. The
  // owner names who set it, so that a window that closes removes its own hook and never another's.
  void setKeyCaptureHook(KeyCaptureHook hook, const void* owner = nullptr)
  {
    keyCaptureHook_ = std::move(hook);
    keyCaptureOwner_ = keyCaptureHook_ ? owner : nullptr;
  }
  // Removes the hook when the owner set it; another owner's hook stays.
  void dropKeyCaptureHook(const void* owner)
  {
    if (keyCaptureHook_ && keyCaptureOwner_ == owner)
    {
      setKeyCaptureHook({});
    }
  }

  // True when the key bound (primary or alternate) to the held action in the top window's map is
  // down; false while text is typed or without a window map.
  bool isActionHeld(std::int32_t heldKeyId) const;
  bool isKeyHeld(std::int32_t code) const { return heldKeys_.count(code) != 0; }

  void keyPressed(std::int32_t code);
  void keyReleased(std::int32_t code);
  void typeCharacter(std::uint16_t character);

private:
  KeyMap* primaryKeyMap_ = nullptr;
  KeyMap* windowKeyMap_ = nullptr;
  KeyMap* textEntryKeyMap_ = nullptr;
  KeyCaptureHook keyCaptureHook_;
  const void* keyCaptureOwner_ = nullptr;
  std::set<std::int32_t> heldKeys_;
  engine::EventListener* keyboardListener_ = nullptr;
  engine::EventListener* characterListener_ = nullptr;
};

} // namespace menuui
