// Translation of the backend's codes into the values of the Metal-like graphics API.
#pragma once

#include "engine/render/backend/Types.h"
#include "platform/metal/MetalTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::metal
{
class Texture;
}

namespace engine::backend::metalutil
{

// Invalid for formats the API cannot hold (None, codes outside 0-24 included).
platform::metal::PixelFormat toMetalPixelFormat(PixelFormat format);
// The normalise flag matters for UByte4 only.
platform::metal::VertexFormat toMetalVertexFormat(VertexFormat format, bool normalise);
platform::metal::BlendFactor toMetalBlendFactor(BlendFactor factor);
platform::metal::BlendOperation toMetalBlendOperation(BlendOperation operation);
// Every combination of channels is written as asked.
platform::metal::ColorWriteMask toMetalWriteMask(ColourWriteMask mask);
platform::metal::CompareFunction toMetalCompareFunction(CompareRule rule);
platform::metal::StencilOperation toMetalStencilOperation(StencilAction action);
platform::metal::CullMode toMetalCullMode(FaceCulling culling);
platform::metal::Winding toMetalWinding(FrontFaceWinding winding);
platform::metal::PrimitiveType toMetalPrimitive(PrimitiveKind primitive);
platform::metal::IndexType toMetalIndexType(IndexWidth width);
// DontCare keeps the previous value.
platform::metal::SamplerMinMagFilter toMetalFilter(SamplerFilter filter,
                                                   platform::metal::SamplerMinMagFilter previous);
platform::metal::SamplerAddressMode toMetalAddressMode(SamplerAddressMode mode,
                                                       platform::metal::SamplerAddressMode previous);
platform::metal::VertexStepFunction toMetalStepFunction(VertexStepMode mode);

// The depth-stencil texture of the drawable's size, for passes without their own.
std::shared_ptr<platform::metal::Texture> defaultDepthStencilTexture();
void encodeMipLevels(platform::metal::Texture& texture);

// Receives texels (top row first; BGRA read back as RGBA), the width and the height. Bytes are null
// when the read failed.
using ReadBytesCallable = std::function<void(const unsigned char*, std::uint64_t, std::uint64_t)>;
// Reads a region of level 0 of slice 0 and hands it to the callable.
void readTextureBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      const platform::metal::Texture& texture, const ReadBytesCallable& callable);

} // namespace engine::backend::metalutil
