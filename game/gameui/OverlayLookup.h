#pragma once
// The battle screen's lookups of an open window's controller by window name.

#include <string>

namespace menuui
{
class WindowManager;
}
namespace wincontrollers
{
class MapOverlayController;
class ObjectivesController;
} // namespace wincontrollers

namespace gameui
{

// The controller of the open window of that name when it is the map overlay's; null when no such
// window is open or its controller is of another class.
wincontrollers::MapOverlayController* findMapOverlayController(menuui::WindowManager& windows,
                                                               const std::string& windowName);
// The same for the objectives window's controller.
wincontrollers::ObjectivesController* findObjectivesController(menuui::WindowManager& windows,
                                                               const std::string& windowName);

} // namespace gameui
