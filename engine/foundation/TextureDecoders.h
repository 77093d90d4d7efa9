// Software decoders of GPU block-compressed textures (S3TC, ATC, ETC1 with its PKM header, PVRTC),
// used when the device cannot sample a container's data directly. Each decodes one whole mipmap
// level into a buffer the caller sized; the caller checks that the source holds every block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::engineutil
{

// Kinds of the block-walk decoders: 1 colour blocks only, 3 explicit alpha, 5 interpolated alpha.
enum BlockKind : std::int32_t
{
  BlockColour = 1,
  BlockExplicitAlpha = 3,
  BlockInterpolatedAlpha = 5,
};

// Bytes of one 4x4 block of the kind (8 or 16), 0 for an unknown kind.
std::int32_t blockBytesOf(std::int32_t kind);
// Bytes the block walk reads for a level: one block per 4x4 texels, the sides rounded up.
std::size_t blockWalkSourceBytes(std::int32_t width, std::int32_t height, std::int32_t kind);

// Writes width x height 32-bit texels (R, G, B, A in memory for S3TC; low field, green, high field,
// alpha for ATC). Blocks cover the size rounded up to 4; texels of edge blocks that fall outside
// the image are skipped, so levels narrower or shorter than a block decode too.
void decodeS3tcImage(const unsigned char* source, unsigned char* destination, std::int32_t width,
                     std::int32_t height, std::int32_t kind);
void decodeAtcImage(const unsigned char* source, unsigned char* destination, std::int32_t width,
                    std::int32_t height, std::int32_t kind);

// ETC1 blocks covering the size rounded up to 4, into 3-byte RGB pixels with the given row stride;
// only pixels inside width x height are written. Returns 0.
std::int32_t decodeEtc1Image(const unsigned char* source, unsigned char* destination, std::int32_t width,
                             std::int32_t height, std::int32_t stride);
// Bytes of ETC1 data for a size (8 per 4x4 block, the size rounded up).
std::size_t etc1SourceBytes(std::int32_t width, std::int32_t height);

// The 16-byte PKM header: magic "PKM 10", format 0, encoded sizes at least the sizes and less
// than 4 above them.
bool isPkmHeaderValid(const unsigned char* header);
std::int32_t pkmWidth(const unsigned char* header);
std::int32_t pkmHeight(const unsigned char* header);

// PVRTC at 4 or 2 bits per pixel into width x height RGBA pixels. The block grid is at least 2x2.
void decodePvrtcImage(const unsigned char* source, std::int32_t width, std::int32_t height,
                      unsigned char* destination, bool twoBitsPerPixel);
// Bytes of PVRTC data for a level: 8 per block over the (at least 2x2) grid.
std::size_t pvrtcSourceBytes(std::int32_t width, std::int32_t height, bool twoBitsPerPixel);

} // namespace engine::engineutil
