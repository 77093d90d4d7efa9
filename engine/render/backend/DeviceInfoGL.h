// Device facts read from the current OpenGL context: its strings, limits and compressed formats.
#pragma once

#include "engine/render/backend/DeviceInfo.h"

#include <string>

namespace engine::backend
{

class DeviceInfoGL : public DeviceInfo
{
public:
  bool prepare() override;
  const char* readVendor() const override { return vendor.c_str(); }
  const char* readRenderer() const override { return renderer.c_str(); }
  const char* readVersion() const override { return version.c_str(); }
  const char* readExtensions() const override { return extensions.c_str(); }
  bool supportsFeature(DeviceFeature feature) const override;

private:
  std::string vendor;
  std::string renderer;
  std::string version;
  std::string extensions;
  bool astc = false;
};

} // namespace engine::backend
