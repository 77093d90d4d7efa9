/*
 * Shows a blocking SDL message box when video is initialised, and prints the text to standard
 * error if it isn't or the box fails.
 */
#include "platform/uikit/Alert.h"

#include <SDL.h>

#include <cstdio>

namespace platform::uikit
{

void presentAlert(const std::string& title, const std::string& message)
{
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) == 0)
  {
    return;
  }
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

} // namespace platform::uikit
