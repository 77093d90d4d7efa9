// The music-and-effects facade over the audio front end.
#include "engine/device/audio/SimpleAudioEngine.h"
#include "engine/device/audio/AudioEngine.h"
#include "engine/device/audio/AudioEngineImpl.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

namespace
{

using engine::AudioEngine;
using legacyaudio::SimpleAudioEngine;
using State = engine::AudioEngine::InstanceState;
using audiotest::CapturedOutput;

// Both sounds are decoded before each test begins, so a play needs only one tick of the scheduler
// to be reported as playing. The music lasts 3 s and the effect 1 s, so tests that need an effect
// to keep sounding play it looped.
class SimpleAudioEngineTest : public audiotest::AudioTest
{
protected:
  void SetUp() override
  {
    audiotest::AudioTest::SetUp();
    music = audiotest::writeSound(folder.path("music.wav"), 22050, 2, 3 * 22050);
    effect = audiotest::writeSound(folder.path("effect.wav"), 22050, 1, 22050);
    ASSERT_TRUE(preloadAndWait(music));
    ASSERT_TRUE(preloadAndWait(effect));
  }
  void TearDown() override
  {
    // The facade is shared by the whole process, so a changed effects volume would carry over into
    // the next test.
    facade->assignEffectsVolume(1.0f);
    audiotest::AudioTest::TearDown();
    // Unloading follows the base class's stop and gives the next test a fresh decode of its own
    // files.
    AudioEngine::unloadFile(music);
    AudioEngine::unloadFile(effect);
  }

  // A single tick with no time step runs the queued main-thread functions, among them the one that
  // makes a started sound count as playing. It is enough only for sounds that are already decoded.
  static void settle() { audiotest::scheduler()->tick(0.0f); }

  SimpleAudioEngine* facade = SimpleAudioEngine::shared();
  testsupport::TempFolder folder{"audio"};
  std::string music;
  std::string effect;
};

TEST_F(SimpleAudioEngineTest, TheSharedFacadeIsOneInstance)
{
  EXPECT_NE(facade, nullptr);
  EXPECT_EQ(SimpleAudioEngine::shared(), facade);
}

TEST_F(SimpleAudioEngineTest, MusicOperationsMapToTheMusicId)
{
  facade->playMusic(music.c_str(), true);
  EXPECT_TRUE(facade->willPlayMusic());
  // The id exists as soon as the play is accepted, but the state changes to playing only on the
  // next tick.
  EXPECT_FALSE(facade->isMusicPlaying());
  settle();
  ASSERT_TRUE(facade->isMusicPlaying());
  EXPECT_FLOAT_EQ(facade->readMusicVolume(), 1.0f);
  facade->assignMusicVolume(0.4f);
  EXPECT_FLOAT_EQ(facade->readMusicVolume(), 0.4f);

  facade->pauseMusic();
  EXPECT_FALSE(facade->isMusicPlaying());
  // Rewinding while paused must not disturb the pause or the later resume.
  facade->rewindMusic();
  facade->resumeMusic();
  EXPECT_TRUE(facade->isMusicPlaying());

  // Stopping keeps the id, so the facade still "will play" music while the front end has forgotten it.
  facade->stopMusic(false);
  EXPECT_TRUE(facade->willPlayMusic());
  EXPECT_FALSE(facade->isMusicPlaying());
  EXPECT_TRUE(AudioEngine::readEngine()->hasCache(music));
  // Releasing the data drops the decoded music; playing it again decodes it again.
  facade->playMusic(music.c_str(), false);
  facade->stopMusic(true);
  // The music is stopped and its data released without a tick in between, so this also covers a
  // sound that has not yet been reported as playing.
  EXPECT_FALSE(AudioEngine::readEngine()->hasCache(music));
  facade->playMusic(music.c_str(), false);
  // The cache entry exists as soon as the play is accepted, while the samples are still being
  // decoded. That is why the next line pumps instead of settling once.
  EXPECT_TRUE(AudioEngine::readEngine()->hasCache(music));
  ASSERT_TRUE(audiotest::pumpUntil([&] { return facade->isMusicPlaying(); }));
}

TEST_F(SimpleAudioEngineTest, ARefusedMusicLeavesNoIdAndItsOperationsDoNothing)
{
  facade->playMusic(folder.path("missing.wav").c_str(), true);
  EXPECT_FALSE(facade->willPlayMusic());
  // The capture starts after the refused play, so it holds only what the operations below print.
  CapturedOutput output;
  facade->pauseMusic();
  facade->resumeMusic();
  facade->rewindMusic();
  facade->assignMusicVolume(0.5f);
  facade->stopMusic(false);
  EXPECT_FALSE(facade->isMusicPlaying());
  EXPECT_FLOAT_EQ(facade->readMusicVolume(), 0.0f);
  // The whole output is compared, which shows that the other operations stay silent. Only reading
  // the volume reaches the front end, with the id -1.
  EXPECT_EQ(output.take(), "AudioEngine::getVolume-->The audio instance -1 is non-existent\n");
}

TEST_F(SimpleAudioEngineTest, EffectsStartAtTheEffectsVolumeOfTheirTime)
{
  const std::uint32_t before = facade->playSound(effect.c_str(), false, 1.0f, 0.0f, 1.0f);
  facade->assignEffectsVolume(0.5f);
  EXPECT_FLOAT_EQ(facade->readEffectsVolume(), 0.5f);
  // Pitch, pan and gain change nothing.
  const std::uint32_t after = facade->playSound(effect.c_str(), false, 2.0f, -1.0f, 0.1f);
  // The first effect keeps the volume it started with; the later change applies only to effects
  // started after it.
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(static_cast<int>(before)), 1.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(static_cast<int>(after)), 0.5f);
  // Stored as given; the front end clamps each new effect.
  facade->assignEffectsVolume(2.0f);
  EXPECT_FLOAT_EQ(facade->readEffectsVolume(), 2.0f);
  const std::uint32_t loud = facade->playSound(effect.c_str(), false, 1.0f, 0.0f, 1.0f);
  // The facade holds 2.0, yet the instance plays at 1.0.
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(static_cast<int>(loud)), 1.0f);
  // The front end's -1 for a refused play turns into 0xFFFFFFFF in the facade's unsigned id.
  EXPECT_EQ(facade->playSound(folder.path("missing.wav").c_str(), false, 1.0f, 0.0f, 1.0f), 0xFFFFFFFFu);
}

TEST_F(SimpleAudioEngineTest, EffectOperationsMapToTheirIds)
{
  // Both effects loop, so neither can end by itself and pass for a stopped one.
  const std::uint32_t a = facade->playSound(effect.c_str(), true, 1.0f, 0.0f, 1.0f);
  const std::uint32_t b = facade->playSound(effect.c_str(), true, 1.0f, 0.0f, 1.0f);
  settle();
  facade->pauseSound(a);
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(a)), State::Paused);
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(b)), State::Playing);
  facade->resumeSound(a);
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(a)), State::Playing);
  facade->stopSound(b);
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(b)), State::Invalid);
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(a)), State::Playing);
  facade->unloadSound(effect.c_str());
  // Unloading a sound also ends the instances still playing it.
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(a)), State::Invalid);
  EXPECT_FALSE(AudioEngine::readEngine()->hasCache(effect));
  facade->preloadSound(effect.c_str());
  // Checked without pumping: a preload registers the cache at once and does not wait for the
  // decoding.
  EXPECT_TRUE(AudioEngine::readEngine()->hasCache(effect));
}

TEST_F(SimpleAudioEngineTest, TheAllSoundsOperationsIncludeTheMusic)
{
  facade->playMusic(music.c_str(), true);
  const std::uint32_t effectId = facade->playSound(effect.c_str(), true, 1.0f, 0.0f, 1.0f);
  // One tick is enough for both sounds, since it runs everything queued so far.
  settle();
  ASSERT_TRUE(facade->isMusicPlaying());
  facade->pauseAllSounds();
  EXPECT_FALSE(facade->isMusicPlaying());
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(effectId)), State::Paused);
  facade->resumeAllSounds();
  EXPECT_TRUE(facade->isMusicPlaying());
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(effectId)), State::Playing);
  facade->stopAllSounds();
  EXPECT_FALSE(facade->isMusicPlaying());
  EXPECT_EQ(AudioEngine::readState(static_cast<int>(effectId)), State::Invalid);
}

TEST_F(SimpleAudioEngineTest, PreloadingAnEffectLeavesTheMusicPathAlone)
{
  // Undoes the fixture's preloads, so the caches found below come from the facade's own calls.
  AudioEngine::unloadFile(music);
  AudioEngine::unloadFile(effect);
  facade->preloadMusic(music.c_str());
  facade->preloadSound(effect.c_str());
  EXPECT_TRUE(AudioEngine::readEngine()->hasCache(music));
  // Releasing the music's data drops the music path's cache, not the effect's.
  facade->stopMusic(true);
  EXPECT_FALSE(AudioEngine::readEngine()->hasCache(music));
  EXPECT_TRUE(AudioEngine::readEngine()->hasCache(effect));
}

} // namespace
