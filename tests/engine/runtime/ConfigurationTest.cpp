/*
 * Checks the configuration singleton: a dictionary of named values plus capability flags, filled
 * in two stages. Build keys exist from the start, while device facts appear once they are gathered
 * from the assigned device. A fake device stands in for the graphics hardware, so a test can
 * change the answers between two gatherings. Singleton and device pointer are global state, which
 * the fixture resets around each test.
 */
#include "engine/runtime/Configuration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using engine::Configuration;
using engine::Value;

// A graphics device whose answers the test chooses; it counts how often its size is asked.
class FakeDevice : public engine::DeviceFacts
{
public:
  std::string readVendor() const override { return vendor; }
  std::string readRenderer() const override { return "soft"; }
  std::string readVersion() const override { return "4.5"; }
  // Counts the questions, so a test can tell a fresh answer from a cached one.
  std::int32_t readMaxTextureSize() const override
  {
    ++sizeQuestions;
    return maxTextureSize;
  }
  std::int32_t readMaxVertexAttributes() const override { return 16; }
  std::int32_t readMaxTextureUnits() const override { return 8; }
  std::int32_t readMaxSamplesAllowed() const override { return 4; }
  // A feature is supported exactly when its code is in the set the test filled.
  bool checkFeature(std::int32_t code) const override { return features.count(code) != 0; }

  std::string vendor = "first";
  std::int32_t maxTextureSize = 4096;
  std::set<std::int32_t> features;
  // Mutable because the const query above has to count.
  mutable int sizeQuestions = 0;
};

class ConfigurationTest : public ::testing::Test
{
protected:
  // Drops a singleton that earlier tests in the same process may have left filled.
  void SetUp() override { Configuration::dropSingleton(); }
  void TearDown() override
  {
    // The fake device is a local of the test body and already destroyed here, so the global
    // pointer to it must be cleared.
    Configuration::assignDeviceFacts(nullptr);
    Configuration::dropSingleton();
  }
};

TEST_F(ConfigurationTest, BeforeGatheringOnlyBuildKeysAndNoCapabilities)
{
  Configuration* config = Configuration::singleton();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->readInfo().size(), 4u);
  EXPECT_EQ(config->readValue("engine.version", Value()).stringValue(), "engine-4.0");
  EXPECT_EQ(config->readValue("engine.build_type", Value()).stringValue(), "RELEASE");
  EXPECT_TRUE(config->readValue("engine.compiled_with_gl_state_cache", Value()).boolValue());
  // Before gathering, the flags are false and the limits below are 1, whatever the hardware could
  // do.
  EXPECT_FALSE(config->hasNpotTextures());
  EXPECT_FALSE(config->hasPvrtcTextures());
  EXPECT_FALSE(config->hasEtc1Textures());
  EXPECT_FALSE(config->hasS3tcTextures());
  EXPECT_FALSE(config->hasAtitcTextures());
  EXPECT_FALSE(config->hasBgra8888Textures());
  EXPECT_EQ(config->readMaxDirectionalLights(), 1);
  EXPECT_EQ(config->readMaxPointLights(), 1);
  EXPECT_EQ(config->readMaxSpotLights(), 1);
  EXPECT_EQ(config->readAnimate3DQuality(), 1);
}

TEST_F(ConfigurationTest, AbsentKeyAnswersWithTheCallersOwnFallback)
{
  Value fallback(60);
  const Value& answer = Configuration::singleton()->readValue("engine.fps", fallback);
  // Compares addresses: the caller's fallback itself comes back, not a copy, which is why the
  // later change to it shows through the answer. A temporary fallback therefore lasts just for the
  // full expression, as in the calls that read the value at once.
  EXPECT_EQ(&answer, &fallback);
  fallback = Value(30);
  EXPECT_EQ(answer.intValue(), 30);
}

TEST_F(ConfigurationTest, GatheringStoresDeviceFactsAndSetsFlagsOnlyForTheFirstFiveCodes)
{
  FakeDevice device;
  // Codes 1 and 4 are among the first five and turn on the S3TC and BGRA8888 flags. Code 6 lies
  // beyond them and shows up as a dictionary entry alone.
  device.features = {1, 4, 6};
  Configuration::assignDeviceFacts(&device);
  Configuration* config = Configuration::singleton();
  config->gatherDeviceFacts();

  // The 4 build keys plus 18 gathered ones.
  EXPECT_EQ(config->readInfo().size(), 22u);
  EXPECT_TRUE(config->hasNpotTextures()) << "whatever the device says";
  EXPECT_TRUE(config->readValue("supports_NPOT", Value()).boolValue());
  EXPECT_TRUE(config->hasS3tcTextures());
  EXPECT_TRUE(config->hasBgra8888Textures());
  EXPECT_FALSE(config->hasEtc1Textures());
  EXPECT_FALSE(config->hasPvrtcTextures());
  EXPECT_TRUE(config->readValue("supports_OES_packed_depth_stencil", Value()).boolValue());
  // The fallback is true, so a false answer proves that the key is stored and not merely absent.
  EXPECT_FALSE(config->readValue("supports_OES_depth24", Value(true)).boolValue());
  EXPECT_EQ(config->readValue("max_texture_units", Value()).intValue(), 8);
  EXPECT_EQ(config->readValue("vendor", Value()).stringValue(), "first");

  device.vendor = "second";
  device.features = {};
  // Gathering again overwrites the same keys, so the count stays at 22, and a flag whose feature
  // has gone is cleared.
  config->gatherDeviceFacts();
  EXPECT_EQ(config->readInfo().size(), 22u);
  EXPECT_EQ(config->readValue("vendor", Value()).stringValue(), "second");
  EXPECT_FALSE(config->hasS3tcTextures());
}

TEST_F(ConfigurationTest, MaxTextureSizeAsksTheDeviceEveryTime)
{
  FakeDevice device;
  Configuration::assignDeviceFacts(&device);
  Configuration* config = Configuration::singleton();
  EXPECT_EQ(config->readMaxTextureSize(), 4096);
  device.maxTextureSize = 8192;
  EXPECT_EQ(config->readMaxTextureSize(), 8192);
  // Two reads led to two questions, so the size is not cached.
  EXPECT_EQ(device.sizeQuestions, 2);
  // Asking for the size does not add it to the dictionary either; that takes a gathering.
  EXPECT_EQ(config->readInfo().count("max_texture_size"), 0u);
}

TEST_F(ConfigurationTest, DescribeListsTheDictionaryAndDropMakesAFreshRecord)
{
  Configuration* config = Configuration::singleton();
  // Puts in a value that the build keys lack, to be found in the description and to be missing
  // after the drop.
  config->assignValue(Configuration::kConsolePortKey, Value(4321));
  const std::string text = config->describe();
  EXPECT_NE(text.find("engine.version"), std::string::npos);
  EXPECT_NE(text.find("engine-4.0"), std::string::npos);
  EXPECT_NE(text.find("4321"), std::string::npos);

  Configuration::dropSingleton();
  Configuration* fresh = Configuration::singleton();
  EXPECT_EQ(fresh->readInfo().size(), 4u);
  EXPECT_EQ(fresh->readInfo().count(Configuration::kConsolePortKey), 0u);
}

} // namespace
