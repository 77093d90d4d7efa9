#include "engine/device/audio/AudioPlayer.h"

#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioDecoder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine
{

namespace
{

constexpr const char* kPlay2dName = "bool engine::AudioPlayer::play2d()";

} // namespace

AudioPlayer::AudioPlayer(ALuint source, bool loop, float volume) : volume(volume), loop(loop), source(source)
{
}

AudioPlayer::~AudioPlayer()
{
  destroy();
  if (streaming)
  {
    alDeleteBuffers(3, buffers);
  }
}

bool AudioPlayer::play2d()
{
  std::lock_guard<std::mutex> play(playMutex);
  bool started = false;
  do
  {
    if (cache == nullptr || cache->readState() != AudioCache::State::Ready)
    {
      std::puts("E/AudioPlayer (171): alBuffer isn't ready for play!");
      break;
    }
    alSourcei(source, AL_BUFFER, 0);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, volume);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (cache->_queBufferFrames == 0)
    {
      if (loop)
      {
        alSourcei(source, AL_LOOPING, AL_TRUE);
      }
    }
    else
    {
      alGetError();
      alGenBuffers(3, buffers);
      const ALenum error = alGetError();
      if (error != AL_NO_ERROR)
      {
        std::printf("E/AudioPlayer (202): %s:alGenBuffers error code:%x\n", kPlay2dName,
                    static_cast<unsigned>(error));
        break;
      }
      streaming = true;
      for (int i = 0; i < 3; ++i)
      {
        alBufferData(buffers[i], cache->format, cache->queBuffers[i].data(),
                     static_cast<ALsizei>(cache->queBufferSize[i]), static_cast<ALsizei>(cache->sampleRate));
      }
    }
    {
      std::lock_guard<std::mutex> sleep(sleepMutex);
      if (destroyed.load())
      {
        break;
      }
      if (streaming)
      {
        alSourceQueueBuffers(source, 3, buffers);
        // One frame past the end of the three chunks, as the stream has always started.
        const std::uint32_t startFrame = 3 * cache->_queBufferFrames + 1;
        rotateThread = std::make_unique<std::thread>(&AudioPlayer::streamingLoop, this, startFrame);
      }
      else
      {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(cache->alBufferId));
      }
      alSourcePlay(source);
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
      std::printf("E/AudioPlayer (232): %s:alSourcePlay error code:%x\n", kPlay2dName,
                  static_cast<unsigned>(error));
      break;
    }
    ready = true;
    started = true;
  } while (false);
  if (!started)
  {
    removalMarked = true;
  }
  return started;
}

void AudioPlayer::streamingLoop(std::uint32_t startFrame)
{
  AudioDecoder decoder;
  if (decoder.open(cache->fullPath.c_str()))
  {
    const std::uint32_t chunkFrames = cache->_queBufferFrames;
    const std::uint32_t frameBytes = decoder.bytesPerFrame();
    std::vector<char> pcm(static_cast<std::size_t>(chunkFrames) * frameBytes, 0);
    if (startFrame != 0)
    {
      decoder.seek(startFrame);
    }
    bool exitFlag = false;
    while (!destroyed.load())
    {
      ALint state = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      // A source that ran dry because this thread came late (a loaded machine) has stopped with every
      // buffer processed: refill it and start it again rather than let the sound end there.
      const bool starved = state == AL_STOPPED;
      if (state == AL_PLAYING || starved)
      {
        int refilled = 0;
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed > 0 && !exitFlag)
        {
          --processed;
          if (timeDirty.exchange(false))
          {
            decoder.seek(
                static_cast<std::uint32_t>(currentTime.load() * static_cast<float>(decoder.sampleRate())));
          }
          else
          {
            float time = currentTime.load() + AudioCache::kChunkSeconds;
            if (time > cache->duration)
            {
              time = loop ? 0.0f : cache->duration;
            }
            currentTime = time;
          }
          std::uint32_t got = decoder.readFramesPadded(chunkFrames, pcm.data());
          if (got == 0)
          {
            if (loop)
            {
              decoder.seek(0);
              got = decoder.readFramesPadded(chunkFrames, pcm.data());
            }
            if (got == 0)
            {
              exitFlag = true;
              break;
            }
          }
          ALuint buffer = 0;
          alSourceUnqueueBuffers(source, 1, &buffer);
          alBufferData(buffer, cache->format, pcm.data(), static_cast<ALsizei>(got * frameBytes),
                       static_cast<ALsizei>(decoder.sampleRate()));
          alSourceQueueBuffers(source, 1, &buffer);
          ++refilled;
        }
        if (starved && refilled > 0)
        {
          alSourcePlay(source);
        }
      }
      std::unique_lock<std::mutex> sleep(sleepMutex);
      if (destroyed.load() || exitFlag)
      {
        break;
      }
      if (!wakeFlag.load())
      {
        sleepCondition.wait_for(sleep, std::chrono::milliseconds(25));
      }
      wakeFlag = false;
    }
  }
  decoder.close();
  threadExited = true;
}

bool AudioPlayer::seekTo(float time)
{
  if (std::isnan(time) || time < 0.0f || destroyed.load() || cache == nullptr || !(time < cache->duration))
  {
    return false;
  }
  // The time is written before the flag, so the thread never sees the flag without it.
  currentTime = time;
  timeDirty = true;
  return true;
}

void AudioPlayer::wakeupRotateThread()
{
  wakeFlag = true;
  sleepCondition.notify_all();
}

void AudioPlayer::destroy()
{
  if (destroyed.exchange(true))
  {
    return;
  }
  if (cache != nullptr && cache->readState() != AudioCache::State::Initial)
  {
    cache->waitForLoading();
  }
  {
    // A start in progress completes first; one that comes later sees the destroyed flag and refuses.
    std::lock_guard<std::mutex> play(playMutex);
  }
  if (rotateThread)
  {
    {
      std::lock_guard<std::mutex> sleep(sleepMutex);
      sleepCondition.notify_all();
    }
    rotateThread->join();
    rotateThread.reset();
  }
  // Stopping marks every queued buffer processed, and detaching the buffer unqueues them all, so a
  // stream's buffers are free without waiting for the source to play them out (it would not while the
  // context is released).
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  removalMarked = true;
  ready = false;
}

} // namespace engine
