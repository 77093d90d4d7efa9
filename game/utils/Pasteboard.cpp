/*
 * Hands the platform layer's general pasteboard string to game code unchanged.
 */
#include "game/utils/Pasteboard.h"

#include "platform/uikit/Pasteboard.h"

namespace z2d::utils
{

std::string pasteboardText()
{
  return platform::uikit::generalPasteboardString();
}

} // namespace z2d::utils
