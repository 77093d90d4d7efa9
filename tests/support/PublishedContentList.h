// The list of game files a multiplayer server publishes for a scenario: the text length, the packed
// length, the packed text (one path per line), then one 64-bit hash per file, little-endian. The online
// checks publish the bundle's own list with it, as the server would.
#pragma once

#include "engine/foundation/BlockCompression.h"
#include "game/state/ContentHash.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

// The published list of the entries, each path written without the leading "data/" when dropData is set
// (the server names files below the mod's data folder).
inline std::string publishedContentList(const std::vector<state::ContentHashEntry>& entries, bool dropData)
{
  std::string text;
  for (const state::ContentHashEntry& entry : entries)
    text += entry.path.substr(dropData && entry.path.rfind("data/", 0) == 0 ? 5 : 0) + "\n";
  std::vector<unsigned char> packed(
      static_cast<size_t>(engine::engineutil::compressedSizeLimit(static_cast<int32_t>(text.size()))));
  const int32_t size = engine::engineutil::compressBlock(reinterpret_cast<const unsigned char*>(text.data()),
                                                         static_cast<int32_t>(text.size()), packed.data(),
                                                         static_cast<int32_t>(packed.size()));
  std::string bytes;
  const auto put = [&bytes](uint64_t value, int count)
  {
    for (int i = 0; i < count; ++i)
      bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  put(text.size(), 4);
  put(static_cast<uint32_t>(size), 4);
  bytes.append(reinterpret_cast<const char*>(packed.data()), static_cast<size_t>(std::max<int32_t>(size, 0)));
  for (const state::ContentHashEntry& entry : entries)
    put(entry.hash, 8);
  return bytes;
}

} // namespace testsupport
