#include "game/armies/DeploymentPlanner.h"
#include "tests/game/armies/DeploymentRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using armiestest::DeploymentRig;
using testsupport::LogLines;

// Four slots of one unit each, costing 10, 20, 30 and 40.
void fourSlots(DeploymentRig& rig)
{
  std::string groups;
  for (int cost : {10, 20, 30, 40})
  {
    const std::string name = "u" + std::to_string(cost);
    rig.unit(name, cost);
    rig.entityGroup(name, R"({"blueprint": ")" + name + R"("})");
    groups += std::string(groups.empty() ? "" : ", ") + R"({"name": "G)" + std::to_string(cost) +
              R"(", "deploymentArea": "front", "entities": ")" + name + R"("})";
  }
  rig.spec("era/four", groups);
}

std::set<int32_t> costsOf(const armies::ArmySpecChoice& army, const std::set<int32_t>& slots)
{
  std::set<int32_t> costs;
  for (int32_t slot : slots)
  {
    costs.insert(army.spec().slotAt(slot)->cost);
  }
  return costs;
}

TEST(DeploymentPlannerTest, ReservePercentagesSetHowMuchArrivesLater)
{
  struct Case
  {
    float percentage;
    std::vector<std::set<int32_t>> allowed;
  };
  // 25% of 100 leaves a target of 75: only the 10 or the 20 slot can move without overshooting, and
  // the first drawn slot that would overshoot ends the choice.
  const Case cases[] = {{0.0f, {{}}},
                        {25.0f, {{}, {10}, {20}}},
                        {100.0f, {{10, 20, 30, 40}}},
                        {250.0f, {{10, 20, 30, 40}}},
                        {-40.0f, {{}}}};
  for (const Case& c : cases)
  {
    for (const char* seed : {"1", "977", "123456", "2000000000"})
    {
      DeploymentRig rig;
      fourSlots(rig);
      rig.makeBattle(DeploymentRig::standardAreas(), {}, c.percentage);
      ASSERT_TRUE(rig.die.restoreStateText(seed));
      const armies::ArmySpecChoice army = rig.army("era/four", {0, 1, 2, 3});
      const std::set<int32_t> costs = costsOf(army, rig.planner.chooseReserves(army));
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), costs), c.allowed.end())
          << c.percentage << "% seed " << seed;

      // The same die state chooses the same reserves.
      ASSERT_TRUE(rig.die.restoreStateText(seed));
      EXPECT_EQ(costsOf(army, rig.planner.chooseReserves(army)), costs);
    }
  }
}

TEST(DeploymentPlannerTest, ASlotThatWouldOvershootEndsTheChoice)
{
  DeploymentRig rig;
  std::string groups;
  for (int i : {0, 1, 2})
  {
    const int cost = i == 2 ? 40 : 30;
    rig.unit("w" + std::to_string(i), cost);
    rig.entityGroup("w" + std::to_string(i), R"({"blueprint": "w)" + std::to_string(i) + R"("})");
    groups += std::string(i == 0 ? "" : ", ") + R"({"deploymentArea": "front", "entities": "w)" +
              std::to_string(i) + R"("})";
  }
  rig.spec("era/three", groups);
  rig.makeBattle(DeploymentRig::standardAreas(), {}, 25.0f);
  for (const char* seed : {"1", "5", "99", "31337"})
  {
    ASSERT_TRUE(rig.die.restoreStateText(seed));
    const armies::ArmySpecChoice army = rig.army("era/three", {0, 1, 2});
    EXPECT_TRUE(rig.planner.chooseReserves(army).empty()) << seed;
  }
}

TEST(DeploymentPlannerTest, TheReportListsImmediateAndReserveSlotsWithTheirShares)
{
  DeploymentRig rig;
  fourSlots(rig);
  // 100 taken: with 100% every slot ends in reserve.
  rig.makeBattle(DeploymentRig::standardAreas(), {}, 100.0f);
  const armies::ArmySpecChoice army = rig.army("era/four", {0, 1, 2, 3});
  LogLines log;
  rig.planner.deployArmy(army, 0);
  const std::vector<std::string> debug = log.at(LOG_LEVEL_DEBUG);
  ASSERT_FALSE(debug.empty());
  const std::string& report = debug.back();
  EXPECT_NE(report.find("Army 'Test': Immediate deployment:"), std::string::npos) << report;
  EXPECT_NE(report.find("Reserves (desired 100.0%, actual 100.0%):"), std::string::npos) << report;
  // Every unit waits off the map, not deployed, with the reserve turn.
  for (uint32_t id : rig.unitsOf(0))
  {
    const auto* deployment = rig.get<components::DeploymentComponent>(id, components::Deployment);
    ASSERT_NE(deployment, nullptr);
    EXPECT_FALSE(deployment->deployed);
    EXPECT_EQ(deployment->turn, 2147483647u);
    EXPECT_EQ(rig.get<components::PositionComponent>(id, components::Position)->position.x, -2.0f);
  }
  EXPECT_EQ(rig.unitsOf(0).size(), 4u);
}

TEST(DeploymentPlannerTest, ReportPercentageOfAQuarterInReserve)
{
  DeploymentRig rig;
  rig.unit("a", 60);
  rig.unit("b", 20);
  rig.entityGroup("a", R"({"blueprint": "a"})");
  rig.entityGroup("b", R"({"blueprint": "b"})");
  rig.spec("era/two", R"({"name": "Main", "deploymentArea": "front", "entities": "a", "nonOptional": true},
                         {"name": "Rear", "deploymentArea": "front", "reserveArea": "back", "entities": "b"})");
  rig.makeBattle(DeploymentRig::standardAreas(), {}, 25.0f);
  const armies::ArmySpecChoice army = rig.army("era/two", {1});
  // Find a die state under which the 20 slot goes to reserve (80 * 0.75 = 60 target).
  bool found = false;
  for (uint32_t seed = 1; seed < 200 && !found; ++seed)
  {
    rig.die.restoreStateText(std::to_string(seed));
    if (rig.planner.chooseReserves(army) == std::set<int32_t>{1})
    {
      rig.die.restoreStateText(std::to_string(seed));
      found = true;
    }
  }
  ASSERT_TRUE(found);
  LogLines log;
  rig.planner.deployArmy(army, 0);
  const std::string report = log.at(LOG_LEVEL_DEBUG).back();
  EXPECT_NE(report.find("Reserves (desired 25.0%, actual 25.0%):"), std::string::npos) << report;
  EXPECT_NE(report.find("Core"), std::string::npos) << report;
}

TEST(DeploymentPlannerTest, HexesAreRankedByDistanceInBandsAndSpareRoomIsPushedBack)
{
  // Rows 0 and 1 (16 hexes) face row 5: row 1 lies 4 away, row 0 about 5.03. With n units for the 16
  // hexes, floor((1 - n / 16) * 0.6 * 16) hexes drawn by the shuffle go to the back, unless n / 16
  // reaches 0.95.
  struct Case
  {
    int32_t units;
    std::size_t pushed;
  };
  for (const Case& c : {Case{16, 0}, Case{8, 4}, Case{4, 7}, Case{0, 9}})
  {
    DeploymentRig rig;
    rig.makeBattle(DeploymentRig::standardAreas());
    armies::DeploymentPlanner::DeploymentAreas areas;
    areas.names = {"deploy0-front"};
    areas.unitCount = c.units;
    rig.planner.setShuffleSeed(11);
    const armies::DeploymentPlanner::HexRanking ranking = rig.planner.rankDeploymentHexes(0, areas);
    EXPECT_EQ(ranking.enemyHexes.size(), 8u);

    // Row 1 ascending, then row 0 ascending; the drawn hexes, in the order drawn, to the back.
    std::vector<int32_t> expected;
    for (int32_t row : {1, 0})
    {
      for (int32_t col = 0; col < DeploymentRig::COLUMNS; ++col)
      {
        expected.push_back(row * DeploymentRig::COLUMNS + col);
      }
    }
    std::vector<int32_t> drawn;
    for (int32_t hex = 0; hex < 2 * DeploymentRig::COLUMNS; ++hex)
    {
      drawn.push_back(hex);
    }
    std::minstd_rand generator(11);
    for (std::size_t i = 0; i + 1 < drawn.size(); ++i)
    {
      std::swap(drawn[i], drawn[i + generator() % (drawn.size() - i)]);
    }
    for (std::size_t k = 0; k < c.pushed; ++k)
    {
      expected.erase(std::find(expected.begin(), expected.end(), drawn[k]));
      expected.push_back(drawn[k]);
    }
    EXPECT_EQ(ranking.hexes, expected) << c.units;

    // A band starts wherever the distance leaves the band of the hex before.
    std::set<int32_t> bands;
    float start = -1.0f;
    for (std::size_t j = 0; j < ranking.hexes.size(); ++j)
    {
      const float distance = ranking.distances[j];
      EXPECT_FLOAT_EQ(distance,
                      ranking.hexes[j] >= DeploymentRig::COLUMNS ? 4.0f : std::hypot(5.0f, 0.57735026f));
      if (j == 0 || std::fabs(distance - start) > 0.15f)
      {
        bands.insert(static_cast<int32_t>(j));
        start = distance;
      }
    }
    EXPECT_EQ(ranking.bandStarts, bands) << c.units;
  }
}

TEST(DeploymentPlannerTest, WithoutEnemyAreasTheRankingIsAscendingAndUnitsFaceTheOrigin)
{
  DeploymentRig rig;
  std::set<int32_t> own{3, 1, 2};
  rig.makeBattle({{"deploy0-front", staticmodel::Area("deploy0-front", own, 0)}});
  armies::DeploymentPlanner::DeploymentAreas areas;
  areas.names = {"deploy0-front"};
  areas.unitCount = 3;
  const auto ranking = rig.planner.rankDeploymentHexes(0, areas);
  EXPECT_EQ(ranking.hexes, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ranking.bandStarts, std::set<int32_t>{0});

  rig.unit("u", 5);
  rig.entityGroup("g", R"({"blueprint": "u"})");
  rig.spec("era/one", R"({"deploymentArea": "front", "entities": "g"})");
  rig.planner.deployArmy(rig.army("era/one", {0}), 0);
  ASSERT_EQ(rig.unitsOf(0).size(), 1u);
  const uint32_t id = rig.unitsOf(0)[0];
  const auto& p = rig.get<components::PositionComponent>(id, components::Position)->position;
  const auto& f = rig.get<components::FacingComponent>(id, components::Facing)->direction;
  const float angle = std::atan2(-p.y, -p.x);
  EXPECT_NEAR(f.x, std::cos(angle), 1e-5);
  EXPECT_NEAR(f.y, std::sin(angle), 1e-5);
}

TEST(DeploymentPlannerTest, ASideWithoutDeploymentHexesStillRanks)
{
  DeploymentRig rig;
  rig.makeBattle({});
  armies::DeploymentPlanner::DeploymentAreas areas;
  areas.names = {"deploy0-front"};
  areas.unitCount = 2;
  const auto ranking = rig.planner.rankDeploymentHexes(0, areas);
  EXPECT_TRUE(ranking.hexes.empty());
  EXPECT_TRUE(ranking.bandStarts.empty());
}

TEST(DeploymentPlannerTest, AFullArmyTakesTheFrontRankOnItsAreaWithQualityAndDeployment)
{
  DeploymentRig rig;
  rig.unit("u", 5);
  std::string entities;
  for (int i = 0; i < 8; ++i)
  {
    entities += std::string(i == 0 ? "" : ", ") + R"({"blueprint": "u"})";
  }
  rig.entityGroup("eight", entities);
  rig.spec("era/eight", R"({"name": "Brigade", "deploymentArea": "front", "quality": "Elite", "groups": [
      {"name": "Line", "entities": "eight"}]})");
  // Eight units for eight own hexes: nothing is pushed back.
  rig.makeBattle(DeploymentRig::standardAreas(
      {{"deploy0-rowone", staticmodel::Area("deploy0-rowone", {8, 9, 10, 11, 12, 13, 14, 15}, 2)}}));
  rig.write("data/armyspecs/era/row.json", R"({"army": {"title": "R", "side": "fr", "groups": [
      {"name": "Line", "deploymentArea": "rowone", "quality": "Elite", "entities": "eight"}]}})");
  rig.planner.deployArmy(rig.army("era/row", {0}), 0);
  const std::vector<uint32_t> units = rig.unitsOf(0);
  ASSERT_EQ(units.size(), 8u);
  std::set<int32_t> hexes;
  for (uint32_t id : units)
  {
    hexes.insert(rig.hexOf(id));
    EXPECT_EQ(rig.get<components::QualityComponent>(id, components::Quality)->quality,
              components::TroopQuality::Elite);
    const auto* deployment = rig.get<components::DeploymentComponent>(id, components::Deployment);
    ASSERT_NE(deployment, nullptr);
    EXPECT_TRUE(deployment->deployed && deployment->mustDeploy);
    ASSERT_NE(deployment->secondArea, nullptr);
    EXPECT_EQ(deployment->secondArea->str(), "deploy0-rowone");
    EXPECT_EQ(deployment->arrivalArea, nullptr);
    // Facing the enemy's row, ahead.
    EXPECT_GT(rig.get<components::FacingComponent>(id, components::Facing)->direction.y, 0.5f);
  }
  EXPECT_EQ(hexes, (std::set<int32_t>{8, 9, 10, 11, 12, 13, 14, 15}));

  // The group's inherited area names the same side's area: a nested slot finds "front" above it.
  EXPECT_EQ(armies::DeploymentPlanner::slotAreaName(*rig.specs.getSpec("era/eight")->slotAt(0), 0, false),
            "deploy0-front");
  EXPECT_EQ(armies::DeploymentPlanner::slotAreaName(*rig.specs.getSpec("era/eight")->slotAt(0), 3, true),
            "deploy3-");
}

// A general comes first in his army but takes his hex after the troops: out of the hexes the enemy could
// fire on in its first turn where his side has one (on the side's rear area where that has one, else on
// his own area's hexes farthest from the enemy, row 0 here with the enemy beyond row 5); where every hex
// is in reach, or nothing tells the planner what is, with a unit of his side where the rules let him
// join one, else where the fewest enemy units reach. Whatever the shuffle draws.
TEST(DeploymentPlannerTest, AGeneralStandsOutOfTheEnemysReachElseWithHisTroops)
{
  std::set<int32_t> everyHex;
  for (int32_t hex = 0; hex < DeploymentRig::COLUMNS * DeploymentRig::ROWS; ++hex)
  {
    everyHex.insert(hex);
  }
  std::set<int32_t> allButHex6 = everyHex;
  allButHex6.erase(6);
  // Every hex reached by two enemy units but those of row 1, the front rank, which one reaches.
  std::map<int32_t, int32_t> fewerOnRow1;
  for (int32_t hex : everyHex)
  {
    fewerOnRow1[hex] = hex / DeploymentRig::COLUMNS == 1 ? 1 : 2;
  }
  std::map<int32_t, int32_t> twoEverywhere;
  std::map<int32_t, int32_t> seenOnRow1;
  for (int32_t hex : everyHex)
  {
    twoEverywhere[hex] = 2;
    if (hex / DeploymentRig::COLUMNS == 1)
    {
      seenOnRow1[hex] = 3;
    }
  }
  struct Case
  {
    const char* name;
    bool rearArea;
    bool reachKnown;
    std::set<int32_t> reach;
    std::map<int32_t, int32_t> counts;
    bool generalsJoin;
    // Empty: he stands on a troop's hex.
    std::set<int32_t> allowed;
    // How many enemy units see each hex from where they stand.
    std::map<int32_t, int32_t> seen;
  };
  const Case cases[] = {
      {"nothing in reach, no rear area", false, true, {}, {}, true, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
      {"nothing in reach, a rear area", true, true, {}, {}, true, {2, 3, 4}, {}},
      {"the rear in reach, one hex of his area out of it", true, true, allButHex6, {}, true, {6}, {}},
      {"every hex in reach", true, true, everyHex, {}, true, {}, {}},
      {"the reach unknown", true, false, {}, {}, true, {}, {}},
      // Where the rules let no general stand with a unit, he stands where the fewest enemy units reach,
      // even ahead of the rear.
      {"every hex in reach, fewer on the front rank, no unit to join",
       true,
       true,
       {},
       fewerOnRow1,
       false,
       {8, 9, 10, 11, 12, 13, 14, 15},
       {}},
      // In equal reach, the rear hex the enemy does not see now: those that fire without moving have
      // nothing to fire at. Sight does not outweigh reach.
      {"every hex in reach alike, two of the rear's three seen, no unit to join",
       true,
       true,
       {},
       twoEverywhere,
       false,
       {3},
       {{2, 3}, {4, 1}}},
      {"fewer reach the front rank, every hex but the front rank's unseen",
       true,
       true,
       {},
       fewerOnRow1,
       false,
       {8, 9, 10, 11, 12, 13, 14, 15},
       seenOnRow1}};
  for (const Case& c : cases)
  {
    for (uint32_t seed : {1u, 7u, 977u, 48271u, 2000000000u})
    {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      DeploymentRig rig;
      rig.unit("u", 5);
      rig.write(
          "data/blueprints/general.json",
          R"({"components": {"pos": [0, 0, 0], "face": [0, 1], "mobi": {}, "qual": {"q": "Elite", "l": true},
                    "vp": {"ap": 6}, "hp": {"c": 1, "f": 1}}})");
      rig.entityGroup("staff", R"({"blueprint": "general"})");
      rig.entityGroup("six",
                      R"({"blueprint": "u"}, {"blueprint": "u"}, {"blueprint": "u"}, {"blueprint": "u"},
                                 {"blueprint": "u"}, {"blueprint": "u"})");
      rig.spec("era/staffed", R"({"name": "Staff", "deploymentArea": "front", "entities": "staff"},
                                 {"name": "Line", "deploymentArea": "front", "entities": "six"})");
      staticmodel::World::AreaMap extra;
      if (c.rearArea)
      {
        extra.emplace("deploy0-rear", staticmodel::Area("deploy0-rear", {2, 3, 4}, 2));
      }
      rig.makeBattle(DeploymentRig::standardAreas(std::move(extra)));
      rig.ability.generalsJoin = c.generalsJoin;
      armiestest::FixedReach reach;
      reach.hexes = c.reach;
      reach.counts = c.counts;
      reach.seeing = c.seen;
      if (c.reachKnown)
      {
        rig.planner.setEnemyReach(&reach);
      }
      rig.planner.setShuffleSeed(seed);
      rig.planner.deployArmy(rig.army("era/staffed", {0, 1}), 0);
      int32_t generalHex = -1;
      std::set<int32_t> troopHexes;
      for (uint32_t id : rig.unitsOf(0))
      {
        if (rig.get<components::QualityComponent>(id, components::Quality)->leader)
        {
          generalHex = rig.hexOf(id);
        }
        else
        {
          troopHexes.insert(rig.hexOf(id));
        }
      }
      if (c.allowed.empty())
      {
        EXPECT_EQ(troopHexes.count(generalHex), 1u) << "the general stands alone on hex " << generalHex;
      }
      else
      {
        EXPECT_EQ(c.allowed.count(generalHex), 1u) << "the general stands on hex " << generalHex;
      }
      if (c.reachKnown)
      {
        EXPECT_EQ(reach.asked, std::set<uint32_t>{0u});
      }
    }
  }
}

// Where the rules say what could close with his troops, a general joins the unit of his side the fewest
// enemy units could close with, asked with him joined to it, where no hex is out of reach or none could
// close with it, and the battle holds what the join order leaves: the unit in its form with a general,
// its leader and slot him, he linked to it on its hex. A unit with no such form takes no general.
TEST(DeploymentPlannerTest, AGeneralJoinsTheUnitTheFewestEnemiesCouldCloseWith)
{
  std::set<int32_t> everyHex;
  for (int32_t hex = 0; hex < DeploymentRig::COLUMNS * DeploymentRig::ROWS; ++hex)
  {
    everyHex.insert(hex);
  }
  struct Case
  {
    const char* name;
    std::set<int32_t> reach;
    std::map<std::string, int32_t> closing;
    // Empty: he joins no unit.
    const char* host;
  };
  const Case cases[] = {
      {"every hex in reach", everyHex, {{"near-leader", 2}, {"mid-leader", 1}, {"far-leader", 3}}, "mid"},
      {"every hex in reach, none closing with two",
       everyHex,
       {{"near-leader", 0}, {"mid-leader", 1}, {"far-leader", 2}},
       "near"},
      {"a hex out of reach, each unit closed with",
       {},
       {{"near-leader", 2}, {"mid-leader", 1}, {"far-leader", 3}},
       ""},
      {"a hex out of reach, none closing with one",
       {},
       {{"near-leader", 2}, {"mid-leader", 1}, {"far-leader", 0}},
       "far"},
      {"every hex in reach, the rules silent", everyHex, {}, ""},
      // Asked about without him, the unit is not met as it is with a general.
      {"every hex in reach, asked plain", everyHex, {{"near", 0}, {"mid", 0}, {"far", 0}}, ""},
  };
  for (const Case& c : cases)
  {
    for (uint32_t seed : {1u, 977u})
    {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      DeploymentRig rig;
      for (const char* name : {"near", "mid", "far"})
      {
        rig.unit(name, 5, 10, R"(, "chil": {"l": []})");
        rig.write(std::string("data/blueprints/") + name + "-leader.json",
                  std::string(R"({"components": {"blueprint": ")") + name +
                      R"(", "chil": {"l": [{"p": false}]}}})");
      }
      rig.write(
          "data/blueprints/general.json",
          R"({"components": {"pos": [0, 0, 0], "face": [0, 1], "mobi": {}, "qual": {"q": "Elite", "l": true},
                    "vp": {"ap": 6}, "hp": {"c": 1, "f": 1}}})");
      rig.entityGroup("staff", R"({"blueprint": "general"})");
      rig.entityGroup("three", R"({"blueprint": "near"}, {"blueprint": "mid"}, {"blueprint": "far"})");
      rig.spec("era/staffed", R"({"name": "Staff", "deploymentArea": "front", "entities": "staff"},
                                 {"name": "Line", "deploymentArea": "front", "entities": "three"})");
      rig.makeBattle(DeploymentRig::standardAreas());
      rig.ability.generalsJoin = true;
      armiestest::FixedReach reach;
      reach.hexes = c.reach;
      reach.closing = c.closing;
      reach.store = &rig.orders.rules.store;
      rig.planner.setEnemyReach(&reach);
      rig.planner.setShuffleSeed(seed);
      rig.planner.deployArmy(rig.army("era/staffed", {0, 1}), 0);
      uint32_t general = state::NO_ENTITY;
      std::map<std::string, uint32_t> units;
      for (uint32_t id : rig.unitsOf(0))
      {
        if (rig.get<components::QualityComponent>(id, components::Quality)->leader)
        {
          general = id;
        }
        else
        {
          units[rig.orders.rules.store.blueprintOf(id)->name()] = id;
        }
      }
      ASSERT_NE(general, state::NO_ENTITY);
      const auto* parent = rig.get<components::ParentLinkComponent>(general, components::ParentLink);
      const uint32_t joined = parent != nullptr ? parent->parent : state::NO_ENTITY;
      if (*c.host == '\0')
      {
        EXPECT_EQ(joined, state::NO_ENTITY);
        EXPECT_EQ(units.size(), 3u) << "a unit took its form with a general";
        continue;
      }
      const std::string form = std::string(c.host) + "-leader";
      ASSERT_EQ(units.count(form), 1u) << "no unit took the form " << form;
      const uint32_t host = units.at(form);
      EXPECT_EQ(joined, host);
      EXPECT_EQ(rig.hexOf(general), rig.hexOf(host));
      const auto* links = rig.get<components::ChildLinksComponent>(host, components::ChildLinks);
      ASSERT_NE(links, nullptr);
      EXPECT_EQ(links->leader, general);
      ASSERT_EQ(links->links.size(), 1u);
      EXPECT_EQ(links->links[0].entity, general);
      // The others keep their form without one.
      EXPECT_EQ(units.size(), 3u);
    }
  }
}

TEST(DeploymentPlannerTest, AnUnknownAreaLeavesTheUnitAtTheDefaultPointWithAWarning)
{
  DeploymentRig rig;
  rig.unit("u", 5);
  rig.entityGroup("g", R"({"blueprint": "u"})");
  rig.spec("era/lost", R"({"entities": "g"})");
  rig.makeBattle(DeploymentRig::standardAreas());
  LogLines log;
  rig.planner.deployArmy(rig.army("era/lost", {0}), 0);
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"No such ScriptingArea: 'deploy0-' when deploying a 'u'"});
  ASSERT_EQ(rig.unitsOf(0).size(), 1u);
  const auto& p = rig.get<components::PositionComponent>(rig.unitsOf(0)[0], components::Position)->position;
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 2.0f);
}

// Units never share a hex where the movement rules would not let one stop on the other: once its own
// area is full a unit takes a free hex of its side's other areas, and when the side has none left it
// waits off the map, where it keeps no one from ending the set-up.
TEST(DeploymentPlannerTest, AFullAreaSpillsIntoTheSidesOtherAreasAndAUnitWithNoRoomWaitsOffTheMap)
{
  DeploymentRig rig;
  rig.unit("u", 5);
  rig.entityGroup("four",
                  R"({"blueprint": "u"}, {"blueprint": "u"}, {"blueprint": "u"}, {"blueprint": "u"})");
  rig.spec("era/crowd", R"({"name": "Line", "deploymentArea": "small", "entities": "four"})");
  staticmodel::World::AreaMap areas;
  areas.emplace("deploy0-small", staticmodel::Area("deploy0-small", {8, 9}, 0));
  areas.emplace("deploy0-spare", staticmodel::Area("deploy0-spare", {30}, 1));
  areas.emplace("deploy1-main", staticmodel::Area("deploy1-main", {40, 41, 42}, 2));
  rig.makeBattle(std::move(areas));
  LogLines log;
  rig.planner.deployArmy(rig.army("era/crowd", {0}), 0);
  const std::vector<uint32_t> units = rig.unitsOf(0);
  ASSERT_EQ(units.size(), 4u);
  std::multiset<int32_t> hexes;
  for (uint32_t id : units)
  {
    hexes.insert(rig.hexOf(id));
  }
  EXPECT_EQ(hexes, (std::multiset<int32_t>{-1, 8, 9, 30}));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"No room in 'deploy0-small' or the side's other areas for a "
                                     "'u'; it waits off the map"});
  for (uint32_t id : units)
  {
    const auto* deployment = rig.get<components::DeploymentComponent>(id, components::Deployment);
    ASSERT_NE(deployment, nullptr);
    const bool placed = rig.hexOf(id) >= 0;
    EXPECT_EQ(deployment->deployed, placed) << id;
    EXPECT_EQ(deployment->mustDeploy, placed) << id;
  }
}

// A later unit of an area that holds a transport placed before boards it, a general too: he stays off a
// transport only where it stands in the enemy's reach and a hex out of it is left for him.
TEST(DeploymentPlannerTest, ALaterUnitBoardsATransportPlacedBefore)
{
  struct Case
  {
    const char* name;
    const char* rider;
    std::optional<std::set<int32_t>> reach;
    bool boards;
  };
  const Case cases[] = {
      {"a battalion", "foot", std::nullopt, true},
      {"a general, the reach unknown", "general", std::nullopt, true},
      {"a general, nothing in reach", "general", std::set<int32_t>{}, true},
      {"a general, every hex of his side in reach", "general",
       std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true},
      {"a general, the wagon's hex in reach", "general", std::set<int32_t>{9}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DeploymentRig rig;
    rig.unit("wagon", 3, 4, R"(, "chil": {"tr": true, "l": [{"p": false}, {"p": false}]})");
    rig.unit("foot", 2);
    rig.write(
        "data/blueprints/general.json",
        R"({"components": {"pos": [0, 0, 0], "face": [0, 1], "mobi": {}, "qual": {"q": "Elite", "l": true},
                    "vp": {"ap": 6}, "hp": {"c": 1, "f": 1}}})");
    rig.entityGroup("wagon", R"({"blueprint": "wagon"})");
    rig.entityGroup("rider", std::string(R"({"blueprint": ")") + c.rider + R"("})");
    // The wagon waits on hex 9 of the rider's area.
    rig.spec("era/convoy", R"({"deploymentArea": "park", "entities": "wagon"},
                              {"deploymentArea": "front", "entities": "rider"})");
    rig.makeBattle(
        DeploymentRig::standardAreas({{"deploy0-park", staticmodel::Area("deploy0-park", {9}, 3)}}));
    armiestest::FixedReach reach;
    if (c.reach.has_value())
    {
      reach.hexes = *c.reach;
      rig.planner.setEnemyReach(&reach);
    }
    rig.planner.deployArmy(rig.army("era/convoy", {0, 1}), 0);
    const std::vector<uint32_t> units = rig.unitsOf(0);
    ASSERT_EQ(units.size(), 2u);
    const uint32_t wagon = units[0];
    const uint32_t rider = units[1];
    ASSERT_EQ(rig.hexOf(wagon), 9);
    const auto* parent = rig.get<components::ParentLinkComponent>(rider, components::ParentLink);
    const auto* links = rig.get<components::ChildLinksComponent>(wagon, components::ChildLinks);
    ASSERT_EQ(links->links.size(), 2u);
    EXPECT_EQ(links->links[1].entity, state::NO_ENTITY);
    if (c.boards)
    {
      EXPECT_EQ(rig.hexOf(rider), 9);
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(parent->parent, wagon);
      EXPECT_EQ(links->links[0].entity, rider);
    }
    else
    {
      EXPECT_NE(rig.hexOf(rider), 9);
      EXPECT_TRUE(parent == nullptr || parent->parent == state::NO_ENTITY);
      EXPECT_EQ(links->links[0].entity, state::NO_ENTITY);
    }
  }
}

TEST(DeploymentPlannerTest, UnitsFaceTheWeightedMiddleOfTheNearestEnemyHexes)
{
  DeploymentRig rig;
  rig.makeBattle(DeploymentRig::standardAreas());
  const uint32_t id = rig.orders.rules.entityInHex(0);
  rig.orders.rules.add<components::FacingComponent>(id);
  const staticmodel::World& world = *rig.orders.rules.world;
  const engine::Vector3F from{world.gridGeometry().hexCentre(0).x, world.gridGeometry().hexCentre(0).y, 0.0f};

  // Two hexes: the farther gets weight 0, so the unit faces the nearer.
  const std::set<int32_t> two{5 * DeploymentRig::COLUMNS, 5 * DeploymentRig::COLUMNS + 3};
  rig.planner.faceEnemy(id, from, two);
  const engine::Vector2F nearest = world.gridGeometry().hexCentre(5 * DeploymentRig::COLUMNS);
  auto& f = rig.get<components::FacingComponent>(id, components::Facing)->direction;
  const float towardNearest = std::atan2(nearest.y - from.y, nearest.x - from.x);
  EXPECT_NEAR(f.x, std::cos(towardNearest), 1e-5);
  EXPECT_NEAR(f.y, std::sin(towardNearest), 1e-5);

  // Three hexes at distances d0 < d1 < d2: weights 1, ((D - (d1 - d0)) / D)^4 and 0.
  const std::set<int32_t> three{5 * DeploymentRig::COLUMNS, 5 * DeploymentRig::COLUMNS + 1,
                                5 * DeploymentRig::COLUMNS + 4};
  rig.planner.faceEnemy(id, from, three);
  std::vector<std::pair<float, engine::Vector2F>> byDistance;
  for (int32_t hex : three)
  {
    const engine::Vector2F c = world.gridGeometry().hexCentre(hex);
    byDistance.emplace_back(std::hypot(c.x - from.x, c.y - from.y), c);
  }
  std::sort(byDistance.begin(), byDistance.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const float spread = byDistance[2].first - byDistance[0].first;
  const float w1 = std::pow((spread - (byDistance[1].first - byDistance[0].first)) / spread, 4.0f);
  const float tx = (byDistance[0].second.x + w1 * byDistance[1].second.x) / (1.0f + w1);
  const float ty = (byDistance[0].second.y + w1 * byDistance[1].second.y) / (1.0f + w1);
  const float expected = std::atan2(ty - from.y, tx - from.x);
  EXPECT_NEAR(f.x, std::cos(expected), 1e-4);
  EXPECT_NEAR(f.y, std::sin(expected), 1e-4);
}

TEST(DeploymentPlannerTest, ForceUnitsGoToTheirPointsWithHitPointsByTheComputersDifficulty)
{
  struct Case
  {
    uint32_t difficulty;
    uint32_t hp;
  };
  for (const Case& c : {Case{0, 10}, Case{1, 4}, Case{2, 3}})
  {
    DeploymentRig rig;
    rig.unit("line", 5, 10);
    staticmodel::World::DeploymentMap points;
    points.emplace(40, staticmodel::Deployment{40, "left-wing", {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f}, 0});
    points.emplace(41, staticmodel::Deployment{41, "left", {3.0f, 2.0f, 0.0f}, {0.0f, -1.0f}, 0});
    rig.makeBattle(DeploymentRig::standardAreas(), std::move(points));
    rig.get<components::SideComponent>(1, components::Side)->aiDifficulty = c.difficulty;

    const components::Blueprint* line = rig.orders.blueprints.getBlueprint("line", true);
    armies::ForceList core{{line, 3, z2d::utils::InternedString::intern("left")},
                           {line, 0, nullptr},
                           {nullptr, 5, nullptr},
                           {line, 6, z2d::utils::InternedString::intern("nowhere")}};
    armies::ForceList support{{line, 2, nullptr}};
    LogLines log;
    rig.planner.deployForces(core, support);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"No such deployment: 'nowhere'"});

    // The exact name wins over the first point containing it; its id becomes the unit's.
    const auto* placed = rig.get<components::HitPointsComponent>(41, components::HitPoints);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->current, c.hp) << c.difficulty;
    EXPECT_EQ(rig.get<components::FacingComponent>(41, components::Facing)->direction.y, -1.0f);
    EXPECT_EQ(rig.get<components::CoreForceComponent>(41, components::CoreForce)->deploymentName->str(),
              "left");
    EXPECT_FLOAT_EQ(rig.get<components::PositionComponent>(41, components::Position)->position.x, 3.0f);

    const std::vector<uint32_t> units = rig.unitsOf(0);
    ASSERT_EQ(units.size(), 3u);
    // The lost unit stands at (2, 2) facing up; the support unit carries no core mark.
    const uint32_t lost = units[1];
    const uint32_t helper = units[2];
    EXPECT_EQ(rig.get<components::PositionComponent>(lost, components::Position)->position.x, 2.0f);
    EXPECT_NE(rig.get<components::CoreForceComponent>(lost, components::CoreForce), nullptr);
    EXPECT_EQ(rig.get<components::CoreForceComponent>(helper, components::CoreForce), nullptr);
  }
}

TEST(DeploymentPlannerTest, ReservesArriveAtFreePointsUntilTheCountOrTheCandidatesRunOut)
{
  DeploymentRig rig;
  rig.unit("u", 5);
  staticmodel::World::DeploymentMap points;
  const staticmodel::World* world = nullptr;
  rig.makeBattle(DeploymentRig::standardAreas());
  world = rig.orders.rules.world.get();
  const engine::Vector2F a = world->gridGeometry().hexCentre(20);
  const engine::Vector2F b = world->gridGeometry().hexCentre(21);
  points.emplace(1, staticmodel::Deployment{1, "gate", {a.x, a.y, 0.0f}, {0.0f, 1.0f}, 0});
  points.emplace(2, staticmodel::Deployment{2, "gate", {b.x, b.y, 0.0f}, {0.0f, 1.0f}, 0});
  points.emplace(3, staticmodel::Deployment{3, "gate", {b.x, b.y, 0.0f}, {0.0f, 1.0f}, 1});
  {
    staticmodel::testing::WorldParts parts;
    parts.areas = DeploymentRig::standardAreas();
    parts.deployments = std::move(points);
    rig.orders.rules.makeWorld(DeploymentRig::COLUMNS, DeploymentRig::ROWS, {}, std::move(parts));
    rig.spawner.setWorld(rig.orders.rules.world.get());
    rig.planner.setWorld(rig.orders.rules.world.get());
  }
  const components::Blueprint* unit = rig.orders.blueprints.getBlueprint("u", true);
  std::vector<uint32_t> waiting;
  for (int i = 0; i < 3; ++i)
  {
    const uint32_t id = rig.spawner.spawnWithoutName(unit, state::NO_ENTITY, state::DeploymentPlacement,
                                                     {-2.0f, 0.0f, 0.0f}, 0);
    ASSERT_NE(id, state::NO_ENTITY);
    auto deployment = std::make_unique<components::DeploymentComponent>();
    deployment->arrivalArea = z2d::utils::InternedString::intern("gate");
    rig.orders.rules.store.addComponent(std::move(deployment), id);
    waiting.push_back(id);
  }
  // A candidate without a recorded blueprint is dropped with a warning.
  const uint32_t orphan = rig.orders.rules.entityInHex(0);
  rig.orders.rules.add<components::AllegianceComponent>(orphan).side = 0;
  rig.orders.rules.add<components::DeploymentComponent>(orphan).arrivalArea =
      z2d::utils::InternedString::intern("gate");

  LogLines log;
  rig.planner.addReserves(0, 10);
  std::set<int32_t> arrived;
  int32_t stillWaiting = 0;
  for (uint32_t id : waiting)
  {
    if (rig.get<components::DeploymentComponent>(id, components::Deployment)->deployed)
    {
      arrived.insert(rig.hexOf(id));
    }
    else
    {
      ++stillWaiting;
    }
  }
  // Two free points of side 0: two units arrive, one per point; the third finds both taken.
  EXPECT_EQ(arrived, (std::set<int32_t>{20, 21}));
  EXPECT_EQ(stillWaiting, 1);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Reserve candidate entity " + std::to_string(orphan) +
                                                     " lacks original blueprint"});

  // Without a map the command is refused.
  rig.planner.setWorld(nullptr);
  log.clear();
  rig.planner.addReserves(0, 1);
  EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
