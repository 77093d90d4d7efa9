/*
 * Maps SDL key codes to the engine's numbers, and holds the queue of scripted key reports.
 * Printable keys are computed from character ranges, function keys by offset, and the rest come
 * from a switch. Scripted reports are not translated on the way: their codes must already be the
 * engine's.
 */
#include "platform/uikit/KeyInput.h"

#include "platform/uikit/ScriptedQueue.h"

#include <SDL.h>

namespace platform::uikit
{

namespace
{

ScriptedQueue<KeyReport> scriptedKeys;

// Printable keys report their unshifted character; the engine numbers them in its own order, which
// is the character order except for "^" and "_", and "#" and "&" placed around them.
std::int32_t printableKeyCode(std::int32_t c)
{
  if (c == ' ')
    return 59;
  // The ranges join without gaps or overlaps: "!" to "%" give 60 to 64, "^" 65, "&" to "/" 66 to
  // 75, and so on up to "~" at 153. Each character thus has its own code, which typedCharacterOf
  // relies on.
  if (c >= '!' && c <= '%')
    return 60 + (c - '!');
  if (c == '^')
    return 65;
  if (c >= '&' && c <= '/')
    return 66 + (c - '&');
  if (c >= '0' && c <= '@')
    return 76 + (c - '0');
  if (c >= 'A' && c <= ']')
    return 93 + (c - 'A');
  if (c == '_')
    return 122;
  if (c >= '`' && c <= '~')
    return 123 + (c - '`');
  return 0;
}

} // namespace

std::int32_t engineKeyCode(std::int32_t hostKeyCode)
{
  // Delete is 127 in SDL, just past "~", and backspace, tab, return and escape lie below the
  // space, so these reach the switch.
  if (hostKeyCode >= ' ' && hostKeyCode <= '~')
  {
    return printableKeyCode(hostKeyCode);
  }
  if (hostKeyCode >= SDLK_F1 && hostKeyCode <= SDLK_F12)
  {
    // F1 to F12 are consecutive in SDL and fill 47 to 58, ending just below the space's 59; F5
    // gives 51.
    return 47 + (hostKeyCode - SDLK_F1);
  }
  switch (hostKeyCode)
  {
  case SDLK_PAUSE:
    return 1;
  case SDLK_SCROLLLOCK:
    return 2;
  case SDLK_PRINTSCREEN:
    return 3;
  case SDLK_SYSREQ:
    return 4;
  case SDLK_ESCAPE:
    return 6;
  case SDLK_BACKSPACE:
    return 7;
  case SDLK_TAB:
    return 8;
  case SDLK_CAPSLOCK:
    return 11;
  case SDLK_LSHIFT:
    return 12;
  case SDLK_RSHIFT:
    return 13;
  case SDLK_LCTRL:
    return 14;
  case SDLK_RCTRL:
    return 15;
  case SDLK_LALT:
    return 16;
  case SDLK_RALT:
    return 17;
  case SDLK_MENU:
  case SDLK_APPLICATION:
    return 18;
  case SDLK_LGUI:
  case SDLK_RGUI:
    return 19; // the command key, "hyper" to the engine
  case SDLK_INSERT:
    return 20;
  case SDLK_HOME:
    return 21;
  case SDLK_PAGEUP:
    return 22;
  case SDLK_DELETE:
    return 23;
  case SDLK_END:
    return 24;
  case SDLK_PAGEDOWN:
    return 25;
  case SDLK_LEFT:
    return 26;
  case SDLK_RIGHT:
    return 27;
  case SDLK_UP:
    return 28;
  case SDLK_DOWN:
    return 29;
  case SDLK_NUMLOCKCLEAR:
    return 30;
  case SDLK_KP_PLUS:
    return 31;
  case SDLK_KP_MINUS:
    return 32;
  case SDLK_KP_MULTIPLY:
    return 33;
  case SDLK_KP_DIVIDE:
    return 34;
  case SDLK_KP_ENTER:
    return 35;
  case SDLK_KP_7:
    return 36;
  case SDLK_KP_8:
    return 37;
  case SDLK_KP_9:
    return 38;
  case SDLK_KP_4:
    return 39;
  case SDLK_KP_5:
    return 40;
  case SDLK_KP_6:
    return 41;
  case SDLK_KP_1:
    return 42;
  case SDLK_KP_2:
    return 43;
  case SDLK_KP_3:
    return 44;
  case SDLK_KP_0:
    return 45;
  case SDLK_KP_PERIOD:
    return 46;
  case SDLK_AC_SEARCH:
    return 158;
  case SDLK_RETURN:
    return 164; // "enter", the key that bindings and typed line feeds name
  case SDLK_AUDIOPLAY:
    return 165;
  default:
    return 0;
  }
}

// Searches the printable range by running the forward mapping, so a change to printableKeyCode
// carries over here. Code 124 gives "a"; 164, the enter key, matches nothing and gives 0.
std::uint16_t typedCharacterOf(std::int32_t engineCode)
{
  for (std::int32_t c = ' '; c <= '~'; ++c)
  {
    if (engineCode != 0 && printableKeyCode(c) == engineCode)
    {
      return static_cast<std::uint16_t>(c);
    }
  }
  return 0;
}

void pushScriptedKey(const KeyReport& report)
{
  scriptedKeys.push(report);
}

std::vector<KeyReport> takeKeyReports()
{
  return scriptedKeys.take();
}

} // namespace platform::uikit
