// Plays background music: one named track, or a named playlist of tracks played in order and then
// from the first again. Follows the setting "music-enabled".
#pragma once

#include "game/sound/PlaylistItems.h"
#include "platform/audio/TrackPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core
{
class Config;
}

namespace sound
{

class MusicPlayer;

// Reports the end of a track to its music player. The track player tells it on its streaming thread;
// it hands the news to the main thread, where it is dropped when the player has let this delegate go
// in the meantime (a newer track or a stop).
class MusicDelegate final : public platform::audio::TrackPlayerDelegate,
                            public std::enable_shared_from_this<MusicDelegate>
{
public:
  using Poster = std::function<void(std::function<void()>)>;

  MusicDelegate(MusicPlayer& player, Poster post) : player_(&player), post_(std::move(post)) {}
  void trackFinished(bool successfully) override;

private:
  MusicPlayer* player_;
  Poster post_;
};

class MusicPlayer
{
public:
  // Opens a track for playing; null when it cannot.
  using TrackOpener = std::function<std::unique_ptr<platform::audio::TrackPlayer>(const std::string& path)>;

  // The settings must outlive the player. By default tracks play through the platform's track player
  // and the end of a track reaches the Director's main-thread queue; tests give their own.
  explicit MusicPlayer(core::Config& config, TrackOpener open = {}, MusicDelegate::Poster post = {});
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Remembers the name and, when enabled, starts its music: the track of that name, else the
  // playlist of that name from its first entry.
  void play(const std::string& name);
  // The playlist's next entry, wrapping to the first; nothing without a playlist.
  void next();
  // Stops the music; the next advance starts the playlist from its first entry.
  void stop();
  bool isPlaying() const;
  // Whether "music/" holds a track or a playlist of the name.
  bool hasMusic(const std::string& name) const;

  const std::string& currentName() const { return currentName_; }
  const Playlist* playlist() const { return playlist_.get(); }
  int32_t index() const { return index_; }
  bool isEnabled() const { return enabled_; }

  // Volume of every track.
  static constexpr float VOLUME = 0.125f;

private:
  friend class MusicDelegate;

  void startMusic(const std::string& name);
  void playFile(const std::string& path);
  void stopPlatformPlayer();
  void configChanged(const std::string& key);

  std::function<void()> trackEnded_;
  std::shared_ptr<MusicDelegate> delegate_;
  core::Config& config_;
  bool enabled_ = true;
  std::string currentName_;
  std::unique_ptr<Playlist> playlist_;
  int32_t index_ = -1;
  std::unique_ptr<platform::audio::TrackPlayer> player_;
  TrackOpener open_;
  MusicDelegate::Poster post_;
};

} // namespace sound
