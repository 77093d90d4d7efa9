#include "platform/uikit/Pasteboard.h"

#include <SDL.h>

#include <mutex>

namespace platform::uikit
{

namespace
{

std::mutex pasteboardMutex;
std::string scriptedText;

} // namespace

std::string generalPasteboardString()
{
  // The host's clipboard exists only while SDL's video runs; without it the scriptedText text stands in.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE)
  {
    char* text = SDL_GetClipboardText();
    std::string copy = text != nullptr ? std::string(text) : std::string();
    SDL_free(text);
    return copy;
  }
  const std::lock_guard<std::mutex> lock(pasteboardMutex);
  return scriptedText;
}

void setScriptedPasteboardString(std::string text)
{
  const std::lock_guard<std::mutex> lock(pasteboardMutex);
  scriptedText = std::move(text);
}

} // namespace platform::uikit
