/*
 * Checks how army templates written as JSON are turned into ArmySpec objects, and how the store
 * around them answers for eras, sides and saved armies. Most tests fill their own ArmyData with
 * sides, units and entity groups, write templates that refer to them by code or name, and then
 * read them back through data.specs. The nesting test instead builds its JSON in memory and
 * constructs ArmySpec directly. Refusals are judged by a null or invalid result, often together
 * with the exact warnings held by a LogCapture.
 */
#include "game/armies/ArmySpec.h"
#include "engine/foundation/NestingLimit.h"
#include "game/staticmodel/SideSpecList.h"
#include "tests/game/armies/ArmiesTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using armiestest::ArmyData;
using armiestest::LogCapture;

// A null side becomes the text "null", so a test can put a null pointer into an output vector
// beforehand and see afterwards whether it survived and where it ended up.
std::vector<std::string> displayNames(const std::vector<const staticmodel::SideSpec*>& sides)
{
  std::vector<std::string> names;
  for (const staticmodel::SideSpec* side : sides)
  {
    names.push_back(side == nullptr ? "null" : side->displayName());
  }
  return names;
}

TEST(ArmySpecTest, GroupCostIsRoundedHalfToEvenAfterTheQualityFactor)
{
  struct Case
  {
    const char* quality;
    int32_t cost;
    bool hasQuality;
  };
  // The unit costs 10.5, so no quality and Average both expect 10, where rounding halves up would
  // give 11. Names are matched with their case: "elite" is not "Elite", so it costs the same as
  // Average and leaves hasQuality false.
  const Case cases[] = {{nullptr, 10, false},  {"Average", 10, true}, {"Levy", 8, true},   {"Raw", 8, true},
                        {"Veteran", 13, true}, {"Elite", 16, true},   {"elite", 10, false}};
  ArmyData data;
  data.side("fr", "France");
  data.unit("u", 10.5);
  data.entityGroup("g", R"({"entities": [{"blueprint": "u"}]})");
  int n = 0;
  for (const Case& c : cases)
  {
    // For the null case the member is left out altogether instead of being written as an empty
    // string, which tests a missing quality and not an invalid one.
    const std::string quality =
        c.quality == nullptr ? "" : std::string(", \"quality\": \"") + c.quality + "\"";
    // A fresh name for each case, era/q0 to era/q6, keeps the result independent of anything
    // getSpec remembers about a name.
    const std::string name = "era/q" + std::to_string(n++);
    data.spec(name, R"("side": "fr", "groups": [{"name": "G", "entities": "g")" + quality + "}]");
    LogCapture log;
    const armies::ArmySpec* spec = data.specs.getSpec(name);
    ASSERT_NE(spec, nullptr) << name;
    EXPECT_EQ(spec->slotAt(0)->cost, c.cost) << (c.quality ? c.quality : "none");
    EXPECT_EQ(spec->slotAt(0)->hasQuality, c.hasQuality);
    if (c.quality != nullptr && !c.hasQuality)
    {
      EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Invalid quality '") + c.quality + "'"});
      EXPECT_EQ(spec->slotAt(0)->quality, components::TroopQuality::Average);
    }
  }
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  data.unit("h", 2.5);
  data.unit("k", 3.5);
  data.entityGroup("two", R"({"entities": [{"blueprint": "h"}]})");
  data.entityGroup("four", R"({"entities": [{"blueprint": "k"}]})");
  data.spec("era/halves", R"("side": "fr", "groups": [{"entities": "two"}, {"entities": "four"}])");
  const armies::ArmySpec* halves = data.specs.getSpec("era/halves");
  ASSERT_NE(halves, nullptr);
  EXPECT_EQ(halves->slotAt(0)->cost, 2);
  EXPECT_EQ(halves->slotAt(1)->cost, 4);
}

TEST(ArmySpecTest, SlotsAreTheLeavesDepthFirstWithTheirParents)
{
  ArmyData data;
  data.side("fr", "France");
  data.unit("u", 1.0);
  data.entityGroup("g", R"({"entities": [{"blueprint": "u"}]})");
  // The plain string between A and B is passed over and takes up no index. slotAt counts leaves
  // across the whole tree, giving A1, A2, B as 0, 1, 2, while groupAt counts top-level groups, so
  // groupAt(2) is already past the end.
  data.spec("era/tree", R"("title": "Guard", "desc": "Old", "maxap": 70, "side": "fr", "groups": [
      {"name": "A", "deploymentArea": "front", "groups": [
          {"name": "A1", "entities": "g", "orNext": true},
          {"name": "A2", "entities": "g", "reserveOnly": true, "nonOptional": true, "reserveArea": "back"}]},
      "skipped",
      {"name": "B", "entities": "g"}])");

  const armies::ArmySpec* spec = data.specs.getSpec("era/tree");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->name(), "era/tree");
  EXPECT_EQ(spec->title(), "Guard");
  EXPECT_EQ(spec->desc(), "Old");
  EXPECT_EQ(spec->maxap(), 70);
  EXPECT_EQ(spec->sideSpec()->code(), "fr");
  ASSERT_EQ(spec->slotCount(), 3);
  EXPECT_EQ(spec->slotAt(0)->name, "A1");
  EXPECT_TRUE(spec->slotAt(0)->orNext);
  // Compares addresses: the parent must be the very group object that the spec hands out, not an
  // equal copy. A top-level slot such as B has a null parent.
  EXPECT_EQ(spec->slotAt(0)->parent, spec->groupAt(0));
  EXPECT_EQ(spec->slotAt(1)->reserveArea, "back");
  EXPECT_TRUE(spec->slotAt(1)->reserveOnly && spec->slotAt(1)->nonOptional);
  EXPECT_EQ(spec->slotAt(2)->name, "B");
  EXPECT_EQ(spec->slotAt(2)->parent, nullptr);
  EXPECT_EQ(spec->groupAt(0)->deploymentArea, "front");
  EXPECT_EQ(spec->slotAt(3), nullptr);
  EXPECT_EQ(spec->slotAt(-1), nullptr);
  EXPECT_EQ(spec->groupAt(2), nullptr);
  EXPECT_EQ(spec->groupAt(-1), nullptr);
}

// An army template whose groups nest levels deep, the last one a slot of the entity group "g"; built
// in memory, as a file this deep is refused by the JSON reader before any group is built.
void deepSpec(rapidjson::Document& document, std::size_t levels)
{
  rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
  rapidjson::Value group(rapidjson::kObjectType);
  group.AddMember("name", "Slot", allocator);
  group.AddMember("entities", "g", allocator);
  // Wraps from the inside out, starting at 1 because the slot itself is the first level: levels =
  // 3 gives Level, Level, Slot. PushBack and assignment move rapidjson values instead of copying
  // them, which leaves group null until outer is moved into it. The work therefore grows linearly
  // with depth and needs no recursion.
  for (std::size_t level = 1; level < levels; ++level)
  {
    rapidjson::Value groups(rapidjson::kArrayType);
    groups.PushBack(group, allocator);
    rapidjson::Value outer(rapidjson::kObjectType);
    outer.AddMember("name", "Level", allocator);
    outer.AddMember("groups", groups, allocator);
    group = outer;
  }
  rapidjson::Value groups(rapidjson::kArrayType);
  groups.PushBack(group, allocator);
  rapidjson::Value army(rapidjson::kObjectType);
  army.AddMember("side", "fr", allocator);
  army.AddMember("groups", groups, allocator);
  // A default Document is null, and AddMember requires an object, so this has to come first.
  document.SetObject();
  document.AddMember("army", army, allocator);
}

TEST(ArmySpecTest, GroupsNestedPastTheDepthMakeTheTemplateInvalid)
{
  const std::size_t limit = engine::MAX_NESTING_DEPTH;
  ArmyData data;
  data.side("fr", "France");
  data.unit("u", 3.0);
  data.entityGroup("g", R"({"entities": [{"blueprint": "u"}]})");

  rapidjson::Document fits;
  deepSpec(fits, limit);
  LogCapture quiet;
  const armies::ArmySpec spec("era/deep", fits, data.groups, data.sides);
  EXPECT_TRUE(spec.valid());
  EXPECT_TRUE(quiet.warnings().empty());
  ASSERT_EQ(spec.slotCount(), 1);
  EXPECT_EQ(spec.slotAt(0)->cost, 3);
  std::size_t levels = 0;
  // Walks from the slot up to the root and counts the slot too, which proves that no level was
  // dropped or merged at the exact limit.
  for (const armies::ArmySpecGroup* group = spec.slotAt(0); group != nullptr; group = group->parent)
  {
    ++levels;
  }
  EXPECT_EQ(levels, limit);

  // The first value is the smallest depth that must be refused. The second is deep enough that
  // recursion without a bound could exhaust the stack.
  for (const std::size_t deeper : {limit + 1, std::size_t{300000}})
  {
    rapidjson::Document document;
    deepSpec(document, deeper);
    LogCapture log;
    const armies::ArmySpec refused("era/deep", document, data.groups, data.sides);
    EXPECT_FALSE(refused.valid()) << deeper;
    EXPECT_EQ(refused.slotCount(), 0) << deeper;
    // Comparing the whole list demands a single warning, however many levels lie past the limit.
    // The number is spelled out here, while the depths above come from MAX_NESTING_DEPTH.
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"ArmySpec 'era/deep': its groups nest deeper than 256 levels"})
        << deeper;
  }
}

TEST(ArmySpecTest, InvalidTemplatesAreRefusedOnceAndNeverReadAgain)
{
  ArmyData data;
  data.side("fr", "France");
  data.unit("u", 1.0);
  data.entityGroup("g", R"({"entities": [{"blueprint": "u"}]})");
  // In order: no side, a side code that does not exist, a group with both entities and subgroups,
  // a nested leaf with neither, and an entity group that cannot be found.
  const std::map<std::string, std::string> invalid = {
      {"era/noside", R"("groups": [{"entities": "g"}])"},
      {"era/unknownside", R"("side": "xx", "groups": [{"entities": "g"}])"},
      {"era/both", R"("side": "fr", "groups": [{"entities": "g", "groups": [{"entities": "g"}]}])"},
      {"era/deepleaf", R"("side": "fr", "groups": [{"groups": [{"name": "leaf"}]}])"},
      {"era/badgroup", R"("side": "fr", "groups": [{"entities": "missing"}])"}};
  for (const auto& [name, members] : invalid)
  {
    data.spec(name, members);
    LogCapture log;
    EXPECT_EQ(data.specs.getSpec(name), nullptr) << name;
    // Looks at the last warning only, so more specific ones may be logged before it.
    EXPECT_EQ(log.warnings().back(), "ArmySpec '" + name + "' was not valid.");
    // Replaces the template with a valid one. The second getSpec must still return null, and
    // without a warning, because a refusal is remembered by name.
    data.spec(name, R"("side": "fr", "groups": [{"entities": "g"}])");
    log.clear();
    EXPECT_EQ(data.specs.getSpec(name), nullptr) << name;
    EXPECT_TRUE(log.warnings().empty()) << name;
  }
  data.write("data/armyspecs/era/noarmy.json", R"({"title": "x"})");
  EXPECT_EQ(data.specs.getSpec("era/noarmy"), nullptr);

  // A side and no groups is valid and has no slots.
  data.spec("era/empty", R"("side": "fr")");
  const armies::ArmySpec* empty = data.specs.getSpec("era/empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->slotCount(), 0);
  // The template gives no maxap, so this is the default.
  EXPECT_EQ(empty->maxap(), 50);
}

TEST(ArmySpecTest, AMissingFileIsReadAgainAndUnsafeNamesAreRefused)
{
  ArmyData data;
  data.side("fr", "France");
  // Unlike an invalid template, a missing file is not remembered, so the same name succeeds once
  // the file has been written.
  EXPECT_EQ(data.specs.getSpec("era/late"), nullptr);
  data.spec("era/late", R"("side": "fr")");
  EXPECT_NE(data.specs.getSpec("era/late"), nullptr);

  // Both names below would resolve to this file from data/armyspecs. It exists and holds a valid
  // army, so the null results come from the names and not from a failed read.
  data.write("data/outside.json", R"({"army": {"side": "fr"}})");
  EXPECT_EQ(data.specs.getSpec("../outside"), nullptr);
  EXPECT_EQ(data.specs.getSpec("era/../../outside"), nullptr);
}

TEST(ArmySpecTest, IndexesGiveErasTitlesAndSidesSortedByDisplayName)
{
  ArmyData data;
  data.side("aa", "Zembla");
  data.side("bb", "Arcadia");
  data.side("cc", "Mittel");
  data.unit("u", 1.0);
  data.entityGroup("g", R"({"entities": [{"blueprint": "u"}]})");
  data.write("data/armyspecs/index.json", R"({"eras": [
      {"dir": "early", "title": "Early Wars"}, {"title": "no dir"}, {"dir": "late"}]})");
  // The entry without a name still contributes its side to getSides, but it leads to no template.
  // The unknown side "nosuch" contributes nothing.
  data.write("data/armyspecs/early/index.json", R"({"armyspecs": [
      {"name": "z1", "side": "aa"}, {"name": "b1", "side": "bb"}, {"name": "z2", "side": "aa"},
      {"side": "cc"}, {"name": "bad", "side": "nosuch"}]})");
  data.write("data/armyspecs/late/index.json", R"({"armyspecs": [{"name": "b2", "side": "bb"}]})");
  data.spec("early/z1", R"("side": "aa", "groups": [{"entities": "g"}])");
  data.spec("early/z2", R"("side": "aa")");
  // This group has neither entities nor subgroups, so the template is invalid although the index
  // lists it.
  data.spec("early/b1", R"("side": "bb", "groups": [{"name": "broken"}])");
  data.spec("late/b2", R"("side": "bb")");

  std::vector<std::string> eras{"kept"};
  data.specs.getEraDirs(eras);
  // New results go in front of what the vector already held. The null in sides below likewise
  // stays last, outside the sorting.
  EXPECT_EQ(eras, (std::vector<std::string>{"early", "late", "kept"}));
  EXPECT_EQ(data.specs.getEraTitle("early"), "Early Wars");
  EXPECT_EQ(data.specs.getEraTitle("late"), "");
  EXPECT_EQ(data.specs.getEraTitle("unknown"), "");

  std::vector<const staticmodel::SideSpec*> sides{nullptr};
  data.specs.getSides(sides);
  // Sorted by display name, since order by code would put Zembla first. Sides named by several
  // entries appear once.
  EXPECT_EQ(displayNames(sides), (std::vector<std::string>{"Arcadia", "Mittel", "Zembla", "null"}));

  std::vector<const armies::ArmySpec*> specs;
  data.specs.getSpecsFor(specs, data.sides.getSideSpec("aa"), "early");
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0]->name(), "early/z1");
  EXPECT_EQ(specs[1]->name(), "early/z2");

  std::map<std::string, std::vector<const staticmodel::SideSpec*>> byEra{{"early", {nullptr}}};
  data.specs.getSidesByEra(byEra);
  // getSidesByEra needs a template that loads: Arcadia is missing because b1 is invalid, and
  // Mittel because its entry has no name. The null put in beforehand is gone, so the era's list is
  // replaced, not extended.
  EXPECT_EQ(displayNames(byEra["early"]), std::vector<std::string>{"Zembla"});
  EXPECT_EQ(displayNames(byEra["late"]), std::vector<std::string>{"Arcadia"});
  EXPECT_EQ(armies::eraOfSpecName("early/z1"), "early");
  EXPECT_EQ(armies::eraOfSpecName("plain"), "");
}

TEST(ArmySpecTest, SavedArmiesAreListedSortedAndNewNamesCountOnFromTheHighest)
{
  ArmyData data;
  data.side("fr", "France");
  data.spec("era/guard", R"("title": "Guard", "side": "fr")");
  const armies::ArmySpec* spec = data.specs.getSpec("era/guard");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(data.specs.newArmyName(*spec), "Guard 1");

  for (const char* name : {"Guard 2", "Guard 7", "Guard x", "Guards 9", "Guard"})
  {
    data.savedArmy(name, "{}");
  }
  testsupport::writeFile(data.library.path("armies/notes.txt"), "x");
  testsupport::writeFile(data.library.path("armies/.hidden.json"), "x");
  LogCapture log;
  // The highest number, 7, plus one; the gap from 3 to 6 is not filled. "Guards 9" does not count
  // because its title differs, and "Guard x" is passed over with the one warning checked below.
  EXPECT_EQ(data.specs.newArmyName(*spec), "Guard 8");
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Can't parse choice name: stoi"});

  std::vector<std::string> saved{"zzz"};
  data.specs.listSavedArmies(saved);
  // Names come without their extension, and neither notes.txt nor the hidden file is listed.
  EXPECT_EQ(saved, (std::vector<std::string>{"Guard", "Guard 2", "Guard 7", "Guard x", "Guards 9", "zzz"}));
}

} // namespace
