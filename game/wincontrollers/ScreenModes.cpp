/*
 * Answers the screen-resolution window's questions by passing them to the running program's view,
 * turning a missing view into a plain failure with a reason. Only currentMode computes something
 * itself, converting the view's pixels into points.
 */
#include "game/wincontrollers/ScreenModes.h"

#include <cmath>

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

bool ViewScreenModes::currentMode(Resolution& size, bool& fullScreen)
{
  if (view == nullptr || !view->hasWindow())
  {
    return false;
  }
  // The drawable counts pixels; sizes are chosen in points.
  const float scale = view->contentScaleFactor() > 0.0f ? view->contentScaleFactor() : 1.0f;
  // A drawable 2049 pixels wide at scale 1.5 gives 1366 points. Rounding keeps a tiny float error
  // from costing a point, and a scale of zero or less counts as 1.
  size = {static_cast<std::int32_t>(std::lround(static_cast<float>(view->getWidth()) / scale)),
          static_cast<std::int32_t>(std::lround(static_cast<float>(view->getHeight()) / scale))};
  fullScreen = view->isFullScreen();
  // An empty size counts as no answer, although both outputs have been written by then.
  return size.width > 0 && size.height > 0;
}

bool ViewScreenModes::windowRoom(Resolution& room, std::string& error)
{
  if (view == nullptr)
  {
    error = "there is no window on a display";
    return false;
  }
  return view->readWindowRoom(room, error);
}

} // namespace wincontrollers
