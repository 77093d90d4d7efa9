/*
 * Maps the engine's render enumerations to those of the Metal-like API and provides a few helpers
 * for its textures. The translators are plain mappings without shared state: a value they do not
 * list becomes a fixed fallback, and the two sampler translators return the caller's previous
 * value for DontCare. readTextureBytes hides two differences of memory layout, the row order of
 * render targets and the channel order of BGRA, and then calls its callable once, whether the read
 * worked or not.
 */
#include "engine/render/backend/MetalUtils.h"

namespace engine::backend::metalutil
{

namespace mtl = platform::metal;

// Several engine formats share one target: Auto is treated as BGRA8888, and RGB888 takes the
// four-byte RGBA form because Metal has no three-byte one. Callers have to expect Invalid for a
// format without a case.
mtl::PixelFormat toMetalPixelFormat(PixelFormat format)
{
  switch (format)
  {
  case PixelFormat::Auto:
  case PixelFormat::BGRA8888:
    return mtl::PixelFormat::BGRA8Unorm;
  case PixelFormat::RGBA8888:
  case PixelFormat::RGB888:
    return mtl::PixelFormat::RGBA8Unorm;
  case PixelFormat::A8:
    return mtl::PixelFormat::A8Unorm;
  case PixelFormat::PVRTC4:
    return mtl::PixelFormat::PVRTC_RGB_4BPP;
  case PixelFormat::PVRTC4A:
    return mtl::PixelFormat::PVRTC_RGBA_4BPP;
  case PixelFormat::PVRTC2:
    return mtl::PixelFormat::PVRTC_RGB_2BPP;
  case PixelFormat::PVRTC2A:
    return mtl::PixelFormat::PVRTC_RGBA_2BPP;
  // ETC2 is a superset of ETC1, so its RGB format decodes ETC1 blocks too.
  case PixelFormat::ETC:
    return mtl::PixelFormat::ETC2_RGB8;
  case PixelFormat::B5G6R5:
    return mtl::PixelFormat::B5G6R5Unorm;
  case PixelFormat::BGR5A1:
    return mtl::PixelFormat::BGR5A1Unorm;
  case PixelFormat::ABGR4:
    return mtl::PixelFormat::ABGR4Unorm;
  case PixelFormat::DepthStencil:
    return mtl::PixelFormat::Depth32Float_Stencil8;
  default:
    return mtl::PixelFormat::Invalid;
  }
}

// The switch has no default, so a compiler that checks enumerations can warn when a new
// VertexFormat lacks a case. The return after it catches values that match none.
mtl::VertexFormat toMetalVertexFormat(VertexFormat format, bool normalise)
{
  switch (format)
  {
  case VertexFormat::Float4:
    return mtl::VertexFormat::Float4;
  case VertexFormat::Float3:
    return mtl::VertexFormat::Float3;
  case VertexFormat::Float2:
    return mtl::VertexFormat::Float2;
  case VertexFormat::Float:
    return mtl::VertexFormat::Float;
  case VertexFormat::Int4:
    return mtl::VertexFormat::Int4;
  case VertexFormat::Int3:
    return mtl::VertexFormat::Int3;
  case VertexFormat::Int2:
    return mtl::VertexFormat::Int2;
  case VertexFormat::Int:
    return mtl::VertexFormat::Int;
  case VertexFormat::UShort4:
    return mtl::VertexFormat::UShort4;
  case VertexFormat::UShort2:
    return mtl::VertexFormat::UShort2;
  case VertexFormat::UByte4:
    // With normalise a byte of 255 reaches the shader as 1.0; without it the number stays 255.
    return normalise ? mtl::VertexFormat::UChar4Normalized : mtl::VertexFormat::UChar4;
  }
  return mtl::VertexFormat::Float4;
}

mtl::BlendFactor toMetalBlendFactor(BlendFactor factor)
{
  switch (factor)
  {
  case BlendFactor::Zero:
    return mtl::BlendFactor::Zero;
  case BlendFactor::One:
    return mtl::BlendFactor::One;
  case BlendFactor::SourceColour:
    return mtl::BlendFactor::SourceColor;
  case BlendFactor::OneMinusSourceColour:
    return mtl::BlendFactor::OneMinusSourceColor;
  case BlendFactor::SourceAlpha:
    return mtl::BlendFactor::SourceAlpha;
  case BlendFactor::OneMinusSourceAlpha:
    return mtl::BlendFactor::OneMinusSourceAlpha;
  case BlendFactor::DestinationColour:
    return mtl::BlendFactor::DestinationColor;
  case BlendFactor::OneMinusDestinationColour:
    return mtl::BlendFactor::OneMinusDestinationColor;
  case BlendFactor::DestinationAlpha:
    return mtl::BlendFactor::DestinationAlpha;
  case BlendFactor::OneMinusDestinationAlpha:
    return mtl::BlendFactor::OneMinusDestinationAlpha;
  // The constant alpha of the blend colour, not zero: a zero factor would silently drop the term.
  case BlendFactor::ConstantAlpha:
    return mtl::BlendFactor::BlendAlpha;
  case BlendFactor::SourceAlphaSaturate:
    return mtl::BlendFactor::SourceAlphaSaturated;
  case BlendFactor::OneMinusConstantAlpha:
    return mtl::BlendFactor::OneMinusBlendAlpha;
  case BlendFactor::BlendColour:
    return mtl::BlendFactor::BlendColor;
  }
  // Reached for a value without a case above; Zero takes that operand out of the blend.
  return mtl::BlendFactor::Zero;
}

mtl::BlendOperation toMetalBlendOperation(BlendOperation operation)
{
  switch (operation)
  {
  case BlendOperation::Subtract:
    return mtl::BlendOperation::Subtract;
  case BlendOperation::ReverseSubtract:
    return mtl::BlendOperation::ReverseSubtract;
  default:
    return mtl::BlendOperation::Add;
  }
}

mtl::ColorWriteMask toMetalWriteMask(ColourWriteMask mask)
{
  // The mask is a set of bits, so each channel is tested and added by itself: red with alpha gives
  // Red and Alpha, and a mask with none of the four bits stays None, which writes no colour.
  const auto bits = static_cast<std::int32_t>(mask);
  auto result = mtl::ColorWriteMask::None;
  if (bits & static_cast<std::int32_t>(ColourWriteMask::Red))
    result = result | mtl::ColorWriteMask::Red;
  if (bits & static_cast<std::int32_t>(ColourWriteMask::Green))
    result = result | mtl::ColorWriteMask::Green;
  if (bits & static_cast<std::int32_t>(ColourWriteMask::Blue))
    result = result | mtl::ColorWriteMask::Blue;
  if (bits & static_cast<std::int32_t>(ColourWriteMask::Alpha))
    result = result | mtl::ColorWriteMask::Alpha;
  return result;
}

mtl::CompareFunction toMetalCompareFunction(CompareRule rule)
{
  switch (rule)
  {
  case CompareRule::Less:
    return mtl::CompareFunction::Less;
  case CompareRule::LessEqual:
    return mtl::CompareFunction::LessEqual;
  case CompareRule::Greater:
    return mtl::CompareFunction::Greater;
  case CompareRule::GreaterEqual:
    return mtl::CompareFunction::GreaterEqual;
  case CompareRule::Equal:
    return mtl::CompareFunction::Equal;
  case CompareRule::NotEqual:
    return mtl::CompareFunction::NotEqual;
  case CompareRule::Always:
    return mtl::CompareFunction::Always;
  // An unlisted rule ends here as well, and its test then rejects every fragment.
  default:
    return mtl::CompareFunction::Never;
  }
}

mtl::StencilOperation toMetalStencilOperation(StencilAction action)
{
  switch (action)
  {
  case StencilAction::Zero:
    return mtl::StencilOperation::Zero;
  case StencilAction::Replace:
    return mtl::StencilOperation::Replace;
  case StencilAction::Invert:
    return mtl::StencilOperation::Invert;
  case StencilAction::IncrementWrap:
    return mtl::StencilOperation::IncrementWrap;
  case StencilAction::DecrementWrap:
    return mtl::StencilOperation::DecrementWrap;
  // Keep leaves the stored stencil value untouched, so an unlisted action has no effect.
  default:
    return mtl::StencilOperation::Keep;
  }
}

mtl::CullMode toMetalCullMode(FaceCulling culling)
{
  switch (culling)
  {
  case FaceCulling::Back:
    return mtl::CullMode::Back;
  case FaceCulling::Front:
    return mtl::CullMode::Front;
  default:
    return mtl::CullMode::None;
  }
}

mtl::Winding toMetalWinding(FrontFaceWinding winding)
{
  return winding == FrontFaceWinding::Clockwise ? mtl::Winding::Clockwise : mtl::Winding::CounterClockwise;
}

mtl::PrimitiveType toMetalPrimitive(PrimitiveKind primitive)
{
  switch (primitive)
  {
  case PrimitiveKind::Point:
    return mtl::PrimitiveType::Point;
  case PrimitiveKind::Line:
    return mtl::PrimitiveType::Line;
  case PrimitiveKind::LineStrip:
    return mtl::PrimitiveType::LineStrip;
  case PrimitiveKind::TriangleStrip:
    return mtl::PrimitiveType::TriangleStrip;
  default:
    return mtl::PrimitiveType::Triangle;
  }
}

mtl::IndexType toMetalIndexType(IndexWidth width)
{
  // The width must match the index buffer: U16 means two bytes an index, and any other value is
  // read as four.
  return width == IndexWidth::U16 ? mtl::IndexType::UInt16 : mtl::IndexType::UInt32;
}

// The result describes filtering within one level. The mipmap half of a name is dropped, so
// LinearMipmapNearest and LinearMipmapLinear both give Linear, and the choice between levels is
// not carried by this value.
mtl::SamplerMinMagFilter toMetalFilter(SamplerFilter filter, mtl::SamplerMinMagFilter previous)
{
  switch (filter)
  {
  case SamplerFilter::Linear:
  case SamplerFilter::LinearMipmapLinear:
  case SamplerFilter::LinearMipmapNearest:
    return mtl::SamplerMinMagFilter::Linear;
  case SamplerFilter::DontCare:
    return previous;
  default:
    return mtl::SamplerMinMagFilter::Nearest;
  }
}

mtl::SamplerAddressMode toMetalAddressMode(SamplerAddressMode mode, mtl::SamplerAddressMode previous)
{
  switch (mode)
  {
  case SamplerAddressMode::MirrorRepeat:
    return mtl::SamplerAddressMode::MirrorRepeat;
  case SamplerAddressMode::ClampToEdge:
    return mtl::SamplerAddressMode::ClampToEdge;
  case SamplerAddressMode::DontCare:
    return previous;
  default:
    return mtl::SamplerAddressMode::Repeat;
  }
}

mtl::VertexStepFunction toMetalStepFunction(VertexStepMode mode)
{
  return mode == VertexStepMode::PerVertex ? mtl::VertexStepFunction::PerVertex
                                           : mtl::VertexStepFunction::PerInstance;
}

} // namespace engine::backend::metalutil

#include "platform/metal/MetalDevice.h"

#include <utility>
#include <vector>

namespace engine::backend::metalutil
{

std::shared_ptr<platform::metal::Texture> defaultDepthStencilTexture()
{
  return platform::metal::Layer::shared().depthStencilTexture();
}

// The smaller levels are derived from the base level, so this belongs after the last write to it.
void encodeMipLevels(platform::metal::Texture& texture)
{
  texture.generateMipmaps();
}

// The y coordinate counts from the top row, as the delivered rows do. For a render target the
// region is mirrored before the read and its rows are reversed afterwards; other textures keep
// their row order. The pointer handed to the callable belongs to a local vector, so the callable
// must copy what it wants to keep.
void readTextureBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      const platform::metal::Texture& texture, const ReadBytesCallable& callable)
{
  std::vector<unsigned char> bytes;
  // A rendered target's rows count from the bottom in GL memory.
  const bool rendered = texture.isRenderTarget();
  // In a texture 100 rows high, y 10 with height 20 is read from memory row 70. The two
  // comparisons keep the unsigned subtractions from wrapping; a region that does not fit passes
  // its y on unchanged.
  const std::uint32_t memoryY =
      rendered && y <= texture.height() && height <= texture.height() - y ? texture.height() - y - height : y;
  if (!texture.readBytes(x, memoryY, width, height, 0, bytes))
  {
    // The requested size is reported on failure too, and the return keeps the callable from
    // running a second time.
    callable(nullptr, width, height);
    return;
  }
  // The row size comes from the bytes delivered, so the flip needs no table of pixel sizes, and
  // the test avoids dividing by zero. For height 4 the loop swaps rows 0 and 3, then 1 and 2.
  const std::size_t rowBytes = height == 0 ? 0 : bytes.size() / height;
  // Rendered targets lie bottom row first in GL memory; deliver them top row first.
  if (rendered)
    for (std::uint32_t top = 0, bottom = height ? height - 1 : 0; top < bottom; ++top, --bottom)
      std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                       bytes.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                       bytes.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  // Exchanging bytes 0 and 2 of each four-byte pixel turns blue, green, red, alpha into red,
  // green, blue, alpha. The loop bound stops before an incomplete last pixel.
  if (texture.pixelFormat() == platform::metal::PixelFormat::BGRA8Unorm)
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
      std::swap(bytes[i], bytes[i + 2]);
  callable(bytes.data(), width, height);
}

} // namespace engine::backend::metalutil
