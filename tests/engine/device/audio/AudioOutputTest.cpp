// What is played reaches OpenAL's output: here a wave file that stands in for the sound card.
#include "engine/device/audio/AudioEngine.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{

using engine::AudioEngine;

// The output's 16-bit samples from the given one on (counted from the start of its "data" chunk).
std::vector<std::int16_t> playedSamples(std::size_t from = 0)
{
  std::ifstream in(audiotest::waveOutputPath(), std::ios::binary);
  std::string header(256, '\0');
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t data = header.find("data");
  std::vector<std::int16_t> samples;
  if (data == std::string::npos)
  {
    return samples;
  }
  in.clear();
  in.seekg(0, std::ios::end);
  const std::size_t end = static_cast<std::size_t>(in.tellg());
  const std::size_t first = data + 8 + from * 2;
  if (end <= first)
  {
    return samples;
  }
  samples.resize((end - first) / 2);
  in.seekg(static_cast<std::streamoff>(first));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  samples.resize(static_cast<std::size_t>(in.gcount()) / 2);
  return samples;
}

// True when the marker appears in the samples, each within the output's rounding of one step.
bool holdsMarker(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& marker)
{
  auto near = [](std::int16_t a, std::int16_t b) { return std::abs(int(a) - int(b)) <= 4; };
  return std::search(played.begin(), played.end(), marker.begin(), marker.end(), near) != played.end();
}

std::size_t loudSamples(const std::vector<std::int16_t>& samples)
{
  return static_cast<std::size_t>(
      std::count_if(samples.begin(), samples.end(), [](std::int16_t x) { return std::abs(int(x)) > 100; }));
}

class AudioOutputTest : public audiotest::AudioTest
{
protected:
  testsupport::TempFolder folder{"audio"};
};

TEST_F(AudioOutputTest, ThePlayedSamplesArriveInTheOutput)
{
  const std::string path = audiotest::writeSound(folder.path("marker.wav"), 44100, 1, 44100 / 4);
  std::vector<std::int16_t> marker;
  for (int f = 6000; f < 6256; ++f)
  {
    marker.push_back(audiotest::patternSample(f, 0));
  }
  ASSERT_TRUE(preloadAndWait(path));
  // Earlier tests played the same pattern; only what is mixed from now on counts.
  const std::size_t before = playedSamples().size();
  const int id = playUntilPlaying(path);
  ASSERT_GE(id, 0);
  // The output is mixed at the sound's own rate on one channel at full gain: the sound's samples
  // appear in it unchanged.
  EXPECT_TRUE(audiotest::pumpUntil([&] { return holdsMarker(playedSamples(before), marker); }))
      << "the output since the play lacks the sound's samples; " << loudSamples(playedSamples(before))
      << " of them are loud";
  AudioEngine::unloadFile(path);
}

} // namespace
