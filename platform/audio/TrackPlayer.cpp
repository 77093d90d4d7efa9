/*
 * Streams a sound file to OpenAL through a few queued buffers refilled on a worker thread.
 * openTrackPlayer opens and checks the file, play starts the worker on the shared music context,
 * and stream decodes, queues and recycles buffers until the data ends or stop raises its flag. The
 * controlling thread and the worker share the atomics, the stop flag under stopLock_ and the
 * delegate under delegateLock_. Once the worker runs, the file and the chunk belong to it, so play
 * joins a finished worker before starting another.
 */
#include "platform/audio/TrackPlayer.h"

#include "platform/audio/AudioFile.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio
{

namespace
{

// Gives the calling thread its own current context (null: back to the process's).
PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;

// The music's own device and context, opened on first use and kept for the process; null when the
// machine has no device or OpenAL cannot give a thread its own context.
ALCcontext* musicContext()
{
  static std::mutex lock;
  static bool tried = false;
  static ALCcontext* context = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (!tried)
  {
    // Set before the attempt, so a failure is remembered as well: later calls return null at once
    // instead of opening the device again.
    tried = true;
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE)
    {
      setThreadContext =
          reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    }
    if (setThreadContext != nullptr)
    {
      if (ALCdevice* device = alcOpenDevice(nullptr))
      {
        context = alcCreateContext(device, nullptr);
        if (context == nullptr)
        {
          alcCloseDevice(device);
        }
      }
    }
  }
  return context;
}

class StreamingTrackPlayer final : public TrackPlayer
{
public:
  explicit StreamingTrackPlayer(std::unique_ptr<AudioFile> file) : file_(std::move(file)) {}
  ~StreamingTrackPlayer() override { stop(); }

  // The worker copies the count when it starts, so a change made during playback counts from the
  // next play.
  void setNumberOfLoops(int loops) override { loops_ = loops; }
  void setVolume(float volume) override { volume_ = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume); }
  void setDelegate(const std::shared_ptr<TrackPlayerDelegate>& delegate) override
  {
    // tellFinished holds this lock for the whole callback, so replacing the delegate waits for a
    // call already under way.
    std::lock_guard<std::mutex> guard(delegateLock_);
    delegate_ = delegate;
  }
  bool play() override;
  void stop() override;
  bool isPlaying() const override { return playing_; }

private:
  // Frames decoded into each of the queued buffers.
  static constexpr int64_t CHUNK_FRAMES = 8192;
  // Three chunks of 8192 frames hold about 0.56 seconds at 44100 Hz, the time decoding may lag
  // before the sound breaks off.
  static constexpr int BUFFERS = 3;

  void stream(ALCcontext* context);
  // Decodes the next chunk into the buffer, wrapping for the loops left; false at the end.
  bool fill(ALuint buffer, int& loopsLeft);
  void tellFinished();

  std::unique_ptr<AudioFile> file_;
  std::vector<int16_t> chunk_;
  std::atomic<int> loops_{0};
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> playing_{false};
  std::mutex delegateLock_;
  std::weak_ptr<TrackPlayerDelegate> delegate_;
  std::thread worker_;
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stopRequested_ = false;
};

bool StreamingTrackPlayer::play()
{
  if (playing_)
  {
    return true;
  }
  ALCcontext* context = musicContext();
  if (context == nullptr)
  {
    return false;
  }
  if (worker_.joinable())
  {
    // A worker that reached the end of the track has cleared playing_ but is still joinable, and
    // assigning over a joinable std::thread would terminate the process.
    worker_.join();
  }
  {
    std::lock_guard<std::mutex> guard(stopLock_);
    stopRequested_ = false;
  }
  // Set before the thread starts: a very short track could otherwise end first, and its false
  // would be overwritten with true.
  playing_ = true;
  worker_ = std::thread([this, context] { stream(context); });
  return true;
}

void StreamingTrackPlayer::stop()
{
  {
    // Changing the flag under the lock keeps the worker from missing the signal between testing
    // the flag and going to sleep.
    std::lock_guard<std::mutex> guard(stopLock_);
    stopRequested_ = true;
  }
  stopSignal_.notify_all();
  if (worker_.joinable())
  {
    // A delegate that stops its own player from the streaming thread must not wait for itself.
    if (worker_.get_id() == std::this_thread::get_id())
    {
      worker_.detach();
    }
    else
    {
      worker_.join();
    }
  }
  playing_ = false;
}

bool StreamingTrackPlayer::fill(ALuint buffer, int& loopsLeft)
{
  const AudioFileFormat& format = file_->readFormat();
  chunk_.resize(static_cast<std::size_t>(CHUNK_FRAMES * format.channels));
  int64_t read = file_->readFrames(chunk_.data(), CHUNK_FRAMES);
  // A read that yields nothing marks the end of a pass. A positive count drops by one per rewind,
  // so 2 gives three passes in all, while a negative one stays as it is and repeats without end.
  // If the read after the rewind is empty too, the track ends, so a file without data cannot loop
  // forever.
  if (read <= 0 && loopsLeft != 0 && file_->seek(0))
  {
    loopsLeft = loopsLeft > 0 ? loopsLeft - 1 : loopsLeft;
    read = file_->readFrames(chunk_.data(), CHUNK_FRAMES);
  }
  if (read <= 0)
  {
    return false;
  }
  // The size is in bytes: 8192 stereo frames of 16-bit samples make 32768. OpenAL copies the data,
  // so chunk_ can be reused for the next buffer.
  alBufferData(buffer, format.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, chunk_.data(),
               static_cast<ALsizei>(read * format.channels * 2), static_cast<ALsizei>(format.sampleRate));
  return true;
}

void StreamingTrackPlayer::stream(ALCcontext* context)
{
  // Must come before the first AL call here, since those calls act on the context current for the
  // thread.
  setThreadContext(context);
  ALuint source = 0;
  ALuint buffers[BUFFERS] = {};
  alGenSources(1, &source);
  alGenBuffers(BUFFERS, buffers);
  // At its default position, a source relative to the listener sits on the listener, so a mono
  // track is not attenuated by distance.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  float volume = volume_;
  alSourcef(source, AL_GAIN, volume);
  int loopsLeft = loops_;
  bool ended = false;
  // Fills the queue before playback starts; a track shorter than three chunks leaves the remaining
  // buffers unused.
  for (ALuint buffer : buffers)
  {
    if (!ended && fill(buffer, loopsLeft))
    {
      alSourceQueueBuffers(source, 1, &buffer);
    }
    else
    {
      ended = true;
    }
  }
  alSourcePlay(source);
  bool finished = false;
  for (;;)
  {
    {
      std::unique_lock<std::mutex> guard(stopLock_);
      // Serves as both the pacing and the stop signal: a stop ends the wait at once, a timeout
      // lets the next pass run. At 44100 Hz a chunk lasts about 186 ms, so a 20 ms poll leaves
      // ample time to refill.
      if (stopSignal_.wait_for(guard, std::chrono::milliseconds(20), [this] { return stopRequested_; }))
      {
        break;
      }
    }
    if (volume_ != volume)
    {
      volume = volume_;
      alSourcef(source, AL_GAIN, volume);
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed)
    {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      if (!ended && fill(buffer, loopsLeft))
      {
        alSourceQueueBuffers(source, 1, &buffer);
      }
      else
      {
        ended = true;
      }
    }
    ALint state = AL_STOPPED;
    ALint queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING)
    {
      // Running out of data is not yet the end: buffers already queued still have to be played and
      // taken back.
      if (queued == 0 && ended)
      {
        finished = true;
        break;
      }
      // Decoding fell behind and the source ran dry: carry on with what is queued.
      alSourcePlay(source);
    }
  }
  // Stopping and then detaching the queue comes first, because OpenAL refuses to delete buffers
  // still attached to a source.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
  alDeleteBuffers(BUFFERS, buffers);
  setThreadContext(nullptr);
  if (finished)
  {
    // Cleared before the callback, so whoever reacts to the end of the track already sees
    // isPlaying as false.
    playing_ = false;
    tellFinished();
  }
}

void StreamingTrackPlayer::tellFinished()
{
  // The lock is not recursive: a delegate that called setDelegate from its callback would block on
  // it.
  std::lock_guard<std::mutex> guard(delegateLock_);
  if (std::shared_ptr<TrackPlayerDelegate> delegate = delegate_.lock())
  {
    delegate->trackFinished(true);
  }
}

} // namespace

std::unique_ptr<TrackPlayer> openTrackPlayer(const std::string& path)
{
  auto file = std::make_unique<AudioFile>();
  if (file->open(path) != 0)
  {
    return nullptr;
  }
  const AudioFileFormat& format = file->readFormat();
  // fill has a format for one or two channels only, and passes the rate on as an integer. A
  // refused file is closed as its owner goes out of scope.
  if (format.channels < 1 || format.channels > 2 ||
      !(format.sampleRate >= 1.0 && format.sampleRate <= 1000000.0))
  {
    return nullptr;
  }
  return std::make_unique<StreamingTrackPlayer>(std::move(file));
}

} // namespace platform::audio
