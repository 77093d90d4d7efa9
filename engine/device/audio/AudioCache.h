// The decoded form of one sound file: either one OpenAL buffer holding the whole sound, or, for long
// sounds, the first three short chunks from which a player streams the rest. Decoded on a worker of
// the audio decoding pool; players wait on it through play callbacks, preloads through load callbacks
// run on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

class Scheduler;

class AudioCache
{
public:
  enum class State : std::int32_t
  {
    Initial = 0,
    Loading = 1,
    Ready = 2,
    Failed = 3,
  };

  // Length of one streaming chunk in seconds, and the chunks primed before a stream starts.
  static constexpr float kChunkSeconds = 0.05f;
  static constexpr int kQueueBufferCount = 3;
  // PCM up to this many bytes is decoded whole; more is streamed.
  static constexpr std::uint32_t kWholeSoundLimit = 0x100000;
  static constexpr std::int32_t kFormatMono16 = 0x1101;
  static constexpr std::int32_t kFormatStereo16 = 0x1103;
  static constexpr std::uint32_t kNoBuffer = 0xFFFFFFFFu;

  // The load callbacks are posted to the scheduler's main-thread queue.
  explicit AudioCache(Scheduler* scheduler);
  AudioCache(const AudioCache&) = delete;
  AudioCache& operator=(const AudioCache&) = delete;
  // Waits for a decoding task that was handed to the pool to run or be skipped.
  ~AudioCache();

  // The decoding job, run on a pool worker.
  void readDataTask(std::uint32_t loadingId);
  // Runs the callable now when the sound is decoded (or failed), else when decoding ends.
  void queuePlayCallback(std::function<void()> callback);
  // Main thread only.
  void queueLoadCallback(std::function<void(bool)> callback);
  void invokingPlayCallbacks();
  void invokingLoadCallbacks();

  // What the pool's task does instead of decoding when the cache was destroyed before it ran.
  void markTaskSkipped();
  // Told by the playback engine when the decoding task was handed to the pool; only then does the
  // destructor wait for it.
  void markTaskQueued() { taskQueued = true; }
  // Blocks until the decoding task has finished (or was skipped); returns at once when no task was
  // queued.
  void waitForLoading();

  State readState() const { return state.load(); }
  bool isDestroyed() const { return destroyed->load(); }
  const std::shared_ptr<std::atomic<bool>>& readDestroyedFlag() const { return destroyed; }

  // Read by players and the playback engine once the state is Ready.
  std::int32_t format = -1;
  std::uint32_t sampleRate = 0;
  float duration = 0.0f;
  std::uint32_t totalFrames = 0;
  std::uint32_t framesRead = 0;
  std::uint32_t alBufferId = kNoBuffer;
  std::vector<char> queBuffers[kQueueBufferCount];
  std::uint32_t queBufferSize[kQueueBufferCount] = {0, 0, 0};
  // Frames per streaming chunk; 0 when the whole sound is in the OpenAL buffer.
  std::uint32_t _queBufferFrames = 0;
  std::string fullPath;
  const std::uint32_t id;
  std::atomic<bool> loadingFinished{false};
  std::atomic<bool> taskSkipped{false};

private:
  // Decodes the whole sound into the OpenAL buffer; false on any failure.
  bool readWholeSound(class AudioDecoder& decoder, std::uint32_t chunkFrames);
  // Decodes the three chunks a stream starts from; false on any failure.
  bool readStreamingHead(class AudioDecoder& decoder, std::uint32_t chunkFrames);
  void finishTask(bool skipped);

  Scheduler* scheduler;
  std::atomic<State> state{State::Initial};
  std::shared_ptr<std::atomic<bool>> destroyed;
  std::atomic<bool> taskQueued{false};

  std::mutex playCallbackMutex;
  std::vector<std::function<void()>> playCallbacks;
  std::vector<std::function<void(bool)>> loadCallbacks;
  std::mutex taskMutex;
  // Signals the end of the decoding task to a waiting destructor or player.
  std::mutex endMutex;
  std::condition_variable endCondition;
};

} // namespace engine
