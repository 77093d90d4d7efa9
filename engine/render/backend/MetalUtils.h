// Translation of the backend's codes into the values of the Metal-like graphics API.
#pragma once

#include "engine/render/backend/Types.h"
#include "platform/metal/MetalTypes.h"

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

} // namespace engine::backend::metalutil
