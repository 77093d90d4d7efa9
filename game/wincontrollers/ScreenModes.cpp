#include "game/wincontrollers/ScreenModes.h"

namespace wincontrollers
{

bool ViewScreenModes::listResolutions(std::vector<Resolution>& resolutions, std::string& error)
{
  if (view == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  return view->listDisplayResolutions(resolutions, error);
}

bool ViewScreenModes::applyMode(const Resolution& size, bool fullScreen, std::string& error)
{
  if (view == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  return view->applyWindowMode(size, fullScreen, error);
}

} // namespace wincontrollers
