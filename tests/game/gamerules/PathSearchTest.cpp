/*
 * Checks the hex path search and the rout search in two ways: on hand-made 8 by 8 maps, where
 * expected costs and hexes can be counted out, and on random maps, where a plain sorted-list
 * search serves as the reference. The usual order is to build the world, place units, build a
 * search over them, set its public fields and run it from a path that holds just the start hex.
 * Results come back as a table from hex to path, or as one path to a target, null when there is
 * none. The reference search steps through the same path rules as the real one, so a mismatch
 * points at the order of expansion, the replacement of paths or what the search remembers of a
 * hex. The rout tests reuse the world helpers but build their own kind of search.
 */
#include "game/gamerules/HexPathSearch.h"

#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/RoutEvadeHexPath.h"
#include "tests/game/gamerules/MovementRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using gamerules::HexPathSearch;
using gamerules::RoutEvadeHexPath;
using gamerules::RoutEvadeSearch;
using gamerules::StandardHexPath;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The search gets raw pointers to the rig's land, the side record, the mobility component and the
// enemy distance map, so the fixture keeps their owners as members, where they outlive the
// searches a test holds in local variables.
class PathSearchTest : public ::testing::Test
{
protected:
  explicit PathSearchTest(const std::string& extraSet = R"("uphillCost": 1, "downhillCost": 0.5)")
      : rig(extraSet)
  {
  }

  // The defaults give 8 * 8 = 64 plain hexes. Side 1 is set to see all of them on every call, so a
  // test that hides a hex must do so after its last call. Tests with special terrain call this
  // twice: first for a world that can be asked which hex is whose neighbour, then again with the
  // edited hexes.
  void makeWorld(std::vector<rulestest::HexValues> hexes = std::vector<rulestest::HexValues>(64))
  {
    rig.rules.makeWorld(8, 8, hexes);
    rig.sideRecord(1).visibleHexes.assign(64, true);
    rig.sideRecord(2);
  }

  // Hexes are numbered row by row, so (3, 3) is 3 + 3 * 8 = 27. The arguments are not checked:
  // column 8 would give the first hex of the next row.
  static int32_t at(int32_t column, int32_t row) { return column + row * 8; }

  // Only for hexes that have a neighbour in that direction. At the map edge getNeighbour can give
  // null, which is dereferenced here, so tests ask from hexes well inside the map.
  int32_t neighbour(int32_t hex, int32_t direction) const
  {
    return rig.rules.world->hexAt(hex)->getNeighbour(direction)->getIndex();
  }

  // A foot unit of side 1 in the hex with the allowance, and a search for it.
  std::shared_ptr<HexPathSearch> searchFor(int32_t hex, float allowance, const std::string& type = "foot")
  {
    // Every call adds another unit and replaces the distance map whose pointer the previous search
    // was given. Finish with one search before asking for the next.
    mover = rig.unit(hex, 1, type);
    auto& mobility = rig.rules.add<components::MobilityComponent>(mover);
    // The step cost test expects exactly these values, 0.5 for a step along a road and 0.25 along
    // a paved one, so changing them changes its numbers and those of the camp test.
    mobility.rc = 0.5f;
    mobility.prc = 0.25f;
    // A test may have built its world twice, so the move information is pointed at the current one
    // each time a search is made.
    rig.moveInfo.setWorld(rig.rules.world.get());
    distances = std::make_unique<gamerules::EnemyDistanceMap>(rig.rules.store, *rig.rules.world, 1);
    // Zeroed first, so that entries the copied table does not fill are 0. The copy is not bounded
    // by the array, so the table must not be longer than it.
    HexPathSearch::HexSideTypes sideTypes{};
    const auto table = rig.rules.mod->hexSideTerrains().interpenetrationTypes();
    std::copy(table.begin(), table.end(), sideTypes.begin());
    auto search = std::make_shared<HexPathSearch>(
        &rig.land, *rig.rules.world, &rig.sideRecord(1), &mobility, rig.type(type), distances.get(), 1u,
        rig.rules.mod->uphillCost(), rig.rules.mod->downhillCost(), 0, nullptr, 3, 1, nullptr, nullptr, false,
        sideTypes, nullptr);
    search->allowance = allowance;
    search->mover = mover;
    return search;
  }

  // Starts from a fresh path on every call, so one search can be run again after its fields or the
  // units have changed, as the fog test and the test of a changed world do.
  HexPathSearch::PathTable reachable(const std::shared_ptr<HexPathSearch>& search, int32_t from)
  {
    return search->reachablePaths(std::make_shared<StandardHexPath>(from, search), *rig.rules.world);
  }

  // Declared before the distance map, and so destroyed after it: the map is built on the rig's
  // store and world.
  rulestest::MovementRig rig;
  uint32_t mover = 0;
  std::unique_ptr<gamerules::EnemyDistanceMap> distances;
};

// The length counts hexes, not steps: the start alone has length 1 and a path of one step has
// length 2.
TEST_F(PathSearchTest, TheStartPathIsTheStartHexAlone)
{
  makeWorld();
  auto search = searchFor(at(3, 3), 2.0f);
  const auto start = std::make_shared<StandardHexPath>(at(3, 3), search);
  EXPECT_THAT(start->hexSequence(), ElementsAre(at(3, 3)));
  EXPECT_EQ(start->length(), 1);
  EXPECT_FLOAT_EQ(start->cost(), 0.0f);
  EXPECT_FALSE(start->ends());
  EXPECT_TRUE(start->canStop());
}

TEST_F(PathSearchTest, TheFirstStepIsAlwaysAllowedButEndsTheMove)
{
  std::vector<rulestest::HexValues> hexes(64);
  const int32_t start = at(3, 3);
  // This first world serves only to find the neighbour's index. The woods come in with the second
  // call.
  makeWorld(hexes);
  const int32_t woods = neighbour(start, 1);
  hexes[static_cast<std::size_t>(woods)].secondary = rulestest::LIGHT_WOODS;
  makeWorld(hexes);
  // Light woods cost 2, more than the allowance of 1, yet the first step into them is taken and
  // ends the move there. The plain neighbours cost 1 and use up the allowance exactly, so a second
  // ring at cost 2 is out of reach and the table holds six hexes.
  auto search = searchFor(start, 1.0f);
  const auto table = reachable(search, start);
  ASSERT_TRUE(table.contains(woods));
  EXPECT_FLOAT_EQ(table.at(woods)->cost(), 2.0f);
  EXPECT_TRUE(table.at(woods)->ends());
  EXPECT_FALSE(table.contains(neighbour(woods, 1))) << "nothing beyond the dear first step";
  EXPECT_FALSE(table.contains(start));
  EXPECT_EQ(table.size(), 6u) << "the six neighbours, and no further";
}

// Each expected cost is the step's base cost plus what it crosses or climbs. The hedge gives 1 + 2
// = 3, uphill 1 + 1 = 2 and downhill 1 + 0.5 = 1.5, while a road replaces the 2 of the woods by
// 0.5. The way round the hedge takes the road for 0.5 and then one plain step for 1, together 1.5.
TEST_F(PathSearchTest, StepCostsOfRoadsHexSidesAndSlopes)
{
  std::vector<rulestest::HexValues> hexes(64);
  const int32_t start = at(3, 3);
  makeWorld(hexes);
  // Right along a road into woods, up-right along a paved road, down-right across a hedge, left up
  // a hill, up-left down from the start hill... the start stands on level 1 for the downhill step.
  hexes[static_cast<std::size_t>(start)].sides =
      rulestest::sideText({{1, rulestest::ROAD}, {0, rulestest::PAVED_ROAD}, {2, rulestest::HEDGE}});
  // The neighbours in directions 0, 1 and 2 are raised to the start's level so that no slope cost
  // mixes into the road and hedge figures. Direction 3 stays at level 0 for the downhill step.
  hexes[static_cast<std::size_t>(start)].elevation = 1;
  hexes[static_cast<std::size_t>(neighbour(start, 1))].secondary = rulestest::LIGHT_WOODS;
  hexes[static_cast<std::size_t>(neighbour(start, 1))].elevation = 1;
  hexes[static_cast<std::size_t>(neighbour(start, 0))].elevation = 1;
  hexes[static_cast<std::size_t>(neighbour(start, 2))].elevation = 1;
  hexes[static_cast<std::size_t>(neighbour(start, 4))].elevation = 2;
  makeWorld(hexes);
  auto search = searchFor(start, 10.0f);
  const auto path = std::make_shared<StandardHexPath>(start, search);
  // Extends the start path directly, without running the search, so the price is that of this one
  // step even where a cheaper way round exists.
  const auto costInto = [&](int32_t direction) { return path->extend(neighbour(start, direction))->cost(); };
  EXPECT_FLOAT_EQ(costInto(1), 0.5f) << "road: the smaller of 2 and 0.5";
  EXPECT_FLOAT_EQ(costInto(0), 0.25f) << "paved road";
  EXPECT_FLOAT_EQ(costInto(2), 3.0f) << "a hedge costs foot 2 to cross";
  EXPECT_FLOAT_EQ(costInto(4), 2.0f) << "uphill";
  EXPECT_FLOAT_EQ(costInto(3), 1.5f) << "downhill";
  // The search takes the cheapest way: round by the road rather than across the hedge.
  EXPECT_FLOAT_EQ(reachable(search, start).at(neighbour(start, 2))->cost(), 1.5f);
}

TEST_F(PathSearchTest, StrategicAllowanceOnlyAwayFromVisibleEnemies)
{
  makeWorld();
  const int32_t start = at(0, 0);
  const int32_t enemyHex = at(7, 0);
  rig.unit(enemyHex, 2, "foot");
  auto search = searchFor(start, 4.0f);
  // With allowance 4 and bonus 2 a path may cost up to 6, but only while its hexes are at least 4
  // from a visible enemy. One closer hex on the way brings the limit back to 4.
  search->strategicBonus = 2.0f;
  search->enemyDistanceThreshold = 4;
  const auto table = reachable(search, start);
  // Along row 0 towards the enemy: hex (3, 0) is 4 from the enemy, (4, 0) only 3.
  EXPECT_TRUE(table.contains(at(3, 0)));
  EXPECT_FLOAT_EQ(table.at(at(4, 0))->cost(), 4.0f);
  EXPECT_TRUE(table.at(at(4, 0))->ends()) << "near the enemy the plain allowance holds";
  EXPECT_FALSE(table.contains(at(5, 0)));
  // Away from it, up to allowance plus bonus.
  EXPECT_TRUE(table.contains(at(0, 6)));
  // Six plain steps use up 4 + 2 = 6 exactly. The seventh, to row 7, would cost 7.
  EXPECT_FLOAT_EQ(table.at(at(0, 6))->cost(), 6.0f);
  EXPECT_FALSE(table.contains(at(0, 7)));

  // An enemy the side cannot see does not shorten the move.
  rig.sideRecord(1).visibleHexes[static_cast<std::size_t>(enemyHex)] = false;
  auto blind = searchFor(start, 4.0f);
  blind->strategicBonus = 2.0f;
  // Hex (5, 0) costs 5, above the plain allowance of 4, so finding it shows that the bonus was
  // granted although the enemy is still there.
  const auto wider = reachable(blind, start);
  EXPECT_TRUE(wider.contains(at(5, 0)));
}

// The two flags are independent: ends() says that the move goes no further, canStop() that it may
// finish in the hex. The friendly horse gives a hex to pass through but not to stop in, the marsh
// one to stop in but not to pass.
TEST_F(PathSearchTest, HexesThatMayOnlyBePassedOrThatEndTheMove)
{
  std::vector<rulestest::HexValues> hexes(64);
  makeWorld(hexes);
  const int32_t start = at(3, 3);
  const int32_t marsh = neighbour(start, 1);
  hexes[static_cast<std::size_t>(marsh)].secondary = rulestest::MARSH;
  makeWorld(hexes);
  const int32_t stable = neighbour(start, 4);
  rig.unit(stable, 1, "horse");
  auto search = searchFor(start, 3.0f, "horse");
  const auto table = reachable(search, start);
  EXPECT_FALSE(table.at(stable)->canStop()) << "horse may only pass horse";
  EXPECT_TRUE(table.contains(neighbour(stable, 4))) << "the search goes on through it";
  EXPECT_TRUE(table.at(marsh)->ends());
  EXPECT_TRUE(table.at(marsh)->canStop());
}

TEST_F(PathSearchTest, NewestFirstAmongEqualCosts)
{
  makeWorld();
  const int32_t start = at(3, 3);
  // Right and then up-right: reached through the neighbour in direction 0 or the one in direction 1
  // at equal cost; the one added later (direction 1) is expanded first.
  auto search = searchFor(start, 5.0f);
  const int32_t target = neighbour(neighbour(start, 1), 0);
  // Makes sure that both ways really meet in the same hex. Each costs 2, and an equal cost does
  // not replace a path already found, so the neighbour expanded first decides the result.
  ASSERT_EQ(target, neighbour(neighbour(start, 0), 1));
  search->targetHexes = {target};
  const auto path = search->pathToTarget(std::make_shared<StandardHexPath>(start, search), *rig.rules.world);
  ASSERT_NE(path, nullptr);
  EXPECT_THAT(path->hexSequence(), ElementsAre(start, neighbour(start, 1), target));
  EXPECT_TRUE(path->isTarget());

  search->targetHexes = {start};
  EXPECT_EQ(search->pathToTarget(std::make_shared<StandardHexPath>(start, search), *rig.rules.world), nullptr)
      << "the start hex is never a result";
}

TEST_F(PathSearchTest, ANegativeAllowanceTakesEveryAllowedFirstStepAndNoMore)
{
  std::vector<rulestest::HexValues> hexes(64);
  makeWorld(hexes);
  const int32_t start = at(3, 3);
  hexes[static_cast<std::size_t>(neighbour(start, 2))].terrain = rulestest::WATER;
  makeWorld(hexes);
  // Every step costs more than -1, so only the rule for the first step lets the unit move at all.
  // Of the six neighbours the water is refused, which leaves five paths of two hexes.
  auto search = searchFor(start, -1.0f);
  const auto table = reachable(search, start);
  EXPECT_EQ(table.size(), 5u);
  for (const auto& [hex, path] : table)
  {
    EXPECT_TRUE(path->ends()) << hex;
    EXPECT_EQ(path->length(), 2) << hex;
  }
}

TEST_F(PathSearchTest, AHiddenEnemyIsIgnoredByTheFogSearch)
{
  makeWorld();
  const int32_t start = at(3, 3);
  const int32_t enemyHex = neighbour(start, 1);
  rig.unit(enemyHex, 2, "camp");
  rig.sideRecord(1).visibleHexes[static_cast<std::size_t>(enemyHex)] = false;
  // Without fog the unseen enemy still blocks. Only the fog flag makes the search go by the side's
  // visible hexes, and the same search is run both ways.
  auto search = searchFor(start, 2.0f);
  EXPECT_FALSE(reachable(search, start).contains(enemyHex)) << "the true state blocks";
  search->fog = true;
  EXPECT_TRUE(reachable(search, start).contains(enemyHex)) << "the side plans with what it sees";
}

// The search as it has always been ordered: an open list sorted from the dearest hex to the cheapest
// by each hex's current best cost, the newest behind its equals, taken from the back; a hex expanded
// again whenever it stands in the list. The targeted form returns the first accepted target path.
std::shared_ptr<StandardHexPath> listSearch(const std::shared_ptr<StandardHexPath>& start,
                                            const staticmodel::World& world, bool targeted,
                                            std::map<int32_t, std::shared_ptr<StandardHexPath>>& table)
{
  // A null entry means that the hex has not been reached. costOf dereferences the entry, which is
  // sound for hexes in the open list because each gets its path before it is pushed.
  std::vector<std::shared_ptr<StandardHexPath>> best(static_cast<std::size_t>(world.hexCount()));
  const auto costOf = [&](int32_t hex) { return best[static_cast<std::size_t>(hex)]->cost(); };
  best[static_cast<std::size_t>(start->hex())] = start;
  std::vector<int32_t> open{start->hex()};
  std::shared_ptr<StandardHexPath> found;
  while (!open.empty() && !found)
  {
    // Takes the hex's present best path, not the one it had when pushed. A hex can stand in the
    // list twice, and both times it is expanded with the latest path.
    const std::shared_ptr<StandardHexPath> path = best[static_cast<std::size_t>(open.back())];
    open.pop_back();
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount && !found; ++d)
    {
      const staticmodel::Hex* neighbour = world.hexAt(path->hex())->getNeighbour(d);
      StandardHexPath::Step step;
      // The null test comes first because the map edge has no hex to step to. tryStep refuses a
      // forbidden step, and otherwise fills in the cost and flags that the comparison below needs.
      if (neighbour == nullptr || !path->tryStep(neighbour->getIndex(), step))
      {
        continue;
      }
      std::shared_ptr<StandardHexPath>& known = best[static_cast<std::size_t>(neighbour->getIndex())];
      // A known path gives way to a strictly cheaper one, or to any path that does not end there
      // if the known one does, even a dearer one. At equal cost and equal flags the older path
      // stays.
      if (known && !(step.cost < known->cost() || (known->ends() && !step.ends)))
      {
        continue;
      }
      // Must be stored before the sorting below: the hex may already stand in the list, and costOf
      // has to see its new cost there.
      known = path->extendWith(neighbour->getIndex(), step);
      open.push_back(neighbour->getIndex());
      // Moves the new entry past strictly cheaper ones only. With costs 5, 3, 2 in the list a new
      // 3 swaps with the 2 and stops behind the old 3, so the 2 is taken first, then the new 3,
      // then the old one.
      for (std::size_t i = open.size() - 1; i > 0 && costOf(open[i - 1]) < step.cost; --i)
      {
        std::swap(open[i - 1], open[i]);
      }
      // Returns as soon as a target path is accepted, not when its hex is expanded, so it need not
      // be the cheapest. On the map of the step cost test it would give the direct way over the
      // hedge at 3, although 1.5 is possible.
      if (targeted && known->isTarget())
      {
        found = known;
      }
    }
  }
  for (std::size_t hex = 0; hex < best.size(); ++hex)
  {
    if (best[hex] && static_cast<int32_t>(hex) != start->hex())
    {
      table.emplace(static_cast<int32_t>(hex), best[hex]);
    }
  }
  return found;
}

// Costs are compared exactly, not within a tolerance, so both searches must add up the same step
// costs in the same order.
void expectSamePath(const StandardHexPath& path, const StandardHexPath& expected)
{
  EXPECT_EQ(path.hexSequence(), expected.hexSequence());
  EXPECT_EQ(path.cost(), expected.cost());
  EXPECT_EQ(path.ends(), expected.ends());
  EXPECT_EQ(path.canStop(), expected.canStop());
  EXPECT_EQ(path.note(), expected.note());
  EXPECT_EQ(path.nearEnemy(), expected.nearEnemy());
}

// Random maps of woods, marsh, water, slopes, roads, hedges, streams and walls, with friends to pass
// and enemies whose zones stop or block, searched with and without the strategic bonus, some with
// slopes that pay back more than a step costs: every path and the first path to a target are the
// ones the sorted list finds, ties and replaced paths included.
TEST(PathSearchOrder, EveryPathIsTheOneTheSortedListFinds)
{
  constexpr int32_t columns = 12;
  constexpr int32_t rows = 10;
  constexpr int32_t hexCount = columns * rows;
  // The fixed seed repeats the same sequence of numbers on every run. All draws share this one
  // generator, so adding or removing one changes every map that follows.
  std::mt19937 random(79);
  const auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // In rounds 40 to 47 a plain step down costs 1 - 1.5 = -0.5. Climbing back costs 1 + 1 = 2, so
  // going down and up again still costs 1.5 and gains nothing.
  for (int32_t round = 0; round < 48; ++round)
  {
    SCOPED_TRACE("round " + std::to_string(round));
    // The last rounds go down slopes at a gain, so that costs fall below zero along the way.
    rulestest::MovementRig rig(round < 40 ? R"("uphillCost": 1, "downhillCost": 0.5)"
                                          : R"("uphillCost": 1, "downhillCost": -1.5)");
    std::vector<rulestest::HexValues> hexes(static_cast<std::size_t>(hexCount));
    for (rulestest::HexValues& hex : hexes)
    {
      // One draw decides the ground, so its kinds exclude each other: of 100 values 5 are water,
      // 20 light woods, 5 marsh, 3 dense woods and the other 67 plain.
      const int32_t p = below(100);
      hex.terrain = p < 5 ? rulestest::WATER : 0;
      hex.secondary = p >= 5 && p < 25    ? rulestest::LIGHT_WOODS
                      : p >= 25 && p < 30 ? rulestest::MARSH
                      : p >= 30 && p < 33 ? rulestest::DENSE_WOODS
                                          : 0;
      hex.elevation = below(100) < 30 ? 1 : 0;
      std::vector<std::pair<int32_t, int32_t>> sides;
      for (int32_t side = 0; side < staticmodel::Hex::kDirectionCount; ++side)
      {
        // A fifth of the sides get a feature, and each of the five kinds is equally likely.
        const int32_t q = below(100);
        if (q < 20)
        {
          const int32_t types[] = {rulestest::ROAD, rulestest::PAVED_ROAD, rulestest::HEDGE,
                                   rulestest::STREAM, rulestest::WALL};
          sides.emplace_back(side, types[below(5)]);
        }
      }
      hex.sides = rulestest::sideText(sides);
    }
    rig.rules.makeWorld(columns, rows, hexes);
    rig.sideRecord(1).visibleHexes.assign(static_cast<std::size_t>(hexCount), true);
    rig.sideRecord(2).visibleHexes.assign(static_cast<std::size_t>(hexCount), true);
    int32_t start = below(hexCount);
    // Water cannot be entered, so a start on it would be a position no unit could have come to.
    // The loop relies on the map having some land.
    while (hexes[static_cast<std::size_t>(start)].terrain == rulestest::WATER)
    {
      start = below(hexCount);
    }
    const std::string moverType = round % 3 == 2 ? "horse" : "foot";
    const uint32_t mover = rig.unit(start, 1, moverType);
    auto& mobility = rig.rules.add<components::MobilityComponent>(mover);
    mobility.rc = 0.5f;
    mobility.prc = 0.25f;
    // Up to five units, of side 2 in even rounds and of side 1 in odd ones. Draws that hit the
    // start are dropped, so the mover stands there alone.
    for (int32_t i = below(6); i > 0; --i)
    {
      const int32_t hex = below(hexCount);
      if (hex != start)
      {
        rig.unit(hex, round % 2 == 0 ? 2u : 1u, below(2) == 0 ? "foot" : "horse", below(2) == 0);
      }
    }
    for (int32_t i = 1 + below(3); i > 0; --i)
    {
      const int32_t hex = below(hexCount);
      if (hex != start)
      {
        rig.unit(hex, 2, "foot", true);
      }
    }
    rig.moveInfo.setWorld(rig.rules.world.get());
    gamerules::EnemyDistanceMap distances(rig.rules.store, *rig.rules.world, 1);
    HexPathSearch::HexSideTypes sideTypes{};
    const auto table = rig.rules.mod->hexSideTerrains().interpenetrationTypes();
    std::copy(table.begin(), table.end(), sideTypes.begin());
    auto search = std::make_shared<HexPathSearch>(
        &rig.land, *rig.rules.world, &rig.sideRecord(1), &mobility, rig.type(moverType), &distances, 1u,
        rig.rules.mod->uphillCost(), rig.rules.mod->downhillCost(), 0, nullptr, 3, 1, nullptr, nullptr, false,
        sideTypes, nullptr);
    // The allowance runs from 3 to 9. The settings below follow from the round number with periods
    // 2, 3 and 4, so twelve rounds in a row cover every combination of zone rule, bonus and
    // threshold. The mover's type shares its period with the threshold: a horse always has
    // threshold 4, foot 2 or 3.
    search->allowance = static_cast<float>(3 + below(7));
    search->mover = mover;
    search->zoneOfControlRule = 1 + round % 2;
    search->strategicBonus = round % 4 < 2 ? 0.0f : 2.0f;
    search->enemyDistanceThreshold = 2 + round % 3;

    // The reference steps one by one through the rules without the search's per-hex record, so
    // the record must not change a step.
    const staticmodel::Hex* beside = rig.rules.world->hexAt(start)->getNeighbour(below(6));
    // Run three times in each round, with the search set differently. A failed ASSERT leaves only
    // this lambda, so the later passes still run.
    const auto expectTheListsPaths = [&]
    {
      std::map<int32_t, std::shared_ptr<StandardHexPath>> expected;
      // The previous pass left a target behind, and both searches read the same set, so it is
      // emptied before the full tables are compared.
      search->targetHexes.clear();
      listSearch(std::make_shared<StandardHexPath>(start, search), *rig.rules.world, false, expected);
      const HexPathSearch::PathTable found =
          search->reachablePaths(std::make_shared<StandardHexPath>(start, search), *rig.rules.world);
      ASSERT_EQ(found.size(), expected.size());
      for (const auto& [hex, path] : expected)
      {
        SCOPED_TRACE("hex " + std::to_string(hex));
        ASSERT_TRUE(found.contains(hex));
        expectSamePath(*found.at(hex), *path);
        // Near an enemy by what it means, not by how the step works it out: without the bonus
        // every path is, else any hex on the way within the threshold of a visible enemy makes it.
        bool near = search->strategicBonus <= 0.0f;
        // The sequence includes the start, so a mover that sets out within the threshold has the
        // mark on all its paths.
        for (const int32_t on : found.at(hex)->hexSequence())
        {
          near = near || distances.distanceAt(on) < search->enemyDistanceThreshold;
        }
        EXPECT_EQ(found.at(hex)->nearEnemy(), near);
      }

      // The first way to a target: one of the farther reachable hexes, and the start's own neighbours.
      for (int32_t target : {expected.empty() ? start : std::prev(expected.end())->first,
                             beside != nullptr ? beside->getIndex() : start})
      {
        // The first target is the reachable hex with the highest index, since the map is sorted by
        // hex. The second may be water or blocked, in which case both searches must return null.
        // The start stands in where there is no such hex.
        search->targetHexes = {target};
        std::map<int32_t, std::shared_ptr<StandardHexPath>> ignored;
        const std::shared_ptr<StandardHexPath> first =
            listSearch(std::make_shared<StandardHexPath>(start, search), *rig.rules.world, true, ignored);
        const std::shared_ptr<StandardHexPath> path =
            search->pathToTarget(std::make_shared<StandardHexPath>(start, search), *rig.rules.world);
        ASSERT_EQ(path == nullptr, first == nullptr) << "target " << target;
        if (path != nullptr)
        {
          expectSamePath(*path, *first);
        }
      }
    };
    expectTheListsPaths();
    {
      SCOPED_TRACE("under fog, a third of the map unseen");
      for (int32_t hex = 0; hex < hexCount; hex += 3)
      {
        rig.sideRecord(1).visibleHexes[static_cast<std::size_t>(hex)] = false;
      }
      search->fog = true;
      expectTheListsPaths();
      // Taken back so that the next pass goes by the true state again. The hexes hidden above stay
      // hidden.
      search->fog = false;
    }
    {
      SCOPED_TRACE("a large mover, covering its six neighbours");
      // 63 has the six lowest bits set, one for each direction.
      search->neighbourMask = 63;
      expectTheListsPaths();
    }
  }
}

// A search remembers what it learnt of each hex only while it runs: the next search on the thread
// sees a unit that came into a hex its predecessor found empty.
TEST_F(PathSearchTest, ANewSearchSeesWhatChangedSinceTheLastOne)
{
  makeWorld();
  const int32_t start = at(3, 3);
  // Two steps away, so that the search steps into it between two empty hexes.
  const int32_t ahead = neighbour(neighbour(start, 1), 1);
  auto search = searchFor(start, 3.0f);
  ASSERT_TRUE(reachable(search, start).contains(ahead));
  // The search object is the same and only the unit is new. Anything remembered from the first run
  // would leave the hex looking empty, two steps away and well within the allowance of 3.
  rig.unit(ahead, 2, "camp");
  EXPECT_FALSE(reachable(search, start).contains(ahead)) << "the enemy now holds the hex";
}

// A camp ends the move of whoever comes in off the road, not of whoever follows the road into it: the
// dearer way along the road replaces the cheaper one because it does not end there, and the search
// goes on from it, as the sorted list has it.
TEST_F(PathSearchTest, ADearerWayThatDoesNotEndReplacesACheaperOneThatDoes)
{
  std::vector<rulestest::HexValues> hexes(64);
  makeWorld(hexes);
  const int32_t start = at(3, 3);
  const int32_t campHex = neighbour(start, 0);
  const int32_t bend = neighbour(start, 1);
  // The test needs the bend and the camp to be adjacent. Otherwise the road could not lead from
  // one to the other.
  ASSERT_GE(rig.rules.world->hexAt(bend)->directionOfNeighbour(rig.rules.world->hexAt(campHex)), 0);
  // With a road on all six sides, the step from the bend into the camp follows one whatever its
  // direction.
  hexes[static_cast<std::size_t>(bend)].sides = rulestest::sideText({{0, rulestest::ROAD},
                                                                     {1, rulestest::ROAD},
                                                                     {2, rulestest::ROAD},
                                                                     {3, rulestest::ROAD},
                                                                     {4, rulestest::ROAD},
                                                                     {5, rulestest::ROAD}});
  makeWorld(hexes);
  const uint32_t camp = rig.object(campHex, "camp");
  rig.rules.get<components::ObstructionComponent>(camp, components::Obstruction)->ro = true;
  auto search = searchFor(start, 3.0f);

  const HexPathSearch::PathTable table = reachable(search, start);
  ASSERT_TRUE(table.contains(campHex));
  const StandardHexPath& intoCamp = *table.at(campHex);
  EXPECT_THAT(intoCamp.hexSequence(), ElementsAre(start, bend, campHex));
  // One plain step to the bend costs 1 and the road into the camp 0.5. The direct step costs only
  // 1 but ends there, so it has to give way.
  EXPECT_FLOAT_EQ(intoCamp.cost(), 1.5f);
  EXPECT_FALSE(intoCamp.ends());
  const int32_t beyond = neighbour(campHex, 0);
  ASSERT_TRUE(table.contains(beyond));
  // Through the camp this hex costs 1.5 + 1 = 2.5, and so does the way round by the bend's
  // neighbour in direction 0. The order among equal costs therefore decides which path is found.
  EXPECT_THAT(table.at(beyond)->hexSequence(), ElementsAre(start, bend, campHex, beyond));

  std::map<int32_t, std::shared_ptr<StandardHexPath>> expected;
  listSearch(std::make_shared<StandardHexPath>(start, search), *rig.rules.world, false, expected);
  ASSERT_EQ(table.size(), expected.size());
  for (const auto& [hex, path] : expected)
  {
    SCOPED_TRACE("hex " + std::to_string(hex));
    ASSERT_TRUE(table.contains(hex));
    expectSamePath(*table.at(hex), *path);
  }
  search->targetHexes = {beyond};
  const auto first = search->pathToTarget(std::make_shared<StandardHexPath>(start, search), *rig.rules.world);
  ASSERT_NE(first, nullptr);
  EXPECT_THAT(first->hexSequence(), ElementsAre(start, bend, campHex, beyond));
}

// Tests of the search for a place to flee to. Its costs on these plain maps count steps, and a
// destination must satisfy the rout rules instead of being named as a target hex.
class RoutTest : public PathSearchTest
{
protected:
  RoutTest() : PathSearchTest("") {}

  // Each call builds a new search, so what a tweak sets does not carry over to the next. The path
  // is made from a reference to that search, which the next call replaces, so the tests read a
  // path before routing again. The leader flag counts only in a test's first call, when the router
  // is made.
  std::shared_ptr<RoutEvadeHexPath> rout(int32_t from, float limit, bool leader = false,
                                         const std::function<void(RoutEvadeSearch&)>& tweak = nullptr)
  {
    // One router per test, so that it never counts as a friend of itself.
    if (router == 0)
    {
      router = rig.unit(from, 1, "foot");
      if (leader)
      {
        rig.rules.add<components::QualityComponent>(router).leader = true;
      }
    }
    rig.moveInfo.setWorld(rig.rules.world.get());
    distances = std::make_unique<gamerules::EnemyDistanceMap>(rig.rules.store, *rig.rules.world, 1);
    search = std::make_unique<RoutEvadeSearch>(
        &rig.land, *rig.rules.world, &rig.sideRecord(1),
        rig.rules.get<components::ObstructionComponent>(router, components::Obstruction), distances.get(), 1,
        2, rig.rules.get<components::QualityComponent>(router, components::Quality), 3, 1, nullptr, nullptr,
        nullptr, rig.rules.positions, rig.rules.store);
    search->costLimit = limit;
    search->router = router;
    // Runs after the limit and the router are set, so that it may override them, and before the
    // path is built and searched.
    if (tweak)
    {
      tweak(*search);
    }
    return HexPathSearch::routPathToTarget(std::make_shared<RoutEvadeHexPath>(from, *search),
                                           *rig.rules.world);
  }

  // 0 means that no router has been made yet.
  uint32_t router = 0;
  // Kept after the call so that a test can question it, for instance whether the destination lies
  // next to a visible enemy.
  std::unique_ptr<RoutEvadeSearch> search;
};

TEST_F(RoutTest, TheNearestHexWithNoVisibleEnemyBesideIt)
{
  makeWorld();
  const int32_t start = at(3, 3);
  // The enemies stand on opposite sides. The one in direction 1 is next to the neighbours in
  // directions 0 and 2, the one in direction 4 next to those in 3 and 5, so the nearest free hex
  // is two steps away and the path has three hexes.
  rig.unit(neighbour(start, 1), 2, "foot");
  rig.unit(neighbour(start, 4), 2, "foot");
  const auto path = rout(start, 3.0f);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->cost(), 2.0f) << "every neighbour of the start lies next to an enemy";
  EXPECT_TRUE(path->isTarget());
  EXPECT_FALSE(search->nextToVisibleEnemy(path->hex()));
  EXPECT_EQ(path->hexSequence().front(), start);
  EXPECT_EQ(static_cast<int32_t>(path->hexSequence().size()), 3);
}

TEST_F(RoutTest, AHiddenEnemyDoesNotSpoilADestination)
{
  makeWorld();
  const int32_t start = at(3, 3);
  const int32_t enemyHex = neighbour(start, 4);
  rig.unit(enemyHex, 2, "foot");
  rig.sideRecord(1).visibleHexes[static_cast<std::size_t>(enemyHex)] = false;
  const auto path = rout(start, 3.0f);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->cost(), 1.0f);
}

TEST_F(RoutTest, ForbiddenExcludedAndAvoidedHexes)
{
  makeWorld();
  const int32_t start = at(3, 3);
  // The same six hexes serve as forbidden ones, which cannot even be crossed, and as excluded
  // ends, which can. The first use gives no path at all, the second a path that ends one hex
  // further out.
  std::set<int32_t> ring;
  for (int32_t d = 0; d < 6; ++d)
  {
    ring.insert(neighbour(start, d));
  }
  EXPECT_EQ(rout(start, 5.0f, false, [&](RoutEvadeSearch& s) { s.forbiddenHexes = ring; }), nullptr)
      << "enclosed by forbidden hexes";

  const auto passing = rout(start, 5.0f, false, [&](RoutEvadeSearch& s) { s.excludedEnds = ring; });
  ASSERT_NE(passing, nullptr);
  EXPECT_EQ(passing->cost(), 2.0f) << "excluded hexes may be passed, not ended in";

  const auto avoiding = rout(start, 5.0f, false, [&](RoutEvadeSearch& s) { s.avoidHex = start; });
  ASSERT_NE(avoiding, nullptr);
  // Avoiding the start rules out its neighbours as well, so the destination is at least two hexes
  // away.
  EXPECT_GE(rig.rules.world->hexAt(avoiding->hex())->distanceTo(rig.rules.world->hexAt(start)), 2);

  // With a limit of 1 only the ring can be reached, and no flight may end there.
  EXPECT_EQ(rout(start, 1.0f, false, [&](RoutEvadeSearch& s) { s.excludedEnds = ring; }), nullptr)
      << "no destination within the allowance";
}

TEST_F(RoutTest, ALeaderEndsItsFlightAmongFriends)
{
  makeWorld();
  const int32_t start = at(1, 1);
  const int32_t friendHex = at(6, 6);
  rig.unit(friendHex, 1, "foot");
  // The friend is five rows away and a step changes the row by at most one, so even a hex beside
  // it takes at least four steps. The limit of 3 in the last check therefore cannot reach one,
  // while this larger limit can.
  const auto path = rout(start, 3.0f + 128.0f, true);
  ASSERT_NE(path, nullptr);
  const staticmodel::Hex* end = rig.rules.world->hexAt(path->hex());
  EXPECT_LE(end->distanceTo(rig.rules.world->hexAt(friendHex)), 1);
  EXPECT_EQ(rout(start, 3.0f, true), nullptr) << "no friend within reach";
}

} // namespace
