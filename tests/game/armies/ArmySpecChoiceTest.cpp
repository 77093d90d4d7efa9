#include "game/armies/ArmySpecChoice.h"
#include "game/armies/ArmySpec.h"
#include "tests/game/armies/ArmiesTestSupport.h"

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

TEST_F(ArmySpecChoiceTest, LoadingDropsUnknownValuesWhileTheSummaryCountsByPosition)
{
  data.savedArmy("odd", R"({"spec": "era/army", "state": [
      {"value": 0}, {"value": 1}, {"value": 5}, {"value": 2}, "x"]})");
  std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load("odd", data.specs);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->stateCount(), 3);
  EXPECT_EQ(states(*army), (std::vector<int32_t>{0, 1, 2, 0, 0}));
  EXPECT_EQ(army->maxPointsSize(), 50);
  // Past the loaded list a slot cannot be toggled.
  EXPECT_FALSE(army->toggle(3));

  int32_t points = -1;
  int32_t limit = -1;
  EXPECT_EQ(armies::ArmySpecChoice::readSummary("odd", points, limit, data.specs), spec);
  // Positions 1 (Q, 3 points) and 3 (S, 6 points).
  EXPECT_EQ(points, 9);
  EXPECT_EQ(limit, 0);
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
  armies::ArmySpecChoice::readSummary("nostate", points, limit, data.specs);
  EXPECT_EQ(limit, 12);
  LogCapture log;
  EXPECT_EQ(armies::ArmySpecChoice::load("absent", data.specs), nullptr);
  EXPECT_FALSE(log.warnings().empty());
}

} // namespace
