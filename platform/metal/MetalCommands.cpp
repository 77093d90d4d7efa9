/*
 * Turns a pass descriptor into a bound framebuffer and its draws into immediate GL calls. GL state
 * outlives an encoder, so the constructor first resets what an earlier pass may have left. A
 * pipeline state has to be set before vertex buffers and uniform bytes, because these are handed
 * to the pipeline held at that moment. Depth and stencil settings are merely stored and reach GL
 * at the next draw, which first checks that what it would read lies inside the buffers.
 */
#include "platform/metal/MetalCommands.h"

#include "platform/metal/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::metal
{
namespace
{

GLenum toGLCompare(CompareFunction function)
{
  switch (function)
  {
  case CompareFunction::Never:
    return GL_NEVER;
  case CompareFunction::Less:
    return GL_LESS;
  case CompareFunction::Equal:
    return GL_EQUAL;
  case CompareFunction::LessEqual:
    return GL_LEQUAL;
  case CompareFunction::Greater:
    return GL_GREATER;
  case CompareFunction::NotEqual:
    return GL_NOTEQUAL;
  case CompareFunction::GreaterEqual:
    return GL_GEQUAL;
  case CompareFunction::Always:
  default:
    return GL_ALWAYS;
  }
}

GLenum toGLStencilOp(StencilOperation operation)
{
  switch (operation)
  {
  case StencilOperation::Zero:
    return GL_ZERO;
  case StencilOperation::Replace:
    return GL_REPLACE;
  // GL_INCR and GL_DECR stop at the largest stencil value and at 0; the wrapping forms have names
  // of their own.
  case StencilOperation::IncrementClamp:
    return GL_INCR;
  case StencilOperation::DecrementClamp:
    return GL_DECR;
  case StencilOperation::Invert:
    return GL_INVERT;
  case StencilOperation::IncrementWrap:
    return GL_INCR_WRAP;
  case StencilOperation::DecrementWrap:
    return GL_DECR_WRAP;
  case StencilOperation::Keep:
  default:
    return GL_KEEP;
  }
}

GLenum toGLPrimitive(PrimitiveType primitive)
{
  switch (primitive)
  {
  case PrimitiveType::Point:
    return GL_POINTS;
  case PrimitiveType::Line:
    return GL_LINES;
  case PrimitiveType::LineStrip:
    return GL_LINE_STRIP;
  case PrimitiveType::TriangleStrip:
    return GL_TRIANGLE_STRIP;
  case PrimitiveType::Triangle:
  default:
    return GL_TRIANGLES;
  }
}

// The read mask is applied to both the reference and the stored value before they are compared:
// reference 0x13 with read mask 0x0F compares as 0x03. The write mask limits which bits the chosen
// operation may change.
void applyFace(GLenum face, const StencilDescriptor& stencil, std::uint32_t reference)
{
  glStencilFuncSeparate(face, toGLCompare(stencil.stencilCompareFunction), static_cast<GLint>(reference),
                        stencil.readMask);
  glStencilOpSeparate(face, toGLStencilOp(stencil.stencilFailureOperation),
                      toGLStencilOp(stencil.depthFailureOperation),
                      toGLStencilOp(stencil.depthStencilPassOperation));
  glStencilMaskSeparate(face, stencil.writeMask);
}

// Name 0 unbinds, and a texture that is not valid is treated like null. With sampler 0 the
// texture's own parameters apply.
void bindTexture(const Texture* texture, const SamplerState* sampler, std::uint32_t unit)
{
  glBindTextureUnit(unit, texture && texture->valid() ? texture->name() : 0);
  glBindSampler(unit, sampler ? sampler->name() : 0);
}

} // namespace

RenderCommandEncoder::RenderCommandEncoder(const RenderPassDescriptor& descriptor)
{
  glCreateFramebuffers(1, &framebuffer);
  const Texture* colour = descriptor.colour.texture.get();
  const Texture* depth = descriptor.depth.texture.get();
  const Texture* stencil = descriptor.stencil.texture.get();
  // The colour texture alone gives the pass its size. Without one the draw buffer is switched off,
  // as fragment colours have nowhere to go.
  if (colour && colour->valid())
  {
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colour->name(), 0);
    width = colour->width();
    height = colour->height();
  }
  else
    glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
  // One texture serving as both depth and stencil goes to the combined attachment point; different
  // textures are attached one by one.
  if (depth && depth == stencil && depth->valid())
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, depth->name(), 0);
  else
  {
    if (depth && depth->valid())
      glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, depth->name(), 0);
    if (stencil && stencil->valid())
      glNamedFramebufferTexture(framebuffer, GL_STENCIL_ATTACHMENT, stencil->name(), 0);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Clears ignore the draw state: open every mask and the whole target first.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFF);
  if (colour && descriptor.colour.clear)
  {
    const GLfloat value[4] = {
        static_cast<GLfloat>(descriptor.clearColour[0]), static_cast<GLfloat>(descriptor.clearColour[1]),
        static_cast<GLfloat>(descriptor.clearColour[2]), static_cast<GLfloat>(descriptor.clearColour[3])};
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, value);
  }
  if (depth && descriptor.depth.clear)
  {
    const GLfloat value = static_cast<GLfloat>(descriptor.clearDepth);
    glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &value);
  }
  if (stencil && descriptor.stencil.clear)
  {
    const GLint value = static_cast<GLint>(descriptor.clearStencil);
    glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
  }
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // No culling and clockwise front faces are Metal's defaults, whereas GL itself starts with
  // counter-clockwise fronts.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  // The stored settings are still the defaults here, so this closes the depth mask that was opened
  // for the clears.
  applyDepthStencil();
}

RenderCommandEncoder::~RenderCommandEncoder()
{
  endEncoding();
}

void RenderCommandEncoder::endEncoding()
{
  if (ended)
    return;
  // Set before anything else, so the destructor does nothing after an explicit call.
  ended = true;
  if (!hasContext())
    return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
}

// Applies program, vertex array, blending and colour mask at once, and shares ownership so that
// the state lives as long as the encoder uses it. After a null state, draws do nothing and still
// return true.
void RenderCommandEncoder::setRenderPipelineState(std::shared_ptr<RenderPipelineState> state)
{
  pipeline = std::move(state);
  if (pipeline)
    pipeline->apply();
}

void RenderCommandEncoder::setViewport(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h)
{
  glViewport(x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void RenderCommandEncoder::setScissorRect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h)
{
  // Scissoring then stays on for the rest of the pass; the next encoder's constructor turns it
  // off.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void RenderCommandEncoder::setCullMode(CullMode mode)
{
  if (mode == CullMode::None)
  {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
}

void RenderCommandEncoder::setFrontFacingWinding(Winding winding)
{
  glFrontFace(winding == Winding::Clockwise ? GL_CW : GL_CCW);
}

// The buffer is not owned: it must live until the last draw that uses it, because each draw asks
// it for its length. The offset is kept for the same check.
void RenderCommandEncoder::setVertexBuffer(const Buffer* buffer, std::uint64_t offset)
{
  vertexBuffer = buffer;
  vertexBufferOffset = offset;
  if (pipeline)
    pipeline->bindVertexBuffer(buffer, offset);
}

// Without a pipeline the bytes are dropped, not kept for one that is set later.
void RenderCommandEncoder::setVertexBytes(const unsigned char* bytes, std::size_t length)
{
  if (pipeline)
    pipeline->uploadUniforms(ShaderKind::Vertex, bytes, length);
}

void RenderCommandEncoder::setFragmentBytes(const unsigned char* bytes, std::size_t length)
{
  if (pipeline)
    pipeline->uploadUniforms(ShaderKind::Fragment, bytes, length);
}

// Vertex textures take the units after the fragment ones: index 2 goes to unit
// textureSlotsPerStage + 2 here and to unit 2 for a fragment texture. linkProgram points the
// samplers at the same units, so the two must change together. An index past the slots is ignored.
void RenderCommandEncoder::setVertexTexture(const Texture* texture, const SamplerState* sampler,
                                            std::uint32_t index)
{
  if (index < textureSlotsPerStage)
    bindTexture(texture, sampler, textureSlotsPerStage + index);
}

void RenderCommandEncoder::setFragmentTexture(const Texture* texture, const SamplerState* sampler,
                                              std::uint32_t index)
{
  if (index < textureSlotsPerStage)
    bindTexture(texture, sampler, index);
}

// The descriptor is copied, so the state object need not outlive this call.
void RenderCommandEncoder::setDepthStencilState(const DepthStencilState* state)
{
  depthStencilSet = state != nullptr;
  depthStencil = state ? state->descriptor() : DepthStencilDescriptor{};
}

void RenderCommandEncoder::setStencilReferenceValues(std::uint32_t front, std::uint32_t back)
{
  frontReference = front;
  backReference = back;
}

void RenderCommandEncoder::applyDepthStencil()
{
  const DepthStencilDescriptor& d = depthStencil;
  // GL writes depth only with its depth test on; an Always test with writes is Metal's meaning.
  if (d.depthCompareFunction != CompareFunction::Always || d.depthWriteEnabled)
  {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(toGLCompare(d.depthCompareFunction));
  }
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(d.depthWriteEnabled ? GL_TRUE : GL_FALSE);
  if (d.stencilEnabled)
  {
    glEnable(GL_STENCIL_TEST);
    applyFace(GL_FRONT, d.frontFaceStencil, frontReference);
    applyFace(GL_BACK, d.backFaceStencil, backReference);
  }
  else
    glDisable(GL_STENCIL_TEST);
}

// Needs a pipeline, which both draws test first. A missing vertex buffer counts as 0 bytes.
std::uint64_t RenderCommandEncoder::readableVertexCount() const
{
  return pipeline->vertexCountIn(vertexBuffer ? vertexBuffer->length() : 0, vertexBufferOffset);
}

bool RenderCommandEncoder::drawPrimitives(PrimitiveType primitive, std::uint64_t start, std::uint64_t count)
{
  if (!pipeline || count == 0)
    return true;
  const std::uint64_t readable = readableVertexCount();
  // The order of the tests keeps the arithmetic from wrapping. With 10 readable vertices, start 8
  // and count 3 are refused, as 3 exceeds 10 - 8. Once both have passed, start + count is at most
  // readable.
  if (start > readable || count > readable - start ||
      start + count > static_cast<std::uint64_t>(std::numeric_limits<GLint>::max()))
    return false;
  applyDepthStencil();
  glDrawArrays(toGLPrimitive(primitive), static_cast<GLint>(start), static_cast<GLsizei>(count));
  return true;
}

bool RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType primitive, std::uint64_t indexCount,
                                                 IndexType type, const Buffer* indexBuffer,
                                                 std::uint64_t indexBufferOffset)
{
  if (!pipeline || indexCount == 0)
    return true;
  if (!indexBuffer)
    return false;
  const std::uint64_t indexBytes = type == IndexType::UInt16 ? 2 : 4;
  // Dividing the remaining bytes avoids an overflow in indexCount * indexBytes. A 20-byte buffer
  // read from offset 8 holds 12 / 2 = 6 sixteen-bit indices.
  if (indexBufferOffset > indexBuffer->length() ||
      indexCount > (indexBuffer->length() - indexBufferOffset) / indexBytes ||
      indexCount > static_cast<std::uint64_t>(std::numeric_limits<GLsizei>::max()))
    return false;
  // Every index must name a vertex the vertex buffer holds.
  const std::uint64_t readable = readableVertexCount();
  const unsigned char* indices = indexBuffer->contents();
  std::uint64_t largest = 0;
  if (type == IndexType::UInt16)
    for (std::uint64_t i = 0; i < indexCount; ++i)
    {
      std::uint16_t index = 0;
      // Copied rather than read through a cast pointer, as the offset need not suit the alignment
      // of the index type.
      std::memcpy(&index, indices + indexBufferOffset + i * 2, 2);
      largest = std::max<std::uint64_t>(largest, index);
    }
  else
    for (std::uint64_t i = 0; i < indexCount; ++i)
    {
      std::uint32_t index = 0;
      std::memcpy(&index, indices + indexBufferOffset + i * 4, 4);
      largest = std::max<std::uint64_t>(largest, index);
    }
  // Indices count from 0, so 4 readable vertices admit 0 to 3.
  if (largest >= readable)
    return false;
  applyDepthStencil();
  pipeline->bindIndexBuffer(indexBuffer);
  // With an element buffer bound to the vertex array, GL takes the last argument as a byte offset,
  // not as an address.
  glDrawElements(toGLPrimitive(primitive), static_cast<GLsizei>(indexCount),
                 type == IndexType::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(indexBufferOffset)));
  return true;
}

void CommandBuffer::commit()
{
  if (hasContext())
  {
    glFlush();
    if (toPresent)
      Layer::shared().present(toPresent);
  }
  toPresent.reset();
  std::vector<Handler> running;
  // Swapped out before running, so a handler may add another without disturbing this loop; the new
  // one waits for the next commit. Handlers run even when there is no context.
  running.swap(handlers);
  for (Handler& handler : running)
    handler();
}

} // namespace platform::metal
