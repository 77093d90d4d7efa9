/*
 * Checks that writeFileAtomically either replaces a file whole or leaves the old one as it was,
 * working on real files in a temporary folder made for each test. The tests write through one
 * small helper and then compare the contents and, in most cases, the folder listing too, so a
 * stray temporary file fails them as surely as wrong text. Two tests need what a killed writer
 * leaves behind; a forked child produces it, and the parent finds it by comparing listings from
 * before and after. The expected listings are in sorted order.
 */
#include "platform/foundation/AtomicFile.h"

#include "tests/platform/foundation/TempFolder.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::foundation
{
namespace
{

using testing::TempFolder;

bool write(const std::string& path, const std::string& text)
{
  return writeFileAtomically(path, text.data(), text.size());
}

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaries)
{
  TempFolder folder;
  ASSERT_TRUE(write(folder.path("a.txt"), "first"));
  EXPECT_EQ(folder.readFile("a.txt"), "first");
  ASSERT_TRUE(write(folder.path("a.txt"), "2nd"));
  EXPECT_EQ(folder.readFile("a.txt"), "2nd");
  // Zero bytes is still a valid write: the file must exist afterwards and be empty.
  ASSERT_TRUE(write(folder.path("empty.txt"), ""));
  EXPECT_EQ(folder.readFile("empty.txt"), "");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.txt", "empty.txt"}));
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces)
{
  TempFolder folder;
  folder.writeFile("a.txt", "x");
  // Under a umask of 022 a newly created file would get at most 0644, so 0640 shows whether the
  // mode really came from the old file.
  ASSERT_EQ(::chmod(folder.path("a.txt").c_str(), 0640), 0);
  ASSERT_TRUE(write(folder.path("a.txt"), "y"));
  struct stat info;
  ASSERT_EQ(::stat(folder.path("a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFile, FailsWithoutTouchingAnythingWhenTheTargetCannotBeReplaced)
{
  TempFolder folder;
  folder.writeFile("dir/inner.txt", "inner");
  // In turn: a parent folder that does not exist, a folder as the target, the same with a trailing
  // slash, and an empty path. The listings below then show that no parent was created and no
  // temporary file stayed, neither beside the folder nor inside it.
  EXPECT_FALSE(write(folder.path("missing/a.txt"), "x"));
  EXPECT_FALSE(write(folder.path("dir"), "x"));
  EXPECT_FALSE(write(folder.path("dir/"), "x"));
  EXPECT_FALSE(write("", "x"));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dir"});
  EXPECT_EQ(folder.entries("dir"), std::vector<std::string>{"inner.txt"});
}

using testsupport::FileSizeLimit;

TEST(AtomicFile, AShortWriteIsAFailureAndTheOldFileStays)
{
  TempFolder folder;
  folder.writeFile("save.json", "old contents");
  std::string big(64 * 1024, 'z');
  {
    // The text is 64 times as long as this limit, so the write must stop part-way. The limit
    // object lives only for this block, and the checks after it run once it is gone.
    FileSizeLimit limit(1024);
    EXPECT_FALSE(write(folder.path("save.json"), big));
  }
  EXPECT_EQ(folder.readFile("save.json"), "old contents");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"save.json"});
}

// A child process writes the target and dies part-way, killed by the file-size limit, as a crash
// would end it; its temporary file stays behind. Returns the leftover's name.
std::string crashWhileWriting(TempFolder& folder, const std::string& name)
{
  // The baseline has to be taken before the fork; whatever is new afterwards came from the child.
  const std::vector<std::string> before = folder.entries();
  const pid_t child = ::fork();
  if (child == 0)
  {
    ::umask(022);
    // A core size of zero keeps this deliberate crash from writing a core file.
    struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // An inherited handler, or the signal being ignored, would turn the crash into an ordinary
    // failed write, which cleans up after itself and leaves nothing to find.
    std::signal(SIGXFSZ, SIG_DFL);
    // Soft and hard limit are both 1,024 bytes, so at most that much of the 65,536 bytes gets
    // written before the signal ends the child.
    struct rlimit limited = {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const std::string big(64 * 1024, 'z');
    // The result does not matter because the signal should end the child inside this call. If it
    // survives, _exit ends it without running the exit handlers it shares with the test program,
    // and the parent sees a normal exit instead of a signal.
    write(folder.path(name), big);
    ::_exit(0);
  }
  int status = 0;
  // Waiting also makes sure that the child is finished with the folder before it is listed again.
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  for (const std::string& entry : folder.entries())
  {
    // Leftovers of earlier calls are already in the baseline, so a second crash in the same folder
    // returns its own file and not the first one's.
    if (std::find(before.begin(), before.end(), entry) == before.end())
    {
      return entry;
    }
  }
  // An empty name means that nothing new appeared. Callers must assert on it before using it as a
  // file name.
  return std::string();
}

// The temporary file holds the new contents before the rename; a file readable by its owner alone
// must never have them readable by others, not even for a moment.
TEST(AtomicFile, TheTemporaryFileHasTheFinalPermissionsFromTheStart)
{
  TempFolder folder;
  folder.writeFile("secret.json", "old");
  ASSERT_EQ(::chmod(folder.path("secret.json").c_str(), 0600), 0);
  const std::string leftover = crashWhileWriting(folder, "secret.json");
  ASSERT_FALSE(leftover.empty());
  struct stat info;
  // The child died before the rename, so the leftover still has the mode it was given while being
  // written. With the child's umask of 022, a file created without regard to the target could be
  // 0644 here.
  ASSERT_EQ(::stat(folder.path(leftover).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << leftover;
  EXPECT_EQ(folder.readFile("secret.json"), "old");
}

TEST(AtomicFile, TheNextWriteRemovesWhatACrashedWriteOfTheSameTargetLeft)
{
  TempFolder folder;
  folder.writeFile("save.json", "old");
  folder.writeFile("other.json", "other");
  const std::string leftover = crashWhileWriting(folder, "save.json");
  const std::string otherLeftover = crashWhileWriting(folder, "other.json");
  ASSERT_FALSE(leftover.empty());
  ASSERT_FALSE(otherLeftover.empty());
  // A temporary file of this very process may belong to a write still under way.
  const std::string ours = "save.json.tmp." + std::to_string(::getpid()) + ".999999";
  folder.writeFile(ours, "in progress");

  ASSERT_TRUE(write(folder.path("save.json"), "new"));
  EXPECT_EQ(folder.readFile("save.json"), "new");
  // Five files existed before the write and four remain: only the dead child's leftover for
  // save.json is gone. The one for other.json stays because its target differs, and ours stays
  // because it carries the number of a running process.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other.json", otherLeftover, "save.json", ours}));
}

TEST(AtomicFile, WritesThroughASymbolicLink)
{
  TempFolder folder;
  folder.writeFile("real/config.json", "old");
  ASSERT_EQ(::chmod(folder.path("real/config.json").c_str(), 0640), 0);
  // The first link's target is relative, so it has to be resolved from the link's folder and not
  // from the working directory. The second leads to the first, which takes two steps to follow,
  // and the third names a file that does not exist yet in a folder that does.
  std::filesystem::create_symlink("real/config.json", folder.path("config.json"));
  std::filesystem::create_symlink(folder.path("config.json"), folder.path("second-hop.json"));
  std::filesystem::create_symlink("real/new.json", folder.path("dangling.json"));

  ASSERT_TRUE(write(folder.path("config.json"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("config.json")));
  EXPECT_EQ(folder.readFile("real/config.json"), "new");
  struct stat info;
  ASSERT_EQ(::stat(folder.path("real/config.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  ASSERT_TRUE(write(folder.path("second-hop.json"), "newer"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("second-hop.json")));
  EXPECT_EQ(folder.readFile("real/config.json"), "newer");

  ASSERT_TRUE(write(folder.path("dangling.json"), "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("dangling.json")));
  EXPECT_EQ(folder.readFile("real/new.json"), "made");
  // The folder of the real files must be free of temporaries as well, not just the one holding the
  // links.
  EXPECT_EQ(folder.entries("real"), (std::vector<std::string>{"config.json", "new.json"}));

  // A loop of links has no file to write.
  std::filesystem::create_symlink("loop-b", folder.path("loop-a"));
  std::filesystem::create_symlink("loop-a", folder.path("loop-b"));
  EXPECT_FALSE(write(folder.path("loop-a"), "x"));
}

// A temporary name made by appending to a long target name would pass the file-name limit.
TEST(AtomicFile, LongNamesWithinTheFileNameLimitCanBeWritten)
{
  TempFolder folder;
  // A name of 255 bytes is the longest that common Linux file systems take, so it leaves no room
  // for a suffix at all. Each name is written twice to cover both creating and replacing.
  for (const std::size_t length : {200u, 240u, 255u})
  {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    ASSERT_TRUE(write(folder.path(name), "first"));
    ASSERT_TRUE(write(folder.path(name), "second"));
    EXPECT_EQ(folder.readFile(name), "second");
  }
  // Two long names that differ only at their ends get temporary names of their own.
  const std::string a = std::string(250, 'x') + "a";
  // Both names have 251 characters and share the first 250, so a temporary name made by merely
  // cutting off the end could not tell them apart.
  const std::string b = std::string(250, 'x') + "b";
  ASSERT_TRUE(write(folder.path(a), "A"));
  ASSERT_TRUE(write(folder.path(b), "B"));
  EXPECT_EQ(folder.readFile(a), "A");
  EXPECT_EQ(folder.readFile(b), "B");
  std::vector<std::string> expected = {a, b, std::string(200, 'n'), std::string(240, 'n'),
                                       std::string(255, 'n')};
  // Sorted to match the listing: the names of n come first, shorter before longer, then the two of
  // x.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.entries(), expected);
}

} // namespace
} // namespace platform::foundation
