// The engine's record of build facts and graphics-device facts: capability questions with fixed
// meanings, and lookups by key in its information dictionary with a fallback the asker supplies.
#pragma once

#include "engine/foundation/Value.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

// What the configuration asks of the graphics device. The renderer's device information answers it;
// the renderer's library stands above this one, so whoever prepares the device installs it with
// Configuration::assignDeviceFacts.
class DeviceFacts
{
public:
  virtual ~DeviceFacts() = default;
  virtual std::string readVendor() const = 0;
  virtual std::string readRenderer() const = 0;
  virtual std::string readVersion() const = 0;
  virtual std::int32_t readMaxTextureSize() const = 0;
  virtual std::int32_t readMaxVertexAttributes() const = 0;
  virtual std::int32_t readMaxTextureUnits() const = 0;
  virtual std::int32_t readMaxSamplesAllowed() const = 0;
  // Codes 0-9: ETC1, S3TC, ATITC, PVRTC, BGRA8888, framebuffer discard, packed depth-stencil, vertex
  // array objects, buffer mapping, 24-bit depth.
  virtual bool checkFeature(std::int32_t code) const = 0;
};

class Configuration : public Ref
{
public:
  // The key that switches the debug console's loopback listener on: its port (absent or 0: off).
  static constexpr const char* kConsolePortKey = "engine.console.port";
  // The console's limits: the most bytes one upload may bring, and how long (milliseconds) it waits
  // for the rest of a command line a client has begun. Absent: the console's defaults.
  static constexpr const char* kConsoleUploadLimitKey = "engine.console.upload_limit";
  static constexpr const char* kConsoleClientTimeoutKey = "engine.console.client_timeout_ms";

  // Made, and given its build keys, on the first call and the first call after dropSingleton.
  static Configuration* singleton();
  static void dropSingleton();
  // The device the facts come from; null forgets it. Not owned.
  static void assignDeviceFacts(const DeviceFacts* facts);

  bool prepare();
  // Stores the device's texts, limits and features (overwriting earlier ones); nothing without a device.
  void gatherDeviceFacts();

  bool hasNpotTextures() const { return hasNpot; }
  bool hasPvrtcTextures() const { return hasPvrtc; }
  bool hasEtc1Textures() const { return hasEtc1; }
  bool hasS3tcTextures() const { return hasS3tc; }
  bool hasAtitcTextures() const { return hasAtitc; }
  bool hasBgra8888Textures() const { return hasBgra8888; }
  // Asks the device on every call; 0 without one.
  std::int32_t readMaxTextureSize() const;
  std::int32_t readMaxDirectionalLights() const { return maxDirectionalLights; }
  std::int32_t readMaxPointLights() const { return maxPointLights; }
  std::int32_t readMaxSpotLights() const { return maxSpotLights; }
  std::int32_t readAnimate3DQuality() const { return animate3DQuality; }

  // The stored value, or the caller's own fallback object (not a copy) when the key is absent.
  const Value& readValue(const std::string& key, const Value& fallback) const;
  // Stores a setting for the engine to read (the program sets the console's port this way).
  void assignValue(const std::string& key, Value value);
  // The whole dictionary as Value::describe renders a map.
  std::string describe() const;
  const ValueStringMap& readInfo() const { return info; }

private:
  Configuration() = default;

  bool hasPvrtc = false;
  bool hasEtc1 = false;
  bool hasS3tc = false;
  bool hasAtitc = false;
  bool hasNpot = false;
  bool hasBgra8888 = false;
  std::int32_t maxDirectionalLights = 1;
  std::int32_t maxPointLights = 1;
  std::int32_t maxSpotLights = 1;
  std::int32_t animate3DQuality = 1;
  ValueStringMap info;
};

} // namespace engine
