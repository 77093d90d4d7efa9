#include "engine/runtime/Configuration.h"

#include "engine/foundation/EngineVersion.h"

#include <new>

namespace engine
{

namespace
{

Configuration* sharedConfiguration = nullptr;
const DeviceFacts* sharedDeviceFacts = nullptr;

const char* const kFeatureKeys[] = {
    "supports_ETC1",
    "supports_S3TC",
    "supports_ATITC",
    "supports_PVRTC",
    "supports_BGRA8888",
    "supports_discard_framebuffer",
    "supports_OES_packed_depth_stencil",
    "supports_vertex_array_object",
    "supports_OES_map_buffer",
    "supports_OES_depth24",
};

} // namespace

Configuration* Configuration::singleton()
{
  if (sharedConfiguration == nullptr)
  {
    sharedConfiguration = new (std::nothrow) Configuration();
    if (sharedConfiguration != nullptr)
    {
      sharedConfiguration->prepare();
    }
  }
  return sharedConfiguration;
}

void Configuration::dropSingleton()
{
  if (sharedConfiguration != nullptr)
  {
    Configuration* dying = sharedConfiguration;
    sharedConfiguration = nullptr;
    dying->dropReference();
  }
}

void Configuration::assignDeviceFacts(const DeviceFacts* facts)
{
  sharedDeviceFacts = facts;
}

bool Configuration::prepare()
{
  info["engine.version"] = Value(engineutil::engineVersion());
  info["engine.compiled_with_profiler"] = Value(false);
  info["engine.compiled_with_gl_state_cache"] = Value(true);
  info["engine.build_type"] = Value("RELEASE");
  return true;
}

void Configuration::gatherDeviceFacts()
{
  const DeviceFacts* device = sharedDeviceFacts;
  if (device == nullptr)
  {
    return;
  }
  info["vendor"] = Value(device->readVendor());
  info["renderer"] = Value(device->readRenderer());
  info["version"] = Value(device->readVersion());
  info["max_texture_size"] = Value(device->readMaxTextureSize());
  info["max_vertex_attributes"] = Value(device->readMaxVertexAttributes());
  info["max_texture_units"] = Value(device->readMaxTextureUnits());
  info["max_samples_allowed"] = Value(device->readMaxSamplesAllowed());
  hasNpot = true;
  info["supports_NPOT"] = Value(true);
  bool* const flags[] = {&hasEtc1, &hasS3tc, &hasAtitc, &hasPvrtc, &hasBgra8888};
  for (std::int32_t code = 0; code < 10; ++code)
  {
    const bool supported = device->checkFeature(code);
    info[kFeatureKeys[code]] = Value(supported);
    if (code < 5)
    {
      *flags[code] = supported;
    }
  }
}

std::int32_t Configuration::readMaxTextureSize() const
{
  const DeviceFacts* device = sharedDeviceFacts;
  return device != nullptr ? device->readMaxTextureSize() : 0;
}

const Value& Configuration::readValue(const std::string& key, const Value& fallback) const
{
  auto found = info.find(key);
  return found != info.end() ? found->second : fallback;
}

void Configuration::assignValue(const std::string& key, Value value)
{
  info[key] = std::move(value);
}

std::string Configuration::describe() const
{
  return Value(info).describe();
}

} // namespace engine
