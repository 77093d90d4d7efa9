// Why the window checks could have no window: the display is not set, or it is set and refused the window.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace platform::uikit
{

inline std::string noDisplay()
{
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    return "no window can be had: DISPLAY is not set (scripts/test.sh starts Xvfb for one)";
  const char* error = SDL_GetError();
  return "no window could open on display " + std::string(display) + ": " +
         (error != nullptr && *error != '\0' ? std::string(error) : std::string("no reason given"));
}

} // namespace platform::uikit
