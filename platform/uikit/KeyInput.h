// Hardware keys and typed characters: the host's key events become the engine's key codes (the
// numbering of the engine's key-name table), and tests queue key presses, releases and typed
// characters that the view takes with the host's own events on its next poll.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::uikit
{

struct KeyReport
{
  enum class Kind : std::int32_t
  {
    Press = 0,
    Release = 1,
    Character = 2,
  };
  Kind kind = Kind::Press;
  // The engine's key code of a press or release.
  std::int32_t code = 0;
  // The UTF-16 code unit of a typed character.
  std::uint16_t character = 0;
};

// The engine's key code of a host key code; 0 (no key) for a key the engine has no code for.
std::int32_t engineKeyCode(std::int32_t hostKeyCode);

// The character a printable key types without shift (the inverse of the printable keys' codes); 0
// for a key that types none.
std::uint16_t typedCharacterOf(std::int32_t engineCode);

// Queues a key report as the host would deliver it; taken by the next takeKeyReports. Any thread.
void pushScriptedKey(const KeyReport& report);
// Every scripted key report queued since the last call, in arrival order.
std::vector<KeyReport> takeKeyReports();

} // namespace platform::uikit
