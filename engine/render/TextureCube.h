// A cube-map texture made from six face images (+x, -x, +y, -y, +z, -z), sampled by the camera's
// sky-box background.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

namespace backend
{
class TextureCubemapBackend;
}

class TextureCube : public Ref
{
public:
  // One decoded face: texels top row first, RGBA8888 (with alpha) or RGB888 (without).
  struct FaceImage
  {
    std::int32_t width = 0;
    std::int32_t height = 0;
    backend::PixelFormat format = backend::PixelFormat::None;
    std::vector<unsigned char> bytes;
  };
  // Resolves and decodes one face file; false when there is no such image.
  using FaceDecoder = std::function<bool(const std::string& path, FaceImage& face)>;
  // Replaces the decoder faces are read with; an empty one restores decodeFaceFile.
  static void assignFaceDecoder(FaceDecoder decoder);
  // The decoder used unless another is assigned: the path resolved through the file service and
  // decoded by the image layer, RGBA8888 for an image with alpha and RGB888 for one without. False
  // for a missing or undecodable file and for any other format (grey, 16-bit or compressed), which a
  // face cannot take.
  static bool decodeFaceFile(const std::string& path, FaceImage& face);

  using Paths = std::array<std::string, 6>;

  // A prepared cube handed to deferred release, or null when preparation failed.
  static TextureCube* make(const Paths& paths);

  TextureCube() = default;
  ~TextureCube() override;

  // Stores the paths, decodes the six faces and uploads them.
  bool prepare(const Paths& paths);
  // Uploads decoded faces: face 0 square, every other face of face 0's size, each RGBA8888 or
  // RGB888 with all its bytes; anything else is refused with a log line.
  bool prepareFromFaces(const std::array<FaceImage, 6>& faces);
  void assignSampler(const backend::SamplerSetup& sampler);

  backend::TextureCubemapBackend* gpuTexture() const { return backendTexture; }
  const std::vector<std::string>& readImagePaths() const { return imagePaths; }

private:
  std::vector<std::string> imagePaths;
  backend::TextureCubemapBackend* backendTexture = nullptr;
};

} // namespace engine
