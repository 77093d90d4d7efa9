#include "engine/render/Texture2D.h"

#include "engine/device/image/Image.h"
#include "engine/render/PixelConversion.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/DeviceInfo.h"
#include "engine/render/backend/TextureBackend.h"

#include <algorithm>
#include <cstdlib>

namespace engine
{

namespace
{

backend::PixelFormat defaultFormat = backend::PixelFormat::Auto;

bool deviceSamplesCompressed()
{
  backend::Device* device = backend::Device::singleton();
  const backend::DeviceInfo* info = device != nullptr ? device->readDeviceInfo() : nullptr;
  if (info == nullptr)
  {
    return false;
  }
  using backend::DeviceFeature;
  return info->supportsFeature(DeviceFeature::Pvrtc) || info->supportsFeature(DeviceFeature::Etc1) ||
         info->supportsFeature(DeviceFeature::S3tc) || info->supportsFeature(DeviceFeature::AmdCompressed);
}

std::int32_t maxTextureSize()
{
  backend::Device* device = backend::Device::singleton();
  const backend::DeviceInfo* info = device != nullptr ? device->readDeviceInfo() : nullptr;
  return info != nullptr ? info->readMaxTextureSize() : 0;
}

// The backend holds these formats in another layout of the same bits.
backend::PixelFormat backendFormatFor(backend::PixelFormat format)
{
  using backend::PixelFormat;
  switch (format)
  {
  case PixelFormat::RGB565:
    return PixelFormat::B5G6R5;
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

Texture2D::Texture2D()
{
  backend::TextureSetup setup;
  setup.type = backend::TextureType::TwoD;
  setup.format = backend::PixelFormat::None;
  setup.sampler = backend::SamplerSetup{backend::SamplerFilter::Linear, backend::SamplerFilter::Linear,
                                        backend::SamplerAddressMode::ClampToEdge,
                                        backend::SamplerAddressMode::ClampToEdge};
  if (backend::Device* device = backend::Device::singleton())
    backendTexture = device->makeTexture(setup);
}

Texture2D::~Texture2D()
{
  if (alphaCompanion)
    alphaCompanion->dropReference();
  if (backendTexture)
    backendTexture->dropReference();
}

void Texture2D::chooseDefaultPixelFormat(backend::PixelFormat format)
{
  defaultFormat = format;
}

backend::PixelFormat Texture2D::defaultPixelFormat()
{
  return defaultFormat;
}

std::int32_t Texture2D::bitsPerPixel() const
{
  const PixelFormatFacts* facts = findPixelFormatFacts(pixelFormat);
  return facts != nullptr ? facts->bitsPerPixel : 0;
}

bool Texture2D::prepareFromMipmaps(const MipmapLevel* levels, std::int32_t levelCount,
                                   backend::PixelFormat format, backend::PixelFormat renderFormat,
                                   std::int32_t width, std::int32_t height, bool premultiplied)
{
  const PixelFormatFacts* facts = findPixelFormatFacts(format);
  if (levels == nullptr || levelCount < 1 || facts == nullptr)
  {
    return false;
  }
  if (facts->compressed && !deviceSamplesCompressed())
  {
    return false;
  }
  auto* texture = dynamic_cast<backend::Texture2DBackend*>(backendTexture);
  if (texture == nullptr)
  {
    return false;
  }
  backend::TextureSetup setup;
  setup.type = backend::TextureType::TwoD;
  setup.width = static_cast<std::uint32_t>(width);
  setup.height = static_cast<std::uint32_t>(height);
  setup.sampler.magnification = backend::SamplerFilter::Linear;
  setup.sampler.minification =
      levelCount > 1 ? backend::SamplerFilter::LinearMipmapNearest : backend::SamplerFilter::Linear;
  setup.sampler.sAddress = backend::SamplerAddressMode::ClampToEdge;
  setup.sampler.tAddress = backend::SamplerAddressMode::ClampToEdge;
  backend::PixelFormat resultFormat = format;
  std::int32_t w = width;
  std::int32_t h = height;
  for (std::int32_t i = 0; i < levelCount; ++i)
  {
    unsigned char* bytes = levels[i].address;
    std::size_t length = static_cast<std::size_t>(levels[i].length);
    if (!facts->compressed && renderFormat != format)
    {
      const backend::PixelFormat converted =
          PixelConversion::convert(levels[i].address, length, format, renderFormat, &bytes, &length);
      if (converted == renderFormat)
      {
        resultFormat = renderFormat;
      }
    }
    setup.format = resultFormat;
    if (texture->readPixelFormat() != resultFormat || texture->readWidth() != setup.width ||
        texture->readHeight() != setup.height)
    {
      texture->replaceSetup(setup);
    }
    if (facts->compressed)
    {
      texture->uploadCompressedLevel(bytes, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                     static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(i));
    }
    else
    {
      texture->uploadLevel(bytes, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                           static_cast<std::uint32_t>(i));
    }
    if (bytes != levels[i].address)
    {
      std::free(bytes);
    }
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  pixelFormat = resultFormat;
  widthInPixels = width;
  heightInPixels = height;
  premultipliedAlpha = premultiplied;
  mipmapsPresent = levelCount > 1;
  return true;
}

bool Texture2D::prepareFromImage(Image* image)
{
  return prepareFromImage(image, defaultPixelFormat());
}

bool Texture2D::prepareFromImage(Image* image, backend::PixelFormat requested)
{
  using backend::PixelFormat;
  if (image == nullptr)
  {
    return false;
  }
  filePath = image->readFilePath();
  const std::int32_t limit = maxTextureSize();
  if (image->readWidth() > limit || image->readHeight() > limit)
  {
    return false;
  }
  const PixelFormat own = image->readPixelFormat();
  PixelFormat renderFormat =
      requested == PixelFormat::Auto || requested == PixelFormat::None ? own : requested;
  if (own == PixelFormat::A8 || own == PixelFormat::PVRTC4 || own == PixelFormat::PVRTC4A ||
      own == PixelFormat::PVRTC2 || own == PixelFormat::PVRTC2A)
  {
    renderFormat = own;
  }
  renderFormat = backendFormatFor(renderFormat);
  // The preparation's own answer is the result: an image the device cannot take is no texture.
  if (image->readMipmapCount() >= 2)
  {
    MipmapLevel levels[Image::kMaxMipmapLevels];
    for (std::int32_t i = 0; i < image->readMipmapCount(); ++i)
    {
      levels[i] = {image->readMipmaps()[i].address, image->readMipmaps()[i].length};
    }
    return prepareFromMipmaps(levels, image->readMipmapCount(), own, renderFormat, image->readWidth(),
                              image->readHeight(), image->hasPremultipliedAlpha());
  }
  const PixelFormatFacts* facts = findPixelFormatFacts(own);
  if (facts != nullptr && facts->compressed)
  {
    renderFormat = own;
  }
  const MipmapLevel level{image->readData(), static_cast<std::int32_t>(image->readDataLength())};
  return prepareFromMipmaps(&level, 1, own, renderFormat, image->readWidth(), image->readHeight(),
                            image->hasPremultipliedAlpha());
}

void Texture2D::assignAlphaTexture(Texture2D* texture)
{
  if (texture == nullptr)
  {
    return;
  }
  texture->addReference();
  if (alphaCompanion != nullptr)
  {
    alphaCompanion->dropReference();
  }
  alphaCompanion = texture;
  premultipliedAlpha = true;
}

void Texture2D::assignFrameCapInsets(const SpriteFrame* frame, const Box2F& insets)
{
  if (!ninePatch)
  {
    ninePatch = std::make_unique<NinePatchInfo>();
  }
  if (frame == nullptr)
  {
    ninePatch->capInsets = insets;
  }
  else
  {
    ninePatch->frameInsets[frame] = insets;
  }
}

Box2F Texture2D::frameCapInsets(const SpriteFrame* frame) const
{
  if (!ninePatch)
  {
    return Box2F();
  }
  const auto found = ninePatch->frameInsets.find(frame);
  return found != ninePatch->frameInsets.end() ? found->second : ninePatch->capInsets;
}

} // namespace engine
