// The track names of one music playlist, read from the playlist file's "items".
#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sound
{

struct Playlist
{
  std::vector<std::string> items;
};

// The strings of the document's "items" array, in order. A document without such an array gives an
// empty playlist, and entries that are not strings are skipped.
Playlist readPlaylistItems(const rapidjson::Document& document);
std::size_t playlistSize(const Playlist& playlist);
// The item at the index; empty when the index is not below the size.
std::string playlistItem(const Playlist& playlist, std::size_t index);

} // namespace sound
