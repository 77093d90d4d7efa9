// Effect files cut short and mutated: each is refused with a log line or gives a system that steps
// and fills its quads within its bounds; nothing crashes, hangs or allocates without bound.
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/foundation/FileUtils.h"
#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using engine::ParticleSystemQuad;

std::string readFixture(const std::string& name)
{
  std::ifstream in(std::string(TARVEL_FIXTURES_DIR) + "/particles/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ParticleEffectCorruption : public particletest::ParticleDirectorFixture
{
protected:
  // Reads the bytes as an effect; a refusal must say so, an accepted effect must run.
  void tryEffect(const std::string& bytes, const std::string& what)
  {
    refusals.clear();
    const engine::ValueStringMap effect = engine::FileUtils::shared()->readValueMapFromData(
        bytes.data(), static_cast<std::int32_t>(bytes.size()));
    particletest::Held<ParticleSystemQuad> system;
    system->assignSeedSource([] { return 99u; });
    const std::string folder = std::string(TARVEL_FIXTURES_DIR) + "/particles/";
    if (!system->prepareFromDictionary(effect, folder))
    {
      EXPECT_FALSE(refusals.empty()) << what << ": refused without a log line";
      ++refused;
      return;
    }
    ++accepted;
    ASSERT_GE(system->readTotalParticles(), 0) << what;
    ASSERT_LE(system->readTotalParticles(), engine::ParticleSystem::kMaxTotalParticles) << what;
    for (int i = 0; i < 8; ++i)
      system->stepFrame(0.25f);
    EXPECT_LE(system->readParticleCount(), system->readTotalParticles()) << what;
  }

  int refused = 0;
  int accepted = 0;
};

TEST_F(ParticleEffectCorruption, TruncatedEffectsAreRefusedOrRun)
{
  for (const char* name : {"embedded.plist", "radius.plist"})
  {
    const std::string bytes = readFixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // Every length for the embedded image's effect, every third for the other.
    const std::size_t stride = std::string(name) == "embedded.plist" ? 1 : 3;
    for (std::size_t length = 0; length < bytes.size(); length += stride)
      tryEffect(bytes.substr(0, length), std::string(name) + " cut at " + std::to_string(length));
  }
  EXPECT_GT(accepted, 0);
}

TEST_F(ParticleEffectCorruption, MutatedEffectsAreRefusedOrRun)
{
  std::mt19937 random(20261215u);
  const char* extremes[] = {"0", "-1", "2147483647", "-2147483648", "1e39", "nan", "-inf", "10922", "10923"};
  for (const char* name : {"gravity.plist", "radius.plist", "embedded.plist", "badtype.plist"})
  {
    const std::string original = readFixture(name);
    ASSERT_FALSE(original.empty()) << name;
    for (int round = 0; round < 400; ++round)
    {
      std::string bytes = original;
      const int kind = static_cast<int>(random() % 3);
      if (kind == 0)
      {
        // A few flipped bits anywhere.
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
          bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
      }
      else if (kind == 1)
      {
        // One number replaced by an extreme.
        std::vector<std::size_t> numbers;
        for (std::size_t at = bytes.find("<integer>"); at != std::string::npos;
             at = bytes.find("<integer>", at + 1))
          numbers.push_back(at + 9);
        for (std::size_t at = bytes.find("<real>"); at != std::string::npos;
             at = bytes.find("<real>", at + 1))
          numbers.push_back(at + 6);
        const std::size_t start = numbers[random() % numbers.size()];
        const std::size_t end = bytes.find('<', start);
        bytes.replace(start, end - start, extremes[random() % std::size(extremes)]);
      }
      else
      {
        // A byte of the embedded text (or anywhere) changed, or a slice dropped.
        const std::size_t at = random() % bytes.size();
        if (random() % 2 == 0)
          bytes[at] = static_cast<char>(random() % 256);
        else
          bytes.erase(at, std::min<std::size_t>(random() % 64, bytes.size() - at));
      }
      tryEffect(bytes, std::string(name) + " round " + std::to_string(round));
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

} // namespace
