// The process-wide factory of every GPU object, and its device information.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstddef>
#include <memory>
#include <string>

namespace engine::backend
{

class Buffer;
class CommandBuffer;
class DepthStencilState;
class DeviceInfo;
class Program;
class RenderPipeline;
class ShaderModule;
class TextureBackend;

class Device : public Ref
{
public:
  ~Device() override;

  // The installed device; null until one is installed.
  static Device* singleton();
  // Makes the device the process's device (holding one reference on it) and releases the previous
  // one; null uninstalls. The platform installs its device at start-up, tests a recording one.
  static void installSingleton(Device* device);

  // Each returns an object carrying one reference for the caller, or null.
  virtual CommandBuffer* makeCommandBuffer() = 0;
  virtual Buffer* makeBuffer(std::size_t byteSize, BufferRole role, BufferUpdate update) = 0;
  // Null for a texture type other than TwoD and Cube.
  virtual TextureBackend* makeTexture(const TextureSetup& setup) = 0;
  // Handed to the deferred-release pool before it is returned: a caller that keeps it takes a reference.
  virtual DepthStencilState* makeDepthStencilState(const DepthStencilSetup& setup) = 0;
  virtual RenderPipeline* makeRenderPipeline() = 0;
  virtual void assignFramebufferOnly(bool framebufferOnly) = 0;
  virtual Program* makeProgram(const std::string& vertexSource, const std::string& fragmentSource) = 0;
  // Only the shader cache calls it, so each distinct text is compiled once.
  virtual ShaderModule* makeShaderModule(ShaderStage stage, const std::string& source) = 0;

  DeviceInfo* readDeviceInfo() const { return deviceInfo.get(); }

protected:
  // Takes the information object and prepares it; one that fails to prepare is discarded.
  void adoptDeviceInfo(std::unique_ptr<DeviceInfo> information);

private:
  std::unique_ptr<DeviceInfo> deviceInfo;
};

} // namespace engine::backend
