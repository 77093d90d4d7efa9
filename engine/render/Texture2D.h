// The engine-side handle of one two-dimensional GPU texture: its backend texture and what nodes need
// to draw it (format, size, premultiplied alpha, mipmaps, filtering, an alpha companion and nine-slice
// cap insets), with the process-wide pixel-format table.
#pragma once

#include "engine/device/image/Image.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/text/SystemFontStyle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine
{

namespace backend
{
class Texture2DBackend;
}

class Image;
class SpriteFrame;

class Texture2D : public Ref
{
public:
  struct MipmapLevel
  {
    const unsigned char* address = nullptr;
    std::int32_t length = 0;
  };

  using PixelFormatInfo = PixelFormatFacts;

  struct NinePatchInfo
  {
    Box2F capInsets;
    std::unordered_map<const SpriteFrame*, Box2F> frameCapInsets;
  };

  // An empty texture over a new backend texture of the process's device (none without a device).
  Texture2D();
  ~Texture2D() override;

  // Uploads the levels (level i is the size halved i times, at least 1). False for no level, a
  // format outside the table, a compressed format the device cannot sample, or a level whose bytes
  // are short of its size (checked before anything reaches the GPU).
  bool prepareFromMipmaps(const MipmapLevel* levels, std::int32_t levelCount,
                          backend::PixelFormat pixelFormat, backend::PixelFormat renderFormat,
                          std::int32_t pixelWidth, std::int32_t pixelHeight, bool premultipliedAlpha);
  // One level; the content size is not used.
  bool prepareFromData(const void* bytes, std::int32_t length, backend::PixelFormat pixelFormat,
                       backend::PixelFormat renderFormat, std::int32_t pixelWidth, std::int32_t pixelHeight,
                       const Extent2F& contentSize, bool premultipliedAlpha);
  // Uploads a decoded image in the requested format (Auto or None: the image's own), or in the
  // default format; false when the image is larger than the device takes or the upload fails.
  bool prepareFromImage(Image* image);
  bool prepareFromImage(Image* image, backend::PixelFormat requested);
  // The text drawn by the device's font renderer at the content scale (font size, dimensions and
  // stroke size scaled), converted to the default pixel format. False for a null or empty text, a
  // vertical alignment outside top, centre and bottom, or no bitmap from the device.
  bool prepareFromText(const char* text, const SystemFontStyle& style);
  // Replaces a region of level 0 with bytes already in the texture's format. False for an empty
  // region or no backend texture; a region outside the texture is refused by the backend.
  bool replaceRegion(const void* bytes, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);

  std::int32_t pixelWidth() const { return widthInPixels; }
  std::int32_t pixelHeight() const { return heightInPixels; }
  backend::Texture2DBackend* gpuTexture() const { return backendTexture; }
  const Extent2F& sizeInPixels() const { return contentSizeInPixels; }
  // The pixel size divided by the content scale factor.
  Extent2F sizeInPoints() const;
  bool alphaIsPremultiplied() const { return premultiplied; }
  Texture2D* alphaTexture() const { return alphaCompanion; }
  bool hasAlphaCompanion() const;
  bool hasMipmaps() const { return mipmapped; }
  backend::PixelFormat readPixelFormat() const { return pixelFormat; }
  // The table's bits for the texture's format; 0 for Auto, None and formats outside the table.
  std::int32_t bitsPerPixel() const;
  bool isSmoothing() const { return smoothing; }
  float readMaxS() const { return maxS; }
  float readMaxT() const { return maxT; }
  const std::string& readFilePath() const { return filePath; }

  void useSmoothFiltering();
  void useNearestFiltering();
  void assignSampler(const backend::SamplerSetup& sampler);

  // Ignored when null; otherwise holds it (dropping the previous) and marks alpha premultiplied.
  void assignAlphaTexture(Texture2D* texture);

  // With a null frame, the texture's own cap insets.
  void assignFrameCapInsets(const SpriteFrame* frame, const Box2F& capInsets);
  bool hasNinePatchInfo() const { return ninePatchInfo != nullptr; }
  Box2F frameCapInsets(const SpriteFrame* frame) const;
  void removeFrameCapInsets(const SpriteFrame* frame);

  static void chooseDefaultPixelFormat(backend::PixelFormat format);
  static backend::PixelFormat defaultPixelFormat();
  static const std::map<backend::PixelFormat, PixelFormatInfo>& pixelFormatTable();
  // Points per pixel, as the Director's content scale sets it (1 until assigned).
  static void assignContentScaleFactor(float factor);

private:
  backend::PixelFormat pixelFormat = backend::PixelFormat::Auto;
  std::int32_t widthInPixels = 0;
  std::int32_t heightInPixels = 0;
  backend::Texture2DBackend* backendTexture = nullptr;
  float maxS = 0.0f;
  float maxT = 0.0f;
  Extent2F contentSizeInPixels;
  bool premultiplied = false;
  bool mipmapped = false;
  bool smoothing = true;
  std::unique_ptr<NinePatchInfo> ninePatchInfo;
  std::string filePath;
  Texture2D* alphaCompanion = nullptr;
};

} // namespace engine
