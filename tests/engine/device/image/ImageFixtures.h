// Small image files made in the tests: PNG and JPEG through the real encoders, and the texture
// containers (PVR, PKM, DDS, KTX) assembled field by field around level data.
#pragma once

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace imagefixtures
{

using Bytes = std::vector<unsigned char>;

// The defaults describe one RGBA pixel with 8 bits per channel. The rows must hold height times
// the encoder's row size, where each row is rounded up to whole bytes: ten pixels of 1 bit take 2
// bytes.
struct PngSpec
{
  int width = 1;
  int height = 1;
  int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  Bytes rows; // packed rows as the encoder takes them
  std::vector<png_color> palette;
  Bytes transparency; // tRNS alpha per palette entry
};

// libpng calls this for each piece of output. The pointer it hands back is the vector registered
// in encodePng.
inline void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but the function is still needed: with a null one, libpng falls
// back to its own flush, which treats the output pointer as a FILE.
inline void noFlush(png_structp)
{
}

inline Bytes encodePng(const PngSpec& spec)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so a spec it rejects ends in an empty
  // result.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendToBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
               spec.bitDepth, spec.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes their chunks ahead
  // of the pixel data.
  if (!spec.palette.empty())
  {
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  }
  if (!spec.transparency.empty())
  {
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
  }
  png_write_info(png, info);
  // Asked of libpng because rows may be packed: five pixels of 4 bits are 20 bits, so a row takes
  // 3 bytes.
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  for (int y = 0; y < spec.height; ++y)
  {
    png_write_row(png, spec.rows.data() + static_cast<std::size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// RGBA pixels, 8 bits per channel.
inline Bytes encodeRgbaPng(int width, int height, const Bytes& rgba)
{
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.rows = rgba;
  return encodePng(spec);
}

// One component means grey; any other count is declared as RGB, so pixels then need three bytes
// each. JPEG is lossy, so decoded values come only close to the ones given here. The standard
// error handler ends the process on a fatal error, so there is no failure result.
inline Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95)
{
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // Starting from a null buffer makes the library allocate and grow the memory itself. Ownership
  // passes to this function, which copies the bytes and then frees them.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
  while (info.next_scanline < info.image_height)
  {
    // The library's row type is not const, although compression only reads the pixels.
    JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                   static_cast<std::size_t>(info.next_scanline) * width * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Writes the lowest byte first: 0x01020304 becomes 04 03 02 01. The four bytes must already exist
// in the vector, as nothing is grown here.
inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
  {
    b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

// The low half goes first, so all eight bytes are in little-endian order.
inline void put64(Bytes& b, std::size_t at, std::uint64_t v)
{
  put32(b, at, static_cast<std::uint32_t>(v));
  put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// The header is 52 bytes with height ahead of width, and the level data follows it unchanged.
// Fields not set here stay zero.
inline Bytes pvrV2(std::uint32_t width, std::uint32_t height, std::uint32_t pixelType, const Bytes& levels)
{
  Bytes b(52, 0);
  put32(b, 0, 52);
  put32(b, 4, height);
  put32(b, 8, width);
  put32(b, 16, pixelType);
  put32(b, 20, static_cast<std::uint32_t>(levels.size()));
  std::memcpy(b.data() + 44, "PVR!", 4);
  b.insert(b.end(), levels.begin(), levels.end());
  return b;
}

// The level count is written as given and not compared with the data, so a test can declare more
// levels than it supplies.
inline Bytes pvrV3(std::uint32_t width, std::uint32_t height, std::uint64_t format, std::uint32_t levelCount,
                   const Bytes& levels, std::uint32_t flags = 0, std::uint32_t metadata = 0)
{
  Bytes b(52, 0);
  b[0] = 0x50;
  b[1] = 0x56;
  b[2] = 0x52;
  b[3] = 0x03;
  put32(b, 4, flags);
  put64(b, 8, format);
  put32(b, 24, height);
  put32(b, 28, width);
  put32(b, 32, 1);
  put32(b, 36, 1);
  put32(b, 40, 1);
  put32(b, 44, levelCount);
  put32(b, 48, metadata);
  // The metadata argument is a length: that many zero bytes go between header and levels, so a
  // reader has to skip them to find the first level.
  b.insert(b.end(), metadata, 0);
  b.insert(b.end(), levels.begin(), levels.end());
  return b;
}

// Sizes are stored with the high byte first, in 16 bits each, which makes a header of 16 bytes.
// The encoded size is rounded up to whole blocks of four: a width of 5 is stored as 8, with the
// real 5 further on.
inline Bytes pkm(int width, int height, const Bytes& blocks)
{
  Bytes b = {'P', 'K', 'M', ' ', '1', '0'};
  const int encodedWidth = (width + 3) / 4 * 4;
  const int encodedHeight = (height + 3) / 4 * 4;
  for (int v : {0, encodedWidth, encodedHeight, width, height})
  {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
  }
  b.insert(b.end(), blocks.begin(), blocks.end());
  return b;
}

// The code must supply at least four characters, because exactly four are copied. The mipmap count
// is stored as given, whatever the length of the levels.
inline Bytes dds(std::uint32_t width, std::uint32_t height, std::uint32_t mipmaps, const char* code,
                 const Bytes& levels)
{
  Bytes b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  put32(b, 12, height);
  put32(b, 16, width);
  put32(b, 28, mipmaps);
  std::memcpy(b.data() + 84, code, 4);
  b.insert(b.end(), levels.begin(), levels.end());
  return b;
}

// Each level is preceded by its byte count.
inline Bytes ktx(std::uint32_t internalFormat, std::uint32_t width, std::uint32_t height,
                 const std::vector<Bytes>& levels)
{
  Bytes b(64, 0);
  const unsigned char magic[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  std::memcpy(b.data(), magic, 12);
  put32(b, 28, internalFormat);
  put32(b, 36, width);
  put32(b, 40, height);
  put32(b, 56, static_cast<std::uint32_t>(levels.size()));
  put32(b, 60, 0);
  for (const Bytes& level : levels)
  {
    Bytes count(4, 0);
    // A level of 8 bytes thus takes 12 in the file: 08 00 00 00 and then its data.
    put32(count, 0, static_cast<std::uint32_t>(level.size()));
    b.insert(b.end(), count.begin(), count.end());
    b.insert(b.end(), level.begin(), level.end());
  }
  return b;
}

inline Bytes gzipWrap(const Bytes& plain)
{
  z_stream stream{};
  // A window value of 31 is the largest window, 15, plus 16, which makes zlib write a gzip header
  // and trailer instead of its own.
  deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, plain.size()) + 32);
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // One call is enough, because the output was sized from deflateBound for the whole input.
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline Bytes etzWrap(const Bytes& plain)
{
  Bytes out = {'E', 'T', 'Z', '!', 0, 0, 0, 1, 0, 0, 0, 0};
  // The unpacked size is stored with its highest byte first, unlike the put32 fields: 300 becomes
  // 00 00 01 2C. The compressed data then starts at byte 16.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    out.push_back(static_cast<unsigned char>(plain.size() >> shift));
  }
  // The variable first tells compress how much room there is and afterwards holds the number of
  // bytes written; only those are appended.
  uLongf size = compressBound(plain.size());
  Bytes packed(size);
  compress(packed.data(), &size, plain.data(), plain.size());
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  return out;
}

inline bool writePng(const std::string& path, int width, int height, const Bytes& rgba)
{
  const Bytes png = encodeRgbaPng(width, height, rgba);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
  {
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Closing comes first in the condition, so the file is closed even after a short write. Its
  // result counts because buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

} // namespace imagefixtures
