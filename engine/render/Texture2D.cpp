/*
 * Turns images, raw pixels and rendered text into a GPU texture held through a backend object. The
 * image, data and text entry points settle a source and a render format, then pass through
 * prepareFromMipmaps, which checks the levels, converts uncompressed pixels where needed and
 * uploads them before it records size, format and alpha state. A default pixel format and a
 * content scale are shared by all textures, while filtering, the alpha companion and the
 * nine-patch insets belong to one texture. The filtering choice is remembered, so it also shapes
 * the sampler of a later preparation.
 */
#include "engine/render/Texture2D.h"

#include "engine/device/image/Image.h"
#include "engine/device/services/Device.h"
#include "engine/render/PixelConversion.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/DeviceInfo.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/TextureBackend.h"

#include <algorithm>
#include <cstdlib>

namespace engine
{
namespace
{

using backend::PixelFormat;

// One process-wide value behind the static setter and getter. A function-local static is
// initialised on first use, so code running during static initialisation can call it too. Auto
// makes prepareFromImage keep the image's own format.
PixelFormat& defaultFormatSlot()
{
  static PixelFormat format = PixelFormat::Auto;
  return format;
}

// The shared pixels-per-point ratio. It stays above zero because assignContentScaleFactor ignores
// other values, and sizeInPoints relies on that when it divides.
float& contentScaleSlot()
{
  static float factor = 1.0f;
  return factor;
}

// The feature a compressed format needs of the device.
bool deviceSamples(PixelFormat format)
{
  backend::Device* device = backend::Device::singleton();
  const backend::DeviceInfo* info = device ? device->readDeviceInfo() : nullptr;
  // Without a device no compressed format counts as usable, so prepareFromMipmaps refuses it.
  if (!info)
    return false;
  switch (format)
  {
  case PixelFormat::PVRTC2:
  case PixelFormat::PVRTC2A:
  case PixelFormat::PVRTC4:
  case PixelFormat::PVRTC4A:
    return info->supportsFeature(backend::DeviceFeature::Pvrtc);
  case PixelFormat::ETC:
    return info->supportsFeature(backend::DeviceFeature::Etc1);
  // Only compressed formats are asked about, so one with no case above is refused rather than
  // uploaded blindly.
  default:
    return false;
  }
}

// Bytes a level of the format must hold.
std::size_t levelBytes(PixelFormat format, std::size_t width, std::size_t height, std::int32_t bitsPerPixel)
{
  switch (format)
  {
  case PixelFormat::ETC:
    // ETC stores 4x4 blocks of 8 bytes, and partial blocks are rounded up: 5x5 pixels need 2 * 2 *
    // 8 = 32 bytes.
    return (width + 3) / 4 * ((height + 3) / 4) * 8;
  case PixelFormat::PVRTC4:
  case PixelFormat::PVRTC4A:
    // Four bits per pixel, but never less than an 8x8 area, so a 2x2 level at the end of a mipmap
    // chain still needs 8 * 8 / 2 = 32 bytes.
    return std::max<std::size_t>(width, 8) * std::max<std::size_t>(height, 8) / 2;
  case PixelFormat::PVRTC2:
  case PixelFormat::PVRTC2A:
    // Two bits per pixel with a minimum area of 16x8, which again gives 32 bytes for the smallest
    // levels.
    return std::max<std::size_t>(width, 16) * std::max<std::size_t>(height, 8) / 4;
  default:
    // Multiplies before dividing by 8, so formats below one byte per pixel are not rounded to
    // zero. A 3x3 level at 16 bits needs 18 bytes.
    return width * height * static_cast<std::size_t>(bitsPerPixel) / 8;
  }
}


// Returns 0 when there is no device or device info, which makes prepareFromImage refuse any image
// with a positive size.
std::int32_t maxTextureSize()
{
  backend::Device* device = backend::Device::singleton();
  const backend::DeviceInfo* info = device != nullptr ? device->readDeviceInfo() : nullptr;
  return info != nullptr ? info->readMaxTextureSize() : 0;
}

// The backend holds these formats in another layout of the same bits.
PixelFormat backendFormatFor(PixelFormat format)
{
  switch (format)
  {
  case PixelFormat::RGB565:
    return PixelFormat::B5G6R5;
  // These two are widened to four channels, so the texture takes more memory than the image did.
  case PixelFormat::I8:
  case PixelFormat::AI88:
    return PixelFormat::RGBA8888;
  case PixelFormat::RGBA4444:
    return PixelFormat::ABGR4;
  case PixelFormat::RGB5A1:
    return PixelFormat::BGR5A1;
  default:
    return format;
  }
}

} // namespace

// Makes the backend object before any pixels are known, with format None and no size.
// prepareFromMipmaps later replaces this setup with the real one. If no device exists, no backend
// texture is made and preparation returns false.
Texture2D::Texture2D()
{
  backend::TextureSetup setup;
  setup.type = backend::TextureType::TwoD;
  setup.format = PixelFormat::None;
  setup.sampler = backend::SamplerSetup{backend::SamplerFilter::Linear, backend::SamplerFilter::Linear,
                                        backend::SamplerAddressMode::ClampToEdge,
                                        backend::SamplerAddressMode::ClampToEdge};
  if (backend::Device* device = backend::Device::singleton())
    backendTexture = static_cast<backend::Texture2DBackend*>(device->makeTexture(setup));
}

// Gives back the reference taken in assignAlphaTexture and the one held on the backend texture.
Texture2D::~Texture2D()
{
  if (alphaCompanion)
    alphaCompanion->dropReference();
  if (backendTexture)
    backendTexture->dropReference();
}

const std::map<PixelFormat, Texture2D::PixelFormatInfo>& Texture2D::pixelFormatTable()
{
  return pixelFormatFactsTable();
}

void Texture2D::chooseDefaultPixelFormat(PixelFormat format)
{
  defaultFormatSlot() = format;
}

PixelFormat Texture2D::defaultPixelFormat()
{
  return defaultFormatSlot();
}

void Texture2D::assignContentScaleFactor(float factor)
{
  // Zero, negative and NaN factors all fail this test and leave the previous scale in place.
  if (factor > 0.0f)
    contentScaleSlot() = factor;
}

// The common end of every preparation. The levels run from largest to smallest, each half the size
// of the one before, and renderFormat is ignored for compressed data. All refusals happen before
// the first upload, so a false result leaves the pixels and the recorded size and format as they
// were.
bool Texture2D::prepareFromMipmaps(const MipmapLevel* levels, std::int32_t levelCount, PixelFormat format,
                                   PixelFormat renderFormat, std::int32_t width, std::int32_t height,
                                   bool premultipliedAlpha)
{
  const auto& table = pixelFormatTable();
  const auto info = table.find(format);
  if (!levels || levelCount < 1 || info == table.end() || !backendTexture || width <= 0 || height <= 0)
    return false;
  const bool compressed = info->second.compressed;
  if (compressed && !deviceSamples(format))
  {
    backend::logLine("Texture2D: the device cannot sample compressed format %d", static_cast<int>(format));
    return false;
  }
  // Every level must hold its bytes before anything reaches the GPU.
  for (std::int32_t i = 0, w = width, h = height; i < levelCount; ++i)
  {
    const std::size_t needed = levelBytes(format, static_cast<std::size_t>(w), static_cast<std::size_t>(h),
                                          info->second.bitsPerPixel);
    // A negative length must be caught before the cast, which would turn it into a huge size that
    // passes the comparison.
    if (!levels[i].address || levels[i].length < 0 || static_cast<std::size_t>(levels[i].length) < needed)
    {
      backend::logLine("Texture2D: level %d of %dx%d holds %d bytes, short of %zu; refused", i, w, h,
                       levels[i].length, needed);
      return false;
    }
    // Each side halves on its own and stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1. The
    // upload loop steps the same way, so each level is uploaded at the size it was checked for.
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }

  backend::TextureSetup setup;
  setup.type = backend::TextureType::TwoD;
  setup.width = static_cast<std::uint32_t>(width);
  setup.height = static_cast<std::uint32_t>(height);
  const backend::SamplerFilter magnification =
      smoothing ? backend::SamplerFilter::Linear : backend::SamplerFilter::Nearest;
  setup.sampler.magnification = magnification;
  // A mipmap filter is chosen only when there is more than one level to pick from; a single level
  // uses the same filter in both directions.
  setup.sampler.minification = levelCount == 1 ? magnification
                               : smoothing     ? backend::SamplerFilter::LinearMipmapNearest
                                               : backend::SamplerFilter::NearestMipmapNearest;
  setup.sampler.sAddress = backend::SamplerAddressMode::ClampToEdge;
  setup.sampler.tAddress = backend::SamplerAddressMode::ClampToEdge;

  // Stays at the source format unless a conversion really yields renderFormat, so the storage is
  // described by what the bytes are and not by what was asked for.
  PixelFormat resultFormat = format;
  for (std::int32_t i = 0, w = width, h = height; i < levelCount; ++i)
  {
    const unsigned char* bytes = levels[i].address;
    std::size_t length = static_cast<std::size_t>(levels[i].length);
    // Starts out as the source pointer. If the conversion hands back another buffer, the
    // difference between the two pointers shows that it must be freed after the upload.
    unsigned char* converted = const_cast<unsigned char*>(bytes);
    if (!compressed && renderFormat != format)
    {
      std::size_t convertedLength = length;
      if (PixelConversion::convert(bytes, length, format, renderFormat, &converted, &convertedLength) ==
          renderFormat)
        resultFormat = renderFormat;
      length = convertedLength;
    }
    // Width and height in setup stay those of the base level while w and h shrink, so smaller
    // levels are compared by base size and do not call for new storage.
    setup.format = resultFormat;
    // A new format or a new size needs new storage; uploading into the old one would be refused.
    if (backendTexture->readPixelFormat() != resultFormat || backendTexture->readWidth() != setup.width ||
        backendTexture->readHeight() != setup.height)
      backendTexture->replaceSetup(setup);
    if (compressed)
      backendTexture->uploadCompressedLevel(converted, static_cast<std::uint32_t>(w),
                                            static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(length),
                                            static_cast<std::uint32_t>(i));
    else
      backendTexture->uploadLevel(converted, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                  static_cast<std::uint32_t>(i));
    // The caller's bytes are never freed here, only a buffer that the conversion allocated.
    if (converted != bytes)
      std::free(converted);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }

  contentSizeInPixels = Extent2F(static_cast<float>(width), static_cast<float>(height));
  pixelFormat = resultFormat;
  widthInPixels = width;
  heightInPixels = height;
  maxS = 1.0f;
  maxT = 1.0f;
  premultiplied = premultipliedAlpha;
  mipmapped = levelCount > 1;
  return true;
}

bool Texture2D::prepareFromImage(Image* image)
{
  return prepareFromImage(image, defaultPixelFormat());
}

// Picks the formats for an image and hands its levels on. Auto and None mean the image's own
// format. The file path is stored before the size check, so it is set even when the image is then
// refused.
bool Texture2D::prepareFromImage(Image* image, PixelFormat requested)
{
  if (image == nullptr)
    return false;
  filePath = image->readFilePath();
  const std::int32_t limit = maxTextureSize();
  if (image->readWidth() > limit || image->readHeight() > limit)
    return false;
  const PixelFormat own = image->readPixelFormat();
  PixelFormat renderFormat = requested == PixelFormat::Auto || requested == PixelFormat::None ? own : requested;
  // A8 and PVRTC images ignore the requested format and stay as they are.
  if (own == PixelFormat::A8 || own == PixelFormat::PVRTC4 || own == PixelFormat::PVRTC4A ||
      own == PixelFormat::PVRTC2 || own == PixelFormat::PVRTC2A)
    renderFormat = own;
  // Applied after the request is settled, so an RGB565 image ends up as B5G6R5. As that differs
  // from the image's own format, prepareFromMipmaps runs the conversion.
  renderFormat = backendFormatFor(renderFormat);
  // The preparation's own answer is the result: an image the device cannot take is no texture.
  if (image->readMipmapCount() >= 2)
  {
    MipmapLevel levels[Image::kMaxMipmapLevels];
    for (std::int32_t i = 0; i < image->readMipmapCount(); ++i)
      levels[i] = {image->readMipmaps()[i].address, image->readMipmaps()[i].length};
    return prepareFromMipmaps(levels, image->readMipmapCount(), own, renderFormat, image->readWidth(),
                              image->readHeight(), image->hasPremultipliedAlpha());
  }
  const auto& table = pixelFormatTable();
  const auto facts = table.find(own);
  // Covers the compressed formats not named above, such as ETC, which cannot be converted pixel by
  // pixel.
  if (facts != table.end() && facts->second.compressed)
    renderFormat = own;
  const MipmapLevel level{image->readData(), static_cast<std::int32_t>(image->readDataLength())};
  return prepareFromMipmaps(&level, 1, own, renderFormat, image->readWidth(), image->readHeight(),
                            image->hasPremultipliedAlpha());
}

// Wraps the bytes as a single level. The caller keeps ownership of them, and the size argument
// without a name has no effect.
bool Texture2D::prepareFromData(const void* bytes, std::int32_t length, PixelFormat format,
                                PixelFormat renderFormat, std::int32_t width, std::int32_t height,
                                const Extent2F&, bool premultipliedAlpha)
{
  const MipmapLevel level{static_cast<const unsigned char*>(bytes), length};
  return prepareFromMipmaps(&level, 1, format, renderFormat, width, height, premultipliedAlpha);
}

// Has the device draw the text into an RGBA8888 bitmap, converts that to the default format and
// uploads it as one level. Null or empty text, an unknown vertical alignment and an empty bitmap
// all return false.
bool Texture2D::prepareFromText(const char* text, const SystemFontStyle& style)
{
  if (!text || text[0] == '\0')
    return false;
  std::uint32_t vertical = 0;
  switch (style.verticalAlignment)
  {
  case TextVAlignment::Top:
    vertical = 1;
    break;
  case TextVAlignment::Centre:
    vertical = 3;
    break;
  case TextVAlignment::Bottom:
    vertical = 2;
    break;
  default:
    return false;
  }
  const std::uint32_t horizontal = style.horizontalAlignment == TextHAlignment::Left     ? 1
                                   : style.horizontalAlignment == TextHAlignment::Centre ? 3
                                                                                         : 2;
  // Packs the vertical code into the high four bits and the horizontal one into the low four:
  // centred both ways is 16 * 3 + 3 = 51, top left is 17.
  const engine::Device::TextAlign align = 16 * vertical + horizontal;

  const float factor = contentScaleSlot();
  SystemFontStyle scaled = style;
  // The style is given in points and the bitmap is drawn in pixels. The cast drops the fraction,
  // so size 15 at scale 1.5 becomes 22.
  scaled.fontSize = static_cast<std::int32_t>(static_cast<float>(style.fontSize) * factor);
  scaled.dimensions = Extent2F(style.dimensions.width * factor, style.dimensions.height * factor);
  scaled.strokeSize = style.strokeSize * factor;

  std::int32_t width = 0;
  std::int32_t height = 0;
  bool devicePremultiplied = false;
  const Data bitmap =
      engine::Device::renderTextToBitmap(text, scaled, align, width, height, devicePremultiplied);
  if (bitmap.isEmpty())
    return false;

  const auto length = static_cast<std::size_t>(bitmap.readLength());
  // May go on pointing into bitmap if no new buffer is made, so bitmap has to live until the
  // upload is done.
  unsigned char* converted = bitmap.readBytes();
  std::size_t convertedLength = length;
  const PixelFormat format = PixelConversion::convert(bitmap.readBytes(), length, PixelFormat::RGBA8888,
                                                      defaultPixelFormat(), &converted, &convertedLength);
  const MipmapLevel level{converted, static_cast<std::int32_t>(convertedLength)};
  // Source and render format are the same here because the conversion has already been done, so no
  // second one runs.
  const bool uploaded = prepareFromMipmaps(&level, 1, format, format, width, height, false);
  if (converted != bitmap.readBytes())
    std::free(converted);
  // Must follow the preparation, which has just set the flag from its false argument.
  premultiplied = devicePremultiplied;
  return uploaded;
}

// Overwrites part of level 0 only; other mipmap levels keep their old content. The bytes are not
// converted, so they must already be in the format the backend texture holds.
bool Texture2D::replaceRegion(const void* bytes, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height)
{
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || !bytes || !backendTexture)
    return false;
  backendTexture->uploadRegion(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                               static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0,
                               bytes);
  return true;
}

// Divides by the scale in force at the time of the call, so 200 pixels at scale 2 are 100 points,
// and a later scale change also alters the answer for existing textures.
Extent2F Texture2D::sizeInPoints() const
{
  const float factor = contentScaleSlot();
  return Extent2F(contentSizeInPixels.width / factor, contentSizeInPixels.height / factor);
}

// A companion counts only once it has a GPU texture of its own.
bool Texture2D::hasAlphaCompanion() const
{
  return alphaCompanion && alphaCompanion->gpuTexture();
}

// Gives 0 while the current format has no entry in the table.
std::int32_t Texture2D::bitsPerPixel() const
{
  const auto& table = pixelFormatTable();
  const auto found = table.find(pixelFormat);
  return found == table.end() ? 0 : found->second.bitsPerPixel;
}

void Texture2D::useNearestFiltering()
{
  if (!smoothing)
    return;
  // Recorded even without a backend texture, since prepareFromMipmaps reads the flag when it
  // builds its sampler.
  smoothing = false;
  if (!backendTexture)
    return;
  // The minification filter depends on whether the texture has mipmaps, matching the choice made
  // during preparation.
  backendTexture->assignSampler({backend::SamplerFilter::Nearest,
                                 backendTexture->hasMipmaps() ? backend::SamplerFilter::NearestMipmapNearest
                                                              : backend::SamplerFilter::Nearest,
                                 backend::SamplerAddressMode::DontCare,
                                 backend::SamplerAddressMode::DontCare});
}

void Texture2D::useSmoothFiltering()
{
  if (smoothing)
    return;
  smoothing = true;
  if (!backendTexture)
    return;
  backendTexture->assignSampler({backend::SamplerFilter::Linear,
                                 backendTexture->hasMipmaps() ? backend::SamplerFilter::LinearMipmapNearest
                                                              : backend::SamplerFilter::Linear,
                                 backend::SamplerAddressMode::DontCare,
                                 backend::SamplerAddressMode::DontCare});
}

// Passes the sampler straight on without touching the smoothing flag, so useNearestFiltering and
// useSmoothFiltering still judge by their own last choice.
void Texture2D::assignSampler(const backend::SamplerSetup& sampler)
{
  if (backendTexture)
    backendTexture->assignSampler(sampler);
}

// Takes a reference on the companion, replacing any earlier one, and marks this texture as
// premultiplied. Null is ignored, so it cannot be used to remove a companion.
void Texture2D::assignAlphaTexture(Texture2D* texture)
{
  if (!texture)
    return;
  // The new reference comes first: if the same texture is assigned again, dropping the old one
  // first could destroy it.
  texture->addReference();
  if (alphaCompanion)
    alphaCompanion->dropReference();
  alphaCompanion = texture;
  premultiplied = true;
}

// Stores insets for one frame or, when frame is null, the insets shared by frames without an
// entry. The nine-patch record is created on first use.
void Texture2D::assignFrameCapInsets(const SpriteFrame* frame, const Box2F& capInsets)
{
  if (!ninePatchInfo)
    ninePatchInfo = std::make_unique<NinePatchInfo>();
  if (frame)
    ninePatchInfo->frameCapInsets[frame] = capInsets;
  else
    ninePatchInfo->capInsets = capInsets;
}

// Looks for the frame's own insets first, then the shared ones; a texture without any nine-patch
// record gives a default Box2F.
Box2F Texture2D::frameCapInsets(const SpriteFrame* frame) const
{
  if (!ninePatchInfo)
    return Box2F();
  const auto found = ninePatchInfo->frameCapInsets.find(frame);
  return found == ninePatchInfo->frameCapInsets.end() ? ninePatchInfo->capInsets : found->second;
}

// After this the frame falls back to the shared insets. Removing a frame that has no entry does
// nothing.
void Texture2D::removeFrameCapInsets(const SpriteFrame* frame)
{
  if (ninePatchInfo)
    ninePatchInfo->frameCapInsets.erase(frame);
}

} // namespace engine
