/*
 * Creates Metal textures and samplers for flat and cube textures and moves texels in and out of
 * them. Both classes take the same path: the base records the setup, then the texture, the sampler
 * and the byte sizes used by later uploads and read-back are built from it. The flat texture's
 * uploads all end in one routine that widens 24-bit texels and marks levels supplied by hand, so
 * that mip generation leaves them alone; cube faces go to the texture directly.
 */
#include "engine/render/backend/TextureMTL.h"

#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/MetalUtils.h"
#include "platform/metal/MetalDevice.h"

#include <algorithm>
#include <new>
#include <vector>

namespace engine::backend
{
namespace
{

namespace mtl = platform::metal;

// Each value is converted with the remembered one as its fallback and then stored back, so the
// memory must be read before it is overwritten. If sAddress was Repeat and the next setup says
// DontCare, Repeat stays in force.
std::shared_ptr<mtl::SamplerState> makeSampler(const SamplerSetup& setup, SamplerMemory& memory)
{
  mtl::SamplerDescriptor descriptor;
  descriptor.sAddressMode = metalutil::toMetalAddressMode(setup.sAddress, memory.sAddress);
  descriptor.tAddressMode = metalutil::toMetalAddressMode(setup.tAddress, memory.tAddress);
  descriptor.minFilter = metalutil::toMetalFilter(setup.minification, memory.minFilter);
  descriptor.magFilter = metalutil::toMetalFilter(setup.magnification, memory.magFilter);
  memory.sAddress = descriptor.sAddressMode;
  memory.tAddress = descriptor.tAddressMode;
  memory.minFilter = descriptor.minFilter;
  memory.magFilter = descriptor.magFilter;
  return std::make_shared<mtl::SamplerState>(descriptor);
}

// Takes the old texture so that it can be handed back when the format has no Metal counterpart: a
// replaced setup then keeps its earlier storage, and a newly constructed texture stays null. That
// is why uploads, mip generation and read-back test for null.
std::shared_ptr<mtl::Texture> makeTexture(const TextureSetup& setup, mtl::TextureKind kind,
                                          std::shared_ptr<mtl::Texture> previous)
{
  const mtl::PixelFormat format = metalutil::toMetalPixelFormat(setup.format);
  if (format == mtl::PixelFormat::Invalid)
    return previous;
  mtl::TextureDescriptor descriptor;
  descriptor.kind = kind;
  descriptor.format = format;
  descriptor.width = setup.width;
  // Cube faces are square, so a cube setup's height is ignored: 256 by 128 gives faces of 256 by
  // 256.
  descriptor.height = kind == mtl::TextureKind::TypeCube ? setup.width : setup.height;
  // Levels above 0 need storage from the start, because uploads to them and mip generation both
  // write into this same texture.
  descriptor.mipmapped = true;
  descriptor.renderTarget = setup.usage == TextureUsage::RenderTarget;
  return std::make_shared<mtl::Texture>(descriptor);
}

bool mipmappableFormat(PixelFormat format)
{
  switch (format)
  {
  case PixelFormat::RGBA8888:
  case PixelFormat::RGB888:
  case PixelFormat::RGB565:
  case PixelFormat::RGBA4444:
  case PixelFormat::RGB5A1:
  case PixelFormat::B5G6R5:
  case PixelFormat::BGR5A1:
  case PixelFormat::ABGR4:
    return true;
  default:
    return false;
  }
}

// Hands the callable the read texels, the rows reversed unless top row first was asked for.
void readBack(const mtl::Texture* texture, std::uint32_t x, std::uint32_t y, std::uint32_t width,
              std::uint32_t height, bool topRowFirst, std::uint8_t bitsPerElement,
              const TextureBackend::BytesCallable& callable)
{
  if (!texture)
  {
    // The callable runs even without a texture, with null bytes and the requested size, so a
    // caller waiting for an answer still gets one.
    callable(nullptr, width, height);
    return;
  }
  metalutil::readTextureBytes(x, y, width, height, *texture,
                              [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                              {
                                if (topRowFirst || !bytes)
                                {
                                  callable(bytes, w, h);
                                  return;
                                }
                                // For 2 by 3 texels of 32 bits a row is 8 bytes; output row 0 is
                                // then copied from offset 16, the last row read.
                                const std::size_t row = std::size_t(bitsPerElement) * w / 8;
                                std::vector<unsigned char> reversed(row * h);
                                for (std::uint64_t r = 0; r < h; ++r)
                                  std::copy_n(bytes + (h - 1 - r) * row, row,
                                              reversed.begin() + static_cast<std::ptrdiff_t>(r * row));
                                // The reversed copy is gone once this lambda returns, so the
                                // callable must copy whatever it wants to keep.
                                callable(reversed.data(), w, h);
                              });
}

} // namespace

// ---- TextureMTL

TextureMTL::TextureMTL(const TextureSetup& setup)
{
  makeStorage(setup);
}

TextureMTL::~TextureMTL() = default;

void TextureMTL::makeStorage(const TextureSetup& setup)
{
  // The class name is needed: an unqualified call would reach this class's override, which calls
  // back here without end. The call comes first because pixelFormat, bitsPerElement and width are
  // read afterwards.
  TextureBackend::replaceSetup(setup);
  texture = makeTexture(setup, mtl::TextureKind::Type2D, std::move(texture));
  assignSampler(setup.sampler);
  // RGB888 is held as four bytes per texel, so row sizes and read-back count 32 bits: a width of
  // 100 gives 400 bytes per row.
  if (pixelFormat == PixelFormat::RGB888)
    bitsPerElement = 32;
  bytesPerRow = std::uint64_t(bitsPerElement) * width / 8;
}

void TextureMTL::replaceSetup(const TextureSetup& setup)
{
  makeStorage(setup);
}

void TextureMTL::assignSampler(const SamplerSetup& setup)
{
  sampler = makeSampler(setup, memory);
}

void TextureMTL::getBytes(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                          bool topRowFirst, BytesCallable callable)
{
  readBack(texture.get(), x, y, w, h, topRowFirst, bitsPerElement, callable);
}

void TextureMTL::buildMipLevels()
{
  // The flag stops a second run and also protects levels uploaded by hand, since upload sets it
  // for any level above 0.
  if (usage == TextureUsage::RenderTarget || mipmapsPresent || !mipmappableFormat(pixelFormat) || !texture)
    return;
  mipmapsPresent = true;
  metalutil::encodeMipLevels(*texture);
}

void TextureMTL::uploadLevel(const void* bytes, std::uint32_t w, std::uint32_t h, std::uint32_t level)
{
  uploadRegion(0, 0, w, h, level, bytes);
}

void TextureMTL::uploadCompressedLevel(const void* bytes, std::uint32_t w, std::uint32_t h,
                                       std::uint32_t byteLength, std::uint32_t level)
{
  uploadCompressedRegion(0, 0, w, h, byteLength, level, bytes);
}

void TextureMTL::uploadRegion(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                              std::uint32_t level, const void* bytes)
{
  // Uncompressed uploads carry no length: the caller's bytes cover the region in the texture's format.
  const std::size_t texelBits = pixelFormat == PixelFormat::RGB888 ? 24 : bitsPerElement;
  // The division comes last, on the whole region: 10 by 4 texels of RGB888 make 960 bits, hence
  // 120 bytes.
  upload(x, y, w, h, level, bytes, std::size_t(w) * h * texelBits / 8);
}

void TextureMTL::uploadCompressedRegion(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                        std::uint32_t byteLength, std::uint32_t level, const void* bytes)
{
  upload(x, y, w, h, level, bytes, byteLength);
}

void TextureMTL::upload(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                        std::uint32_t level, const void* bytes, std::size_t byteLength)
{
  if (!texture || !texture->valid())
  {
    logLine("Texture: upload to a texture of format %d that the device cannot hold; ignored",
            static_cast<int>(pixelFormat));
    return;
  }
  // Declared outside the branch because bytes may point into it until replaceRegion has run.
  std::vector<unsigned char> widened;
  if (pixelFormat == PixelFormat::RGB888 && bytes)
  {
    const std::size_t texels = std::size_t(w) * h;
    widened.resize(texels * 4);
    const auto* source = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < texels; ++i)
    {
      // Texel 2 moves from source bytes 6 to 8 into bytes 8 to 10, and byte 11 becomes 255, fully
      // opaque.
      widened[4 * i] = source[3 * i];
      widened[4 * i + 1] = source[3 * i + 1];
      widened[4 * i + 2] = source[3 * i + 2];
      widened[4 * i + 3] = 255;
    }
    bytes = widened.data();
    byteLength = widened.size();
  }
  if (!texture->replaceRegion(x, y, w, h, level, 0, bytes, byteLength))
  {
    logLine("Texture: upload of %ux%u at (%u, %u) level %u does not fit the %ux%u texture; refused", w, h, x,
            y, level, width, height);
    return;
  }
  if (level != 0)
    mipmapsPresent = true;
}

// ---- TextureCubeMTL

TextureCubeMTL::TextureCubeMTL(const TextureSetup& setup)
{
  makeStorage(setup);
}

TextureCubeMTL::~TextureCubeMTL() = default;

void TextureCubeMTL::makeStorage(const TextureSetup& setup)
{
  TextureBackend::replaceSetup(setup);
  texture = makeTexture(setup, mtl::TextureKind::TypeCube, std::move(texture));
  assignSampler(setup.sampler);
  if (pixelFormat == PixelFormat::RGB888)
    bitsPerElement = 32;
  bytesPerRow = std::uint64_t(bitsPerElement) * width / 8;
  // One face, not all six: a width of 64 at 32 bits gives rows of 256 bytes and 16384 bytes per
  // face.
  bytesPerImage = width * bytesPerRow;
}

void TextureCubeMTL::replaceSetup(const TextureSetup& setup)
{
  makeStorage(setup);
}

void TextureCubeMTL::assignSampler(const SamplerSetup& setup)
{
  sampler = makeSampler(setup, memory);
}

void TextureCubeMTL::getBytes(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                              bool topRowFirst, BytesCallable callable)
{
  readBack(texture.get(), x, y, w, h, topRowFirst, bitsPerElement, callable);
}

void TextureCubeMTL::buildMipLevels()
{
  if (usage == TextureUsage::RenderTarget || mipmapsPresent || !mipmappableFormat(pixelFormat) || !texture)
    return;
  mipmapsPresent = true;
  metalutil::encodeMipLevels(*texture);
}

void TextureCubeMTL::uploadFace(std::int32_t face, const void* bytes)
{
  // The range check must come before the cast to unsigned below, which would turn -1 into a huge
  // slice number.
  if (face < 0 || face > 5)
  {
    logLine("TextureCube: face %d is not one of the six faces 0-5; refused", face);
    return;
  }
  if (!texture || !texture->valid() ||
      !texture->replaceRegion(0, 0, width, width, 0, static_cast<std::uint32_t>(face), bytes, bytesPerImage))
    logLine("TextureCube: upload of face %d refused", face);
}

// ---- lookups

const mtl::Texture* metalTextureOf(const TextureBackend* texture)
{
  // The temporary shared pointer ends here, so the result lives only as long as the backend
  // texture, or another holder, keeps its storage. Use sharedMetalTextureOf to hold it across a
  // replaceSetup.
  return sharedMetalTextureOf(texture).get();
}

std::shared_ptr<mtl::Texture> sharedMetalTextureOf(const TextureBackend* texture)
{
  // A dynamic_cast of a null pointer gives null, so a null argument falls through both tests to
  // the null result.
  if (const auto* flat = dynamic_cast<const TextureMTL*>(texture))
    return flat->metalTexture();
  if (const auto* cube = dynamic_cast<const TextureCubeMTL*>(texture))
    return cube->metalTexture();
  return nullptr;
}

const mtl::SamplerState* samplerStateOf(const TextureBackend* texture)
{
  if (const auto* flat = dynamic_cast<const TextureMTL*>(texture))
    return flat->samplerState().get();
  if (const auto* cube = dynamic_cast<const TextureCubeMTL*>(texture))
    return cube->samplerState().get();
  return nullptr;
}

} // namespace engine::backend
