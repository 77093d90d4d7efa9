// The value sets of the Metal-like graphics API that the engine's backend translates its codes into.
#pragma once

#include <cstdint>

namespace platform::metal
{

// Values count up from 0, so a zero-initialised format is Invalid. They are this code's own
// numbers (RGBA8Unorm is 2 here, 70 in Metal), so a real Metal call needs a mapping, not a cast.
enum class PixelFormat : std::uint32_t
{
  Invalid,
  A8Unorm,
  RGBA8Unorm,
  BGRA8Unorm,
  B5G6R5Unorm,
  ABGR4Unorm,
  BGR5A1Unorm,
  PVRTC_RGB_2BPP,
  PVRTC_RGBA_2BPP,
  PVRTC_RGB_4BPP,
  PVRTC_RGBA_4BPP,
  ETC2_RGB8,
  Depth32Float_Stencil8,
};

// Unlike PixelFormat, this set has no invalid value: zero already means Float.
enum class VertexFormat : std::uint32_t
{
  Float,
  Float2,
  Float3,
  Float4,
  Int,
  Int2,
  Int3,
  Int4,
  UShort2,
  UShort4,
  UChar4,
  UChar4Normalized,
};

enum class BlendFactor : std::uint32_t
{
  Zero,
  One,
  SourceColor,
  OneMinusSourceColor,
  SourceAlpha,
  OneMinusSourceAlpha,
  DestinationColor,
  OneMinusDestinationColor,
  DestinationAlpha,
  OneMinusDestinationAlpha,
  SourceAlphaSaturated,
  BlendColor,
  OneMinusBlendColor,
  BlendAlpha,
  OneMinusBlendAlpha,
};

enum class BlendOperation : std::uint32_t
{
  Add,
  Subtract,
  ReverseSubtract,
  Min,
  Max,
};

// A bit set, one bit per channel.
enum class ColorWriteMask : std::uint32_t
{
  None = 0,
  // Red holds the highest bit. A mask that gives red bit 0 must be mapped bit by bit, since its
  // 0x1 would read as Alpha here.
  Red = 0x8,
  Green = 0x4,
  Blue = 0x2,
  Alpha = 0x1,
  All = 0xF,
};

// A scoped enum has no built-in |, so masks are joined through the underlying integers: Red |
// Alpha is 0x8 | 0x1 = 0x9.
constexpr ColorWriteMask operator|(ColorWriteMask a, ColorWriteMask b)
{
  return static_cast<ColorWriteMask>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

enum class CompareFunction : std::uint32_t
{
  Never,
  Less,
  Equal,
  LessEqual,
  Greater,
  NotEqual,
  GreaterEqual,
  Always,
};

// The clamp forms stop at the ends of the range, the wrap forms go round: in an 8-bit stencil, 255
// plus one stays 255 or becomes 0.
enum class StencilOperation : std::uint32_t
{
  Keep,
  Zero,
  Replace,
  IncrementClamp,
  DecrementClamp,
  Invert,
  IncrementWrap,
  DecrementWrap,
};

enum class CullMode : std::uint32_t
{
  None,
  Front,
  Back,
};

enum class Winding : std::uint32_t
{
  Clockwise,
  CounterClockwise,
};

enum class PrimitiveType : std::uint32_t
{
  Point,
  Line,
  LineStrip,
  Triangle,
  TriangleStrip,
};

enum class IndexType : std::uint32_t
{
  UInt16,
  UInt32,
};

enum class SamplerMinMagFilter : std::uint32_t
{
  Nearest,
  Linear,
};

enum class SamplerAddressMode : std::uint32_t
{
  ClampToEdge,
  MirrorClampToEdge,
  Repeat,
  MirrorRepeat,
  ClampToZero,
};

// Zero means Constant, so a zero-initialised step function does not advance per vertex.
enum class VertexStepFunction : std::uint32_t
{
  Constant,
  PerVertex,
  PerInstance,
};

} // namespace platform::metal

namespace platform::metal
{

enum class TextureKind : std::uint32_t
{
  Type2D,
  TypeCube,
};

enum class ShaderKind : std::uint32_t
{
  Vertex,
  Fragment,
};

// Basic type codes of reflected uniforms, as the backend's reflection tables expect them.
enum class BasicType : std::int32_t
{
  Float = 0,
  Int = 1,
  Bool = 2,
  Sampler = 3,
};

} // namespace platform::metal
