// The display's resolutions and the program's window, as the screen-resolution window sees them:
// one implementation drives the real window, tests give their own display.
#pragma once

#include "platform/uikit/EngineEAGLView.h"

#include <string>
#include <vector>

namespace wincontrollers
{

using Resolution = platform::uikit::DisplayResolution;

class ScreenModes
{
public:
  virtual ~ScreenModes() = default;
  // The resolutions the display offers, largest first; false, with the reason, when it cannot say.
  virtual bool listResolutions(std::vector<Resolution>& resolutions, std::string& error) = 0;
  // Gives the program's window that size, in a window or full screen; false, with the reason and the
  // window unchanged, when the display refuses.
  virtual bool applyMode(const Resolution& size, bool fullScreen, std::string& error) = 0;
  // The program's window as it is now: its size and whether it covers the display; false when there is
  // no window to ask.
  virtual bool currentMode(Resolution& size, bool& fullScreen) = 0;
  // Whether the window manager has maximised the program's window.
  virtual bool isMaximised() { return false; }
  // The largest window the display has room for with the frame a window manager draws around it; false,
  // with the reason, when it cannot say.
  virtual bool windowRoom(Resolution& room, std::string& error) = 0;
};

// The window of the running program.
class ViewScreenModes : public ScreenModes
{
public:
  // The view must outlive this object; a null view has no display to ask.
  explicit ViewScreenModes(platform::uikit::EngineEAGLView* view) : view(view) {}

  bool listResolutions(std::vector<Resolution>& resolutions, std::string& error) override;
  bool applyMode(const Resolution& size, bool fullScreen, std::string& error) override;
  bool currentMode(Resolution& size, bool& fullScreen) override;
  bool isMaximised() override { return view != nullptr && view->isMaximised(); }
  bool windowRoom(Resolution& room, std::string& error) override;

private:
  platform::uikit::EngineEAGLView* view;
};

} // namespace wincontrollers
