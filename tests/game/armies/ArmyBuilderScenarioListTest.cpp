/*
 * Runs the army builder's list of scenario types against a scenario-types.json that each test
 * writes into a temporary bundle. The list reads the file when scenarioTypes is called, not when
 * it is built, so a test can write or replace the file between calls. Accepted entries are
 * appended to the caller's vector as pointers and compared by title, in file order. Rejected
 * entries and parse errors are checked through the result and, in two tests, the captured
 * warnings.
 */
#include "game/armies/ArmyBuilderScenarioList.h"

#include "game/staticmodel/DataPackList.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

namespace armies
{
namespace
{

using staticmodel::testing::LogCapture;
using staticmodel::testing::TempBundle;

// The pointers are followed without a null check, so each entry must be non-null and still alive.
std::vector<std::string> titles(const std::vector<const ArmyBuilderScenarioType*>& types)
{
  std::vector<std::string> out;
  for (const ArmyBuilderScenarioType* type : types)
  {
    out.push_back(type->title);
  }
  return out;
}

TEST(ArmyBuilderScenarioListTest, TakesTypesWithFolderAndTitleAndReadsTheFileOnce)
{
  TempBundle bundle;
  // Only the first two of the six entries have both a non-empty folder and a title; a missing
  // description does not drop an entry.
  bundle.write("data/data-packs/scenario-types.json", R"({"scenario-types": [
      {"dir": "meeting", "title": "Meeting", "description": "Both sides arrive."},
      {"dir": "assault", "title": "Assault"},
      {"dir": "untitled"},
      {"title": "No folder"},
      {"dir": "", "title": "Empty folder"},
      "text"]})");
  staticmodel::DataPackList packs;
  ArmyBuilderScenarioList list(packs);

  std::vector<const ArmyBuilderScenarioType*> types;
  list.scenarioTypes(types);
  // Stops the test on a mismatch, because the lines below index types[0] and types[1].
  ASSERT_EQ(titles(types), (std::vector<std::string>{"Meeting", "Assault"}));
  EXPECT_EQ(types[0]->dir, "meeting");
  EXPECT_EQ(types[0]->description, "Both sides arrive.");
  EXPECT_EQ(types[1]->description, "");

  bundle.write("data/data-packs/scenario-types.json",
               R"({"scenario-types": [{"dir": "x", "title": "Changed"}]})");
  // The vector is not cleared, so the second call appends to it: 2 + 2 = 4 titles, all from the
  // first reading and none saying "Changed".
  list.scenarioTypes(types);
  EXPECT_EQ(titles(types), (std::vector<std::string>{"Meeting", "Assault", "Meeting", "Assault"}));
}

TEST(ArmyBuilderScenarioListTest, AMissingFileGivesNothingAndIsLookedForAgain)
{
  TempBundle bundle;
  staticmodel::DataPackList packs;
  ArmyBuilderScenarioList list(packs);

  std::vector<const ArmyBuilderScenarioType*> types;
  list.scenarioTypes(types);
  EXPECT_TRUE(types.empty());

  // A failed lookup must not count as the one reading, or this later file would never be seen.
  bundle.write("data/data-packs/scenario-types.json",
               R"({"scenario-types": [{"dir": "x", "title": "Late"}]})");
  list.scenarioTypes(types);
  EXPECT_EQ(titles(types), std::vector<std::string>{"Late"});
}

TEST(ArmyBuilderScenarioListTest, AnUnparsableFileIsReportedUnderTheListsName)
{
  TempBundle bundle;
  // The JSON stops inside the open array, so parsing fails.
  bundle.write("data/data-packs/scenario-types.json", R"({"scenario-types": [)");
  staticmodel::DataPackList packs;
  ArmyBuilderScenarioList list(packs);
  LogCapture log;

  std::vector<const ArmyBuilderScenarioType*> types;
  list.scenarioTypes(types);
  EXPECT_TRUE(types.empty());
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(log.warnings()[0].rfind("ArmyBuilderScenarioList: Error parsing", 0), 0u) << log.warnings()[0];
}

// The folder of a type is joined into data-pack paths, so it must be a plain folder name.
TEST(ArmyBuilderScenarioListTest, DropsTypesWhoseFolderIsNotAPlainName)
{
  TempBundle bundle;
  bundle.write("data/data-packs/scenario-types.json", R"({"scenario-types": [
      {"dir": "../up", "title": "Up"}, {"dir": "a/b", "title": "Nested"}, {"dir": "ok", "title": "Fine"}]})");
  staticmodel::DataPackList packs;
  ArmyBuilderScenarioList list(packs);
  LogCapture log;

  std::vector<const ArmyBuilderScenarioType*> types;
  list.scenarioTypes(types);
  EXPECT_EQ(titles(types), std::vector<std::string>{"Fine"});
  // One warning for each dropped folder, "../up" and "a/b".
  EXPECT_EQ(log.warnings().size(), 2u);
}

} // namespace
} // namespace armies
