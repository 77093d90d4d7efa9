// The music track player on OpenAL's silent output: tracks play in real time, end once, loop as
// asked, and stop without telling their delegate.
#include "platform/audio/TrackPlayer.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace
{

// The initializer of a namespace-scope constant runs before main, so the variable is set before a
// test can open an audio device. OpenAL Soft picks its backend from ALSOFT_DRIVERS, and its null
// backend consumes sound at the normal rate without a sound card. The last argument, 1, replaces a
// value already in the environment.
const int trackPlayerSilentOutput = [] { return ::setenv("ALSOFT_DRIVERS", "null", 1); }();

using Clock = std::chrono::steady_clock;

// Writes a constant-level 16-bit WAV at 8000 Hz whatever extension the name has, so a test that
// passes an .mp3 name needs a player that does not rely on the extension. For 0.15 seconds in
// stereo that is 1200 frames and 2400 samples.
std::string writeTrack(const testsupport::TempFolder& folder, const std::string& name, double seconds,
                       int channels = 1)
{
  const std::string path = folder.path(name);
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr);
  const auto frames = static_cast<sf_count_t>(seconds * 8000);
  std::vector<short> samples(static_cast<std::size_t>(frames * channels), 1000);
  // This call counts frames, not samples; the buffer must therefore hold frames times channels
  // values.
  sf_writef_short(file, samples.data(), frames);
  sf_close(file);
  return path;
}

struct CountingDelegate : platform::audio::TrackPlayerDelegate
{
  // Atomic because the test thread polls the count while the player may report the end from
  // another thread.
  std::atomic<int> finished{0};
  void trackFinished(bool) override { ++finished; }
};

// Waits (without spinning hard) until the condition holds; false after a deadline that only keeps a
// broken test from hanging.
template <typename Condition> bool waitFor(Condition done)
{
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!done())
  {
    if (Clock::now() > deadline)
    {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// GoogleTest builds a new fixture for each test. Players are locals of the test bodies, so they
// are gone before the folder is destroyed.
class TrackPlayerTest : public ::testing::Test
{
protected:
  testsupport::TempFolder folder{"track"};
};

TEST_F(TrackPlayerTest, ATrackPlaysToItsEndAndTellsItsDelegateOnce)
{
  auto player = platform::audio::openTrackPlayer(writeTrack(folder, "a.mp3", 0.15, 2));
  ASSERT_NE(player, nullptr);
  auto delegate = std::make_shared<CountingDelegate>();
  player->setDelegate(delegate);
  player->setVolume(0.125f);
  const auto start = Clock::now();
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(waitFor([&] { return delegate->finished > 0; }));
  // Only a lower bound is checked, well under the track's 150 ms, because a busy machine can make
  // playback later but not shorter.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80)) << "played in real time";
  EXPECT_FALSE(player->isPlaying());
  // Leaves time for a second, mistaken notification to arrive before the count is compared with
  // one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(delegate->finished, 1);
}

TEST_F(TrackPlayerTest, LoopsPlayTheTrackAgainBeforeItEnds)
{
  auto player = platform::audio::openTrackPlayer(writeTrack(folder, "a.wav", 0.1));
  ASSERT_NE(player, nullptr);
  auto delegate = std::make_shared<CountingDelegate>();
  player->setDelegate(delegate);
  // The number counts repeats after the first play: 3 gives four plays, 400 ms in all, of which
  // the check below asks for 300.
  player->setNumberOfLoops(3);
  const auto start = Clock::now();
  ASSERT_TRUE(player->play());
  ASSERT_TRUE(waitFor([&] { return delegate->finished > 0; }));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300)) << "four plays of a tenth of a second";
  EXPECT_EQ(delegate->finished, 1);
}

TEST_F(TrackPlayerTest, StoppingOrClearingTheDelegateKeepsTheEndUntold)
{
  // Long enough that neither track can end by itself before it is stopped or its delegate cleared, even
  // on a busy machine.
  const std::string path = writeTrack(folder, "a.wav", 1.0);
  // Both players share this delegate, so a single count of zero covers the stopped track and the
  // cleared one.
  auto delegate = std::make_shared<CountingDelegate>();
  auto stopped = platform::audio::openTrackPlayer(path);
  auto cleared = platform::audio::openTrackPlayer(path);
  ASSERT_NE(stopped, nullptr);
  ASSERT_NE(cleared, nullptr);
  stopped->setDelegate(delegate);
  cleared->setDelegate(delegate);
  ASSERT_TRUE(stopped->play());
  ASSERT_TRUE(cleared->play());
  stopped->stop();
  EXPECT_FALSE(stopped->isPlaying());
  cleared->setDelegate(nullptr);
  // The cleared player still runs to its natural end, about a second later; only then could it
  // have told the delegate.
  ASSERT_TRUE(waitFor([&] { return !cleared->isPlaying(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(delegate->finished, 0);
}

TEST_F(TrackPlayerTest, FilesThatDoNotDecodeGiveNoPlayer)
{
  EXPECT_EQ(platform::audio::openTrackPlayer(folder.path("missing.mp3")), nullptr);
  EXPECT_EQ(platform::audio::openTrackPlayer(folder.writeFile("text.mp3", "no music here")), nullptr);
}

} // namespace

namespace
{

// A short MP3 track, cut at every length and mutated by a seeded generator: each is refused, or
// opens and plays and stops, without a crash or a hang.
TEST(TrackPlayerCorruption, DamagedTracksAreRefusedOrPlayAndStop)
{
  testsupport::TempFolder folder{"trackdamage"};
  const std::string source = folder.path("valid.mp3");
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(source.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // 1600 samples at 16000 Hz last a tenth of a second.
  std::vector<short> samples(1600);
  for (std::size_t i = 0; i < samples.size(); ++i)
  {
    samples[i] = static_cast<short>(8000.0 * std::sin(static_cast<double>(i) * 0.2));
  }
  sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  const std::string valid = testsupport::readFile(source);
  ASSERT_GT(valid.size(), 100u);

  const std::string damaged = folder.path("damaged.mp3");
  // The lambda returns nothing, which the ASSERT macros need; a failed one leaves only this call
  // and the loops go on. Each call rewrites the same path, after the previous call's player has
  // been destroyed.
  auto check = [&damaged](const std::string& bytes)
  {
    testsupport::writeFile(damaged, bytes);
    auto player = platform::audio::openTrackPlayer(damaged);
    if (player != nullptr)
    {
      player->setVolume(0.0f);
      ASSERT_TRUE(player->play());
      player->stop();
      EXPECT_FALSE(player->isPlaying());
    }
  };
  // Starts with an empty file and grows by 13 bytes, always staying shorter than the valid track.
  for (std::size_t length = 0; length < valid.size(); length += 13)
  {
    SCOPED_TRACE(length);
    check(valid.substr(0, length));
  }
  // The standard fixes the sequence of this generator, so a given seed repeats the same damage and
  // the traced index is enough to find a failing case again.
  std::mt19937 random(31);
  for (int i = 0; i < 150; ++i)
  {
    SCOPED_TRACE(i);
    std::string bytes = valid;
    for (int edit = 0; edit < 3; ++edit)
    {
      const std::size_t at = random() % bytes.size();
      if (random() % 2 == 0)
      {
        // Flips a single bit: with a draw of 4 the mask is 16, and a byte of 0x10 becomes 0.
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
      }
      else
      {
        const char values[] = {0, static_cast<char>(0xFF), 0x7F};
        bytes[at] = values[random() % 3];
      }
    }
    check(bytes);
  }
}

} // namespace
