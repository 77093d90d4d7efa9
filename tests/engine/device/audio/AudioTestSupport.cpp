/*
 * Sends OpenAL's mix to a wave file in a folder of this process, and gives the audio tests their
 * sound files, waits and output capture. A global test environment writes the OpenAL Soft
 * configuration and sets its variables before any test starts the engine, since the library reads
 * them when it opens its device. Fixtures then start the engine in SetUp, and stop every instance
 * and run what is still queued in TearDown. Waiting comes in two kinds: pumpUntil drives the
 * scheduler for work that ends on the main thread, while awaitCondition only sleeps and suits work
 * of other threads.
 */
#include "tests/engine/device/audio/AudioTestSupport.h"

#include "engine/device/FileUtilsApple.h"

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace audiotest
{

namespace
{

// The folder is made on the first call and its name kept from then on. The process id in it keeps
// test programs that run side by side from writing to the same output.
std::string outputFolder()
{
  static const std::string folder = []
  {
    const std::string made = ::testing::TempDir() + "/audio-output-" + std::to_string(::getpid());
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

// Before OpenAL opens its device: no sound card is assumed; the mix goes to a wave file, mono 16-bit
// at 44.1 kHz with nothing added or limited, so a test can find what was played.
class AudioOutputEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    const std::string config = outputFolder() + "/alsoft.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OpenAL can read it.
    std::ofstream(config) << "[general]\n"
                             "drivers = wave\n"
                             "channels = mono\n"
                             "sample-type = int16\n"
                             "frequency = 44100\n"
                             // Loud mixes of earlier tests would leave the output's limiter turning
                             // every later sound down for a while.
                             "output-limiter = false\n"
                             "dither = false\n"
                             "[wave]\n"
                             "file = "
                          << waveOutputPath() << "\n";
    ::setenv("ALSOFT_CONF", config.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    engine::FileUtilsApple::installShared();
    ASSERT_NE(engine::Director::singleton(), nullptr);
  }
  void TearDown() override
  {
    // With an error code given, a failed removal does not throw and so cannot fail the run.
    std::error_code ignored;
    std::filesystem::remove_all(outputFolder(), ignored);
  }
};

// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const audioEnvironment =
    ::testing::AddGlobalTestEnvironment(new AudioOutputEnvironment);

int containerFormat(const std::string& container)
{
  if (container == "ogg")
  {
    return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  }
  if (container == "flac")
  {
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  }
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

} // namespace

// Values run from -8000 to 7999 for frames from zero on. Frame 6000 gives 222000 % 16000 - 8000 =
// 6000 on channel 0 and 227000 % 16000 - 8000 = -5000 on channel 1. The pattern repeats after
// 16000 frames.
std::int16_t patternSample(std::int64_t frame, int channel)
{
  return static_cast<std::int16_t>((frame * 37 + channel * 5000) % 16000 - 8000);
}

std::string writeSound(const std::string& path, int rate, int channels, std::int64_t frames,
                       const std::string& container)
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = containerFormat(container);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
  {
    // The test is marked as failed but goes on, with a path that has no usable file behind it.
    ADD_FAILURE() << "cannot write " << path << ": " << sf_strerror(nullptr);
    return path;
  }
  std::vector<std::int16_t> block;
  const std::int64_t step = 4096;
  for (std::int64_t start = 0; start < frames; start += step)
  {
    // The last block may be shorter: 10000 frames are written as 4096, 4096 and 1808.
    const std::int64_t count = std::min(step, frames - start);
    block.resize(static_cast<std::size_t>(count * channels));
    for (std::int64_t f = 0; f < count; ++f)
    {
      for (int c = 0; c < channels; ++c)
      {
        block[static_cast<std::size_t>(f * channels + c)] = patternSample(start + f, c);
      }
    }
    sf_writef_short(file, block.data(), count);
  }
  sf_close(file);
  return path;
}

std::string waveOutputPath()
{
  return outputFolder() + "/played.wav";
}

engine::Scheduler* scheduler()
{
  return engine::Director::singleton()->readScheduler();
}

engine::AudioEngineImpl* engineImpl()
{
  engine::AudioEngine::ensureStarted();
  return engine::AudioEngine::readEngine();
}

bool pumpUntil(const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before the first tick, so one that already holds returns without
  // running anything on the scheduler.
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      return false;
    }
    scheduler()->tick(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Functions queued for the main thread stay queued during this wait. A condition that depends on
// one of them would run into the deadline.
bool awaitCondition(const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void tickUpdate()
{
  // The first advance of a fresh timer only starts it; a started one fires on a full interval.
  scheduler()->tick(0.0f);
  scheduler()->tick(engine::AudioEngineImpl::kUpdateInterval);
}

void AudioTest::SetUp()
{
  ASSERT_TRUE(engine::AudioEngine::ensureStarted());
  engine::AudioEngine::assignClock(nullptr);
}

void AudioTest::TearDown()
{
  // Instances are stopped before the last tick, so whatever stopping queues is run by it as well.
  engine::AudioEngine::stopEvery();
  engine::AudioEngine::assignClock(nullptr);
  // Queued main-thread functions of this test run now, not in the next one.
  scheduler()->tick(0.0f);
}

int AudioTest::playUntilPlaying(const std::string& path, bool loop, float volume)
{
  const int id = engine::AudioEngine::playFile(path, loop, volume);
  // A refused play returns its negative id without recording a failure, so callers have to check
  // the id themselves.
  if (id < 0)
  {
    return id;
  }
  if (!pumpUntil(
          [id] { return engine::AudioEngine::readState(id) == engine::AudioEngine::InstanceState::Playing; }))
  {
    ADD_FAILURE() << "audio id " << id << " never started playing";
  }
  return id;
}

bool AudioTest::preloadAndWait(const std::string& path)
{
  bool called = false;
  bool result = false;
  engine::AudioEngine::preload(path,
                               [&](bool loaded)
                               {
                                 called = true;
                                 result = loaded;
                               });
  EXPECT_TRUE(pumpUntil([&] { return called; }));
  return result;
}

CapturedOutput::CapturedOutput()
{
  // Text still buffered from before would otherwise end up in the capture.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
}

CapturedOutput::~CapturedOutput()
{
  take();
}

// GoogleTest hands out a capture once, so the text is kept and later calls return the same string.
// The destructor calls this too, which ends the capture even when a test never asked for it.
std::string CapturedOutput::take()
{
  if (!taken)
  {
    std::fflush(stdout);
    text = ::testing::internal::GetCapturedStdout();
    taken = true;
  }
  return text;
}

} // namespace audiotest
