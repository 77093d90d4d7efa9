/*
 * Builds the GL objects behind the Metal-like device types, and the shared layer that supplies the
 * frame's drawable. Shader text gets a preamble, is compiled and linked alone to learn its inputs
 * and uniforms, and is later linked with its partner stage. The byte offsets worked out in that
 * first step decide where uploadUniforms finds each value in the caller's block, so layout and
 * upload must agree. Linked programs are shared through a map of weak pointers keyed by the two
 * shader names. Destructors leave GL alone when there is no context.
 */
#include "platform/metal/MetalDevice.h"

#include "platform/metal/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace platform::metal
{
namespace
{

// Counts the halvings of the larger side down to 1: 256 by 64 gives 9 levels, and 5 by 3 gives 3,
// for sizes 5, 2 and 1.
std::uint32_t fullLevelCount(std::uint32_t width, std::uint32_t height)
{
  std::uint32_t levels = 1;
  for (std::uint32_t size = std::max(width, height); size > 1; size /= 2)
    ++levels;
  return levels;
}

// Rounds down but never below 1: size 5 gives 2 at level 1 and 1 from level 2 on. The shift is
// held at 31 because shifting a 32-bit value by 32 or more is undefined.
std::uint32_t levelSize(std::uint32_t size, std::uint32_t level)
{
  return std::max<std::uint32_t>(size >> std::min<std::uint32_t>(level, 31), 1);
}

GLenum textureTarget(TextureKind kind)
{
  return kind == TextureKind::TypeCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

GLenum toGLFilter(SamplerMinMagFilter filter)
{
  return filter == SamplerMinMagFilter::Linear ? GL_LINEAR : GL_NEAREST;
}

GLenum toGLAddress(SamplerAddressMode mode)
{
  switch (mode)
  {
  case SamplerAddressMode::Repeat:
    return GL_REPEAT;
  case SamplerAddressMode::MirrorRepeat:
    return GL_MIRRORED_REPEAT;
  case SamplerAddressMode::MirrorClampToEdge:
    return GL_MIRROR_CLAMP_TO_EDGE;
  // Relies on GL's initial border colour, which is zero in all four channels.
  case SamplerAddressMode::ClampToZero:
    return GL_CLAMP_TO_BORDER;
  case SamplerAddressMode::ClampToEdge:
  default:
    return GL_CLAMP_TO_EDGE;
  }
}

GLenum toGLBlendFactor(BlendFactor factor)
{
  switch (factor)
  {
  case BlendFactor::Zero:
    return GL_ZERO;
  case BlendFactor::One:
    return GL_ONE;
  case BlendFactor::SourceColor:
    return GL_SRC_COLOR;
  case BlendFactor::OneMinusSourceColor:
    return GL_ONE_MINUS_SRC_COLOR;
  case BlendFactor::SourceAlpha:
    return GL_SRC_ALPHA;
  case BlendFactor::OneMinusSourceAlpha:
    return GL_ONE_MINUS_SRC_ALPHA;
  case BlendFactor::DestinationColor:
    return GL_DST_COLOR;
  case BlendFactor::OneMinusDestinationColor:
    return GL_ONE_MINUS_DST_COLOR;
  case BlendFactor::DestinationAlpha:
    return GL_DST_ALPHA;
  case BlendFactor::OneMinusDestinationAlpha:
    return GL_ONE_MINUS_DST_ALPHA;
  case BlendFactor::SourceAlphaSaturated:
    return GL_SRC_ALPHA_SATURATE;
  case BlendFactor::BlendColor:
    return GL_CONSTANT_COLOR;
  case BlendFactor::OneMinusBlendColor:
    return GL_ONE_MINUS_CONSTANT_COLOR;
  case BlendFactor::BlendAlpha:
    return GL_CONSTANT_ALPHA;
  case BlendFactor::OneMinusBlendAlpha:
    return GL_ONE_MINUS_CONSTANT_ALPHA;
  }
  return GL_ZERO;
}

GLenum toGLBlendEquation(BlendOperation operation)
{
  switch (operation)
  {
  case BlendOperation::Subtract:
    return GL_FUNC_SUBTRACT;
  case BlendOperation::ReverseSubtract:
    return GL_FUNC_REVERSE_SUBTRACT;
  case BlendOperation::Min:
    return GL_MIN;
  case BlendOperation::Max:
    return GL_MAX;
  case BlendOperation::Add:
  default:
    return GL_FUNC_ADD;
  }
}

struct VertexFormatFacts
{
  // Components, not bytes. The bytes are this times glTypeBytes(type): Float3 takes 3 * 4 = 12 and
  // UShort2 takes 2 * 2 = 4.
  GLint size;
  GLenum type;
  // When true, a byte of 255 reaches the shader as 1.0; when false, as 255.0. Integer formats
  // arrive as floats too, since the pipeline describes them with glVertexArrayAttribFormat.
  GLboolean normalised;
};

std::uint64_t glTypeBytes(GLenum type)
{
  switch (type)
  {
  case GL_UNSIGNED_BYTE:
    return 1;
  case GL_UNSIGNED_SHORT:
    return 2;
  // Covers GL_FLOAT and GL_INT, the remaining types that vertexFacts hands out.
  default:
    return 4;
  }
}

VertexFormatFacts vertexFacts(VertexFormat format)
{
  switch (format)
  {
  case VertexFormat::Float:
    return {1, GL_FLOAT, GL_FALSE};
  case VertexFormat::Float2:
    return {2, GL_FLOAT, GL_FALSE};
  case VertexFormat::Float3:
    return {3, GL_FLOAT, GL_FALSE};
  case VertexFormat::Float4:
    return {4, GL_FLOAT, GL_FALSE};
  case VertexFormat::Int:
    return {1, GL_INT, GL_FALSE};
  case VertexFormat::Int2:
    return {2, GL_INT, GL_FALSE};
  case VertexFormat::Int3:
    return {3, GL_INT, GL_FALSE};
  case VertexFormat::Int4:
    return {4, GL_INT, GL_FALSE};
  case VertexFormat::UShort2:
    return {2, GL_UNSIGNED_SHORT, GL_FALSE};
  case VertexFormat::UShort4:
    return {4, GL_UNSIGNED_SHORT, GL_FALSE};
  case VertexFormat::UChar4:
    return {4, GL_UNSIGNED_BYTE, GL_FALSE};
  case VertexFormat::UChar4Normalized:
    return {4, GL_UNSIGNED_BYTE, GL_TRUE};
  }
  return {4, GL_FLOAT, GL_FALSE};
}

std::string programLog(GLuint program)
{
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminating null and is 0 when there is no log. One byte at least keeps
  // the text terminated, and the resize below then drops the nulls.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  return log;
}

std::string shaderLog(GLuint shader)
{
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  return log;
}

// Standard inputs get fixed locations so that layouts described before a program exists agree.
void bindStandardAttributes(GLuint program)
{
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
}

// What a GL uniform type is in the reflection's terms; false for types the layer does not lay out.
bool describeType(GLenum type, ReflectedVariable& variable)
{
  // vector counts the components of one column and matrix the columns: a plain vector has matrix
  // 1, and GL_FLOAT_MAT3 has 3 and 3.
  struct Entry
  {
    GLenum type;
    BasicType basic;
    std::int32_t vector;
    std::int32_t matrix;
    bool cube;
  };
  static const Entry entries[] = {
      {GL_FLOAT, BasicType::Float, 1, 1, false},
      {GL_FLOAT_VEC2, BasicType::Float, 2, 1, false},
      {GL_FLOAT_VEC3, BasicType::Float, 3, 1, false},
      {GL_FLOAT_VEC4, BasicType::Float, 4, 1, false},
      {GL_INT, BasicType::Int, 1, 1, false},
      {GL_INT_VEC2, BasicType::Int, 2, 1, false},
      {GL_INT_VEC3, BasicType::Int, 3, 1, false},
      {GL_INT_VEC4, BasicType::Int, 4, 1, false},
      {GL_BOOL, BasicType::Bool, 1, 1, false},
      {GL_BOOL_VEC2, BasicType::Bool, 2, 1, false},
      {GL_BOOL_VEC3, BasicType::Bool, 3, 1, false},
      {GL_BOOL_VEC4, BasicType::Bool, 4, 1, false},
      {GL_FLOAT_MAT2, BasicType::Float, 2, 2, false},
      {GL_FLOAT_MAT3, BasicType::Float, 3, 3, false},
      {GL_FLOAT_MAT4, BasicType::Float, 4, 4, false},
      {GL_SAMPLER_2D, BasicType::Sampler, 1, 1, false},
      {GL_SAMPLER_CUBE, BasicType::Sampler, 1, 1, true},
  };
  for (const Entry& entry : entries)
    if (entry.type == type)
    {
      variable.basicType = entry.basic;
      variable.vectorSize = entry.vector;
      variable.matrixSize = entry.matrix;
      variable.cube = entry.cube;
      return true;
    }
  return false;
}

// Bytes of one component, the alignment of one vector (a matrix column) and its stored size.
std::uint32_t componentBytes(const ReflectedVariable& v)
{
  // A bool takes one byte in the caller's block although GL is given an int for it; uploadOne does
  // the widening.
  return v.basicType == BasicType::Bool ? 1 : 4;
}

// Three components take the room of four, as in Metal's own layout: a float is aligned to 4 bytes,
// a pair to 8, and both three and four floats to 16.
std::uint32_t vectorAlignment(const ReflectedVariable& v)
{
  const std::uint32_t c = componentBytes(v);
  return v.vectorSize == 1 ? c : (v.vectorSize == 2 ? 2 * c : 4 * c);
}

// Also the distance between array elements: 16 bytes for a three-float vector and 3 * 16 = 48 for
// a 3 by 3 matrix.
std::uint32_t elementBytes(const ReflectedVariable& v)
{
  return vectorAlignment(v) * static_cast<std::uint32_t>(v.matrixSize);
}

// For alignment 16, 20 becomes 35 / 16 * 16 = 32, while 32 stays 32. Alignment 0 returns the value
// unchanged instead of dividing by zero.
std::uint32_t alignUp(std::uint32_t value, std::uint32_t alignment)
{
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// GL lists an array under its first element, so "lights[0]" becomes "lights".
std::string baseName(std::string name)
{
  const std::size_t bracket = name.find('[');
  if (bracket != std::string::npos)
    name.resize(bracket);
  return name;
}

// Reflects one compiled stage by linking it alone as a separable program.
bool reflect(Function& function, std::string& log)
{
  const GLuint program = glCreateProgram();
  glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
  glAttachShader(program, function.shader());
  // Attribute locations take effect at the next link, so they have to be bound before it.
  bindStandardAttributes(program);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked)
  {
    log = programLog(program);
    glDeleteProgram(program);
    return false;
  }
  char name[256];
  GLint count = 0;
  glGetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &count);
  for (GLint i = 0; i < count; ++i)
  {
    glGetProgramResourceName(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), sizeof name, nullptr, name);
    const GLenum property = GL_LOCATION;
    GLint location = -1;
    glGetProgramResourceiv(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 1, &property, 1, nullptr,
                           &location);
    // Built-in inputs such as gl_VertexID have no location to bind and are left out.
    if (std::strncmp(name, "gl_", 3) == 0)
      continue;
    ReflectedVariable input;
    input.name = name;
    input.location = location;
    function.inputs.push_back(input);
  }
  glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
  // Uniforms are placed in the order GL lists them, each at the next multiple of its alignment. A
  // float, a three-float vector and another float land at 0, 16 and 32; the end, 36, is rounded up
  // to 48 by the largest alignment. Callers have to fill their bytes by these offsets.
  std::uint32_t offset = 0;
  std::uint32_t maxAlignment = 1;
  std::int32_t textureIndex = 0;
  for (GLint i = 0; i < count; ++i)
  {
    glGetProgramResourceName(program, GL_UNIFORM, static_cast<GLuint>(i), sizeof name, nullptr, name);
    const GLenum properties[3] = {GL_TYPE, GL_ARRAY_SIZE, GL_BLOCK_INDEX};
    GLint values[3] = {0, 0, -1};
    glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(i), 3, properties, 3, nullptr, values);
    if (values[2] != -1)
      continue; // members of explicit uniform blocks are not the stage's default block
    ReflectedVariable uniform;
    uniform.name = baseName(name);
    const std::string fullName = name;
    // 0 marks a plain uniform, so that an array of one element can still be told apart from it; GL
    // reports size 1 for both.
    uniform.arraySize = fullName.find('[') != std::string::npos ? values[1] : 0;
    if (!describeType(static_cast<GLenum>(values[0]), uniform))
    {
      // The uniform gets no room in the block, yet the stage still counts as compiled, so the log
      // can hold text beside a usable function.
      log += "unsupported uniform type of " + uniform.name + "\n";
      continue;
    }
    if (uniform.basicType == BasicType::Sampler)
    {
      // For a sampler, location is a texture slot rather than a byte offset. An array takes one
      // slot per element: after an array of three at slot 0, the next sampler gets slot 3.
      uniform.location = textureIndex;
      textureIndex += std::max(values[1], 1);
      function.textures.push_back(uniform);
      continue;
    }
    const std::uint32_t alignment = vectorAlignment(uniform);
    maxAlignment = std::max(maxAlignment, alignment);
    offset = alignUp(offset, alignment);
    uniform.location = static_cast<std::int32_t>(offset);
    offset += elementBytes(uniform) * static_cast<std::uint32_t>(std::max(values[1], 1));
    function.uniforms.push_back(uniform);
  }
  function.uniformBlockSize = alignUp(offset, maxAlignment);
  glDeleteProgram(program);
  return true;
}

// Puts the preamble in front; a #version line of the text's own (at a line start) is blanked, as the
// preamble sets the version.
std::string withPreamble(ShaderKind kind, const std::string& source)
{
  std::string body = source;
  for (std::size_t at = body.find("#version"); at != std::string::npos; at = body.find("#version", at + 1))
  {
    // A match within a line, such as one in a comment, is passed over; the search goes on from the
    // next character.
    if (at != 0 && body[at - 1] != '\n')
      continue;
    const std::size_t end = body.find('\n', at);
    // The newline stays, so the lines after it keep their numbers.
    body.replace(at, (end == std::string::npos ? body.size() : end) - at, "");
    break;
  }
  // The version must come first in the text. The defines let shaders written with the older
  // texture2D and textureCube calls compile under a core profile, which has just texture.
  std::string preamble = "#version 410 core\n#define texture2D texture\n#define textureCube texture\n";
  if (kind == ShaderKind::Vertex)
    preamble += "#define attribute in\n#define varying out\n";
  else
    preamble += "#define varying in\n#define gl_FragColor tarvel_FragColour\nout vec4 tarvel_FragColour;\n";
  // Restarts line counting, so compile messages refer to lines of the caller's source and not of
  // the preamble.
  preamble += "#line 1\n";
  return preamble + body;
}

} // namespace

// The empty result for a format not listed is what supportsFormat and the Texture constructor take
// as unsupported.
FormatFacts factsOf(PixelFormat format)
{
  switch (format)
  {
  // Alpha is stored in the red channel; the Texture constructor sets a swizzle that moves it back
  // when sampled.
  case PixelFormat::A8Unorm:
    return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8, false};
  case PixelFormat::RGBA8Unorm:
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, false};
  // Only the order of the caller's bytes differs from RGBA8Unorm: GL reorders the channels during
  // the transfer.
  case PixelFormat::BGRA8Unorm:
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 32, false};
  // The packed 16-bit formats name their fields from the lowest bits up: B5G6R5 and ABGR4 have red
  // in the highest bits; BGR5A1 has blue lowest and alpha in the top bit, the engine's RGB5A1 being
  // rotated into it before upload.
  case PixelFormat::B5G6R5Unorm:
    return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false};
  case PixelFormat::ABGR4Unorm:
    return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false};
  case PixelFormat::BGR5A1Unorm:
    return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 16, false};
  // Format and type are 0 because compressed uploads are described by the internal format alone.
  // Four bits per texel is 8 bytes for a block of 16.
  case PixelFormat::ETC2_RGB8:
    return {GL_COMPRESSED_RGB8_ETC2, 0, 0, 4, true};
  // 64 bits per texel: a 32-bit float depth, then a 32-bit word whose low 8 bits are the stencil.
  case PixelFormat::Depth32Float_Stencil8:
    return {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 64, false};
  default:
    return {};
  }
}

bool supportsFormat(PixelFormat format)
{
  return factsOf(format).internalFormat != 0;
}

// ---- Buffer

Buffer::Buffer(std::size_t length) : byteLength(length), shadow(std::max<std::size_t>(length, 1), 0)
{
  // Zeroed on both sides, so what an index draw checks is what GL would read.
  glCreateBuffers(1, &glName);
  // Even a buffer of length 0 gets one byte of storage, while byteLength keeps the length asked
  // for and remains the bound for writes.
  glNamedBufferData(glName, static_cast<GLsizeiptr>(shadow.size()), shadow.data(), GL_DYNAMIC_DRAW);
}

Buffer::~Buffer()
{
  if (glName != 0 && hasContext())
    glDeleteBuffers(1, &glName);
}

bool Buffer::write(std::size_t offset, const void* bytes, std::size_t count)
{
  // Testing the offset first keeps the subtraction from wrapping: in 16 bytes, offset 12 with
  // count 8 is refused, as 8 exceeds 4. A null pointer is accepted when count is 0.
  if (offset > byteLength || count > byteLength - offset || (count > 0 && bytes == nullptr))
    return false;
  if (count > 0)
  {
    // GL's storage and the shadow must change together, or the index check of an indexed draw
    // would look at other values than GL reads.
    glNamedBufferSubData(glName, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(count), bytes);
    std::memcpy(shadow.data() + offset, bytes, count);
  }
  return true;
}

// ---- Texture

Texture::Texture(const TextureDescriptor& descriptor) : setup(descriptor)
{
  const FormatFacts facts = factsOf(descriptor.format);
  // Returning early leaves the object without a GL texture, and the methods below test the name
  // before they use it.
  if (facts.internalFormat == 0 || descriptor.width == 0 || descriptor.height == 0)
    return;
  // Cube faces have to be square, so the width decides and the height asked for is dropped.
  if (descriptor.kind == TextureKind::TypeCube)
    setup.height = setup.width;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (setup.width > static_cast<std::uint32_t>(maxSize) || setup.height > static_cast<std::uint32_t>(maxSize))
    return;
  levels = descriptor.mipmapped ? fullLevelCount(setup.width, setup.height) : 1;
  glCreateTextures(textureTarget(descriptor.kind), 1, &glName);
  // Allocates all levels at once with a fixed size and format. A texture can't be resized
  // afterwards, which is why the layer replaces its targets when the drawable size changes.
  glTextureStorage2D(glName, static_cast<GLsizei>(levels), facts.internalFormat,
                     static_cast<GLsizei>(setup.width), static_cast<GLsizei>(setup.height));
  glTextureParameteri(glName, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  if (descriptor.format == PixelFormat::A8Unorm)
  {
    // An alpha-only texture samples as (0, 0, 0, a).
    const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
    glTextureParameteriv(glName, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
}

Texture::~Texture()
{
  if (glName != 0 && hasContext())
    glDeleteTextures(1, &glName);
}

// The bytes are rows without padding, and byteCount may exceed what the region needs but not fall
// short. All checks come before the upload, so a refused call changes nothing.
bool Texture::replaceRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint32_t level, std::uint32_t slice, const void* bytes,
                            std::size_t byteCount)
{
  if (glName == 0 || bytes == nullptr || width == 0 || height == 0 || level >= levels)
    return false;
  // For a cube the slice is the face, 0 to 5 in GL's order from +X to -Z, and is passed on as the
  // z offset.
  if (slice >= (setup.kind == TextureKind::TypeCube ? 6u : 1u))
    return false;
  const std::uint32_t levelWidth = levelSize(setup.width, level);
  const std::uint32_t levelHeight = levelSize(setup.height, level);
  // The region is measured against the chosen level, not the whole texture: at level 1 of a
  // 64-wide texture, x 16 with width 17 is refused, as 17 exceeds 32 - 16.
  if (x > levelWidth || width > levelWidth - x || y > levelHeight || height > levelHeight - y)
    return false;
  const FormatFacts facts = factsOf(setup.format);
  if (facts.compressed)
  {
    // Four-by-four blocks of 8 bytes; a region starts on a block and ends on one or at the edge.
    if (x % 4 != 0 || y % 4 != 0 || ((x + width) % 4 != 0 && x + width != levelWidth) ||
        ((y + height) % 4 != 0 && y + height != levelHeight))
      return false;
    // Partial blocks at the edge count in full: a region of 6 by 6 takes 2 * 2 blocks, so 32
    // bytes.
    const std::size_t needed = std::size_t((width + 3) / 4) * ((height + 3) / 4) * 8;
    if (byteCount < needed)
      return false;
    if (setup.kind == TextureKind::TypeCube)
      glCompressedTextureSubImage3D(glName, static_cast<GLint>(level), static_cast<GLint>(x),
                                    static_cast<GLint>(y), static_cast<GLint>(slice),
                                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1,
                                    facts.internalFormat, static_cast<GLsizei>(needed), bytes);
    else
      glCompressedTextureSubImage2D(glName, static_cast<GLint>(level), static_cast<GLint>(x),
                                    static_cast<GLint>(y), static_cast<GLsizei>(width),
                                    static_cast<GLsizei>(height), facts.internalFormat,
                                    static_cast<GLsizei>(needed), bytes);
    return true;
  }
  // Multiplied out before dividing by 8: 3 by 2 texels of 16 bits need 96 / 8 = 12 bytes.
  const std::size_t needed = std::size_t(width) * height * facts.bitsPerTexel / 8;
  if (byteCount < needed)
    return false;
  if (setup.kind == TextureKind::TypeCube)
    glTextureSubImage3D(glName, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLint>(slice), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                        1, facts.format, facts.type, bytes);
  else
    glTextureSubImage2D(glName, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(height), facts.format, facts.type,
                        bytes);
  return true;
}

// Fills the smaller levels from level 0, so it belongs after the upload of that level. Compressed
// formats are left out, as their smaller levels have to be uploaded.
void Texture::generateMipmaps()
{
  if (glName != 0 && levels > 1 && !factsOf(setup.format).compressed)
    glGenerateTextureMipmap(glName);
}

// Reads level 0 in the same layout that replaceRegion takes, without row padding thanks to the
// context's pack alignment of 1. When a check fails, out keeps what it held.
bool Texture::readBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                        std::uint32_t slice, std::vector<unsigned char>& out) const
{
  const FormatFacts facts = factsOf(setup.format);
  if (glName == 0 || facts.compressed || facts.internalFormat == 0)
    return false;
  if (x > setup.width || width > setup.width - x || y > setup.height || height > setup.height - y)
    return false;
  if (slice >= (setup.kind == TextureKind::TypeCube ? 6u : 1u))
    return false;
  out.assign(std::size_t(width) * height * facts.bitsPerTexel / 8, 0);
  // An empty region is a success with no bytes, and GL isn't called.
  if (out.empty())
    return true;
  glGetTextureSubImage(glName, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLint>(slice),
                       static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1, facts.format, facts.type,
                       static_cast<GLsizei>(out.size()), out.data());
  return true;
}

// ---- SamplerState

SamplerState::SamplerState(const SamplerDescriptor& descriptor) : setup(descriptor)
{
  glCreateSamplers(1, &glName);
  // No mip filter: sampling reads level 0 only.
  glSamplerParameteri(glName, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(toGLFilter(descriptor.minFilter)));
  glSamplerParameteri(glName, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(toGLFilter(descriptor.magFilter)));
  glSamplerParameteri(glName, GL_TEXTURE_WRAP_S, static_cast<GLint>(toGLAddress(descriptor.sAddressMode)));
  glSamplerParameteri(glName, GL_TEXTURE_WRAP_T, static_cast<GLint>(toGLAddress(descriptor.tAddressMode)));
  // The third axis takes the t mode.
  glSamplerParameteri(glName, GL_TEXTURE_WRAP_R, static_cast<GLint>(toGLAddress(descriptor.tAddressMode)));
}

SamplerState::~SamplerState()
{
  if (glName != 0 && hasContext())
    glDeleteSamplers(1, &glName);
}

// ---- Function and compilation

Function::~Function()
{
  if (glShader != 0 && hasContext())
    glDeleteShader(glShader);
}

// A failure shows as a missing function, with the reason in the log. The full text given to GL is
// returned in either case, so that messages can be matched to it.
CompiledShader compileShader(ShaderKind kind, const std::string& source)
{
  CompiledShader result;
  result.glText = withPreamble(kind, source);
  if (!hasContext())
  {
    result.log = "no graphics context";
    return result;
  }
  const GLuint shader = glCreateShader(kind == ShaderKind::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = result.glText.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled)
  {
    result.log = shaderLog(shader);
    glDeleteShader(shader);
    return result;
  }
  // From here the Function owns the shader and deletes it in its destructor, so the early return
  // after a failed reflection needs no glDeleteShader.
  auto function = std::make_shared<Function>(kind, shader);
  if (!reflect(*function, result.log))
    return result;
  result.function = std::move(function);
  return result;
}

// ---- Linked programs

struct UniformSlot
{
  // GL's location in the linked program; variable.location is something else, the byte offset in
  // the stage's block.
  GLint location = -1;
  ReflectedVariable variable;
};

// Owns one GL program together with what is needed to feed its uniforms. The arrays are indexed by
// stage, 0 for vertex and 1 for fragment, and pipelines made from the same pair of functions share
// one object.
class LinkedProgram
{
public:
  ~LinkedProgram()
  {
    if (name != 0 && hasContext())
      glDeleteProgram(name);
  }

  GLuint name = 0;
  std::vector<UniformSlot> stageUniforms[2];
  // Kept with the program and not with the pipeline, because GL stores uniform values in the
  // program: an upload through one pipeline is seen by the others that share it.
  mutable std::vector<unsigned char> lastBytes[2];
  // Keeps both shaders alive as long as the program. GL could otherwise reuse a deleted shader's
  // name, and the map, keyed by those names, would return this program for a different pair.
  std::shared_ptr<Function> functions[2];
};

namespace
{

// Weak pointers, so the map does not keep unused programs alive. An expired entry stays until the
// same pair of names is linked again.
std::map<std::pair<GLuint, GLuint>, std::weak_ptr<LinkedProgram>>& linkedPrograms()
{
  // Never destroyed: holders may release into it while the process exits.
  static auto* programs = new std::map<std::pair<GLuint, GLuint>, std::weak_ptr<LinkedProgram>>;
  return *programs;
}

} // namespace

std::shared_ptr<LinkedProgram> linkProgram(const std::shared_ptr<Function>& vertex,
                                           const std::shared_ptr<Function>& fragment, std::string& error)
{
  if (!vertex || !fragment)
  {
    error = "a stage has no compiled function";
    return nullptr;
  }
  const auto key = std::make_pair(vertex->shader(), fragment->shader());
  // Looking up a new pair inserts an empty entry, whose lock gives null, so it falls through to
  // linking like an expired one.
  if (auto existing = linkedPrograms()[key].lock())
    return existing;
  auto program = std::make_shared<LinkedProgram>();
  program->name = glCreateProgram();
  glAttachShader(program->name, vertex->shader());
  glAttachShader(program->name, fragment->shader());
  bindStandardAttributes(program->name);
  glLinkProgram(program->name);
  GLint linked = GL_FALSE;
  glGetProgramiv(program->name, GL_LINK_STATUS, &linked);
  if (!linked)
  {
    error = programLog(program->name);
    // Dropping the last reference deletes the GL program, and the map entry remains empty, so a
    // later call tries again.
    return nullptr;
  }
  program->functions[0] = vertex;
  program->functions[1] = fragment;
  for (int stage = 0; stage < 2; ++stage)
  {
    const Function& function = *program->functions[stage];
    for (const ReflectedVariable& uniform : function.uniforms)
    {
      // A uniform that has no location in the full program gets no slot. The offsets of the others
      // don't move, as they come from the stage's own reflection.
      const GLint location = glGetUniformLocation(program->name, uniform.name.c_str());
      if (location >= 0)
        program->stageUniforms[stage].push_back(UniformSlot{location, uniform});
    }
    // The same split of units as in the encoder: fragment samplers from 0, vertex samplers from
    // textureSlotsPerStage. A fragment array of three at slot 1 is given units 1, 2 and 3. The
    // assignment is stored in the program, so it is made once per link.
    const GLint firstUnit = stage == 0 ? static_cast<GLint>(textureSlotsPerStage) : 0;
    for (const ReflectedVariable& texture : function.textures)
    {
      const GLint location = glGetUniformLocation(program->name, texture.name.c_str());
      const GLint count = std::max(texture.arraySize, 1);
      for (GLint i = 0; location >= 0 && i < count; ++i)
        glProgramUniform1i(program->name, location + i, firstUnit + texture.location + i);
    }
  }
  linkedPrograms()[key] = program;
  return program;
}

namespace
{

void uploadOne(GLuint program, const UniformSlot& slot, const unsigned char* bytes, std::size_t length)
{
  const ReflectedVariable& v = slot.variable;
  const std::size_t count = static_cast<std::size_t>(std::max(v.arraySize, 1));
  const std::size_t element = elementBytes(v);
  const std::size_t column = vectorAlignment(v);
  const std::size_t offset = static_cast<std::size_t>(v.location);
  // A block too short for this uniform leaves its earlier value in place: one float at offset 32
  // needs a length of at least 36. The form of the test avoids wrapping.
  if (offset > length || element * count > length - offset)
    return;
  // Gather the tightly packed values GL takes from the aligned block.
  std::vector<float> floats;
  // Holds bools too, one int of 0 or 1 each, since GL has no upload call for bools.
  std::vector<GLint> ints;
  for (std::size_t i = 0; i < count; ++i)
    for (std::int32_t c = 0; c < v.matrixSize; ++c)
      for (std::int32_t k = 0; k < v.vectorSize; ++k)
      {
        // Steps over the padding: a 3 by 3 matrix has its columns at 0, 16 and 32 of its 48 bytes,
        // and 12 bytes are taken from each, giving 9 packed floats. In an array the next element
        // starts 48 bytes on.
        const unsigned char* at =
            bytes + offset + i * element + std::size_t(c) * column + std::size_t(k) * componentBytes(v);
        if (v.basicType == BasicType::Float)
        {
          float value;
          std::memcpy(&value, at, 4);
          floats.push_back(value);
        }
        else if (v.basicType == BasicType::Int)
        {
          GLint value;
          std::memcpy(&value, at, 4);
          ints.push_back(value);
        }
        else
          ints.push_back(*at != 0 ? 1 : 0);
      }
  const auto n = static_cast<GLsizei>(count);
  const GLint location = slot.location;
  // Handled before the plain vectors, as a matrix also has a vectorSize and would otherwise be
  // sent as a vector. The values are already column by column, so GL is told not to transpose.
  if (v.basicType == BasicType::Float && v.matrixSize > 1)
  {
    if (v.matrixSize == 2)
      glProgramUniformMatrix2fv(program, location, n, GL_FALSE, floats.data());
    else if (v.matrixSize == 3)
      glProgramUniformMatrix3fv(program, location, n, GL_FALSE, floats.data());
    else
      glProgramUniformMatrix4fv(program, location, n, GL_FALSE, floats.data());
    return;
  }
  if (v.basicType == BasicType::Float)
  {
    switch (v.vectorSize)
    {
    case 1:
      glProgramUniform1fv(program, location, n, floats.data());
      break;
    case 2:
      glProgramUniform2fv(program, location, n, floats.data());
      break;
    case 3:
      glProgramUniform3fv(program, location, n, floats.data());
      break;
    default:
      glProgramUniform4fv(program, location, n, floats.data());
      break;
    }
    return;
  }
  switch (v.vectorSize)
  {
  case 1:
    glProgramUniform1iv(program, location, n, ints.data());
    break;
  case 2:
    glProgramUniform2iv(program, location, n, ints.data());
    break;
  case 3:
    glProgramUniform3iv(program, location, n, ints.data());
    break;
  default:
    glProgramUniform4iv(program, location, n, ints.data());
    break;
  }
}

} // namespace

// ---- RenderPipelineState

RenderPipelineState::~RenderPipelineState()
{
  if (vertexArray != 0 && hasContext())
    glDeleteVertexArrays(1, &vertexArray);
}

// Checks the context, both functions and the colour format in that order and reports the first
// that fails. Returns null on failure; error, when given, is written in that case alone.
std::shared_ptr<RenderPipelineState> RenderPipelineState::make(const RenderPipelineDescriptor& descriptor,
                                                               std::string* error)
{
  std::string reason;
  if (!hasContext())
    reason = "no graphics context";
  else if (!descriptor.vertexFunction || !descriptor.fragmentFunction)
    reason = "the pipeline lacks a compiled vertex or fragment function";
  else if (!supportsFormat(descriptor.colourAttachment.pixelFormat))
    reason = "the colour attachment has no pixel format";
  std::shared_ptr<LinkedProgram> program;
  if (reason.empty())
    program = linkProgram(descriptor.vertexFunction, descriptor.fragmentFunction, reason);
  if (!program)
  {
    if (error)
      *error = reason.empty() ? "the program did not link" : reason;
    return nullptr;
  }
  std::shared_ptr<RenderPipelineState> state(new RenderPipelineState);
  state->program = std::move(program);
  state->colour = descriptor.colourAttachment;
  glCreateVertexArrays(1, &state->vertexArray);
  const VertexDescriptor& vertices = descriptor.vertexDescriptor;
  if (vertices.present)
  {
    state->stride = vertices.stride;
    for (std::size_t location = 0; location < vertices.attributes.size(); ++location)
    {
      // The position in the list is the shader location, so entries 0, 1 and 2 feed a_position,
      // a_color and a_texCoord as fixed by bindStandardAttributes.
      const VertexAttributeDescriptor& attribute = vertices.attributes[location];
      if (!attribute.used)
        continue;
      const VertexFormatFacts facts = vertexFacts(attribute.format);
      // The extent is the end of the furthest attribute, not the stride: Float3 at 0,
      // UChar4Normalized at 12 and Float2 at 16 give 24. Attributes stepped per instance don't
      // advance with the vertex, so they put no limit on the vertex count.
      if (vertices.stepFunction == VertexStepFunction::PerVertex)
        state->vertexExtent = std::max(state->vertexExtent, attribute.offset + std::uint64_t(facts.size) *
                                                                                   glTypeBytes(facts.type));
      const auto index = static_cast<GLuint>(location);
      glEnableVertexArrayAttrib(state->vertexArray, index);
      glVertexArrayAttribFormat(state->vertexArray, index, facts.size, facts.type, facts.normalised,
                                static_cast<GLuint>(attribute.offset));
      // All attributes read from binding point 0, the one that bindVertexBuffer sets.
      glVertexArrayAttribBinding(state->vertexArray, index, 0);
    }
    glVertexArrayBindingDivisor(state->vertexArray, 0,
                                vertices.stepFunction == VertexStepFunction::PerInstance ? 1 : 0);
  }
  return state;
}

std::uint32_t RenderPipelineState::programName() const
{
  return program ? program->name : 0;
}

// Sets global GL state, so what another pipeline applied is replaced in full, including blend
// functions while blending is off.
void RenderPipelineState::apply() const
{
  glUseProgram(program->name);
  glBindVertexArray(vertexArray);
  if (colour.blendingEnabled)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  glBlendEquationSeparate(toGLBlendEquation(colour.rgbBlendOperation),
                          toGLBlendEquation(colour.alphaBlendOperation));
  glBlendFuncSeparate(
      toGLBlendFactor(colour.sourceRGBBlendFactor), toGLBlendFactor(colour.destinationRGBBlendFactor),
      toGLBlendFactor(colour.sourceAlphaBlendFactor), toGLBlendFactor(colour.destinationAlphaBlendFactor));
  const auto mask = static_cast<std::uint32_t>(colour.writeMask);
  // From the highest bit down the mask means red, green, blue, alpha: 0x9 writes red and alpha. GL
  // applies this mask to clears as well, which is why an encoder opens it before clearing.
  glColorMask((mask & 0x8) != 0, (mask & 0x4) != 0, (mask & 0x2) != 0, (mask & 0x1) != 0);
}

// The bytes have to follow the offsets found by reflect. The comparison is for the block as a
// whole, so one changed byte sends all of the stage's uniforms again.
void RenderPipelineState::uploadUniforms(ShaderKind kind, const unsigned char* bytes,
                                         std::size_t length) const
{
  const int stage = kind == ShaderKind::Vertex ? 0 : 1;
  std::vector<unsigned char>& last = program->lastBytes[stage];
  // Values live in the program object: an unchanged block needs no upload.
  if (last.size() == length && (length == 0 || std::memcmp(last.data(), bytes, length) == 0))
    return;
  last.assign(bytes, bytes + length);
  for (const UniformSlot& slot : program->stageUniforms[stage])
    uploadOne(program->name, slot, bytes, length);
}

// The binding is recorded in this pipeline's vertex array, so it does not carry over to another
// pipeline. Null unbinds.
void RenderPipelineState::bindVertexBuffer(const Buffer* buffer, std::uint64_t offset) const
{
  glVertexArrayVertexBuffer(vertexArray, 0, buffer ? buffer->name() : 0, static_cast<GLintptr>(offset),
                            static_cast<GLsizei>(stride));
}

// The last vertex needs just its extent, not a full stride. With 100 bytes, offset 4, extent 24
// and stride 32 the result is 72 / 32 + 1 = 3: the third vertex ends at byte 92, and a fourth
// would end at 124.
std::uint64_t RenderPipelineState::vertexCountIn(std::uint64_t bufferBytes, std::uint64_t offset) const
{
  // No attribute is read per vertex, so the buffer sets no limit; the draws then apply GL's own
  // range.
  if (vertexExtent == 0)
    return std::numeric_limits<std::uint64_t>::max();
  if (offset > bufferBytes || bufferBytes - offset < vertexExtent)
    return 0;
  // Vertex i reads [offset + i * stride, offset + i * stride + extent).
  return stride == 0 ? std::numeric_limits<std::uint64_t>::max()
                     : (bufferBytes - offset - vertexExtent) / stride + 1;
}

void RenderPipelineState::bindIndexBuffer(const Buffer* buffer) const
{
  // The index buffer binding is part of the vertex array, so it has to be set on the pipeline
  // being drawn with.
  glVertexArrayElementBuffer(vertexArray, buffer ? buffer->name() : 0);
}

// ---- Layer

Layer& Layer::shared()
{
  static Layer layer;
  return layer;
}

void Layer::assignDrawableSize(std::uint32_t widthValue, std::uint32_t heightValue)
{
  // A size of 0, as a minimised window may report, becomes 1, since Texture refuses empty sizes.
  width = std::max<std::uint32_t>(widthValue, 1);
  height = std::max<std::uint32_t>(heightValue, 1);
}

// Returns the same texture frame after frame until the drawable size changes. A caller still
// holding the old one keeps it alive through its shared pointer.
std::shared_ptr<Texture> Layer::nextDrawable()
{
  if (!hasContext())
    return nullptr;
  if (!colour || colour->width() != width || colour->height() != height)
  {
    TextureDescriptor descriptor;
    descriptor.format = PixelFormat::BGRA8Unorm;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.mipmapped = false;
    descriptor.renderTarget = true;
    colour = std::make_shared<Texture>(descriptor);
  }
  return colour;
}

std::shared_ptr<Texture> Layer::depthStencilTexture()
{
  if (!hasContext())
    return nullptr;
  // Follows the drawable size: a depth buffer smaller than the colour target would cut draws off.
  if (!depthStencil || depthStencil->width() != width || depthStencil->height() != height)
  {
    TextureDescriptor descriptor;
    // Depth and stencil in one texture, so a pass can name it for both and get the combined
    // attachment.
    descriptor.format = PixelFormat::Depth32Float_Stencil8;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.mipmapped = false;
    descriptor.renderTarget = true;
    depthStencil = std::make_shared<Texture>(descriptor);
  }
  return depthStencil;
}

// Does nothing for a headless context, whose frames stay in the texture. Swapping the window's
// buffers is left to the caller.
void Layer::present(const std::shared_ptr<Texture>& drawable)
{
  if (!drawable || !drawsIntoWindow() || !drawable->valid())
    return;
  // Made once and reused; the texture is attached anew each time, because the drawable may have
  // been replaced.
  if (presentFramebuffer == 0)
    glCreateFramebuffers(1, &presentFramebuffer);
  glNamedFramebufferTexture(presentFramebuffer, GL_COLOR_ATTACHMENT0, drawable->name(), 0);
  const auto w = static_cast<GLint>(drawable->width());
  const auto h = static_cast<GLint>(drawable->height());
  // Copies texel for texel into the window's framebuffer, name 0, at the same size, so nothing is
  // scaled.
  glBlitNamedFramebuffer(presentFramebuffer, 0, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace platform::metal
