// Device facts of the Metal-like backend, derived from the highest GPU feature set the device reports.
#pragma once

#include "engine/render/backend/DeviceInfo.h"

#include <string>

namespace engine::backend
{

class DeviceInfoMTL : public DeviceInfo
{
public:
  // The feature set is the highest of 15 down to 0 that the device supports, -1 for none.
  DeviceInfoMTL(std::string deviceName, std::int32_t featureSetValue)
      : name(std::move(deviceName)), featureSet(featureSetValue)
  {
  }

  bool prepare() override;
  const char* readVendor() const override { return ""; }
  const char* readRenderer() const override { return name.c_str(); }
  const char* readVersion() const override;
  const char* readExtensions() const override { return ""; }
  bool supportsFeature(DeviceFeature feature) const override;

  std::int32_t readFeatureSet() const { return featureSet; }

private:
  std::string name;
  std::int32_t featureSet = -1;
  bool packedDepthStencil = false;
};

} // namespace engine::backend
