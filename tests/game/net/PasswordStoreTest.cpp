// The multiplayer password store on a private keyring of the test's own.
#include "game/net/PasswordStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

class PasswordStoreTest : public ::testing::Test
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
  testsupport::LogLines log;
  z2d::utils::PasswordStore store;
};

TEST_F(PasswordStoreTest, EachUserKeepsTheirOwnLatestPassword)
{
  store.savePassword("alice", "first");
  store.savePassword("bob", "bobs-secret");
  store.savePassword("alice", "second");
  EXPECT_EQ(store.loadPassword("alice"), "second");
  EXPECT_EQ(store.loadPassword("bob"), "bobs-secret");
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(PasswordStoreTest, AnUnknownUserHasAnEmptyPassword)
{
  EXPECT_EQ(store.loadPassword("never-stored"), "");
  store.savePassword("carol", "x");
  // Names are matched exactly.
  EXPECT_EQ(store.loadPassword("Carol"), "");
}

TEST_F(PasswordStoreTest, TextOutsideAsciiComesBackUnchanged)
{
  const std::string name = "J\xC3\xBCrgen";
  const std::string password = "p\xC3\xA4ss \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x91";
  store.savePassword(name, password);
  EXPECT_EQ(store.loadPassword(name), password);
}

TEST_F(PasswordStoreTest, ItemsAreKeptUnderTheMultiplayerService)
{
  store.savePassword("dave", "d-secret");
  std::string read;
  ASSERT_TRUE(z2d::utils::readKeychainPassword("TarvelMultiplayer", "dave", read));
  EXPECT_EQ(read, "d-secret");
}

// Without a keychain the password is kept for the running program only: never on disk, never in the
// log (which says, without the name or the password, that it was not saved), and the player is told
// once. A child process meets no secret service, whatever keyring this process met before.
TEST(PasswordStoreWithoutKeychain, KeepsThePasswordForTheRunOnlyAndSaysSoOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "tarvel-no-keychain-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        testsupport::LogLines log;
        bool kept = false;
        {
          z2d::utils::PasswordStore store;
          const bool noticeBefore = store.takeUnsavedNotice();
          store.savePassword("erin", "e-secret-value");
          store.savePassword("fay", "f-secret-value");
          store.savePassword("erin", "e-secret-later");
          const bool noticeOnce = store.takeUnsavedNotice() && !store.takeUnsavedNotice();
          store.savePassword("gus", "g-secret-value");
          kept = !noticeBefore && noticeOnce && !store.takeUnsavedNotice() &&
                 store.loadPassword("erin") == "e-secret-later" && store.loadPassword("fay") == "f-secret-value" &&
                 store.loadPassword("hal").empty();
        }
        // The next run knows none of them, and nothing was written.
        z2d::utils::PasswordStore next;
        bool clean = kept && next.loadPassword("erin").empty() && !log.warnings().empty() &&
                     std::filesystem::is_empty(home);
        for (const auto& line : log.messages())
        {
          clean = clean && line.second.find("erin") == std::string::npos &&
                  line.second.find("secret-") == std::string::npos;
        }
        std::exit(clean ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(home);
}

} // namespace
