#pragma once
// The compressed form of a network game's saved state: the uncompressed length (4 bytes, little
// endian, 1 to 1048576) followed by the state's JSON text as one zlib stream.

#include <cstdint>
#include <optional>
#include <string>

namespace state
{

inline constexpr uint32_t MAX_STATE_LENGTH = 0x100000;

// The largest compressed file a valid state can give; a bigger file is refused before it is read.
int64_t maxCompressedStateFileSize();

// The file's bytes for the text, or nothing when the text is empty, too long or cannot be compressed.
std::optional<std::string> compressState(const std::string& text);

// The state text of a compressed file's bytes, or nothing after a warning: "Invalid uncompressed
// length %d" for a length outside 1..1048576, "Failed to uncompress %s" (with the file's path) for a
// stream that is damaged or does not give exactly that many bytes.
std::optional<std::string> uncompressState(const std::string& bytes, const std::string& path);

} // namespace state
