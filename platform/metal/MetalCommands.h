// Render passes of the Metal-like layer: a pass descriptor becomes a framebuffer with its load
// actions done; the encoder sets draw state and issues draws at once (GL keeps them in order), and a
// command buffer runs its completion handlers when it is committed.
#pragma once

#include "platform/metal/MetalDevice.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::metal
{

struct RenderPassAttachment
{
  std::shared_ptr<Texture> texture;
  bool clear = false;
};

struct RenderPassDescriptor
{
  RenderPassAttachment colour;
  double clearColour[4] = {0, 0, 0, 0};
  RenderPassAttachment depth;
  double clearDepth = 1.0;
  RenderPassAttachment stencil;
  std::uint32_t clearStencil = 0;
};

class RenderCommandEncoder
{
public:
  // Binds the pass's framebuffer and performs its clears.
  explicit RenderCommandEncoder(const RenderPassDescriptor& descriptor);
  ~RenderCommandEncoder();
  RenderCommandEncoder(const RenderCommandEncoder&) = delete;
  RenderCommandEncoder& operator=(const RenderCommandEncoder&) = delete;

  void setRenderPipelineState(std::shared_ptr<RenderPipelineState> state);
  // GL window coordinates: origin at the bottom left.
  void setViewport(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
  void setScissorRect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
  void setCullMode(CullMode mode);
  void setFrontFacingWinding(Winding winding);
  void setVertexBuffer(const Buffer* buffer, std::uint64_t offset);
  void setVertexBytes(const unsigned char* bytes, std::size_t length);
  void setFragmentBytes(const unsigned char* bytes, std::size_t length);
  // A null texture or sampler unbinds the unit.
  void setVertexTexture(const Texture* texture, const SamplerState* sampler, std::uint32_t index);
  void setFragmentTexture(const Texture* texture, const SamplerState* sampler, std::uint32_t index);
  // Null restores the defaults: no depth test or write, no stencil test.
  void setDepthStencilState(const DepthStencilState* state);
  void setStencilReferenceValues(std::uint32_t front, std::uint32_t back);
  // Draws nothing without a pipeline state. False when the draw is refused: vertices past the
  // vertex buffer's end, indices past the index buffer's end, or an index naming a vertex the vertex
  // buffer does not hold (GL would read outside the buffers).
  bool drawPrimitives(PrimitiveType primitive, std::uint64_t start, std::uint64_t count);
  bool drawIndexedPrimitives(PrimitiveType primitive, std::uint64_t indexCount, IndexType type,
                             const Buffer* indexBuffer, std::uint64_t indexBufferOffset);
  void endEncoding();

  std::uint32_t targetWidth() const { return width; }
  std::uint32_t targetHeight() const { return height; }

private:
  void applyDepthStencil();

  // The vertices the pipeline's attributes can read from the bound vertex buffer.
  std::uint64_t readableVertexCount() const;

  std::shared_ptr<RenderPipelineState> pipeline;
  const Buffer* vertexBuffer = nullptr;
  std::uint64_t vertexBufferOffset = 0;
  std::uint32_t framebuffer = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  DepthStencilDescriptor depthStencil;
  bool depthStencilSet = false;
  std::uint32_t frontReference = 0;
  std::uint32_t backReference = 0;
  bool ended = false;
};

class CommandBuffer
{
public:
  using Handler = std::function<void()>;

  void addCompletedHandler(Handler handler) { handlers.push_back(std::move(handler)); }
  void present(std::shared_ptr<Texture> drawable) { toPresent = std::move(drawable); }
  // Submits the frame's GL work, presents, then runs the completion handlers in order.
  void commit();

private:
  std::vector<Handler> handlers;
  std::shared_ptr<Texture> toPresent;
};

} // namespace platform::metal
