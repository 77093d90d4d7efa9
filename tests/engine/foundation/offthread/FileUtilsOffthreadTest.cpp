/*
 * Checks that the FileUtils calls that take a callback give the same results and leave the same
 * files as their synchronous counterparts. Most tests go through await, which starts one
 * operation, pumps the main thread until the callback has run and returns the value it received.
 * The ordering test queues several operations first and pumps once for all of them. The base
 * fixture provides the FileUtils object and the temporary folder, and the background pool is
 * dropped before they are torn down.
 */
#include "engine/foundation/FileUtils.h"

#include "tests/engine/foundation/FileUtilsTestSupport.h"
#include "tests/engine/runtime/MainThreadPump.h"

#include "engine/runtime/BackgroundTaskPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::Data;
using engine::FileUtils;
using enginetest::pumpMainThreadUntil;

// Adds to the shared fixture the search directory, the pool's shutdown and the helpers for waiting
// and for converting Data.
class FileUtilsOffthreadTest : public engine::testing::SharedPosixFileUtils
{
protected:
  void SetUp() override
  {
    // Has to run first, since it sets up the files and folder members used below.
    SharedPosixFileUtils::SetUp();
    engine::Director::singleton();
    // Makes the temporary folder the only search directory, so a relative name such as
    // "maps/one.txt" resolves inside it.
    files->assignSearchDirectories({folder.path()});
  }
  void TearDown() override
  {
    // The pool goes first so that no background work outlives the fixture's file objects.
    engine::BackgroundTaskPool::dropSingleton();
    SharedPosixFileUtils::TearDown();
  }

  // Starts an off-thread operation and waits for its callback; checks it arrived on this thread and
  // not during the call.
  template <typename Result, typename Start> Result await(Start start)
  {
    // An optional keeps "not called back yet" apart from a result that is itself empty, zero or
    // false.
    std::optional<Result> got;
    bool onMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    // The callback is wrapped in the exact function type so that the generic lambdas in the tests
    // select the callback overload. It refers to locals of this function, which is why the wait
    // happens here and not in the caller.
    start(std::function<void(Result)>(
        [&](Result result)
        {
          got.emplace(std::move(result));
          onMainThread = std::this_thread::get_id() == mainThread;
        }));
    // Must come before the pump: at this point only a callback made inside start could have filled
    // the value.
    EXPECT_FALSE(got.has_value()) << "called back during the call";
    EXPECT_TRUE(pumpMainThreadUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(onMainThread);
    return got.has_value() ? std::move(*got) : Result();
  }

  static std::string text(const Data& data)
  {
    // Missing and empty files both become an empty string, and the byte pointer is not touched
    // when there is no data.
    return data.isEmpty() ? ""
                          : std::string(reinterpret_cast<const char*>(data.readBytes()), data.readLength());
  }

  static Data dataOf(const std::string& content)
  {
    Data data;
    // The block is handed over to the Data object by adoptBytes, so it is not freed here.
    auto* block = static_cast<unsigned char*>(std::malloc(content.size()));
    std::memcpy(block, content.data(), content.size());
    data.adoptBytes(block, static_cast<std::int64_t>(content.size()));
    return data;
  }
};

TEST_F(FileUtilsOffthreadTest, ReadsAndTestsDeliverWhatTheSynchronousCallsReturn)
{
  folder.writeFile("maps/one.txt", "hello");
  folder.writeFile("deep/a/b.txt", "b");
  const std::string missingAbsolute = folder.path("nowhere.txt");
  // The three names cover a file found through the search directory, a relative name that is not
  // found and an absolute path that does not exist.
  for (const std::string& name : std::vector<std::string>{"maps/one.txt", "missing.txt", missingAbsolute})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(await<std::string>([&](auto done) { files->getStringFromFile(name, done); }),
              files->getStringFromFile(name));
    EXPECT_EQ(text(await<Data>([&](auto done) { files->getDataFromFile(name, done); })),
              text(files->getDataFromFile(name)));
    EXPECT_EQ(await<bool>([&](auto done) { files->isFileExist(name, done); }), files->isFileExist(name));
    EXPECT_EQ(await<std::int64_t>([&](auto done) { files->getFileSize(name, done); }),
              files->getFileSize(name));
  }
  // Fixed values back up the comparisons above, which would also pass if both versions were wrong
  // in the same way. A missing relative name gives 0, but a missing absolute path gives -1.
  EXPECT_EQ(await<std::int64_t>([&](auto done) { files->getFileSize("maps/one.txt", done); }), 5);
  EXPECT_EQ(await<std::int64_t>([&](auto done) { files->getFileSize("missing.txt", done); }), 0);
  EXPECT_EQ(await<std::int64_t>([&](auto done) { files->getFileSize(missingAbsolute, done); }), -1);

  for (const std::string& directory :
       std::vector<std::string>{folder.path("deep"), folder.path("maps"), folder.path("absent")})
  {
    SCOPED_TRACE(directory);
    EXPECT_EQ(await<bool>([&](auto done) { files->isDirectoryExist(directory, done); }),
              files->isDirectoryExist(directory));
    // The callback version takes the directory as given, while the synchronous one is passed the
    // resolved path. Equal results show that the callback version resolves it itself.
    EXPECT_EQ(await<std::vector<std::string>>([&](auto done) { files->listFilesAsync(directory, done); }),
              files->listFiles(files->resolveDirectoryPath(directory)));
    std::vector<std::string> expected;
    files->listFilesRecursively(files->resolveDirectoryPath(directory), &expected);
    EXPECT_EQ(await<std::vector<std::string>>([&](auto done)
                                              { files->listFilesRecursivelyAsync(directory, done); }),
              expected);
  }
  EXPECT_TRUE(await<std::vector<std::string>>(
                  [&](auto done) { files->listFilesRecursivelyAsync(folder.path("absent"), done); })
                  .empty());
}

TEST_F(FileUtilsOffthreadTest, WritesAndChangesHaveTheSameResultsAndEffectsAsTheSynchronousCalls)
{
  // Each change is made off-thread in folder "a" and synchronously in folder "b"; results and
  // resulting trees must match.
  for (const char* side : {"a", "b"})
  {
    // Both sides start with identical content, so a difference in the final trees can only come
    // from the operations.
    folder.writeFile(std::string(side) + "/old.txt", "old");
    folder.writeFile(std::string(side) + "/gone.txt", "gone");
    folder.writeFile(std::string(side) + "/sub/inner.txt", "inner");
  }
  // The trailing slash matters because the paths below are formed by plain concatenation.
  const std::string a = folder.path("a/");
  const std::string b = folder.path("b/");
  EXPECT_EQ(await<bool>([&](auto done) { files->writeStringToFile("text", a + "s.txt", done); }),
            files->writeStringToFile("text", b + "s.txt"));
  EXPECT_EQ(await<bool>([&](auto done) { files->writeDataToFile(dataOf("bytes"), a + "d.bin", done); }),
            files->writeDataToFile(dataOf("bytes"), b + "d.bin"));
  // The parent directory does not exist. Failing operations are compared as well, here and with
  // the "absent" names below.
  EXPECT_EQ(await<bool>([&](auto done) { files->writeStringToFile("x", a + "no/such/dir/s.txt", done); }),
            files->writeStringToFile("x", b + "no/such/dir/s.txt"));
  engine::ValueStringMap map;
  map["k"] = engine::Value(1);
  EXPECT_EQ(await<bool>([&](auto done) { files->writeValueMapToFile(map, a + "m.plist", done); }),
            files->writeValueMapToFile(map, b + "m.plist"));
  engine::ValueList list{engine::Value(2)};
  EXPECT_EQ(await<bool>([&](auto done) { files->writeValueVectorToFile(list, a + "l.plist", done); }),
            files->writeValueVectorToFile(list, b + "l.plist"));
  EXPECT_EQ(await<bool>([&](auto done) { files->createDirectory(a + "made/deeper", done); }),
            files->createDirectory(b + "made/deeper"));
  EXPECT_EQ(await<bool>([&](auto done) { files->renameFile(a, "old.txt", "new.txt", done); }),
            files->renameFile(b, "old.txt", "new.txt"));
  // Builds on the rename before it: "old.txt" has become "new.txt" and now becomes "newer.txt", so
  // these steps cannot be reordered.
  EXPECT_EQ(await<bool>([&](auto done) { files->renameFile(a + "new.txt", a + "newer.txt", done); }),
            files->renameFile(b + "new.txt", b + "newer.txt"));
  EXPECT_EQ(await<bool>([&](auto done) { files->renameFile(a + "absent", a + "x", done); }),
            files->renameFile(b + "absent", b + "x"));
  EXPECT_EQ(await<bool>([&](auto done) { files->removeFile(a + "gone.txt", done); }),
            files->removeFile(b + "gone.txt"));
  EXPECT_EQ(await<bool>([&](auto done) { files->removeDirectory(a + "sub/", done); }),
            files->removeDirectory(b + "sub/"));
  EXPECT_EQ(await<bool>([&](auto done) { files->removeDirectory(a + "absent/", done); }),
            files->removeDirectory(b + "absent/"));

  // Flattens a folder into lines such as "s.txt=text" for a file and "made/deeper=/" for a
  // directory. The lines are sorted because directory iteration has no defined order.
  auto tree = [](const std::string& root)
  {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
      entries.push_back(std::filesystem::relative(entry.path(), root).string() + "=" +
                        (entry.is_regular_file() ? testsupport::readFile(entry.path().string()) : "/"));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  EXPECT_EQ(tree(a), tree(b));
  // Equal trees could still both be wrong, so a few files are checked against known content.
  // "newer.txt" must hold the text written as "old.txt" at the start.
  EXPECT_EQ(folder.readFile("a/s.txt"), "text");
  EXPECT_EQ(folder.readFile("a/d.bin"), "bytes");
  EXPECT_EQ(folder.readFile("a/newer.txt"), "old");
}

TEST_F(FileUtilsOffthreadTest, RequestsRunAndCallBackInTheOrderTheyWereMade)
{
  const std::string path = folder.path("order.txt");
  std::vector<std::string> events;
  // All four operations are started before the main thread is pumped. The first read must return
  // "first" although the second write to the same path is already waiting, which fails if
  // operations overlap or overtake each other.
  files->writeStringToFile("first", path, [&](bool ok) { events.push_back(ok ? "wrote" : "write failed"); });
  files->getStringFromFile(path, [&](std::string content) { events.push_back("read " + content); });
  files->writeStringToFile("second", path, [&](bool ok) { events.push_back(ok ? "wrote" : "write failed"); });
  files->getStringFromFile(path, [&](std::string content) { events.push_back("read " + content); });
  ASSERT_TRUE(pumpMainThreadUntil([&] { return events.size() == 4; }));
  EXPECT_EQ(events, (std::vector<std::string>{"wrote", "read first", "wrote", "read second"}));
}

TEST_F(FileUtilsOffthreadTest, ARelativeRemoveTakesTheFileFoundByResolution)
{
  folder.writeFile("found/target.txt", "x");
  // Replaces the search directory with the subfolder, so the bare name "target.txt" can only be
  // found by resolving it to "found/target.txt".
  files->assignSearchDirectories({folder.path("found/")});
  EXPECT_TRUE(await<bool>([&](auto done) { files->removeFile("target.txt", done); }));
  EXPECT_FALSE(std::filesystem::exists(folder.path("found/target.txt")));
}

TEST_F(FileUtilsOffthreadTest, ARequestWithoutACallbackIsRefused)
{
  const std::string path = folder.path("never.txt");
  // The empty function is passed with its full type to reach the callback overload; without a
  // third argument this would be the synchronous write.
  files->writeStringToFile("x", path, std::function<void(bool)>());
  // A request made after it runs and calls back; the refused one wrote nothing.
  EXPECT_TRUE(await<bool>([&](auto done) { files->isDirectoryExist(folder.path(), done); }));
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
