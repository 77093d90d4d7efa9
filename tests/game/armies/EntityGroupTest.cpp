/*
 * Entity groups and fixed armies are written as JSON into a bundle that belongs to one test, then
 * asked for by name and compared with what the text should give. Each test builds its own
 * ArmyData, so a name read or refused in one test is unknown in the next. Unit blueprints go in
 * before the group or army that names them, because costs and blueprint pointers are looked up
 * from there. A LogCapture is made ahead of the request whose warnings count. The two loaders
 * treat failure differently: a refused group name stays refused, while a fixed army is tried
 * again.
 */
#include "game/armies/EntityGroup.h"
#include "game/armies/FixedArmy.h"
#include "tests/game/armies/ArmiesTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using armiestest::ArmyData;
using armiestest::LogCapture;

// Flattens the group's types into name and count pairs, so one comparison checks both the counts
// and the order.
std::vector<std::pair<std::string, int32_t>> unitTypes(const armies::EntityGroup& group)
{
  std::vector<std::pair<std::string, int32_t>> types;
  for (int32_t i = 0; i < group.unitTypeCount(); ++i)
  {
    types.emplace_back(group.unitTypeAt(i).name, group.unitTypeAt(i).count);
  }
  return types;
}

TEST(EntityGroupTest, CountsUnitTypesInOrderAndPricesOwnPointsBeforeTheBlueprints)
{
  ArmyData data;
  data.unit("infantry", 2.5);
  data.unit("cavalry", 4.0);
  data.entityGroup("brigade", R"({"entities": [
      {"blueprint": "infantry"},
      {"blueprint": "cavalry", "hp": {"c": 3}},
      {"blueprint": "infantry", "vp": {"ap": 3}}]})");

  const armies::EntityGroup* group = data.groups.getEntityGroup("brigade");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->name(), "brigade");
  // Both infantry entries fold into one type at the place of the first, although the second
  // carries its own points.
  EXPECT_EQ(unitTypes(*group),
            (std::vector<std::pair<std::string, int32_t>>{{"infantry", 2}, {"cavalry", 1}}));
  // 2.5 from the first infantry's blueprint, 4 from the cavalry's, 3 from the second infantry itself.
  EXPECT_FLOAT_EQ(group->cost(), 9.5f);
  ASSERT_EQ(group->entityCount(), 3);
  EXPECT_EQ(group->entityAt(1).blueprintName, "cavalry");
  auto* hp = static_cast<const components::HitPointsComponent*>(
      group->entityAt(1).draft[components::HitPoints].get());
  ASSERT_NE(hp, nullptr);
  EXPECT_EQ(hp->current, 3);
  // The draft holds only what the entry itself wrote: the first infantry gave no hp, so the slot
  // stays null and nothing is copied in from its blueprint.
  EXPECT_EQ(group->entityAt(0).draft[components::HitPoints], nullptr);
  // There are two types, so 7 is out of range, yet the answer is the first type and not an empty
  // one. This differs from entityAt below.
  EXPECT_EQ(group->unitTypeAt(7).name, "infantry");
  // Out of range: no blueprint name and no components.
  for (const int32_t outside : {-1, 3})
  {
    EXPECT_EQ(group->entityAt(outside).blueprintName, "") << outside;
    EXPECT_EQ(group->entityAt(outside).draft[components::HitPoints], nullptr) << outside;
  }
  // Asking again gives the same object, so a pointer kept from the first request still matches.
  EXPECT_EQ(data.groups.getEntityGroup("brigade"), group);
}

TEST(EntityGroupTest, AnEmptyObjectGivesAnEmptyGroupAndAMissingBlueprintCostsNothing)
{
  ArmyData data;
  data.entityGroup("empty", "{}");
  data.entityGroup("ghosts", R"({"entities": [{"blueprint": "nobody"}]})");

  const armies::EntityGroup* empty = data.groups.getEntityGroup("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->entityCount(), 0);
  EXPECT_EQ(empty->cost(), 0.0f);

  // Made after the empty group was read, so the warning found below can only come from the ghosts.
  LogCapture log;
  const armies::EntityGroup* ghosts = data.groups.getEntityGroup("ghosts");
  // An unknown blueprint does not refuse the whole group; it adds 0 to the cost and leaves a
  // warning.
  ASSERT_NE(ghosts, nullptr);
  EXPECT_EQ(ghosts->cost(), 0.0f);
  EXPECT_FALSE(log.warnings().empty());
}

// One malformed group: the JSON written to disk, and the builder's message that must follow the
// "EntityGroupBuilder: " prefix.
struct Refusal
{
  const char* text;
  const char* error;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside Refusal. A
// failing case then shows its JSON instead of the raw bytes of two pointers.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
  *out << refusal.text;
}

class EntityGroupRefusalTest : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(EntityGroupRefusalTest, RefusesWithItsTextAndNeverReadsTheNameAgain)
{
  ArmyData data;
  data.unit("infantry", 1.0);
  data.entityGroup("broken", GetParam().text);
  LogCapture log;

  EXPECT_EQ(data.groups.getEntityGroup("broken"), nullptr);
  // The builder's reason and the loader's line naming the group are both looked for in the joined
  // text, so their order and number do not matter.
  std::string all;
  for (const std::string& line : log.warnings())
  {
    all += line + "\n";
  }
  EXPECT_NE(all.find(std::string("EntityGroupBuilder: ") + GetParam().error), std::string::npos) << all;
  EXPECT_NE(all.find("Reading EntityGroup 'broken' failed"), std::string::npos) << all;

  // Mended on disk, the name stays refused for the run.
  data.entityGroup("broken", R"({"entities": [{"blueprint": "infantry"}]})");
  // With the earlier lines gone, an empty log shows that the second request is refused silently,
  // from the remembered failure.
  log.clear();
  EXPECT_EQ(data.groups.getEntityGroup("broken"), nullptr);
  EXPECT_TRUE(log.warnings().empty());
  // The builder was reset: the next group reads cleanly.
  data.entityGroup("fine", R"({"entities": [{"blueprint": "infantry"}]})");
  EXPECT_NE(data.groups.getEntityGroup("fine"), nullptr);
}

// The state in a message tells how far the reader got: 0 before the outer object, TopLevel among
// its keys, 1 after the "entities" key and 2 inside the array. So a bare [] fails in state 0, and
// {"entities": [3]} fails in state 2.
INSTANTIATE_TEST_SUITE_P(
    Refusals, EntityGroupRefusalTest,
    ::testing::Values(Refusal{R"({"name": "x", "entities": []})",
                              "Did not expect String 'name' in state TopLevel"},
                      Refusal{R"({"entities": [3]})", "Did not expect Uint in state 2"},
                      Refusal{R"({"entities": ["a"]})", "Did not expect String in state 2"},
                      Refusal{R"({"entities": [[]]})", "Did not expect StartArray in state 2, last key 0"},
                      Refusal{R"({"other": []})", "Did not expect String 'other' in state TopLevel"},
                      Refusal{R"([])", "Did not expect StartArray in state 0, last key 0"},
                      Refusal{R"({"entities": {}})", "Did not expect StartObject in state 1"},
                      Refusal{R"({"entities": [true]})", "Did not expect Bool here."}));

TEST(EntityGroupTest, MissingFileAndUnsafeNameFailOnce)
{
  ArmyData data;
  LogCapture log;
  EXPECT_EQ(data.groups.getEntityGroup("absent"), nullptr);
  EXPECT_NE(log.warnings().back().find("Reading EntityGroup 'absent' failed"), std::string::npos);
  // The file now exists and would read as an empty group, so a null here can only be the
  // remembered failure.
  data.entityGroup("absent", "{}");
  EXPECT_EQ(data.groups.getEntityGroup("absent"), nullptr);

  // This file is real and lies one folder above the groups, where "../secret" would lead. The null
  // therefore comes from refusing the name, not from a missing file.
  data.write("data/secret.json", "{}");
  EXPECT_EQ(data.groups.getEntityGroup("../secret"), nullptr);
}

TEST(FixedArmyTest, KeepsEntriesInOrderWithUnitTypesByFirstAppearance)
{
  ArmyData data;
  for (const char* name : {"a", "b", "c"})
  {
    data.unit(name, 1.0);
  }
  data.write("data/fixedarmies/guard.json", R"({"entities": [
      {"blueprint": "a", "place": "left"},
      {"blueprint": "b", "place": "centre"},
      {"blueprint": "a", "place": "right"},
      {"blueprint": "missing", "place": "x"},
      {"blueprint": "c"},
      {"place": "y"},
      {"blueprint": "c", "place": "rear"}]})");
  LogCapture log;

  const armies::FixedArmy* army = data.fixedArmies.getFixedArmy("guard");
  ASSERT_NE(army, nullptr);
  // Seven entries go in and four stay: the unknown blueprint, the c without a place and the place
  // without a blueprint are left out, and the rest keep their order.
  ASSERT_EQ(army->entryCount(), 4);
  std::vector<std::string> places;
  for (int32_t i = 0; i < army->entryCount(); ++i)
  {
    places.push_back(army->entryAt(i)->place->str() + ":" + army->entryAt(i)->blueprint->name());
  }
  EXPECT_EQ(places, (std::vector<std::string>{"left:a", "centre:b", "right:a", "rear:c"}));
  EXPECT_EQ(army->entryAt(4), nullptr);
  EXPECT_EQ(army->entryAt(-1), nullptr);

  ASSERT_EQ(army->unitTypeCount(), 3);
  std::vector<std::pair<std::string, int32_t>> types;
  for (int32_t i = 0; i < army->unitTypeCount(); ++i)
  {
    int32_t count = -1;
    // The count is passed to emplace_back by reference and read only inside it, after unitTypeAt
    // has filled it in. The pair therefore never takes the -1, whichever argument is evaluated
    // first.
    types.emplace_back(army->unitTypeAt(i, count)->name(), count);
  }
  // Only kept entries are counted: c appears twice in the file, but the one without a place was
  // dropped, so its count is 1.
  EXPECT_EQ(types, (std::vector<std::pair<std::string, int32_t>>{{"a", 2}, {"b", 1}, {"c", 1}}));
  // Past the last type the result is null and the count is not written, so a caller has to test
  // the pointer before using the count.
  int32_t untouched = 42;
  EXPECT_EQ(army->unitTypeAt(3, untouched), nullptr);
  EXPECT_EQ(untouched, 42);
  EXPECT_EQ(data.fixedArmies.getFixedArmy("guard"), army);
}

TEST(FixedArmyTest, AFailedReadIsTriedAgainAndAFileWithoutEntitiesIsRefused)
{
  ArmyData data;
  data.unit("a", 1.0);
  LogCapture log;
  EXPECT_EQ(data.fixedArmies.getFixedArmy("late"), nullptr);
  data.write("data/fixedarmies/late.json", R"({"entities": [{"blueprint": "a", "place": "p"}]})");
  // The miss on "late" was not remembered, so the file written since is found, unlike an entity
  // group's name.
  ASSERT_NE(data.fixedArmies.getFixedArmy("late"), nullptr);

  // A well-formed object without an "entities" list is refused here, while an entity group accepts
  // "{}" as empty.
  data.write("data/fixedarmies/bare.json", R"({"units": []})");
  EXPECT_EQ(data.fixedArmies.getFixedArmy("bare"), nullptr);
}

} // namespace
