// The device facts derived from a GPU feature set, and the process's device installation.
#include "engine/render/backend/DeviceInfoMTL.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine::backend;

TEST(DeviceInfoFromFeatureSet, LimitsVersionAndFeaturesFollowTheFeatureSet)
{
  // The texture limit depends on family and version together: family 2 has 4096 at v1 but 8192 at
  // v5. ASTC follows the family alone in these rows, absent in family 1 and present in 2, 3 and 4.
  const struct
  {
    int featureSet;
    int maxTextureSize;
    bool astc;
    const char* version;
  } cases[] = {
      {0, 4096, false, "iOS_GPUFamily1_v1"},  {1, 4096, true, "iOS_GPUFamily2_v1"},
      {2, 8192, false, "iOS_GPUFamily1_v2"},  {4, 16384, true, "iOS_GPUFamily3_v1"},
      {8, 8192, false, "iOS_GPUFamily1_v4"},  {13, 8192, true, "iOS_GPUFamily2_v5"},
      {15, 16384, true, "iOS_GPUFamily4_v2"},
  };
  for (const auto& c : cases)
  {
    DeviceInfoMTL info("GPU", c.featureSet);
    ASSERT_TRUE(info.prepare());
    EXPECT_EQ(info.readMaxTextureSize(), c.maxTextureSize) << c.featureSet;
    // These three limits are the same for every row, whatever the family.
    EXPECT_EQ(info.readMaxVertexAttributes(), 31);
    EXPECT_EQ(info.readMaxTextureUnits(), 31);
    EXPECT_EQ(info.readMaxSamplesAllowed(), 16);
    EXPECT_EQ(info.supportsFeature(DeviceFeature::Astc), c.astc) << c.featureSet;
    EXPECT_STREQ(info.readVersion(), c.version);
    EXPECT_TRUE(info.supportsFeature(DeviceFeature::Etc1));
    EXPECT_TRUE(info.supportsFeature(DeviceFeature::Pvrtc));
    EXPECT_STREQ(info.readRenderer(), "GPU");
  }
}

TEST(DeviceInfoFromFeatureSet, NoFeatureSetGivesZeroLimitsAndNoCompressedFormats)
{
  DeviceInfoMTL info("Old", -1);
  // Having no feature set is not a failure: prepare() still succeeds, and the limits read
  // afterwards are 0.
  ASSERT_TRUE(info.prepare());
  EXPECT_EQ(info.readMaxTextureSize(), 0);
  EXPECT_EQ(info.readMaxVertexAttributes(), 0);
  EXPECT_STREQ(info.readVersion(), "");
  EXPECT_FALSE(info.supportsFeature(DeviceFeature::Etc1));
  EXPECT_FALSE(info.supportsFeature(DeviceFeature::Pvrtc));
  EXPECT_FALSE(info.supportsFeature(DeviceFeature::Astc));
  // BGRA is the one feature asked for here that does not depend on a feature set.
  EXPECT_TRUE(info.supportsFeature(DeviceFeature::Bgra8888));
  for (auto feature : {DeviceFeature::S3tc, DeviceFeature::AmdCompressed, DeviceFeature::PackedDepthStencil,
                       DeviceFeature::MapBuffer, DeviceFeature::Depth24})
    EXPECT_FALSE(info.supportsFeature(feature));
}

TEST(DeviceInstallation, TheInstalledDeviceIsHeldUntilReplaced)
{
  auto* first = new testsupport::RecordingDevice;
  Device::installSingleton(first);
  EXPECT_EQ(Device::singleton(), first);
  // One reference belongs to this test through new, the other to the installation.
  EXPECT_EQ(first->readReferenceCount(), 2u);
  // Installing the same device again keeps it alive.
  Device::installSingleton(first);
  // Still 2: installing the current device again must neither add a reference nor let the count
  // reach zero on the way.
  EXPECT_EQ(first->readReferenceCount(), 2u);
  first->dropReference();
  // The test's own reference is gone by now, so this gives up the last one. The pointer first must
  // not be used after it.
  Device::installSingleton(nullptr);
  EXPECT_EQ(Device::singleton(), nullptr);
}

TEST(RecordingDevice, ReportsTheFactsOfAnOpenGl45Context)
{
  testsupport::ScopedRecordingDevice device;
  DeviceInfo* info = Device::singleton()->readDeviceInfo();
  ASSERT_NE(info, nullptr);
  // Searching backwards from position 0 can only match at the start, so "4.5 ..." gives 0 while
  // "14.5" gives npos.
  EXPECT_EQ(std::string(info->readVersion()).rfind("4.5", 0), 0u);
  EXPECT_EQ(info->readMaxTextureSize(), 16384);
  EXPECT_FALSE(info->supportsFeature(DeviceFeature::S3tc));
  EXPECT_FALSE(info->supportsFeature(DeviceFeature::Pvrtc));
  TextureSetup cube;
  cube.type = TextureType::Cube;
  TextureBackend* texture = Device::singleton()->makeTexture(cube);
  ASSERT_NE(texture, nullptr);
  // makeTexture hands its caller a reference, which has to be dropped here.
  texture->dropReference();
  TextureSetup other;
  other.type = static_cast<TextureType>(5);
  // An unknown texture type gives null, so there is nothing to drop.
  EXPECT_EQ(Device::singleton()->makeTexture(other), nullptr);
}

} // namespace
