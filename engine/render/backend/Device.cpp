/*
 * Keeps the installed device in one function-local slot that singleton reads and installSingleton
 * replaces, dropping the program and shader caches when the device changes.
 */
#include "engine/render/backend/Device.h"

#include "engine/render/backend/DeviceInfo.h"
#include "engine/render/backend/ProgramCache.h"

namespace engine::backend
{
namespace
{

Device*& installedDevice()
{
  static Device* device = nullptr;
  return device;
}

} // namespace

Device::~Device() = default;

Device* Device::singleton()
{
  return installedDevice();
}

void Device::installSingleton(Device* device)
{
  Device*& slot = installedDevice();
  // Referenced before the previous one is released, so reinstalling the same device leaves its
  // count unchanged and never destroys it.
  if (device)
    device->addReference();
  Device* previous = slot;
  if (previous != device)
  {
    // Programs and shader modules belong to the device that made them.
    ProgramCache::dropSingleton();
    ShaderCache::dropAll();
  }
  slot = device;
  if (previous)
    previous->dropReference();
}

void Device::adoptDeviceInfo(std::unique_ptr<DeviceInfo> information)
{
  if (information && !information->prepare())
    information.reset();
  deviceInfo = std::move(information);
}

} // namespace engine::backend
