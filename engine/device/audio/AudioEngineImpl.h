// The OpenAL playback engine behind the audio front end: opens the device and context, owns a fixed
// set of sources, keeps one decoded cache per sound file and one player per playing id, starts players
// when their sound is decoded and collects finished or failed ones on a main-thread timer.
#pragma once

#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioPlayer.h"
#include "engine/runtime/memory/Ref.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine
{

class Scheduler;

class AudioEngineImpl : public Ref
{
public:
  static constexpr int kSourceCount = 24;
  static constexpr float kUpdateInterval = 0.05f;

  AudioEngineImpl() = default;
  // Runs only when init failed and the front end discards the engine.
  ~AudioEngineImpl() override;

  bool init();
  AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
  int playFile(const std::string& filePath, bool loop, float volume);
  void _play2d(AudioCache* cache, int audioId);
  void update(float dt);
  void setVolume(int audioId, float volume);
  bool pause(int audioId);
  bool resume(int audioId);
  void stop(int audioId);
  void stopEvery();
  bool setCurrentTime(int audioId, float time);
  void unloadFile(const std::string& filePath);

  // What the engine holds, for its owner's checks: the free sources in the order they are lent, the
  // source of a registered id (0 when none), and whether the update timer is scheduled.
  std::deque<ALuint> readFreeSources() const { return freeSources; }
  ALuint readSourceOf(int audioId);
  bool isUpdateScheduled() const { return !updateIdle; }
  bool hasCache(const std::string& filePath) const { return caches.count(filePath) != 0; }
  // The scheduler that runs the engine's updates and main-thread reports: the Director's when the
  // engine started, kept for the engine's life.
  Scheduler* readScheduler() const { return scheduler; }

private:
  // The OpenAL notification callback for processed buffers, on OpenAL's own thread.
  static void onBuffersProcessed(ALuint source, ALuint notification, void* userData);
  void cancelUpdate();

  ALuint sources[kSourceCount] = {};
  bool sourcesMade = false;
  std::deque<ALuint> freeSources;
  std::unordered_map<std::string, std::unique_ptr<AudioCache>> caches;
  std::map<int, std::unique_ptr<AudioPlayer>> players;
  std::mutex playersMutex;
  bool updateIdle = true;
  int currentAudioId = 0;
  Scheduler* scheduler = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

} // namespace engine
