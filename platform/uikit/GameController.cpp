/*
 * Turns SDL's device-added and device-removed events into entries of one map keyed by instance id,
 * posting a notification for each change. Events, real or scripted, wait in SDL's queue until
 * pumpControllerEvents drains them, so nothing connects at the moment of a push. The event
 * subsystem must be running first: until then pumping does nothing and pushing returns false. The
 * map has no lock, so pumping and lookups belong on one thread.
 */
#include "platform/uikit/GameController.h"

#include "platform/foundation/NotificationCenter.h"

#include <SDL.h>

#include <cstdio>
#include <map>
#include <memory>

namespace platform::uikit
{

namespace
{

struct ConnectedController
{
  GameController record;
  // Null for a scripted controller without a device.
  SDL_GameController* device = nullptr;
};

std::map<std::int32_t, std::unique_ptr<ConnectedController>>& connected()
{
  static std::map<std::int32_t, std::unique_ptr<ConnectedController>> controllers;
  return controllers;
}

void connect(std::int32_t deviceIndex)
{
  auto controller = std::make_unique<ConnectedController>();
  if (SDL_IsGameController(deviceIndex) == SDL_TRUE)
  {
    controller->device = SDL_GameControllerOpen(deviceIndex);
  }
  if (controller->device != nullptr)
  {
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller->device);
    controller->record.instanceId = SDL_JoystickInstanceID(joystick);
    const char* name = SDL_GameControllerName(controller->device);
    controller->record.name = name != nullptr ? name : "";
  }
  else
  {
    // With no device to ask, the event's id serves as the instance id: a scripted connection with
    // id 7 is found, and later disconnected, as 7.
    controller->record.instanceId = deviceIndex;
    controller->record.name = "scripted controller";
  }
  const std::int32_t id = controller->record.instanceId;
  if (connected().count(id) != 0)
  {
    // SDL counts opens of the same device, so this close only gives back the open made above; the
    // entry already in the map keeps its handle.
    if (controller->device != nullptr)
    {
      SDL_GameControllerClose(controller->device);
    }
    return;
  }
  // Taken before the move empties the local pointer; the record itself stays at the same heap
  // address, also when the map changes later.
  GameController* record = &controller->record;
  connected()[id] = std::move(controller);
  foundation::NotificationCenter::defaultCenter().post(kControllerDidConnectNotification, record);
}

void disconnect(std::int32_t instanceId)
{
  auto found = connected().find(instanceId);
  if (found == connected().end())
  {
    return;
  }
  // Out of the map before the post, so a lookup during the notification returns null, while this
  // local owner keeps the record alive until the post returns.
  std::unique_ptr<ConnectedController> controller = std::move(found->second);
  connected().erase(found);
  foundation::NotificationCenter::defaultCenter().post(kControllerDidDisconnectNotification,
                                                       &controller->record);
  if (controller->device != nullptr)
  {
    SDL_GameControllerClose(controller->device);
  }
}

} // namespace

bool startControllerEvents()
{
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
  {
    return true;
  }
  // Without a controller subsystem (no device access) scripted events still flow.
  std::fprintf(stderr, "GameController: no controller devices: %s\n", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
  {
    std::fprintf(stderr, "GameController: no events: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void pumpControllerEvents()
{
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
  {
    return;
  }
  SDL_PumpEvents();
  SDL_Event event;
  // The two event types are neighbours in SDL's numbering, so this range takes just them and
  // leaves other events queued for their own readers.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) == 1)
  {
    if (event.type == SDL_CONTROLLERDEVICEADDED)
    {
      connect(event.cdevice.which);
    }
    else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
    {
      disconnect(event.cdevice.which);
    }
  }
}

bool pushControllerEvent(bool isConnection, std::int32_t id)
{
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
  {
    return false;
  }
  SDL_Event event{};
  event.type = isConnection ? SDL_CONTROLLERDEVICEADDED : SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.type = event.type;
  event.cdevice.timestamp = SDL_GetTicks();
  event.cdevice.which = id;
  return SDL_PushEvent(&event) == 1;
}

GameController* findConnectedController(std::int32_t instanceId)
{
  auto found = connected().find(instanceId);
  return found != connected().end() ? &found->second->record : nullptr;
}

} // namespace platform::uikit
