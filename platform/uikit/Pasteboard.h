// The device's general pasteboard: the host's clipboard while a window runs; with no window (tests,
// headless runs) a scripted text takes its place.
#pragma once

#include <string>

namespace platform::uikit
{

// The pasteboard's text as UTF-8; empty when it holds none.
std::string generalPasteboardString();
// Puts a text on the pasteboard as a copy made in another program would, for runs without a host
// clipboard; an empty text empties it.
void setScriptedPasteboardString(std::string text);

} // namespace platform::uikit
