/*
 * Builds a cube-map texture from six image files and hands back an object that owns one reference
 * to the GPU texture. Control runs from make() to prepare(), which decodes each file through the
 * assigned decoder or decodeFaceFile(), then to prepareFromFaces(), which checks the decoded
 * faces, creates the texture and uploads them. The assigned decoder is shared by all cubes in the
 * process, so it has to be set before the cubes that need it are made.
 */
#include "engine/render/TextureCube.h"

#include "engine/device/image/Image.h"
#include "engine/render/PixelConversion.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/TextureBackend.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace engine
{
namespace
{

TextureCube::FaceDecoder& decoderSlot()
{
  // Constructed on the first call, so a decoder can be assigned even during the initialisation of
  // other statics.
  static TextureCube::FaceDecoder decoder;
  return decoder;
}

} // namespace

void TextureCube::assignFaceDecoder(FaceDecoder decoder)
{
  decoderSlot() = std::move(decoder);
}

TextureCube* TextureCube::make(const Paths& paths)
{
  auto* cube = new (std::nothrow) TextureCube;
  if (!cube)
    return nullptr;
  if (!cube->prepare(paths))
  {
    cube->dropReference();
    return nullptr;
  }
  cube->deferRelease();
  return cube;
}

TextureCube::~TextureCube()
{
  if (backendTexture)
    backendTexture->dropReference();
}

bool TextureCube::prepare(const Paths& paths)
{
  imagePaths.assign(paths.begin(), paths.end());
  // An empty std::function tests false, which selects decodeFaceFile below.
  const FaceDecoder& assigned = decoderSlot();
  std::array<FaceImage, 6> faces;
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (!(assigned ? assigned(paths[i], faces[i]) : decodeFaceFile(paths[i], faces[i])))
    {
      backend::logLine("TextureCube: cannot read face %zu '%s'", i, paths[i].c_str());
      return false;
    }
  return prepareFromFaces(faces);
}

bool TextureCube::decodeFaceFile(const std::string& path, FaceImage& face)
{
  Image image;
  if (!image.loadFromFile(path))
    return false;
  const backend::PixelFormat format = image.readPixelFormat();
  // Stays 0 for an unsupported format, which makes needed 0 and so refuses the image below.
  std::int64_t bytesPerPixel = 0;
  if (!image.isCompressed() && format == backend::PixelFormat::RGBA8888)
    bytesPerPixel = 4;
  else if (!image.isCompressed() && format == backend::PixelFormat::RGB888)
    bytesPerPixel = 3;
  // Widened to 64 bits before multiplying; a 256x256 RGB888 image needs 256 * 256 * 3 = 196608
  // bytes.
  const std::int64_t needed = std::int64_t{image.readWidth()} * image.readHeight() * bytesPerPixel;
  if (needed <= 0 || image.readData() == nullptr || image.readDataLength() < needed)
    return false;
  face.width = image.readWidth();
  face.height = image.readHeight();
  face.format = format;
  // Copies just the needed bytes, since image is destroyed on return and may hold more data than
  // that.
  face.bytes.assign(image.readData(), image.readData() + needed);
  return true;
}

bool TextureCube::prepareFromFaces(const std::array<FaceImage, 6>& faces)
{
  const std::int32_t size = faces[0].width;
  if (size <= 0 || faces[0].height != size)
    return false;
  for (const FaceImage& face : faces)
  {
    if (face.width != size || face.height != size)
      return false;
    const bool rgba = face.format == backend::PixelFormat::RGBA8888;
    if (!rgba && face.format != backend::PixelFormat::RGB888)
    {
      backend::logLine("TextureCube: faces must be RGBA8888 or RGB888, not format %d",
                       static_cast<int>(face.format));
      return false;
    }
    // A 64x64 face needs 16384 bytes as RGBA8888 and 12288 as RGB888; surplus bytes are accepted.
    if (face.bytes.size() < std::size_t(size) * static_cast<std::size_t>(size) * (rgba ? 4 : 3))
    {
      backend::logLine("TextureCube: a face holds %zu bytes, short of its %dx%d texels", face.bytes.size(),
                       size, size);
      return false;
    }
  }
  backend::Device* device = backend::Device::singleton();
  if (!device)
    return false;
  backend::TextureSetup setup;
  setup.type = backend::TextureType::Cube;
  setup.format = backend::PixelFormat::RGBA8888;
  setup.width = setup.height = static_cast<std::uint32_t>(size);
  setup.sampler = {backend::SamplerFilter::Linear, backend::SamplerFilter::Linear,
                   backend::SamplerAddressMode::ClampToEdge, backend::SamplerAddressMode::ClampToEdge};
  auto* texture = static_cast<backend::TextureCubemapBackend*>(device->makeTexture(setup));
  if (!texture)
    return false;
  // The old texture is dropped once its successor exists, so a refused face or a failed creation
  // leaves the cube as it was.
  if (backendTexture)
    backendTexture->dropReference();
  backendTexture = texture;
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    const FaceImage& face = faces[i];
    // Starts as the face's own bytes, which an RGBA8888 face uploads directly; for RGB888,
    // convert() redirects it to the widened copy.
    unsigned char* converted = const_cast<unsigned char*>(face.bytes.data());
    std::size_t length = face.bytes.size();
    if (face.format == backend::PixelFormat::RGB888 &&
        PixelConversion::convert(face.bytes.data(), face.bytes.size(), backend::PixelFormat::RGB888,
                                 backend::PixelFormat::RGBA8888, &converted,
                                 &length) != backend::PixelFormat::RGBA8888)
    {
      // Four-byte texels are what the face upload reads: never hand it the three-byte ones.
      backend::logLine("TextureCube: face %zu could not be widened to RGBA8888", i);
      return false;
    }
    backendTexture->uploadFace(static_cast<std::int32_t>(i), converted);
    // Frees the converted copy alone; the face's own bytes belong to its vector.
    if (converted != face.bytes.data())
      std::free(converted);
  }
  return true;
}

void TextureCube::assignSampler(const backend::SamplerSetup& sampler)
{
  // Without a texture the sampler is dropped, not remembered, so call this after a successful
  // prepare.
  if (backendTexture)
    backendTexture->assignSampler(sampler);
}

} // namespace engine
