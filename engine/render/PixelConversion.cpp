/*
 * Turns a run of uncompressed pixels into another format, or hands the input pointer back when
 * there is nothing to convert. For I8, AI88, RGB888 and RGBA8888 sources, convert goes through a
 * reader that widens a pixel to a Texel, then writePixel, which narrows it to the target; the
 * other sources have a lambda for each supported pair. Both routes end in mapPixels, which
 * allocates the output and loops. No state is kept between calls. The returned format, not the
 * requested one, tells the caller what the bytes hold.
 */
#include "engine/render/PixelConversion.h"

#include "engine/render/backend/LogLine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine
{
namespace
{

using backend::PixelFormat;

// Gives 0 for a format not listed here. mapPixels divides by the source's size and sizes its
// buffer by the target's, so both formats of a pair must be in this switch before the pair is
// offered by convert or isTargetOf.
std::size_t bytesPerPixel(PixelFormat format)
{
  switch (format)
  {
  case PixelFormat::BGRA8888:
  case PixelFormat::RGBA8888:
    return 4;
  case PixelFormat::RGB888:
    return 3;
  case PixelFormat::A8:
  case PixelFormat::I8:
    return 1;
  case PixelFormat::AI88:
  case PixelFormat::RGB565:
  case PixelFormat::B5G6R5:
  case PixelFormat::RGBA4444:
  case PixelFormat::ABGR4:
  case PixelFormat::RGB5A1:
  case PixelFormat::BGR5A1:
    return 2;
  default:
    return 0;
  }
}

// Makes outBytes alias the input without copying, so the caller must compare addresses before
// freeing. The format argument is simply reported back, which lets callers relabel bytes as well
// as decline a conversion.
PixelFormat unchanged(const unsigned char* bytes, std::size_t length, PixelFormat format,
                      unsigned char** outBytes, std::size_t* outLength)
{
  *outBytes = const_cast<unsigned char*>(bytes);
  *outLength = length;
  return format;
}

// A new buffer filled pixel by pixel by write(source pixel, output pixel); the input handed back
// when the buffer cannot be had.
template <typename Write>
PixelFormat mapPixels(const unsigned char* bytes, std::size_t length, PixelFormat source, PixelFormat target,
                      Write write, unsigned char** outBytes, std::size_t* outLength)
{
  const std::size_t inSize = bytesPerPixel(source);
  const std::size_t outSize = bytesPerPixel(target);
  // The division drops a partial pixel at the end: 10 bytes of RGB888 give 3 pixels and the last
  // byte is not read.
  const std::size_t count = length / inSize;
  // malloc(0) may return null, which the check below would take for lack of memory, so an input
  // without a whole pixel still asks for one byte. outLength is then 0, yet there is a buffer to
  // free.
  auto* out = static_cast<unsigned char*>(std::malloc(count > 0 ? count * outSize : 1));
  if (!out)
  {
    backend::logLine("PixelConversion: no memory for %zu pixels; the pixels stay in format %d", count,
                     static_cast<int>(source));
    return unchanged(bytes, length, source, outBytes, outLength);
  }
  for (std::size_t i = 0; i < count; ++i)
    write(bytes + i * inSize, out + i * outSize);
  *outBytes = out;
  *outLength = count * outSize;
  return target;
}

// Copies the two bytes instead of casting the pointer, since pixel data need not be aligned for
// 16-bit reads. The value is in the host's byte order, as are the packed values written by
// writePixel.
std::uint16_t sixteenBits(const unsigned char* pixel)
{
  std::uint16_t v;
  std::memcpy(&v, pixel, 2);
  return v;
}

void writeRGBA(unsigned char* out, unsigned r, unsigned g, unsigned b, unsigned a)
{
  out[0] = static_cast<unsigned char>(r);
  out[1] = static_cast<unsigned char>(g);
  out[2] = static_cast<unsigned char>(b);
  out[3] = static_cast<unsigned char>(a);
}

// Keeps the high 5, 6 and 5 bits with red on top: (255, 128, 0) gives 31 << 11 | 32 << 5 | 0 =
// 0xFC00. The packing functions expect channels of at most 255; a larger one would spill out of
// its field.
std::uint16_t pack565(unsigned r, unsigned g, unsigned b)
{
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// Keeps the high four bits of each channel, red on top and alpha lowest: (255, 128, 0, 255) gives
// 0xF80F.
std::uint16_t pack4444(unsigned r, unsigned g, unsigned b, unsigned a)
{
  return static_cast<std::uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}
// Alpha is the lowest bit and is cut at the middle: 127 gives 0, 128 gives 1. Opaque red becomes
// 0xF801.
std::uint16_t pack5551(unsigned r, unsigned g, unsigned b, unsigned a)
{
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}
// Same channel depths as pack5551 but with alpha as the top bit, so opaque red becomes 0xFC00.
std::uint16_t pack1555(unsigned r, unsigned g, unsigned b, unsigned a)
{
  return static_cast<std::uint16_t>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
// Integer weights that add up to 1000, with 500 added to round to nearest. White stays 255, and
// pure red gives (76245 + 500) / 1000 = 76.
unsigned luminance(unsigned r, unsigned g, unsigned b)
{
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// Writes one pixel (r, g, b, a) in the target format; false when the target is not an
// uncompressed format this writer knows.
bool writePixel(PixelFormat target, unsigned char* out, unsigned r, unsigned g, unsigned b, unsigned a,
                unsigned intensity)
{
  // The byte-wise formats return from inside the switch. The packed ones must break instead,
  // because the shared two-byte copy after the switch is what stores their value.
  std::uint16_t packed = 0;
  switch (target)
  {
  case PixelFormat::RGBA8888:
    out[0] = static_cast<unsigned char>(r);
    out[1] = static_cast<unsigned char>(g);
    out[2] = static_cast<unsigned char>(b);
    out[3] = static_cast<unsigned char>(a);
    return true;
  case PixelFormat::RGB888:
    out[0] = static_cast<unsigned char>(r);
    out[1] = static_cast<unsigned char>(g);
    out[2] = static_cast<unsigned char>(b);
    return true;
  case PixelFormat::A8:
    out[0] = static_cast<unsigned char>(a);
    return true;
  case PixelFormat::I8:
    out[0] = static_cast<unsigned char>(intensity);
    return true;
  case PixelFormat::AI88:
    out[0] = static_cast<unsigned char>(intensity);
    out[1] = static_cast<unsigned char>(a);
    return true;
  case PixelFormat::RGB565:
  case PixelFormat::B5G6R5:
    packed = pack565(r, g, b);
    break;
  case PixelFormat::RGBA4444:
  case PixelFormat::ABGR4:
    packed = pack4444(r, g, b, a);
    break;
  case PixelFormat::RGB5A1:
    packed = pack5551(r, g, b, a);
    break;
  case PixelFormat::BGR5A1:
    packed = pack1555(r, g, b, a);
    break;
  default:
    return false;
  }
  std::memcpy(out, &packed, 2);
  return true;
}

// Reads one source pixel as (r, g, b, a, intensity-for-grey-targets).
struct Texel
{
  // Channels run from 0 to 255. intensity is what I8 and AI88 targets store: the grey byte of a
  // grey source, the luminance of a coloured one.
  unsigned r, g, b, a, intensity;
};

using Reader = Texel (*)(const unsigned char*);

Texel readI8(const unsigned char* p)
{
  return {p[0], p[0], p[0], 255, p[0]};
}
Texel readAI88(const unsigned char* p)
{
  return {p[0], p[0], p[0], p[1], p[0]};
}
Texel readRGB888(const unsigned char* p)
{
  const unsigned l = luminance(p[0], p[1], p[2]);
  // An opaque colour read as alpha-only gives its luminance.
  return {p[0], p[1], p[2], 255, l};
}
Texel readRGBA8888(const unsigned char* p)
{
  return {p[0], p[1], p[2], p[3], luminance(p[0], p[1], p[2])};
}

// The result of writePixel is ignored because fromReader has already turned away targets that
// isTargetOf does not accept, and writePixel handles each one it does.
PixelFormat convertEach(const unsigned char* bytes, std::size_t length, PixelFormat source,
                        PixelFormat target, Reader reader, unsigned char** outBytes, std::size_t* outLength)
{
  // RGB888 has no alpha: an A8 target takes the luminance.
  const bool alphaFromLuminance = source == PixelFormat::RGB888 && target == PixelFormat::A8;
  return mapPixels(
      bytes, length, source, target,
      [&](const unsigned char* in, unsigned char* out)
      {
        const Texel t = reader(in);
        // With RGB888 to A8, a pure red pixel is written as 76, its luminance; passing t.a would
        // make the whole image 255.
        writePixel(target, out, t.r, t.g, t.b, alphaFromLuminance ? t.intensity : t.a, t.intensity);
      },
      outBytes, outLength);
}

// Must stay in step with bytesPerPixel and writePixel: a target accepted here but missing there
// would get a zero pixel size or leave output bytes unset. Auto and BGRA8888 fall to the default,
// so the reader-based sources come back unconverted for them.
bool isTargetOf(PixelFormat source, PixelFormat target)
{
  switch (target)
  {
  case PixelFormat::RGBA8888:
  case PixelFormat::RGB888:
  case PixelFormat::RGB565:
  case PixelFormat::B5G6R5:
  case PixelFormat::A8:
  case PixelFormat::I8:
  case PixelFormat::AI88:
  case PixelFormat::RGBA4444:
  case PixelFormat::ABGR4:
  case PixelFormat::RGB5A1:
  case PixelFormat::BGR5A1:
    return target != source;
  default:
    return false;
  }
}

PixelFormat fromReader(const unsigned char* bytes, std::size_t length, PixelFormat source, PixelFormat target,
                       Reader reader, unsigned char** outBytes, std::size_t* outLength)
{
  if (!isTargetOf(source, target))
    return unchanged(bytes, length, source, outBytes, outLength);
  return convertEach(bytes, length, source, target, reader, outBytes, outLength);
}

} // namespace

PixelFormat PixelConversion::fromI8(const unsigned char* bytes, std::size_t length, PixelFormat target,
                                    unsigned char** outBytes, std::size_t* outLength)
{
  // Both formats use one byte per pixel, so the intensity becomes alpha by a change of label. This
  // has to come before fromReader, since readI8 reports alpha 255 and would lose the intensity.
  if (target == PixelFormat::A8)
    return unchanged(bytes, length, PixelFormat::A8, outBytes, outLength);
  return fromReader(bytes, length, PixelFormat::I8, target, readI8, outBytes, outLength);
}

PixelFormat PixelConversion::fromAI88(const unsigned char* bytes, std::size_t length, PixelFormat target,
                                      unsigned char** outBytes, std::size_t* outLength)
{
  return fromReader(bytes, length, PixelFormat::AI88, target, readAI88, outBytes, outLength);
}

PixelFormat PixelConversion::fromRGB888(const unsigned char* bytes, std::size_t length, PixelFormat target,
                                        unsigned char** outBytes, std::size_t* outLength)
{
  return fromReader(bytes, length, PixelFormat::RGB888, target, readRGB888, outBytes, outLength);
}

PixelFormat PixelConversion::fromRGBA8888(const unsigned char* bytes, std::size_t length, PixelFormat target,
                                          unsigned char** outBytes, std::size_t* outLength)
{
  return fromReader(bytes, length, PixelFormat::RGBA8888, target, readRGBA8888, outBytes, outLength);
}

PixelFormat PixelConversion::convert(const unsigned char* bytes, std::size_t length, PixelFormat source,
                                     PixelFormat target, unsigned char** outBytes, std::size_t* outLength)
{
  if (target == source || target == PixelFormat::Auto)
    return unchanged(bytes, length, source, outBytes, outLength);
  // Sources with a reader return from this switch for whatever target was asked. The pairs tested
  // below are therefore reached just by the remaining source formats.
  switch (source)
  {
  case PixelFormat::I8:
    return fromI8(bytes, length, target, outBytes, outLength);
  case PixelFormat::AI88:
    return fromAI88(bytes, length, target, outBytes, outLength);
  case PixelFormat::RGB888:
    return fromRGB888(bytes, length, target, outBytes, outLength);
  case PixelFormat::RGBA8888:
    return fromRGBA8888(bytes, length, target, outBytes, outLength);
  default:
    break;
  }
  if (source == PixelFormat::BGRA8888 && target == PixelFormat::RGBA8888)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out) { writeRGBA(out, in[2], in[1], in[0], in[3]); },
        outBytes, outLength);
  // The coverage goes to alpha and the colour is set to black, not white.
  if (source == PixelFormat::A8 && target == PixelFormat::RGBA8888)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out) { writeRGBA(out, 0, 0, 0, in[0]); }, outBytes,
        outLength);
  if (source == PixelFormat::RGB565 && target == PixelFormat::RGBA8888)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out)
        {
          const unsigned v = sixteenBits(in);
          // The fields are shifted to the top of their bytes and the low bits stay zero, so 0xFFFF
          // becomes (248, 252, 248, 255).
          writeRGBA(out, (v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xFF, 255);
        },
        outBytes, outLength);
  if (source == PixelFormat::RGBA4444 && target == PixelFormat::RGBA8888)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out)
        {
          const unsigned v = sixteenBits(in);
          // Multiplying by 17 repeats the four bits in both halves of the byte, so 0xF becomes 255
          // and 0x8 becomes 136.
          writeRGBA(out, ((v >> 12) & 0xF) * 17, ((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17,
                    (v & 0xF) * 17);
        },
        outBytes, outLength);
  if (source == PixelFormat::RGB5A1 && target == PixelFormat::RGBA8888)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out)
        {
          const unsigned v = sixteenBits(in);
          // The single alpha bit is widened to 0 or 255, while five-bit colours reach at most 248.
          writeRGBA(out, (v >> 8) & 0xF8, (v >> 3) & 0xF8, (v << 2) & 0xF8, (v & 1) ? 255 : 0);
        },
        outBytes, outLength);
  if (source == PixelFormat::RGB5A1 && target == PixelFormat::BGR5A1)
    return mapPixels(
        bytes, length, source, target,
        [](const unsigned char* in, unsigned char* out)
        {
          const unsigned v = sixteenBits(in);
          // Rotates right by one bit, moving alpha from the bottom to the top without touching
          // colour precision: opaque red 0xF801 becomes 0xFC00, the value pack1555 gives.
          const auto rotated = static_cast<std::uint16_t>((v >> 1) | ((v & 1) << 15));
          std::memcpy(out, &rotated, 2);
        },
        outBytes, outLength);
  // Relabelling: the same bits under the name the backend accepts.
  if ((source == PixelFormat::RGB565 && target == PixelFormat::B5G6R5) ||
      (source == PixelFormat::RGBA4444 && target == PixelFormat::ABGR4))
    return unchanged(bytes, length, target, outBytes, outLength);
  return unchanged(bytes, length, source, outBytes, outLength);
}

} // namespace engine
