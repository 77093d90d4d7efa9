/*
 * Force lists are followed through the places they come from and go to: a fixed army, the core
 * units alive in an entity store, and the campaign history saved as JSON. The fixture supplies the
 * blueprints, an entity store and one history path in the test's library folder. Most checks turn
 * a list into short strings and compare whole lists, so order and dropped entries show at once.
 * Histories are written and read back through a second ArmyHistory, because a list that looks
 * right in memory may still lose entries on reading.
 */
#include "game/armies/ForceList.h"
#include "game/armies/ArmyHistory.h"
#include "game/armies/FixedArmy.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"
#include "game/utils/InternedString.h"
#include "tests/game/armies/ArmiesTestSupport.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using armiestest::ArmyData;
using armiestest::LogCapture;
using z2d::utils::InternedString;

// "blueprint/hp/place" per entry, "-" for no place.
std::vector<std::string> describe(const armies::ForceList& list)
{
  std::vector<std::string> out;
  for (const armies::ForceEntry& entry : list)
  {
    // A null blueprint is printed as "null" instead of being followed, so a wrongly kept entry
    // shows up as a failed comparison and not a crash.
    out.push_back((entry.blueprint != nullptr ? entry.blueprint->name() : "null") + "/" +
                  std::to_string(entry.hp) + "/" + (entry.place != nullptr ? entry.place->str() : "-"));
  }
  return out;
}

// The member order matters: the store is built from the system manager and the entity factory in
// data, and the position info from the store. Each must come after what it refers to, and is
// destroyed before it.
class ForceListTest : public ::testing::Test
{
protected:
  ForceListTest()
  {
    data.unit("line", 2.0, 8);
    data.unit("guns", 3.0, 4);
    // The wagon is written without hit points, to show what strength a list gives a unit that has
    // none.
    data.blueprint("wagon", R"("vp": {"ap": 1})");
    // The store and the system manager refer to each other, as do the store and the position info.
    // One direction is set by the constructors; the other can only be set here, once all of them
    // exist.
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
  }

  std::string historyPath() const { return data.library.path("campaigns/save_local_1.json"); }

  // A unit of the side made from the blueprint, with hit points (none when negative) and a core
  // force place (no CoreForce when null).
  uint32_t unit(const char* blueprint, uint32_t side, int hp, const char* place)
  {
    const uint32_t id = store.createEntity();
    auto allegiance = std::make_unique<components::AllegianceComponent>();
    allegiance->side = side;
    store.addComponent(std::move(allegiance), id);
    if (hp >= 0)
    {
      auto points = std::make_unique<components::HitPointsComponent>();
      points->current = static_cast<uint32_t>(hp);
      store.addComponent(std::move(points), id);
    }
    if (place != nullptr)
    {
      auto core = std::make_unique<components::CoreForceComponent>();
      // An empty place still adds the component, with a null name. That is a core unit without a
      // place, unlike a null argument, which makes a unit outside the core force.
      core->deploymentName = *place != '\0' ? InternedString::intern(place) : nullptr;
      store.addComponent(std::move(core), id);
    }
    if (blueprint != nullptr)
    {
      store.setBlueprint(id, data.blueprints.getBlueprint(blueprint, true));
    }
    return id;
  }

  ArmyData data;
  systems::SystemManager systemManager;
  state::EntityManager store{systemManager, data.entityFactory};
  logic::PositionInfo positions{store};
};

TEST_F(ForceListTest, HistoryRoundTripsAndDropsEntriesThatCannotServe)
{
  // Two of the seven entries under a.json can serve. The others have no strength left, an unknown
  // blueprint, no blueprint, no hp, or are not an object. The key a.json comes twice, and b.json
  // stands first, to test duplicates and order.
  testsupport::writeFile(historyPath(), R"({"h": {
      "data/c/b.json": {"e": [{"b": "guns", "hp": 2}]},
      "data/c/a.json": {"e": [
          {"b": "line", "hp": 5, "p": "left"}, {"b": "line", "hp": 0}, {"b": "gone", "hp": 3},
          {"hp": 4}, {"b": "guns"}, "x", {"b": "guns", "hp": 4}]},
      "data/c/a.json": {"e": [{"b": "line", "hp": 1}]},
      "data/c/empty.json": {"x": 1}}})");
  armies::ArmyHistory history(historyPath(), data.blueprints);

  ASSERT_NE(history.entryFor("data/c/a.json"), nullptr);
  // The first list under the repeated key wins; the later "line" with 1 hit point neither replaces
  // it nor is added.
  EXPECT_EQ(describe(*history.entryFor("data/c/a.json")),
            (std::vector<std::string>{"line/5/left", "guns/4/-"}));
  EXPECT_EQ(describe(*history.entryFor("data/c/b.json")), std::vector<std::string>{"guns/2/-"});
  // A scenario without an "e" list is present but empty, while an unknown one gives null, so
  // callers must tell the two apart.
  EXPECT_TRUE(history.entryFor("data/c/empty.json")->empty());
  EXPECT_EQ(history.entryFor("data/c/none.json"), nullptr);
  // The first name goes by key order, not file order: b.json was read before a.json.
  EXPECT_EQ(history.firstScenarioName(), "data/c/a.json");

  ASSERT_TRUE(history.write(historyPath()));
  // The saved text has its keys sorted, leaves out "p" where there is no place and writes an empty
  // list as "e":[]. Dropped entries do not come back.
  EXPECT_EQ(testsupport::readFile(historyPath()),
            R"({"h":{"data/c/a.json":{"e":[{"b":"line","hp":5,"p":"left"},{"b":"guns","hp":4}]},)"
            R"("data/c/b.json":{"e":[{"b":"guns","hp":2}]},"data/c/empty.json":{"e":[]}}})");
  armies::ArmyHistory again(historyPath(), data.blueprints);
  EXPECT_EQ(describe(*again.entryFor("data/c/a.json")),
            (std::vector<std::string>{"line/5/left", "guns/4/-"}));
}

// A campaign's first battle finds no history yet: a missing file is an empty history and says nothing.
// A file that is there but does not read is empty too, and reported with the parser's code.
TEST_F(ForceListTest, AMissingHistoryIsEmptyAndSilentWhileABrokenOneWarnsWithTheParserCode)
{
  LogCapture log;
  armies::ArmyHistory missing(historyPath(), data.blueprints);
  EXPECT_EQ(missing.firstScenarioName(), "");
  // The streamed front() is evaluated only when the check fails, so it is not called on an empty
  // list.
  EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();

  // A file of no bytes exists, so it counts as broken and not as missing: the history is empty,
  // but a warning is logged.
  testsupport::writeFile(historyPath(), "");
  armies::ArmyHistory empty(historyPath(), data.blueprints);
  EXPECT_EQ(empty.firstScenarioName(), "");
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"ArmyHistory: Error parsing '" + historyPath() + "': 1"});

  testsupport::writeFile(historyPath(), R"({"h": )");
  log.clear();
  armies::ArmyHistory broken(historyPath(), data.blueprints);
  EXPECT_EQ(broken.entryFor("x"), nullptr);
  EXPECT_EQ(log.warnings().size(), 1u);
}

// A history nested past the readers' limit is refused with a line that names it and the depth; one
// at the limit reads, its lists intact.
TEST_F(ForceListTest, AHistoryNestedPastTheLimitIsRefusedAndOneWithinItReads)
{
  LogCapture log;
  // The good list stands before the deep value. Its absence below shows that the whole file is
  // refused, not just the part past the limit.
  testsupport::writeFile(historyPath(), R"({"h": {"data/c/a.json": {"e": [{"b": "guns", "hp": 2}]}, "x": )" +
                                            testsupport::nestedArrays(300000) + "}}");
  armies::ArmyHistory deep(historyPath(), data.blueprints);
  EXPECT_EQ(deep.entryFor("data/c/a.json"), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"ArmyHistory: Error parsing '" + historyPath() +
                                                     "' nests deeper than 256 levels"});

  log.clear();
  // The outer object and "h" are two levels, and 254 arrays inside them make 256, exactly the
  // deepest that is allowed.
  testsupport::writeFile(historyPath(), R"({"h": {"data/c/a.json": {"e": [{"b": "guns", "hp": 2}]}, "x": )" +
                                            testsupport::nestedArrays(254) + "}}");
  armies::ArmyHistory inside(historyPath(), data.blueprints);
  ASSERT_NE(inside.entryFor("data/c/a.json"), nullptr);
  EXPECT_EQ(describe(*inside.entryFor("data/c/a.json")), std::vector<std::string>{"guns/2/-"});
}

TEST_F(ForceListTest, StoringReplacesTheKeysListAndSlotInsertsAnEmptyOne)
{
  armies::ArmyHistory history(historyPath(), data.blueprints);
  auto first = std::make_unique<armies::ForceList>();
  first->push_back({data.blueprints.getBlueprint("line", true), 3, nullptr});
  history.set("k", std::move(first));
  auto second = std::make_unique<armies::ForceList>();
  second->push_back({data.blueprints.getBlueprint("guns", true), 2, InternedString::intern("rear")});
  // The second list takes the place of the first under the same key; were they joined, "line/3/-"
  // would show up as well.
  history.set("k", std::move(second));
  EXPECT_EQ(describe(*history.entryFor("k")), std::vector<std::string>{"guns/2/rear"});

  // The slot returned is the stored list itself, so an entry pushed onto it is in the history
  // without a call to set.
  history.slot("j").push_back({data.blueprints.getBlueprint("line", true), 6, nullptr});
  EXPECT_EQ(describe(*history.entryFor("j")), std::vector<std::string>{"line/6/-"});
  // "j" was added after "k" but sorts before it.
  EXPECT_EQ(history.firstScenarioName(), "j");
  EXPECT_EQ(forceListSize(*history.entryFor("k")), 1);

  // The list has one entry, so index 1 is past the end and gives a blank entry: null blueprint, 0
  // hit points, null place.
  const armies::ForceEntry past = armies::forceEntryAt(*history.entryFor("k"), 1);
  EXPECT_EQ(past.blueprint, nullptr);
  EXPECT_EQ(past.hp, 0);
  EXPECT_EQ(past.place, nullptr);
  EXPECT_EQ(armies::forceEntryAt(*history.entryFor("k"), 0).hp, 2);
}

TEST_F(ForceListTest, AFailedWriteIsReportedAndLeavesTheOldFile)
{
  armies::ArmyHistory history(historyPath(), data.blueprints);
  history.slot("k");
  // A file stands where the folder should be.
  testsupport::writeFile(data.library.path("campaigns"), "old");
  LogCapture log;
  EXPECT_FALSE(history.write(historyPath()));
  EXPECT_FALSE(log.warnings().empty());
  EXPECT_EQ(testsupport::readFile(data.library.path("campaigns")), "old");
}

TEST_F(ForceListTest, AFixedArmyCarriesItsBlueprintsHitPointsAndPlaces)
{
  data.write("data/fixedarmies/core.json", R"({"entities": [
      {"blueprint": "line", "place": "left"}, {"blueprint": "wagon", "place": "rear"}]})");
  const armies::FixedArmy* army = data.fixedArmies.getFixedArmy("core");
  ASSERT_NE(army, nullptr);
  armies::ForceList list;
  armies::forceListFromFixedArmy(list, *army);
  // The wagon has no HitPoints: it still serves, with 1, and survives a trip through the history.
  EXPECT_EQ(describe(list), (std::vector<std::string>{"line/8/left", "wagon/1/rear"}));

  armies::ArmyHistory history(historyPath(), data.blueprints);
  // The history takes ownership of what it is given, so it gets a copy and the original stays for
  // the comparison below.
  history.set("k", std::make_unique<armies::ForceList>(list));
  ASSERT_TRUE(history.write(historyPath()));
  armies::ArmyHistory again(historyPath(), data.blueprints);
  // The wagon's strength of 1 matters here: an entry with 0 hit points is dropped on reading, so
  // the wagon would be lost after one save.
  EXPECT_EQ(describe(*again.entryFor("k")), describe(list));
}

TEST_F(ForceListTest, TheSurvivingCoreForceHoldsLivingCoreUnitsOfTheSide)
{
  // Each unit differs from a plain survivor in one respect. A missing HitPoints component counts
  // as strength 1, but a present one at 0 means destroyed and leaves the unit out.
  unit("line", 0, 6, "left");
  unit("guns", 0, -1, "centre");   // no HitPoints: 1
  unit("line", 0, 0, "dead");      // destroyed strength
  unit("line", 1, 5, "enemy");     // other side
  unit("line", 0, 5, nullptr);     // not core
  unit(nullptr, 0, 5, "nameless"); // no blueprint recorded
  unit("guns", 0, 3, "");          // core without a place

  // The three survivors come in the order they were created, and the one without a place is kept
  // with a null place.
  EXPECT_EQ(describe(armies::collectSurvivingCoreForce(store, 0)),
            (std::vector<std::string>{"line/6/left", "guns/1/centre", "guns/3/-"}));
  std::unique_ptr<armies::ForceList> captured = armies::captureSideForce(store, 0);
  ASSERT_NE(captured, nullptr);
  // The captured list has to match a direct collection entry for entry, order included.
  EXPECT_EQ(describe(*captured), describe(armies::collectSurvivingCoreForce(store, 0)));
  EXPECT_EQ(describe(armies::collectSurvivingCoreForce(store, 1)), std::vector<std::string>{"line/5/enemy"});
  // A side with no units gives an empty list, not an error.
  EXPECT_TRUE(armies::collectSurvivingCoreForce(store, 2).empty());
}

} // namespace
