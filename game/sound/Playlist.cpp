/*
 * Copies the string entries of a parsed playlist document into a Playlist and gives bounds-checked
 * access to them.
 */
#include "game/sound/Playlist.h"

#include <rapidjson/document.h>

namespace sound
{

Playlist readPlaylistItems(const rapidjson::Document& document)
{
  Playlist playlist;
  // The object test must come first, because HasMember() may only be called on an object.
  if (!document.IsObject() || !document.HasMember("items") || !document["items"].IsArray())
  {
    return playlist;
  }
  for (const rapidjson::Value& item : document["items"].GetArray())
  {
    if (item.IsString())
    {
      playlist.items.emplace_back(item.GetString(), item.GetStringLength());
    }
  }
  return playlist;
}

std::size_t playlistSize(const Playlist& playlist)
{
  return playlist.items.size();
}

std::string playlistItem(const Playlist& playlist, std::size_t index)
{
  // Returns a copy, so the result outlives the playlist.
  return index < playlist.items.size() ? playlist.items[index] : std::string();
}

} // namespace sound
