// A small Metal-like graphics API over OpenGL 4.5 core: buffers, textures, samplers, compiled shader
// functions with their reflection, render pipeline and depth-stencil states, and the layer whose
// drawable frames are drawn into. Objects are shared pointers; everything runs on the thread whose
// context is current (see GLContext.h).
#pragma once

#include "platform/metal/MetalTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::metal
{

// Texture units: fragment textures use units 0-15, vertex textures 16-31, as the two stages have
// separate texture tables.
constexpr std::uint32_t textureSlotsPerStage = 16;

class Buffer
{
public:
  explicit Buffer(std::size_t length);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Writes stay inside the buffer: a range reaching past the end is refused (false).
  bool write(std::size_t offset, const void* bytes, std::size_t count);
  std::size_t length() const { return byteLength; }
  std::uint32_t name() const { return glName; }
  // What was written, kept on this side so that index draws can be checked before GL reads them.
  const unsigned char* contents() const { return shadow.data(); }

private:
  std::uint32_t glName = 0;
  std::size_t byteLength = 0;
  std::vector<unsigned char> shadow;
};

struct TextureDescriptor
{
  TextureKind kind = TextureKind::Type2D;
  PixelFormat format = PixelFormat::Invalid;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool mipmapped = true;
  bool renderTarget = false;
};

// What one pixel format is in GL, and how many bits a texel of it takes in memory.
struct FormatFacts
{
  std::uint32_t internalFormat = 0; // 0 when GL cannot hold the format
  std::uint32_t format = 0;         // 0 for compressed formats
  std::uint32_t type = 0;
  std::uint32_t bitsPerTexel = 0;
  bool compressed = false;
};
FormatFacts factsOf(PixelFormat format);
// Whether the current context can make textures of the format.
bool supportsFormat(PixelFormat format);

class Texture
{
public:
  explicit Texture(const TextureDescriptor& descriptor);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Replaces a region of one level of one slice (cube face). Regions outside the level, missing
  // levels and slices, and byte counts short of what the region needs are refused (false, nothing
  // written). bytesPerRow 0 means tightly packed; compressedLength is the data size of compressed
  // formats.
  bool replaceRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     std::uint32_t level, std::uint32_t slice, const void* bytes, std::size_t byteCount);
  void generateMipmaps();
  // Reads a region of level 0 of a slice, rows in memory order (row 0 first). Refuses regions
  // outside the texture and formats that cannot be read back.
  bool readBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                 std::uint32_t slice, std::vector<unsigned char>& out) const;

  std::uint32_t name() const { return glName; }
  const TextureDescriptor& descriptor() const { return setup; }
  std::uint32_t width() const { return setup.width; }
  std::uint32_t height() const { return setup.height; }
  PixelFormat pixelFormat() const { return setup.format; }
  std::uint32_t levelCount() const { return levels; }
  bool valid() const { return glName != 0; }
  // Rendered content lies bottom row first in GL memory; read-backs of rendered targets flip it.
  bool isRenderTarget() const { return setup.renderTarget; }

private:
  std::uint32_t glName = 0;
  std::uint32_t levels = 1;
  TextureDescriptor setup;
};

struct SamplerDescriptor
{
  SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest;
  SamplerMinMagFilter magFilter = SamplerMinMagFilter::Nearest;
  SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
  SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
};

class SamplerState
{
public:
  explicit SamplerState(const SamplerDescriptor& descriptor);
  ~SamplerState();
  SamplerState(const SamplerState&) = delete;
  SamplerState& operator=(const SamplerState&) = delete;

  std::uint32_t name() const { return glName; }
  const SamplerDescriptor& descriptor() const { return setup; }

private:
  std::uint32_t glName = 0;
  SamplerDescriptor setup;
};

// One reflected stage input, uniform or texture, as the shader compiler reports it.
struct ReflectedVariable
{
  std::string name;
  BasicType basicType = BasicType::Float;
  std::int32_t vectorSize = 1;
  std::int32_t matrixSize = 1; // columns of a square matrix, 1 for non-matrices
  std::int32_t arraySize = 0;  // 0 for a non-array
  std::int32_t location = -1;  // input location, byte offset in the uniform block, or texture index
  bool cube = false;           // cube sampler
};

// One compiled stage with its reflection. The uniform block is laid out as the Metal shading
// language would: vec3 and matrix rows take 16 bytes, arrays take the aligned element size.
class Function
{
public:
  Function(ShaderKind kind, std::uint32_t shader) : stageKind(kind), glShader(shader) {}
  ~Function();
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  ShaderKind kind() const { return stageKind; }
  std::uint32_t shader() const { return glShader; }

  std::vector<ReflectedVariable> inputs;
  std::vector<ReflectedVariable> uniforms; // in increasing offset
  std::vector<ReflectedVariable> textures; // in increasing index
  std::uint32_t uniformBlockSize = 0;

private:
  ShaderKind stageKind;
  std::uint32_t glShader = 0;
};

// The result of compiling one GLSL stage: the function (null on failure), the text handed to GL,
// and GL's info log.
struct CompiledShader
{
  std::shared_ptr<Function> function;
  std::string glText;
  std::string log;
};

// Compiles a GLSL (ES-style or desktop) stage for the core context: the text gets a version
// preamble and the ES spellings are mapped; a leading #version line of its own is dropped.
CompiledShader compileShader(ShaderKind kind, const std::string& source);

struct VertexAttributeDescriptor
{
  bool used = false;
  VertexFormat format = VertexFormat::Float4;
  std::uint64_t offset = 0;
};

constexpr std::size_t maxVertexAttributes = 16;

struct VertexDescriptor
{
  bool present = false;
  std::uint64_t stride = 0;
  VertexStepFunction stepFunction = VertexStepFunction::PerVertex;
  std::array<VertexAttributeDescriptor, maxVertexAttributes> attributes{};
};

struct ColourAttachmentDescriptor
{
  PixelFormat pixelFormat = PixelFormat::Invalid;
  bool blendingEnabled = false;
  ColorWriteMask writeMask = ColorWriteMask::All;
  BlendOperation rgbBlendOperation = BlendOperation::Add;
  BlendOperation alphaBlendOperation = BlendOperation::Add;
  BlendFactor sourceRGBBlendFactor = BlendFactor::One;
  BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
  BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
  BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
};

struct RenderPipelineDescriptor
{
  std::shared_ptr<Function> vertexFunction;
  std::shared_ptr<Function> fragmentFunction;
  VertexDescriptor vertexDescriptor;
  ColourAttachmentDescriptor colourAttachment;
  PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
  PixelFormat stencilAttachmentPixelFormat = PixelFormat::Invalid;
};

// A vertex and a fragment function linked into one GL program, shared by every pipeline state of
// the pair while any holder lives.
class LinkedProgram;
// Links the pair (or finds the live link); null with GL's log when it does not link.
std::shared_ptr<LinkedProgram> linkProgram(const std::shared_ptr<Function>& vertex,
                                           const std::shared_ptr<Function>& fragment, std::string& error);

class RenderPipelineState
{
public:
  ~RenderPipelineState();
  RenderPipelineState(const RenderPipelineState&) = delete;
  RenderPipelineState& operator=(const RenderPipelineState&) = delete;

  // Makes the state, or null with GL's reason (no function, a link failure, an invalid format).
  static std::shared_ptr<RenderPipelineState> make(const RenderPipelineDescriptor& descriptor,
                                                   std::string* error);

  // Binds program, vertex array and blend state.
  void apply() const;
  // Sends one stage's uniform block (laid out as the stage's function reflects it) to the program.
  void uploadUniforms(ShaderKind kind, const unsigned char* bytes, std::size_t length) const;
  void bindVertexBuffer(const Buffer* buffer, std::uint64_t offset) const;
  void bindIndexBuffer(const Buffer* buffer) const;
  std::uint32_t programName() const;
  // How many vertices the attributes can read from a buffer of that many bytes, from the offset on;
  // the largest count when no attribute reads per vertex.
  std::uint64_t vertexCountIn(std::uint64_t bufferBytes, std::uint64_t offset) const;

private:
  RenderPipelineState() = default;

  std::shared_ptr<LinkedProgram> program;
  std::uint32_t vertexArray = 0;
  std::uint64_t stride = 0;
  // Bytes one vertex's attributes read from its start (0: nothing is read per vertex).
  std::uint64_t vertexExtent = 0;
  ColourAttachmentDescriptor colour;
};

struct StencilDescriptor
{
  CompareFunction stencilCompareFunction = CompareFunction::Always;
  StencilOperation stencilFailureOperation = StencilOperation::Keep;
  StencilOperation depthFailureOperation = StencilOperation::Keep;
  StencilOperation depthStencilPassOperation = StencilOperation::Keep;
  std::uint32_t readMask = 0xFFFFFFFF;
  std::uint32_t writeMask = 0xFFFFFFFF;
};

struct DepthStencilDescriptor
{
  CompareFunction depthCompareFunction = CompareFunction::Always;
  bool depthWriteEnabled = false;
  bool stencilEnabled = false;
  StencilDescriptor frontFaceStencil;
  StencilDescriptor backFaceStencil;
};

class DepthStencilState
{
public:
  explicit DepthStencilState(const DepthStencilDescriptor& descriptor) : setup(descriptor) {}
  const DepthStencilDescriptor& descriptor() const { return setup; }

private:
  DepthStencilDescriptor setup;
};

// The surface frames are drawn into: an offscreen colour texture of the drawable size, copied to
// the window's default framebuffer on present when the context belongs to a window.
class Layer
{
public:
  static Layer& shared();

  void assignDrawableSize(std::uint32_t width, std::uint32_t height);
  std::uint32_t drawableWidth() const { return width; }
  std::uint32_t drawableHeight() const { return height; }
  // The drawable's colour texture (BGRA8), made or remade at the drawable size.
  std::shared_ptr<Texture> nextDrawable();
  // The depth-stencil texture of the drawable size, for passes without their own.
  std::shared_ptr<Texture> depthStencilTexture();
  void present(const std::shared_ptr<Texture>& drawable);

private:
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<Texture> colour;
  std::shared_ptr<Texture> depthStencil;
  std::uint32_t presentFramebuffer = 0;
};

} // namespace platform::metal
