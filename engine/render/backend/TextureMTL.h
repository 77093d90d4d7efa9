// The GPU side of 2D and cube textures over the graphics layer: storage with a full mip chain, a
// sampler that remembers its previous modes, uploads checked against the texture, and read-back.
#pragma once

#include "engine/render/backend/TextureBackend.h"
#include "platform/metal/MetalTypes.h"

#include <memory>

namespace platform::metal
{
class SamplerState;
class Texture;
} // namespace platform::metal

namespace engine::backend
{

// The sampler values a DontCare code keeps.
struct SamplerMemory
{
  platform::metal::SamplerAddressMode sAddress = platform::metal::SamplerAddressMode::ClampToEdge;
  platform::metal::SamplerAddressMode tAddress = platform::metal::SamplerAddressMode::ClampToEdge;
  platform::metal::SamplerMinMagFilter minFilter = platform::metal::SamplerMinMagFilter::Nearest;
  platform::metal::SamplerMinMagFilter magFilter = platform::metal::SamplerMinMagFilter::Nearest;
};

class TextureMTL : public Texture2DBackend
{
public:
  explicit TextureMTL(const TextureSetup& setup);
  ~TextureMTL() override;

  void assignSampler(const SamplerSetup& sampler) override;
  void getBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, bool topRowFirst,
                BytesCallable callable) override;
  void buildMipLevels() override;
  void replaceSetup(const TextureSetup& setup) override;
  // Regions, levels and byte lengths are checked against the texture; a bad upload is refused and
  // logged, never written.
  void uploadLevel(const void* bytes, std::uint32_t width, std::uint32_t height,
                   std::uint32_t level) override;
  void uploadCompressedLevel(const void* bytes, std::uint32_t width, std::uint32_t height,
                             std::uint32_t byteLength, std::uint32_t level) override;
  void uploadRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                    std::uint32_t level, const void* bytes) override;
  void uploadCompressedRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                              std::uint32_t byteLength, std::uint32_t level, const void* bytes) override;

  const std::shared_ptr<platform::metal::Texture>& metalTexture() const { return texture; }
  const std::shared_ptr<platform::metal::SamplerState>& samplerState() const { return sampler; }
  std::uint64_t readBytesPerRow() const { return bytesPerRow; }

private:
  void makeStorage(const TextureSetup& setup);
  void upload(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
              std::uint32_t level, const void* bytes, std::size_t byteLength);

  SamplerMemory memory;
  std::shared_ptr<platform::metal::Texture> texture;
  std::shared_ptr<platform::metal::SamplerState> sampler;
  std::uint64_t bytesPerRow = 0;
};

class TextureCubeMTL : public TextureCubemapBackend
{
public:
  explicit TextureCubeMTL(const TextureSetup& setup);
  ~TextureCubeMTL() override;

  void assignSampler(const SamplerSetup& sampler) override;
  void getBytes(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, bool topRowFirst,
                BytesCallable callable) override;
  void buildMipLevels() override;
  void replaceSetup(const TextureSetup& setup) override;
  // Faces outside 0-5 are refused and logged.
  void uploadFace(std::int32_t face, const void* bytes) override;

  const std::shared_ptr<platform::metal::Texture>& metalTexture() const { return texture; }
  const std::shared_ptr<platform::metal::SamplerState>& samplerState() const { return sampler; }

private:
  void makeStorage(const TextureSetup& setup);

  SamplerMemory memory;
  std::shared_ptr<platform::metal::Texture> texture;
  std::shared_ptr<platform::metal::SamplerState> sampler;
  std::uint64_t bytesPerRow = 0;
  std::uint64_t bytesPerImage = 0;
};

// The graphics-layer texture and sampler of a backend texture of either kind (null for others).
const platform::metal::Texture* metalTextureOf(const TextureBackend* texture);
std::shared_ptr<platform::metal::Texture> sharedMetalTextureOf(const TextureBackend* texture);
const platform::metal::SamplerState* samplerStateOf(const TextureBackend* texture);

} // namespace engine::backend
