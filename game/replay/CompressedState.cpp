/*
 * Packs state text behind a four-byte length and unpacks it again, sharing one length limit
 * between both directions. The writer refuses what the reader would reject for its length, and the
 * reader checks the announced length and the file size before it allocates or decompresses.
 */
#include "game/replay/CompressedState.h"

#include "engine/foundation/BlockCompression.h"
#include "game/core/log/Logger.h"

#include <vector>

namespace state
{

int64_t maxCompressedStateFileSize()
{
  // The 4 is the length prefix, which the compression limit does not include.
  return 4 + static_cast<int64_t>(
                 engine::engineutil::compressedSizeLimit(static_cast<int32_t>(MAX_STATE_LENGTH)));
}

std::optional<std::string> compressState(const std::string& text)
{
  if (text.empty() || text.size() > MAX_STATE_LENGTH)
  {
    return std::nullopt;
  }
  const auto length = static_cast<int32_t>(text.size());
  const int32_t capacity = engine::engineutil::compressedSizeLimit(length);
  if (capacity < 0)
  {
    return std::nullopt;
  }
  // Sized for the worst case, as the compressed size is known only afterwards; the unused tail is
  // cut off below.
  std::string bytes(4 + static_cast<size_t>(capacity), '\0');
  const int32_t written =
      engine::engineutil::compressBlock(reinterpret_cast<const unsigned char*>(text.data()), length,
                                        reinterpret_cast<unsigned char*>(bytes.data() + 4), capacity);
  if (written < 0)
  {
    return std::nullopt;
  }
  // Lowest byte first, whatever the machine's byte order: a length of 300 (0x12C) is stored as 2C
  // 01 00 00.
  for (int i = 0; i < 4; ++i)
  {
    bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
  }
  bytes.resize(4 + static_cast<size_t>(written));
  return bytes;
}

std::optional<std::string> uncompressState(const std::string& bytes, const std::string& path)
{
  // Four prefix bytes and at least one byte of stream are needed; this also makes the prefix reads
  // below valid.
  if (bytes.size() < 5)
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to uncompress %s", path.c_str());
    return std::nullopt;
  }
  uint32_t length = 0;
  for (int i = 3; i >= 0; --i)
  {
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    length = (length << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  }
  if (length < 1 || length > MAX_STATE_LENGTH)
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid uncompressed length %d", static_cast<int>(length));
    return std::nullopt;
  }
  if (static_cast<int64_t>(bytes.size()) > maxCompressedStateFileSize())
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to uncompress %s", path.c_str());
    return std::nullopt;
  }
  // One byte more than announced, so that a stream giving too many bytes is told from an exact one.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int32_t produced = engine::engineutil::uncompressBlock(
      reinterpret_cast<const unsigned char*>(bytes.data() + 4), static_cast<int32_t>(bytes.size() - 4),
      reinterpret_cast<unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
  // For an announced 300 the buffer holds 301, so 299, 301 or a negative result all fail here.
  if (produced != static_cast<int32_t>(length))
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to uncompress %s", path.c_str());
    return std::nullopt;
  }
  text.resize(length);
  return text;
}

} // namespace state
