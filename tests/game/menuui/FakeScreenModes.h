// A display for the screen-resolution window's tests: a fixed list of resolutions, the room it has
// for a window, the window's present mode, a list of sizes it refuses, and the modes the window was
// given in order.
#pragma once

#include "game/wincontrollers/ScreenModes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace menuuitest
{

class FakeScreenModes : public wincontrollers::ScreenModes
{
public:
  bool listResolutions(std::vector<wincontrollers::Resolution>& resolutions, std::string& error) override
  {
    if (!listError.empty())
    {
      error = listError;
      return false;
    }
    resolutions = offered;
    return true;
  }
  bool applyMode(const wincontrollers::Resolution& size, bool fullScreen, std::string& error) override
  {
    const auto refusedMode = std::make_pair(size, fullScreen);
    if (std::find(refused.begin(), refused.end(), refusedMode) != refused.end())
    {
      error = "the display offers no such mode";
      return false;
    }
    applied.push_back(refusedMode);
    current = size;
    currentFullScreen = fullScreen;
    return true;
  }

  bool currentMode(wincontrollers::Resolution& size, bool& fullScreen) override
  {
    if (!hasWindow)
    {
      return false;
    }
    size = current;
    fullScreen = currentFullScreen;
    return true;
  }
  bool isMaximised() override { return currentMaximised; }
  bool windowRoom(wincontrollers::Resolution& size, std::string& error) override
  {
    if (!roomError.empty())
    {
      error = roomError;
      return false;
    }
    size = room;
    return true;
  }

  std::vector<wincontrollers::Resolution> offered = {{1920, 1080}, {1280, 800}, {1024, 768}, {800, 600}};
  wincontrollers::Resolution room{1920, 1080};
  std::string roomError;
  // The window as the program started it with the default settings.
  bool hasWindow = true;
  wincontrollers::Resolution current{1280, 800};
  bool currentFullScreen = true;
  bool currentMaximised = false;
  std::string listError;
  std::vector<std::pair<wincontrollers::Resolution, bool>> refused;
  std::vector<std::pair<wincontrollers::Resolution, bool>> applied;
};

} // namespace menuuitest
