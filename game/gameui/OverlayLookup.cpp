/*
 * Fetches the controller afresh on each call and keeps no pointer to it. The checked cast is what
 * turns a controller of another class into null, and it needs the complete controller classes,
 * hence the includes here.
 */
#include "game/gameui/OverlayLookup.h"

#include "game/menuui/WindowManager.h"
#include "game/wincontrollers/MapOverlayController.h"
#include "game/wincontrollers/ObjectivesController.h"

namespace gameui
{

wincontrollers::MapOverlayController* findMapOverlayController(menuui::WindowManager& windows,
                                                               const std::string& windowName)
{
  return dynamic_cast<wincontrollers::MapOverlayController*>(windows.findController(windowName));
}

wincontrollers::ObjectivesController* findObjectivesController(menuui::WindowManager& windows,
                                                               const std::string& windowName)
{
  return dynamic_cast<wincontrollers::ObjectivesController*>(windows.findController(windowName));
}

} // namespace gameui
