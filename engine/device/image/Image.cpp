/*
 * Loads an image from a file, memory or raw pixels into one pixel block plus an optional table of
 * mipmap levels. loadFromMemory clears the old image, unpacks an ETZ or gzip wrapper, and passes
 * the result to decodeBody, which picks a decoder by the leading bytes and falls back to TGA. The
 * decoders check the sizes that a header claims before they copy or decode. Compressed textures
 * are kept as they are where the device supports their format and are otherwise expanded in
 * software, as told by a process-wide support record that should be assigned before loading. An
 * Image has no lock for its own fields, so one object must not be loaded on two threads at once.
 */
#include "engine/device/image/Image.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ImageContainers.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/TextureDecoders.h"
#include "engine/runtime/memory/Data.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace engine
{

using backend::PixelFormat;
using engineutil::logDataRefusal;

namespace
{

// Guards deviceSupport, which is copied in and out whole, so a decoder works on one consistent
// snapshot even if another thread assigns new support meanwhile.
std::mutex supportMutex;
ImageDeviceSupport deviceSupport;
// A lone flag read by decodePvrV2, so an atomic is enough and supportMutex is not taken for it.
std::atomic<bool> pvrV2Premultiplied{false};

// No texture the engine makes comes near this on a side; larger headers are refused before any
// size arithmetic.
constexpr std::int64_t kMaxSide = 65536;
// Deflate packs at most about 1032 bytes into one.
constexpr std::int64_t kMaxDeflateRatio = 1032;
// A JPEG cannot be trusted by its size alone (progressive scans pack flat areas very tightly):
// 64 million pixels is far past any texture.
constexpr std::int64_t kMaxJpegPixels = std::int64_t{1} << 26;

// Joins single bytes, so the pointer needs no alignment and the host's byte order does not matter:
// 34 00 00 00 gives 0x34, which is 52. The caller must have checked that four bytes are there.
std::uint32_t readLittle32(const unsigned char* p)
{
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint64_t readLittle64(const unsigned char* p)
{
  return std::uint64_t{readLittle32(p)} | (std::uint64_t{readLittle32(p + 4)} << 32);
}

// Takes 64-bit sides so that an unsigned header value such as 0xFFFFFFFF arrives as a huge
// positive number and is refused, not as -1. Past this check, w * h * 4 is at most 2^34, which
// 64-bit arithmetic holds easily.
bool sidesAcceptable(const char* reader, std::int64_t w, std::int64_t h)
{
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
  {
    logDataRefusal("%s: image size %lld x %lld refused", reader, static_cast<long long>(w),
                   static_cast<long long>(h));
    return false;
  }
  return true;
}

bool isPowerOfTwo(std::uint32_t v)
{
  // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
  // would pass that test, so it is excluded first.
  return v != 0 && (v & (v - 1)) == 0;
}

// Names the format the pixels will have once loaded. walkPvrLevels decides by the same support
// flags whether to decode, so the two must change together: PVRTC is expanded to four bytes a
// pixel and ETC to three.
PixelFormat substituteForDevice(PixelFormat format, const ImageDeviceSupport& support)
{
  const bool pvrtc = format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A ||
                     format == PixelFormat::PVRTC4 || format == PixelFormat::PVRTC4A;
  if (pvrtc && !support.pvrtc)
  {
    return PixelFormat::RGBA8888;
  }
  if (format == PixelFormat::ETC && !support.etc1)
  {
    return PixelFormat::RGB888;
  }
  return format;
}

// PNG from memory.
struct PngSource
{
  const unsigned char* bytes;
  std::size_t length;
  // Never above length, which keeps the subtraction in pngReaderCallback from wrapping.
  std::size_t offset;
};

void pngReaderCallback(png_structp png, png_bytep out, png_size_t count)
{
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding count to offset, so a huge count cannot overflow.
  // png_error does not return, so the copy below runs only when all the bytes are present.
  if (count > source->length - source->offset)
  {
    png_error(png, "pngReaderCallback failed");
  }
  std::memcpy(out, source->bytes + source->offset, count);
  source->offset += count;
}

// Deliberately empty: with a null handler libpng would print its warnings to stderr.
void pngQuietWarning(png_structp, png_const_charp)
{
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// decodePng, which frees everything and reports failure.
void pngError(png_structp png, png_const_charp message)
{
  logDataRefusal("PNG: %s", message);
  png_longjmp(png, 1);
}

struct JpegError
{
  // Must stay the first member: libjpeg knows only the address of this part, and jpegErrorExit
  // casts that address back to the whole JpegError to reach recovery.
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

// Replaces libjpeg's default handler, which would end the process. It jumps to the setjmp in
// decodeJpeg and must not return.
void jpegErrorExit(j_common_ptr info)
{
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  logDataRefusal("JPEG: %s", message);
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->recovery, 1);
}

void jpegQuietMessage(j_common_ptr)
{
}

} // namespace

const std::map<PixelFormat, PixelFormatFacts>& pixelFormatFactsTable()
{
  // Each entry gives bits per pixel, whether the format is compressed, and whether it has alpha. A
  // format missing here is refused by the PVR readers, which look up their result through
  // findPixelFormatFacts.
  static const std::map<PixelFormat, PixelFormatFacts> table = {
      {PixelFormat::BGRA8888, {32, false, true}}, {PixelFormat::RGBA8888, {32, false, true}},
      {PixelFormat::RGBA4444, {16, false, true}}, {PixelFormat::RGB5A1, {16, false, true}},
      {PixelFormat::RGB565, {16, false, false}},  {PixelFormat::RGB888, {24, false, false}},
      {PixelFormat::A8, {8, false, false}},       {PixelFormat::I8, {8, false, false}},
      {PixelFormat::AI88, {16, false, true}},     {PixelFormat::PVRTC2, {2, true, false}},
      {PixelFormat::PVRTC2A, {2, true, true}},    {PixelFormat::PVRTC4, {4, true, false}},
      {PixelFormat::PVRTC4A, {4, true, true}},    {PixelFormat::ETC, {4, true, false}},
      {PixelFormat::ABGR4, {16, false, true}},    {PixelFormat::B5G6R5, {16, false, false}},
      {PixelFormat::BGR5A1, {16, false, true}},
  };
  return table;
}

const PixelFormatFacts* findPixelFormatFacts(PixelFormat format)
{
  // Null means the texture table does not know the format. The pointer stays valid for the
  // process, as the table is a constant static.
  const auto found = pixelFormatFactsTable().find(format);
  return found == pixelFormatFactsTable().end() ? nullptr : &found->second;
}

void Image::assignDeviceSupport(const ImageDeviceSupport& support)
{
  std::lock_guard<std::mutex> lock(supportMutex);
  deviceSupport = support;
}

ImageDeviceSupport Image::readDeviceSupport()
{
  std::lock_guard<std::mutex> lock(supportMutex);
  return deviceSupport;
}

void Image::assignPvrV2AlphaPremultiplied(bool premultiplied)
{
  pvrV2Premultiplied = premultiplied;
}

Image::~Image()
{
  reset();
}

// Returns the object to the empty state but leaves filePath and fileKind alone: loadFromMemory
// calls this after the path was set and still needs it to label budget charges.
void Image::reset()
{
  // With unpacked set, data only points at the first array in levelArrays, which frees it in the
  // clear below; calling free on it too would release it twice.
  if (!unpacked)
  {
    std::free(data);
  }
  data = nullptr;
  dataLength = 0;
  levelArrays.clear();
  unpacked = false;
  width = 0;
  height = 0;
  pixelFormat = PixelFormat::None;
  mipmapCount = 0;
  std::fill(std::begin(mipmaps), std::end(mipmaps), MipmapLevel{});
  premultipliedAlpha = false;
}

// Overwrites data without freeing it, so the image must have been reset first. The block comes
// from malloc because reset releases it with free.
bool Image::adoptCopy(const unsigned char* bytes, std::int64_t length)
{
  // Asks for at least one byte, so that a null result means failure even for an empty body.
  data = static_cast<unsigned char*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1));
  if (data == nullptr)
  {
    return false;
  }
  if (length > 0)
  {
    std::memcpy(data, bytes, static_cast<std::size_t>(length));
  }
  dataLength = length;
  return true;
}

namespace
{

// The texture table's facts, and those of the compressed formats an image keeps only where the
// device claims to sample them (DDS and KTX data), which textures do not accept. An image without a
// format (nothing loaded, or a refused file) has no bits, alpha or compression.
PixelFormatFacts imageFormatFacts(PixelFormat format)
{
  // The shared table wins; the switch is reached only by formats it lacks.
  if (const PixelFormatFacts* facts = findPixelFormatFacts(format))
  {
    return *facts;
  }
  switch (format)
  {
  case PixelFormat::DXT1:
    return {4, true, true};
  case PixelFormat::DXT3:
  case PixelFormat::DXT5:
  case PixelFormat::ATC_EXPLICIT_ALPHA:
  case PixelFormat::ATC_INTERPOLATED_ALPHA:
    return {8, true, true};
  case PixelFormat::ATC_RGB:
    return {4, true, false};
  default:
    return {};
  }
}

} // namespace

std::int32_t Image::bitsPerPixel() const
{
  return imageFormatFacts(pixelFormat).bitsPerPixel;
}

bool Image::hasAlpha() const
{
  return imageFormatFacts(pixelFormat).alpha;
}

bool Image::isCompressed() const
{
  return imageFormatFacts(pixelFormat).compressed;
}

bool Image::loadFromFile(const std::string& name)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
  {
    return false;
  }
  // A name that resolves to an empty path is refused in the call below.
  return loadFromFileThreadSafe(files->resolveFullPath(name));
}

bool Image::loadFromFileThreadSafe(const std::string& fullPath)
{
  // Stored before the checks, because the decoders use it to name the file when they charge the
  // load budget.
  filePath = fullPath;
  FileUtils* files = FileUtils::shared();
  if (files == nullptr || fullPath.empty())
  {
    return false;
  }
  // The file's bytes live only until this function returns, so decoders copy what they keep and
  // leave no level pointing into them.
  const Data bytes = files->getDataFromFile(fullPath);
  if (bytes.isEmpty())
  {
    return false;
  }
  return loadFromMemory(bytes.readBytes(), bytes.readLength());
}

// The unnamed fifth parameter is ignored. Only the bytes that the size needs are copied, so extra
// length does no harm: 2 x 3 pixels take 24 bytes.
bool Image::loadFromRawRgba(const unsigned char* pixels, std::int64_t length, std::int32_t w, std::int32_t h,
                            std::int32_t, bool premultiplied)
{
  if (pixels == nullptr || !sidesAcceptable("raw RGBA", w, h))
  {
    return false;
  }
  const std::int64_t needed = std::int64_t{w} * h * 4;
  // The caller's length says how much may be read; fewer bytes than the size needs are refused.
  if (length < needed)
  {
    logDataRefusal("raw RGBA: %lld bytes for %d x %d, refused", static_cast<long long>(length), w, h);
    return false;
  }
  // Comes after the checks, so a refused call leaves the earlier image as it was; loadFromMemory,
  // by contrast, clears first.
  reset();
  if (!adoptCopy(pixels, needed))
  {
    return false;
  }
  width = w;
  height = h;
  premultipliedAlpha = premultiplied;
  pixelFormat = PixelFormat::RGBA8888;
  return true;
}

// Each test checks the length before it looks at the bytes, so short input falls through to
// Unrecognised instead of being read past its end.
Image::Format Image::detectFormat(const unsigned char* b, std::int64_t n)
{
  static const unsigned char pngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b == nullptr)
  {
    return Format::Unrecognised;
  }
  if (n >= 9 && std::memcmp(b, pngSignature, 8) == 0)
  {
    return Format::Png;
  }
  if (n >= 5 && b[0] == 0xFF && b[1] == 0xD8)
  {
    return Format::Jpeg;
  }
  if (n >= 13 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
  {
    return Format::Webp;
  }
  // Two generations share one kind: version 2 has its tag at byte 44, near the end of its 52-byte
  // header, while version 3 starts with the letters PVR and the byte 3. decodeBody tells them
  // apart by trying both.
  if (n >= 52 &&
      (std::memcmp(b + 44, "PVR!", 4) == 0 || (b[0] == 0x50 && b[1] == 0x56 && b[2] == 0x52 && b[3] == 0x03)))
  {
    return Format::Pvr;
  }
  if (n >= 16 && engineutil::isPkmHeaderValid(b))
  {
    return Format::Etc;
  }
  if (n >= 3 && std::memcmp(b, "DDS", 3) == 0)
  {
    return Format::S3tc;
  }
  // Compares from the second byte on; the first byte of the file is not tested.
  if (n >= 4 && std::memcmp(b + 1, "KTX", 3) == 0)
  {
    return Format::Atitc;
  }
  return Format::Unrecognised;
}

bool Image::loadFromMemory(const unsigned char* bytes, std::int64_t length)
{
  if (bytes == nullptr || length <= 0)
  {
    return false;
  }
  // From here on the previous image is gone, even if this load fails.
  reset();
  LoadScope load;
  unsigned char* unpackedBytes = nullptr;
  std::int64_t unpackedLength = 0;
  if (engineutil::isEtzData(bytes, length))
  {
    // Negative means the unpacking failed; otherwise the count becomes the length to decode.
    const std::int32_t produced = engineutil::inflateEtzBuffer(bytes, length, &unpackedBytes);
    if (produced < 0)
    {
      return false;
    }
    unpackedLength = produced;
  }
  else if (engineutil::isGzipData(bytes, length))
  {
    // The buffer grows with what the stream yields, never past what the load may still allocate.
    const std::size_t allowed = load.budget().remainingBytes();
    unpackedLength = static_cast<std::int64_t>(engineutil::inflateGzipBufferBounded(
        bytes, static_cast<std::size_t>(length), &unpackedBytes, allowed));
    // Unpacked bytes count against the load's budget before a decoder runs, so they and the pixels
    // share one limit. Freeing a null buffer in the failure branch does nothing.
    if (unpackedBytes == nullptr || !load.budget().chargeBytes(static_cast<std::size_t>(unpackedLength),
                                                               filePath.empty() ? "image data" : filePath))
    {
      std::free(unpackedBytes);
      return false;
    }
  }
  // A null unpackedBytes means there was no wrapper and the caller's bytes are decoded directly.
  // Format detection therefore sees the unwrapped content.
  const bool result =
      unpackedBytes != nullptr ? decodeBody(unpackedBytes, unpackedLength) : decodeBody(bytes, length);
  // Can go at once, since the image holds its own copy of what it needs.
  std::free(unpackedBytes);
  return result;
}

bool Image::decodeBody(const unsigned char* bytes, std::int64_t length)
{
  fileKind = detectFormat(bytes, length);
  switch (fileKind)
  {
  case Format::Jpeg:
    return decodeJpeg(bytes, length);
  case Format::Png:
    return decodePng(bytes, length);
  case Format::Webp:
    return false;
  case Format::Pvr:
    // Version 2 may already have set the alpha flag, the format or a data copy before it failed.
    // The reset below drops those, so version 3 starts clean; fileKind survives it.
    if (decodePvrV2(bytes, length))
    {
      return true;
    }
    reset();
    return decodePvrV3(bytes, length);
  case Format::Etc:
    return decodePkm(bytes, length);
  case Format::S3tc:
    return decodeDds(bytes, length);
  case Format::Atitc:
    return decodeKtx(bytes, length);
  default:
    // TGA has no leading signature to test for, so unrecognised data is tried as TGA and decodeTga
    // sets fileKind itself on success.
    return decodeTga(bytes, length);
  }
}

namespace
{

// The bytes that the image-data chunks of a PNG hold, as far as the data goes.
std::int64_t pngImageDataBytes(const unsigned char* bytes, std::int64_t length)
{
  std::int64_t sum = 0;
  // Skips the eight signature bytes; the first chunk starts right after them.
  std::int64_t offset = 8;
  while (offset + 8 <= length)
  {
    // PNG stores chunk lengths with the high byte first, unlike the little-endian readers above.
    // The 64-bit type keeps a length above 2^31 positive.
    const std::int64_t chunk = (std::int64_t{bytes[offset]} << 24) | (std::int64_t{bytes[offset + 1]} << 16) |
                               (std::int64_t{bytes[offset + 2]} << 8) | std::int64_t{bytes[offset + 3]};
    const unsigned char* type = bytes + offset + 4;
    // A chunk cut off by the end of the data counts only for what is there: one that claims 1000
    // bytes with 300 left adds 300.
    const std::int64_t present = std::min(chunk, length - offset - 8);
    if (std::memcmp(type, "IDAT", 4) == 0)
    {
      sum += present;
    }
    else if (std::memcmp(type, "IEND", 4) == 0)
    {
      break;
    }
    // The twelve extra bytes are length, type and checksum, so a 100-byte chunk at offset 8 puts
    // the next one at 120. The step is at least 12, so the loop ends.
    offset += 12 + chunk;
  }
  return sum;
}

// Charges what a decoder is about to allocate to the load's budget; outside any load there is none.
bool chargeImageBytes(std::size_t bytes, const std::string& filePath)
{
  LoadBudget* budget = LoadBudget::current();
  return budget == nullptr || budget->chargeBytes(bytes, filePath.empty() ? "image data" : filePath);
}

// TGA stores 16-bit pixels as little-endian words with blue in bits 0-4, green in 5-9, red in 10-14
// and alpha in bit 15; the engine's RGB5A1 keeps red in the top bits and alpha in bit 0. Without
// an attribute bit in the descriptor (its low four bits) the top bit means nothing: opaque.
void tgaWordsToRgb5a1(unsigned char* pixels, std::int64_t count, bool hasAlphaBit)
{
  for (std::int64_t i = 0; i < count; ++i)
  {
    // Both bytes are read before either is written, which makes the conversion in place work. Pure
    // red with its alpha bit set, 0xFC00, becomes 0x7C00 shifted to 0xF800 plus alpha 1, so
    // 0xF801.
    unsigned char* p = pixels + 2 * i;
    const unsigned word = p[0] | (p[1] << 8);
    const unsigned alpha = hasAlphaBit ? (word >> 15) & 1 : 1;
    const unsigned converted = ((word & 0x7FFF) << 1) | alpha;
    p[0] = static_cast<unsigned char>(converted);
    p[1] = static_cast<unsigned char>(converted >> 8);
  }
}

} // namespace

// Asks libpng for 8-bit channels, checks the resulting size against the compressed bytes and the
// budget, and only then allocates and reads. Failures inside libpng arrive through the setjmp
// below; the function's own checks clean up and return directly.
bool Image::decodePng(const unsigned char* bytes, std::int64_t length)
{
  if (length < 8 || png_sig_cmp(bytes, 0, 8) != 0)
  {
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngQuietWarning);
  if (png == nullptr)
  {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr)
  {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Everything the error path frees lives outside the jump.
  unsigned char* volatile pixels = nullptr;
  // Both pointers are volatile because they change after setjmp; without that their values would
  // be indeterminate after a jump, and the wrong addresses might be freed.
  png_bytep* volatile rows = nullptr;
  PngSource source{bytes, static_cast<std::size_t>(length), 0};
  // Zero on the first pass, non-zero when pngError jumps back. It must come before the first
  // libpng call that can fail, and free accepts the pointers while they are still null.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    std::free(pixels);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, pngReaderCallback);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  int colourType = png_get_color_type(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE)
  {
    png_set_palette_to_rgb(png);
  }
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
  {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  // Covers a transparent colour or palette entry: the rows gain an alpha channel, so a palette
  // image with transparency comes out as RGBA.
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
  {
    png_set_tRNS_to_alpha(png);
  }
  if (depth == 16)
  {
    png_set_strip_16(png);
  }
  if (depth < 8)
  {
    png_set_packing(png);
  }
  // Makes libpng work out the row layout after the conversions requested above. The colour type
  // and row size must be read after it, or the buffer would be sized for the unconverted pixels.
  png_read_update_info(png, info);
  colourType = png_get_color_type(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (!sidesAcceptable("PNG", w, h))
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // The pixel rows come out of the deflate stream of the image-data chunks: the rest of the file
  // (padding chunks a wrapper packs to nothing) yields no pixels. The rows are allocated within the
  // load's budget.
  const std::int64_t total = static_cast<std::int64_t>(rowBytes) * h;
  const std::int64_t imageData = pngImageDataBytes(bytes, length);
  // With 1000 bytes of image data at most 1,032,000 bytes can come out, so a 1024 x 1024 RGBA
  // claim of 4,194,304 is refused before allocation. With no image data at all, nothing passes.
  if (total > imageData * kMaxDeflateRatio)
  {
    logDataRefusal("PNG: %u x %u claims %lld bytes from %lld bytes of image data, refused", w, h,
                   static_cast<long long>(total), static_cast<long long>(imageData));
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // The table of row pointers is allocated too, so it is charged along with the pixels.
  if (!chargeImageBytes(static_cast<std::size_t>(total) + sizeof(png_bytep) * h, filePath))
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  switch (colourType)
  {
  case PNG_COLOR_TYPE_GRAY:
    pixelFormat = PixelFormat::I8;
    break;
  case PNG_COLOR_TYPE_RGB:
    pixelFormat = PixelFormat::RGB888;
    break;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    pixelFormat = PixelFormat::AI88;
    break;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    pixelFormat = PixelFormat::RGBA8888;
    break;
  default:
    break;
  }
  pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (pixels == nullptr || rows == nullptr)
  {
    std::free(pixels);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (png_uint_32 y = 0; y < h; ++y)
  {
    // The rows follow one another without gaps, so the finished block can serve directly as the
    // image's data.
    rows[y] = pixels + y * rowBytes;
  }
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);

  // Only full RGBA is multiplied by its alpha; grey with alpha keeps its plain values, and the
  // flag stays false for it.
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
  {
    for (std::int64_t i = 0; i < total; i += 4)
    {
      const unsigned a = pixels[i + 3];
      for (int c = 0; c < 3; ++c)
      {
        // Adding one to alpha allows a shift in place of a division by 255 and keeps the ends
        // exact: alpha 255 leaves 200 at 200, alpha 128 makes it 200 * 129 >> 8 = 100, and alpha 0
        // gives 0.
        pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * (a + 1)) >> 8);
      }
    }
    premultipliedAlpha = true;
  }
  // Ownership passes to the image only after libpng is done, so the error path above never frees a
  // block that data also holds.
  data = pixels;
  dataLength = total;
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  return true;
}

bool Image::decodeJpeg(const unsigned char* bytes, std::int64_t length)
{
  jpeg_decompress_struct info{};
  JpegError error{};
  // The handlers go in before jpeg_create_decompress, because that call can already report an
  // error through them.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  error.manager.output_message = jpegQuietMessage;
  unsigned char* volatile pixels = nullptr;
  // The zeroed info lets jpeg_destroy_decompress run here even when the failure came before the
  // decompressor was fully made.
  if (setjmp(error.recovery) != 0)
  {
    std::free(pixels);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
  jpeg_read_header(&info, TRUE);
  // Grey files stay at one byte a pixel; for others libjpeg is asked to convert to RGB.
  if (info.jpeg_color_space == JCS_GRAYSCALE)
  {
    info.out_color_space = JCS_GRAYSCALE;
    pixelFormat = PixelFormat::I8;
  }
  else
  {
    info.out_color_space = JCS_RGB;
    pixelFormat = PixelFormat::RGB888;
  }
  // Must precede jpeg_start_decompress, which allocates working memory by the image's size. 8192 x
  // 8192 is exactly 2^26 pixels and passes; 10000 x 7000 has acceptable sides but too many pixels.
  if (!sidesAcceptable("JPEG", info.image_width, info.image_height) ||
      std::int64_t{info.image_width} * info.image_height > kMaxJpegPixels)
  {
    // sidesAcceptable logs its own refusals, so only the pixel limit needs a message here.
    if (std::int64_t{info.image_width} * info.image_height > kMaxJpegPixels)
    {
      logDataRefusal("JPEG: %u x %u is past the pixel limit, refused", info.image_width, info.image_height);
    }
    jpeg_destroy_decompress(&info);
    // The format was chosen before the size check and has to be taken back.
    pixelFormat = PixelFormat::None;
    return false;
  }
  jpeg_start_decompress(&info);
  // Rows are packed without padding: a row of 5 RGB pixels takes 15 bytes, not 16.
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
  const std::size_t total = stride * info.output_height;
  pixels = static_cast<unsigned char*>(std::malloc(total));
  if (pixels == nullptr)
  {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height)
  {
    // jpeg_read_scanlines advances output_scanline, so the target row is computed anew on each
    // turn.
    JSAMPROW row = pixels + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  width = static_cast<std::int32_t>(info.output_width);
  height = static_cast<std::int32_t>(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Handed over after the last libjpeg call; before that, an error jump would free pixels while
  // data still pointed at them.
  data = pixels;
  dataLength = static_cast<std::int64_t>(total);
  return true;
}

bool Image::decodeTga(const unsigned char* bytes, std::int64_t length)
{
  // The reader allocates the pixels its header claims: that much is charged to the load's budget
  // first. Run-length data can fill it from far fewer bytes, so the claim alone decides.
  if (length >= 18)
  {
    // These locals hide the members of the same name inside this block only. The sides are read as
    // signed 16-bit numbers, so 0x8000 and above turn negative and the claim becomes 0.
    const std::int64_t width = static_cast<std::int16_t>(bytes[12] | (bytes[13] << 8));
    const std::int64_t height = static_cast<std::int16_t>(bytes[14] | (bytes[15] << 8));
    // A 256 x 128 header at 32 bits claims 32768 * 4 = 131072 bytes.
    const std::int64_t claimed = width > 0 && height > 0 ? width * height * (bytes[16] / 8) : 0;
    if (!chargeImageBytes(static_cast<std::size_t>(claimed), filePath))
    {
      return false;
    }
  }
  engineutil::TgaImage* tga = engineutil::readTgaImage(bytes, length);
  if (tga == nullptr)
  {
    return false;
  }
  bool accepted = false;
  if (tga->status == engineutil::TgaOk)
  {
    // Types 2 and 10 are true-colour images, plain and run-length packed; type 3 below is plain
    // greyscale. Other types are refused, even when the reader could parse them.
    if (tga->type == 2 || tga->type == 10)
    {
      accepted = true;
      switch (tga->pixelDepth)
      {
      case 32:
        pixelFormat = PixelFormat::RGBA8888;
        break;
      case 24:
        pixelFormat = PixelFormat::RGB888;
        break;
      case 16:
        pixelFormat = PixelFormat::RGB5A1;
        break;
      default:
        accepted = false;
      }
    }
    else if (tga->type == 3)
    {
      accepted = tga->pixelDepth == 8;
      pixelFormat = accepted ? PixelFormat::I8 : PixelFormat::None;
    }
  }
  if (accepted)
  {
    width = tga->width;
    height = tga->height;
    data = tga->imageData;
    // Clears the reader's pointer before freeTgaImage runs, so the pixels are left with one owner,
    // this image.
    tga->imageData = nullptr;
    dataLength = std::int64_t{width} * height * tga->pixelDepth / 8;
    if (pixelFormat == PixelFormat::RGB5A1)
    {
      // Runs in place on the pixels just taken over; byte 17 is the descriptor, still read from
      // the original file bytes.
      tgaWordsToRgb5a1(data, std::int64_t{width} * height, (bytes[17] & 0x0F) != 0);
    }
    fileKind = Format::Tga;
  }
  else
  {
    pixelFormat = PixelFormat::None;
  }
  engineutil::freeTgaImage(tga);
  return accepted;
}

// Fills the mipmap table from the level bytes already copied into data. containerFormatCode is the
// format stored in the file, while pixelFormat is what the image will hold; they differ when the
// device lacks the stored format. Each level is measured in stored bytes, then either pointed at
// in place or decoded into an array of its own.
bool Image::walkPvrLevels(std::int32_t containerFormatCode, bool isVersion3, std::int32_t levelLimit,
                          bool countWhileData)
{
  const auto containerFormat = static_cast<PixelFormat>(containerFormatCode);
  const ImageDeviceSupport support = readDeviceSupport();
  const PixelFormatFacts* facts = findPixelFormatFacts(pixelFormat);
  if (facts == nullptr)
  {
    return false;
  }
  const bool pvrtc4 = containerFormat == PixelFormat::PVRTC4 || containerFormat == PixelFormat::PVRTC4A;
  const bool pvrtc2 = containerFormat == PixelFormat::PVRTC2 || containerFormat == PixelFormat::PVRTC2A;
  const bool etc = isVersion3 && containerFormat == PixelFormat::ETC;
  std::int64_t offset = 0;
  std::int32_t w = width;
  std::int32_t h = height;
  std::int32_t level = 0;
  // Version 2 passes no level count, so levels are taken until the data is used up; version 3
  // stops at the count in its header and ignores bytes after it.
  for (; countWhileData ? offset < dataLength : level < levelLimit; ++level)
  {
    if (level >= kMaxMipmapLevels)
    {
      logDataRefusal("PVR: more than %d mipmap levels, refused", kMaxMipmapLevels);
      return false;
    }
    // blockSize counts texels per block, not bytes: 4 x 4 for PVRTC4 and ETC, 8 x 4 for PVRTC2.
    // Times the bits per texel, it comes to 8 bytes in each case, 16 * 4 / 8 or 32 * 2 / 8.
    std::int32_t blockSize = 1;
    std::int32_t blocksX = w;
    std::int32_t blocksY = h;
    if (pvrtc4 || etc)
    {
      blockSize = 16;
      blocksX = w / 4;
      blocksY = h / 4;
    }
    else if (pvrtc2)
    {
      blockSize = 32;
      blocksX = w / 8;
      blocksY = h / 4;
    }
    std::int32_t bits = facts->bitsPerPixel;
    const std::int64_t remaining = dataLength - offset;
    std::unique_ptr<unsigned char[]> decoded;
    std::int64_t decodedLength = 0;
    if ((pvrtc4 || pvrtc2) && !support.pvrtc)
    {
      // Has to come before the decoder runs, because the decoder gets no length and would read on
      // past a short level.
      if (static_cast<std::int64_t>(engineutil::pvrtcSourceBytes(w, h, pvrtc2)) > remaining)
      {
        logDataRefusal("PVR: level %d needs more bytes than the file holds, refused", level);
        return false;
      }
      decodedLength = std::int64_t{w} * h * 4;
      decoded.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(decodedLength)]);
      if (!decoded)
      {
        return false;
      }
      engineutil::decodePvrtcImage(data + offset, w, h, decoded.get(), pvrtc2);
      // facts describes the decoded RGBA format at 32 bits here, but the step to the next level
      // must follow the compressed bytes, hence the stored 2 or 4 bits.
      bits = pvrtc2 ? 2 : 4;
    }
    else if (etc && !support.etc1)
    {
      if (static_cast<std::int64_t>(engineutil::etc1SourceBytes(w, h)) > remaining)
      {
        logDataRefusal("PVR: level %d needs more bytes than the file holds, refused", level);
        return false;
      }
      decodedLength = std::int64_t{w} * h * 3;
      decoded.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(decodedLength)]);
      if (!decoded)
      {
        return false;
      }
      engineutil::decodeEtc1Image(data + offset, decoded.get(), w, h, w * 3);
      // As for PVRTC, goes back from the 24 bits of the decoded RGB to the stored size.
      bits = 4;
    }
    // PVRTC levels are stored over a grid of at least 2x2 blocks. Other formats hold exactly their
    // texels (ETC1 in whole 4x4 blocks): padding them to that grid too would make a small level
    // claim the bytes of the levels after it.
    std::int64_t levelSize = 0;
    if (pvrtc4 || pvrtc2)
    {
      // A 4 x 4 PVRTC4 level is one block by its sides but takes 2 * 2 * 8 = 32 bytes.
      levelSize = std::int64_t{std::max(blocksX, 2)} * std::max(blocksY, 2) * (blockSize * bits / 8);
    }
    else if (etc)
    {
      // Rounds up to whole blocks: 5 x 5 texels take 2 * 2 * 8 = 32 bytes.
      levelSize = std::int64_t{(w + 3) / 4} * ((h + 3) / 4) * (blockSize * bits / 8);
    }
    else
    {
      levelSize = std::int64_t{w} * h * bits / 8;
    }
    // A level the data does not hold whole would be read past the end on upload.
    if (levelSize > remaining)
    {
      logDataRefusal("PVR: level %d claims %lld bytes, %lld present, refused", level,
                     static_cast<long long>(levelSize), static_cast<long long>(remaining));
      return false;
    }
    if (decoded)
    {
      mipmaps[level] = {decoded.get(), static_cast<std::int32_t>(decodedLength)};
      // Moving the pointer does not move the array, so the address just stored in the level table
      // stays valid.
      levelArrays.push_back(std::move(decoded));
    }
    else
    {
      mipmaps[level] = {data + offset, static_cast<std::int32_t>(levelSize)};
    }
    offset += levelSize;
    // Each side halves on its own and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  mipmapCount = level;
  // Format and support are the same for all levels, so if one was decoded, all were, and nothing
  // points into the compressed copy any more. It can be freed, and data becomes an alias of level
  // 0 with unpacked telling reset not to free it.
  if (!levelArrays.empty())
  {
    std::free(data);
    data = mipmaps[0].address;
    dataLength = mipmaps[0].length;
    unpacked = true;
  }
  return true;
}

// Reads the older layout: height at 4, width at 8, format in the low byte at 16, level bytes at
// 20, tag at 44, and levels from byte 52.
bool Image::decodePvrV2(const unsigned char* bytes, std::int64_t length)
{
  if (length < 52 || std::memcmp(bytes + 44, "PVR!", 4) != 0)
  {
    return false;
  }
  static const std::map<std::uint32_t, PixelFormat> table = {
      {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
      {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
      {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
      {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
  };
  const ImageDeviceSupport support = readDeviceSupport();
  // Taken from the process-wide setting, whereas decodePvrV3 reads the property from the file's
  // own flags.
  premultipliedAlpha = pvrV2Premultiplied;
  const std::uint32_t h = readLittle32(bytes + 4);
  const std::uint32_t w = readLittle32(bytes + 8);
  // Only this version is held to power-of-two sides on devices that need them; decodePvrV3 has no
  // such test.
  if (!support.npot && (!isPowerOfTwo(w) || !isPowerOfTwo(h)))
  {
    return false;
  }
  const std::uint32_t type = readLittle32(bytes + 16) & 0xFF;
  const auto found = table.find(type);
  if (found == table.end())
  {
    return false;
  }
  // BGRA has no software fallback, so without device support the file is refused.
  if (found->second == PixelFormat::BGRA8888 && !support.bgra8888)
  {
    return false;
  }
  const PixelFormat substituted = substituteForDevice(found->second, support);
  if (findPixelFormatFacts(substituted) == nullptr || !sidesAcceptable("PVR", w, h))
  {
    return false;
  }
  const std::uint32_t claimed = readLittle32(bytes + 20);
  // Compares unsigned with a difference that the first check made non-negative. A 1076-byte file
  // may claim up to 1024 bytes of levels.
  if (claimed > static_cast<std::uint64_t>(length - 52))
  {
    logDataRefusal("PVR: header claims %u bytes of levels, %lld present, refused", claimed,
                   static_cast<long long>(length - 52));
    return false;
  }
  pixelFormat = substituted;
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  // Copies just the claimed bytes, as the walk goes on to the end of the data and would take
  // anything after them for further levels.
  if (!adoptCopy(bytes + 52, claimed))
  {
    return false;
  }
  return walkPvrLevels(static_cast<std::int32_t>(found->second), false, 0, true);
}

bool Image::decodePvrV3(const unsigned char* bytes, std::int64_t length)
{
  if (length < 52 || !(bytes[0] == 0x50 && bytes[1] == 0x56 && bytes[2] == 0x52 && bytes[3] == 0x03))
  {
    return false;
  }
  // Builds the 64-bit format code as it reads from the file: channel letters in the low four
  // bytes, their bit counts in the high four. "rgba" with 8, 8, 8, 8 gives 0x0808080861626772.
  // Codes with a zero high half are the plain numbers for compressed formats at the end of the
  // table.
  auto letters = [](const char* name, const unsigned char(&bits)[4])
  {
    std::uint64_t code = 0;
    for (int i = 0; i < 4; ++i)
    {
      code |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
      code |= std::uint64_t{bits[i]} << (32 + 8 * i);
    }
    return code;
  };
  static const std::map<std::uint64_t, PixelFormat> table = {
      {letters("bgra", {8, 8, 8, 8}), PixelFormat::BGRA8888},
      {letters("rgba", {8, 8, 8, 8}), PixelFormat::RGBA8888},
      {letters("rgba", {4, 4, 4, 4}), PixelFormat::RGBA4444},
      {letters("rgba", {5, 5, 5, 1}), PixelFormat::RGB5A1},
      {letters("rgb\0", {5, 6, 5, 0}), PixelFormat::RGB565},
      {letters("rgb\0", {8, 8, 8, 0}), PixelFormat::RGB888},
      {letters("a\0\0\0", {8, 0, 0, 0}), PixelFormat::A8},
      {letters("l\0\0\0", {8, 0, 0, 0}), PixelFormat::I8},
      {letters("la\0\0", {8, 8, 0, 0}), PixelFormat::AI88},
      {0, PixelFormat::PVRTC2},
      {1, PixelFormat::PVRTC2A},
      {2, PixelFormat::PVRTC4},
      {3, PixelFormat::PVRTC4A},
      {6, PixelFormat::ETC},
  };
  const ImageDeviceSupport support = readDeviceSupport();
  const std::uint64_t code = readLittle64(bytes + 8);
  const bool s3tcCode = code == 7 || code == 9 || code == 11;
  if (s3tcCode && !support.s3tc)
  {
    return false;
  }
  const auto found = table.find(code);
  if (found == table.end())
  {
    return false; // S3TC codes land here too: the texture table has no S3TC formats
  }
  if (found->second == PixelFormat::BGRA8888 && !support.bgra8888)
  {
    return false;
  }
  const PixelFormat substituted = substituteForDevice(found->second, support);
  if (findPixelFormatFacts(substituted) == nullptr)
  {
    return false;
  }
  // Only ever sets the flag, relying on the reset before this decoder to have cleared it.
  if ((readLittle32(bytes + 4) & 0x2) != 0)
  {
    premultipliedAlpha = true;
  }
  const std::uint32_t h = readLittle32(bytes + 24);
  const std::uint32_t w = readLittle32(bytes + 28);
  const std::uint32_t levels = readLittle32(bytes + 44);
  const std::uint32_t metadata = readLittle32(bytes + 48);
  if (!sidesAcceptable("PVR", w, h))
  {
    return false;
  }
  // Guarantees that the length passed to adoptCopy below, what is left after header and metadata,
  // is not negative.
  if (metadata > static_cast<std::uint64_t>(length - 52))
  {
    logDataRefusal("PVR: metadata of %u bytes past the end, refused", metadata);
    return false;
  }
  // Also keeps the later cast to a signed count from turning negative.
  if (levels > static_cast<std::uint32_t>(kMaxMipmapLevels))
  {
    logDataRefusal("PVR: %u mipmap levels, refused", levels);
    return false;
  }
  pixelFormat = substituted;
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  if (!adoptCopy(bytes + 52 + metadata, length - 52 - metadata))
  {
    return false;
  }
  return walkPvrLevels(static_cast<std::int32_t>(found->second), true, static_cast<std::int32_t>(levels),
                       false);
}

bool Image::decodePkm(const unsigned char* bytes, std::int64_t length)
{
  if (length < 16 || !engineutil::isPkmHeaderValid(bytes))
  {
    return false;
  }
  const std::int32_t w = engineutil::pkmWidth(bytes);
  const std::int32_t h = engineutil::pkmHeight(bytes);
  if (w == 0 || h == 0)
  {
    return false;
  }
  const std::int64_t body = length - 16;
  // Checked ahead of both branches, since a kept texture is read by its sides later just as the
  // decoder reads it now.
  if (static_cast<std::int64_t>(engineutil::etc1SourceBytes(w, h)) > body)
  {
    logDataRefusal("PKM: %d x %d needs %zu bytes, %lld present, refused", w, h,
                   engineutil::etc1SourceBytes(w, h), static_cast<long long>(body));
    return false;
  }
  width = w;
  height = h;
  if (readDeviceSupport().etc1)
  {
    // Keeps the blocks as stored. The mipmap table stays empty, because a PKM image is treated as
    // a single level.
    pixelFormat = PixelFormat::ETC;
    return adoptCopy(bytes + 16, body);
  }
  pixelFormat = PixelFormat::RGB888;
  // Decoded rows are packed at three bytes a pixel, matching the row size w * 3 given to the
  // decoder.
  dataLength = std::int64_t{w} * h * 3;
  data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(dataLength)));
  if (data == nullptr)
  {
    dataLength = 0;
    return false;
  }
  engineutil::decodeEtc1Image(bytes + 16, data, w, h, w * 3);
  return true;
}

bool Image::decodeDds(const unsigned char* bytes, std::int64_t length)
{
  if (length < 128)
  {
    logDataRefusal("DDS: %lld bytes is shorter than its header, refused", static_cast<long long>(length));
    return false;
  }
  const std::uint32_t h = readLittle32(bytes + 12);
  const std::uint32_t w = readLittle32(bytes + 16);
  std::uint32_t levels = readLittle32(bytes + 28);
  // A header count of 0 or 1 both mean just the base image.
  if (levels < 2)
  {
    levels = 1;
  }
  std::int32_t kind = 0;
  PixelFormat compressed = PixelFormat::None;
  if (std::memcmp(bytes + 84, "DXT1", 4) == 0)
  {
    kind = engineutil::BlockColour;
    compressed = PixelFormat::DXT1;
  }
  else if (std::memcmp(bytes + 84, "DXT3", 4) == 0)
  {
    kind = engineutil::BlockExplicitAlpha;
    compressed = PixelFormat::DXT3;
  }
  else if (std::memcmp(bytes + 84, "DXT5", 4) == 0)
  {
    kind = engineutil::BlockInterpolatedAlpha;
    compressed = PixelFormat::DXT5;
  }
  // Zero stands for "no code matched", so the three block kinds must have non-zero values.
  if (kind == 0)
  {
    logDataRefusal("DDS: unknown block code, refused");
    return false;
  }
  if (levels > static_cast<std::uint32_t>(kMaxMipmapLevels))
  {
    logDataRefusal("DDS: %u mipmap levels, refused", levels);
    return false;
  }
  if (!sidesAcceptable("DDS", w, h))
  {
    return false;
  }
  // Bytes per 4 x 4 block: 8 for colour alone, 16 when alpha is stored beside it.
  const std::int32_t blockSize = kind == engineutil::BlockColour ? 8 : 16;
  const bool keep = readDeviceSupport().s3tc;
  // Sizes first, against the bytes present; then one pass that copies or decodes.
  std::int64_t sourceTotal = 0;
  std::int64_t decodedTotal = 0;
  std::int32_t count = 0;
  std::int64_t sizes[kMaxMipmapLevels][2] = {};
  // Ends when both sides have halved to 0 or the header's count is reached. An 8 x 2 image that
  // claims 10 levels yields 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so count is 4.
  for (std::int64_t lw = w, lh = h; (lw != 0 || lh != 0) && count < static_cast<std::int32_t>(levels);
       lw /= 2, lh /= 2, ++count)
  {
    const std::int64_t sw = std::max<std::int64_t>(lw, 1);
    const std::int64_t sh = std::max<std::int64_t>(lh, 1);
    sizes[count][0] = sw;
    sizes[count][1] = sh;
    // Blocks are rounded up, so even a 1 x 1 level takes a whole block. An 8 x 8 DXT1 image with
    // four levels needs 32 + 8 + 8 + 8 = 56 bytes and decodes to 256 + 64 + 16 + 4 = 340.
    sourceTotal += ((sh + 3) / 4) * ((sw + 3) / 4) * blockSize;
    decodedTotal += sw * sh * 4;
  }
  if (sourceTotal > length - 128)
  {
    logDataRefusal("DDS: levels need %lld bytes, %lld present, refused", static_cast<long long>(sourceTotal),
                   static_cast<long long>(length - 128));
    return false;
  }
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  if (keep)
  {
    pixelFormat = compressed;
    // Copies the whole body, any bytes after the last level included; the table below points only
    // at the levels.
    if (!adoptCopy(bytes + 128, length - 128))
    {
      return false;
    }
  }
  else
  {
    pixelFormat = PixelFormat::RGBA8888;
    data = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(decodedTotal), 1));
    if (data == nullptr)
    {
      return false;
    }
    dataLength = decodedTotal;
  }
  std::int64_t sourceOffset = 0;
  std::int64_t decodedOffset = 0;
  for (std::int32_t i = 0; i < count; ++i)
  {
    const std::int64_t sw = sizes[i][0];
    const std::int64_t sh = sizes[i][1];
    // Must match the formula of the first pass: the bounds check and the allocation hold only if
    // both passes count alike.
    const std::int64_t size = ((sh + 3) / 4) * ((sw + 3) / 4) * blockSize;
    if (keep)
    {
      mipmaps[i] = {data + sourceOffset, static_cast<std::int32_t>(size)};
    }
    else
    {
      engineutil::decodeS3tcImage(bytes + 128 + sourceOffset, data + decodedOffset,
                                  static_cast<std::int32_t>(sw), static_cast<std::int32_t>(sh), kind);
      mipmaps[i] = {data + decodedOffset, static_cast<std::int32_t>(sw * sh * 4)};
      decodedOffset += sw * sh * 4;
    }
    // Advances by stored bytes in both cases; decodedOffset tracks the larger decoded levels
    // separately.
    sourceOffset += size;
  }
  // The number of levels really laid out, which can be less than the header claims.
  mipmapCount = count;
  return true;
}

bool Image::decodeKtx(const unsigned char* bytes, std::int64_t length)
{
  if (length < 64)
  {
    logDataRefusal("KTX: %lld bytes is shorter than its header, refused", static_cast<long long>(length));
    return false;
  }
  const std::uint32_t internalFormat = readLittle32(bytes + 28);
  const std::uint32_t w = readLittle32(bytes + 36);
  const std::uint32_t h = readLittle32(bytes + 40);
  const std::uint32_t levels = readLittle32(bytes + 56);
  const std::uint32_t keyValueLength = readLittle32(bytes + 60);
  std::int32_t kind = 0;
  PixelFormat compressed = PixelFormat::None;
  // Accepts the three ATC formats alone; a KTX file with any other internal format is refused
  // here.
  switch (internalFormat)
  {
  case 0x8C92:
    kind = engineutil::BlockColour;
    compressed = PixelFormat::ATC_RGB;
    break;
  case 0x8C93:
    kind = engineutil::BlockExplicitAlpha;
    compressed = PixelFormat::ATC_EXPLICIT_ALPHA;
    break;
  case 0x87EE:
    kind = engineutil::BlockInterpolatedAlpha;
    compressed = PixelFormat::ATC_INTERPOLATED_ALPHA;
    break;
  default:
    logDataRefusal("KTX: internal format 0x%X is not ATC, refused", internalFormat);
    return false;
  }
  if (levels > static_cast<std::uint32_t>(kMaxMipmapLevels))
  {
    logDataRefusal("KTX: %u mipmap levels, refused", levels);
    return false;
  }
  if (!sidesAcceptable("KTX", w, h))
  {
    return false;
  }
  // Levels start after the 64-byte header, the key/value block and the first level's 4-byte count,
  // so 32 bytes of key/value data put them at 100. The sum is made in 64 bits so a huge length
  // cannot wrap.
  const std::int64_t start = 64 + std::int64_t{keyValueLength} + 4;
  if (start > length)
  {
    logDataRefusal("KTX: key/value data past the end, refused");
    return false;
  }
  const std::int32_t blockSize = kind == engineutil::BlockColour ? 8 : 16;
  std::int64_t sourceNeed = 0;
  std::int64_t decodedTotal = 0;
  for (std::uint32_t i = 0; i < levels; ++i)
  {
    // Sides stop at 1, and the header's count alone ends the loop, so levels past 1 x 1 repeat
    // that size; decodeDds stops there instead.
    const std::int64_t sw = std::max<std::int64_t>(w >> i, 1);
    const std::int64_t sh = std::max<std::int64_t>(h >> i, 1);
    // Each level but the last is followed by the next level's byte count.
    sourceNeed += ((sh + 3) / 4) * ((sw + 3) / 4) * blockSize + (i + 1 < levels ? 4 : 0);
    decodedTotal += sw * sh * 4;
  }
  // An 8 x 8 ATC_RGB image with two levels needs 32 + 4 + 8 = 44 bytes.
  if (sourceNeed > length - start)
  {
    logDataRefusal("KTX: levels need %lld bytes, %lld present, refused", static_cast<long long>(sourceNeed),
                   static_cast<long long>(length - start));
    return false;
  }
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  const bool keep = readDeviceSupport().atitc;
  if (keep)
  {
    pixelFormat = compressed;
    // The copy keeps the byte counts between levels; the level addresses set below step over them.
    if (!adoptCopy(bytes + start, length - start))
    {
      return false;
    }
  }
  else
  {
    pixelFormat = PixelFormat::RGBA8888;
    // With zero levels the total is 0, so one byte is requested to keep a null result meaning
    // failure.
    data = static_cast<unsigned char*>(
        std::calloc(static_cast<std::size_t>(std::max<std::int64_t>(decodedTotal, 1)), 1));
    if (data == nullptr)
    {
      return false;
    }
    dataLength = decodedTotal;
  }
  std::int64_t sourceOffset = 0;
  std::int64_t decodedOffset = 0;
  for (std::uint32_t i = 0; i < levels; ++i)
  {
    const std::int64_t sw = std::max<std::int64_t>(w >> i, 1);
    const std::int64_t sh = std::max<std::int64_t>(h >> i, 1);
    const std::int64_t size = ((sh + 3) / 4) * ((sw + 3) / 4) * blockSize;
    if (keep)
    {
      mipmaps[i] = {data + sourceOffset, static_cast<std::int32_t>(size)};
    }
    else
    {
      engineutil::decodeAtcImage(bytes + start + sourceOffset, data + decodedOffset,
                                 static_cast<std::int32_t>(sw), static_cast<std::int32_t>(sh), kind);
      mipmaps[i] = {data + decodedOffset, static_cast<std::int32_t>(sw * sh * 4)};
      decodedOffset += sw * sh * 4;
    }
    // Steps over the next level's byte count. The stored counts are never read; sizes come from
    // the sides, as in the check above.
    sourceOffset += size + 4;
  }
  mipmapCount = static_cast<std::int32_t>(levels);
  return true;
}

} // namespace engine
