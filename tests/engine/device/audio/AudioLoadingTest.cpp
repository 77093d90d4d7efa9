// Decoding sound files to PCM and keeping them in caches: whole sounds in one OpenAL buffer, long ones
// as a streaming head, refusals of what cannot be played.
#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioDecoder.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <AL/al.h>

#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

using audiotest::CapturedOutput;
using engine::AudioCache;
using engine::AudioDecoder;

// Builds the bytes the decoder should give for a span of the test pattern: 16-bit samples with the
// channels interleaved. Sample c of frame f starts at byte (f * channels + c) * 2, so in stereo,
// frame 3 of channel 1 starts at byte 14.
std::vector<char> expectedPcm(std::int64_t firstFrame, std::int64_t frames, int channels)
{
  std::vector<char> bytes(static_cast<std::size_t>(frames * channels * 2));
  for (std::int64_t f = 0; f < frames; ++f)
  {
    for (int c = 0; c < channels; ++c)
    {
      // The pattern depends on the position in the whole sound, so a span read from the wrong
      // place does not match.
      const std::int16_t sample = audiotest::patternSample(firstFrame + f, c);
      std::memcpy(&bytes[static_cast<std::size_t>((f * channels + c) * 2)], &sample, 2);
    }
  }
  return bytes;
}

ALint bufferValue(ALuint buffer, ALenum what)
{
  // Stays -1 if OpenAL rejects the buffer or the query, so a bad buffer cannot match an expected
  // size or rate.
  ALint value = -1;
  alGetBufferi(buffer, what, &value);
  return value;
}

// Decodes without the worker pool, so most tests can look at a cache as soon as the call returns,
// with nothing to wait for.
class AudioLoadingTest : public audiotest::AudioTest
{
protected:
  // Decodes the file on the test's thread, as a pool worker would.
  std::unique_ptr<AudioCache> decode(const std::string& path)
  {
    auto cache = std::make_unique<AudioCache>(audiotest::scheduler());
    // Must be set before the task runs: the task is given only the cache's id and takes the path
    // from the cache.
    cache->fullPath = path;
    cache->readDataTask(cache->id);
    return cache;
  }

  testsupport::TempFolder folder{"audio"};
};

TEST_F(AudioLoadingTest, DecoderReadsCountsSamplesAndSeeksInEveryContainer)
{
  struct Case
  {
    const char* container;
    int rate;
    int channels;
    // False for the lossy container, whose samples come back only close to the pattern. Its counts
    // and seeking are still checked.
    bool exactSamples;
  };
  const Case cases[] = {
      {"wav", 44100, 1, true},
      {"wav", 22050, 2, true},
      {"flac", 48000, 2, true},
      {"ogg", 44100, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.container) + " " + std::to_string(c.rate) + " " + std::to_string(c.channels));
    // Half a second of sound, for example 11025 frames at 22050 Hz.
    const std::int64_t frames = c.rate / 2;
    const std::string path = audiotest::writeSound(folder.path(std::string("sound.") + c.container), c.rate,
                                                   c.channels, frames, c.container);
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    EXPECT_EQ(decoder.sampleRate(), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(decoder.channelCount(), static_cast<std::uint32_t>(c.channels));
    EXPECT_EQ(decoder.bytesPerFrame(), static_cast<std::uint32_t>(2 * c.channels));
    EXPECT_EQ(decoder.totalFrames(), static_cast<std::uint32_t>(frames));

    std::vector<char> pcm(static_cast<std::size_t>(100 * decoder.bytesPerFrame()));
    // Reading from frame 1000 and comparing with the pattern at frame 1000 shows that the seek
    // lands on the exact frame.
    ASSERT_TRUE(decoder.seek(1000));
    EXPECT_EQ(decoder.readFramesPadded(100, pcm.data()), 100u);
    if (c.exactSamples)
    {
      EXPECT_EQ(pcm, expectedPcm(1000, 100, c.channels));
    }
    // At the end the rest of the span is silence.
    ASSERT_TRUE(decoder.seek(static_cast<std::uint32_t>(frames - 40)));
    // Fills the buffer with something other than zero, so the silence checked below must have been
    // written by this read and is not left over.
    std::fill(pcm.begin(), pcm.end(), 'x');
    // Only 40 real frames are left of the 100 asked for. The return value counts those, and the
    // other 60 are filled with zeros.
    EXPECT_EQ(decoder.readFramesPadded(100, pcm.data()), 40u);
    EXPECT_TRUE(
        std::all_of(pcm.begin() + 40 * decoder.bytesPerFrame(), pcm.end(), [](char b) { return b == 0; }));
    decoder.close();
    EXPECT_FALSE(decoder.isOpened());
    // Closing also clears the figures of the sound, so an old length cannot be taken for that of
    // the next file.
    EXPECT_EQ(decoder.totalFrames(), 0u);
  }
}

TEST_F(AudioLoadingTest, DecoderRefusesWithItsMessage)
{
  const std::string sixChannels = audiotest::writeSound(folder.path("six.wav"), 44100, 6, 4410);
  // Has the right extension but no sound header, so the refusal comes from the contents.
  const std::string text = folder.writeFile("text.wav", "this is not a sound");
  // A valid header whose sample rate field says 2^31 - 1: every buffer sized from the rate would be huge.
  std::string rateless = testsupport::readFile(audiotest::writeSound(folder.path("rate.wav"), 8000, 1, 800));
  const std::uint32_t wildRate = 0x7FFFFFFF;
  // In a plain WAV header the sample rate is the four bytes at offset 24. The value is 2147483647,
  // which the expected message repeats.
  std::memcpy(&rateless[24], &wildRate, 4);
  const std::string wild = folder.writeFile("wild.wav", rateless);
  struct Case
  {
    const char* path;
    // The start of the expected output. Some entries stop before the error number, which is not
    // pinned down here.
    const char* line;
  };
  const Case cases[] = {
      {"", "E/AudioDecoder (57): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!\n"},
      {sixChannels.c_str(),
       "E/AudioDecoder (73): (fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported "
       "Format, channel count is greater than stereo!\n"},
      {text.c_str(),
       "E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED, Error = "},
      {"/nonexistent/sound.wav",
       "E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED"},
      {wild.c_str(),
       "E/AudioDecoder (75): (sampleRate out of range) failed, message: Unsupported Format, sample rate "
       "2147483647 is not between 1 and 384000!\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path);
    AudioDecoder decoder;
    CapturedOutput output;
    EXPECT_FALSE(decoder.open(c.path));
    EXPECT_EQ(output.take().rfind(c.line, 0), 0u) << output.take();
    EXPECT_FALSE(decoder.isOpened());
    // A refused file leaves no figures behind, even the six-channel one, whose channel count had
    // to be read in order to refuse it.
    EXPECT_EQ(decoder.channelCount(), 0u);
  }
}

TEST_F(AudioLoadingTest, DecoderReadAndSeekRefuseBadArguments)
{
  AudioDecoder closed;
  char buffer[16] = {};
  {
    CapturedOutput output;
    // The arguments are good, so the only thing wrong is that no file is open.
    EXPECT_EQ(closed.read(4, buffer), 0u);
    EXPECT_FALSE(closed.seek(0));
    EXPECT_EQ(output.take(), "E/AudioDecoder (136): (!isOpened()) failed, message: decoder isn't openned\n"
                             "E/AudioDecoder (179): (!isOpened()) failed, message: decoder isn't openned\n");
  }
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.open(audiotest::writeSound(folder.path("a.wav"), 8000, 1, 800).c_str()));
  CapturedOutput output;
  // Each of these calls has exactly one bad argument, so each check has to print its own message.
  // The capture starts after the file is opened and holds only these four lines.
  EXPECT_EQ(decoder.read(0, buffer), 0u);
  EXPECT_EQ(decoder.read(engine::INVALID_FRAME_INDEX, buffer), 0u);
  EXPECT_EQ(decoder.read(4, nullptr), 0u);
  EXPECT_FALSE(decoder.seek(engine::INVALID_FRAME_INDEX));
  EXPECT_EQ(output.take(),
            "E/AudioDecoder (138): (framesToRead == 0) failed, message: frameToRead is 0\n"
            "E/AudioDecoder (137): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
            "INVALID_FRAME_INDEX\n"
            "E/AudioDecoder (139): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr\n"
            "E/AudioDecoder (180): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
            "INVALID_FRAME_INDEX\n");
}

TEST_F(AudioLoadingTest, ThreeSecondsOfMonoBecomeOneWholeBuffer)
{
  auto cache = decode(audiotest::writeSound(folder.path("mono3.wav"), 44100, 1, 3 * 44100));
  ASSERT_EQ(cache->readState(), AudioCache::State::Ready);
  // The value of AL_FORMAT_MONO16.
  EXPECT_EQ(cache->format, 0x1101);
  EXPECT_EQ(cache->sampleRate, 44100u);
  // 132300 frames at 44100 per second are 3 s.
  EXPECT_FLOAT_EQ(cache->duration, 3.0f);
  EXPECT_EQ(cache->totalFrames, 132300u);
  EXPECT_EQ(cache->framesRead, 132300u);
  // Zero frames per queue buffer marks a sound that is held whole and not streamed.
  EXPECT_EQ(cache->_queBufferFrames, 0u);
  ASSERT_TRUE(alIsBuffer(cache->alBufferId));
  // 132300 frames of one 16-bit sample each, at 2 bytes, make 264600 bytes.
  EXPECT_EQ(bufferValue(cache->alBufferId, AL_SIZE), 264600);
  EXPECT_EQ(bufferValue(cache->alBufferId, AL_FREQUENCY), 44100);
  EXPECT_EQ(bufferValue(cache->alBufferId, AL_CHANNELS), 1);
  EXPECT_EQ(bufferValue(cache->alBufferId, AL_BITS), 16);
  EXPECT_TRUE(cache->loadingFinished.load());
}

TEST_F(AudioLoadingTest, LongSoundsStreamFromThreeChunksAndShorterOnesLoadWhole)
{
  // 6 s of 44.1 kHz stereo is 1,058,400 bytes of PCM, above the whole-sound limit.
  auto streamed = decode(audiotest::writeSound(folder.path("stereo6.wav"), 44100, 2, 6 * 44100));
  ASSERT_EQ(streamed->readState(), AudioCache::State::Ready);
  // The value of AL_FORMAT_STEREO16.
  EXPECT_EQ(streamed->format, 0x1103);
  // 2205 frames are 0.05 s at 44100 Hz. With 4 bytes per stereo frame each chunk holds 8820 bytes.
  EXPECT_EQ(streamed->_queBufferFrames, 2205u);
  // A streamed sound has no whole buffer. Its head is kept as plain PCM in the three chunks
  // checked below.
  EXPECT_EQ(streamed->alBufferId, AudioCache::kNoBuffer);
  EXPECT_FLOAT_EQ(streamed->duration, 6.0f);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(streamed->queBufferSize[i], 8820u);
    // The chunks follow each other without a gap or overlap: they start at frames 0, 2205 and
    // 4410.
    EXPECT_EQ(streamed->queBuffers[i], expectedPcm(i * 2205, 2205, 2));
  }
  // 5.9 s is 1,040,760 bytes: decoded whole.
  auto whole = decode(audiotest::writeSound(folder.path("stereo59.wav"), 44100, 2, 260190));
  ASSERT_EQ(whole->readState(), AudioCache::State::Ready);
  // 260190 frames of 4 bytes are 1,040,760 bytes. The two sounds of this test enclose the limit
  // but do not fix its exact value.
  EXPECT_EQ(whole->_queBufferFrames, 0u);
  EXPECT_EQ(bufferValue(whole->alBufferId, AL_SIZE), 1040760);
  EXPECT_EQ(bufferValue(whole->alBufferId, AL_CHANNELS), 2);
}

TEST_F(AudioLoadingTest, ASoundOfMoreThanFourGigabytesOfPcmStreams)
{
  // A 64-bit container whose data chunk declares 2^30 + 100 stereo frames: 4 bytes each, so its PCM
  // size does not fit in 32 bits (it would wrap to 400 bytes). The file is sparse: no disk is used.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_W64 | SF_FORMAT_PCM_16;
  const std::string path = folder.path("huge.w64");
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  // One real frame is enough to make the library write a complete header. The sizes in it are then
  // overwritten.
  const short frame[2] = {1, 2};
  sf_writef_short(file, frame, 1);
  sf_close(file);
  std::string bytes = testsupport::readFile(path);
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  const std::uint64_t frames = (std::uint64_t{1} << 30) + 100;
  // In this format a chunk's size includes its own 24-byte header, made of a 16-byte identifier
  // and an 8-byte size. The size field therefore stands 16 bytes after the start of the
  // identifier, where the copy below writes it.
  const std::uint64_t dataSize = 24 + 4 * frames;
  const std::uint64_t fileSize = data + dataSize;
  std::memcpy(&bytes[data + 16], &dataSize, 8);
  // The size of the whole file follows the 16-byte identifier at the very start. It has to agree
  // with the data chunk and with the real length set below.
  std::memcpy(&bytes[16], &fileSize, 8);
  folder.writeFile("huge.w64", bytes);
  // Extends the file to its declared length. The added part is a hole that reads as zeros, so the
  // header tells the truth about the length.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(fileSize)), 0);

  auto cache = decode(path);
  ASSERT_EQ(cache->readState(), AudioCache::State::Ready);
  EXPECT_EQ(cache->totalFrames, frames);
  // The number of frames fits in 32 bits but their size in bytes does not. If the size were
  // computed in 32 bits, it would come out as 400 bytes and the sound would be loaded whole.
  EXPECT_EQ(cache->_queBufferFrames, 2205u);
  EXPECT_EQ(cache->alBufferId, AudioCache::kNoBuffer);
}

TEST_F(AudioLoadingTest, SixChannelsFailAndThePreloadReportsFalse)
{
  const std::string path = audiotest::writeSound(folder.path("six.wav"), 44100, 6, 44100);
  {
    CapturedOutput output;
    auto cache = decode(path);
    EXPECT_EQ(cache->readState(), AudioCache::State::Failed);
    // A failed decode must not leave an OpenAL buffer behind.
    EXPECT_EQ(cache->alBufferId, AudioCache::kNoBuffer);
    EXPECT_NE(output.take().find("E/AudioDecoder (73): (fileFormat.mChannelsPerFrame > 2) failed"),
              std::string::npos);
  }
  EXPECT_FALSE(preloadAndWait(path));
  // A file that is not there is reported at once.
  bool reported = true;
  // The flag starts as true and nothing ticks, so it can turn false only if the callback runs
  // inside this call.
  engine::AudioEngine::preload(folder.path("missing.wav"), [&](bool loaded) { reported = loaded; });
  EXPECT_FALSE(reported);
  // A good file still loads after the two failures.
  EXPECT_TRUE(preloadAndWait(audiotest::writeSound(folder.path("fine.wav"), 8000, 1, 800)));
}

TEST_F(AudioLoadingTest, AFileHoldingLessThanItsHeaderDeclaresIsRefused)
{
  // The lossless container declares its length up front; cut the file and the header still claims it.
  const std::string full =
      testsupport::readFile(audiotest::writeSound(folder.path("full.flac"), 44100, 1, 2 * 44100, "flac"));
  // Keeps the first fifth of the bytes. The header is at the front and stays intact, so the file
  // opens and the shortage shows only once its frames are read.
  const std::string path = folder.writeFile("cut.flac", full.substr(0, full.size() / 5));
  CapturedOutput output;
  auto cache = decode(path);
  EXPECT_EQ(cache->readState(), AudioCache::State::Failed);
  EXPECT_EQ(cache->alBufferId, AudioCache::kNoBuffer);
  // The number of missing frames is left out, because it depends on where the cut falls in the
  // compressed data.
  EXPECT_NE(output.take().find("E/AudioCache (250): " + path + " holds "), std::string::npos)
      << output.take();
  EXPECT_NE(output.take().find(" frames fewer than its header declares"), std::string::npos);
}

TEST_F(AudioLoadingTest, CallbacksRunWhenDecodingEndsOrAtOnceWhenItHasEnded)
{
  const std::string good = audiotest::writeSound(folder.path("good.wav"), 8000, 1, 800);
  // Four bytes that begin like a WAV file but hold no header, so opening it fails.
  const std::string bad = folder.writeFile("bad.wav", "RIFF");
  for (const auto& [path, ready] : {std::pair{good, true}, std::pair{bad, false}})
  {
    SCOPED_TRACE(path);
    AudioCache cache(audiotest::scheduler());
    cache.fullPath = path;
    std::vector<std::string> events;
    // Records the state at the moment of the call, which shows whether the players are started
    // before or after the state changes.
    cache.queuePlayCallback([&]
                            { events.push_back("play while " + std::to_string(int(cache.readState()))); });
    cache.queueLoadCallback([&](bool loaded)
                            { events.push_back(std::string("load ") + (loaded ? "true" : "false")); });
    // Runs the whole decode on this thread. The play callback comes inside this call, and the load
    // callback is only posted.
    cache.readDataTask(cache.id);
    // A decoded sound starts its players in the Ready state; a failed one before it becomes Failed.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], ready ? "play while 2" : "play while 1");
    // Load callbacks reach the main thread in a later tick.
    audiotest::scheduler()->tick(0.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], ready ? "load true" : "load false");
    // After the end, both kinds run at once.
    cache.queuePlayCallback([&] { events.push_back("late play"); });
    cache.queueLoadCallback([&](bool loaded)
                            { events.push_back(std::string("late load ") + (loaded ? "true" : "false")); });
    // No tick lies between queueing the late callbacks and this check, so both ran inside their
    // queueing calls.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3], ready ? "late load true" : "late load false");
  }
}

TEST_F(AudioLoadingTest, DestroyingACacheWaitsForItsQueuedTaskWhichThenDecodesNothing)
{
  engine::AudioEngineImpl* impl = audiotest::engineImpl();
  // Hold every worker of the pool, so the cache's task stays in the queue. The holding tasks may
  // look at the flags after this test has returned, so they share them.
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Counts the workers that have started a holding task.
  auto held = std::make_shared<std::atomic<int>>(0);
  // Sets the flag on every way out of the test. Without it, a failed ASSERT would leave the
  // workers waiting forever and block later decoding.
  struct ReleaseAtEnd
  {
    std::shared_ptr<std::atomic<bool>> flag;
    ~ReleaseAtEnd() { *flag = true; }
  } releaseAtEnd{release};
  // One holding task for each of the four workers. With fewer, a free worker could take the
  // cache's task.
  for (int i = 0; i < 4; ++i)
  {
    ASSERT_TRUE(engine::AudioEngine::postDecodeTask(
        [release, held]
        {
          ++*held;
          while (!release->load())
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }));
  }
  // Waiting for all four to be running matters: a holding task that is only queued would not keep
  // a worker busy.
  ASSERT_TRUE(audiotest::awaitCondition([&] { return held->load() == 4; }));
  const std::string path = audiotest::writeSound(folder.path("queued.wav"), 8000, 1, 800);
  // The decode task now waits behind the holding tasks, and the cache stays in its initial state.
  AudioCache* cache = impl->preload(path, nullptr);
  bool loadReported = false;
  cache->queueLoadCallback([&](bool) { loadReported = true; });
  // Shared ownership keeps the flag alive after the cache is gone, so the releasing thread can go
  // on reading it.
  std::shared_ptr<std::atomic<bool>> destroyed = cache->readDestroyedFlag();
  // The workers are let go only once the destruction has begun.
  std::thread releaser(
      [&]
      {
        // This has to run on a second thread, because the test's own thread is blocked in the
        // unload until the queued task has had its turn. Letting the workers go earlier could
        // allow the sound to be decoded before the destruction began.
        while (!destroyed->load())
        {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        *release = true;
      });
  CapturedOutput output;
  impl->unloadFile(path);
  // Nothing between starting this thread and joining it may return early: destroying a thread that
  // has not been joined ends the process.
  releaser.join();
  EXPECT_FALSE(impl->hasCache(path));
  // Never decoded: still Initial when it went.
  EXPECT_NE(output.take().find("buffer isn't ready, state=0"), std::string::npos) << output.take();
  // Gives a report that was wrongly posted the chance to arrive before the flag is checked.
  audiotest::scheduler()->tick(0.0f);
  audiotest::scheduler()->tick(0.0f);
  EXPECT_FALSE(loadReported);
}

TEST_F(AudioLoadingTest, NoLoadCallbackRunsAfterTheCacheIsGone)
{
  engine::AudioEngineImpl* impl = audiotest::engineImpl();
  const std::string path = audiotest::writeSound(folder.path("gone.wav"), 44100, 1, 44100);
  // Gone before its task ran, and gone after the task posted its report to the main thread.
  for (bool afterDecoding : {false, true})
  {
    SCOPED_TRACE(afterDecoding);
    // A decoding that ends before the callback is queued calls it at once, which is allowed; only a
    // call after the cache went is wrong.
    bool gone = false;
    bool calledAfterwards = false;
    // Copies the value of gone at the time of the call, so a call during the preload or the unload
    // leaves the flag false.
    AudioCache* cache = impl->preload(path, [&](bool) { calledAfterwards = gone; });
    if (afterDecoding)
    {
      // The decoding has ended but nothing has ticked, so its report can still be waiting for the
      // main thread when the cache goes.
      ASSERT_TRUE(audiotest::awaitCondition([cache] { return cache->loadingFinished.load(); }));
    }
    impl->unloadFile(path);
    // Set only once the unload has returned. From here on, any call of the callback counts as
    // wrong.
    gone = true;
    // These ticks would deliver a report that is still waiting. They run while the captured
    // variables are in scope.
    for (int i = 0; i < 3; ++i)
    {
      audiotest::scheduler()->tick(0.0f);
    }
    EXPECT_FALSE(calledAfterwards);
  }
}

} // namespace
