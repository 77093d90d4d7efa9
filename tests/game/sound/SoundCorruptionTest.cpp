// Sound tables and sound files from outside, cut at every length and mutated by a seeded
// generator: each is refused with a log line or read into a consistent sound; nothing crashes.
#include "game/sound/MusicPlayer.h"
#include "tests/game/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{

using soundtest::SoundRig;

// Bit flips, and 4-byte fields set to 0, -1 and the largest signed value: the lengths and counts of
// a file's headers.
std::string mutated(const std::string& valid, std::mt19937& random)
{
  std::string bytes = valid;
  // One to three edits, which may overlap or even cancel out: the same bit flipped twice restores
  // the byte. The result can therefore still be valid, and the checks must accept a sound that
  // loads.
  const int edits = 1 + static_cast<int>(random() % 3);
  for (int e = 0; e < edits; ++e)
  {
    // Needs a non-empty input, since the modulo would divide by zero. The callers pass whole files
    // and texts.
    const std::size_t at = random() % bytes.size();
    switch (random() % 4)
    {
    // One edit in four flips a bit; the other three values fall to the default and overwrite a
    // field.
    case 0:
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
      break;
    default:
    {
      const uint32_t values[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu};
      const uint32_t value = values[random() % 3];
      // The field is moved back to fit, so the length never changes: in a 204-byte file, position
      // 203 starts the write at 200. Inputs under four bytes are written from 0, as far as they
      // reach.
      const std::size_t start = std::min(at, bytes.size() >= 4 ? bytes.size() - 4 : 0);
      std::memcpy(bytes.data() + start, &value, std::min<std::size_t>(4, bytes.size() - start));
      break;
    }
    }
  }
  return bytes;
}

// Loads the file's bytes as the sound "s" and checks the outcome.
void loadAndCheck(SoundRig& rig, const std::string& bytes)
{
  testsupport::writeFile(rig.folder.path("art/sounds/s.pcm"), bytes);
  rig.log.clear();
  // A new manager for each input, because a manager keeps both its loaded sounds and its refusals
  // under the name "s". makeManager also replaces the record, so the buffer looked up below
  // belongs to this input.
  auto manager = rig.makeManager();
  const sound::SoundBuffer* sound = manager->findSound("s");
  if (sound == nullptr)
  {
    ASSERT_FALSE(rig.log.errors().empty()) << "a refused sound is logged";
    return;
  }
  const soundtest::RecordedBuffer& buffer = rig.record->buffers.at(sound->buffer);
  ASSERT_TRUE(buffer.channels == 1 || buffer.channels == 2);
  EXPECT_GT(buffer.frequency, 0);
  // Whole frames: a multiple of 2 bytes for mono and of 4 for stereo.
  EXPECT_EQ(buffer.bytes % (2u * static_cast<uint32_t>(buffer.channels)), 0u);
  EXPECT_LE(buffer.bytes, sound::SoundManager::MAX_SOUND_BYTES);
  EXPECT_EQ(sound->size, buffer.bytes);
}

TEST(SoundCorruption, DamagedSoundFilesAreRefusedOrReadWhole)
{
  SoundRig rig;
  rig.writeTable(R"({"sounds": [{"name": "s", "looping": false, "gain": 1}]})");
  // 40 stereo frames make 160 data bytes after 44 of header, 204 in all. The loop below thus cuts
  // inside each header field and each sample.
  rig.writeSound("s", 2, 40);
  const std::string valid = testsupport::readFile(rig.folder.path("art/sounds/s.pcm"));
  ASSERT_GT(valid.size(), 44u);
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    SCOPED_TRACE(length);
    loadAndCheck(rig, valid.substr(0, length));
  }
  // The fixed seed repeats the same inputs on every run, so the traced index is enough to find a
  // failing one again.
  std::mt19937 random(2024);
  for (int i = 0; i < 700; ++i)
  {
    SCOPED_TRACE(i);
    loadAndCheck(rig, mutated(valid, random));
  }
}

TEST(SoundCorruption, DamagedTablesKeepOnlyNamedRows)
{
  SoundRig rig;
  const std::string valid = R"({"sounds": [{"name": "a", "looping": true, "gain": 0.5},
    {"name": "b", "looping": false, "gain": 2}, {"name": "c", "looping": false, "gain": 1e3}]})";
  auto check = [&rig](const std::string& text)
  {
    rig.writeTable(text);
    auto manager = rig.makeManager();
    for (const auto& row : manager->soundTable())
    {
      EXPECT_FALSE(row.first.empty());
      EXPECT_EQ(row.first, row.second.name);
    }
  };
  // Runs up to and including the full length, so the intact table passes the same check.
  for (std::size_t length = 0; length <= valid.size(); ++length)
  {
    SCOPED_TRACE(length);
    check(valid.substr(0, length));
  }
  std::mt19937 random(77);
  for (int i = 0; i < 500; ++i)
  {
    SCOPED_TRACE(i);
    check(mutated(valid, random));
  }
  // Deep nesting where an element belongs.
  check(R"({"sounds": [)" + std::string(5000, '[') + std::string(5000, ']') + "]}");
}

TEST(SoundCorruption, DamagedPlaylistsPlayOnlyTheirStringItems)
{
  SoundRig rig;
  std::vector<std::string> opened;
  // The opener notes the path and gives no player, so nothing is heard. The last argument drops
  // the function it is handed, so no deferred work runs between checks.
  sound::MusicPlayer player(
      rig.config,
      [&opened](const std::string& path) -> std::unique_ptr<platform::audio::TrackPlayer>
      {
        opened.push_back(path);
        return nullptr;
      },
      [](std::function<void()>) {});
  const std::string valid = R"({"items": ["march", "drums", "fifes"]})";
  auto check = [&](const std::string& text)
  {
    rig.folder.writeFile("music/list.json", text);
    opened.clear();
    player.play("list");
    // One play tries one track at most, even though the opener fails: the player must not run on
    // through the list.
    ASSERT_LE(opened.size(), 1u);
    if (!opened.empty())
    {
      ASSERT_NE(player.playlist(), nullptr);
      EXPECT_EQ(opened[0], rig.folder.path("music/" + sound::playlistItem(*player.playlist(), 0) + ".mp3"));
    }
  };
  for (std::size_t length = 0; length <= valid.size(); ++length)
  {
    SCOPED_TRACE(length);
    check(valid.substr(0, length));
  }
  std::mt19937 random(5);
  for (int i = 0; i < 500; ++i)
  {
    SCOPED_TRACE(i);
    check(mutated(valid, random));
  }
}

} // namespace
