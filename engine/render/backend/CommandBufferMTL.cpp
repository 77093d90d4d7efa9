/*
 * Records a frame as a series of render passes and draws on the graphics layer. openFrame takes
 * one of the three frame slots, openRenderPass makes the encoder that later calls record into, and
 * closeFrame presents, commits and lets the completion handler give the slot back. Pipeline,
 * viewport, scissor, culling and winding go straight to the open encoder, while buffers, program
 * state and depth-stencil state are remembered and sent by prepareDraw before each draw.
 */
#include "engine/render/backend/CommandBufferMTL.h"

#include "engine/render/backend/BufferMTL.h"
#include "engine/render/backend/DepthStencilStateMTL.h"
#include "engine/render/backend/DeviceMTL.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/MetalUtils.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/RenderPipelineMTL.h"
#include "engine/render/backend/TextureMTL.h"
#include "platform/metal/MetalCommands.h"

#include <algorithm>
#include <cmath>

namespace engine::backend
{
namespace
{

namespace mtl = platform::metal;

// Takes the new reference before dropping the old one: assigning the object already held, when the
// slot owns its last reference, would otherwise destroy it before it is stored again. A null value
// just empties the slot.
template <typename T> void swapHeld(T*& slot, T* value)
{
  if (value)
    value->addReference();
  if (slot)
    slot->dropReference();
  slot = value;
}

// Truncates towards zero, then clamps: with bounds 0 and 100, 12.9 gives 12 and -3.7 gives 0. The
// work is done in double because a float cannot hold 0xFFFFFFFF exactly, and the clamp precedes
// the cast because converting an out-of-range value to an integer is undefined.
std::int64_t clampTo(float value, std::int64_t low, std::int64_t high)
{
  // Positive infinity becomes the high bound; negative infinity and NaN, for which the comparison
  // is false, become the low one.
  if (!std::isfinite(value))
    return value > 0 ? high : low;
  const double truncated = std::trunc(static_cast<double>(value));
  return static_cast<std::int64_t>(
      std::clamp<double>(truncated, static_cast<double>(low), static_cast<double>(high)));
}

} // namespace

CommandBufferMTL::CommandBufferMTL() = default;

CommandBufferMTL::~CommandBufferMTL()
{
  endEncoder();
  swapHeld(indexBuffer, static_cast<BufferMTL*>(nullptr));
  swapHeld(renderPipeline, static_cast<RenderPipeline*>(nullptr));
  swapHeld(programState, static_cast<ProgramState*>(nullptr));
}

void CommandBufferMTL::openFrame()
{
  // Each open frame holds one of the three slots until its commit finishes; a second opening of the
  // same frame would take another, and the fourth would wait for ever on this very thread.
  if (frame)
  {
    logLine("CommandBuffer: a frame is opened while one is open; the open frame goes on");
    return;
  }
  // Blocks while three committed frames are still unfinished; the completion handler added in
  // closeFrame frees a slot.
  frameSemaphore.acquire();
  frame = std::make_shared<mtl::CommandBuffer>();
  BufferMTL::startFrameForAll();
}

// Discards the encoder as well as ending it, so the next openRenderPass makes a new one even for
// an equal setup.
void CommandBufferMTL::endEncoder()
{
  if (encoder)
    encoder->endEncoding();
  encoder.reset();
}

void CommandBufferMTL::openRenderPass(const PassSetup& setup)
{
  // An equal setup continues the open pass, so its clears do not run a second time. closeFrame
  // drops the encoder, which keeps a setup remembered from the previous frame from matching here.
  if (encoder && setup == lastPassSetup)
    return;
  lastPassSetup = setup;
  endEncoder();
  mtl::RenderPassDescriptor descriptor;
  if (setup.colourTargetWanted)
  {
    descriptor.colour.texture =
        setup.colourTarget ? sharedMetalTextureOf(setup.colourTarget) : DeviceMTL::currentDrawable();
    descriptor.colour.clear = setup.clearsColour;
    for (int i = 0; i < 4; ++i)
      descriptor.clearColour[i] = setup.clearColour[i];
  }
  // Either test attaches both depth and stencil, each falling back to the default depth-stencil
  // texture when the setup names no target.
  if (setup.depthTestEnabled || setup.stencilTestEnabled)
  {
    descriptor.depth.texture =
        setup.depthTarget ? sharedMetalTextureOf(setup.depthTarget) : metalutil::defaultDepthStencilTexture();
    descriptor.depth.clear = setup.clearsDepth;
    descriptor.clearDepth = setup.clearDepth;
    descriptor.stencil.texture = setup.stencilTarget ? sharedMetalTextureOf(setup.stencilTarget)
                                                     : metalutil::defaultDepthStencilTexture();
    descriptor.stencil.clear = setup.clearsStencil;
    descriptor.clearStencil = static_cast<std::uint32_t>(clampTo(setup.clearStencil, 0, 0xFFFFFFFF));
  }
  // The size is kept for assignScissorRect, which clamps against it and flips y with the height.
  const mtl::Texture* colour = descriptor.colour.texture.get();
  targetWidth = colour ? colour->width() : 0;
  targetHeight = colour ? colour->height() : 0;
  encoder = std::make_unique<mtl::RenderCommandEncoder>(descriptor);
  ++openedPasses;
}

// The reference is kept even with no open pass, but the state reaches only the encoder open now,
// so a pipeline has to be assigned after openRenderPass and again whenever a new encoder is made.
void CommandBufferMTL::assignRenderPipeline(RenderPipeline* pipeline)
{
  swapHeld(renderPipeline, pipeline);
  if (!encoder)
    return;
  const auto* pipelineMTL = dynamic_cast<const RenderPipelineMTL*>(pipeline);
  encoder->setRenderPipelineState(pipelineMTL ? pipelineMTL->readCurrentState() : nullptr);
}

void CommandBufferMTL::assignViewport(std::int32_t x, std::int32_t y, std::uint32_t width,
                                      std::uint32_t height)
{
  if (encoder)
    encoder->setViewport(x, y, width, height);
}

void CommandBufferMTL::assignScissorRect(bool enabled, float x, float y, float width, float height)
{
  if (!encoder)
    return;
  const std::int64_t w = targetWidth;
  const std::int64_t h = targetHeight;
  if (!enabled)
  {
    encoder->setScissorRect(0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    return;
  }
  // Clamped to the target in top-left terms, then given to GL from the bottom.
  const std::int64_t left = clampTo(x, 0, w);
  const std::int64_t right = clampTo(x + width, 0, w);
  // For a target 80 high with y -10 and height 40, top is 80 - 40 + 10 = 50 and bottom is 90,
  // clamped to 80; GL then gets y 80 - 80 = 0 and height 80 - 50 = 30, the part inside the target.
  const std::int64_t top = clampTo(static_cast<float>(h) - height - y, 0, h);
  const std::int64_t bottom = clampTo(static_cast<float>(h) - y, 0, h);
  // An empty rectangle, or one wholly outside the target, is still sent with zero size; returning
  // without the call would leave the previous scissor in force.
  if (right <= left || bottom <= top)
  {
    encoder->setScissorRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(h - top), 0, 0);
    return;
  }
  encoder->setScissorRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(h - bottom),
                          static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top));
}

void CommandBufferMTL::assignCullMode(FaceCulling mode)
{
  if (encoder)
    encoder->setCullMode(metalutil::toMetalCullMode(mode));
}

void CommandBufferMTL::assignWinding(FrontFaceWinding winding)
{
  if (encoder)
    encoder->setFrontFacingWinding(metalutil::toMetalWinding(winding));
}

// Keeps a bare pointer without a reference, so the buffer must outlive the draws that use it.
// Null, or a buffer of another class, clears the binding.
void CommandBufferMTL::assignVertexBuffer(Buffer* buffer)
{
  const auto* buffered = dynamic_cast<const BufferMTL*>(buffer);
  vertexMetalBuffer = buffered ? buffered->metalBuffer() : nullptr;
}

void CommandBufferMTL::assignProgramState(ProgramState* state)
{
  swapHeld(programState, state);
}

// Unlike the vertex buffer, this one is held by reference until closeRenderPass. Null, or a buffer
// of another class, is ignored and the earlier binding stays.
void CommandBufferMTL::assignIndexBuffer(Buffer* buffer)
{
  auto* buffered = dynamic_cast<BufferMTL*>(buffer);
  if (!buffered)
    return;
  swapHeld(indexBuffer, buffered);
  indexMetalBuffer = buffered->metalBuffer();
}

void CommandBufferMTL::assignDepthStencilState(DepthStencilState* state)
{
  depthStencilState = state;
}

// Needs both an encoder and a program state: the draw methods check the first, prepareDraw the
// second.
void CommandBufferMTL::uploadUniforms()
{
  const std::vector<unsigned char>& vertexBlock = programState->readVertexUniformBlock();
  if (!vertexBlock.empty())
    encoder->setVertexBytes(vertexBlock.data(), vertexBlock.size());
  const std::vector<unsigned char>& fragmentBlock = programState->readFragmentUniformBlock();
  if (!fragmentBlock.empty())
    encoder->setFragmentBytes(fragmentBlock.data(), fragmentBlock.size());
}

// The map key is the slot number, and only the first texture of an entry is bound to it. An entry
// with an empty list goes through the same calls with a null texture.
void CommandBufferMTL::bindTextures()
{
  for (const auto& entry : programState->readVertexTextures())
  {
    const TextureBackend* texture = entry.second.textures.empty() ? nullptr : entry.second.textures.front();
    encoder->setVertexTexture(metalTextureOf(texture), samplerStateOf(texture),
                              static_cast<std::uint32_t>(entry.first));
  }
  for (const auto& entry : programState->readFragmentTextures())
  {
    const TextureBackend* texture = entry.second.textures.empty() ? nullptr : entry.second.textures.front();
    encoder->setFragmentTexture(metalTextureOf(texture), samplerStateOf(texture),
                                static_cast<std::uint32_t>(entry.first));
  }
}

// Because the remembered state is sent here, the calls that assign it may come in any order before
// a draw, and a change between two draws takes effect at the second.
void CommandBufferMTL::prepareDraw()
{
  if (programState)
  {
    uploadUniforms();
    bindTextures();
  }
  // A state without GL state (nothing tested or written) still replaces the previous draw's.
  const auto* state = dynamic_cast<const DepthStencilStateMTL*>(depthStencilState);
  encoder->setDepthStencilState(state ? state->metalState() : nullptr);
  encoder->setStencilReferenceValues(frontStencilReference, backStencilReference);
  encoder->setVertexBuffer(vertexMetalBuffer, 0);
}

void CommandBufferMTL::drawVertices(PrimitiveKind primitive, std::uint64_t firstVertex,
                                    std::uint64_t vertexCount)
{
  if (!encoder)
    return;
  prepareDraw();
  if (!encoder->drawPrimitives(metalutil::toMetalPrimitive(primitive), firstVertex, vertexCount))
    logLine("CommandBuffer: a draw of %llu vertices from vertex %llu reads past its vertex buffer; refused",
            static_cast<unsigned long long>(vertexCount), static_cast<unsigned long long>(firstVertex));
}

void CommandBufferMTL::drawIndexed(PrimitiveKind primitive, IndexWidth width, std::uint64_t indexCount,
                                   std::uint64_t byteOffset)
{
  if (!encoder)
    return;
  prepareDraw();
  if (!encoder->drawIndexedPrimitives(metalutil::toMetalPrimitive(primitive), indexCount,
                                      metalutil::toMetalIndexType(width), indexMetalBuffer, byteOffset))
    logLine(
        "CommandBuffer: a draw of %llu indices at byte %llu reads past its index buffer or names a vertex "
        "past its vertex buffer; refused",
        static_cast<unsigned long long>(indexCount), static_cast<unsigned long long>(byteOffset));
}

// Leaves the encoder open, which is what lets openRenderPass merge consecutive equal passes. The
// program state and index buffer are let go, so the next pass must assign them again.
void CommandBufferMTL::closeRenderPass()
{
  swapHeld(indexBuffer, static_cast<BufferMTL*>(nullptr));
  indexMetalBuffer = nullptr;
  swapHeld(programState, static_cast<ProgramState*>(nullptr));
}

void CommandBufferMTL::closeFrame()
{
  // Metal requires encoding to end before the command buffer is committed.
  endEncoder();
  if (!frame)
    return;
  std::shared_ptr<mtl::Texture> drawable = DeviceMTL::currentDrawable();
  frame->present(drawable);
  // Held so that a capture handler can still read the texture after the device has forgotten the
  // drawable.
  lastDrawableTexture = drawable;
  frame->addCompletedHandler([this] { frameSemaphore.release(); });
  // Moved out so that no frame counts as open any more by the time commit runs.
  std::shared_ptr<mtl::CommandBuffer> committing = std::move(frame);
  frame.reset();
  committing->commit();
  DeviceMTL::forgetCurrentDrawable();
}

void CommandBufferMTL::readBackFrame(ReadBackCallable callable)
{
  if (!frame)
  {
    logLine("CommandBuffer: a frame capture outside a frame has nothing to read");
    callable(nullptr, 0, 0);
    return;
  }
  // The handler reads lastDrawableTexture on completion, after closeFrame has set it, so a capture
  // requested in the middle of a frame still gets that frame's drawable.
  frame->addCompletedHandler(
      [this, callable = std::move(callable)]
      {
        if (!lastDrawableTexture)
          callable(nullptr, 0, 0);
        else
          metalutil::readTextureBytes(
              0, 0, lastDrawableTexture->width(), lastDrawableTexture->height(), *lastDrawableTexture,
              [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
              { callable(bytes, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)); });
        // The device is looked up on completion, since it may have been uninstalled since the
        // request.
        if (Device* device = Device::singleton())
          device->assignFramebufferOnly(true);
      });
}

} // namespace engine::backend
