/*
 * Turns a parsed JSON playlist into a vector of names and reads it back by a signed index that may
 * lie out of range.
 */
#include "game/sound/PlaylistItems.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

namespace sound
{

Playlist readPlaylistItems(const rapidjson::Value& document)
{
  Playlist playlist;
  if (!document.IsObject())
  {
    return playlist;
  }
  const auto items = document.FindMember("items");
  if (items == document.MemberEnd() || !items->value.IsArray())
  {
    return playlist;
  }
  // Counts skipped entries too, so the warning gives the position in the file's array.
  rapidjson::SizeType index = 0;
  for (const auto& item : items->value.GetArray())
  {
    if (item.IsString())
    {
      playlist.emplace_back(item.GetString(), item.GetStringLength());
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Playlist: item %u is not a string", static_cast<unsigned>(index));
    }
    ++index;
  }
  return playlist;
}

std::size_t playlistSize(const Playlist& playlist)
{
  return playlist.size();
}

const std::string& playlistItem(const Playlist& playlist, int64_t index)
{
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<uint64_t>(index) >= playlist.size())
  {
    return none;
  }
  return playlist[static_cast<std::size_t>(index)];
}

} // namespace sound
