// The engine-side handle of one two-dimensional GPU texture.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine
{

namespace backend
{
class TextureBackend;
}

class Image;
class SpriteFrame;

class Texture2D : public Ref
{
public:
  struct MipmapLevel
  {
    unsigned char* address = nullptr;
    std::int32_t length = 0;
  };

  // An empty texture over a new backend texture of the process's device (none without a device).
  Texture2D();
  ~Texture2D() override;

  backend::TextureBackend* gpuTexture() const { return backendTexture; }

  // Uploads the levels (level 0 of the given size, each next one half as large); false for no
  // levels or a format textures do not accept.
  bool prepareFromMipmaps(const MipmapLevel* levels, std::int32_t levelCount,
                          backend::PixelFormat pixelFormat, backend::PixelFormat renderFormat,
                          std::int32_t width, std::int32_t height, bool premultiplied);
  // Uploads a decoded image in the requested format (Auto: the image's own), or the default format.
  bool prepareFromImage(Image* image);
  bool prepareFromImage(Image* image, backend::PixelFormat requested);

  static void chooseDefaultPixelFormat(backend::PixelFormat format);
  static backend::PixelFormat defaultPixelFormat();

  std::int32_t pixelWidth() const { return widthInPixels; }
  std::int32_t pixelHeight() const { return heightInPixels; }
  backend::PixelFormat readPixelFormat() const { return pixelFormat; }
  // The format table's bits per pixel of the texture's format; 0 for Auto and None.
  std::int32_t bitsPerPixel() const;
  bool alphaIsPremultiplied() const { return premultipliedAlpha; }
  bool hasMipmaps() const { return mipmapsPresent; }
  const std::string& readFilePath() const { return filePath; }

  // Attaches a separate alpha texture (taking a reference); alpha counts as premultiplied then.
  void assignAlphaTexture(Texture2D* texture);
  Texture2D* alphaTexture() const { return alphaCompanion; }

  // Cap insets of the texture itself (null frame) or of one sprite frame on it.
  void assignFrameCapInsets(const SpriteFrame* frame, const Box2F& insets);
  bool hasNinePatchInfo() const { return ninePatch != nullptr; }
  Box2F frameCapInsets(const SpriteFrame* frame) const;

private:
  struct NinePatchInfo
  {
    Box2F capInsets;
    std::unordered_map<const SpriteFrame*, Box2F> frameInsets;
  };

  backend::TextureBackend* backendTexture = nullptr;
  backend::PixelFormat pixelFormat = backend::PixelFormat::Auto;
  std::int32_t widthInPixels = 0;
  std::int32_t heightInPixels = 0;
  bool premultipliedAlpha = false;
  bool mipmapsPresent = false;
  std::string filePath;
  Texture2D* alphaCompanion = nullptr;
  std::unique_ptr<NinePatchInfo> ninePatch;
};

} // namespace engine
