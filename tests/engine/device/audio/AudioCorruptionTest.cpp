// Damaged sound files: every truncation and seeded mutations of small valid files in each container
// are either refused with a message or decoded into PCM that writes back and reads again the same.
#include "engine/device/audio/AudioCache.h"
#include "engine/device/audio/AudioDecoder.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <sndfile.h>

#include <AL/al.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace
{

using engine::AudioCache;
using engine::AudioDecoder;

// Every frame the decoder delivers, or nothing when it refuses the file.
std::vector<char> decodeAll(const std::string& path, std::uint32_t* channels, std::uint32_t* rate)
{
  AudioDecoder decoder;
  std::vector<char> pcm;
  if (!decoder.open(path.c_str()))
  {
    return pcm;
  }
  *channels = decoder.channelCount();
  *rate = decoder.sampleRate();
  std::vector<char> step(static_cast<std::size_t>(1024) * decoder.bytesPerFrame());
  while (const std::uint32_t got = decoder.read(1024, step.data()))
  {
    pcm.insert(pcm.end(), step.begin(),
               step.begin() + static_cast<std::ptrdiff_t>(got) * decoder.bytesPerFrame());
  }
  return pcm;
}

// Standard output goes to a file for the object's life; each input's messages are what the file grew by.
class StdoutToFile
{
public:
  explicit StdoutToFile(const std::string& path)
  {
    std::fflush(stdout);
    saved = ::dup(1);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::close(file);
    reader.open(path, std::ios::binary);
  }
  ~StdoutToFile()
  {
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

  // What was written since the last call.
  std::string takeNew()
  {
    std::fflush(stdout);
    reader.clear();
    return std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>());
  }

private:
  int saved = -1;
  std::ifstream reader;
};

class AudioCorruptionTest : public audiotest::AudioTest
{
protected:
  // Runs one damaged file through the cache's decoding and checks the outcome.
  void check(const std::string& bytes, const std::string& name)
  {
    const std::string path = folder.writeFile(name, bytes);
    output->takeNew();
    AudioCache cache(audiotest::scheduler());
    cache.fullPath = path;
    cache.readDataTask(cache.id);
    const std::string said = output->takeNew();
    if (cache.readState() != AudioCache::State::Ready)
    {
      ++refused;
      ASSERT_EQ(cache.readState(), AudioCache::State::Failed);
      ASSERT_NE(said.find("E/"), std::string::npos) << "refused without a message";
      ASSERT_EQ(cache.alBufferId, AudioCache::kNoBuffer);
      return;
    }
    ++accepted;
    const std::uint32_t frameBytes = cache.format == AudioCache::kFormatStereo16 ? 4 : 2;
    if (cache._queBufferFrames == 0)
    {
      ALint size = -1;
      alGetBufferi(cache.alBufferId, AL_SIZE, &size);
      ASSERT_EQ(static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(cache.totalFrames) * frameBytes);
      ASSERT_LE(static_cast<std::uint32_t>(size), AudioCache::kWholeSoundLimit);
    }
    else
    {
      ASSERT_EQ(cache.queBufferSize[0], cache._queBufferFrames * frameBytes);
    }
    // What was accepted writes back as a plain wave file and reads again the same.
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    const std::vector<char> pcm = decodeAll(path, &channels, &rate);
    ASSERT_FALSE(pcm.empty());
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string again = folder.path("again.wav");
    SNDFILE* file = sf_open(again.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_short(file, reinterpret_cast<const short*>(pcm.data()),
                    static_cast<sf_count_t>(pcm.size() / (2 * channels)));
    sf_close(file);
    std::uint32_t channelsAgain = 0;
    std::uint32_t rateAgain = 0;
    ASSERT_EQ(decodeAll(again, &channelsAgain, &rateAgain), pcm);
    ASSERT_EQ(channelsAgain, channels);
    ASSERT_EQ(rateAgain, rate);
  }

  void corrupt(const std::string& valid, const std::string& extension, const std::vector<std::size_t>& fields)
  {
    const std::string name = "damaged." + extension;
    StdoutToFile capture(folder.path("stdout.txt"));
    output = &capture;
    for (std::size_t length = 0; length < valid.size(); ++length)
    {
      SCOPED_TRACE("cut at " + std::to_string(length));
      check(valid.substr(0, length), name);
      if (HasFatalFailure())
      {
        return;
      }
    }
    std::mt19937 random(20261215);
    const std::uint32_t extremes[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1u};
    for (int round = 0; round < 300; ++round)
    {
      SCOPED_TRACE("mutation " + std::to_string(round));
      std::string bytes = valid;
      if (round % 2 == 0 && !fields.empty())
      {
        // A size or count field of the header set to an extreme.
        const std::size_t at = fields[random() % fields.size()];
        const std::uint32_t value = extremes[random() % std::size(extremes)];
        std::memcpy(&bytes[at], &value, at + 4 <= bytes.size() ? 4 : 0);
      }
      else
      {
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
        {
          const std::size_t at = random() % std::min<std::size_t>(bytes.size(), 200);
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        }
      }
      check(bytes, name);
      if (HasFatalFailure())
      {
        return;
      }
    }
  }

  testsupport::TempFolder folder{"audio"};
  StdoutToFile* output = nullptr;
  int refused = 0;
  int accepted = 0;
};

TEST_F(AudioCorruptionTest, DamagedWaveFilesAreRefusedOrReadConsistently)
{
  for (int channels : {1, 2})
  {
    SCOPED_TRACE(channels);
    const std::string valid = testsupport::readFile(
        audiotest::writeSound(folder.path("valid.wav"), 8000, channels, 100 + 100 * channels));
    // RIFF size, format tag and channels, rate, byte rate, block align and bits, data size.
    corrupt(valid, "wav", {4, 20, 22, 24, 28, 32, 34, 40});
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

TEST_F(AudioCorruptionTest, DamagedOggAndFlacFilesAreRefusedOrReadConsistently)
{
  for (const char* container : {"ogg", "flac"})
  {
    SCOPED_TRACE(container);
    const std::string valid = testsupport::readFile(
        audiotest::writeSound(folder.path(std::string("valid.") + container), 8000, 1, 400, container));
    corrupt(valid, container, {});
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

} // namespace
