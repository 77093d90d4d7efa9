/*
 * Exercises the path and file helpers on real files in temporary folders, comparing exact strings,
 * bytes and logged warnings. LogCapture holds the warnings logged during a test, ScopedEnv sets an
 * environment variable, and SharedFiles reaches the shared file settings that some helpers
 * consult: the writable path, the search directories and the missing-file notice. Tests of those
 * helpers must assign the settings before the call, because the results are derived from them.
 */
#include "game/utils/Paths.h"

#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace z2d::utils
{
namespace
{

using testing::LogCapture;
using testing::ScopedEnv;
using testing::SharedFiles;
using testing::TempFolder;

// Reads through the standard stream instead of the helpers under test, so a fault in them cannot
// hide itself. A file that cannot be opened gives an empty string, the same as an empty file.
std::string contentOf(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Paths, BaseNameOfCutsFolderAndLastExtension)
{
  // The folder is cut before the extension is looked for: in "dir.old/file" the dot belongs to the
  // folder, so "file" stays whole. Only the last extension goes, and a path ending in a slash has
  // an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"data/sides/usa.json", "usa"},
      {"archive.tar.gz", "archive.tar"},
      {"dir.old/file", "file"},
      {"plain", "plain"},
      {"/abs/x.y", "x"},
      {"folder/", ""},
  };
  for (const auto& [path, base] : cases)
  {
    EXPECT_EQ(baseNameOf(path), base) << path;
  }
}

TEST(Paths, DirectoryOfKeepsTheLastSlash)
{
  LogCapture log;
  EXPECT_EQ(directoryOf("data/sides/usa.json"), "data/sides/");
  EXPECT_EQ(directoryOf("/x"), "/");
  EXPECT_EQ(directoryOf("folder/"), "folder/");
  // Checked before the next call, so that the one warning expected below can only come from the
  // path without a slash.
  EXPECT_TRUE(log.warnings().empty());
  // With no slash to cut at, the text comes back unchanged and a warning names it.
  EXPECT_EQ(directoryOf("usa.json"), "usa.json");
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Invalid path 'usa.json'"});
}

TEST(Paths, BundleDirectoryEndsWithSlashAndPrefixesAreRemoved)
{
  TempFolder folder;
  // The variable is set without a trailing slash; bundleDirectory has to add it, since callers
  // append relative paths directly.
  ScopedEnv bundle("BUNDLE_DIR", folder.path("app"));
  EXPECT_EQ(bundleDirectory(), folder.path("app/"));
  EXPECT_EQ(bundleRelativePath(folder.path("app/data/mod.json")), "data/mod.json");
  // "application" begins with the same letters as "app", but the prefix compared includes the
  // slash, so a sibling folder's path is left alone.
  EXPECT_EQ(bundleRelativePath(folder.path("application/data/mod.json")),
            folder.path("application/data/mod.json"));
  EXPECT_EQ(bundleRelativePath("data/mod.json"), "data/mod.json");
}

TEST(Paths, ListDirectorySkipsHiddenNamesAndTellsFolders)
{
  TempFolder folder;
  folder.writeFile("a.json", "{}");
  folder.writeFile(".hidden", "x");
  folder.writeFile("sub/inner.json", "{}");
  std::filesystem::create_directory_symlink(folder.path("sub"), folder.path("link"));
  std::vector<DirectoryEntry> entries = listDirectory(folder.path());
  // Directory order is unspecified, so the entries are sorted before they are checked by index.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // Four names lie directly in the folder; ".hidden" is dropped, and "sub/inner.json" does not
  // appear because the listing does not descend.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.json");
  EXPECT_FALSE(entries[0].isDirectory);
  // A link to a folder is not followed.
  EXPECT_EQ(entries[1].name, "link");
  EXPECT_FALSE(entries[1].isDirectory);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_TRUE(entries[2].isDirectory);

  EXPECT_TRUE(listDirectory(folder.path("missing")).empty());
  EXPECT_TRUE(isDirectory(folder.path("sub")));
  // Agrees with the listing above: a link to a folder does not count as a folder in either
  // function.
  EXPECT_FALSE(isDirectory(folder.path("link")));
  EXPECT_FALSE(isDirectory(folder.path("a.json")));
  EXPECT_FALSE(isDirectory(folder.path("missing")));
}

TEST(Paths, ReadTextFileAndBytes)
{
  TempFolder folder;
  // The explicit length of 16 keeps the zero byte and the "tail" after it; without it the string
  // would end at "line2". Both readers must therefore go by size and not stop at a zero.
  const std::string text = std::string("line1\nline2\0tail", 16);
  const std::string path = folder.writeFile("f.bin", text);
  EXPECT_EQ(readTextFile(path), text);
  EXPECT_EQ(readTextFile(folder.path("missing")), "");

  // Starts at a wrong value so that the check proves the function sets the size itself, on success
  // as well as on failure.
  size_t size = 99;
  unsigned char* bytes = readFileBytes(path, size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), text);
  // The returned buffer belongs to the caller and is released with std::free, not delete[].
  std::free(bytes);

  size = 99;
  EXPECT_EQ(readFileBytes(folder.path("missing"), size), nullptr);
  EXPECT_EQ(size, 0u);
  // A folder opens but does not read as its reported size.
  size = 99;
  EXPECT_EQ(readFileBytes(folder.path(), size), nullptr);
  EXPECT_EQ(size, 0u);
}

// Files are read in pieces of 16 KiB: every size around a piece's edge comes back whole, byte for
// byte; a missing file is refused and a folder opens with nothing to read.
TEST(Paths, ReadWholeFileAtEverySizeAroundAPiece)
{
  TempFolder folder;
  // 16384 is one piece exactly and 32768 two; 100001 is six full pieces (98304 bytes) and a rest
  // of 1697.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16383}, std::size_t{16384},
                                 std::size_t{16385}, std::size_t{32768}, std::size_t{100001}})
  {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
    {
      // The pattern does not line up with the pieces: byte 0 is 0 while byte 16384 is (114688 +
      // 64) % 251 = 45. A piece that was repeated, lost or swapped would therefore show up in the
      // comparison.
      content[i] = static_cast<char>((i * 7 + i / 256) % 251);
    }
    const std::string path = folder.writeFile("f" + std::to_string(size) + ".bin", content);
    // Old text in the target must be replaced, not appended to, even when the file is empty.
    std::string text = "left over";
    EXPECT_TRUE(readWholeFile(path, text)) << size;
    EXPECT_EQ(text.size(), size);
    // Compared as a plain truth value so that a failure prints the size and not up to 100001 raw
    // bytes.
    EXPECT_TRUE(text == content) << size;
    EXPECT_TRUE(readTextFile(path) == content) << size;
  }
  std::string text = "left over";
  EXPECT_FALSE(readWholeFile(folder.path("missing"), text));
  EXPECT_EQ(text, "");
  text = "left over";
  // Unlike readFileBytes, which refuses a folder, this call reports success with an empty text; a
  // true result alone does not prove that a regular file was read.
  EXPECT_TRUE(readWholeFile(folder.path(), text));
  EXPECT_EQ(text, "");
}

TEST(Paths, WriteFileAtomicallyReplacesTheWholeFile)
{
  LogCapture log;
  TempFolder folder;
  // The old content is longer than the new, so writing over it in place without truncating would
  // leave a visible tail.
  const std::string path = folder.writeFile("config.json", "old content that is longer");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(writeFileAtomically(path, "{}\n"));
  EXPECT_EQ(contentOf(path), "{}\n");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask leaves only the permission bits. The replaced file keeps the 0640 of the old one,
  // although a new file takes its place.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // The target need not exist beforehand.
  ASSERT_TRUE(writeFileAtomically(folder.path("new.json"), "x"));
  EXPECT_EQ(contentOf(folder.path("new.json")), "x");
  // No temporary file is left beside the targets.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
  {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config.json", "new.json"}));
  EXPECT_TRUE(log.warnings().empty());
}

TEST(Paths, FailedAtomicWriteIsLoggedAndLeavesTheOldFile)
{
  LogCapture log;
  TempFolder folder;
  const std::string path = folder.writeFile("config.json", "kept");
  // The folder cannot take the temporary file.
  const std::string missingFolder = folder.path("no/such/folder/config.json");
  EXPECT_FALSE(writeFileAtomically(missingFolder, "lost"));
  // A folder stands where the file should go: the rename fails after the write.
  std::filesystem::create_directories(folder.path("taken"));
  folder.writeFile("taken/inside", "x");
  EXPECT_FALSE(writeFileAtomically(folder.path("taken"), "lost"));
  EXPECT_EQ(contentOf(path), "kept");
  const std::vector<std::string> warnings = log.warnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Can't write '" + missingFolder + "': No such file or directory");
  // Only the beginning is compared, since the system's wording of the reason can differ; rfind
  // with position 0 matches at the start or not at all.
  EXPECT_EQ(warnings[1].rfind("Can't write '" + folder.path("taken") + "': ", 0), 0u) << warnings[1];
  // A failed write does not create the missing folders on its way.
  EXPECT_FALSE(std::filesystem::exists(folder.path("no")));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
  {
    ++entries;
  }
  // The two entries are "config.json" and "taken"; a third would be a temporary file left behind
  // by the failed rename.
  EXPECT_EQ(entries, 2u);
}

TEST(Paths, LibraryDirectoryIsTheSiblingOfDocuments)
{
  SharedFiles files;
  const std::pair<const char*, const char*> cases[] = {
      {"/var/mobile/Containers/Data/Application/X/Documents/",
       "/var/mobile/Containers/Data/Application/X/Library/"},
      {"/home/u/.local/share/Tarvel2D/Documents", "/home/u/.local/share/Tarvel2D/Library/"},
      // The text from the last "/Documents" to the end is replaced.
      {"/a/Documents/b/Documents/c/", "/a/Documents/b/Library/"},
      {"/Documents/", "/Library/"},
      // Without "/Documents" the folder itself, still ending in "/" so that a file name can follow.
      {"/srv/game/data/", "/srv/game/data/"},
      // The text is found as it stands, not as a whole folder name.
      {"/srv/Documentsx", "/srv/Library/"},
  };
  for (const auto& [writable, library] : cases)
  {
    // The library folder is worked out anew from the writable path on each call; a cached result
    // would fail from the second case on.
    files->assignWritablePath(writable);
    EXPECT_EQ(libraryDirectory(), library) << writable;
  }
  files->assignWritablePath("/x/Documents/");
  EXPECT_EQ(libraryRelativePath("/x/Library/config.json"), "config.json");
  // A path outside the library folder comes back whole.
  EXPECT_EQ(libraryRelativePath("/x/Documents/config.json"), "/x/Documents/config.json");
}

TEST(Paths, FileExistsLooksThroughTheSearchDirectoriesAndRemoveFileDeletes)
{
  SharedFiles files;
  TempFolder folder;
  const std::string path = folder.writeFile("data/mod.json", "{}");
  files->assignSearchDirectories({folder.path()});
  EXPECT_TRUE(fileExists("data/mod.json"));
  // An absolute path is found as well, not only names relative to a search directory.
  EXPECT_TRUE(fileExists(path));
  EXPECT_FALSE(fileExists("data/other.json"));
  EXPECT_TRUE(removeFile(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  // Removing a file that is already gone reports false.
  EXPECT_FALSE(removeFile(path));
}

TEST(Paths, FindSpriteSheetPartsStopsAtTheFirstGapQuietly)
{
  SharedFiles files;
  TempFolder folder;
  // Number 2 is left out, so part 3 exists but must not be found.
  for (const char* part : {"units/units0.plist", "units/units1.plist", "units/units3.plist"})
  {
    folder.writeFile(part, "<plist/>");
  }
  files->assignSearchDirectories({folder.path()});
  // Both starting values are tried because the search must put back the notice setting it found,
  // not simply switch it on.
  for (const bool notices : {true, false})
  {
    files->assignMissingFileNotice(notices);
    std::vector<std::string> parts;
    findSpriteSheetParts("units", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{folder.path("units/units0.plist"),
                                               folder.path("units/units1.plist")}));
    EXPECT_EQ(files->readMissingFileNotice(), notices);
  }
  // Numbering goes on from the entries the list already holds.
  std::vector<std::string> parts{"given"};
  // The list holds one entry, so the search begins at number 1: units0 is passed over, units1 is
  // added and the missing units2 ends it.
  findSpriteSheetParts("units", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"given", folder.path("units/units1.plist")}));
  // The loop's last round left the notice off, so it is switched on again.
  files->assignMissingFileNotice(true);
}

} // namespace
} // namespace z2d::utils
