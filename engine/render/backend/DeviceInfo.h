// The graphics device's limits and feature answers, copied by the engine configuration.
#pragma once

#include "engine/render/backend/Types.h"

#include <cstdint>

namespace engine::backend
{

// Answers queries about the graphics device from limits stored here and from strings and feature
// answers a subclass supplies. The limits stay 0 until prepare fills them; Device::adoptDeviceInfo
// calls it and discards the object when it returns false, so Device::readDeviceInfo gives a
// prepared object or null.
class DeviceInfo
{
public:
  virtual ~DeviceInfo() = default;

  // Fills the limits.
  virtual bool prepare() = 0;
  virtual const char* readVendor() const = 0;
  virtual const char* readRenderer() const = 0;
  virtual const char* readVersion() const = 0;
  virtual const char* readExtensions() const = 0;
  virtual bool supportsFeature(DeviceFeature feature) const = 0;

  std::int32_t readMaxVertexAttributes() const { return maxVertexAttributes; }
  std::int32_t readMaxTextureSize() const { return maxTextureSize; }
  std::int32_t readMaxTextureUnits() const { return maxTextureUnits; }
  std::int32_t readMaxSamplesAllowed() const { return maxSamplesAllowed; }

protected:
  std::int32_t maxVertexAttributes = 0;
  std::int32_t maxTextureSize = 0;
  std::int32_t maxTextureUnits = 0;
  std::int32_t maxSamplesAllowed = 0;
};

} // namespace engine::backend
