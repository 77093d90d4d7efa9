// A decoded image: the pixels of a PNG, JPEG or TGA file, or the mipmap levels of a PVR, PKM, DDS
// or KTX container (kept compressed for a device that samples them, decoded otherwise), after any
// "ETZ!" or gzip wrapper is removed. Every header is checked against the bytes present before
// anything is read or allocated.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

// Which compressed formats the device samples; the Director fills it from the configuration.
struct ImageDeviceSupport
{
  bool npot = true;
  bool pvrtc = false;
  bool etc1 = false;
  bool s3tc = false;
  bool atitc = false;
  bool bgra8888 = false;
};

// Bits per pixel, alpha and compression of the pixel formats textures accept.
struct PixelFormatFacts
{
  std::int32_t bitsPerPixel = 0;
  bool compressed = false;
  bool alpha = false;
};

// The process-wide pixel-format table: every format textures accept, with its facts.
const std::map<backend::PixelFormat, PixelFormatFacts>& pixelFormatFactsTable();
// The facts of a format, or null when textures do not accept it.
const PixelFormatFacts* findPixelFormatFacts(backend::PixelFormat format);

class Image : public Ref
{
public:
  enum class Format : std::int32_t
  {
    Jpeg = 0,
    Png = 1,
    Webp = 2,
    Pvr = 3,
    Etc = 4,
    S3tc = 5,
    Atitc = 6,
    Tga = 7,
    Unrecognised = 9,
  };

  struct MipmapLevel
  {
    unsigned char* address = nullptr;
    std::int32_t length = 0;
  };

  static constexpr std::int32_t kMaxMipmapLevels = 16;

  Image() = default;
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Resolves the name through the file service, reads and decodes the file.
  bool loadFromFile(const std::string& name);
  // Reads the given full path without resolving it (loader threads).
  bool loadFromFileThreadSafe(const std::string& fullPath);
  // Decodes the bytes; the caller keeps them.
  bool loadFromMemory(const unsigned char* bytes, std::int64_t length);
  // Copies width x height RGBA8888 pixels; false for a zero side or too few bytes.
  bool loadFromRawRgba(const unsigned char* pixels, std::int64_t length, std::int32_t width,
                       std::int32_t height, std::int32_t bitsPerComponent, bool premultiplied);

  // The format's facts from the texture format table; std::out_of_range for a format outside it.
  std::int32_t bitsPerPixel() const;
  bool hasAlpha() const;
  bool isCompressed() const;

  unsigned char* readData() const { return data; }
  std::int64_t readDataLength() const { return dataLength; }
  std::int32_t readWidth() const { return width; }
  std::int32_t readHeight() const { return height; }
  bool isUnpacked() const { return unpacked; }
  Format readFileKind() const { return fileKind; }
  backend::PixelFormat readPixelFormat() const { return pixelFormat; }
  const MipmapLevel* readMipmaps() const { return mipmaps; }
  std::int32_t readMipmapCount() const { return mipmapCount; }
  bool hasPremultipliedAlpha() const { return premultipliedAlpha; }
  const std::string& readFilePath() const { return filePath; }

  // The signature test over the first bytes of a file.
  static Format detectFormat(const unsigned char* bytes, std::int64_t length);

  // Process-wide settings read while decoding (any thread reads, the main thread sets them before
  // loads begin).
  static void assignDeviceSupport(const ImageDeviceSupport& support);
  static ImageDeviceSupport readDeviceSupport();
  static void assignPvrV2AlphaPremultiplied(bool premultiplied);

private:
  bool decodeBody(const unsigned char* bytes, std::int64_t length);
  bool decodePng(const unsigned char* bytes, std::int64_t length);
  bool decodeJpeg(const unsigned char* bytes, std::int64_t length);
  bool decodeTga(const unsigned char* bytes, std::int64_t length);
  bool decodePvrV2(const unsigned char* bytes, std::int64_t length);
  bool decodePvrV3(const unsigned char* bytes, std::int64_t length);
  bool decodePkm(const unsigned char* bytes, std::int64_t length);
  bool decodeDds(const unsigned char* bytes, std::int64_t length);
  bool decodeKtx(const unsigned char* bytes, std::int64_t length);
  // The shared level walk of both PVR versions over the copied data.
  bool walkPvrLevels(std::int32_t containerFormat, bool isVersion3, std::int32_t levelLimit,
                     bool countWhileData);
  // Frees the pixels and levels and returns to the empty state (the path is kept).
  void reset();
  bool adoptCopy(const unsigned char* bytes, std::int64_t length);

  unsigned char* data = nullptr;
  std::int64_t dataLength = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool unpacked = false;
  Format fileKind = Format::Unrecognised;
  backend::PixelFormat pixelFormat = backend::PixelFormat::None;
  MipmapLevel mipmaps[kMaxMipmapLevels];
  std::int32_t mipmapCount = 0;
  bool premultipliedAlpha = false;
  std::string filePath;
  // Level arrays of software-decoded levels (unpacked images).
  std::vector<std::unique_ptr<unsigned char[]>> levelArrays;
};

} // namespace engine
