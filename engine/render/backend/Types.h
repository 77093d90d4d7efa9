// The graphics backend's vocabulary: the codes and plain records that every drawing part fills and
// that a backend implementation turns into its own values.
#pragma once

#include <cstdint>
#include <string>

namespace engine::backend
{

// Forward declarations are enough, since the records below hold only pointers to these classes.
class ProgramState;
class TextureBackend;

// Texel formats of textures, images and render targets.
enum class PixelFormat : std::int32_t
{
  None = -1,
  Auto = 0,
  BGRA8888 = 1,
  RGBA8888 = 2,
  // Metal storage takes four bytes per texel; TextureMTL accepts three-byte source texels and adds
  // an alpha of 255 to each.
  RGB888 = 3,
  RGB565 = 4,
  A8 = 5,
  I8 = 6,
  AI88 = 7,
  RGBA4444 = 8,
  RGB5A1 = 9,
  PVRTC4 = 10,
  PVRTC4A = 11,
  PVRTC2 = 12,
  PVRTC2A = 13,
  ETC = 14,
  DXT1 = 15,
  DXT3 = 16,
  DXT5 = 17,
  ATC_RGB = 18,
  ATC_EXPLICIT_ALPHA = 19,
  ATC_INTERPOLATED_ALPHA = 20,
  B5G6R5 = 21,
  BGR5A1 = 22,
  ABGR4 = 23,
  DepthStencil = 24,
};

enum class VertexFormat : std::int32_t
{
  Float4 = 0,
  Float3 = 1,
  Float2 = 2,
  Float = 3,
  Int4 = 4,
  Int3 = 5,
  Int2 = 6,
  Int = 7,
  UShort4 = 8,
  UShort2 = 9,
  UByte4 = 10,
};

enum class BlendFactor : std::int32_t
{
  Zero = 0,
  One = 1,
  SourceColour = 2,
  OneMinusSourceColour = 3,
  SourceAlpha = 4,
  OneMinusSourceAlpha = 5,
  DestinationColour = 6,
  OneMinusDestinationColour = 7,
  DestinationAlpha = 8,
  OneMinusDestinationAlpha = 9,
  ConstantAlpha = 10,
  SourceAlphaSaturate = 11,
  OneMinusConstantAlpha = 12,
  BlendColour = 13,
};

enum class BlendOperation : std::int32_t
{
  Add = 0,
  Subtract = 1,
  ReverseSubtract = 2,
};

// A bit set of the colour channels a draw writes.
enum class ColourWriteMask : std::int32_t
{
  None = 0,
  Red = 1,
  Green = 2,
  Blue = 4,
  Alpha = 8,
  All = 15,
};

// Red | Alpha gives 9, which has no enumerator of its own but is a valid value, because the
// underlying type is fixed to a 32-bit integer. Test for a channel by its bit rather than by
// comparing with the named values.
constexpr ColourWriteMask operator|(ColourWriteMask a, ColourWriteMask b)
{
  return static_cast<ColourWriteMask>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

enum class CompareRule : std::int32_t
{
  Never = 0,
  Less = 1,
  LessEqual = 2,
  Greater = 3,
  GreaterEqual = 4,
  Equal = 5,
  NotEqual = 6,
  Always = 7,
};

enum class StencilAction : std::int32_t
{
  Keep = 0,
  Zero = 1,
  Replace = 2,
  Invert = 3,
  IncrementWrap = 4,
  DecrementWrap = 5,
};

enum class FaceCulling : std::int32_t
{
  None = 0,
  Back = 1,
  Front = 2,
};

enum class FrontFaceWinding : std::int32_t
{
  Clockwise = 0,
  CounterClockwise = 1,
};

enum class PrimitiveKind : std::int32_t
{
  Point = 0,
  Line = 1,
  LineStrip = 2,
  Triangle = 3,
  TriangleStrip = 4,
};

enum class IndexWidth : std::int32_t
{
  U16 = 0,
  U32 = 1,
};

enum class BufferRole : std::int32_t
{
  Vertex = 0,
  Index = 1,
};

enum class BufferUpdate : std::int32_t
{
  Static = 0,
  Dynamic = 1,
};

enum class TextureType : std::int32_t
{
  TwoD = 0,
  Cube = 1,
};

enum class TextureUsage : std::int32_t
{
  Read = 0,
  // A texture with this usage gets Metal storage marked as a render target, and buildMipLevels
  // leaves it alone.
  RenderTarget = 2,
};

enum class SamplerFilter : std::int32_t
{
  Nearest = 0,
  NearestMipmapNearest = 1,
  NearestMipmapLinear = 2,
  Linear = 3,
  LinearMipmapLinear = 4,
  LinearMipmapNearest = 5,
  // Keeps the filter the texture's sampler had before; when the very first setup says DontCare,
  // SamplerMemory's Nearest applies.
  DontCare = 6,
};

enum class SamplerAddressMode : std::int32_t
{
  Repeat = 0,
  MirrorRepeat = 1,
  ClampToEdge = 2,
  // Keeps the earlier mode of the same axis, starting from ClampToEdge when there was none.
  DontCare = 3,
};

enum class ShaderStage : std::int32_t
{
  Vertex = 0,
  Fragment = 1,
  VertexAndFragment = 2,
};

enum class VertexStepMode : std::int32_t
{
  PerVertex = 0,
  PerInstance = 1,
};

// Built-in uniforms every shader module looks up by name once.
enum class StandardUniform : std::int32_t
{
  MvpMatrix = 0,
  Texture = 1,
  Texture1 = 2,
  TextColour = 5,
  EffectType = 6,
  EffectColour = 7,
};
// One above the highest code, EffectColour with 7, so an array of this size can be indexed by
// code; codes 3 and 4 have no name and leave gaps.
constexpr int standardUniformCount = 8;

enum class StandardAttribute : std::int32_t
{
  Position = 0,
  Colour = 1,
  TexCoord = 2,
};
// Larger than the number of named codes, so a loop that runs up to it meets values 3 to 5, which
// have no enumerator.
constexpr int standardAttributeCount = 6;

// Questions put to DeviceInfo::supportsFeature.
enum class DeviceFeature : std::int32_t
{
  Etc1 = 0,
  S3tc = 1,
  AmdCompressed = 2,
  Pvrtc = 3,
  Bgra8888 = 4,
  DiscardFramebuffer = 5,
  PackedDepthStencil = 6,
  VertexArrayObject = 7,
  MapBuffer = 8,
  Depth24 = 9,
  Astc = 10,
};

enum class UniformBasicType : std::int32_t
{
  Float = 0,
  Int = 1,
  Bool = 2,
};

// The built-in program codes; Custom marks every program made outside the built-in set.
enum class ProgramType : std::int32_t
{
  SoftShape = 0,
  SizedPoints = 1,
  PositionColour = 2,
  PositionOnly = 3,
  PositionUniformColour = 4,
  PositionTexture = 5,
  PositionTextureColour = 6,
  PositionTextureColourAlphaTest = 7,
  LabelNormal = 8,
  LabelOutline = 9,
  LabelDistanceFieldGlow = 10,
  LabelDistanceField = 11,
  RadialGradient = 12,
  AlphaCompanion = 13,
  AlphaCompanionGray = 14,
  GrayScale = 15,
  CameraClear = 16,
  Unregistered = 17,
  LineColour3D = 18,
  Skybox = 19,
  SkinTexture3D = 20,
  SkinNormalTexture3D = 21,
  NormalTexture3D = 22,
  Normal3D = 23,
  Texture3D = 24,
  UniformColour3D = 25,
  NormalMapTexture3D = 26,
  SkinNormalMapTexture3D = 27,
  ParticleTexture3D = 28,
  ParticleColour3D = 29,
  Custom = 30,
};

struct SamplerSetup
{
  SamplerFilter magnification = SamplerFilter::Linear;
  SamplerFilter minification = SamplerFilter::Linear;
  SamplerAddressMode sAddress = SamplerAddressMode::ClampToEdge;
  SamplerAddressMode tAddress = SamplerAddressMode::ClampToEdge;
};

// The defaults do not describe a usable texture: the format and the sizes have to be filled in
// before storage is made from it.
struct TextureSetup
{
  TextureType type = TextureType::TwoD;
  PixelFormat format = PixelFormat::None;
  TextureUsage usage = TextureUsage::Read;
  std::uint32_t width = 0;
  // Ignored by cube textures, whose faces take width for both sides.
  std::uint32_t height = 0;
  std::uint32_t depth = 0;
  SamplerSetup sampler;
};

struct StencilFaceSetup
{
  StencilAction stencilFailAction = StencilAction::Keep;
  StencilAction depthFailAction = StencilAction::Keep;
  StencilAction passAction = StencilAction::Keep;
  CompareRule compare = CompareRule::Always;
  // With both masks at zero the comparison sees only zero bits and no stencil bit can be written,
  // so a face that really uses the stencil buffer has to set them.
  std::uint32_t readMask = 0;
  std::uint32_t writeMask = 0;
};

// Serves as a key for state caches, so equals and hash must cover the same fields. A field left
// out of equals would let two different states share an entry, and one present only in hash would
// give equal setups different hashes.
struct DepthStencilSetup
{
  CompareRule depthCompare = CompareRule::Less;
  bool depthWrite = false;
  bool depthTest = false;
  bool stencilTest = false;
  StencilFaceSetup backFace;
  StencilFaceSetup frontFace;

  static bool equals(const DepthStencilSetup& a, const DepthStencilSetup& b);
  // XXH32 (seed 0) over the setup's fields laid out in a fixed 56-byte record.
  static std::uint32_t hash(const DepthStencilSetup& setup);

  bool operator==(const DepthStencilSetup& other) const { return equals(*this, other); }
};

// Hash functor for the depth-stencil state caches.
struct DepthStencilSetupHash
{
  // The 32-bit hash is widened to size_t. Distinct setups may still collide, and a hash map then
  // tells them apart with operator==.
  std::size_t operator()(const DepthStencilSetup& setup) const { return DepthStencilSetup::hash(setup); }
};

// Targets are plain pointers compared by address: two passes are equal only when they name the
// same texture objects, and nothing here keeps those objects alive.
struct PassSetup
{
  float clearDepth = 0.0f;
  float clearStencil = 0.0f;
  float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool colourTargetWanted = true;
  bool depthTestEnabled = false;
  bool stencilTestEnabled = false;
  bool clearsColour = false;
  bool clearsDepth = false;
  bool clearsStencil = false;
  TextureBackend* depthTarget = nullptr;
  TextureBackend* stencilTarget = nullptr;
  TextureBackend* colourTarget = nullptr;

  bool operator==(const PassSetup& other) const;
};

// The default factors pass the source through unchanged: One times the source plus Zero times the
// destination. A source of 0.4 over a destination of 0.9 gives 0.4, even with blendingOn set.
struct BlendSetup
{
  ColourWriteMask writeMask = ColourWriteMask::All;
  bool blendingOn = false;
  BlendOperation colourOperation = BlendOperation::Add;
  BlendOperation alphaOperation = BlendOperation::Add;
  BlendFactor sourceColour = BlendFactor::One;
  BlendFactor destinationColour = BlendFactor::Zero;
  BlendFactor sourceAlpha = BlendFactor::One;
  BlendFactor destinationAlpha = BlendFactor::Zero;
};

struct PipelineSetup
{
  // Not owned: whoever fills the setup must keep the program state alive for as long as the setup
  // is used.
  ProgramState* programState = nullptr;
  BlendSetup blend;
};

// Where a uniform lives in each stage: byte offsets in the stage's uniform block, or texture
// indices for a texture uniform; -1 where the stage lacks it.
struct UniformPlace
{
  // Offset 0 is a valid place, the start of the block, so test for a negative value and not for
  // zero.
  std::int32_t vertexOffset = -1;
  std::int32_t fragmentOffset = -1;
  ShaderStage stage = ShaderStage::Vertex;

  // Whether the stage(s) the place names have a non-negative offset.
  bool isLocated() const;
};

struct UniformLayout
{
  std::int32_t count = 1;
  std::int32_t location = -1;
  UniformBasicType basicType = UniformBasicType::Float;
  bool isArray = false;
  std::uint32_t byteSize = 0;
  std::uint32_t bufferOffset = 0;
  bool isMatrix = false;
  bool needsWidening = false;
};

struct AttributeSlot
{
  std::string name;
  std::int32_t location = -1;
  std::int32_t size = 0;
  std::uint32_t type = 0;
};

} // namespace engine::backend
