/*
 * Checks how DataPackList discovers packs under data/data-packs, and how it turns a map key such
 * as "alps/pass" into a pack and a scenario folder. Tests that need packs lay out files in the
 * temporary bundle before constructing the list, which takes no path of its own. Lookups that find
 * nothing answer null or an empty string.
 */
#include "game/staticmodel/DataPackList.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

class DataPackListTest : public ::testing::Test
{
protected:
  // Creates missing parents too, for folders that must exist without holding a file.
  void makeFolder(const std::string& name) const { std::filesystem::create_directories(bundle.path(name)); }

  TempBundle bundle;
};

TEST_F(DataPackListTest, ListsPackFoldersWithADataPackFileAndTheirPreviews)
{
  // Previews are keyed "type/scenario". "pass" appears twice and the later preview wins; the empty
  // preview, the entry without a scenario and the bare string are left out, as is "broken", whose
  // value is no array.
  bundle.write("data/data-packs/alps/data-pack.json", R"({"scenarios": {
      "meeting": [{"scenario": "pass", "preview": "p-pass"}, {"scenario": "col", "preview": ""},
                  {"preview": "p-none"}, "text", {"scenario": "pass", "preview": "p-pass-2"}],
      "assault": [{"scenario": "fort", "preview": "p-fort"}],
      "broken": {"scenario": "x", "preview": "y"}}})");
  bundle.write("data/data-packs/plain/data-pack.json", R"({"scenarios": []})");
  // Cut-off JSON costs a warning and the previews, but the pack itself is still listed.
  bundle.write("data/data-packs/unreadable/data-pack.json", R"({"scenarios": )");
  makeFolder("data/data-packs/no-file");
  bundle.write("data/data-packs/.hidden/data-pack.json", "{}");
  bundle.write("data/data-packs/a-file.json", "{}");
  LogCapture log;

  DataPackList list;

  // alps, plain and unreadable. The folder without data-pack.json, the dot folder and the plain
  // file lying beside the packs do not count.
  ASSERT_EQ(list.count(), 3u);
  const DataPack* alps = list.packNamed("alps");
  ASSERT_NE(alps, nullptr);
  // The path ends in a slash, so subfolders can be appended directly.
  EXPECT_EQ(alps->path, bundle.path("data/data-packs/alps/"));
  EXPECT_EQ(alps->previews,
            (std::map<std::string, std::string>{{"meeting/pass", "p-pass-2"}, {"assault/fort", "p-fort"}}));
  ASSERT_NE(list.packNamed("plain"), nullptr);
  EXPECT_TRUE(list.packNamed("plain")->previews.empty());
  ASSERT_NE(list.packNamed("unreadable"), nullptr);
  EXPECT_TRUE(list.packNamed("unreadable")->previews.empty());
  EXPECT_EQ(list.packNamed("no-file"), nullptr);
  EXPECT_EQ(list.packNamed(".hidden"), nullptr);
  EXPECT_EQ(list.packNamed("Alps"), nullptr);
  EXPECT_EQ(list.packAt(3), nullptr);
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with position 0 is a prefix test, which leaves the rest of the message open.
  EXPECT_EQ(log.warnings()[0].rfind("DataPackList: Error parsing", 0), 0u) << log.warnings()[0];
}

TEST_F(DataPackListTest, WithoutTheFolderThereAreNoPacks)
{
  DataPackList list;
  EXPECT_EQ(list.count(), 0u);
  std::vector<std::string> maps;
  list.listScenarioFolders(maps, "meeting");
  EXPECT_TRUE(maps.empty());
}

TEST_F(DataPackListTest, ListsTheScenarioFoldersOfATypeAcrossPacks)
{
  bundle.write("data/data-packs/alps/data-pack.json", "{}");
  bundle.write("data/data-packs/rhine/data-pack.json", "{}");
  makeFolder("data/data-packs/alps/scenarios/meeting/pass");
  makeFolder("data/data-packs/alps/scenarios/meeting/.draft");
  // A plain file among the scenario folders must not be listed; neither may the dot folder above
  // nor the folder of another type below.
  bundle.write("data/data-packs/alps/scenarios/meeting/notes.txt", "");
  makeFolder("data/data-packs/alps/scenarios/assault/fort");
  makeFolder("data/data-packs/rhine/scenarios/meeting/bend");
  makeFolder("data/data-packs/rhine/scenarios/meeting/ford");

  DataPackList list;
  // The existing element proves that the call appends to the caller's vector instead of clearing
  // it.
  std::vector<std::string> maps{"kept"};
  list.listScenarioFolders(maps, "meeting");

  // Folder listing order is the file system's: compare as sets, but packs keep the list order.
  ASSERT_EQ(maps.size(), 4u);
  EXPECT_EQ(maps[0], "kept");
  std::vector<std::string> found(maps.begin() + 1, maps.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"alps/pass", "rhine/bend", "rhine/ford"}));
  const std::string firstPack = list.packAt(0)->name + "/";
  EXPECT_EQ(maps[1].rfind(firstPack, 0), 0u);
}

TEST_F(DataPackListTest, FindsThePackAndFolderOfAMapKey)
{
  bundle.write("data/data-packs/alps/data-pack.json", "{}");
  DataPackList list;
  const DataPack* alps = list.packNamed("alps");
  ASSERT_NE(alps, nullptr);

  EXPECT_EQ(list.packOf("alps/pass"), alps);
  // Only the first slash separates the pack; everything after it, here "deep/pass", is the folder
  // within the type. A key without a slash names no pack.
  EXPECT_EQ(list.packOf("alps/deep/pass"), alps);
  EXPECT_EQ(list.packOf("alps"), nullptr);
  EXPECT_EQ(list.packOf("rhine/bend"), nullptr);
  // No such folder was created in this test: the path is composed from the key, and getting one
  // back does not prove that it exists.
  EXPECT_EQ(list.scenarioFolder("alps/pass", "meeting"), alps->path + "scenarios/meeting/pass/");
  EXPECT_EQ(list.scenarioFolder("alps/deep/pass", "meeting"), alps->path + "scenarios/meeting/deep/pass/");
  EXPECT_EQ(list.scenarioFolder("alps", "meeting"), "");
  EXPECT_EQ(list.scenarioFolder("rhine/bend", "meeting"), "");
}

// Map keys come from saved choices and the type from data: neither may lead out of the pack.
TEST_F(DataPackListTest, RefusesMapKeysAndTypesThatLeaveThePack)
{
  bundle.write("data/data-packs/alps/data-pack.json", "{}");
  makeFolder("data/data-packs/alps/scenarios/meeting/pass");
  DataPackList list;
  // Started after the list is built, so only warnings from the lookups below are counted.
  LogCapture log;

  EXPECT_EQ(list.scenarioFolder("alps/../../secret", "meeting"), "");
  // After the pack name and its slash "/etc" remains, an absolute path.
  EXPECT_EQ(list.scenarioFolder("alps//etc", "meeting"), "");
  // The explicit length 10 carries the embedded null into the string; without it the key would end
  // at "alps/pa".
  EXPECT_EQ(list.scenarioFolder(std::string("alps/pa\0ss", 10), "meeting"), "");
  EXPECT_EQ(list.scenarioFolder("alps/pass", ".."), "");
  EXPECT_EQ(list.scenarioFolder("alps/pass", "meeting/../.."), "");
  std::vector<std::string> maps;
  list.listScenarioFolders(maps, "../alps/scenarios/meeting");
  EXPECT_TRUE(maps.empty());
  // One warning per refusal: five from scenarioFolder and one from the listing.
  EXPECT_EQ(log.warnings().size(), 6u);
}

} // namespace
} // namespace staticmodel
