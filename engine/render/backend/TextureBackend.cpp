/*
 * Records a texture's setup and derives the bits per texel from its pixel format.
 */
#include "engine/render/backend/TextureBackend.h"

namespace engine::backend
{

void TextureBackend::replaceSetup(const TextureSetup& setup)
{
  // Derived from the same format that is stored below, so the two have to change together.
  bitsPerElement = bitsPerElementOf(setup.format);
  width = setup.width;
  height = setup.height;
  textureType = setup.type;
  pixelFormat = setup.format;
  usage = setup.usage;
}

// For block-compressed formats this is the average per texel: DXT1 packs a 4 by 4 block into 64
// bits, hence 4, and a 256 by 256 level takes 32768 bytes.
std::uint8_t TextureBackend::bitsPerElementOf(PixelFormat format)
{
  switch (format)
  {
  case PixelFormat::BGRA8888:
  case PixelFormat::RGBA8888:
    return 32;
  case PixelFormat::RGB888:
    return 24;
  case PixelFormat::RGB565:
  case PixelFormat::AI88:
  case PixelFormat::RGBA4444:
  case PixelFormat::RGB5A1:
  case PixelFormat::B5G6R5:
  case PixelFormat::BGR5A1:
  case PixelFormat::ABGR4:
    return 16;
  case PixelFormat::A8:
  case PixelFormat::I8:
  case PixelFormat::DXT3:
  case PixelFormat::DXT5:
  case PixelFormat::ATC_EXPLICIT_ALPHA:
  case PixelFormat::ATC_INTERPOLATED_ALPHA:
    return 8;
  case PixelFormat::PVRTC4:
  case PixelFormat::PVRTC4A:
  case PixelFormat::ETC:
  case PixelFormat::DXT1:
  case PixelFormat::ATC_RGB:
    return 4;
  case PixelFormat::PVRTC2:
  case PixelFormat::PVRTC2A:
    return 2;
  case PixelFormat::DepthStencil:
    return 64;
  default:
    return 0;
  }
}

} // namespace engine::backend
