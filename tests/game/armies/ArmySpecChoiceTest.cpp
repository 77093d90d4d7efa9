#include "game/armies/ArmySpecChoice.h"
#include "game/armies/ArmySpec.h"
#include "tests/game/armies/ArmiesTestSupport.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using armiestest::states;

using armiestest::ArmyData;
using armiestest::LogCapture;

class ArmySpecChoiceTest : public ::testing::Test
{
protected:
  ArmySpecChoiceTest()
  {
    data.side("fr", "France");
    for (int points : {2, 3, 4, 6})
    {
      const std::string name = "u" + std::to_string(points);
      data.unit(name, points);
      data.entityGroup("g" + std::to_string(points), R"({"entities": [{"blueprint": ")" + name + R"("}]})");
    }
    // P, Q form an or-chain of compulsory slots; R is compulsory and reserve-only; S and T are free.
    data.spec("era/army", R"("title": "Line", "side": "fr", "groups": [
        {"name": "P", "entities": "g2", "orNext": true, "nonOptional": true},
        {"name": "Q", "entities": "g3", "nonOptional": true},
        {"name": "R", "entities": "g4", "nonOptional": true, "reserveOnly": true},
        {"name": "S", "entities": "g6"},
        {"name": "T", "entities": "g6"}])");
    spec = data.specs.getSpec("era/army");
  }

  ArmyData data;
  const armies::ArmySpec* spec = nullptr;
};

TEST_F(ArmySpecChoiceTest, ANewArmyTakesCompulsorySlotsAndTheFirstOfEachOrChain)
{
  ASSERT_NE(spec, nullptr);
  armies::ArmySpecChoice army(*spec, "Mine", 50);
  EXPECT_EQ(states(army), (std::vector<int32_t>{1, 0, 2, 0, 0}));
  EXPECT_EQ(army.totalCost(), 6);
  EXPECT_EQ(army.reserveCost(), 4);
  EXPECT_EQ(army.stateAt(-1), 0);
  EXPECT_EQ(army.stateAt(5), 0);
}

TEST_F(ArmySpecChoiceTest, TogglesSwapAlternativesKeepCompulsorySlotsAndRespectTheLimit)
{
  armies::ArmySpecChoice army(*spec, "Mine", 15);
  // Q replaces its alternative P although P is compulsory: 6 -> 7, within the limit.
  EXPECT_TRUE(army.toggle(1));
  EXPECT_EQ(states(army), (std::vector<int32_t>{0, 1, 2, 0, 0}));
  // A taken compulsory slot stays taken.
  EXPECT_FALSE(army.toggle(1));
  EXPECT_FALSE(army.toggle(2));
  EXPECT_EQ(states(army), (std::vector<int32_t>{0, 1, 2, 0, 0}));
  // 7 + 6 = 13 fits; another 6 would make 19.
  EXPECT_TRUE(army.toggle(3));
  EXPECT_FALSE(army.toggle(4));
  EXPECT_EQ(states(army), (std::vector<int32_t>{0, 1, 2, 1, 0}));
  // Freeing is always allowed.
  EXPECT_TRUE(army.toggle(3));
  EXPECT_EQ(army.totalCost(), 7);
  for (int32_t outside : {-1, 5, 99})
  {
    EXPECT_FALSE(army.toggle(outside));
  }
  EXPECT_EQ(states(army), (std::vector<int32_t>{0, 1, 2, 0, 0}));
}

TEST_F(ArmySpecChoiceTest, ARefusedSwapRestoresTheWholeArmy)
{
  // 6 points taken; swapping P (2) for Q (3) would make 7, above the limit of 6.
  armies::ArmySpecChoice army(*spec, "Mine", 6);
  EXPECT_FALSE(army.toggle(1));
  EXPECT_EQ(states(army), (std::vector<int32_t>{1, 0, 2, 0, 0}));
  EXPECT_EQ(army.totalCost(), 6);
}

TEST_F(ArmySpecChoiceTest, SavesPrettyJsonUnderAPlainNameAndLoadsItBack)
{
  armies::ArmySpecChoice army(*spec, "Guards/Old", 40);
  army.toggle(3);
  ASSERT_TRUE(army.save());
  EXPECT_EQ(army.name(), "Guards Old");
  EXPECT_EQ(testsupport::readFile(data.library.path("armies/Guards Old.json")),
            "{\n"
            "    \"spec\": \"era/army\",\n"
            "    \"maxPointsSize\": 40,\n"
            "    \"state\": [\n"
            "        {\n"
            "            \"name\": \"P\",\n"
            "            \"value\": 1\n"
            "        },\n"
            "        {\n"
            "            \"name\": \"Q\",\n"
            "            \"value\": 0\n"
            "        },\n"
            "        {\n"
            "            \"name\": \"R\",\n"
            "            \"value\": 2\n"
            "        },\n"
            "        {\n"
            "            \"name\": \"S\",\n"
            "            \"value\": 1\n"
            "        },\n"
            "        {\n"
            "            \"name\": \"T\",\n"
            "            \"value\": 0\n"
            "        }\n"
            "    ]\n"
            "}");

  std::unique_ptr<armies::ArmySpecChoice> loaded = armies::ArmySpecChoice::load("Guards Old", data.specs);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(&loaded->spec(), spec);
  EXPECT_EQ(loaded->maxPointsSize(), 40);
  EXPECT_EQ(states(*loaded), (std::vector<int32_t>{1, 0, 2, 1, 0}));

  std::vector<std::string> saved;
  data.specs.listSavedArmies(saved);
  EXPECT_EQ(saved, std::vector<std::string>{"Guards Old"});
  EXPECT_TRUE(armies::deleteArmyFile("Guards Old"));
  EXPECT_FALSE(std::filesystem::exists(data.library.path("armies/Guards Old.json")));
  EXPECT_FALSE(armies::deleteArmyFile("Guards Old"));
  saved.clear();
  data.specs.listSavedArmies(saved);
  EXPECT_TRUE(saved.empty());
}

TEST_F(ArmySpecChoiceTest, NamesThatLeaveTheArmiesFolderAreRefused)
{
  testsupport::writeFile(data.library.path("victim.json"), "keep");
  LogCapture log;
  armies::ArmySpecChoice army(*spec, "..", 40);
  EXPECT_FALSE(army.save());
  EXPECT_FALSE(armies::deleteArmyFile("../victim"));
  EXPECT_EQ(armies::ArmySpecChoice::load("../victim", data.specs), nullptr);
  EXPECT_EQ(testsupport::readFile(data.library.path("victim.json")), "keep");
  EXPECT_EQ(log.warnings().size(), 3u);
}

TEST_F(ArmySpecChoiceTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
  // A file where the folder should be: the folder cannot be made.
  testsupport::writeFile(data.library.path("armies"), "not a folder");
  armies::ArmySpecChoice army(*spec, "Mine", 40);
  LogCapture log;
  EXPECT_FALSE(army.save());
  EXPECT_FALSE(log.warnings().empty());
  EXPECT_EQ(testsupport::readFile(data.library.path("armies")), "not a folder");
}

// A hand-edited file with values no army can have (a points limit that is not a positive whole number,
// slot values other than 0, 1 and 2): each damaged value takes its default in its own place (a limit of
// 50, the slot as a new army has it: the compulsory R taken into reserve, a free slot not), the file is kept
// beside as <name>.json.damaged byte for byte, and the mended army is saved in its place, so the player is
// told once. The army list and the editor count the same points against the same limit, and the army saves
// again after a change.
TEST_F(ArmySpecChoiceTest, DamagedValuesAreMendedKeptAsideAndCountedAlike)
{
  struct Case
  {
    const char* name;
    std::string text;
    std::vector<int32_t> states;
    int32_t points;
    const char* what;
  };
  const std::vector<Case> cases{
      {"hand",
       R"({"spec": "era/army", "maxPointsSize": -2147483648, "state": [
           {"value": 1}, {"value": 4294967295}, {"value": 2}, {"value": -3}, {"value": "two"}]})",
       {1, 0, 2, 0, 0},
       6,
       "points limit, 3 units"},
      {"zero",
       R"({"spec": "era/army", "maxPointsSize": 0, "state": [{"value": 1}, {"value": 0}, {"value": 2}]})",
       {1, 0, 2, 0, 0},
       6,
       "points limit"},
      {"text",
       R"({"spec": "era/army", "maxPointsSize": "40", "state": [{"value": 1}]})",
       {1, 0, 0, 0, 0},
       2,
       "points limit"},
      {"half",
       R"({"spec": "era/army", "maxPointsSize": 40.5, "state": [{"value": 1}]})",
       {1, 0, 0, 0, 0},
       2,
       "points limit"},
      {"odd",
       R"({"spec": "era/army", "state": [{"value": 0}, {"value": 1}, {"value": 5}, {"value": 2}, "x"]})",
       {0, 1, 2, 2, 0},
       13,
       "2 units"},
      {"gap",
       R"({"spec": "era/army", "maxPointsSize": 30, "state": [{"value": 1}, {}, {"value": 2}, {"value": 1}]})",
       {1, 0, 2, 1, 0},
       12,
       "1 unit"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    data.savedArmy(c.name, c.text);
    const std::string path = data.library.path(std::string("armies/") + c.name + ".json");
    const int32_t limit = std::string(c.name) == "gap" ? 30 : 50;
    LogCapture log;

    // The list reads it first: it is mended there, and the player told.
    int32_t points = -1;
    int32_t shownLimit = -1;
    std::string notice;
    EXPECT_EQ(armies::ArmySpecChoice::readSummary(c.name, points, shownLimit, data.specs, &notice), spec);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(shownLimit, limit);
    EXPECT_EQ(notice, "Army " + std::string(c.name) + ": values out of range (" + c.what +
                          ") were reset. The damaged file was kept as " + c.name + ".json.damaged.");
    EXPECT_EQ(testsupport::readFile(path + ".damaged"), c.text);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "Army '" + std::string(c.name) + "' in '" + path +
                                     "' holds damaged values (" + c.what + "); the defaults are used");

    // The editor opens the mended army: the same points and limit, nothing more to tell.
    std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load(c.name, data.specs, &notice);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(states(*army), c.states);
    EXPECT_EQ(army->totalCost(), c.points);
    EXPECT_EQ(army->maxPointsSize(), limit);

    // It takes a free slot (T, 6 points) within its limit and saves again.
    ASSERT_TRUE(army->toggle(4) || army->stateCount() <= 4);
    EXPECT_TRUE(army->save());
    std::unique_ptr<armies::ArmySpecChoice> again = armies::ArmySpecChoice::load(c.name, data.specs, &notice);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(states(*again), states(*army));
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1")) << "kept once";
  }
}

// A damaged value of a compulsory slot is mended to taken, never to a state the editor could not undo
// (it greys a compulsory slot's button), and so is a compulsory slot found not taken: of an or-chain the slot
// is taken only where no sound slot of the chain is, so the file's own choice of alternative stands and the
// chain keeps one slot. Whatever was damaged, the mended army holds every compulsory slot outside a chain,
// and one slot of each chain of compulsory slots.
TEST_F(ArmySpecChoiceTest, ADamagedCompulsorySlotIsMendedToTaken)
{
  const struct
  {
    const char* name;
    const char* state;
    std::vector<int32_t> mended;
  } cases[] = {
      {"reserve",
       R"({"value": 1}, {"value": 0}, {"value": "two"}, {"value": 0}, {"value": 0})",
       {1, 0, 2, 0, 0}},
      {"first", R"({"value": -1}, {"value": 0}, {"value": 2}, {"value": 0}, {"value": 0})", {1, 0, 2, 0, 0}},
      {"second", R"({"value": 0}, {"value": 9}, {"value": 2}, {"value": 0}, {"value": 0})", {0, 1, 2, 0, 0}},
      {"chosen",
       R"({"value": "x"}, {"value": 1}, {"value": 2}, {"value": 0}, {"value": 0})",
       {0, 1, 2, 0, 0}},
      {"kept", R"({"value": 1}, {"value": "x"}, {"value": 2}, {"value": 0}, {"value": 0})", {1, 0, 2, 0, 0}},
      {"both", R"({"value": 3}, {"value": 3}, {"value": 2}, {"value": 0}, {"value": 0})", {1, 0, 2, 0, 0}},
      {"all", R"(1, [], {"value": null}, {"value": 1.5}, {"value": true})", {1, 0, 2, 0, 0}},
      {"short", R"({"value": 1}, {"value": 0}, {"value": 7})", {1, 0, 2, 0, 0}},
      // Sound values with a compulsory slot dropped: an earlier version mended a damaged general so.
      {"dropped", R"({"value": 1}, {"value": 0}, {"value": 0}, {"value": 1}, {"value": 0})", {1, 0, 2, 1, 0}},
      {"none of the chain",
       R"({"value": 0}, {"value": 0}, {"value": 2}, {"value": 0}, {"value": 0})",
       {1, 0, 2, 0, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    data.savedArmy(c.name, std::string(R"({"spec": "era/army", "state": [)") + c.state + "]}");
    std::string notice;
    std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load(c.name, data.specs, &notice);
    ASSERT_NE(army, nullptr);
    EXPECT_NE(notice, "");
    EXPECT_EQ(states(*army), c.mended);
    EXPECT_EQ(army->stateAt(2), armies::TakenAsReserve) << "R, compulsory and reserve-only";
    EXPECT_EQ((army->stateAt(0) != armies::NotTaken) + (army->stateAt(1) != armies::NotTaken), 1)
        << "one of the chain of compulsory P and Q";
    // The mended army is the one on file.
    std::unique_ptr<armies::ArmySpecChoice> again = armies::ArmySpecChoice::load(c.name, data.specs, &notice);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(states(*again), c.mended);
  }
}

// Sound values in a state no editor writes: an or-chain with both its slots taken (the editor takes one
// at a time, and the battle would bring both), a compulsory slot left out. Each is mended as a damaged
// value is (the file kept aside, the mended army saved in its place) and the notice says what was done,
// not that values were out of range.
TEST_F(ArmySpecChoiceTest, SoundValuesNoEditorWritesAreMendedAndToldAsWhatWasDone)
{
  const struct
  {
    const char* name;
    const char* state;
    std::vector<int32_t> mended;
    const char* told;
    std::vector<std::string> warnings;
  } cases[] = {
      {"both",
       R"({"value": 1}, {"value": 1}, {"value": 2}, {"value": 0}, {"value": 1})",
       {1, 0, 2, 0, 1},
       "only one of P or Q may be taken: P was kept",
       {"takes more than one of P or Q; only 'P' is kept"}},
      {"both in reserve",
       R"({"value": 2}, {"value": 2}, {"value": 2}, {"value": 0}, {"value": 0})",
       {2, 0, 2, 0, 0},
       "only one of P or Q may be taken: P was kept",
       {"takes more than one of P or Q; only 'P' is kept"}},
      {"general left out",
       R"({"value": 1}, {"value": 0}, {"value": 0}, {"value": 1}, {"value": 0})",
       {1, 0, 2, 1, 0},
       "R, which the army cannot leave out, was restored",
       {"leaves out the compulsory 'R'; it is taken again"}},
      {"all at once",
       R"({"value": 1}, {"value": 1}, {"value": 0}, {"value": "x"}, {"value": 0})",
       {1, 0, 2, 0, 0},
       "values out of range (1 unit) were reset; R, which the army cannot leave out, was restored; only one "
       "of P or Q may be taken: P was kept",
       {"holds damaged values (1 unit); the defaults are used",
        "leaves out the compulsory 'R'; it is taken again",
        "takes more than one of P or Q; only 'P' is kept"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string text =
        std::string(R"({"spec": "era/army", "maxPointsSize": 40, "state": [)") + c.state + "]}";
    data.savedArmy(c.name, text);
    const std::string path = data.library.path(std::string("armies/") + c.name + ".json");
    LogCapture log;
    int32_t points = -1;
    int32_t limit = -1;
    std::string notice;
    EXPECT_EQ(armies::ArmySpecChoice::readSummary(c.name, points, limit, data.specs, &notice), spec);
    EXPECT_EQ(notice, "Army " + std::string(c.name) + ": " + c.told + ". The damaged file was kept as " +
                          c.name + ".json.damaged.");
    EXPECT_EQ(testsupport::readFile(path + ".damaged"), text);
    ASSERT_EQ(log.warnings().size(), c.warnings.size()) << ::testing::PrintToString(log.warnings());
    for (std::size_t k = 0; k < c.warnings.size(); ++k)
    {
      EXPECT_EQ(log.warnings()[k], "Army '" + std::string(c.name) + "' in '" + path + "' " + c.warnings[k]);
    }

    // The editor and the battle load the mended army, quietly, at the points the list counted.
    std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load(c.name, data.specs, &notice);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(states(*army), c.mended);
    EXPECT_EQ(army->totalCost(), points);
    EXPECT_EQ(limit, 40);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1")) << "kept once";
  }
}

// A file the game wrote, and a hand-written one within every range (no limit given reads as 50), load
// as they are: nothing told, nothing kept aside, nothing rewritten.
TEST_F(ArmySpecChoiceTest, SoundFilesLoadUnchanged)
{
  armies::ArmySpecChoice written(*spec, "written", 40);
  ASSERT_TRUE(written.toggle(3));
  ASSERT_TRUE(written.save());
  data.savedArmy(
      "plain", R"({"spec": "era/army", "maxPointsSize": 2147483647, "state": [{"value": 0}, {"value": 1}]})");
  data.savedArmy("nolimit", R"({"spec": "era/army", "state": [{"value": 1}]})");
  const struct
  {
    const char* name;
    int32_t points;
    int32_t limit;
  } cases[] = {{"written", 12, 40}, {"plain", 3, 2147483647}, {"nolimit", 2, 50}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = data.library.path(std::string("armies/") + c.name + ".json");
    const std::string before = testsupport::readFile(path);
    LogCapture log;
    int32_t points = -1;
    int32_t limit = -1;
    std::string notice = "unset";
    EXPECT_EQ(armies::ArmySpecChoice::readSummary(c.name, points, limit, data.specs, &notice), spec);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(notice, "");
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
  }
}

TEST_F(ArmySpecChoiceTest, TooManyStatesAreCutToTheSlotsWithOneWarning)
{
  data.savedArmy("long", R"({"spec": "era/army", "maxPointsSize": 30, "state": [
      {"value": 1}, {"value": 0}, {"value": 2}, {"value": 0}, {"value": 0}, {"value": 1}, {"value": 1}]})");
  LogCapture log;
  std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load("long", data.specs);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->stateCount(), 5);
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Loaded state 'long': state length exceeded army spec length."});
}

TEST_F(ArmySpecChoiceTest, FilesMissingKeysOrNamingUnknownSpecsGiveNothing)
{
  const std::string folder = data.library.path("armies/");
  struct Case
  {
    const char* name;
    const char* text;
    std::string warning;
  };
  const Case cases[] = {{"nospec", R"({"state": []})", "Missing 'spec' key in '" + folder + "nospec.json'"},
                        {"unknown", R"({"spec": "era/none", "state": []})", "No such spec 'era/none'"},
                        {"nostate", R"({"spec": "era/army", "maxPointsSize": 12})",
                         "Missing 'state' key in '" + folder + "nostate.json'"}};
  for (const Case& c : cases)
  {
    data.savedArmy(c.name, c.text);
    LogCapture log;
    EXPECT_EQ(armies::ArmySpecChoice::load(c.name, data.specs), nullptr) << c.name;
    EXPECT_EQ(log.warnings().back(), c.warning);
    int32_t points = -1;
    int32_t limit = -1;
    EXPECT_EQ(armies::ArmySpecChoice::readSummary(c.name, points, limit, data.specs), nullptr);
    EXPECT_EQ(points, 0);
  }
  int32_t points = -1;
  int32_t limit = -1;
  // An army that cannot be loaded shows no limit either.
  armies::ArmySpecChoice::readSummary("nostate", points, limit, data.specs);
  EXPECT_EQ(limit, 0);
  LogCapture log;
  EXPECT_EQ(armies::ArmySpecChoice::load("absent", data.specs), nullptr);
  EXPECT_FALSE(log.warnings().empty());
}

} // namespace

namespace
{

// An army file nested past the readers' limit is one that cannot be read: nothing loads, one line names
// it and the depth, and the file is kept aside, so that the next read finds no army of that name and
// says nothing. Within the limit the same army loads as written.
TEST_F(ArmySpecChoiceTest, AnArmyFileNestedPastTheLimitIsUnreadableAndOneWithinItLoads)
{
  const std::string path = data.library.path("armies/deep.json");
  const std::string deep =
      R"({"spec": "era/army", "state": [{"value": 1}], "x": )" + testsupport::nestedArrays(300000) + "}";
  data.savedArmy("deep", deep);
  LogCapture log;
  int32_t points = -1;
  int32_t limit = -1;
  std::string notice;
  EXPECT_TRUE(armies::armyFileExists("deep"));
  EXPECT_EQ(armies::ArmySpecChoice::readSummary("deep", points, limit, data.specs, &notice), nullptr);
  // The player is told where the file went, as the log is.
  EXPECT_EQ(notice, "Army deep cannot be read: 'deep.json' nests deeper than 256 levels. The file was set "
                    "aside as deep.json.damaged.");
  EXPECT_FALSE(armies::armyFileExists("deep"));
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(log.warnings()[0].rfind("ArmySpecChoice: Error parsing '", 0), 0u) << log.warnings()[0];
  EXPECT_NE(log.warnings()[0].find("deep.json' nests deeper than 256 levels"), std::string::npos)
      << log.warnings()[0];
  EXPECT_EQ(log.warnings()[1], "ArmySpecChoice: kept the unreadable army file as '" + path + ".damaged'");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(testsupport::readFile(path + ".damaged"), deep);
  log.clear();
  EXPECT_EQ(armies::ArmySpecChoice::load("deep", data.specs, &notice), nullptr);
  EXPECT_EQ(notice, "") << "told once";
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));

  data.savedArmy("inside", R"({"spec": "era/army", "state": [{"value": 1}], "x": )" +
                               testsupport::nestedArrays(255) + "}");
  log.clear();
  std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load("inside", data.specs);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->totalCost(), 2);
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
