// The frame and render-pass recorder over the graphics layer: one pass stays open while consecutive
// draws ask for equal pass setups; each draw sends its program state's uniform blocks and textures.
#pragma once

#include "engine/render/backend/CommandBuffer.h"

#include <memory>
#include <semaphore>

namespace platform::metal
{
class Buffer;
class CommandBuffer;
class RenderCommandEncoder;
class Texture;
} // namespace platform::metal

namespace engine::backend
{

class BufferMTL;

class CommandBufferMTL : public CommandBuffer
{
public:
  CommandBufferMTL();
  ~CommandBufferMTL() override;

  void openFrame() override;
  void openRenderPass(const PassSetup& setup) override;
  void assignRenderPipeline(RenderPipeline* pipeline) override;
  // Pixels with the origin at the bottom left, as GL takes them.
  void assignViewport(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) override;
  void assignCullMode(FaceCulling mode) override;
  void assignWinding(FrontFaceWinding winding) override;
  void assignVertexBuffer(Buffer* buffer) override;
  void assignProgramState(ProgramState* state) override;
  void assignIndexBuffer(Buffer* buffer) override;
  void drawVertices(PrimitiveKind primitive, std::uint64_t firstVertex, std::uint64_t vertexCount) override;
  void drawIndexed(PrimitiveKind primitive, IndexWidth width, std::uint64_t indexCount,
                   std::uint64_t byteOffset) override;
  void closeRenderPass() override;
  void closeFrame() override;
  void assignLineWidth(float) override {}
  void assignScissorRect(bool enabled, float x, float y, float width, float height) override;
  void assignDepthStencilState(DepthStencilState* state) override;
  // The callable receives the frame's pixels (RGBA, top row first) once the frame is finished.
  void readBackFrame(ReadBackCallable callable) override;

  std::uint32_t readRenderTargetWidth() const { return targetWidth; }
  std::uint32_t readRenderTargetHeight() const { return targetHeight; }
  // How many render passes were opened since the command buffer was made.
  std::uint64_t readOpenedPassCount() const { return openedPasses; }

private:
  void endEncoder();
  void uploadUniforms();
  void bindTextures();
  void prepareDraw();

  std::shared_ptr<platform::metal::CommandBuffer> frame;
  std::unique_ptr<platform::metal::RenderCommandEncoder> encoder;
  BufferMTL* indexBuffer = nullptr;
  const platform::metal::Buffer* indexMetalBuffer = nullptr;
  const platform::metal::Buffer* vertexMetalBuffer = nullptr;
  std::shared_ptr<platform::metal::Texture> lastDrawableTexture;
  RenderPipeline* renderPipeline = nullptr;
  ProgramState* programState = nullptr;
  DepthStencilState* depthStencilState = nullptr;
  std::uint32_t targetWidth = 0;
  std::uint32_t targetHeight = 0;
  std::counting_semaphore<3> frameSemaphore{3};
  PassSetup lastPassSetup;
  std::uint64_t openedPasses = 0;
};

} // namespace engine::backend
