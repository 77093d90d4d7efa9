// What is played reaches OpenAL's output: here a wave file that stands in for the sound card.
#include "engine/device/audio/AudioEngine.h"
#include "tests/engine/device/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

using engine::AudioEngine;

// The 16-bit samples of the output so far (from its "data" chunk on).
std::vector<std::int16_t> playedSamples()
{
  const std::string bytes = testsupport::readFile(audiotest::waveOutputPath());
  const std::size_t data = bytes.find("data");
  std::vector<std::int16_t> samples;
  if (data != std::string::npos && bytes.size() > data + 8)
  {
    samples.resize((bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
  }
  return samples;
}

// True when the marker appears in the samples, each within the output's rounding of one step.
bool holdsMarker(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& marker)
{
  auto near = [](std::int16_t a, std::int16_t b) { return std::abs(int(a) - int(b)) <= 2; };
  return std::search(played.begin(), played.end(), marker.begin(), marker.end(), near) != played.end();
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
  for (int f = 2000; f < 2256; ++f)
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
  EXPECT_TRUE(audiotest::pumpUntil(
      [&]
      {
        std::vector<std::int16_t> played = playedSamples();
        played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(std::min(before, played.size())));
        return holdsMarker(played, marker);
      }))
      << "the output holds " << playedSamples().size() << " samples without the sound's";
  AudioEngine::unloadFile(path);
}

} // namespace
