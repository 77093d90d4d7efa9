// One playing sound: borrows its file's AudioCache and one OpenAL source. A short sound plays from the
// cache's buffer; a long one from three buffers that the player's streaming thread keeps refilling by
// decoding the file from where the cache's chunks end.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace engine
{

class AudioCache;

class AudioPlayer
{
public:
  AudioPlayer(ALuint source, bool loop, float volume);
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;
  // Destroys, then frees a stream's buffers.
  ~AudioPlayer();

  // Starts the source; on failure the player is marked for removal.
  bool play2d();
  // Stops everything and ends the streaming thread; later calls do nothing.
  void destroy();
  // Moves a stream's decoding position; false for a negative time, one not below the duration, or a
  // destroyed player.
  bool seekTo(float time);
  // Wakes the streaming thread to refill its processed buffers.
  void wakeupRotateThread();

  void assignCache(AudioCache* cache) { this->cache = cache; }
  AudioCache* readCache() const { return cache; }
  ALuint readSource() const { return source; }
  bool isReady() const { return ready.load(); }
  bool isRemovalMarked() const { return removalMarked.load(); }
  void markForRemoval() { removalMarked = true; }
  bool isStreaming() const { return streaming; }
  bool isLooping() const { return loop; }
  void assignVolume(float value) { volume = value; }
  float readVolume() const { return volume; }
  // The streaming position in seconds.
  float readCurrentTime() const { return currentTime.load(); }
  bool hasThreadExited() const { return threadExited.load(); }

private:
  void streamingLoop(std::uint32_t startFrame);

  AudioCache* cache = nullptr;
  float volume;
  bool loop;
  std::atomic<bool> destroyed{false};
  std::atomic<bool> removalMarked{false};
  std::atomic<bool> ready{false};
  ALuint source;
  std::atomic<float> currentTime{0.0f};
  bool streaming = false;
  ALuint buffers[3] = {0, 0, 0};
  std::unique_ptr<std::thread> rotateThread;
  std::mutex sleepMutex;
  std::condition_variable sleepCondition;
  std::atomic<bool> timeDirty{false};
  std::atomic<bool> threadExited{false};
  std::atomic<bool> wakeFlag{false};
  std::mutex playMutex;
};

} // namespace engine
