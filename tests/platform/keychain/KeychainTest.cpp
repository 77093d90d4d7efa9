// The keychain layer against a private secret service, and without one.
#include "platform/keychain/Keychain.h"
#include "tests/support/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

class KeychainTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Fails under CI, naming why; skips elsewhere.
    if (!testsupport::requireKeyring(keyring))
    {
      return;
    }
  }
  testsupport::PrivateKeyring& keyring = testsupport::PrivateKeyring::processKeyring();
};

TEST_F(KeychainTest, ItemsAreFoundByServiceAndAccountTogether)
{
  ASSERT_TRUE(platform::keychain::storePassword("ServiceA", "ann", "a-secret"));
  ASSERT_TRUE(platform::keychain::storePassword("ServiceB", "ann", "b-secret"));
  EXPECT_EQ(platform::keychain::readPassword("ServiceA", "ann"), "a-secret");
  EXPECT_EQ(platform::keychain::readPassword("ServiceB", "ann"), "b-secret");
  EXPECT_EQ(platform::keychain::readPassword("ServiceA", "bob"), std::nullopt);
  EXPECT_EQ(platform::keychain::readPassword("ServiceC", "ann"), std::nullopt);
}

// Without a session bus nothing can be kept: the store says so and no file takes its place.
TEST(KeychainWithoutService, StoreFailsAndReadFindsNothing)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus", 1);
        const bool stored = platform::keychain::storePassword("ServiceA", "ann", "a-secret");
        const bool read = platform::keychain::readPassword("ServiceA", "ann").has_value();
        std::exit(!stored && !read ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "the password was not stored");
}

} // namespace
