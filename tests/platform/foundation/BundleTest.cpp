/*
 * Covers finding resources in the bundle folder, asking about files and creating folders, and the
 * place where documents are kept. Files are laid out in a temporary folder where a test needs
 * them. Tests that depend on an environment variable set it through a guard object, which has to
 * stay alive until the call under test has run.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

namespace platform::foundation
{
namespace
{

using testing::ScopedEnv;
using testing::TempFolder;

TEST(Bundle, FollowsBundleDirAndFindsFilesAndFolders)
{
  TempFolder folder;
  folder.writeFile("res/config.json", "{}");
  folder.writeFile("res/fonts/arial.ttf", "f");
  folder.writeFile("res/art/sd/x.png", "p");
  // The slash at the end is deliberate: the resource path must come back without it, or the joined
  // paths below would hold two.
  ScopedEnv env("BUNDLE_DIR", folder.path("res") + "/");
  Bundle bundle = Bundle::mainBundle();
  const std::string root = folder.path("res");
  EXPECT_EQ(bundle.resourcePath(), root);

  struct Case
  {
    const char* name;
    const char* type;
    const char* directory;
    std::string expected;
  };
  // The name may itself hold folders or name a folder, and a type is joined to it with a dot. An
  // empty result means not found: "x.png" is not searched for in deeper folders, and an empty name
  // does not yield the folder "fonts" although that exists.
  const Case cases[] = {
      {"config.json", "", "", root + "/config.json"},
      {"arial.ttf", "", "fonts/", root + "/fonts/arial.ttf"},
      {"arial.ttf", "", "fonts", root + "/fonts/arial.ttf"},
      {"arial", "ttf", "fonts", root + "/fonts/arial.ttf"},
      {"art/sd", "", "", root + "/art/sd"},
      {"art/sd/", "", "", root + "/art/sd"},
      {"x.png", "", "art/sd/", root + "/art/sd/x.png"},
      {"x.png", "", "", ""},
      {"missing.json", "", "", ""},
      {"", "", "fonts", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.expected)
        << c.name << " in " << c.directory;
  }
}

TEST(Bundle, DefaultsToTheFolderBesideTheProgram)
{
  // An empty value counts the same as no value.
  ScopedEnv env("BUNDLE_DIR", "");
  std::string root = Bundle::mainBundle().resourcePath();
  EXPECT_EQ(root.substr(root.size() - 7), "/bundle");
  EXPECT_EQ(root[0], '/');
}

TEST(FileManager, TellsFilesFromFolders)
{
  TempFolder folder;
  folder.writeFile("a.txt", "a");
  FileManager& manager = FileManager::defaultManager();
  // Starts out true so that the first check proves the call stored false.
  bool isDirectory = true;
  EXPECT_TRUE(manager.fileExistsAtPath(folder.path("a.txt"), &isDirectory));
  EXPECT_FALSE(isDirectory);
  EXPECT_TRUE(manager.fileExistsAtPath(folder.path(), &isDirectory));
  EXPECT_TRUE(isDirectory);
  EXPECT_FALSE(manager.fileExistsAtPath(folder.path("b.txt"), &isDirectory));
  EXPECT_FALSE(manager.fileExistsAtPath(""));
}

TEST(FileManager, CreatesFoldersWithTheirParents)
{
  TempFolder folder;
  folder.writeFile("file", "x");
  FileManager& manager = FileManager::defaultManager();
  EXPECT_TRUE(manager.createDirectoryAtPath(folder.path("a/b/c"), true));
  EXPECT_EQ(folder.entries("a/b"), std::vector<std::string>{"c"});
  // When parents may be created, a folder that is already there counts as success; without that
  // permission the same path fails below. A plain file in the way fails as the last part of the
  // path as well as in the middle.
  EXPECT_TRUE(manager.createDirectoryAtPath(folder.path("a/b/c"), true));
  EXPECT_TRUE(manager.createDirectoryAtPath(folder.path("a/b/c/"), true));
  EXPECT_FALSE(manager.createDirectoryAtPath(folder.path("a/b/c"), false));
  EXPECT_FALSE(manager.createDirectoryAtPath(folder.path("x/y"), false));
  EXPECT_FALSE(manager.createDirectoryAtPath(folder.path("file"), true));
  EXPECT_FALSE(manager.createDirectoryAtPath(folder.path("file/sub"), true));
  EXPECT_FALSE(manager.createDirectoryAtPath("", true));
}

TEST(FileManager, DocumentsLiveUnderTheDataHomeAndAreCreated)
{
  TempFolder folder;
  {
    ScopedEnv env("XDG_DATA_HOME", folder.path("data"));
    std::vector<std::string> documents = userDocumentDirectories();
    // Asking for the folder also creates it, together with its parents, as the listing below
    // shows.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0], folder.path("data") + "/Tarvel2D/Documents");
    EXPECT_EQ(folder.entries("data/Tarvel2D"), std::vector<std::string>{"Documents"});
  }
  {
    // A relative data home is not allowed; the default under the home folder is used.
    ScopedEnv env("XDG_DATA_HOME", "relative/place");
    // The home folder must be redirected too, or the fallback would create folders in the real
    // one.
    ScopedEnv home("HOME", folder.path("home"));
    EXPECT_EQ(userDocumentDirectories()[0], folder.path("home") + "/.local/share/Tarvel2D/Documents");
  }
}

} // namespace
} // namespace platform::foundation
