/*
 * Plays one track at a time through a replaceable track player and moves through a playlist as
 * tracks end. A request goes from play through startMusic to playFile, which gives each opened
 * track its own delegate. When the track ends, that delegate posts to the main thread, where it
 * checks that it is still the current one before next is called. A listener on the music setting
 * starts the remembered name or stops the music when the setting flips.
 */
#include "game/sound/MusicPlayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

namespace sound
{

namespace
{

const char* const MUSIC_SETTING = "music-enabled";

// The end of a track reaches the main thread through the Director's queue; without a Director there
// is no main loop to tell, and the news is dropped.
void postToMainThread(std::function<void()> function)
{
  engine::Director* director = engine::Director::readExisting();
  if (director != nullptr && director->readScheduler() != nullptr)
  {
    director->readScheduler()->runOnMainThread(std::move(function));
  }
}

// The folder of tracks and playlists, with a trailing "/".
std::string musicFolder()
{
  // The bundle path is joined without a separator, so it has to end in "/" already.
  const std::string bundle = z2d::utils::bundleDirectory();
  return z2d::utils::isDirectory(bundle + "art/music") ? bundle + "art/music/" : bundle + "music/";
}

} // namespace

void MusicDelegate::trackFinished(bool successfully)
{
  (void)successfully;
  // A weak reference lets the player drop this delegate while the news is still queued. The result
  // flag is ignored, so a track that ended badly advances the playlist too.
  std::weak_ptr<MusicDelegate> self = weak_from_this();
  post_(
      [self]
      {
        // The lock comes before any use of the raw player pointer. It also keeps the delegate
        // alive during the call, because next may reach playFile, which releases the player's own
        // reference.
        const std::shared_ptr<MusicDelegate> delegate = self.lock();
        if (delegate == nullptr || delegate->player_->delegate_ != delegate)
        {
          return;
        }
        if (delegate->player_->trackEnded_)
        {
          delegate->player_->trackEnded_();
        }
      });
}

MusicPlayer::MusicPlayer(core::Config& config, TrackOpener open, MusicDelegate::Poster post)
    : config_(config), open_(open ? std::move(open) : TrackOpener(&platform::audio::openTrackPlayer)),
      post_(post ? std::move(post) : MusicDelegate::Poster(&postToMainThread))
{
  enabled_ = config_.getBool(MUSIC_SETTING);
  // The listener captures this object, so the destructor has to remove it under the same key and
  // owner.
  config_.addListener(MUSIC_SETTING, this, [this](const std::string& key) { configChanged(key); });
  trackEnded_ = [this] { next(); };
}

MusicPlayer::~MusicPlayer()
{
  config_.removeListener(MUSIC_SETTING, this);
  stopPlatformPlayer();
}

void MusicPlayer::play(const std::string& name)
{
  // Stored even while music is disabled, so that configChanged can start it once the setting is
  // turned on.
  currentName_ = name;
  if (enabled_)
  {
    startMusic(name);
  }
}

void MusicPlayer::next()
{
  // An empty playlist has no entry to go to.
  if (playlist_ == nullptr || playlistSize(*playlist_) == 0)
  {
    return;
  }
  ++index_;
  // In a playlist of three, index 2 becomes 3 and wraps to 0. A playlist of one entry repeats that
  // entry.
  if (index_ < 0 || static_cast<std::size_t>(index_) >= playlistSize(*playlist_))
  {
    index_ = 0;
  }
  playFile(musicFolder() + playlistItem(*playlist_, index_) + ".mp3");
}

void MusicPlayer::stop()
{
  if (playlist_ != nullptr)
  {
    // One past the last entry: with three tracks the index becomes 3, and next raises it to 4 and
    // wraps to 0.
    index_ = static_cast<int32_t>(playlistSize(*playlist_));
  }
  stopPlatformPlayer();
}

bool MusicPlayer::isPlaying() const
{
  return player_ != nullptr && player_->isPlaying();
}

bool MusicPlayer::hasMusic(const std::string& name) const
{
  const std::string base = z2d::utils::bundleDirectory() + "music/" + name;
  return z2d::utils::fileExists(base + ".mp3") || z2d::utils::fileExists(base + ".json");
}

void MusicPlayer::startMusic(const std::string& name)
{
  const std::string folder = musicFolder();
  // A track takes precedence over a playlist of the same name.
  if (z2d::utils::fileExists(folder + name + ".mp3"))
  {
    playFile(folder + name + ".mp3");
    return;
  }
  const std::string path = folder + name + ".json";
  rapidjson::Document document;
  if (!z2d::utils::readJsonFile(document, path, "MusicPlayer"))
  {
    return;
  }
  playlist_ = std::make_unique<Playlist>(readPlaylistItems(document));
  if (playlistSize(*playlist_) == 0)
  {
    logger_log(LOG_LEVEL_WARNING, "Empty playlist '%s'", path.c_str());
    return;
  }
  index_ = 0;
  playFile(folder + playlistItem(*playlist_, 0) + ".mp3");
}

void MusicPlayer::playFile(const std::string& path)
{
  if (player_ != nullptr)
  {
    // The old track is detached before it is destroyed, so it has no delegate left to report to.
    player_->setDelegate(nullptr);
    player_.reset();
  }
  delegate_.reset();
  player_ = open_(path);
  if (player_ != nullptr)
  {
    // Without looping, a track comes to an end, and that end is what moves the playlist on.
    player_->setNumberOfLoops(0);
    player_->setVolume(VOLUME);
    // A new delegate for each track makes late news from an earlier one fail the identity check in
    // trackFinished. It is attached before play so that even a very short track can report its
    // end.
    delegate_ = std::make_shared<MusicDelegate>(*this, post_);
    player_->setDelegate(delegate_);
  }
  if (player_ == nullptr || !player_->play())
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to play %s", path.c_str());
    return;
  }
  logger_log(LOG_LEVEL_INFO, "MusicPlayer: Playing %s", path.c_str());
}

void MusicPlayer::stopPlatformPlayer()
{
  if (player_ != nullptr)
  {
    player_->stop();
    player_->setDelegate(nullptr);
    player_.reset();
  }
  // News already queued for the main thread no longer matches once this is null, so a stop is not
  // followed by the next track.
  delegate_.reset();
}

void MusicPlayer::configChanged(const std::string& key)
{
  const bool enabled = config_.getBool(MUSIC_SETTING);
  // A notification that leaves the value unchanged must not restart the running track.
  if (enabled != enabled_)
  {
    enabled_ = enabled;
    if (enabled_ && !currentName_.empty())
    {
      startMusic(currentName_);
    }
    else
    {
      stop();
    }
  }
  logger_log(LOG_LEVEL_INFO, "MusicPlayer: Config Changed: %s", key.c_str());
}

} // namespace sound
