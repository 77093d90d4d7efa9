#include "platform/foundation/AtomicFile.h"

#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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
  ASSERT_TRUE(write(folder.path("empty.txt"), ""));
  EXPECT_EQ(folder.readFile("empty.txt"), "");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.txt", "empty.txt"}));
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces)
{
  TempFolder folder;
  folder.writeFile("a.txt", "x");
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
  EXPECT_FALSE(write(folder.path("missing/a.txt"), "x"));
  EXPECT_FALSE(write(folder.path("dir"), "x"));
  EXPECT_FALSE(write(folder.path("dir/"), "x"));
  EXPECT_FALSE(write("", "x"));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dir"});
  EXPECT_EQ(folder.entries("dir"), std::vector<std::string>{"inner.txt"});
}

// A file-size limit makes the write stop part-way, as a full disk would.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit limited = previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }

private:
  struct rlimit previous;
  void (*previousHandler)(int);
};

TEST(AtomicFile, AShortWriteIsAFailureAndTheOldFileStays)
{
  TempFolder folder;
  folder.writeFile("save.json", "old contents");
  std::string big(64 * 1024, 'z');
  {
    FileSizeLimit limit(1024);
    EXPECT_FALSE(write(folder.path("save.json"), big));
  }
  EXPECT_EQ(folder.readFile("save.json"), "old contents");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"save.json"});
}

} // namespace
} // namespace platform::foundation
