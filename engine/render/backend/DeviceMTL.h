// The graphics device over the Metal-like layer on OpenGL 4.5 core. The platform makes it once a GL
// context exists (headless, or a window's adopted context) and installs it as the process's device.
#pragma once

#include "engine/render/backend/Device.h"

#include <memory>

namespace platform::metal
{
class Texture;
}

namespace engine::backend
{

class DeviceMTL : public Device
{
public:
  // A device (one reference for the caller) over the current context, or null without one.
  static DeviceMTL* make();

  CommandBuffer* makeCommandBuffer() override;
  Buffer* makeBuffer(std::size_t byteSize, BufferRole role, BufferUpdate update) override;
  TextureBackend* makeTexture(const TextureSetup& setup) override;
  DepthStencilState* makeDepthStencilState(const DepthStencilSetup& setup) override;
  RenderPipeline* makeRenderPipeline() override;
  // GL lets every drawable be read back; the flag is kept for what it reports.
  void assignFramebufferOnly(bool framebufferOnly) override { framebufferOnlyFlag = framebufferOnly; }
  // Null, with the compiler's log written, when either stage fails to compile: a half-built program
  // never reaches a draw.
  Program* makeProgram(const std::string& vertexSource, const std::string& fragmentSource) override;
  ShaderModule* makeShaderModule(ShaderStage stage, const std::string& source) override;

  bool readFramebufferOnly() const { return framebufferOnlyFlag; }

  // The layer's drawable for this frame: asked of the layer once until forgotten.
  static std::shared_ptr<platform::metal::Texture> currentDrawable();
  static void forgetCurrentDrawable();

private:
  DeviceMTL();

  bool framebufferOnlyFlag = true;
};

} // namespace engine::backend
