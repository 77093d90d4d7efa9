// Shared pieces of the audio tests: sound files written through the host decoder's library at test
// time, a process-wide set-up that sends OpenAL's output to a wave file instead of a sound card, and
// main-thread pumping.
#pragma once

#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioEngine.h"
#include "engine/device/audio/AudioEngineImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audiotest
{

// The sample of a frame and channel in every written sound: a ramp that differs per channel, so that
// any misplaced frame or channel shows.
std::int16_t patternSample(std::int64_t frame, int channel);

// Writes a sound file of the given container ("wav", "ogg", "flac") through libsndfile; the samples
// follow patternSample. Returns the path.
std::string writeSound(const std::string& path, int rate, int channels, std::int64_t frames,
                       const std::string& container = "wav");

// The wave file OpenAL's output goes to in this process.
std::string waveOutputPath();

// Ticks the Director's scheduler (with no time step) until the condition holds; false after a generous
// deadline that only keeps a broken test from hanging.
bool pumpUntil(const std::function<bool()>& done);
// Waits, without ticking, until the condition holds (for conditions other threads make true).
bool awaitCondition(const std::function<bool()>& done);
// One update pass of the engine's timer: the timer is started first when it has not been yet.
void tickUpdate();

engine::Scheduler* scheduler();

// A property of an OpenAL source.
inline ALint sourceInt(ALuint source, ALenum what)
{
  ALint value = -1;
  alGetSourcei(source, what, &value);
  return value;
}
inline float sourceFloat(ALuint source, ALenum what)
{
  ALfloat value = -1.0f;
  alGetSourcef(source, what, &value);
  return value;
}
engine::AudioEngineImpl* engineImpl();

// Everything the front end knows is stopped and forgotten when the test ends, so no test sees
// another's instances.
class AudioTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // Plays and waits until the front end reports the id Playing; -1 on failure.
  int playUntilPlaying(const std::string& path, bool loop = false, float volume = 1.0f);
  // Waits until a preload of the path has reported, and returns what it reported.
  bool preloadAndWait(const std::string& path);
};

// Standard output collected while the object lives.
class CapturedOutput
{
public:
  CapturedOutput();
  ~CapturedOutput();
  // Everything written so far; ends the capture.
  std::string take();

private:
  bool taken = false;
  std::string text;
};

} // namespace audiotest
