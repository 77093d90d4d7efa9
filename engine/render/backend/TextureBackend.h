// The backend side of a texture: its size, format and sampler, and the uploads into it.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>

namespace engine::backend
{

class TextureBackend : public Ref
{
public:
  using BytesCallable = std::function<void(const unsigned char*, std::uint64_t, std::uint64_t)>;

  virtual void assignSampler(const SamplerSetup& sampler) = 0;
  virtual void getBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                        bool topRowFirst, BytesCallable callable) = 0;
  virtual void buildMipLevels() = 0;
  // Takes size, type, format and usage from the setup; keeps the mipmaps-present flag.
  virtual void replaceSetup(const TextureSetup& setup);

  // Bits of one texel of the format; 0 for None, Auto and codes outside the format table.
  static std::uint8_t bitsPerElementOf(PixelFormat format);

  std::uint8_t readBitsPerElement() const { return bitsPerElement; }
  bool hasMipmaps() const { return mipmapsPresent; }
  std::uint32_t readWidth() const { return width; }
  std::uint32_t readHeight() const { return height; }
  TextureType readTextureType() const { return textureType; }
  PixelFormat readPixelFormat() const { return pixelFormat; }
  TextureUsage readUsage() const { return usage; }

protected:
  std::uint8_t bitsPerElement = 0;
  bool mipmapsPresent = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureType textureType = TextureType::TwoD;
  PixelFormat pixelFormat = PixelFormat::None;
  TextureUsage usage = TextureUsage::Read;
};

class Texture2DBackend : public TextureBackend
{
public:
  virtual void uploadLevel(const void* bytes, std::uint32_t width, std::uint32_t height,
                           std::uint32_t level) = 0;
  virtual void uploadCompressedLevel(const void* bytes, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t byteLength, std::uint32_t level) = 0;
  virtual void uploadRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint32_t level, const void* bytes) = 0;
  virtual void uploadCompressedRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t byteLength, std::uint32_t level,
                                      const void* bytes) = 0;
};

class TextureCubemapBackend : public TextureBackend
{
public:
  virtual void uploadFace(std::int32_t face, const void* bytes) = 0;
};

} // namespace engine::backend
