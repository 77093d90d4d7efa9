// The computer players' cache of region maps: one map per movement ability, interpenetration type and
// bounding area, built once on the attached world and handed out again; dropped when the game closes
// or another world is attached, and refused while no world is attached.

#include "game/ai/ReachableRegionCache.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/game/ai/PathTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;
using gamerules::StepResult;

// An 8 x 6 map whose column 3 the land ability may not enter: two regions, the band unlabelled.
class RegionCache : public ::testing::Test
{
protected:
  RegionCache()
  {
    for (int32_t hex : map.column(3))
    {
      land.enter[hex] = StepResult::Blocked;
    }
    cache.setWorld(&map.world());
  }

  testsupport::LogLines log;
  PlainMap map{8, 6};
  TableAbility land;
  ai::LongDistanceHexPathPool pool;
  ai::ReachableRegionCache cache{pool};
};

TEST_F(RegionCache, BuildsAMapOnceAndHandsItOutAgain)
{
  const ai::RegionMap* first = cache.regionsFor(land, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  const int64_t builtWith = land.calls;
  EXPECT_GT(builtWith, 0);
  EXPECT_EQ(cache.regionsFor(land, nullptr, nullptr), first);
  EXPECT_EQ(land.calls, builtWith) << "the second request built the map again";

  EXPECT_EQ(first->regionOf(map.at(0, 0)), 0);
  EXPECT_EQ(first->regionOf(map.at(7, 5)), 1);
  for (int32_t hex : map.column(3))
  {
    EXPECT_EQ(first->regionOf(hex), -1) << "a hex the mover can never enter, " << hex;
  }
  EXPECT_FALSE(first->connected(map.at(0, 0), map.at(7, 5)));
  EXPECT_FALSE(pool.inUse()) << "the labelling gave the shared pool back";
  EXPECT_TRUE(log.errors().empty());
}

// Requests name an interpenetration type by its index in the mod's list and an area by its number;
// every distinct pair is a map of its own, also where index x 100000 + number + 1 would coincide.
TEST_F(RegionCache, EveryTypeAndAreaIsAMapOfItsOwn)
{
  const staticmodel::InterpenetrationType type0({}, {}, 0, "", "");
  const staticmodel::InterpenetrationType type1({}, {}, 1, "", "");
  const staticmodel::InterpenetrationType type3({}, {}, 3, "", "");
  const staticmodel::Area area0("west", map.column(0), 0);
  const staticmodel::Area area4("east", map.column(7), 4);
  const staticmodel::Area area99999("middle", map.column(5), 99999);
  struct Request
  {
    const char* name;
    const staticmodel::InterpenetrationType* type;
    const staticmodel::Area* area;
  };
  const Request requests[] = {
      {"type 3", &type3, nullptr},        {"type 3, area 4", &type3, &area4},
      {"type 3, area 0", &type3, &area0}, {"type 0, area 99999", &type0, &area99999},
      {"type 1", &type1, nullptr},        {"no type", nullptr, nullptr},
  };
  std::vector<const ai::RegionMap*> maps;
  for (const Request& r : requests)
  {
    const ai::RegionMap* made = cache.regionsFor(land, r.type, r.area);
    ASSERT_NE(made, nullptr) << r.name;
    for (std::size_t i = 0; i < maps.size(); ++i)
    {
      EXPECT_NE(made, maps[i]) << r.name << " got the map of " << requests[i].name;
    }
    maps.push_back(made);
    // The band and the area are never entered; every other hex is labelled.
    for (int32_t hex = 0; hex < map.world().hexCount(); ++hex)
    {
      const bool outside = hex % 8 == 3 || (r.area != nullptr && r.area->hexes().count(hex) != 0);
      EXPECT_EQ(made->regionOf(hex) == -1, outside) << r.name << ", hex " << hex;
    }
  }
  const int64_t builtAll = land.calls;
  for (std::size_t i = 0; i < maps.size(); ++i)
  {
    EXPECT_EQ(cache.regionsFor(land, requests[i].type, requests[i].area), maps[i]) << requests[i].name;
  }
  EXPECT_EQ(land.calls, builtAll);
}

// Movers of one interpenetration type may move by different rules: each ability has its own map.
TEST_F(RegionCache, TheMoversAbilityIsPartOfTheRequest)
{
  const staticmodel::InterpenetrationType type2({}, {}, 2, "", "");
  const TableAbility open;
  const ai::RegionMap* byLand = cache.regionsFor(land, &type2, nullptr);
  const ai::RegionMap* byOpen = cache.regionsFor(open, &type2, nullptr);
  ASSERT_NE(byLand, nullptr);
  ASSERT_NE(byOpen, nullptr);
  EXPECT_NE(byLand, byOpen);
  EXPECT_FALSE(byLand->connected(map.at(0, 0), map.at(7, 5)));
  EXPECT_TRUE(byOpen->connected(map.at(0, 0), map.at(7, 5)));
  EXPECT_EQ(cache.regionsFor(land, &type2, nullptr), byLand);
}

TEST_F(RegionCache, ClosingTheGameOrAttachingAnotherMapDropsTheMaps)
{
  ASSERT_NE(cache.regionsFor(land, nullptr, nullptr), nullptr);

  // Attaching the same world again keeps what was built on it.
  cache.setWorld(&map.world());
  int64_t before = land.calls;
  ASSERT_NE(cache.regionsFor(land, nullptr, nullptr), nullptr);
  EXPECT_EQ(land.calls, before);

  // Another world: the next request labels that world, even where the old map's labels would answer.
  const PlainMap larger(10, 6);
  cache.setWorld(&larger.world());
  const ai::RegionMap* onLarger = cache.regionsFor(land, nullptr, nullptr);
  ASSERT_NE(onLarger, nullptr);
  EXPECT_NE(onLarger->regionOf(59), -1) << "the map is not the larger world's";
  EXPECT_TRUE(onLarger->connected(0, 59));

  // Closed: nothing is handed out until a world is attached, and then the map is built afresh.
  cache.clear();
  EXPECT_EQ(cache.regionsFor(land, nullptr, nullptr), nullptr);
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"ReachableRegionCache: no world attached for a region map."});
  cache.setWorld(&map.world());
  before = land.calls;
  const ai::RegionMap* again = cache.regionsFor(land, nullptr, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_GT(land.calls, before) << "the map of the closed game was handed out";
  EXPECT_EQ(again->regionOf(map.at(7, 5)), 1);
}

} // namespace
