// The sound manager: its table, lazy loading, the eight real sources shared by any number of
// virtual ones, the interface source and the "sound-enabled" setting, seen through a recording
// device; and one pass over real OpenAL with its silent output.
#include "game/sound/SoundManager.h"

#include "game/utils/InternedString.h"
#include "tests/game/sound/SoundTestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

using soundtest::SoundRig;

// The two rows differ in both looping and gain, so a test can tell whose settings arrived. These
// are table rows only: each test writes the sound files it needs, and a row without a file cannot
// load.
const char* const TWO_SOUNDS = R"({"sounds": [
  {"name": "click", "looping": false, "gain": 0.5},
  {"name": "engine", "looping": true, "gain": 2}
]})";

class SoundManagerTest : public ::testing::Test
{
protected:
  // Built anew for each test. The managers are locals of the test bodies and so are destroyed
  // before the settings and commands they were given. The device's refuseStopOf and pendingError
  // are static and do outlive a test, but each is cleared once it has been used.
  SoundRig rig;
};

TEST_F(SoundManagerTest, TheTableIsReadFromArtSoundsElseSounds)
{
  struct Case
  {
    bool art;
    const char* path;
  };
  for (const Case& c : {Case{true, "art/sounds/sounds.json"}, Case{false, "sounds/sounds.json"}})
  {
    SCOPED_TRACE(c.path);
    // A rig of its own for each case: the table left in art/sounds by the first round would
    // otherwise still be found in the second.
    SoundRig local;
    local.writeTable(R"({"sounds": [
      {"name": "a", "looping": true, "gain": 0.25},
      {"name": "", "looping": false, "gain": 1},
      {"name": "a", "looping": false, "gain": 9},
      {"name": "b", "looping": 1, "gain": 3},
      7
    ]})",
                     c.art);
    auto manager = local.makeManager();
    const auto& table = manager->soundTable();
    // Five elements leave two rows: the empty name and the bare 7 are dropped as nameless, and the
    // second "a" as a duplicate.
    ASSERT_EQ(table.size(), 2u);
    // The first of two rows named alike wins; "looping" is true only for JSON true.
    EXPECT_TRUE(table.at("a").looping);
    EXPECT_FLOAT_EQ(table.at("a").gain, 0.25f);
    EXPECT_FALSE(table.at("b").looping);
    EXPECT_FLOAT_EQ(table.at("b").gain, 3.0f);
    const std::vector<std::string> warnings = local.log.warnings();
    // One warning for the empty name and one for the element that is no object.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Invalid sound element: no name."), 2);
    EXPECT_TRUE(local.log.warned(std::string("In '") + c.path + "': Duplicate sound name 'a'"));
  }
}

TEST_F(SoundManagerTest, ATableWhoseSoundsIsNoArrayGivesNoSounds)
{
  // An object where the array belongs: its "name" must not be taken for a row.
  rig.writeTable(R"({"sounds": {"name": "a"}})");
  auto manager = rig.makeManager();
  EXPECT_TRUE(manager->soundTable().empty());
  EXPECT_TRUE(rig.log.warned("\"sounds\" is not an array"));
}

TEST_F(SoundManagerTest, SoundsLoadOnFirstUseAsSixteenBitMonoOrStereo)
{
  rig.writeTable(R"({"sounds": [{"name": "mono", "looping": false, "gain": 0.5},
                                {"name": "stereo", "looping": true, "gain": 2}]})");
  rig.writeSound("mono", 1, 50, true, 11025);
  rig.writeSound("stereo", 2, 40, true, 22050);
  auto manager = rig.makeManager();
  // Building the manager reads the table but no sound data; the buffers appear with the first
  // findSound of each name.
  EXPECT_TRUE(rig.record->buffers.empty());

  const sound::SoundBuffer* mono = manager->findSound("mono");
  ASSERT_NE(mono, nullptr);
  const sound::SoundBuffer* stereo = manager->findSound("stereo");
  ASSERT_NE(stereo, nullptr);
  // A repeated request returns the same object, and the count of two below shows that it made no
  // further buffer.
  EXPECT_EQ(manager->findSound("mono"), mono);
  ASSERT_EQ(rig.record->buffers.size(), 2u);

  const soundtest::RecordedBuffer& m = rig.record->buffers.at(mono->buffer);
  EXPECT_EQ(m.channels, 1);
  EXPECT_EQ(m.frequency, 11025);
  // 50 frames of one 2-byte sample give 100 bytes; the stereo file's 40 frames of two samples give
  // 160.
  EXPECT_EQ(m.bytes, 100u);
  EXPECT_EQ(mono->size, 100u);
  EXPECT_FALSE(mono->looping);
  EXPECT_FLOAT_EQ(mono->gain, 0.5f);
  const soundtest::RecordedBuffer& s = rig.record->buffers.at(stereo->buffer);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.bytes, 160u);
  EXPECT_TRUE(stereo->looping);
  // Interleaved in file order, channel by channel.
  for (int frame : {0, 17, 39})
  {
    // Frame 17 sits at samples 34 and 35. sampleAt gives 17 * 37 - 10000 = -9371 for the left one
    // and 1000 more, -8371, for the right, so swapped channels or a shifted start would show.
    EXPECT_EQ(s.samples[static_cast<std::size_t>(frame * 2)], soundtest::sampleAt(frame, 0));
    EXPECT_EQ(s.samples[static_cast<std::size_t>(frame * 2 + 1)], soundtest::sampleAt(frame, 1));
  }
  EXPECT_TRUE(rig.log.warnings().empty());
}

TEST_F(SoundManagerTest, SoundsThatCannotLoadAreReportedOnceAndNeverTriedAgain)
{
  rig.writeTable(R"({"sounds": [{"name": "six", "looping": false, "gain": 1},
                                {"name": "missing", "looping": false, "gain": 1},
                                {"name": "junk", "looping": false, "gain": 1}]})");
  // Three ways to fail: a readable file with too many channels, a file that does not exist
  // (nothing is written for "missing") and one that is no sound at all.
  rig.writeSound("six", 6, 10);
  rig.folder.writeFile("art/sounds/junk.pcm", "this is not a sound file at all");
  auto manager = rig.makeManager();
  struct Case
  {
    const char* name;
    std::string warning;
  };
  const Case cases[] = {
      {"six", "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo"},
      {"missing", "Missing sound file: " + rig.folder.path("art/sounds/missing.pcm")},
      {"junk", "MyGetOpenALAudioData: ExtAudioFileOpenURL: Error "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    rig.log.clear();
    EXPECT_EQ(manager->findSound(c.name), nullptr);
    EXPECT_TRUE(rig.log.warned(c.warning));
    // A file that exists but yields no data gives a warning with the cause and then an error
    // naming the sound. A missing file ends at its warning.
    const bool needsNullData = std::string(c.name) != "missing";
    EXPECT_EQ(rig.log.errors().size(), needsNullData ? 1u : 0u);
    if (needsNullData)
    {
      EXPECT_EQ(rig.log.errors()[0], std::string("Null data returned when loading sound '") + c.name + "'.");
    }
    rig.log.clear();
    // The refusal is remembered by name, so a sound requested again and again does not fill the
    // log.
    EXPECT_EQ(manager->findSound(c.name), nullptr);
    EXPECT_EQ(rig.log.count(), 0u) << "a failed sound is refused silently";
  }
  EXPECT_TRUE(rig.record->buffers.empty());
}

TEST_F(SoundManagerTest, ADeviceErrorPendingAtLoadingRefusesTheSound)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  auto manager = rig.makeManager();
  // Left for the next takeError, which hands it out once and resets it to 0.
  soundtest::RecordingSoundDevice::pendingError = 40963;
  EXPECT_EQ(manager->findSound("click"), nullptr);
  EXPECT_EQ(rig.log.errors(), std::vector<std::string>{"Error loading sound: 40963"});
  // The device has no error left by now, so this second refusal comes from the remembered failure.
  EXPECT_EQ(manager->findSound("click"), nullptr);
  // Holds whether the buffer was never made or was deleted again; either way none is left behind.
  EXPECT_TRUE(rig.record->buffers.empty());
}

TEST_F(SoundManagerTest, ANameWithoutRowIsReportedOnEveryRequest)
{
  rig.writeTable(TWO_SOUNDS);
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  // Unlike a sound that failed to load, a name missing from the table is not remembered: both
  // rounds must warn.
  for (int i = 0; i < 2; ++i)
  {
    rig.log.clear();
    EXPECT_FALSE(source->setSound("nothing"));
    EXPECT_EQ(rig.log.warnings(),
              std::vector<std::string>{"No sound buffer configuration with name 'nothing'."});
  }
  // An empty list asks for the empty name.
  rig.log.clear();
  EXPECT_FALSE(source->setRandomSound({}));
  EXPECT_EQ(rig.log.warnings(), std::vector<std::string>{"No sound buffer configuration with name ''."});
  // Without a sound, play must neither mark the source as started nor take one of the real
  // sources.
  source->play();
  EXPECT_FALSE(source->isStarted());
  EXPECT_EQ(manager->busyRealSources(), 0);
}

TEST_F(SoundManagerTest, PlaySetsTheSourceUpInOrderAndTakesTheTablesGainAndLooping)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("engine");
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  ASSERT_TRUE(source->setSound("engine"));
  // No real source is held yet. The virtual source keeps these values and hands them over in play.
  source->setPositionAndVelocity({3, 4, 0}, {1, 0, 0});
  source->setPitch(1.5f);
  // Drops the calls made so far, among them the creation of the real sources, so that the list
  // holds just what play does.
  rig.record->calls.clear();
  source->play();
  ASSERT_TRUE(source->hasSource());
  const std::string id = std::to_string(source->source());
  // Play comes last: a real source is shared, and started earlier it would be heard with the
  // settings of its previous user.
  const std::vector<std::string> expected = {"buffer " + id,   "position " + id, "velocity " + id,
                                             "pitch " + id,    "gain " + id,     "looping " + id,
                                             "relative " + id, "play " + id};
  EXPECT_EQ(rig.record->calls, expected);
  // A reference into a std::map stays valid while its entry exists, so the later changes are seen
  // through it without another lookup.
  const soundtest::RecordedSource& real = rig.record->sources.at(source->source());
  EXPECT_FLOAT_EQ(real.gain, 2.0f);
  EXPECT_TRUE(real.looping);
  EXPECT_FLOAT_EQ(real.pitch, 1.5f);
  EXPECT_FLOAT_EQ(real.position.x, 3.0f);
  EXPECT_TRUE(source->isPlaying());

  // Started and holding a real source: changes reach it at once.
  source->setGain(0.75f);
  source->setPositionAndVelocity({5, 6, 7}, {});
  EXPECT_FLOAT_EQ(real.gain, 0.75f);
  EXPECT_FLOAT_EQ(real.position.z, 7.0f);
  // A second play of a started source does nothing.
  source->play();
  // The counter tells a second start from the first, which the playing flag alone could not.
  EXPECT_EQ(real.plays, 1);
}

TEST_F(SoundManagerTest, ANinthSoundIsSilentUntilOneOfTheEightStops)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  auto manager = rig.makeManager();
  std::vector<sound::VirtualSoundSource*> sources;
  // One more than the eight real sources, all with the same sound: one buffer serves many sources.
  for (int i = 0; i < 9; ++i)
  {
    sources.push_back(manager->acquireVirtualSource());
    ASSERT_TRUE(sources.back()->setSound("click"));
    sources.back()->play();
  }
  // The ninth play finds no free real source. It neither fails nor takes one from an earlier
  // sound.
  EXPECT_EQ(rig.record->playing(), 8);
  EXPECT_TRUE(sources[8]->isStarted()) << "a source without a real one counts as started";
  EXPECT_FALSE(sources[8]->hasSource());
  EXPECT_FALSE(sources[8]->isPlaying());

  // The ninth is not queued: it stays silent when a real source frees up.
  sources[3]->stop();
  EXPECT_EQ(rig.record->playing(), 7);
  EXPECT_FALSE(sources[8]->hasSource());
  // The next play is heard.
  sources[8]->stop();
  sources[8]->play();
  EXPECT_TRUE(sources[8]->isPlaying());
  EXPECT_EQ(rig.record->playing(), 8);
}

TEST_F(SoundManagerTest, AFinishedSoundHoldsItsRealSourceUntilStopped)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  ASSERT_TRUE(source->setSound("click"));
  source->play();
  // Clears the playing flags in the record, as when the data runs out. The manager is not told;
  // isPlaying finds out by asking the device.
  rig.record->finishAll();
  EXPECT_FALSE(source->isPlaying());
  // The end of a sound frees nothing by itself. A caller that never stops its finished sounds uses
  // up the eight real sources.
  EXPECT_EQ(manager->busyRealSources(), 1);
  source->stop();
  EXPECT_EQ(manager->busyRealSources(), 0);
}

TEST_F(SoundManagerTest, ARealSourceThatRefusesToStopIsReplaced)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  ASSERT_TRUE(source->setSound("click"));
  source->play();
  // Read before the stop, after which the virtual source no longer holds this id.
  const uint32_t broken = source->source();
  // Makes the device answer false to the next stop of this id, once.
  soundtest::RecordingSoundDevice::refuseStopOf = broken;
  source->stop();
  // The refusing source is deleted rather than put back among the free ones, where a later sound
  // would get it.
  EXPECT_EQ(rig.record->deletedSources, std::vector<uint32_t>{broken});
  EXPECT_EQ(manager->busyRealSources(), 0);
  // Eight real sources still serve: the replacement is free and usable.
  std::vector<sound::VirtualSoundSource*> sources;
  for (int i = 0; i < 8; ++i)
  {
    sources.push_back(manager->acquireVirtualSource());
    sources.back()->setSound("click");
    sources.back()->play();
    // The device numbers its sources upwards and never reuses an id, so meeting the old id here
    // would mean the deleted source was still handed out.
    EXPECT_NE(sources.back()->source(), broken);
  }
  EXPECT_EQ(rig.record->playing(), 8);
}

TEST_F(SoundManagerTest, VirtualSourcesAreReusedLastFreedFirstWithPitchAndRelativeReset)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* first = manager->acquireVirtualSource();
  sound::VirtualSoundSource* second = manager->acquireVirtualSource();
  second->setSound("click");
  second->setPitch(2.0f);
  second->setRelative(true);
  // Set after setSound, which brings the table's gain of 0.5 with it; the later value lasts
  // through play.
  second->setGain(0.1f);
  second->play();
  // The order matters: the source given back last is handed out first, so "second" must come out
  // before "first".
  manager->relinquishVirtualSource(first);
  manager->relinquishVirtualSource(second);
  EXPECT_EQ(manager->busyRealSources(), 0) << "relinquishing stops the source";
  sound::VirtualSoundSource* again = manager->acquireVirtualSource();
  EXPECT_EQ(again, second);
  EXPECT_FLOAT_EQ(again->pitch(), 1.0f);
  EXPECT_FALSE(again->relative());
  // A caller that relies on a gain must set it or choose a sound again, as the previous user's
  // value is still there.
  EXPECT_FLOAT_EQ(again->gain(), 0.1f) << "everything else stays as it was left";
  EXPECT_EQ(manager->acquireVirtualSource(), first);
  // Both returned sources are in use again, so this one has to be another.
  EXPECT_NE(manager->acquireVirtualSource(), first);
}

TEST_F(SoundManagerTest, RelinquishingASourceThatIsNotActiveChangesNothing)
{
  rig.writeTable(TWO_SOUNDS);
  auto manager = rig.makeManager();
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  manager->relinquishVirtualSource(source);
  rig.log.clear();
  // The repeat and the null pointer are each refused with a warning, which makes the two expected
  // below.
  manager->relinquishVirtualSource(source);
  manager->relinquishVirtualSource(nullptr);
  EXPECT_EQ(rig.log.warnings(), std::vector<std::string>(2, "Could not relinquish a virtual sound source."));
  // Given back once, handed out once.
  EXPECT_EQ(manager->acquireVirtualSource(), source);
  EXPECT_NE(manager->acquireVirtualSource(), source);
}

TEST_F(SoundManagerTest, ASecondInterfaceSoundCutsTheFirstOff)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  rig.writeSound("engine");
  auto manager = rig.makeManager();
  // Interface sounds share one source, so at most one of them is heard at a time.
  manager->playSound("click");
  ASSERT_EQ(rig.record->playing(), 1);
  rig.record->calls.clear();
  // Through the command, as windows play it.
  ASSERT_TRUE(rig.commands.runText("playSound(\"engine\");"));
  ASSERT_GE(rig.record->calls.size(), 2u);
  // A match at position 0 means "starts with". The old sound has to stop before anything else is
  // set, and the new one starts after all its settings.
  EXPECT_EQ(rig.record->calls[0].rfind("stop ", 0), 0u) << rig.record->calls[0];
  EXPECT_EQ(rig.record->calls.back().rfind("play ", 0), 0u);
  EXPECT_EQ(rig.record->playing(), 1);
  const auto playing = std::find_if(rig.record->sources.begin(), rig.record->sources.end(),
                                    [](const auto& entry) { return entry.second.playing; });
  EXPECT_TRUE(playing->second.relative) << "interface sounds play at the listener";
  EXPECT_FLOAT_EQ(playing->second.position.x, 0.0f);
  // Looping comes from the row of "engine"; "click" does not loop, so the setting was replaced
  // along with the sound.
  EXPECT_TRUE(playing->second.looping);
}

TEST_F(SoundManagerTest, WithSoundDisabledASourceIsSetUpButNotStarted)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  // Set before the manager is built, so its starting value is tested here and the change while it
  // runs further down.
  rig.config.setBool("sound-enabled", false);
  auto manager = rig.makeManager();
  EXPECT_FALSE(manager->isEnabled());
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  source->setSound("click");
  rig.record->calls.clear();
  source->play();
  EXPECT_TRUE(source->hasSource());
  // The seven settings that play makes, from buffer to relative, without the final "play".
  EXPECT_EQ(rig.record->calls.size(), 7u);
  EXPECT_EQ(rig.record->playing(), 0);

  rig.log.clear();
  rig.config.setBool("sound-enabled", true);
  EXPECT_TRUE(manager->isEnabled());
  EXPECT_EQ(rig.log.at(LOG_LEVEL_INFO),
            std::vector<std::string>{"SoundManager: Config Changed: sound-enabled"});
  // The setting is consulted when a sound is played. After a stop, the same source with the same
  // sound is heard.
  source->stop();
  source->play();
  EXPECT_EQ(rig.record->playing(), 1);
  // Turning sound off does not stop what already plays.
  rig.config.setBool("sound-enabled", false);
  EXPECT_EQ(rig.record->playing(), 1);
}

TEST_F(SoundManagerTest, WithoutADeviceEverySoundIsSilent)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("click");
  // The device's open answers false, the manager's sign that there is none.
  auto manager = rig.makeManager(false);
  EXPECT_FALSE(manager->hasDevice());
  EXPECT_EQ(rig.log.warnings(), std::vector<std::string>{"Cannot open audio device."});
  // The table file is there, but without a device it is not kept.
  EXPECT_TRUE(manager->soundTable().empty());
  rig.log.clear();
  manager->playSound("click");
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  // With a device, a name that has no row is warned about. Here the same request fails without a
  // word.
  EXPECT_FALSE(source->setSound("click"));
  source->play();
  EXPECT_FALSE(source->isPlaying());
  manager->setListenerPosition({1, 2, 6});
  // The device's warning is the only one: a battle without sound asks for many sounds.
  EXPECT_TRUE(rig.log.warnings().empty()) << rig.log.warnings().front();
  EXPECT_TRUE(rig.record->sources.empty());
}

TEST_F(SoundManagerTest, RandomSoundsDrawFromTheWholeList)
{
  rig.writeTable(R"({"sounds": [{"name": "a", "looping": false, "gain": 1},
                                {"name": "b", "looping": false, "gain": 1},
                                {"name": "c", "looping": false, "gain": 1}]})");
  rig.writeSound("a");
  rig.writeSound("b");
  rig.writeSound("c");
  auto manager = rig.makeManager();
  const sound::VirtualSoundSource::Names names = {z2d::utils::InternedString::intern("a"),
                                                  z2d::utils::InternedString::intern("b"),
                                                  z2d::utils::InternedString::intern("c")};
  sound::VirtualSoundSource* source = manager->acquireVirtualSource();
  std::set<uint32_t> buffers;
  // With even, independent draws, one given name stays out of all 60 rounds with a chance of
  // (2/3)^60, about 3 in 10^11, so the test does not fail by bad luck.
  for (int i = 0; i < 60; ++i)
  {
    ASSERT_TRUE(source->setRandomSound(names));
    // There is no stop between the rounds. Three different buffers are seen only if a new sound
    // gets through to the real source while an earlier one still holds it.
    source->play();
    buffers.insert(rig.record->sources.at(source->source()).buffer);
  }
  EXPECT_EQ(buffers.size(), 3u);
}

// Real OpenAL on its silent output: the device opens, the sources take the settings.
TEST_F(SoundManagerTest, OnOpenALTheSourcesCarryTheirSettings)
{
  rig.writeTable(TWO_SOUNDS);
  rig.writeSound("engine", 2, 4000);
  // Built without a recording device, so the manager opens OpenAL itself. The al calls below act
  // on the context current in this process and need the manager alive.
  sound::SoundManager manager(rig.config, rig.commands);
  ASSERT_TRUE(manager.hasDevice());
  sound::VirtualSoundSource* source = manager.acquireVirtualSource();
  // "engine" loops, so its half second of data (4000 frames at 8000 Hz) cannot run out before
  // isPlaying is asked.
  ASSERT_TRUE(source->setSound("engine"));
  source->setPitch(0.5f);
  source->play();
  ASSERT_TRUE(source->hasSource());
  ALint buffer = 0;
  // Reads back which buffer is attached, and the buffer then tells its channel count: the stereo
  // data arrived as stereo.
  alGetSourcei(source->source(), AL_BUFFER, &buffer);
  ALint channels = 0;
  alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
  EXPECT_EQ(channels, 2);
  ALfloat gain = 0.0f;
  ALfloat pitch = 0.0f;
  // AL_GAIN reads back the value that was set, not the loudness after distance and limits, so 2 is
  // expected as it stands in the table.
  alGetSourcef(source->source(), AL_GAIN, &gain);
  alGetSourcef(source->source(), AL_PITCH, &pitch);
  EXPECT_FLOAT_EQ(gain, 2.0f);
  EXPECT_FLOAT_EQ(pitch, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  ALint model = 0;
  model = alGetInteger(AL_DISTANCE_MODEL);
  // This is also OpenAL's default model, so the check fails only if something selects another one.
  EXPECT_EQ(model, AL_INVERSE_DISTANCE_CLAMPED);
  source->stop();
  EXPECT_FALSE(source->isPlaying());
}

} // namespace
