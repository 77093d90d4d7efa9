// The editor's components: the extension record with its action tag, and the audio component read
// from JSON or binary JSON editor data, which starts music at once, preloads effects and silences every
// sound when its node leaves the stage.
#include "engine/device/audio/AudioEngine.h"
#include "engine/device/audio/AudioEngineImpl.h"
#include "engine/device/audio/SimpleAudioEngine.h"
#include "engine/editor/ActionTimelineData.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/ComAudio.h"
#include "engine/editor/ComExtensionData.h"
#include "engine/editor/EditorComponentData.h"
#include "engine/runtime/Scheduler.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{

using editor::ComAudio;
using editor::EditorComponentData;

// A short silent mono 16-bit WAV file.
std::string silentWav()
{
  // At the 22050 Hz written below, 2205 samples last a tenth of a second.
  const std::uint32_t samples = 2205;
  std::string wav = "RIFF";
  // Writes four bytes, lowest first, whatever the byte order of the machine, as WAV requires:
  // 22050 is 0x5622 and becomes 22 56 00 00.
  const auto word = [&wav](std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto half = [&wav](std::uint16_t v)
  {
    wav.push_back(static_cast<char>(v));
    wav.push_back(static_cast<char>(v >> 8));
  };
  // The RIFF size counts what follows its own eight bytes: 36 bytes of header plus 4410 of samples
  // make 4446, for a file of 4454 bytes.
  word(36 + samples * 2);
  wav += "WAVEfmt ";
  // The format chunk is 16 bytes long: PCM, one channel, 22050 samples a second, 44100 bytes a
  // second, 2 bytes per sample frame, 16 bits. Changing the rate or width means changing the
  // derived values with it.
  word(16);
  half(1);
  half(1);
  word(22050);
  word(44100);
  half(2);
  half(16);
  wav += "data";
  word(samples * 2);
  wav.append(samples * 2, '\0');
  return wav;
}

TEST(ComExtensionDataTest, AFreshRecordHasActionTagZeroAndNoCustomProperty)
{
  // There is no fixture here to supply a release pool, so the test keeps one of its own for the
  // objects that make hands out.
  engine::DeferredReleasePool pool("extension data test");
  editor::ComExtensionData* data = editor::ComExtensionData::make();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->readName(), "ComExtensionData");
  EXPECT_EQ(data->readActionTag(), 0);
  EXPECT_EQ(data->readCustomProperty(), "");
  data->assignActionTag(42);
  data->assignCustomProperty("p");
  EXPECT_EQ(data->readActionTag(), 42);
  EXPECT_EQ(data->readCustomProperty(), "p");

  editor::timeline::ActionTimelineData* tag = editor::timeline::ActionTimelineData::make(7);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->readActionTag(), 7);
}

class ComAudioTest : public editortest::EditorFixture
{
protected:
  // No sound card in tests: the audio library's silent output, chosen before it first opens a device.
  static void SetUpTestSuite() { ::setenv("ALSOFT_DRIVERS", "null", 1); }

  void SetUp() override
  {
    EditorFixture::SetUp();
    writeBytes("sound/click.wav", silentWav());
  }
  void TearDown() override
  {
    // The facade is shared by the whole process, so music left running would break a later check
    // that none is playing.
    legacyaudio::SimpleAudioEngine::shared()->stopMusic(true);
    legacyaudio::SimpleAudioEngine::shared()->stopAllSounds();
    EditorFixture::TearDown();
  }

  // The data record only borrows the parsed document, which is local to this function, so the
  // pointer is good for the length of the call.
  static bool readJson(ComAudio* audio, const char* text)
  {
    rapidjson::Document json;
    json.Parse(text);
    EditorComponentData data;
    data.json = &json;
    return audio->readFromData(&data);
  }

  // A binary record: children 0..5, the file object at 4 with path and resource type.
  static std::vector<std::uint8_t> binaryRecord(const std::string& className, const std::string& name,
                                                const std::string& path, const std::string& type,
                                                const std::string& loop)
  {
    binaryjsontest::DocumentWriter w;
    // The order of these members matters: the nodes below refer to them by index, so "name" is 2
    // and "loop" is 5.
    const int audio = w.objectClass("ComAudio", {{'S', "__type"},
                                                 {'S', "classname"},
                                                 {'S', "name"},
                                                 {'O', "enabled"},
                                                 {'Q', "fileData"},
                                                 {'T', "loop"}});
    const int file = w.objectClass("FileData", {{'S', "path"}, {'S', "plistFile"}, {'T', "resourceType"}});
    const auto a = static_cast<std::int16_t>(audio);
    const auto f = static_cast<std::int16_t>(file);
    // A node gives its class, its member index or -1 for an object, its child count, its text and
    // the place of its children. That last field stays 0 until patchChildren fills it in.
    const std::uint32_t root = w.nodes({{a, -1, 6, w.text(""), 0}});
    const std::uint32_t members = w.nodes({{a, 0, 0, w.text("ComAudio"), 0},
                                           {a, 1, 0, w.text(className), 0},
                                           {a, 2, 0, w.text(name), 0},
                                           {a, 3, 0, w.text("1"), 0},
                                           {f, -1, 3, w.text("fileData"), 0},
                                           {a, 5, 0, w.text(loop), 0}});
    const std::uint32_t fileMembers =
        w.nodes({{f, 0, 0, w.text(path), 0}, {f, 1, 0, w.text(""), 0}, {f, 2, 0, w.text(type), 0}});
    w.patchChildren(root, members);
    // Nodes are 16 bytes apart, so members + 64 is the node at index 4, the file object. Moving it
    // within the list means changing this factor.
    w.patchChildren(members + 4 * 16, fileMembers);
    return w.bytes(false);
  }

  static bool readBinary(ComAudio* audio, const std::vector<std::uint8_t>& bytes)
  {
    editor::BinaryJsonDocument document;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns bool.
    EXPECT_TRUE(document.prepare(bytes.data(), bytes.size()));
    EditorComponentData data;
    data.node = document.root();
    data.document = &document;
    const bool read = audio->readFromData(&data);
    document.releasePayload();
    return read;
  }
};

TEST_F(ComAudioTest, JsonDataWithoutItsRequiredPartsReadsAsFalse)
{
  // The cases in order: no class name, no file object, a null one, no resource type, type 1
  // instead of 0, no path, an empty path, and an unknown class name.
  const char* cases[] = {
      R"({"name": "n", "fileData": {"path": "sound/click.wav", "resourceType": 0}})",
      R"({"classname": "EngineComAudio", "name": "n"})",
      R"({"classname": "EngineComAudio", "fileData": null})",
      R"({"classname": "EngineComAudio", "fileData": {"path": "sound/click.wav"}})",
      R"({"classname": "EngineComAudio", "fileData": {"path": "sound/click.wav", "resourceType": 1}})",
      R"({"classname": "EngineComAudio", "fileData": {"resourceType": 0}})",
      R"({"classname": "EngineComAudio", "fileData": {"path": "", "resourceType": 0}})",
      R"({"classname": "Other", "fileData": {"path": "sound/click.wav", "resourceType": 0}})",
  };
  for (const char* text : cases)
  {
    SCOPED_TRACE(text);
    ComAudio* audio = ComAudio::make();
    EXPECT_FALSE(readJson(audio, text));
    // A refused read must also leave the component without a path, even where the record did name
    // an existing file.
    EXPECT_EQ(audio->readFilePath(), "");
  }
  EXPECT_FALSE(ComAudio::make()->readFromData(nullptr));
  // A record with neither JSON nor a binary node set is refused just like the null pointer above.
  EditorComponentData empty;
  EXPECT_FALSE(ComAudio::make()->readFromData(&empty));
}

TEST_F(ComAudioTest, AnEffectIsOnlyPreloadedAndMusicStartsWhileItIsRead)
{
  legacyaudio::SimpleAudioEngine* facade = legacyaudio::SimpleAudioEngine::shared();
  // The facade remembers the last music of the process, which an earlier run may have played.
  const bool musicBefore = facade->willPlayMusic();
  ComAudio* effect = ComAudio::make();
  ASSERT_TRUE(readJson(effect, R"({"classname": "EngineComAudio", "name": "click", "loop": 1,
                                   "fileData": {"path": "sound/click.wav", "resourceType": 0}})"));
  EXPECT_EQ(effect->readName(), "click");
  // The component stores the full path inside the bundle, not the relative one from the record.
  EXPECT_EQ(effect->readFilePath(), folder.path("sound/click.wav"));
  EXPECT_FALSE(effect->readLoop()); // effects never loop from editor data
  EXPECT_EQ(facade->willPlayMusic(), musicBefore);
  EXPECT_FALSE(facade->isMusicPlaying());

  ComAudio* music = ComAudio::make();
  ASSERT_TRUE(readJson(music, R"({"classname": "EngineBackgroundAudio", "loop": 1,
                                  "fileData": {"path": "sound/click.wav", "resourceType": 0}})"));
  EXPECT_EQ(music->readName(), "EngineBackgroundAudio"); // no name: the class name
  EXPECT_TRUE(music->readLoop());
  EXPECT_TRUE(facade->willPlayMusic());
  // The music starts on the main thread once its file has loaded.
  // The audio engine runs on the scheduler of the Director it started under, which an earlier test
  // may have ended: that one is ticked too.
  for (int i = 0; i < 2000 && !facade->isMusicPlaying(); ++i)
  {
    // A tick of zero seconds runs the work waiting on the scheduler without moving time forward.
    director->readScheduler()->tick(0.0f);
    engine::AudioEngineImpl* audio = engine::AudioEngine::readEngine();
    // The second scheduler is ticked only when it differs from the Director's, so one shared by
    // both is not ticked twice in a round.
    if (audio != nullptr && audio->readScheduler() != nullptr &&
        audio->readScheduler() != director->readScheduler())
    {
      audio->readScheduler()->tick(0.0f);
    }
    // Gives the loading time to finish between ticks. With 2000 rounds of at least a millisecond,
    // the wait lasts two seconds or more before the check below fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(facade->isMusicPlaying());

  // Any audio component whose node leaves the stage silences everything, the music included.
  engine::Node* node = engine::Node::make();
  node->attachComponent(effect);
  // Called directly, since the node was not put on a stage. The component is the effect, which did
  // not start the music, yet the music stops.
  effect->ownerLeftStage();
  EXPECT_FALSE(facade->isMusicPlaying());
}

TEST_F(ComAudioTest, BinaryDataIsReadByPosition)
{
  ComAudio* effect = ComAudio::make();
  ASSERT_TRUE(readBinary(effect, binaryRecord("EngineComAudio", "beep", "sound/click.wav", "0", "1")));
  EXPECT_EQ(effect->readName(), "beep");
  EXPECT_EQ(effect->readFilePath(), folder.path("sound/click.wav"));

  ComAudio* other = ComAudio::make();
  EXPECT_TRUE(readBinary(other, binaryRecord("Other", "", "sound/click.wav", "0", "0"))); // true, unlike JSON
  // The unknown class still supplies the name when the record's own is empty, but no path is
  // stored.
  EXPECT_EQ(other->readName(), "Other");
  EXPECT_EQ(other->readFilePath(), "");
  // An empty path is accepted here, while JSON data refuses it; resource type 1 is refused in both
  // forms.
  EXPECT_TRUE(readBinary(ComAudio::make(), binaryRecord("EngineComAudio", "", "", "0", "0")));
  EXPECT_FALSE(readBinary(ComAudio::make(), binaryRecord("EngineComAudio", "", "sound/click.wav", "1", "0")));
}

} // namespace
