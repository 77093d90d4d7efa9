// One music track played from a file, as the program plays background music: given a number of
// extra loops and a volume, played and stopped, and reporting the end of the track to its delegate.
// The program's player decodes through the host decoder and streams to OpenAL on a thread of its
// own, on a device and context of its own, so the sound effects' context is never disturbed.
#pragma once

#include <memory>
#include <string>

namespace platform::audio
{

// Told of the end of a track, on the player's streaming thread; it must not call back into the
// player from there. Data that stops decoding ends the track early, like its end.
class TrackPlayerDelegate
{
public:
  virtual void trackFinished(bool successfully) = 0;

protected:
  ~TrackPlayerDelegate() = default;
};

class TrackPlayer
{
public:
  virtual ~TrackPlayer() = default;

  // Plays the track this many more times after the first (negative: forever).
  virtual void setNumberOfLoops(int loops) = 0;
  // 0 silent to 1 full.
  virtual void setVolume(float volume) = 0;
  // The player keeps only a weak reference; null clears it. Once this returns, a cleared delegate
  // is not called any more.
  virtual void setDelegate(const std::shared_ptr<TrackPlayerDelegate>& delegate) = 0;
  // Starts or resumes playback; false when there is no output to play on.
  virtual bool play() = 0;
  // Stops playback; the delegate is not told.
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
};

// The program's player of the file; null when the file cannot be opened for decoding.
std::unique_ptr<TrackPlayer> openTrackPlayer(const std::string& path);

} // namespace platform::audio
