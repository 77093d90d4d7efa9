// The audio front end over the OpenAL playback engine: ids and their states, the instance and profile
// limits, volumes, and how instances end.
#include "engine/device/audio/AudioEngine.h"
#include "engine/device/audio/AudioEngineImpl.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <AL/al.h>

namespace
{

using engine::AudioEngine;
using engine::AudioProfile;
using State = engine::AudioEngine::InstanceState;
using audiotest::CapturedOutput;
using audiotest::sourceFloat;
using audiotest::sourceInt;

// The time heldClock reports, in seconds. A test moves it by hand, so gaps between plays are exact
// and nothing has to sleep.
double heldTime = 1000.0;
double heldClock()
{
  return heldTime;
}

// Each test starts with a 3 s sound already decoded and a 0.1 s sound (4410 frames at 44100 Hz)
// that is only written to disk. A play of the first can start its source inside the call, while
// the first play of the second has to decode it.
class AudioEngineTest : public audiotest::AudioTest
{
protected:
  void SetUp() override
  {
    audiotest::AudioTest::SetUp();
    sound = audiotest::writeSound(folder.path("three.wav"), 44100, 1, 3 * 44100);
    blip = audiotest::writeSound(folder.path("blip.wav"), 44100, 1, 4410);
    // A fatal failure here makes GoogleTest skip the test body, so a body can rely on the decoded
    // sound. TearDown still runs.
    ASSERT_TRUE(preloadAndWait(sound));
  }
  void TearDown() override
  {
    audiotest::AudioTest::TearDown();
    // Both files are unloaded even when a test never played the short one. The folder is a member
    // of the fixture, so it outlives these calls.
    AudioEngine::unloadFile(sound);
    AudioEngine::unloadFile(blip);
  }

  // Gives the tests the playback engine beneath the front end, so they can compare the state the
  // front end reports with the OpenAL source itself.
  engine::AudioEngineImpl* impl() { return AudioEngine::readEngine(); }

  testsupport::TempFolder folder{"audio"};
  std::string sound;
  std::string blip;
};

TEST_F(AudioEngineTest, StartingBecomesPlayingAfterOneMainThreadTick)
{
  const int id = AudioEngine::playFile(sound);
  // Accepted plays give an id of zero or more, and a refused one gives -1.
  ASSERT_GE(id, 0);
  // The sound was decoded, so its source started inside the play; the front end hears of it later.
  EXPECT_EQ(AudioEngine::readState(id), State::Starting);
  EXPECT_EQ(sourceInt(impl()->readSourceOf(id), AL_SOURCE_STATE), AL_PLAYING);
  // Nothing audible yet as far as the front end knows: pause and seeking do nothing.
  AudioEngine::pause(id);
  EXPECT_EQ(AudioEngine::readState(id), State::Starting);
  EXPECT_FALSE(AudioEngine::setCurrentTime(id, 1.0f));
  // A tick of zero length is enough: the news waits for the main thread's turn, not for time to
  // pass.
  audiotest::scheduler()->tick(0.0f);
  EXPECT_EQ(AudioEngine::readState(id), State::Playing);

  AudioEngine::pause(id);
  EXPECT_EQ(AudioEngine::readState(id), State::Paused);
  // Front end and source are both checked, since a changed state alone would not show that the
  // sound stopped moving.
  EXPECT_EQ(sourceInt(impl()->readSourceOf(id), AL_SOURCE_STATE), AL_PAUSED);
  AudioEngine::resume(id);
  EXPECT_EQ(AudioEngine::readState(id), State::Playing);
  EXPECT_EQ(sourceInt(impl()->readSourceOf(id), AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioEngineTest, IdsCountUpAndAreNeverReused)
{
  const int first = playUntilPlaying(sound);
  AudioEngine::stop(first);
  const int second = playUntilPlaying(sound);
  // Stopping the first instance does not give its number back. An old id held by a caller
  // therefore reads as Invalid and does not point at a newer sound.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(AudioEngine::readState(first), State::Invalid);
}

TEST_F(AudioEngineTest, TheTwentyFifthInstanceIsRefusedUntilOneEnds)
{
  std::vector<int> ids;
  // Nothing ticks in this loop, so the front end still holds these instances as Starting. They
  // count against the limit all the same.
  for (int i = 0; i < 24; ++i)
  {
    ids.push_back(AudioEngine::playFile(sound));
    ASSERT_GE(ids.back(), 0);
  }
  {
    CapturedOutput output;
    // The limit is reached with exactly 24 instances, which is also the number of sources in the
    // free list when nothing plays.
    EXPECT_EQ(AudioEngine::playFile(sound), -1);
    EXPECT_EQ(output.take(), "Fail to play " + sound + " cause by limited max instance of AudioEngine\n");
  }
  // Every source is lent out.
  EXPECT_TRUE(impl()->readFreeSources().empty());
  // Stopping one instance from the middle is enough to make room. It does not have to be the
  // oldest or the newest.
  AudioEngine::stop(ids[5]);
  EXPECT_GE(AudioEngine::playFile(sound), 0);
}

TEST_F(AudioEngineTest, AProfileLimitsItsOwnInstances)
{
  // Grows when the test is repeated within one process: the first run uses the profile "two1" and
  // the second "two2", so instances counted in one run cannot fill the limit of the next.
  static int run = 0;
  // The values are the profile's name, its instance limit and its minimum delay in seconds. Here
  // two instances may exist and no delay applies.
  const AudioProfile two{"two" + std::to_string(++run), 2, 0.0};
  const int a = AudioEngine::playFile(sound, false, 1.0f, two);
  const int b = AudioEngine::playFile(sound, false, 1.0f, two);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  {
    CapturedOutput output;
    EXPECT_EQ(AudioEngine::playFile(sound, false, 1.0f, two), -1);
    EXPECT_EQ(output.take(), "Fail to play " + sound + " cause by limited max instance of AudioProfile\n");
  }
  // Other sounds are not counted against it, and its own count falls when one stops.
  EXPECT_GE(AudioEngine::playFile(sound), 0);
  // The count goes from 2 to 1, so the next play with this profile brings it back to 2 and is
  // accepted.
  AudioEngine::stop(a);
  EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, two), 0);

  // A limit of 0 means no limit. Eight instances exist once the loop below is done (three from
  // above and these five), so the overall limit of 24 does not interfere.
  const AudioProfile unlimited{"unlimited", 0, 0.0};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, unlimited), 0) << i;
  }
}

TEST_F(AudioEngineTest, AProfilesMinimumDelayCountsFromTheLastAcceptedPlay)
{
  // From here the minimum delay is measured with the held time.
  AudioEngine::assignClock(&heldClock);
  // Profiles live as long as the process: each run of the test names its own.
  static int run = 0;
  const std::string suffix = std::to_string(++run);
  const AudioProfile spaced{"spaced" + suffix, 0, 0.5};
  heldTime = 1000.0;
  ASSERT_GE(AudioEngine::playFile(sound, false, 1.0f, spaced), 0);
  heldTime = 1000.3;
  {
    CapturedOutput output;
    // Only 0.3 s have passed of the 0.5 s the profile asks for.
    EXPECT_EQ(AudioEngine::playFile(sound, false, 1.0f, spaced), -1);
    EXPECT_EQ(output.take(), "Fail to play " + sound + " cause by limited minimum delay\n");
  }
  // The refusal did not move the last play: 0.6 s after the first is enough.
  heldTime = 1000.6;
  // Had the refused play at 1000.3 been recorded, the gap would be 0.3 s and this play would be
  // refused too.
  EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, spaced), 0);
  // Exactly the delay is still too soon.
  heldTime = 2000.0;
  const AudioProfile edge{"edge" + suffix, 0, 0.5};
  ASSERT_GE(AudioEngine::playFile(sound, false, 1.0f, edge), 0);
  // 2000.0 and 2000.5 are exact in binary, so the gap is exactly 0.5 and the comparison is tested
  // at equality, with no rounding to blur it.
  heldTime = 2000.5;
  EXPECT_EQ(AudioEngine::playFile(sound, false, 1.0f, edge), -1);
  // This is 1/128 s past the limit, again an exact binary value, so the gap of 0.5078125 is
  // clearly greater than 0.5.
  heldTime = 2000.5078125;
  EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, edge), 0);

  // A delay of 0.00005 is no delay.
  const AudioProfile tiny{"tiny" + suffix, 0, 0.00005};
  // The clock does not move between these two plays, so even the smallest delay that was enforced
  // would refuse the second one.
  EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, tiny), 0);
  EXPECT_GE(AudioEngine::playFile(sound, false, 1.0f, tiny), 0);

  // Stopping everything keeps the profile's last play time.
  AudioEngine::stopEvery();
  // The last accepted play of this profile was at 2000.5078125, only about 0.24 s earlier. It is
  // still too soon, although no instance is left.
  heldTime = 2000.75;
  EXPECT_EQ(AudioEngine::playFile(sound, false, 1.0f, edge), -1);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndEachChangeReachesTheSourceOnce)
{
  // The starting volume is clamped to the range 0 to 1 as well: 1.5 becomes 1 and -0.2 becomes 0.
  const int loud = playUntilPlaying(sound, false, 1.5f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(loud), 1.0f);
  EXPECT_FLOAT_EQ(sourceFloat(impl()->readSourceOf(loud), AL_GAIN), 1.0f);
  const int quiet = playUntilPlaying(sound, false, -0.2f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(quiet), 0.0f);

  // The instance keeps this source while it plays, so one lookup serves all the steps.
  const ALuint source = impl()->readSourceOf(loud);
  // One call of setVolume: the value asked for, the volume the front end then reports, and the
  // gain on the source. A gain of 0.9 means the source was left alone.
  struct Step
  {
    float asked;
    float stored;
    float gainAfter;
  };
  // The gain is set behind the engine's back before each step: it changes only when the engine was
  // called, which it is only when the clamped volume differs from the stored one.
  const Step steps[] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.9f},  {3.0f, 1.0f, 1.0f},
                        {1.2f, 1.0f, 0.9f}, {-1.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}};
  // The steps build on each other, because each compares with the volume stored by the one before.
  // Step four asks for 1.2, which clamps to 1.0. That is already stored from step three, so the
  // gain stays at 0.9. Comparing before clamping would have set it again.
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.asked);
    alSourcef(source, AL_GAIN, 0.9f);
    AudioEngine::setVolume(loud, step.asked);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(loud), step.stored);
    EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), step.gainAfter);
  }
}

TEST_F(AudioEngineTest, UnknownIdsAreAnsweredWithoutEffect)
{
  // One capture spans all seven calls, so the single expected line also shows that the other six
  // print nothing.
  CapturedOutput output;
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(12345), 0.0f);
  EXPECT_EQ(AudioEngine::readState(12345), State::Invalid);
  EXPECT_FALSE(AudioEngine::setCurrentTime(12345, 1.0f));
  AudioEngine::setVolume(12345, 0.5f);
  AudioEngine::pause(12345);
  AudioEngine::resume(12345);
  AudioEngine::stop(12345);
  EXPECT_EQ(output.take(), "AudioEngine::getVolume-->The audio instance 12345 is non-existent\n");
}

TEST_F(AudioEngineTest, AMissingFileIsRefusedSilently)
{
  // This is a copy, so the comparison at the end covers the order of the free sources as well as
  // which ones are there.
  const std::deque<ALuint> freeBefore = impl()->readFreeSources();
  CapturedOutput output;
  EXPECT_EQ(AudioEngine::playFile(folder.path("missing.wav")), -1);
  EXPECT_EQ(output.take(), "");
  // A refused path must not leave an empty cache entry behind.
  EXPECT_FALSE(impl()->hasCache(folder.path("missing.wav")));
  EXPECT_EQ(impl()->readFreeSources(), freeBefore);
}

TEST_F(AudioEngineTest, AStoppedSourceReturnsToTheEndOfTheFreeList)
{
  const int id = playUntilPlaying(sound);
  const ALuint source = impl()->readSourceOf(id);
  AudioEngine::stop(id);
  EXPECT_EQ(AudioEngine::readState(id), State::Invalid);
  ASSERT_FALSE(impl()->readFreeSources().empty());
  // The source goes to the back of the list, behind those that were already free.
  EXPECT_EQ(impl()->readFreeSources().back(), source);
  EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  // OpenAL does not delete a buffer that is still attached to a source. Detaching it lets the
  // cache delete its buffer later.
  EXPECT_EQ(sourceInt(source, AL_BUFFER), 0);
}

TEST_F(AudioEngineTest, AFinishedSoundIsCollectedAndTheTimerStopsWithTheLastPlayer)
{
  const int id = playUntilPlaying(blip);
  EXPECT_TRUE(impl()->isUpdateScheduled());
  // 0.1 s of sound: its source stops and the next update pass forgets it.
  ASSERT_TRUE(audiotest::pumpUntil(
      [&]
      {
        // The condition does the work itself: each try runs an update pass and then looks at the
        // state. Ticking does not speed up the sound, which OpenAL plays in real time.
        audiotest::scheduler()->tick(engine::AudioEngineImpl::kUpdateInterval);
        return AudioEngine::readState(id) == State::Invalid;
      }));
  EXPECT_FALSE(impl()->isUpdateScheduled());
  const int next = AudioEngine::playFile(blip);
  ASSERT_GE(next, 0);
  // The play has to schedule the update again, or this second sound would never be collected.
  EXPECT_TRUE(impl()->isUpdateScheduled());
}

TEST_F(AudioEngineTest, AFailedDecodeLeavesTheLiveSetWithinOneUpdate)
{
  // The decoder refuses more than two channels, so this file exists and gets an id but can never
  // be played.
  const std::string six = audiotest::writeSound(folder.path("six.wav"), 44100, 6, 44100);
  engine::AudioCache* cache = impl()->preload(six, nullptr);
  const int id = AudioEngine::playFile(six);
  ASSERT_GE(id, 0);
  EXPECT_EQ(AudioEngine::readState(id), State::Starting);
  // Waits for the decoding without ticking, so the failure is already known to the cache while the
  // front end still says Starting.
  ASSERT_TRUE(audiotest::awaitCondition([cache] { return cache->loadingFinished.load(); }));
  EXPECT_EQ(AudioEngine::readState(id), State::Starting);
  audiotest::tickUpdate();
  EXPECT_EQ(AudioEngine::readState(id), State::Invalid);
  // TearDown unloads only the two sounds of the fixture, so this one is removed here.
  AudioEngine::unloadFile(six);
}

TEST_F(AudioEngineTest, SeekingAWholeSoundSetsTheSourceOffset)
{
  const int id = playUntilPlaying(sound);
  // Paused so that the offset does not run on between setting and reading it.
  AudioEngine::pause(id);
  EXPECT_TRUE(AudioEngine::setCurrentTime(id, 2.0f));
  EXPECT_NEAR(sourceFloat(impl()->readSourceOf(id), AL_SEC_OFFSET), 2.0f, 0.01f);
  // Beyond the end OpenAL refuses, which is printed, and the answer is still true.
  CapturedOutput output;
  // 10 s lies outside the 3 s sound. The expected a003 is AL_INVALID_VALUE. Only the beginning of
  // the message is compared, so text after the code does not matter.
  EXPECT_TRUE(AudioEngine::setCurrentTime(id, 10.0f));
  EXPECT_EQ(output.take().rfind(
                "E/AudioEngine-inl (632): bool engine::AudioEngineImpl::setCurrentTime(int, float): "
                "audio id = " +
                    std::to_string(id) + ", error = a003",
                0),
            0u);
}

TEST_F(AudioEngineTest, AShortLoopingSoundLoopsThroughTheSource)
{
  const int looping = playUntilPlaying(blip, true);
  const int once = playUntilPlaying(blip, false);
  // The repeat is left to OpenAL through the source's own flag, and a sound played once must have
  // it off.
  EXPECT_EQ(sourceInt(impl()->readSourceOf(looping), AL_LOOPING), AL_TRUE);
  EXPECT_EQ(sourceInt(impl()->readSourceOf(once), AL_LOOPING), AL_FALSE);
}

TEST_F(AudioEngineTest, PauseAndResumeEveryActOnTheMatchingStatesOnly)
{
  const int a = playUntilPlaying(sound);
  const int b = playUntilPlaying(sound);
  const int starting = AudioEngine::playFile(sound);
  // Paused by itself before pauseEvery. resumeEvery starts it again too, so individual pauses are
  // not told apart from the general one.
  AudioEngine::pause(b);
  AudioEngine::pauseEvery();
  EXPECT_EQ(AudioEngine::readState(a), State::Paused);
  EXPECT_EQ(AudioEngine::readState(b), State::Paused);
  EXPECT_EQ(AudioEngine::readState(starting), State::Starting);
  AudioEngine::resumeEvery();
  EXPECT_EQ(AudioEngine::readState(a), State::Playing);
  EXPECT_EQ(AudioEngine::readState(b), State::Playing);
  EXPECT_EQ(sourceInt(impl()->readSourceOf(b), AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioEngineTest, UnloadingAFileStopsItsInstancesAndDropsItsData)
{
  const int a = playUntilPlaying(sound);
  const int b = playUntilPlaying(sound);
  // An instance of a different file, which must go on playing when the first file is unloaded.
  const int other = playUntilPlaying(blip, true);
  ASSERT_TRUE(impl()->hasCache(sound));
  AudioEngine::unloadFile(sound);
  EXPECT_EQ(AudioEngine::readState(a), State::Invalid);
  EXPECT_EQ(AudioEngine::readState(b), State::Invalid);
  EXPECT_EQ(AudioEngine::readState(other), State::Playing);
  EXPECT_FALSE(impl()->hasCache(sound));
  // Playing it again decodes it again.
  const int again = playUntilPlaying(sound);
  EXPECT_TRUE(impl()->hasCache(sound));
  EXPECT_EQ(AudioEngine::readState(again), State::Playing);
}

TEST_F(AudioEngineTest, UnloadingTheEnginesCacheFirstEndsThePlayersThatBorrowIt)
{
  // Straight to the playback engine, with no front end to stop the players first.
  const int id = impl()->playFile(blip, true, 1.0f);
  ASSERT_GE(id, 0);
  // Read before the unload, because afterwards the id no longer leads to a source.
  const ALuint source = impl()->readSourceOf(id);
  impl()->unloadFile(blip);
  EXPECT_FALSE(impl()->hasCache(blip));
  // Zero is the answer for an id that has no player any more.
  EXPECT_EQ(impl()->readSourceOf(id), 0u);
  EXPECT_EQ(impl()->readFreeSources().back(), source);
  // Runs an update pass once the player and its cache are both gone.
  audiotest::tickUpdate();
}

TEST_F(AudioEngineTest, StopEveryForgetsEveryInstance)
{
  const int a = playUntilPlaying(sound);
  // Not ticked, so it is still Starting. Stopping everything has to cover such instances as well
  // as playing ones.
  const int b = AudioEngine::playFile(blip, true);
  AudioEngine::stopEvery();
  EXPECT_EQ(AudioEngine::readState(a), State::Invalid);
  EXPECT_EQ(AudioEngine::readState(b), State::Invalid);
  // All 24 sources are back, including the one of the instance that had not reached Playing.
  EXPECT_EQ(impl()->readFreeSources().size(), 24u);
  EXPECT_FALSE(impl()->isUpdateScheduled());
}

} // namespace
