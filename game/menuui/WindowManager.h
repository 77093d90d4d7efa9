// The manager of the game's windows, as far as scripts and the game flow reach it: setting the text
// of a control and showing or hiding one, addressed by window and control name; opening and closing
// windows by name and finding the controller of an open one. No window is open in this form, so
// texts go nowhere, visibility changes report the missing window and no controller is found.
#pragma once

#include "game/core/log/Logger.h"

#include <string>

namespace wincontrollers
{
class ChooseDifficultyController;
class ChooseForceController;
class ScenarioBriefingController;
} // namespace wincontrollers

namespace menuui
{

class WindowManager
{
public:
  WindowManager() = default;
  virtual ~WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Sets the text of the first text control of that name in the open window; a window that is not
  // open is passed over silently.
  virtual void setControlText(const std::string& window, const std::string& control, const std::string& text)
  {
    (void)window;
    (void)control;
    (void)text;
  }

  // Shows or hides the first node of that name in the open window.
  virtual void setControlVisibility(const std::string& window, const std::string& control, bool visible)
  {
    logger_log(LOG_LEVEL_WARNING, "No such window in setControlVisibility(%s, %s, %d)", window.c_str(),
               control.c_str(), visible ? 1 : 0);
  }

  virtual void showWindow(const std::string& name) { (void)name; }
  virtual void showWindowClosingOthers(const std::string& name) { (void)name; }
  virtual void closeAllWindows() {}
  // The controller of the open window of that name when it is of that kind; null otherwise.
  virtual wincontrollers::ChooseDifficultyController* findChooseDifficultyController(const std::string& name)
  {
    (void)name;
    return nullptr;
  }
  virtual wincontrollers::ChooseForceController* findChooseForceController(const std::string& name)
  {
    (void)name;
    return nullptr;
  }
  virtual wincontrollers::ScenarioBriefingController* findScenarioBriefingController(const std::string& name)
  {
    (void)name;
    return nullptr;
  }
};

} // namespace menuui
