/*
 * Turns a draw's program, vertex layout, blending and attachment formats into a Metal pipeline
 * state. prepareFor hashes the setup into a key and reuses the state cached under it; otherwise it
 * fills in a descriptor, builds the state and caches it. formatsOf feeds both the key and the
 * descriptor, so the two agree on the formats. A failed build leaves no current state and no cache
 * entry, so the next call with the same setup tries again.
 */
#include "engine/render/backend/RenderPipelineMTL.h"

#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/MetalUtils.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/ShaderModuleMTL.h"
#include "engine/render/backend/TextureBackend.h"
#include "platform/metal/MetalDevice.h"

#include <cstring>
#include <xxhash.h>

namespace engine::backend
{
namespace
{

namespace mtl = platform::metal;

struct AttachmentFormats
{
  PixelFormat colour = PixelFormat::Auto;
  PixelFormat depth = PixelFormat::None;
  PixelFormat stencil = PixelFormat::None;
};

// Without a wanted colour target the colour format stays Auto. Enabling either the depth or the
// stencil test sets both of those formats, with DepthStencil used where a target is absent; with
// both tests off they are None.
AttachmentFormats formatsOf(const PassSetup& pass)
{
  AttachmentFormats formats;
  if (pass.colourTargetWanted && pass.colourTarget)
    formats.colour = pass.colourTarget->readPixelFormat();
  if (pass.depthTestEnabled || pass.stencilTestEnabled)
  {
    formats.depth = pass.depthTarget ? pass.depthTarget->readPixelFormat() : PixelFormat::DepthStencil;
    formats.stencil = pass.stencilTarget ? pass.stencilTarget->readPixelFormat() : PixelFormat::DepthStencil;
  }
  return formats;
}

// A null module, or one of another type, gives a null function.
std::shared_ptr<mtl::Function> functionOf(ShaderModule* module)
{
  const auto* compiled = dynamic_cast<const ShaderModuleMTL*>(module);
  return compiled ? compiled->readFunction() : nullptr;
}

} // namespace

std::uint32_t RenderPipelineMTL::keyOf(const PipelineSetup& pipelineSetup, const PassSetup& passSetup)
{
  // Starts as zeros because all 192 bytes are hashed, while the fields fill 188: 16 for shader
  // hashes, 128 for attributes, 12 for formats, 4 for the blending flag and 28 for the blend
  // values. A new field must fit in the last 4 bytes or the array has to grow, since put does not
  // check.
  unsigned char record[192] = {};
  unsigned char* at = record;
  auto put = [&at](const void* value, std::size_t size)
  {
    std::memcpy(at, value, size);
    at += size;
  };
  Program* program = pipelineSetup.programState ? pipelineSetup.programState->readProgram() : nullptr;
  // Shaders enter the key by hash, not by pointer, so different programs whose modules carry equal
  // hashes can share a state. An absent program or module counts as 0.
  const std::uint64_t vertexHash =
      program && program->readVertexShader() ? program->readVertexShader()->readHash() : 0;
  const std::uint64_t fragmentHash =
      program && program->readFragmentShader() ? program->readFragmentShader()->readHash() : 0;
  put(&vertexHash, 8);
  put(&fragmentHash, 8);
  std::uint32_t words[32] = {};
  if (pipelineSetup.programState)
  {
    const VertexLayout& layout = *pipelineSetup.programState->readVertexLayout();
    std::size_t i = 0;
    for (const auto& entry : layout.readAttributes())
    {
      // Keeps the loop from writing past the end of words.
      if (i == 32)
        break;
      const VertexAttribute& attribute = entry.second;
      // One word per attribute: step mode in bit 31, stride in bits 16 to 30, offset in bits 6 to
      // 15, format in bits 1 to 5, normalise in bit 0. Per-vertex data with stride 24, offset 12,
      // format code 2 and normalise set gives 0x00180305.
      words[i++] = (layout.readStepMode() == VertexStepMode::PerInstance ? 1u << 31 : 0u) |
                   ((static_cast<std::uint32_t>(layout.readStride()) & 0x7FFF) << 16) |
                   ((static_cast<std::uint32_t>(attribute.offset) & 0x3FF) << 6) |
                   ((static_cast<std::uint32_t>(attribute.format) & 0x1F) << 1) |
                   (attribute.normalise ? 1u : 0u);
    }
  }
  put(words, sizeof words);
  const AttachmentFormats formats = formatsOf(passSetup);
  const std::int32_t formatValues[3] = {static_cast<std::int32_t>(formats.colour),
                                        static_cast<std::int32_t>(formats.depth),
                                        static_cast<std::int32_t>(formats.stencil)};
  put(formatValues, sizeof formatValues);
  const BlendSetup& blend = pipelineSetup.blend;
  const std::uint32_t blendingOn = blend.blendingOn ? 1 : 0;
  put(&blendingOn, 4);
  const std::int32_t blendValues[7] = {
      static_cast<std::int32_t>(blend.writeMask),         static_cast<std::int32_t>(blend.colourOperation),
      static_cast<std::int32_t>(blend.alphaOperation),    static_cast<std::int32_t>(blend.sourceColour),
      static_cast<std::int32_t>(blend.destinationColour), static_cast<std::int32_t>(blend.sourceAlpha),
      static_cast<std::int32_t>(blend.destinationAlpha)};
  put(blendValues, sizeof blendValues);
  return XXH32(record, sizeof record, 0);
}

void RenderPipelineMTL::prepareFor(const PipelineSetup& pipelineSetup, const PassSetup& passSetup)
{
  const std::uint32_t key = keyOf(pipelineSetup, passSetup);
  lastKey = key;
  const auto found = cache.find(key);
  if (found != cache.end())
  {
    current = found->second;
    return;
  }
  // Lets go of the previous draw's state first, so that an early return or a failed build does not
  // leave it current.
  current.reset();
  Program* program = pipelineSetup.programState ? pipelineSetup.programState->readProgram() : nullptr;
  if (!program)
    return;
  mtl::RenderPipelineDescriptor descriptor;
  descriptor.vertexFunction = functionOf(program->readVertexShader());
  descriptor.fragmentFunction = functionOf(program->readFragmentShader());
  const VertexLayout& layout = *pipelineSetup.programState->readVertexLayout();
  // With a stride of 0 the vertex descriptor keeps its defaults.
  if (layout.readStride() != 0)
  {
    descriptor.vertexDescriptor.present = true;
    descriptor.vertexDescriptor.stride = layout.readStride();
    descriptor.vertexDescriptor.stepFunction = metalutil::toMetalStepFunction(layout.readStepMode());
    for (const auto& entry : layout.readAttributes())
    {
      const VertexAttribute& attribute = entry.second;
      // The location indexes the descriptor's slots, so an attribute past the last slot is
      // skipped.
      if (attribute.location >= descriptor.vertexDescriptor.attributes.size())
        continue;
      mtl::VertexAttributeDescriptor& slot = descriptor.vertexDescriptor.attributes[attribute.location];
      slot.used = true;
      slot.format = metalutil::toMetalVertexFormat(attribute.format, attribute.normalise);
      slot.offset = attribute.offset;
    }
  }
  const AttachmentFormats formats = formatsOf(passSetup);
  const BlendSetup& blend = pipelineSetup.blend;
  mtl::ColourAttachmentDescriptor& colour = descriptor.colourAttachment;
  colour.pixelFormat = metalutil::toMetalPixelFormat(formats.colour);
  colour.blendingEnabled = blend.blendingOn;
  colour.writeMask = metalutil::toMetalWriteMask(blend.writeMask);
  colour.rgbBlendOperation = metalutil::toMetalBlendOperation(blend.colourOperation);
  colour.alphaBlendOperation = metalutil::toMetalBlendOperation(blend.alphaOperation);
  colour.sourceRGBBlendFactor = metalutil::toMetalBlendFactor(blend.sourceColour);
  colour.destinationRGBBlendFactor = metalutil::toMetalBlendFactor(blend.destinationColour);
  colour.sourceAlphaBlendFactor = metalutil::toMetalBlendFactor(blend.sourceAlpha);
  colour.destinationAlphaBlendFactor = metalutil::toMetalBlendFactor(blend.destinationAlpha);
  descriptor.depthAttachmentPixelFormat = metalutil::toMetalPixelFormat(formats.depth);
  descriptor.stencilAttachmentPixelFormat = metalutil::toMetalPixelFormat(formats.stencil);
  std::string error;
  current = mtl::RenderPipelineState::make(descriptor, &error);
  if (!current)
  {
    logLine("Can not create renderpipeline state: %s", error.c_str());
    return;
  }
  // Reached only after a miss, so the key is new. Entries are not removed, so a built state lives
  // at least as long as this object.
  cache.emplace(key, current);
}

} // namespace engine::backend
