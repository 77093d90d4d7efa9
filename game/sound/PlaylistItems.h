#pragma once
// The track names of one music playlist, read from the playlist's JSON document ({"items": [names]});
// the music player turns each name into a track file in its music folder.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sound
{

using Playlist = std::vector<std::string>;

// The strings of the document's "items" array, in order. A document that is not an object or has no
// "items" array gives an empty playlist; items that are not strings are skipped with a warning.
Playlist readPlaylistItems(const rapidjson::Value& document);
std::size_t playlistSize(const Playlist& playlist);
// The item at the index, or the empty string for an index outside the playlist.
const std::string& playlistItem(const Playlist& playlist, int64_t index);

} // namespace sound
