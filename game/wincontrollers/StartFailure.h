#pragma once
// What a window that started a scenario or loaded a saved game does when the game flow reports that it
// did not (its files missing or damaged): the player is taken back to the given window and told so in
// the "message" window.

#include "game/menuui/WindowManager.h"
#include "game/staticmodel/MessageCatalogue.h"

#include <string>

namespace wincontrollers
{

// Tells the player, above the open windows, that the scenario did not start: why, where the game flow
// said it, else that its files are missing or damaged.
inline void showFailedStartMessage(menuui::WindowManager& windows, const std::string& why = "")
{
  windows.showWindow("message");
  windows.setControlText("message", "windowTitle", ::MessageCatalogue::translate("Cannot start"));
  windows.setControlText("message", "windowText",
                         why.empty() ? ::MessageCatalogue::translate("The scenario could not be started: its "
                                                                     "files are missing or damaged.")
                                     : why);
}

// The title and text that tell why a saved game did not load.
inline std::string failedLoadTitle()
{
  return ::MessageCatalogue::translate("Cannot load");
}
inline std::string failedLoadText(const std::string& why)
{
  return why.empty() ? ::MessageCatalogue::translate("The saved game could not be loaded.") : why;
}

// Tells the player, above the open windows, why a saved game did not load.
inline void showFailedLoadMessage(menuui::WindowManager& windows, const std::string& why)
{
  windows.showWindow("message");
  windows.setControlText("message", "windowTitle", failedLoadTitle());
  windows.setControlText("message", "windowText", failedLoadText(why));
}

inline void reportFailedStart(menuui::WindowManager& windows, const std::string& backTo,
                              const std::string& why = "")
{
  windows.showWindow(backTo);
  showFailedStartMessage(windows, why);
}

} // namespace wincontrollers
