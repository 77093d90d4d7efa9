/*
 * Checks how names become paths: through search directories, resolution directories, aliases and
 * the caches that remember the answers. Each test sets the lists, puts files into a temporary
 * folder and compares the resolved path. Several then change the disk or the lists behind the
 * cache's back to show which calls empty it. The last part leaves the fixture's instance aside and
 * tests the shared one: how a maker function builds it, and what survives its destruction.
 */
#include "engine/foundation/FileUtils.h"

#include "tests/engine/foundation/FileUtilsTestSupport.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

using testing::PosixFileUtils;
using testing::TempFolder;
using Strings = std::vector<std::string>;

class FileUtilsResolution : public testing::SharedPosixFileUtils
{
};

TEST_F(FileUtilsResolution, StartsWithTheDefaultRootAndTheEmptyResolutionDirectory)
{
  // The default root "" is there from the start, but the requested list holds only what callers
  // passed in and so begins empty.
  EXPECT_EQ(files->readSearchDirectories(), Strings{""});
  EXPECT_EQ(files->readResolutionDirectories(), Strings{""});
  EXPECT_EQ(files->readRequestedSearchDirectories(), Strings{});
}

TEST_F(FileUtilsResolution, SearchDirectoriesGetTheirSlashAndTheDefaultRootLast)
{
  files->assignSearchDirectories({"art/sd", "cs/", "/abs/dir", "art"});
  // The default root is added at the end only when the list does not name it. The next list
  // contains "" itself, so it stays in front and is not added again. The requested list keeps the
  // spelling of the caller, without added slashes.
  EXPECT_EQ(files->readSearchDirectories(), (Strings{"art/sd/", "cs/", "/abs/dir/", "art/", ""}));
  EXPECT_EQ(files->readRequestedSearchDirectories(), (Strings{"art/sd", "cs/", "/abs/dir", "art"}));

  files->assignSearchDirectories({"", "art"});
  EXPECT_EQ(files->readSearchDirectories(), (Strings{"", "art/"}));

  files->addSearchDirectory("front", true);
  files->addSearchDirectory("/back");
  // Adding with true puts the entry in front. Without it the entry goes to the very end, even
  // behind the default root "".
  EXPECT_EQ(files->readSearchDirectories(), (Strings{"front/", "", "art/", "/back/"}));
  EXPECT_EQ(files->readRequestedSearchDirectories(), (Strings{"front", "", "art", "/back"}));
}

TEST_F(FileUtilsResolution, ResolutionDirectoriesKeepAnEmptyEntry)
{
  files->assignResolutionDirectories({"hd"});
  // The empty entry makes files without a resolution folder reachable. It is added last if absent,
  // so "hd" is tried before the plain place.
  EXPECT_EQ(files->readResolutionDirectories(), (Strings{"hd/", ""}));
  files->assignResolutionDirectories({"", "sd/"});
  EXPECT_EQ(files->readResolutionDirectories(), (Strings{"", "sd/"}));
  files->addResolutionDirectory("x", true);
  files->addResolutionDirectory("y/");
  EXPECT_EQ(files->readResolutionDirectories(), (Strings{"x/", "", "sd/", "y/"}));
}

TEST_F(FileUtilsResolution, SearchDirectoriesAreTheOuterLoopAndResolutionDirectoriesTheInner)
{
  // x.png exists plainly in s1 and under hd in s2. The first search directory wins, although the
  // second has the file for the wanted resolution. Within s1, y.png shows that hd goes before the
  // plain file.
  folder.writeFile("s1/x.png", "s1");
  folder.writeFile("s2/hd/x.png", "s2 hd");
  folder.writeFile("s1/y.png", "s1");
  folder.writeFile("s1/hd/y.png", "s1 hd");
  // For files the resolution directory goes between the folder part and the last name:
  // images/a.png is looked up as images/hd/a.png. The next file lies at hd/images/a.png and must
  // not be found.
  folder.writeFile("s2/images/hd/a.png", "s2 images hd");
  folder.writeFile("s2/hd/images/a.png", "wrong place");
  files->assignSearchDirectories({folder.path("s1"), folder.path("s2")});
  files->assignResolutionDirectories({"hd"});

  struct Case
  {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"x.png", folder.path("s1/x.png")},
      {"y.png", folder.path("s1/hd/y.png")},
      {"images/a.png", folder.path("s2/images/hd/a.png")},
      {"missing.png", ""},
      {"", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(files->resolveFullPath(c.name), c.expected) << c.name;
    EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty()) << c.name;
  }
}

// Names come from data files and saved games: ".." may move within the search folders but never
// out of them, to a file beside the bundle.
TEST_F(FileUtilsResolution, DotDotNeverLeavesTheSearchFolders)
{
  folder.writeFile("outside.txt", "secret");
  folder.writeFile("bundle/inside.txt", "fine");
  folder.writeFile("bundle/data/x.txt", "x");
  folder.makeFolder("bundle/data/sub");
  // The targets outside the bundle really exist, so the empty and false answers below come from
  // the refusal and not from a missing file.
  folder.makeFolder("elsewhere");
  files->assignSearchDirectories({folder.path("bundle") + "/"});
  files->assignResolutionDirectories({""});

  // data/sub/../../../outside.txt goes down 2 and up 3, ends above the search folder and is
  // refused; data/sub/../x.txt goes down 2 and up 1 and is found. Accepted names are not
  // shortened: ".." and "." stay in the returned path.
  const struct
  {
    const char* name;
    std::string expected;
  } cases[] = {
      {"../outside.txt", ""},
      {"data/../../outside.txt", ""},
      {"data/sub/../../../outside.txt", ""},
      {"./../outside.txt", ""},
      {"..", ""},
      {"data/../inside.txt", folder.path("bundle") + "/data/../inside.txt"},
      {"data/sub/../x.txt", folder.path("bundle") + "/data/sub/../x.txt"},
      {"./inside.txt", folder.path("bundle") + "/./inside.txt"},
  };
  for (const auto& item : cases)
  {
    EXPECT_EQ(files->resolveFullPath(item.name), item.expected) << item.name;
    EXPECT_EQ(files->isFileExist(item.name), !item.expected.empty()) << item.name;
  }
  EXPECT_EQ(files->getStringFromFile("../outside.txt"), "");
  EXPECT_FALSE(files->isDirectoryExist("../elsewhere"));
  EXPECT_FALSE(files->isDirectoryExist("data/../../elsewhere"));
  EXPECT_TRUE(files->isDirectoryExist("data/sub/.."));
}

TEST_F(FileUtilsResolution, AbsoluteNamesAreTakenAsTheyAre)
{
  std::string missing = folder.path("nowhere.png");
  // An absolute name comes back even if nothing is there. A non-empty result therefore does not
  // prove that the file exists; isFileExist looks at the disk.
  EXPECT_EQ(files->resolveFullPath(missing), missing);
  EXPECT_FALSE(files->isFileExist(missing));
  folder.writeFile("here.png", "x");
  EXPECT_TRUE(files->isFileExist(folder.path("here.png")));
}

TEST_F(FileUtilsResolution, AnAliasIsFollowedAndCachedUnderTheNameAsked)
{
  folder.writeFile("b.png", "b");
  files->assignSearchDirectories({folder.path()});
  ValueStringMap aliases;
  aliases["a.png"] = Value("b.png");
  files->assignAliases(aliases);
  EXPECT_EQ(files->readAliasTarget("a.png"), "b.png");
  // A name without an alias is its own target.
  EXPECT_EQ(files->readAliasTarget("c.png"), "c.png");
  EXPECT_EQ(files->resolveFullPath("a.png"), folder.path("b.png"));

  // The cached answer stands even after the file is gone, until the caches are emptied.
  std::filesystem::remove(folder.path("b.png"));
  EXPECT_EQ(files->resolveFullPath("a.png"), folder.path("b.png"));
  // Only "a.png" was resolved before, and the answer was stored under that name. "b.png" has no
  // entry of its own, so it is looked up on disk and not found.
  EXPECT_EQ(files->resolveFullPath("b.png"), "");
  // Assigning aliases empties the caches even when the map is the same as before.
  files->assignAliases(aliases);
  EXPECT_EQ(files->resolveFullPath("a.png"), "");
}

TEST_F(FileUtilsResolution, CachesChangeOnlyWhenTheListsAreReplaced)
{
  folder.writeFile("late/x.png", "late");
  folder.writeFile("early/x.png", "early");
  files->assignSearchDirectories({folder.path("late")});
  ASSERT_EQ(files->resolveFullPath("x.png"), folder.path("late/x.png"));

  // Adding a directory leaves the caches alone. Names resolved earlier keep their old path until
  // clearPathCaches, even though the new entry is in front.
  files->addSearchDirectory(folder.path("early"), true);
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("late/x.png"));
  files->clearPathCaches();
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("early/x.png"));

  files->addSearchDirectory(folder.path("late"), true);
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("early/x.png"));
  // Handing the requested list back unchanged is enough to empty the caches, and "late" now stands
  // in front.
  files->assignSearchDirectories(files->readRequestedSearchDirectories());
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("late/x.png"));

  // Setting the same resolution list again keeps the caches; a different one empties them.
  files->assignResolutionDirectories({"hd"});
  ASSERT_EQ(files->resolveFullPath("x.png"), folder.path("late/x.png"));
  std::filesystem::remove(folder.path("late/x.png"));
  // {"hd"} was stored as {"hd/", ""}, so this list counts as the same one. The cached path stays,
  // although its file has just been removed.
  files->assignResolutionDirectories({"hd/", ""});
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("late/x.png"));
  files->assignResolutionDirectories({"sd"});
  EXPECT_EQ(files->resolveFullPath("x.png"), folder.path("early/x.png"));
}

TEST_F(FileUtilsResolution, AFailedLookupIsNotRemembered)
{
  files->assignSearchDirectories({folder.path()});
  EXPECT_EQ(files->resolveFullPath("new.json"), "");
  folder.writeFile("new.json", "{}");
  // Only hits are cached, so a file created after a miss is found without clearing anything.
  EXPECT_EQ(files->resolveFullPath("new.json"), folder.path("new.json"));
}

TEST_F(FileUtilsResolution, DirectoriesResolveWithTheResolutionDirectoryFirst)
{
  // For folders the resolution directory comes first: "saves" is looked up as hd/saves. The folder
  // saves/hd, which would fit the rule for files, is not the answer.
  folder.makeFolder("s/hd/saves");
  folder.makeFolder("s/saves/hd");
  folder.writeFile("s/plain", "not a folder");
  files->assignSearchDirectories({folder.path("s")});
  files->assignResolutionDirectories({"hd"});

  EXPECT_EQ(files->resolveDirectoryPath("saves"), folder.path("s/hd/saves/"));
  EXPECT_EQ(files->resolveDirectoryPath("saves/"), folder.path("s/hd/saves/"));
  EXPECT_EQ(files->resolveDirectoryPath("plain"), "");
  EXPECT_EQ(files->resolveDirectoryPath(""), "");
  // An absolute path is returned without a check and without a slash added, whereas a resolved
  // folder ends in "/".
  EXPECT_EQ(files->resolveDirectoryPath("/no/such/folder"), "/no/such/folder");
  EXPECT_TRUE(files->isDirectoryExist("saves"));
  EXPECT_FALSE(files->isDirectoryExist("plain"));
  EXPECT_TRUE(files->isDirectoryExist(folder.path("s")));
  EXPECT_FALSE(files->isDirectoryExist(folder.path("s/plain")));

  // "saves" and "saves/" are cached apart: dropping the folder keeps both cached answers.
  std::filesystem::remove_all(folder.path("s/hd"));
  EXPECT_EQ(files->resolveDirectoryPath("saves"), folder.path("s/hd/saves/"));
  EXPECT_EQ(files->resolveDirectoryPath("saves/"), folder.path("s/hd/saves/"));
  files->clearPathCaches();
  // With s/hd gone, the empty resolution entry leads to the plain s/saves/.
  EXPECT_EQ(files->resolveDirectoryPath("saves"), folder.path("s/saves/"));
}

TEST_F(FileUtilsResolution, NameHelpers)
{
  // Keeps the second name up to its last slash and puts the first name after it. Without a slash
  // the first name stands alone.
  EXPECT_EQ(files->resolveRelativeTo("b.png", "sheets/a.plist"), "sheets/b.png");
  EXPECT_EQ(files->resolveRelativeTo("b.png", "a.plist"), "b.png");
  EXPECT_EQ(files->resolveRelativeTo("b.png", "/abs/x/a.plist"), "/abs/x/b.png");

  struct Case
  {
    const char* path;
    const char* extension;
  };
  // The extension begins at the last dot of the whole path, even if that dot is in a folder name:
  // "a.b/c" gives ".b/c". Of "x.tar.GZ" only ".gz" remains.
  const Case cases[] = {
      {"Image.PNG", ".png"}, {"noext", ""}, {"a.b/c", ".b/c"}, {"x.tar.GZ", ".gz"}, {"", ""}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(files->readLowerExtension(c.path), c.extension) << c.path;
  }
  EXPECT_TRUE(files->isAbsolute("/a"));
  EXPECT_FALSE(files->isAbsolute("a/"));
  EXPECT_FALSE(files->isAbsolute(""));
  EXPECT_EQ(files->readOpenablePath("a/b"), "a/b");
}

TEST_F(FileUtilsResolution, WritablePathIsStoredAsGiven)
{
  files->assignWritablePath("/w/");
  EXPECT_EQ(files->readWritablePath(), "/w/");
}

// ---- Shared instance ----

int makeCount = 0;

// Counts how often shared() builds an instance. The counter is a global because the maker takes no
// arguments.
std::unique_ptr<FileUtils> countingMaker()
{
  ++makeCount;
  return PosixFileUtils::make();
}

// Can be built but never gets ready, which lets a test reach the path where shared() has an object
// and must not hand it out.
class RefusingFileUtils : public PosixFileUtils
{
public:
  bool prepare() override { return false; }
};

std::unique_ptr<FileUtils> refusingMaker()
{
  ++makeCount;
  return std::make_unique<RefusingFileUtils>();
}

// Works on state that belongs to the whole process, so each test begins without an instance and
// with a count of zero.
class SharedFileUtils : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FileUtils::destroyShared();
    makeCount = 0;
  }
  void TearDown() override
  {
    // The notice switch outlives every instance: put it back for the tests that follow.
    FileUtils::destroyShared();
    // The order matters. The notice can be set only through an instance, and the test may have
    // left a maker that yields none, so a working maker goes in first. Then the instance and the
    // maker are taken away again.
    FileUtils::assignSharedMaker(&PosixFileUtils::make);
    FileUtils::shared()->assignMissingFileNotice(true);
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }
};

TEST_F(SharedFileUtils, IsNullUntilAPlatformServiceIsInstalled)
{
  FileUtils::assignSharedMaker(nullptr);
  // Without a maker there is nothing to build from, so callers must be ready for null.
  EXPECT_EQ(FileUtils::shared(), nullptr);
}

TEST_F(SharedFileUtils, IsMadeOnceAndRebuiltFreshAfterDestroy)
{
  FileUtils::assignSharedMaker(&countingMaker);
  FileUtils* first = FileUtils::shared();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FileUtils::shared(), first);
  EXPECT_EQ(makeCount, 1);
  first->assignSearchDirectories({"a", "b"});
  first->assignMissingFileNotice(false);

  FileUtils::destroyShared();
  FileUtils* second = FileUtils::shared();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(makeCount, 2);
  // The directories belong to the instance and start afresh, while the notice keeps the false set
  // through the first one.
  EXPECT_EQ(second->readSearchDirectories(), Strings{""});
  EXPECT_FALSE(second->readMissingFileNotice());
}

TEST_F(SharedFileUtils, AFailedPreparationGivesNullAndIsTriedAgain)
{
  FileUtils::assignSharedMaker(&refusingMaker);
  EXPECT_EQ(FileUtils::shared(), nullptr);
  EXPECT_EQ(FileUtils::shared(), nullptr);
  // Two calls, two attempts: a failure is not stored. The working maker set next therefore
  // succeeds without destroyShared in between.
  EXPECT_EQ(makeCount, 2);
  FileUtils::assignSharedMaker(&countingMaker);
  EXPECT_NE(FileUtils::shared(), nullptr);
}

} // namespace
} // namespace engine
