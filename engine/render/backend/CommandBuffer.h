// The one object through which the renderer opens and closes frames and render passes, sets per-draw
// state and issues draws.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>

namespace engine::backend
{

class Buffer;
class DepthStencilState;
class ProgramState;
class RenderPipeline;

class CommandBuffer : public Ref
{
public:
  // Receives the captured pixels (RGBA, top row first), the width and the height.
  using ReadBackCallable = std::function<void(const unsigned char*, std::int32_t, std::int32_t)>;

  // Both faces share one reference value.
  void assignStencilReference(std::uint32_t value)
  {
    frontStencilReference = value;
    backStencilReference = value;
  }
  std::uint32_t readFrontStencilReference() const { return frontStencilReference; }
  std::uint32_t readBackStencilReference() const { return backStencilReference; }

  virtual void openFrame() = 0;
  virtual void openRenderPass(const PassSetup& setup) = 0;
  virtual void assignRenderPipeline(RenderPipeline* pipeline) = 0;
  virtual void assignViewport(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) = 0;
  virtual void assignCullMode(FaceCulling mode) = 0;
  virtual void assignWinding(FrontFaceWinding winding) = 0;
  virtual void assignVertexBuffer(Buffer* buffer) = 0;
  virtual void assignProgramState(ProgramState* state) = 0;
  virtual void assignIndexBuffer(Buffer* buffer) = 0;
  virtual void drawVertices(PrimitiveKind primitive, std::uint64_t firstVertex,
                            std::uint64_t vertexCount) = 0;
  virtual void drawIndexed(PrimitiveKind primitive, IndexWidth width, std::uint64_t indexCount,
                           std::uint64_t byteOffset) = 0;
  virtual void closeRenderPass() = 0;
  virtual void closeFrame() = 0;
  virtual void assignLineWidth(float width) = 0;
  virtual void assignScissorRect(bool enabled, float x, float y, float width, float height) = 0;
  virtual void assignDepthStencilState(DepthStencilState* state) = 0;
  virtual void readBackFrame(ReadBackCallable callable) = 0;

protected:
  std::uint32_t frontStencilReference = 0;
  std::uint32_t backStencilReference = 0;
};

} // namespace engine::backend
