// The process-wide front end of the engine's sound playback: plays a file and hands out an audio id
// that every later operation names, keeps the bookkeeping of live instances and their limits, and
// forwards the work to the OpenAL playback engine, which it creates on first use.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine
{

class AudioEngineImpl;

// A named group of sounds with limits of its own.
struct AudioProfile
{
  std::string name;
  // 0 means no limit.
  std::uint32_t maxInstances = 0;
  // Seconds; 0.0001 or less means no delay.
  double minDelay = 0.0;
};

class AudioEngine
{
public:
  enum class InstanceState : std::int32_t
  {
    Invalid = -1,
    Starting = 0,
    Playing = 1,
    Paused = 2,
  };

  // The pool of worker threads that decode sound files; never stopped.
  class AudioEngineThreadPool
  {
  public:
    explicit AudioEngineThreadPool(int threadCount);
    AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
    AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

    void postDecodeTask(std::function<void()> task);

  private:
    void threadFunc();

    std::vector<std::thread> workers;
    std::deque<std::function<void()>> taskQueue;
    std::mutex queueMutex;
    std::condition_variable taskCondition;
  };

  struct ProfileUsage
  {
    AudioProfile profile;
    std::list<int> audioIds;
    double lastPlayTime = 0.0;
  };

  struct InstanceInfo
  {
    std::string filePath;
    ProfileUsage* profileUsage = nullptr;
    float volume = 1.0f;
    bool loop = false;
    InstanceState state = InstanceState::Starting;
  };

  static constexpr int kInvalidAudioId = -1;
  static constexpr std::size_t kMaxInstances = 24;

  static bool ensureStarted();
  static int playFile(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const std::optional<AudioProfile>& profile = std::nullopt);
  static void setVolume(int audioId, float volume);
  static float getVolume(int audioId);
  static void pause(int audioId);
  static void resume(int audioId);
  static void pauseEvery();
  static void resumeEvery();
  static void stop(int audioId);
  static void stopEvery();
  static bool setCurrentTime(int audioId, float time);
  static InstanceState readState(int audioId);
  static void unloadFile(const std::string& filePath);
  static void preload(const std::string& filePath, std::function<void(bool)> callback);
  // Queues the task on the decoding pool; false when it was dropped for want of an engine or a pool.
  static bool postDecodeTask(std::function<void()> task);
  // Bookkeeping only: forgets a live id.
  static void remove(int audioId);

  // The clock the profiles' minimum delay reads, in seconds; null restores the wall clock.
  static void assignClock(double (*clock)());
  // The playback engine once started, else null.
  static AudioEngineImpl* readEngine() { return impl; }

private:
  friend class AudioEngineImpl;

  // The playback engine's report that the id's source started.
  static void markPlaying(int audioId);
  static double readClock();

  static AudioEngineImpl* impl;
  static AudioEngineThreadPool* threadPool;
  static std::unordered_map<std::string, std::list<int>> audioPathIds;
  static std::unordered_map<std::string, ProfileUsage> profileUsages;
  static std::unordered_map<int, InstanceInfo> audioIdInfos;
  static double (*clock)();
};

} // namespace engine
