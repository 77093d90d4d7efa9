// Players of whole and streamed sounds: starting, the streaming thread's refills, looping, seeking and
// every way a player ends.
#include "engine/device/audio/AudioPlayer.h"
#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioEngine.h"
#include "engine/device/audio/AudioEngineImpl.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <AL/al.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{

using engine::AudioCache;
using engine::AudioEngine;
using engine::AudioPlayer;
using State = engine::AudioEngine::InstanceState;
using audiotest::CapturedOutput;
using audiotest::sourceInt;

// Two ways of driving a player meet here. Some tests build an AudioPlayer by hand on the fixture's
// own source, others go through AudioEngine, which lends a source from its pool. In the first way
// the test owns both the cache and the player.
class AudioPlayerTest : public audiotest::AudioTest
{
protected:
  void SetUp() override
  {
    // The engine starts first, because generating a source needs a current OpenAL context.
    audiotest::AudioTest::SetUp();
    alGenSources(1, &source);
    // 6 s of 44.1 kHz stereo: streamed.
    streamedPath = audiotest::writeSound(folder.path("stream.wav"), 44100, 2, 6 * 44100);
  }
  void TearDown() override
  {
    alDeleteSources(1, &source);
    audiotest::AudioTest::TearDown();
    // The base class has stopped every instance by now, so no engine player is still reading this
    // file when its cache is dropped.
    AudioEngine::unloadFile(streamedPath);
  }

  // Runs the decoding task on the calling thread, so the cache is complete on return and nothing
  // has to be pumped. The player gets only a raw pointer to the cache, so tests declare the cache
  // before the player and it outlives it.
  std::unique_ptr<AudioCache> decode(const std::string& path)
  {
    auto cache = std::make_unique<AudioCache>(audiotest::scheduler());
    cache->fullPath = path;
    cache->readDataTask(cache->id);
    return cache;
  }

  testsupport::TempFolder folder{"audio"};
  ALuint source = 0;
  std::string streamedPath;
};

TEST_F(AudioPlayerTest, AStreamedSoundRefillsItsBuffersAsItPlays)
{
  auto cache = decode(streamedPath);
  ASSERT_NE(cache->_queBufferFrames, 0u);
  AudioPlayer player(source, false, 0.7f);
  player.assignCache(cache.get());
  ASSERT_TRUE(player.play2d());
  EXPECT_TRUE(player.isReady());
  EXPECT_TRUE(player.isStreaming());
  EXPECT_EQ(sourceInt(source, AL_BUFFERS_QUEUED), 3);
  EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  // Each refilled buffer moves the position on by one chunk; the same three buffers go round.
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.readCurrentTime() >= 0.3f; }));
  // The count may be sampled while the streaming thread has taken a buffer off and not yet put it
  // back, so fewer than three is fine but more is not.
  EXPECT_LE(sourceInt(source, AL_BUFFERS_QUEUED), 3);
  player.destroy();
  // Checked without waiting: destroy() returns only once the streaming thread has ended.
  EXPECT_TRUE(player.hasThreadExited());
  EXPECT_TRUE(player.isRemovalMarked());
  EXPECT_FALSE(player.isReady());
  EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(sourceInt(source, AL_BUFFERS_QUEUED), 0);
}

TEST_F(AudioPlayerTest, SeekingAStreamIsRefusedAtOrBeyondTheEnd)
{
  auto cache = decode(streamedPath);
  AudioPlayer player(source, false, 1.0f);
  player.assignCache(cache.get());
  ASSERT_TRUE(player.play2d());
  struct Case
  {
    float time;
    bool accepted;
  };
  // The file holds 264600 frames at 44100 Hz, exactly 6 s, so 5.99 is the last kind of time
  // accepted and 6.0 itself is refused. NaN has its own case because it compares false with
  // everything and slips through a check written as "below zero or past the end".
  const Case cases[] = {{3.5f, true},
                        {0.0f, true},
                        {5.99f, true},
                        {6.0f, false},
                        {10.0f, false},
                        {-1.0f, false},
                        {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(player.seekTo(c.time), c.accepted);
  }
  // The accepted seek is where the stream goes on from: the next refill reads from 3.5 s and the
  // position then advances from there.
  ASSERT_TRUE(player.seekTo(3.5f));
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.readCurrentTime() >= 3.6f; }));
  // The last accepted case in the table left the stream at 5.99 s. The upper bound shows that the
  // position came from the new seek and not from that one.
  EXPECT_LT(player.readCurrentTime(), 5.0f);
  player.destroy();
  EXPECT_FALSE(player.seekTo(1.0f));
}

TEST_F(AudioPlayerTest, ALoopingStreamWrapsToTheStart)
{
  auto cache = decode(streamedPath);
  AudioPlayer player(source, true, 1.0f);
  player.assignCache(cache.get());
  ASSERT_TRUE(player.play2d());
  // This leaves 0.1 s, or 4410 frames, before the end, so the wrap comes soon.
  ASSERT_TRUE(player.seekTo(5.9f));
  // The seek has to show first. Without this wait the next condition could hold at once, on the
  // position from the start of play.
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.readCurrentTime() >= 5.9f; }));
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.readCurrentTime() < 1.0f; }));
  EXPECT_FALSE(player.hasThreadExited());
  EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioPlayerTest, ANonLoopingStreamEndsItsThreadAndIsCollected)
{
  const int id = playUntilPlaying(streamedPath);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(AudioEngine::setCurrentTime(id, 5.8f));
  EXPECT_FALSE(AudioEngine::setCurrentTime(id, 6.0f));
  EXPECT_FALSE(AudioEngine::setCurrentTime(id, -1.0f));
  ASSERT_TRUE(audiotest::pumpUntil(
      [&]
      {
        // pumpUntil ticks with no time step, which never fires the engine's update timer. The full
        // interval added here runs the update that collects the finished player.
        audiotest::scheduler()->tick(engine::AudioEngineImpl::kUpdateInterval);
        return AudioEngine::readState(id) == State::Invalid;
      }));
  // With nothing left playing, the whole pool is free again. The fixture's own source is not part
  // of it.
  EXPECT_EQ(AudioEngine::readEngine()->readFreeSources().size(), 24u);
}

TEST_F(AudioPlayerTest, AStreamThatRanDryStartsAgainAndIsNotTakenForFinished)
{
  const int id = playUntilPlaying(streamedPath);
  const ALuint lent = AudioEngine::readEngine()->readSourceOf(id);
  // What a late refill leaves behind: the source stopped with all its buffers played.
  alSourceStop(lent);
  // This update pass meets a stopped source while the stream still has data left, and must not
  // take that for the end of the sound.
  audiotest::tickUpdate();
  EXPECT_EQ(AudioEngine::readState(id), State::Playing);
  ASSERT_TRUE(audiotest::awaitCondition([&] { return sourceInt(lent, AL_SOURCE_STATE) == AL_PLAYING; }));
  audiotest::tickUpdate();
  EXPECT_EQ(AudioEngine::readState(id), State::Playing);
}

TEST_F(AudioPlayerTest, AStreamWhoseFileEndsEarlyStopsCleanly)
{
  // The header declares 8 s, the file holds about a fifth of that.
  const std::string full =
      testsupport::readFile(audiotest::writeSound(folder.path("long.flac"), 44100, 2, 8 * 44100, "flac"));
  // Cutting the encoded bytes to a fifth leaves the header whole, so decoding still reports Ready
  // and the shortage shows only while streaming. About 1.6 s of sound remains, well under the 3 s
  // checked below.
  const std::string cut = folder.writeFile("cut.flac", full.substr(0, full.size() / 5));
  auto cache = decode(cut);
  ASSERT_EQ(cache->readState(), AudioCache::State::Ready);
  AudioPlayer player(source, false, 1.0f);
  player.assignCache(cache.get());
  ASSERT_TRUE(player.play2d());
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.hasThreadExited(); }));
  // A second wait is needed because the source goes on playing its queued buffers after the thread
  // has ended.
  ASSERT_TRUE(audiotest::awaitCondition([&] { return sourceInt(source, AL_SOURCE_STATE) == AL_STOPPED; }));
  EXPECT_LT(player.readCurrentTime(), 3.0f);
}

TEST_F(AudioPlayerTest, AStreamThatCannotReopenItsFileEndsItsThreadAtOnce)
{
  auto cache = decode(streamedPath);
  // Changed only after decoding: the first chunks are already in the cache, and only the streaming
  // thread's own opening of the file fails.
  cache->fullPath = folder.path("gone.wav");
  AudioPlayer player(source, false, 1.0f);
  player.assignCache(cache.get());
  CapturedOutput output;
  ASSERT_TRUE(player.play2d());
  ASSERT_TRUE(audiotest::awaitCondition([&] { return player.hasThreadExited(); }));
  // The capture is taken after the thread has exited, so its message has been written by then.
  EXPECT_NE(output.take().find("E/AudioDecoder (65)"), std::string::npos);
  // The primed chunks still play out.
  EXPECT_EQ(sourceInt(source, AL_BUFFERS_QUEUED), 3);
  player.destroy();
  EXPECT_EQ(sourceInt(source, AL_BUFFERS_QUEUED), 0);
}

TEST_F(AudioPlayerTest, DestroyingTwiceIsHarmlessAndAStartAfterDestroyIsRefused)
{
  for (bool streamed : {false, true})
  {
    SCOPED_TRACE(streamed);
    auto cache =
        decode(streamed ? streamedPath : audiotest::writeSound(folder.path("short.wav"), 8000, 1, 800));
    {
      // The looping sound cannot run out by itself, so the stopped state below comes from
      // destroy(), even for the 0.1 s file. The inner scope ends this player before another one
      // takes over the same source.
      AudioPlayer player(source, true, 1.0f);
      player.assignCache(cache.get());
      ASSERT_TRUE(player.play2d());
      player.destroy();
      player.destroy();
      EXPECT_TRUE(player.isRemovalMarked());
      EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    }
    AudioPlayer late(source, false, 1.0f);
    late.assignCache(cache.get());
    late.destroy();
    EXPECT_FALSE(late.play2d());
    EXPECT_FALSE(late.isReady());
    EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  }
}

TEST_F(AudioPlayerTest, APlayerOfAnUndecodedSoundDoesNotStart)
{
  // This cache gets no path and no decoding task, so it has no samples to offer.
  AudioCache cache(audiotest::scheduler());
  AudioPlayer player(source, false, 1.0f);
  player.assignCache(&cache);
  CapturedOutput output;
  EXPECT_FALSE(player.play2d());
  EXPECT_EQ(output.take(), "E/AudioPlayer (171): alBuffer isn't ready for play!\n");
  EXPECT_TRUE(player.isRemovalMarked());
}

TEST_F(AudioPlayerTest, DestroyingWhileTheCacheDecodesWaitsForTheDecoding)
{
  AudioCache cache(audiotest::scheduler());
  cache.fullPath = audiotest::writeSound(folder.path("slow.flac"), 44100, 2, 260000, "flac");
  cache.markTaskQueued();
  AudioPlayer player(source, false, 1.0f);
  player.assignCache(&cache);
  std::thread worker([&] { cache.readDataTask(cache.id); });
  // Makes sure the decoding is under way before destroy() is called; otherwise the test could pass
  // without any waiting.
  ASSERT_TRUE(audiotest::awaitCondition([&] { return cache.readState() != AudioCache::State::Initial; }));
  player.destroy();
  // Read straight after destroy(), before the join, so a destroy() that did not wait would be
  // caught here.
  EXPECT_TRUE(cache.loadingFinished.load());
  EXPECT_TRUE(player.isRemovalMarked());
  EXPECT_FALSE(player.play2d());
  EXPECT_FALSE(player.isReady());
  // The worker uses the cache by reference and must end before the cache leaves scope.
  worker.join();
}

TEST_F(AudioPlayerTest, StoppingAStreamedIdEndsItsPlayerAndFreesItsSource)
{
  const int id = playUntilPlaying(streamedPath, true);
  const ALuint lent = AudioEngine::readEngine()->readSourceOf(id);
  EXPECT_EQ(sourceInt(lent, AL_BUFFERS_QUEUED), 3);
  AudioEngine::stop(id);
  EXPECT_EQ(AudioEngine::readState(id), State::Invalid);
  // A freed source goes to the back of the free list. No tick is needed first, because stop() does
  // its work before it returns.
  EXPECT_EQ(AudioEngine::readEngine()->readFreeSources().back(), lent);
  EXPECT_EQ(sourceInt(lent, AL_BUFFERS_QUEUED), 0);
}

} // namespace
