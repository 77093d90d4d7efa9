// The text a player copied elsewhere, for pasting into the game's text fields (the log-in window).
#pragma once

#include <string>

namespace z2d::utils
{

// The text on the device's general pasteboard as UTF-8; empty when there is none.
std::string pasteboardText();

} // namespace z2d::utils
