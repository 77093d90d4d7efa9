// The music a test's game plays, recorded instead of sent to the sound device: the tracks the music
// player opened, in order, each playing until it is stopped.
#pragma once

#include "game/sound/MusicPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace shelltest
{

class RecordedMusic
{
public:
  // The music player's track opener: every track opens and plays.
  sound::MusicPlayer::TrackOpener opener()
  {
    return [this](const std::string& path) -> std::unique_ptr<platform::audio::TrackPlayer>
    { return std::make_unique<Track>(*this, path); };
  }

  // The paths of the tracks opened so far, in order.
  std::vector<std::string> opened;
  // The track playing now; empty when none plays.
  std::string playing;

private:
  class Track final : public platform::audio::TrackPlayer
  {
  public:
    Track(RecordedMusic& music, std::string path) : music_(music), path_(std::move(path))
    {
      music_.opened.push_back(path_);
    }
    ~Track() override { stop(); }
    void setNumberOfLoops(int) override {}
    void setVolume(float) override {}
    void setDelegate(const std::shared_ptr<platform::audio::TrackPlayerDelegate>&) override {}
    bool play() override
    {
      playing_ = true;
      music_.playing = path_;
      return true;
    }
    void stop() override
    {
      if (playing_ && music_.playing == path_)
      {
        music_.playing.clear();
      }
      playing_ = false;
    }
    bool isPlaying() const override { return playing_; }

  private:
    RecordedMusic& music_;
    std::string path_;
    bool playing_ = false;
  };
};

} // namespace shelltest
