// Conversion of uncompressed pixel bytes from one pixel format into another.
#pragma once

#include "engine/render/backend/Types.h"

#include <cstddef>

namespace engine
{

class PixelConversion
{
public:
  // Returns the format of the bytes handed back in outBytes/outLength. A listed pair gives a new
  // buffer from the system allocator (std::malloc), which the caller frees when its address differs
  // from the input's; an equal or Auto target, an unlisted pair, or a failed allocation hands the
  // input back with the source format.
  static backend::PixelFormat convert(const unsigned char* bytes, std::size_t length,
                                      backend::PixelFormat source, backend::PixelFormat target,
                                      unsigned char** outBytes, std::size_t* outLength);

  static backend::PixelFormat fromI8(const unsigned char* bytes, std::size_t length,
                                     backend::PixelFormat target, unsigned char** outBytes,
                                     std::size_t* outLength);
  static backend::PixelFormat fromAI88(const unsigned char* bytes, std::size_t length,
                                       backend::PixelFormat target, unsigned char** outBytes,
                                       std::size_t* outLength);
  static backend::PixelFormat fromRGB888(const unsigned char* bytes, std::size_t length,
                                         backend::PixelFormat target, unsigned char** outBytes,
                                         std::size_t* outLength);
  static backend::PixelFormat fromRGBA8888(const unsigned char* bytes, std::size_t length,
                                           backend::PixelFormat target, unsigned char** outBytes,
                                           std::size_t* outLength);
};

} // namespace engine
