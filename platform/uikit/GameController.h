// Game controllers coming and going: the layer turns the host's controller device events into the
// connect and disconnect notifications of the default notification centre, each carrying the
// controller. Tests script events without a device.
#pragma once

#include <cstdint>
#include <string>

namespace platform::uikit
{

inline constexpr const char* kControllerDidConnectNotification = "ControllerDidConnectNotification";
inline constexpr const char* kControllerDidDisconnectNotification = "ControllerDidDisconnectNotification";

// A connected controller; it lives from its connect notification until its disconnect notification
// has been delivered.
struct GameController
{
  std::int32_t instanceId = 0;
  std::string name;
};

// Starts the host's controller events; false (with the reason on standard error) when it cannot.
bool startControllerEvents();
// Delivers every controller event that arrived since the last call, in arrival order, on this thread.
void pumpControllerEvents();
// Queues a controller event as the host would for a device that came or went; the id is the device
// index of a connection (the instance id of the new controller when no such device exists) and the
// instance id of a disconnection.
bool pushControllerEvent(bool connected, std::int32_t id);
// The controller with the instance id while it is connected, else null.
GameController* findConnectedController(std::int32_t instanceId);

} // namespace platform::uikit
