/*
 * Runs the file service against a real temporary folder and checks both its answers and what is
 * left on disk. The fixture makes that folder the search directory, so tests read by bare name or
 * by absolute path, while the write, remove and rename calls get absolute paths. After a write the
 * tests list the folder as well, which exposes leftovers. Zip archives are built with minizip,
 * then damaged or forged byte by byte before they are read back. Two checks need a child process,
 * because they change the rights or the limits of the whole process.
 */
#include "engine/foundation/FileUtils.h"

#include "tests/engine/foundation/FileUtilsTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <minizip/zip.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine
{
namespace
{

using ReadStatus = FileUtils::ReadStatus;
using Strings = std::vector<std::string>;

class FileUtilsIo : public testing::SharedPosixFileUtils
{
protected:
  void SetUp() override
  {
    // GoogleTest calls just the most derived SetUp, so the base has to be called by hand, and
    // first: the next line uses both files and folder.
    testing::SharedPosixFileUtils::SetUp();
    files->assignSearchDirectories({folder.path()});
  }
};

// ---- Reading ----

TEST_F(FileUtilsIo, ReadStatusesTellWhatWentWrong)
{
  folder.writeFile("text.txt", "hello");
  folder.writeFile("empty.txt", "");
  folder.makeFolder("dir");
  struct Case
  {
    const char* name;
    ReadStatus status;
    const char* content;
  };
  const Case cases[] = {
      {"text.txt", ReadStatus::Ok, "hello"},   {"empty.txt", ReadStatus::Ok, ""},
      {"dir", ReadStatus::NotRegularFile, ""}, {"missing.txt", ReadStatus::Missing, ""},
      {"", ReadStatus::Missing, ""},
  };
  for (const Case& c : cases)
  {
    // The text starts filled so that an Ok read of the empty file has to clear it. After any other
    // status the sink's text is not checked, so callers should not count on it.
    std::string text = "previous";
    FileUtils::StringSink sink(text);
    EXPECT_EQ(files->readContents(c.name, sink), c.status) << c.name;
    if (c.status == ReadStatus::Ok)
    {
      EXPECT_EQ(text, c.content) << c.name;
    }
    // These two readers turn each failure into an empty result: a folder, a missing file and an
    // empty file look alike. Only the status of readContents tells them apart.
    EXPECT_EQ(files->getStringFromFile(c.name), c.content) << c.name;
    Data data = files->getDataFromFile(c.name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.readBytes()), std::size_t(data.readLength())),
              c.content)
        << c.name;
  }
}

TEST_F(FileUtilsIo, AFileThatCannotBeOpenedIsReportedSo)
{
  folder.writeFile("locked.txt", "secret");
  ASSERT_EQ(::chmod(folder.path("locked.txt").c_str(), 0), 0);
  // Returns a bool instead of using EXPECT, because the child process below can report only
  // through its exit code. That child drops its group before its user: after setuid it would no
  // longer have the right to change the group.
  auto check = [this]
  {
    std::string text;
    FileUtils::StringSink sink(text);
    return files->readContents("locked.txt", sink) == ReadStatus::OpenFailed && text.empty();
  };
  if (::geteuid() != 0)
  {
    EXPECT_TRUE(check());
    return;
  }
  // Permissions do not stop the superuser: check from a child process that gave up its rights.
  EXPECT_EXIT(
      {
        bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        std::_Exit(dropped && check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A sink that cannot grow: the read must fail without writing anywhere.
class RefusingSink : public FileUtils::ContentSink
{
public:
  bool resize(std::size_t) override { return false; }
  unsigned char* bytes() override
  {
    // ADD_FAILURE records the failure but does not leave the function, so a return value is still
    // needed.
    ADD_FAILURE() << "bytes() asked for although resize failed";
    return nullptr;
  }
};

TEST_F(FileUtilsIo, ASinkThatCannotGrowFailsTheRead)
{
  folder.writeFile("text.txt", "hello");
  RefusingSink sink;
  // The file is found and opened, so the refusal counts as ReadFailed and not as OpenFailed.
  EXPECT_EQ(files->readContents("text.txt", sink), ReadStatus::ReadFailed);
}

TEST_F(FileUtilsIo, BinaryContentsArriveWhole)
{
  // The length 7 has to be given: without it the string would end at the first zero byte and hold
  // just "a".
  std::string bytes("a\0b\xff\n\r\0", 7);
  folder.writeFile("bin.dat", bytes);
  EXPECT_EQ(files->getStringFromFile("bin.dat"), bytes);
  Data data = files->getDataFromFile(folder.path("bin.dat"));
  ASSERT_EQ(data.readLength(), 7);
  EXPECT_EQ(std::memcmp(data.readBytes(), bytes.data(), 7), 0);

  // A Data sink reuses and resizes the buffer it already holds.
  Data reused = files->getDataFromFile("bin.dat");
  // The second file is shorter on purpose: the length must drop from 7 to 2, with no old bytes
  // counted in.
  folder.writeFile("short.dat", "xy");
  FileUtils::DataSink sink(reused);
  EXPECT_EQ(files->readContents("short.dat", sink), ReadStatus::Ok);
  ASSERT_EQ(reused.readLength(), 2);
  EXPECT_EQ(std::memcmp(reused.readBytes(), "xy", 2), 0);
}

// ---- Writing ----

TEST_F(FileUtilsIo, WritesCreateAndReplaceFilesWithoutLeftovers)
{
  EXPECT_TRUE(files->writeStringToFile("first", folder.path("a.txt")));
  EXPECT_TRUE(files->writeStringToFile("second", folder.path("a.txt")));
  EXPECT_EQ(folder.readFile("a.txt"), "second");

  std::string text = "text stays";
  EXPECT_TRUE(files->writeStringToFile(text, folder.path("b.txt")));
  EXPECT_EQ(text, "text stays");

  Data data;
  // Comes from malloc and is not freed here, since adoptBytes passes the block on to data.
  unsigned char* block = static_cast<unsigned char*>(std::malloc(3));
  std::memcpy(block, "xyz", 3);
  data.adoptBytes(block, 3);
  EXPECT_TRUE(files->writeDataToFile(data, folder.path("c.bin")));
  EXPECT_EQ(folder.readFile("c.bin"), "xyz");
  // Empty data still creates the file, with length 0; it is not treated as nothing to do.
  EXPECT_TRUE(files->writeDataToFile(Data(), folder.path("empty.bin")));
  EXPECT_EQ(folder.readFile("empty.bin"), "");

  // An exact listing, so a temporary file left beside the results would fail the test.
  EXPECT_EQ(folder.entries(), (Strings{"a.txt", "b.txt", "c.bin", "empty.bin"}));
}

TEST_F(FileUtilsIo, AWriteThatCannotOpenIsFalse)
{
  folder.makeFolder("dir");
  // Writing does not create missing parents; createDirectory has to be called first. A folder that
  // already has the target's name is not replaced either.
  EXPECT_FALSE(files->writeStringToFile("x", folder.path("missing/a.txt")));
  EXPECT_FALSE(files->writeStringToFile("x", folder.path("dir")));
  // Neither failure may leave a half-made file behind, beside the folder or inside it.
  EXPECT_EQ(folder.entries(), Strings{"dir"});
  EXPECT_EQ(folder.entries("dir"), Strings{});
}

using testsupport::FileSizeLimit;

TEST_F(FileUtilsIo, AShortWriteIsFalseAndKeepsTheOldFile)
{
  folder.writeFile("save.json", "old save");
  // 65536 bytes against a limit of 1000: the file opens, but the write breaks off part way.
  std::string big(64 * 1024, 's');
  {
    // The inner block keeps the limit object alive just for the write, apart from the checks that
    // follow.
    FileSizeLimit limit(1000);
    EXPECT_FALSE(files->writeStringToFile(big, folder.path("save.json")));
  }
  // The old text can survive only if the new bytes do not go straight into save.json. The listing
  // after this shows that the partial output is gone too.
  EXPECT_EQ(folder.readFile("save.json"), "old save");
  EXPECT_EQ(folder.entries(), Strings{"save.json"});
}

// ---- Folders and files ----

TEST_F(FileUtilsIo, CreatesFoldersWithEveryMissingParent)
{
  EXPECT_TRUE(files->createDirectory(folder.path("a/b/c")));
  EXPECT_TRUE(files->isDirectoryExist(folder.path("a/b/c")));
  folder.writeFile("a/b/c/keep.txt", "k");
  // A folder that already exists counts as success, a trailing slash is accepted, and the contents
  // stay.
  EXPECT_TRUE(files->createDirectory(folder.path("a/b/c/")));
  EXPECT_EQ(folder.entries("a/b/c"), Strings{"keep.txt"});

  folder.writeFile("file", "x");
  // A regular file in the way is a failure, both as the target itself and as a parent of it.
  EXPECT_FALSE(files->createDirectory(folder.path("file")));
  EXPECT_FALSE(files->createDirectory(folder.path("file/sub")));
}

TEST_F(FileUtilsIo, RemovesATreeWithoutFollowingLinks)
{
  folder.writeFile("tree/a.txt", "a");
  folder.writeFile("tree/sub/b.txt", "b");
  folder.writeFile("tree/sub/deeper/c.txt", "c");
  folder.writeFile("outside/precious.txt", "keep me");
  // The link sits inside the tree and points out of it. A removal that followed it would delete
  // precious.txt.
  std::filesystem::create_directory_symlink(folder.path("outside"), folder.path("tree/sub/link"));

  EXPECT_TRUE(files->removeDirectory(folder.path("tree")));
  EXPECT_FALSE(folder.exists("tree"));
  EXPECT_EQ(folder.readFile("outside/precious.txt"), "keep me");

  // Removing is not idempotent: a tree that is already gone gives false, and so does an empty
  // path.
  EXPECT_FALSE(files->removeDirectory(folder.path("tree")));
  EXPECT_FALSE(files->removeDirectory(""));
}

TEST_F(FileUtilsIo, RemovesAndRenamesFilesByPath)
{
  folder.writeFile("saves/a.json", "a");
  // Lies beside the folder "saves", not in it: the plain join of "saves" and "c.json" gives
  // "savesc.json".
  folder.writeFile("savesc.json", "c");
  EXPECT_TRUE(files->renameFile(folder.path("saves/"), "a.json", "b.json"));
  EXPECT_EQ(folder.entries("saves"), Strings{"b.json"});
  // No "/" is put between the folder and the names.
  EXPECT_TRUE(files->renameFile(folder.path("saves"), "c.json", "d.json"));
  EXPECT_TRUE(folder.exists("savesd.json"));
  // The form with two arguments takes whole paths, so it can also move a file to another folder.
  EXPECT_TRUE(files->renameFile(folder.path("saves/b.json"), folder.path("top.json")));
  EXPECT_EQ(folder.readFile("top.json"), "a");
  EXPECT_FALSE(files->renameFile(folder.path("gone.json"), folder.path("x.json")));

  EXPECT_TRUE(files->removeFile(folder.path("top.json")));
  EXPECT_FALSE(files->removeFile(folder.path("top.json")));
}

TEST_F(FileUtilsIo, FileSizesOfResolvedAndAbsoluteNames)
{
  folder.writeFile("five.txt", "12345");
  EXPECT_EQ(files->getFileSize("five.txt"), 5);
  EXPECT_EQ(files->getFileSize(folder.path("five.txt")), 5);
  // The two failures differ: a relative name that resolves nowhere gives 0, while an absolute one
  // is taken as it is and gives -1. A caller that tests for -1 alone misses the first case.
  EXPECT_EQ(files->getFileSize("missing.txt"), 0);
  EXPECT_EQ(files->getFileSize(folder.path("missing.txt")), -1);
}

TEST_F(FileUtilsIo, ListsEntriesWithDotsAndFolderSlashes)
{
  folder.writeFile("list/a", "a");
  folder.makeFolder("list/b");
  const std::string base = folder.path("list");
  // Entries are absolute, folders end in "/", and "." and ".." are listed as folders. The result
  // is the same whether or not the name asked for ends in a slash.
  const std::set<std::string> expected = {base + "/./", base + "/../", base + "/a", base + "/b/"};
  for (const char* name : {"list", "list/"})
  {
    Strings entries = files->listFiles(name);
    // The set below would hide duplicates, so the number of entries is checked on its own.
    EXPECT_EQ(entries.size(), 4u) << name;
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected) << name;
  }
  Strings absolute = files->listFiles(base + "/");
  EXPECT_EQ(std::set<std::string>(absolute.begin(), absolute.end()), expected);
  // A missing folder and a path to a regular file both give an empty list, so emptiness does not
  // tell the two apart.
  EXPECT_TRUE(files->listFiles("missing").empty());
  EXPECT_TRUE(files->listFiles(folder.path("list/a")).empty());
}

TEST_F(FileUtilsIo, AnEntryThatCannotBeExaminedIsSkippedNotTheEndOfTheListing)
{
  std::set<std::string> expected = {folder.path("mixed") + "/./", folder.path("mixed") + "/../"};
  for (int i = 0; i < 10; ++i)
  {
    std::string file = "mixed/file" + std::to_string(i);
    folder.writeFile(file, "x");
    expected.insert(folder.path(file));
    // The target does not exist, so following the link fails. With ten such links among ten files,
    // a listing that stopped at the first bad entry would almost surely lose files, in whatever
    // order the folder delivers them.
    std::filesystem::create_symlink(folder.path("nowhere" + std::to_string(i)),
                                    folder.path("mixed/dangling" + std::to_string(i)));
  }
  Strings entries = files->listFiles("mixed");
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);

  Strings recursive;
  files->listFilesRecursively("mixed", &recursive);
  // 10 and not 12: unlike listFiles, the recursive listing leaves out "." and "..".
  EXPECT_EQ(recursive.size(), 10u);
}

// A link to the folder itself, to one above it or to one elsewhere: each is listed, none entered.
TEST_F(FileUtilsIo, RecursiveListingDoesNotEnterLinkedFolders)
{
  folder.writeFile("tree/a", "a");
  folder.writeFile("tree/sub/b", "b");
  folder.writeFile("outside/secret", "s");
  std::filesystem::create_directory_symlink(folder.path("tree"), folder.path("tree/self"));
  std::filesystem::create_directory_symlink(folder.path("tree"), folder.path("tree/sub/up"));
  std::filesystem::create_directory_symlink(folder.path("outside"), folder.path("tree/away"));
  const std::string base = folder.path("tree") + "/";

  Strings entries;
  files->listFilesRecursively("tree", &entries);
  // Links to folders get the same trailing slash as real ones, so the slash does not tell a caller
  // that the contents follow. Nothing below self/, away/ or sub/up/ appears, and neither does
  // outside/secret.
  const std::set<std::string> expected = {base + "a",     base + "sub/",  base + "sub/b",
                                          base + "self/", base + "away/", base + "sub/up/"};
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
  EXPECT_EQ(entries.size(), expected.size());
}

TEST_F(FileUtilsIo, RecursiveListingPutsEachFolderRightBeforeItsContents)
{
  folder.writeFile("tree/a", "a");
  folder.writeFile("tree/b/c", "c");
  folder.writeFile("tree/b/d/e", "e");
  folder.makeFolder("tree/f");
  const std::string base = folder.path("tree") + "/";
  // The list starts filled because the call appends to it and must keep what is there.
  Strings entries = {"already there"};
  files->listFilesRecursively("tree", &entries);

  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0], "already there");
  const std::set<std::string> expected = {base + "a",    base + "b/",    base + "b/c",
                                          base + "b/d/", base + "b/d/e", base + "f/"};
  EXPECT_EQ(std::set<std::string>(entries.begin() + 1, entries.end()), expected);
  // Whatever order the folder delivers, the contents of a folder follow it as one block.
  for (std::size_t i = 1; i < entries.size(); ++i)
  {
    const std::string& entry = entries[i];
    if (entry.back() != '/')
    {
      continue;
    }
    // Counts the paths that begin with this folder's own. For "b/" these are b/c, b/d/ and b/d/e,
    // so the next 3 entries must all begin with "b/"; for the empty folder "f/" the count is 0 and
    // nothing is checked.
    std::size_t inside = 0;
    for (const std::string& other : expected)
    {
      inside += (other != entry && other.rfind(entry, 0) == 0) ? 1 : 0;
    }
    for (std::size_t j = i + 1; j <= i + inside; ++j)
    {
      // ASSERT and not EXPECT: it leaves the test before entries[j] could read past the end.
      ASSERT_LT(j, entries.size());
      EXPECT_EQ(entries[j].rfind(entry, 0), 0u) << entries[j] << " is not inside " << entry;
    }
  }
}

// ---- Zip members ----

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
  // A failed ASSERT leaves only this function, not the test that called it, and it needs a void
  // return type. That is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, content] : members)
  {
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), unsigned(content.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Copies a member into a string and frees the buffer, which readZipMember leaves to its caller to
// release with free. "<null>" keeps a failed read distinct from an empty member. The size pointer
// must not be null, as it is read here.
std::string takeMember(FileUtils* files, const std::string& archive, const std::string& member,
                       std::int64_t* size)
{
  unsigned char* bytes = files->readZipMember(archive, member, size);
  if (bytes == nullptr)
  {
    return "<null>";
  }
  std::string text(reinterpret_cast<char*>(bytes), std::size_t(*size));
  std::free(bytes);
  return text;
}

TEST_F(FileUtilsIo, ReadsOneMemberOfAZipArchive)
{
  std::string content(5000, 'q');
  content += "tail";
  ASSERT_NO_FATAL_FAILURE(writeZip(folder.path("pack.zip"), {{"dir/a.txt", content}, {"empty", ""}}));
  std::int64_t size = -1;
  EXPECT_EQ(takeMember(files, folder.path("pack.zip"), "dir/a.txt", &size), content);
  EXPECT_EQ(size, 5004);
  // An empty member gives a non-null buffer with size 0. A failure also sets size to 0, so callers
  // must test the pointer and not the size.
  EXPECT_EQ(takeMember(files, folder.path("pack.zip"), "empty", &size), "");
  EXPECT_EQ(size, 0);

  // Member names must match exactly: the case counts and the folder part cannot be left out.
  for (const char* missing : {"DIR/A.TXT", "a.txt", "nothing"})
  {
    EXPECT_EQ(takeMember(files, folder.path("pack.zip"), missing, &size), "<null>") << missing;
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(takeMember(files, "", "dir/a.txt", &size), "<null>");
  EXPECT_EQ(takeMember(files, folder.path("none.zip"), "dir/a.txt", &size), "<null>");
}

TEST_F(FileUtilsIo, ADamagedZipMemberIsNotHandedOut)
{
  std::string content;
  for (int i = 0; i < 2000; ++i)
  {
    // Varied digits compress poorly, so the compressed data reaches well past the bytes changed
    // below. A run of one character would shrink to almost nothing.
    content += std::to_string(i * 7919 % 10007);
  }
  ASSERT_NO_FATAL_FAILURE(writeZip(folder.path("pack.zip"), {{"data.txt", content}}));
  std::string archive = folder.readFile("pack.zip");
  // Flip bits in the middle of the compressed data (local header is 30 bytes + name).
  std::size_t at = 30 + 8 + 100;
  // "data.txt" has 8 characters, so at is 138: the change hits compressed data and leaves the
  // headers whole. The member is still found, and it is its contents that fail.
  ASSERT_LT(at, archive.size());
  archive[at] = static_cast<char>(archive[at] ^ 0x55);
  archive[at + 1] = static_cast<char>(archive[at + 1] ^ 0xAA);
  folder.writeFile("pack.zip", archive);
  // Starts at -1 to show that the failed read itself sets the size to 0.
  std::int64_t size = -1;
  EXPECT_EQ(takeMember(files, folder.path("pack.zip"), "data.txt", &size), "<null>");
  EXPECT_EQ(size, 0);
}

// Sets the uncompressed size that the archive records for its members, in the local and the
// central headers alike (the reader checks that they agree).
std::string withRecordedSize(std::string archive, std::uint32_t size)
{
  // Writes size as four bytes, lowest first, at a fixed offset from each place where the signature
  // occurs: 0xF0000000 becomes 00 00 00 F0. Each match is taken for a header, so the member data
  // must not contain the signature.
  const auto patch = [&archive, size](const std::string& signature, std::size_t offset)
  {
    for (std::size_t at = archive.find(signature); at != std::string::npos;
         at = archive.find(signature, at + 1))
    {
      for (int i = 0; i < 4; ++i)
      {
        archive[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
      }
    }
  };
  // The central header has one more two-byte field in front, so the same size lies at 24 there and
  // at 22 here.
  patch(std::string("PK\x03\x04", 4), 22);
  patch(std::string("PK\x01\x02", 4), 24);
  return archive;
}

// A member that claims nearly 4 GiB but holds a few bytes must not make the reader ask for the
// claimed size. The read runs in a child process whose address space allows only a little more
// than it already uses, so an allocation of the claimed size fails there (and the sanitizer's
// allocator ends the child).
TEST_F(FileUtilsIo, AForgedMemberSizeAllocatesNoMoreThanTheArchiveHolds)
{
  ASSERT_NO_FATAL_FAILURE(writeZip(folder.path("pack.zip"), {{"small.txt", "just a few bytes"}}));
  folder.writeFile("forged.zip", withRecordedSize(folder.readFile("pack.zip"), 0xF0000000u));
  // The member holds 16 bytes but records 10. The read has to fail rather than return the first
  // 10.
  folder.writeFile("short.zip", withRecordedSize(folder.readFile("pack.zip"), 10));

  std::int64_t size = -1;
  EXPECT_EQ(takeMember(files, folder.path("short.zip"), "small.txt", &size), "<null>");
  EXPECT_EQ(takeMember(files, folder.path("pack.zip"), "small.txt", &size), "just a few bytes");

  const pid_t child = ::fork();
  if (child == 0)
  {
    // The first number in statm is the size of the whole address space in pages, hence the product
    // with the page size below.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    // Current size plus 512 MiB: enough for an honest read, far too little for the claimed
    // 0xF0000000 bytes, which are 3840 MiB.
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    struct rlimit room = {limit, limit};
    ::setrlimit(RLIMIT_AS, &room);
    std::int64_t forgedSize = -1;
    unsigned char* bytes = files->readZipMember(folder.path("forged.zip"), "small.txt", &forgedSize);
    // free accepts null, so both outcomes can pass through here. The child then ends with _exit,
    // which skips the exit handlers and the test teardown it inherited; those belong to the
    // parent.
    std::free(bytes);
    ::_exit(bytes == nullptr && forgedSize == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED comes first because the exit code means something only after a normal exit; a child
  // killed by a signal fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

} // namespace
} // namespace engine
