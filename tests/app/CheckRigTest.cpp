// The program checks' own rig, where its faults would pass a broken program or fail a sound one by chance:
// the display a check starts must stay up as the check's tools come and go, a window manager that does
// not come up is quoted in the failure, and the wait for the program's frames fails, saying why, as soon
// as the program has ended or has stopped drawing.
#include "tests/app/WindowSystemDriving.h"
#include "tests/support/PrivateKeyring.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace checkrig
{

using namespace apptests;
using namespace apptests::driving;

class CheckRig : public ::testing::Test
{
protected:
  void SetUp() override { requireTool("Xvfb", "xvfb", "for a display of its own"); }
};

// An X server that resets when its last client leaves turns away whoever connects meanwhile (a window
// manager starting as a tool leaves), and forgets what the clients before left on it: a property set on
// the root window by one client is still there for the next.
TEST_F(CheckRig, ADisplayKeepsWhatOneClientLeftForTheNext)
{
  if (!requireTool("xprop", "x11-utils", "to leave a property on the display and read it back"))
    return;
  OwnDisplay display(640, 480);
  ASSERT_TRUE(display.running()) << display.failure();
  ASSERT_EQ(runTool("xprop -root -f TARVEL_CHECK_RIG 8s -set TARVEL_CHECK_RIG kept"), 0);
  // Each tool is a client of its own that has left when the next starts.
  for (int client = 0; client < 3; ++client)
  {
    SCOPED_TRACE(client);
    EXPECT_NE(driving::outputOf("xprop -root TARVEL_CHECK_RIG").find("\"kept\""), std::string::npos)
        << "the display reset when a client left";
  }
}

// A window manager that ends as it starts is quoted: what it said is in the check's failure.
TEST_F(CheckRig, AWindowManagerThatEndsAtItsStartIsQuotedInTheFailure)
{
  if (!OwnDisplay::haveWindowManager())
    GTEST_SKIP() << "skipped: no window manager to stand in for";
  // An openbox ahead of the real one on the PATH, which says why it cannot run and ends.
  const std::filesystem::path tools =
      std::filesystem::temp_directory_path() / ("tarvel-check-rig-" + std::to_string(getpid()));
  std::filesystem::remove_all(tools);
  std::filesystem::create_directories(tools);
  {
    std::ofstream script(tools / "openbox");
    script << "#!/bin/sh\necho 'openbox: cannot manage screen 0 (stand-in)' >&2\nexit 1\n";
  }
  std::filesystem::permissions(tools / "openbox", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  std::string failure;
  EXPECT_NONFATAL_FAILURE(
      {
        OwnDisplay display(640, 480, OwnDisplay::Desktop::WindowManager);
        failure = display.failure();
      },
      "cannot manage screen 0 (stand-in)");
  setenv("PATH", path.c_str(), 1);
  std::filesystem::remove_all(tools);
  EXPECT_NE(failure.find("ended before it managed the display's windows (exit status 1)"), std::string::npos)
      << failure;
}

using CheckRigFrames = WindowSystemTest;

// The start menu, standing still, draws frame after frame; a program stopped by a signal draws none, and
// the wait says so at its limit; a program killed during the wait fails it at once, saying it ended (not
// at the limit, and not as a screen that merely stands still).
TEST_F(CheckRigFrames, TheWaitForFramesFailsSayingWhyWhenTheProgramStopsOrEnds)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running()) << display.failure();
  const std::string name = "check-rig-frames";
  RunningProgram program(home, "", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name, "the start menu", startMenuShown(Placement::inWindow(1024, 768)), picture));
  EXPECT_TRUE(program.drawsFrames(30)) << "a still start menu drew no frames";

  const std::string id = outputOf("xdotool getwindowpid " + program.window());
  const pid_t pid = static_cast<pid_t>(std::strtol(id.c_str(), nullptr, 10));
  ASSERT_GT(pid, 0) << "the window names no process: " << id;
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  EXPECT_NONFATAL_FAILURE(program.drawsFrames(3, std::chrono::seconds(5)), "its frame loop has stopped");
  EXPECT_FALSE(program.ended());

  // Killed while the check waits with the rig's whole limit before it.
  std::thread killer(
      [pid]
      {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(pid, SIGKILL);
      });
  const auto before = std::chrono::steady_clock::now();
  EXPECT_NONFATAL_FAILURE(program.drawsFrames(3), "the program has ended (signal 9)");
  killer.join();
  EXPECT_TRUE(program.ended());
  // Said at once, not at the wait's limit (a margin any machine keeps).
  EXPECT_LT(std::chrono::steady_clock::now() - before, kScreenLimit / 2);
}

// What a call reports to the test (failures and skips), caught rather than reported.
std::vector<::testing::TestPartResult> reportsOf(const std::function<void()>& call)
{
  ::testing::TestPartResultArray caught;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    call();
  }
  std::vector<::testing::TestPartResult> reports;
  for (int i = 0; i < caught.size(); ++i)
    reports.push_back(caught.GetTestPartResult(i));
  return reports;
}

// A keyring whose daemons cannot be found (a PATH without them) fails a check under continuous
// integration, naming the daemon and the set-up script, and only skips it elsewhere; either way the
// process's own bus stays its own.
TEST(CheckRigKeyring, AKeyringThatCannotStartFailsUnderContinuousIntegrationAndSkipsElsewhere)
{
  const char* oldPath = std::getenv("PATH");
  const char* oldCi = std::getenv("CI");
  const std::string path = oldPath != nullptr ? oldPath : "";
  const std::string ci = oldCi != nullptr ? oldCi : "";
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("tarvel-no-daemons-" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  const char* oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string bus = oldBus != nullptr ? oldBus : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/check-rig-bus", 1);
  struct Case
  {
    const char* ci;
    ::testing::TestPartResult::Type expected;
  };
  for (const Case& c :
       {Case{"true", ::testing::TestPartResult::kFatalFailure}, Case{"", ::testing::TestPartResult::kSkip}})
  {
    SCOPED_TRACE(std::string("CI=") + c.ci);
    setenv("CI", c.ci, 1);
    setenv("PATH", empty.c_str(), 1);
    bool required = true;
    const std::vector<::testing::TestPartResult> reports = reportsOf(
        [&required]
        {
          testsupport::PrivateKeyring keyring;
          required = testsupport::requireKeyring(keyring);
        });
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(required);
    // The process's own bus is left to it.
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent/check-rig-bus");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type(), c.expected) << reports[0].message();
    EXPECT_NE(std::string(reports[0].message()).find("dbus-daemon did not start"), std::string::npos)
        << reports[0].message();
    EXPECT_NE(std::string(reports[0].message()).find("scripts/setup-deps.sh"), std::string::npos)
        << reports[0].message();
  }
  std::filesystem::remove_all(empty);
  if (oldBus != nullptr)
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (oldCi != nullptr)
    setenv("CI", ci.c_str(), 1);
  else
    unsetenv("CI");
}

} // namespace checkrig
} // namespace
