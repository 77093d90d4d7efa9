/*
 * Decodes a sound on a worker thread and tells those waiting for it. The state moves from Initial
 * through Loading to Ready or Failed, and the PCM size decides between one OpenAL buffer and three
 * primed chunks. Play callbacks run on the worker, or at once on the caller's thread when decoding
 * is over; load callbacks are posted to the main thread. The destructor raises a shared flag that
 * decoding polls, then waits for the task to end before the members go away.
 */
#include "engine/device/audio/AudioCache.h"

#include "engine/device/audio/AudioDecoder.h"
#include "engine/runtime/Scheduler.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine
{

namespace
{

// Atomic, so caches made on different threads get different ids; the first is 1.
std::atomic<std::uint32_t> audioCacheCounter{0};

} // namespace

AudioCache::AudioCache(Scheduler* scheduler)
    : id(++audioCacheCounter), scheduler(scheduler), destroyed(std::make_shared<std::atomic<bool>>(false))
{
}

AudioCache::~AudioCache()
{
  // The flag goes up first so that a running decode gives up at its next check. After the wait,
  // taskMutex is still needed: the task signals its end while holding it, and the members must
  // outlast the task's last use of them.
  destroyed->store(true);
  waitForLoading();
  std::lock_guard<std::mutex> task(taskMutex);
  if (state.load() == State::Ready)
  {
    if (alBufferId != kNoBuffer && alIsBuffer(alBufferId))
    {
      alDeleteBuffers(1, &alBufferId);
    }
  }
  else
  {
    std::printf("W/AudioCache (140): AudioCache (%p), id=%u, buffer isn't ready, state=%d\n",
                static_cast<void*>(this), id, static_cast<int>(state.load()));
  }
}

void AudioCache::waitForLoading()
{
  // Without a queued task nobody would ever signal the condition, and the wait would not end.
  if (!taskQueued.load())
  {
    return;
  }
  std::unique_lock<std::mutex> lock(endMutex);
  endCondition.wait(lock, [this] { return loadingFinished.load() || taskSkipped.load(); });
}

void AudioCache::markTaskSkipped()
{
  finishTask(true);
}

void AudioCache::finishTask(bool skipped)
{
  // The flag changes under the mutex the waiter holds while testing it; otherwise the signal could
  // fall between its test and its sleep and be lost.
  std::lock_guard<std::mutex> lock(endMutex);
  (skipped ? taskSkipped : loadingFinished).store(true);
  endCondition.notify_all();
}

void AudioCache::readDataTask(std::uint32_t loadingId)
{
  (void)loadingId;
  std::lock_guard<std::mutex> task(taskMutex);
  state = State::Loading;
  {
    AudioDecoder decoder;
    if (decoder.open(fullPath.c_str()))
    {
      const std::uint32_t frames = decoder.totalFrames();
      const std::uint32_t frameBytes = decoder.bytesPerFrame();
      const std::uint32_t rate = decoder.sampleRate();
      format = decoder.channelCount() > 1 ? kFormatStereo16 : kFormatMono16;
      sampleRate = rate;
      duration = static_cast<float>(frames) / static_cast<float>(rate);
      totalFrames = frames;
      // At 44100 Hz a chunk is 2205 frames, and the whole-sound path reads three chunks, 6615
      // frames, at a time.
      const float chunkFrames = static_cast<float>(rate) * kChunkSeconds;
      // In 64 bits: the product of a long file's frames and its frame size does not fit in 32.
      const std::uint64_t size = static_cast<std::uint64_t>(frameBytes) * frames;
      bool loaded = false;
      // For 16-bit stereo at 44100 Hz the limit of 1048576 bytes is 262144 frames, about 5.9
      // seconds. A sound of exactly that size is still decoded whole.
      if (size > kWholeSoundLimit)
      {
        loaded = readStreamingHead(decoder, static_cast<std::uint32_t>(chunkFrames));
      }
      else
      {
        loaded = readWholeSound(decoder, static_cast<std::uint32_t>(chunkFrames * 3));
      }
      if (loaded)
      {
        state = State::Ready;
        if (size <= kWholeSoundLimit)
        {
          // Whole sounds start their players here, while the decoder is still open; streamed ones
          // wait for the call below, after it has gone out of scope.
          invokingPlayCallbacks();
        }
      }
    }
  }
  // Runs after a failure too. Play callbacks get no result, so they have to look at the state,
  // which is Ready only on success.
  invokingPlayCallbacks();
  invokingLoadCallbacks();
  if (state.load() != State::Ready)
  {
    state = State::Failed;
    if (alBufferId != kNoBuffer)
    {
      if (alIsBuffer(alBufferId))
      {
        alDeleteBuffers(1, &alBufferId);
      }
      alBufferId = kNoBuffer;
    }
  }
  finishTask(false);
}

bool AudioCache::readStreamingHead(AudioDecoder& decoder, std::uint32_t chunkFrames)
{
  _queBufferFrames = chunkFrames;
  // A rate below 20 Hz gives no full frame per chunk. Zero is also the mark of a sound held whole,
  // so it cannot be used for a stream.
  if (_queBufferFrames == 0)
  {
    std::puts("E/AudioCache (280): (_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
    return false;
  }
  const std::uint32_t frameBytes = decoder.bytesPerFrame();
  for (int i = 0; i < kQueueBufferCount; ++i)
  {
    queBufferSize[i] = frameBytes * _queBufferFrames;
    queBuffers[i].assign(queBufferSize[i], 0);
    // The reads follow one another, so the three buffers hold the first 0.15 seconds in order.
    const std::uint32_t got = decoder.readFramesPadded(_queBufferFrames, queBuffers[i].data());
    // A long sound holds far more than three chunks; fewer means the header claims data the file
    // does not hold.
    if (got < _queBufferFrames)
    {
      std::printf("E/AudioCache (290): %s holds %u frames fewer than its header declares\n", fullPath.c_str(),
                  _queBufferFrames - got);
      return false;
    }
  }
  return true;
}

bool AudioCache::readWholeSound(AudioDecoder& decoder, std::uint32_t threeChunks)
{
  const std::uint32_t frames = totalFrames;
  const std::uint32_t frameBytes = decoder.bytesPerFrame();
  // One read covers at most three chunks and at most the declared length.
  const std::uint32_t once = std::min(frames, std::max<std::uint32_t>(threeChunks, 1));
  // The declared end is probed first, because the size of the PCM buffer depends on what lies
  // beyond it.
  if (!decoder.seek(frames))
  {
    std::printf("E/AudioCache (188): (!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) "
                "error\n",
                frames);
    return false;
  }
  // Some files deliver frames beyond their declared length; take them too, but never so many that
  // the sound would outgrow what is decoded whole.
  std::vector<char> extra;
  std::vector<char> step(static_cast<std::size_t>(once) * frameBytes);
  std::uint32_t extraFrames = 0;
  // The caller comes here only when the declared frames fit the limit, so this does not wrap below
  // zero. With 4-byte frames and 200000 declared, 62144 more may be taken.
  const std::uint32_t extraLimit = kWholeSoundLimit / frameBytes - frames;
  while (extraFrames < extraLimit)
  {
    const std::uint32_t got = decoder.read(std::min(once, extraLimit - extraFrames), step.data());
    if (got == 0)
    {
      break;
    }
    extra.insert(extra.end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(got) * frameBytes);
    extraFrames += got;
  }
  const std::uint32_t allFrames = frames + extraFrames;
  totalFrames = allFrames;
  const std::size_t size = static_cast<std::size_t>(frameBytes) * allFrames;
  if (!decoder.seek(0))
  {
    std::puts("E/AudioCache (220): (!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!");
    return false;
  }
  std::vector<char> pcm(size, 0);
  if (extraFrames > 0)
  {
    // The extra frames go to the tail now; the reads below fill only the declared part in front of
    // them.
    std::memcpy(pcm.data() + size - extra.size(), extra.data(), extra.size());
  }
  if (isDestroyed())
  {
    return false;
  }
  framesRead = decoder.readFramesPadded(std::min(allFrames, once), pcm.data());
  std::uint32_t remaining = allFrames - framesRead;
  if (isDestroyed())
  {
    return false;
  }
  while (!isDestroyed() && framesRead < frames)
  {
    std::uint32_t n = std::min(remaining, once);
    // Keeps the read off the extra frames already in place. With 100000 declared, 10000 extra and
    // 99225 read, n drops from 6615 to 775.
    if (framesRead + n > frames)
    {
      n = frames - framesRead;
    }
    const std::uint32_t got = decoder.read(n, pcm.data() + static_cast<std::size_t>(framesRead) * frameBytes);
    if (got == 0)
    {
      break;
    }
    framesRead += got;
    remaining -= got;
  }
  if (isDestroyed())
  {
    return false;
  }
  if (framesRead < frames)
  {
    // The header claims data the file does not hold: refuse it rather than play padding.
    std::printf("E/AudioCache (250): %s holds %u frames fewer than its header declares\n", fullPath.c_str(),
                frames - framesRead);
    return false;
  }
  framesRead += extraFrames;
  // Clears any earlier error, so that the next check speaks for alGenBuffers alone.
  alGetError();
  alGenBuffers(1, &alBufferId);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
  {
    std::printf("E/AudioCache (267): %s: attaching audio to buffer fail: %x\n",
                "void engine::AudioCache::readDataTask(unsigned int)", static_cast<unsigned>(error));
    alBufferId = kNoBuffer;
    return false;
  }
  // OpenAL copies the samples, so the local PCM buffer may go when the method returns.
  alBufferData(alBufferId, format, pcm.data(), static_cast<ALsizei>(size), static_cast<ALsizei>(sampleRate));
  return true;
}

// The state is tested under the lock that invokingPlayCallbacks takes after Ready is set, so a
// callback is either in the list by then or sees Ready and runs here. It runs with the lock held
// and must not queue another play callback on the same cache, which would deadlock.
void AudioCache::queuePlayCallback(std::function<void()> callback)
{
  std::lock_guard<std::mutex> lock(playCallbackMutex);
  switch (state.load())
  {
  case State::Initial:
  case State::Loading:
    playCallbacks.push_back(std::move(callback));
    break;
  case State::Ready:
  case State::Failed:
    callback();
    break;
  default:
    std::printf("E/AudioCache (340): Invalid state: %d\n", static_cast<int>(state.load()));
    break;
  }
}

void AudioCache::invokingPlayCallbacks()
{
  std::lock_guard<std::mutex> lock(playCallbackMutex);
  for (auto& callback : playCallbacks)
  {
    callback();
  }
  playCallbacks.clear();
}

void AudioCache::queueLoadCallback(std::function<void(bool)> callback)
{
  switch (state.load())
  {
  case State::Initial:
  case State::Loading:
    loadCallbacks.push_back(std::move(callback));
    break;
  case State::Ready:
    callback(true);
    break;
  case State::Failed:
    callback(false);
    break;
  default:
    std::printf("E/AudioCache (374): Invalid state: %d\n", static_cast<int>(state.load()));
    break;
  }
}

void AudioCache::invokingLoadCallbacks()
{
  // Without a scheduler, or once destruction has begun, the load callbacks are not run.
  if (isDestroyed() || scheduler == nullptr)
  {
    return;
  }
  // The lambda owns a share of the flag, so it can test it even after the cache is gone, and
  // touches the cache only after that test.
  std::shared_ptr<std::atomic<bool>> flag = destroyed;
  scheduler->runOnMainThread(
      [flag, this]
      {
        if (flag->load())
        {
          return;
        }
        const bool ready = state.load() == State::Ready;
        std::vector<std::function<void(bool)>> callbacks;
        // The loop walks a local list, so a callback that queues another one cannot disturb it.
        callbacks.swap(loadCallbacks);
        for (auto& callback : callbacks)
        {
          callback(ready);
        }
      });
}

} // namespace engine
